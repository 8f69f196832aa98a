/*
 * Checks the set of input values a filter works with: numbers for the parameters, and
 * reference-counted items for strings, curves, surfaces and custom properties, with a dirty flag
 * beside each entry. A set is filled from the defaults of fake inputs, resized for other inputs,
 * and updated from another set by copying the flagged entries. Values and flags are written
 * separately, so a change travels only when both steps are done. Reference counts are compared
 * throughout to show who still holds an item.
 */
#include "Mirren/Audio/DSP/FilterProperties.h"

#include "FakeFilterInputs.h"
#include "Mirren/Core/RefCountString.h"
#include "Mirren/DataModel/DynamicPropertyValue.h"
#include "Mirren/Math/Function.h"

#include <gtest/gtest.h>

namespace Mirren::Audio::DSP
{
namespace
{

using Testing::CFakeFilterInputs;

// Adopt takes over the reference that Create made, so the returned pointer accounts for a count of
// exactly 1.
Core::RefCountItemPtr<const char*> MakeText(const char* text)
{
    return Core::RefCountItemPtr<const char*>::Adopt(Core::MTRefCountString::Create(text));
}

TEST(FilterPropertiesTest, InitializeFromGivesFlaggedDefaults)
{
    CFilterProperties properties;
    EXPECT_FALSE(HasChanges(properties));

    // Two parameter defaults come first, followed by the number of inputs of the other kinds: 1
    // string, 2 curves, and 1 of each remaining kind. No kind is left empty, because a kind
    // without entries would report no change in the loop below.
    const CFakeFilterInputs inputs({0.25, -3.0}, 1, 2, 1, 1);
    properties.InitializeFrom(inputs);
    EXPECT_TRUE(HasChanges(properties));
    for (int kind = 0; kind < kInputKindsCount; ++kind)
    {
        SCOPED_TRACE(kind);
        EXPECT_TRUE(HasChanges(properties, kind));
    }
    EXPECT_EQ(properties.GetParamsValues().GetAt(1), -3.0);
    EXPECT_STREQ(properties.GetStringsValues().GetAt(0)->Get(), "default");
    EXPECT_EQ(properties.GetCurvesValues().GetAt(1)->Get().Evaluate(0.0), 1.5);
    ASSERT_NE(properties.GetSurfacesValues().GetAt(0), nullptr);
    ASSERT_NE(properties.GetCustomPropertiesValues().GetAt(0), nullptr);
    // Each entry holds the only reference to a copy of its default.
    EXPECT_EQ(properties.GetStringsValues().GetAt(0)->GetRefCount(), 1);
    EXPECT_EQ(properties.GetCurvesValues().GetAt(0)->GetRefCount(), 1);
    // Different addresses show that the default was cloned, so the set does not depend on the
    // inputs staying alive.
    EXPECT_NE(&properties.GetCurvesValues().GetAt(0)->Get(),
              &inputs.GetInputCurvesInfo().GetAt(0).GetDefault());

    // Kinds without inputs report no change.
    CFilterProperties paramsOnly;
    paramsOnly.InitializeFrom(CFakeFilterInputs({1.0}, 0, 0, 0, 0));
    EXPECT_TRUE(HasChanges(paramsOnly, kInputKindParams));
    EXPECT_FALSE(HasChanges(paramsOnly, kInputKindCurves));
}

TEST(FilterPropertiesTest, ResizeKeepsEntriesAndAddsClearOnes)
{
    CFilterProperties properties;
    // The inputs are a temporary that is gone after this statement; what is read later has to be
    // held by the set itself.
    properties.InitializeFrom(CFakeFilterInputs({0.5, 0.5, 0.5}, 2, 0, 0, 0));
    properties.ClearDirty();
    // The flag goes on the last entry, which the shrink to one parameter drops.
    properties.GetDirty(kInputKindParams).GetAt(2).SetDirty();

    properties.ResizeFor(CFakeFilterInputs({9.0}, 1, 0, 0, 0));
    EXPECT_EQ(properties.GetParamsValues().GetCount(), 1);
    EXPECT_EQ(properties.GetDirty(kInputKindStrings).GetCount(), 1);
    // The new inputs have a default of 9.0, so reading 0.5 shows that resizing kept the old value
    // and did not load the default.
    EXPECT_EQ(properties.GetParamsValues().GetAt(0), 0.5);

    // Entries that come back after a shrink are new: no stale value, flag or item.
    properties.ResizeFor(CFakeFilterInputs({9.0, 9.0, 9.0}, 2, 0, 0, 0));
    // A regrown entry is 0.0: neither the 0.5 it held before the shrink nor the default of 9.0.
    EXPECT_EQ(properties.GetParamsValues().GetAt(2), 0.0);
    EXPECT_FALSE(properties.GetDirty(kInputKindParams).GetAt(2).IsDirty());
    EXPECT_EQ(properties.GetStringsValues().GetAt(1), nullptr);
    EXPECT_STREQ(properties.GetStringsValues().GetAt(0)->Get(), "default");
}

TEST(FilterPropertiesTest, CopyChangedFromTakesFlaggedEntriesOnly)
{
    const CFakeFilterInputs inputs({0.0, 0.0}, 2, 1, 0, 0);
    CFilterProperties source;
    source.InitializeFrom(inputs);
    // Initializing raises the flags, so they are cleared before copying; otherwise the first
    // CopyChangedFrom would find changes.
    source.ClearDirty();
    CFilterProperties target(source);
    EXPECT_FALSE(target.CopyChangedFrom(source));

    source.GetParamsValues().SetAt(1, 0.75);
    // Storing a value does not raise its flag, so the writer has to do it; the unflagged 9.0 below
    // shows what happens otherwise.
    source.GetDirty(kInputKindParams).GetAt(1).SetDirty();
    const auto text = MakeText("changed");
    source.GetStringsValues().SetAt(0, text.GetItem());
    source.GetDirty(kInputKindStrings).GetAt(0).SetDirty();
    source.GetParamsValues().SetAt(0, 9.0); // not flagged: stays behind

    EXPECT_TRUE(target.CopyChangedFrom(source));
    EXPECT_EQ(target.GetParamsValues().GetAt(0), 0.0);
    EXPECT_EQ(target.GetParamsValues().GetAt(1), 0.75);
    EXPECT_EQ(target.GetStringsValues().GetAt(0), text.GetItem());
    EXPECT_EQ(text->GetRefCount(), 3); // ours, the source's and the target's
    // The flag is carried over with the value, and the source keeps its own, so one source can
    // feed several targets.
    EXPECT_TRUE(target.GetDirty(kInputKindStrings).GetAt(0).IsDirty());
    EXPECT_FALSE(target.GetDirty(kInputKindStrings).GetAt(1).IsDirty());
    EXPECT_TRUE(source.GetDirty(kInputKindParams).GetAt(1).IsDirty());

    // A smaller target takes what it has room for.
    CFilterProperties smaller;
    smaller.ResizeFor(CFakeFilterInputs({0.0}, 0, 0, 0, 0));
    // The flagged entries are parameter 1 and string 0, and this target has one parameter and no
    // strings, so nothing fits and the result is false.
    EXPECT_FALSE(smaller.CopyChangedFrom(source));
    source.GetDirty(kInputKindParams).GetAt(0).SetDirty();
    EXPECT_TRUE(smaller.CopyChangedFrom(source));
    EXPECT_EQ(smaller.GetParamsValues().GetAt(0), 9.0);
}

TEST(FilterPropertiesTest, ReleaseValuesEmptiesSharedEntries)
{
    CFilterProperties properties;
    properties.InitializeFrom(CFakeFilterInputs({2.0}, 1, 1, 1, 1));
    // A second reference keeps the text alive past the release; its count falling to 1 proves that
    // the set let go of its own.
    const auto text = Core::RefCountItemPtr<const char*>(properties.GetStringsValues().GetAt(0));
    properties.ReleaseValues();
    EXPECT_EQ(text->GetRefCount(), 1);
    EXPECT_EQ(properties.GetStringsValues().GetAt(0), nullptr);
    EXPECT_EQ(properties.GetCurvesValues().GetAt(0), nullptr);
    EXPECT_EQ(properties.GetSurfacesValues().GetAt(0), nullptr);
    EXPECT_EQ(properties.GetCustomPropertiesValues().GetAt(0), nullptr);
    // Parameters are plain numbers with nothing to release, so they stay, as do the entry counts
    // and the flags.
    EXPECT_EQ(properties.GetParamsValues().GetAt(0), 2.0);
    EXPECT_EQ(properties.GetStringsValues().GetCount(), 1);
    EXPECT_TRUE(HasChanges(properties, kInputKindStrings));
}

TEST(FilterPropertiesTest, CopiesShareItems)
{
    CFilterProperties properties;
    properties.InitializeFrom(CFakeFilterInputs({}, 0, 1, 0, 0));
    {
        // The inner scope ends the copy's life, which has to bring the shared item's count back
        // from 2 to 1.
        const CFilterProperties copy(properties);
        EXPECT_EQ(copy.GetCurvesValues().GetAt(0), properties.GetCurvesValues().GetAt(0));
        EXPECT_EQ(properties.GetCurvesValues().GetAt(0)->GetRefCount(), 2);
        EXPECT_TRUE(copy.GetDirty(kInputKindCurves).GetAt(0).IsDirty());
    }
    EXPECT_EQ(properties.GetCurvesValues().GetAt(0)->GetRefCount(), 1);
}

} // namespace
} // namespace Mirren::Audio::DSP
