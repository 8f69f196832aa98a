// Curve and surface values: function objects compared by identity, held without a copy when
// given at construction, and named by their description when shown as text.
#include "Mirren/DataModel/CaptureCurve.h"
#include "Mirren/DataModel/CaptureSurface.h"
#include "Mirren/Math/FunctionsLibrary.h"
#include "Mirren/Math/LibraryFunction.h"

#include "CaptureProbes.h"
#include "FunctionKinds.h"

#include <gtest/gtest.h>

#include <string>

namespace Mirren::DataModel::Objects
{
namespace
{

using Testing::CEventCounter;
using Testing::TakeText;
using Testing::TCurveKind;
using Testing::TSurfaceKind;

// Kind supplies the Object, Function and Evaluate that the tests use, so one body checks curves
// and surfaces alike. The fixture holds no state; each test builds its own values.
template<typename Kind>
class CaptureFunctionTest : public ::testing::Test
{
};

using Kinds = ::testing::Types<TCurveKind<CCaptureCurve>, TSurfaceKind<CCaptureSurface>>;
TYPED_TEST_SUITE(CaptureFunctionTest, Kinds);

TYPED_TEST(CaptureFunctionTest, ASecondObjectComputingTheSameIsAChangeAndIsCloned)
{
    typename TypeParam::Object value;
    const typename TypeParam::Function first(3.0);
    const typename TypeParam::Function twin(3.0);
    value.SetValue(first);
    // Attached after the first SetValue, so the count of 1 below belongs to twin alone. Both
    // functions evaluate to 3.0, which shows that equal results do not make two objects equal.
    CEventCounter changed(value.GetValueChangedEvent());

    value.SetValue(twin);

    EXPECT_EQ(changed.GetCount(), 1);
    // SetValue stores a clone, so the held address matches neither argument, and the local
    // functions are never owned by the value.
    EXPECT_NE(&value.GetValue(), &twin);
    EXPECT_NE(&value.GetValue(), &first);
    EXPECT_EQ(TypeParam::Evaluate(value.GetValue()), 3.0);
}

TYPED_TEST(CaptureFunctionTest, TheHeldObjectItselfIsNoChange)
{
    typename TypeParam::Object value;
    const typename TypeParam::Function first(3.0);
    value.SetValue(first);
    const auto* const held = &value.GetValue();
    CEventCounter changed(value.GetValueChangedEvent());
    CEventCounter set(value.GetSetEvent());

    // Here the argument and the held object share one address. The object must survive its own
    // assignment: releasing it before reading the argument would leave a dangling reference.
    value.SetValue(value.GetValue());

    EXPECT_EQ(&value.GetValue(), held);
    EXPECT_EQ(changed.GetCount(), 0);
    // The set event reports the call, not a difference, so it fires even though the value-changed
    // count stays at 0.
    EXPECT_EQ(set.GetCount(), 1);
}

TYPED_TEST(CaptureFunctionTest, AGivenObjectIsHeldItselfBorrowedOrOwned)
{
    const typename TypeParam::Function borrowed(2.0);
    // With false the value keeps the bare pointer and ownership stays outside. The borrowed
    // function is declared first, so it outlives the value that points to it.
    typename TypeParam::Object borrowing(&borrowed, false);
    EXPECT_EQ(&borrowing.GetValue(), &borrowed);
    CEventCounter changed(borrowing.GetValueChangedEvent());
    borrowing.SetValue(borrowed);
    EXPECT_EQ(changed.GetCount(), 0);

    // Deleted by the value: the sanitizer build reports a leak otherwise.
    const auto* const owned = new typename TypeParam::Function(4.0);
    const typename TypeParam::Object owning(owned, true);
    EXPECT_EQ(&owning.GetValue(), owned);
    EXPECT_EQ(TypeParam::Evaluate(owning.GetValue()), 4.0);
}

TYPED_TEST(CaptureFunctionTest, ReplacingABorrowedObjectLeavesItToItsOwner)
{
    const typename TypeParam::Function borrowed(2.0);
    const typename TypeParam::Function next(5.0);
    typename TypeParam::Object value(&borrowed, false);

    value.SetValue(next);

    // The borrowed function is a local object, so deleting it on replacement would be an error; it
    // must still evaluate to 2.0 afterwards.
    EXPECT_EQ(TypeParam::Evaluate(borrowed), 2.0);
    EXPECT_EQ(TypeParam::Evaluate(value.GetValue()), 5.0);
}

TYPED_TEST(CaptureFunctionTest, TextIsTheDescriptionsNameAndTypingDoesNothing)
{
    typename TypeParam::Object value;
    EXPECT_EQ(TakeText(value.GetValueAsText()), "");
    value.GetWritableInfo().SetName("Response");
    const auto* const held = &value.GetValue();
    CEventCounter changed(value.GetValueChangedEvent());
    CEventCounter set(value.GetSetEvent());

    // The text is a readable number, yet neither event fires. This differs from SetValue with the
    // held object, which still fires the set event.
    value.SetValueFromText("1.5");

    EXPECT_EQ(TakeText(value.GetValueAsText()), "Response");
    EXPECT_EQ(&value.GetValue(), held);
    EXPECT_EQ(changed.GetCount(), 0);
    EXPECT_EQ(set.GetCount(), 0);
}

TEST(CaptureCurveTest, StartsWithItsOwnIdentityCurve)
{
    const CCaptureCurve unset;
    // A null pointer falls back to the same start as the default constructor, even with the
    // ownership flag set to true.
    const CCaptureCurve nullCurve(nullptr, true);

    for (const CCaptureCurve* value : {&unset, &nullCurve})
    {
        EXPECT_EQ(value->GetValue().Evaluate(0.3), 0.3);
        // The second point lies below zero, so an identity limited to the range 0 to 1 would fail
        // here.
        EXPECT_EQ(value->GetValue().Evaluate(-7.0), -7.0);
        EXPECT_NE(&value->GetValue(),
                  Math::TFunction<&Math::FunctionsLibrary::Identity>::GetInstance())
            << "the shared identity curve is never held, only a clone";
    }
}

TEST(CaptureSurfaceTest, StartsWithACopyOfItsDescriptionsDefault)
{
    const CCaptureSurface unset;
    const CCaptureSurface nullSurface(nullptr, true);

    for (const CCaptureSurface* value : {&unset, &nullSurface})
    {
        EXPECT_EQ(value->GetValue().Evaluate(0.3, 0.7),
                  value->GetInfo().GetDefault().Evaluate(0.3, 0.7));
        // Equal results at a different address mean that the surface holds its own copy rather
        // than a reference into its description.
        EXPECT_NE(&value->GetValue(), &value->GetInfo().GetDefault());
    }
}

} // namespace
} // namespace Mirren::DataModel::Objects
