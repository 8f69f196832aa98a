/*
 * Checks how a block of samples moves a filter from its current set of input values to the next
 * one. The caller writes values and flags into the next set, ComputeVariations turns the flagged
 * entries into increments per sample, and Commit makes the next set current and empties the lists.
 * Rise and fall limits can shorten a parameter's ramp, in which case the value in the next set is
 * pulled back to what the block can reach. Other tests cover copies, which must work on sets of
 * their own, and the trimming of zero vectors at the end of a list.
 */
#include "Mirren/Audio/DSP/FilterPropertiesVariations.h"

#include "FakeFilterInputs.h"
#include "Mirren/Audio/DSP/ParamsValues.h"
#include "Mirren/Core/RefCountString.h"
#include "Mirren/DataModel/EmptyDynamicPropertyValue.h"
#include "Mirren/Math/ConstantBinaryFunction.h"
#include "Mirren/Math/Function.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace Mirren::Audio::DSP
{
namespace
{

using Testing::CFakeFilterInputs;

// A ramp object for one parameter, committed once so that both sets hold `from`, with `to`
// written into the next set and flagged.
CFilterPropertiesVariations MakeRamp(double from, double to)
{
    const CFakeFilterInputs inputs({from}, 0, 0, 0, 0);
    CFilterPropertiesVariations variations;
    variations.Initialize(inputs, 2);
    // Initialize leaves flags on the current set; committing with true clears them, so the flag
    // set below is the only one.
    variations.Commit(true);
    variations.GetNextSet().GetParamsValues().SetAt(0, to);
    // Without the flag ComputeVariations would pass over the new value and give an empty list.
    variations.GetNextSet().GetDirty(kInputKindParams).GetAt(0).SetDirty();
    return variations;
}

TEST(FilterPropertiesVariationsTest, RampsAndSlopeLimits)
{
    // NaN marks a missing vector because 0 and negative limits are cases of their own in the
    // table.
    const double kNone = std::nan("");
    // Without a limit the increment is (1 - 0) / 100 = 0.01 and the ramp reaches its target. With
    // a rise limit of 0.001 the block gets no further than 100 * 0.001 = 0.1, which replaces the
    // target. Fall limits are given as positive sizes: 0.002 allows -0.002 per sample, so 1.0
    // drops to 0.8.
    const struct
    {
        const char* name;
        double from;
        double to;
        int length;
        double rise; // NaN: no rise vector
        double fall; // NaN: no fall vector
        double increment;
        double next;
    } kCases[] = {
        {"unlimited", 0.0, 1.0, 100, kNone, kNone, 0.01, 1.0},
        {"rise limited", 0.0, 1.0, 100, 0.001, kNone, 0.001, 0.1},
        {"rise within limit", 0.0, 1.0, 100, 0.1, kNone, 0.01, 1.0},
        {"rise of 0 is no limit", 0.0, 1.0, 100, 0.0, kNone, 0.01, 1.0},
        {"falling ignores rise", 1.0, 0.0, 100, 0.001, kNone, -0.01, 0.0},
        {"fall limited", 1.0, 0.0, 100, 0.001, 0.002, -0.002, 0.8},
        {"rising ignores fall", 0.0, 1.0, 100, kNone, 0.002, 0.01, 1.0},
        {"negative limit is no limit", 0.0, 1.0, 100, -0.001, kNone, 0.01, 1.0},
        {"empty block", 0.0, 1.0, 0, kNone, kNone, 0.0, 1.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CFilterPropertiesVariations variations = MakeRamp(c.from, c.to);
        std::optional<CParamsValues> rise;
        std::optional<CParamsValues> fall;
        if (!std::isnan(c.rise))
            rise.emplace(1, &c.rise);
        if (!std::isnan(c.fall))
            fall.emplace(1, &c.fall);
        // The result tells whether something ramps. With a length of 0 there is nothing to divide
        // by: the increment is 0, the target stays at 1.0 and the result is false.
        const bool ramps = variations.ComputeVariations(c.length, rise ? &*rise : nullptr,
                                                        fall ? &*fall : nullptr);
        EXPECT_EQ(ramps, c.increment != 0.0);
        const IConstVariations& list = variations.GetVariations(kInputKindParams);
        ASSERT_EQ(list.GetCount(), 1);
        EXPECT_DOUBLE_EQ(list.GetAt(0).GetAt(0), c.increment);
        EXPECT_DOUBLE_EQ(variations.GetNext().GetParamsValues().GetAt(0), c.next);
        // The flag outlasts the computation, even where the limit cut the target short, so Commit
        // and the filter can still see the change.
        EXPECT_TRUE(variations.GetNext().GetDirty(kInputKindParams).GetAt(0).IsDirty());
    }
}

TEST(FilterPropertiesVariationsTest, LimitsApplyOnlyWithinTheirVector)
{
    const CFakeFilterInputs inputs({0.0, 0.0}, 0, 0, 0, 0);
    CFilterPropertiesVariations variations;
    variations.Initialize(inputs, 1);
    variations.Commit(true);
    for (int index = 0; index < 2; ++index)
    {
        variations.GetNextSet().GetParamsValues().SetAt(index, 1.0);
        variations.GetNextSet().GetDirty(kInputKindParams).GetAt(index).SetDirty();
    }
    const double limit = 0.001;
    // The vector covers parameter 0 alone. That one is held to 0.001, while parameter 1 lies past
    // its end and moves freely by 1 / 10 = 0.1.
    const CParamsValues rise(1, &limit);
    EXPECT_TRUE(variations.ComputeVariations(10, &rise, nullptr));
    const auto& increments = variations.GetVariations(kInputKindParams).GetAt(0);
    EXPECT_DOUBLE_EQ(increments.GetAt(0), 0.001);
    EXPECT_DOUBLE_EQ(increments.GetAt(1), 0.1);
}

TEST(FilterPropertiesVariationsTest, ListsFollowTheFlagsOfEveryKind)
{
    // Two inputs of each kind, so that one can change while its neighbour shows what an unchanged
    // entry gets.
    const CFakeFilterInputs inputs({0.0, 0.0}, 2, 2, 2, 2);
    CFilterPropertiesVariations variations;
    variations.Initialize(inputs, 2);
    variations.Commit(true);

    // Nothing flagged: every list is empty.
    EXPECT_FALSE(variations.ComputeVariations(64));
    for (int kind = 0; kind < kInputKindsCount; ++kind)
        EXPECT_EQ(variations.GetVariations(kind).GetCount(), 0) << kind;

    // One entry of each kind changes.
    CFilterProperties& next = variations.GetNextSet();
    next.GetParamsValues().SetAt(1, 0.5);
    // The local pointers to the new items stay alive, so the checks after the commit can compare
    // addresses and show that the items were passed on, not cloned.
    const auto text =
        Core::RefCountItemPtr<const char*>::Adopt(Core::MTRefCountString::Create("new"));
    next.GetStringsValues().SetAt(1, text.GetItem());
    const auto curve = Core::RefCountItemPtr<const Math::IFunction&>::Adopt(
        Core::MTRefCountItem<const Math::IFunction&>::Create(new Math::CConstantFunction(4.0)));
    next.GetCurvesValues().SetAt(1, curve.GetItem());
    const auto surface = Core::RefCountItemPtr<const Math::IBinaryFunction&>::Adopt(
        Core::MTRefCountItem<const Math::IBinaryFunction&>::Create(
            new Math::CConstantBinaryFunction(2.0)));
    next.GetSurfacesValues().SetAt(1, surface.GetItem());
    const auto custom =
        Core::RefCountItemPtr<const DataModel::Objects::IDynamicPropertyValue&>::Adopt(
            Core::MTRefCountItem<const DataModel::Objects::IDynamicPropertyValue&>::Create(
                new DataModel::Objects::CEmptyDynamicPropertyValue()));
    next.GetCustomPropertiesValues().SetAt(1, custom.GetItem());
    for (int kind = 0; kind < kInputKindsCount; ++kind)
        next.GetDirty(kind).GetAt(1).SetDirty();

    // Over 4 samples the parameter goes from 0 to 0.5 in steps of 0.5 / 4 = 0.125. The other kinds
    // have no number to step, so their entries hold the share of the block, 1 / 4 = 0.25.
    EXPECT_TRUE(variations.ComputeVariations(4));
    for (int kind = 0; kind < kInputKindsCount; ++kind)
    {
        SCOPED_TRACE(kind);
        const IConstVariations& list = variations.GetVariations(kind);
        ASSERT_EQ(list.GetCount(), 1);
        // A vector has room for both entries even though one changed; the unflagged entry gets 0.
        ASSERT_EQ(list.GetAt(0).GetCount(), 2);
        EXPECT_EQ(list.GetAt(0).GetAt(0), 0.0);
        EXPECT_EQ(list.GetAt(0).GetAt(1), kind == kInputKindParams ? 0.125 : 0.25);
    }
    // Until the commit the current set keeps the old values.
    EXPECT_STREQ(variations.GetCurrent().GetStringsValues().GetAt(1)->Get(), "default");

    variations.Commit(true);
    const IConstFilterProperties& current = variations.GetCurrent();
    EXPECT_EQ(current.GetParamsValues().GetAt(1), 0.5);
    EXPECT_EQ(current.GetStringsValues().GetAt(1), text.GetItem());
    EXPECT_EQ(current.GetCurvesValues().GetAt(1), curve.GetItem());
    EXPECT_EQ(current.GetSurfacesValues().GetAt(1), surface.GetItem());
    EXPECT_EQ(current.GetCustomPropertiesValues().GetAt(1), custom.GetItem());
    EXPECT_STREQ(current.GetStringsValues().GetAt(0)->Get(), "default");
    // The set that becomes next holds the committed values as well.
    EXPECT_EQ(variations.GetNext().GetCurvesValues().GetAt(1), curve.GetItem());
    for (int kind = 0; kind < kInputKindsCount; ++kind)
        EXPECT_EQ(variations.GetVariations(kind).GetCount(), 0) << kind;

    // An empty block still lists the changed kinds, with increments of 0.
    variations.GetNextSet().GetDirty(kInputKindCurves).GetAt(0).SetDirty();
    // False here means that no increment differs from 0, not that nothing changed; the length of
    // the list is what reveals the flagged curve.
    EXPECT_FALSE(variations.ComputeVariations(0));
    ASSERT_EQ(variations.GetVariations(kInputKindCurves).GetCount(), 1);
    EXPECT_EQ(variations.GetVariations(kInputKindCurves).GetAt(0).GetAt(0), 0.0);
    EXPECT_EQ(variations.GetVariations(kInputKindParams).GetCount(), 0);
}

TEST(FilterPropertiesVariationsTest, CommitFlags)
{
    for (const bool clearCurrentFlags : {false, true})
    {
        SCOPED_TRACE(clearCurrentFlags);
        CFilterPropertiesVariations variations = MakeRamp(0.0, 1.0);
        (void)variations.ComputeVariations(16);
        // The argument decides whether the set that has just become current keeps its flags. The
        // set that becomes next is clear in both runs, ready for new changes.
        variations.Commit(clearCurrentFlags);
        EXPECT_EQ(variations.GetCurrent().GetParamsValues().GetAt(0), 1.0);
        EXPECT_EQ(HasChanges(variations.GetCurrent()), !clearCurrentFlags);
        EXPECT_FALSE(HasChanges(variations.GetNext()));
    }

    // Initialize flags the current set only.
    CFilterPropertiesVariations fresh;
    fresh.Initialize(CFakeFilterInputs({0.5}, 1, 0, 0, 0), 1);
    EXPECT_TRUE(HasChanges(fresh.GetCurrent()));
    EXPECT_FALSE(HasChanges(fresh.GetNext()));
    // Both sets start from the defaults, so an entry that is never written does not ramp away from
    // its default.
    EXPECT_EQ(fresh.GetNext().GetParamsValues().GetAt(0), 0.5);
}

TEST(FilterPropertiesVariationsTest, CopiesRampOnTheirOwn)
{
    CFilterPropertiesVariations source = MakeRamp(0.0, 1.0);
    CFilterPropertiesVariations copy(source);
    // A copy that still referred to the source's sets would make the commit below change the
    // source too.
    EXPECT_NE(&copy.GetCurrent(), &source.GetCurrent());
    EXPECT_TRUE(copy.ComputeVariations(10));
    copy.Commit(true);
    EXPECT_EQ(copy.GetCurrent().GetParamsValues().GetAt(0), 1.0);
    EXPECT_EQ(source.GetCurrent().GetParamsValues().GetAt(0), 0.0);
    EXPECT_TRUE(HasChanges(source.GetNext()));
    // The increments computed by the copy must not appear in the source's list either.
    EXPECT_EQ(source.GetVariations(kInputKindParams).GetCount(), 0);

    // A copy taken after a commit keeps the roles of the two sets.
    CFilterPropertiesVariations later(copy);
    EXPECT_EQ(later.GetCurrent().GetParamsValues().GetAt(0), 1.0);
    // The copy has been committed once more than the source, so the two sets have opposite roles
    // in the two objects. The assignment has to bring the roles along with the values, or current
    // and next would read 1.0 and 0.0.
    later = source;
    EXPECT_EQ(later.GetCurrent().GetParamsValues().GetAt(0), 0.0);
    EXPECT_EQ(later.GetNext().GetParamsValues().GetAt(0), 1.0);
}

TEST(FilterPropertiesVariationsTest, TrimVariationsDropsTrailingZeroVectors)
{
    CFilterPropertiesVariations variations;
    // Reserve alone gives the list its room, here 3 vectors of 2 entries, so vectors can be
    // written by hand without computing a ramp.
    variations.Reserve(CFakeFilterInputs({0.0, 0.0}, 0, 0, 0, 0), 3);
    auto& list = variations.GetVariationsList(kInputKindParams);
    // Trimming works from the end and stops at the first vector with an entry other than 0. In the
    // first case vector 2 goes and vector 1 stays because of its 0.5, which also keeps the zero
    // vector 0 in place: count 2.
    const struct { const char* name; double entries[3][2]; int count; } kCases[] = {
        {"middle vector", {{0, 0}, {0, 0.5}, {0, 0}}, 2},
        {"all zero", {{0, 0}, {0, 0}, {0, 0}}, 0},
        {"last vector", {{1, 0}, {0, 0}, {0, -1}}, 3},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // The previous case may have shortened the list, so it is brought back to 3 and each entry
        // is written again, leaving no old values behind.
        list.SetCount(3, false);
        for (int vector = 0; vector < 3; ++vector)
        {
            for (int entry = 0; entry < 2; ++entry)
                list.GetVector()[vector].SetAt(entry, c.entries[vector][entry]);
        }
        variations.TrimVariations(kInputKindParams);
        EXPECT_EQ(variations.GetVariations(kInputKindParams).GetCount(), c.count);
    }
}

} // namespace
} // namespace Mirren::Audio::DSP
