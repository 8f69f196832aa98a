// Shared curves and surfaces: their first values, function objects compared by identity and held
// as clones, and the description's name as their text.
#include "Mirren/DataModel/MTCaptureCurve.h"
#include "Mirren/DataModel/MTCaptureSurface.h"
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

// Runs the same checks on curves and surfaces through a kind type that names the object, a
// matching constant function and a way to evaluate it. Tests compare addresses to tell whether the
// held object was kept or replaced, and event counters to tell a set from a change. Two plain
// tests at the end cover the starting values, which differ between the kinds.
template<typename Kind>
class MTCaptureFunctionTest : public ::testing::Test
{
};

using MTCaptureFunctionKinds =
    ::testing::Types<TCurveKind<CMTCaptureCurve>, TSurfaceKind<CMTCaptureSurface>>;
TYPED_TEST_SUITE(MTCaptureFunctionTest, MTCaptureFunctionKinds);

TYPED_TEST(MTCaptureFunctionTest, ASecondObjectComputingTheSameIsAChangeAndIsCloned)
{
    typename TypeParam::Object value(nullptr);
    const typename TypeParam::Function function(3.0);
    value.SetValue(function);
    const typename TypeParam::Function twin(3.0);
    CEventCounter changed(value.GetValueChangedEvent());

    // The twin gives 3 just as the held function does, so comparing results would find no change;
    // a different object is enough to count as one.
    value.SetValue(twin);

    EXPECT_EQ(changed.GetCount(), 1);
    EXPECT_NE(&value.GetValue(), &twin);
    EXPECT_EQ(TypeParam::Evaluate(value.GetValue()), 3.0);
}

TYPED_TEST(MTCaptureFunctionTest, TheHeldObjectItselfIsNoChange)
{
    typename TypeParam::Object value(nullptr);
    const auto* const held = &value.GetValue();
    CEventCounter set(value.GetSetEvent());
    CEventCounter changed(value.GetValueChangedEvent());

    // The argument refers to the held object itself. Replacing it would free what the argument
    // points to, so the same address must leave it in place, while the set event still fires.
    value.SetValue(value.GetValue());

    EXPECT_EQ(&value.GetValue(), held);
    EXPECT_EQ(set.GetCount(), 1);
    EXPECT_EQ(changed.GetCount(), 0);
}

TYPED_TEST(MTCaptureFunctionTest, TextIsTheDescriptionsNameAndTypingDoesNothing)
{
    typename TypeParam::Object value(nullptr);
    value.GetWritableInfo().SetName("Response");
    const auto* const held = &value.GetValue();
    CEventCounter set(value.GetSetEvent());
    CEventCounter changed(value.GetValueChangedEvent());

    // The text is a valid number, yet it is not turned into a constant function, and even the set
    // event stays silent.
    value.SetValueFromText("2");

    EXPECT_EQ(TakeText(value.GetValueAsText()), "Response");
    EXPECT_EQ(&value.GetValue(), held);
    EXPECT_EQ(set.GetCount(), 0);
    EXPECT_EQ(changed.GetCount(), 0);
}

TEST(MTCaptureCurveTest, StartsWithItsOwnIdentityCurve)
{
    const CMTCaptureCurve value(nullptr);

    EXPECT_EQ(value.GetValue().Evaluate(0.3), 0.3);
    // An input outside 0 to 1 shows that the curve does not limit its argument.
    EXPECT_EQ(value.GetValue().Evaluate(-7.0), -7.0);
    EXPECT_NE(&value.GetValue(), Math::TFunction<&Math::FunctionsLibrary::Identity>::GetInstance())
        << "the shared identity curve is never held, only a clone";
}

TEST(MTCaptureSurfaceTest, StartsWithACopyOfItsDescriptionsDefault)
{
    const CMTCaptureSurface value(nullptr);

    // Compared with the description's default and not with a fixed number, so the test holds
    // whatever surface that default is.
    EXPECT_EQ(value.GetValue().Evaluate(0.3, 0.7), value.GetInfo().GetDefault().Evaluate(0.3, 0.7));
    EXPECT_NE(&value.GetValue(), &value.GetInfo().GetDefault());
}

} // namespace
} // namespace Mirren::DataModel::Objects
