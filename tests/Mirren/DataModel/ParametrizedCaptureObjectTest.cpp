// Formula objects: the bound inputs feed the formula and its value event, their gestures merge
// into one, and a binding is dropped by a new one of its name, by Disconnect and by destruction.
#include "Mirren/DataModel/ParametrizedCaptureObject.h"

#include "Mirren/Containers/ValueIterator.h"
#include "Mirren/DataModel/CaptureCurve.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/CaptureSurface.h"
#include "Mirren/Math/BinaryFunctionsLibrary.h"
#include "Mirren/Math/BinaryLibraryFunction.h"
#include "Mirren/Math/FormulaBuild.h"
#include "Mirren/Math/FunctionsLibrary.h"
#include "Mirren/Math/LibraryFunction.h"

#include "CaptureProbes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using Mirren::DataModel::Objects::CCaptureCurve;
using Mirren::DataModel::Objects::CCaptureParam;
using Mirren::DataModel::Objects::CCaptureSurface;
using Mirren::DataModel::Objects::CFormulaCurve;
using Mirren::DataModel::Objects::CFormulaParam;
using Mirren::DataModel::Objects::CFormulaSurface;
using Mirren::DataModel::Testing::CEventCounter;
using Mirren::DataModel::Testing::CEventLog;
namespace FunctionsLibrary = Mirren::Math::FunctionsLibrary;

using Square = Mirren::Math::TFunction<&FunctionsLibrary::Square>;
using Difference = Mirren::Math::TBinaryFunction<&FunctionsLibrary::Difference>;

// A parameter from -100 to 100 at value.
std::unique_ptr<CCaptureParam> MakeInput(double value)
{
    // The limits are set before the value, so that the value is written under the range it is
    // meant for. The tests write numbers from -3 to 50, well inside it.
    auto input = std::make_unique<CCaptureParam>();
    input->GetWritableInfo().SetMin(-100.0);
    input->GetWritableInfo().SetMax(100.0);
    input->SetValue(value);
    return input;
}

std::unique_ptr<CFormulaParam> MakeFormulaParam(const char* text)
{
    auto formula = Mirren::Math::BuildParametrizedConstant(text);
    // ASSERT_NE would not compile here, as it returns without a value; the formula's text is added
    // to the message instead.
    EXPECT_NE(formula, nullptr) << text;
    return std::make_unique<CFormulaParam>(std::move(formula));
}

// Takes ownership of the iterator and frees it on return. The names are copied into strings, so
// the result does not depend on the iterator's life.
std::vector<std::string> NamesOf(Mirren::Containers::IConstValueIterator<const char*>* names)
{
    const std::unique_ptr<Mirren::Containers::IConstValueIterator<const char*>> owned(names);
    std::vector<std::string> result;
    for (owned->First(); !owned->IsDone(); owned->Next())
        result.emplace_back(owned->GetCurrent());
    return result;
}

// "a + b" bound to two parameters, with the log of the formula's events.
struct SumFixture
{
    // Member order matters: sum is declared last and so destroyed first, while the inputs it is
    // bound to are still alive.
    std::unique_ptr<CCaptureParam> a = MakeInput(1.0);
    std::unique_ptr<CCaptureParam> b = MakeInput(2.0);
    std::unique_ptr<CFormulaParam> sum = MakeFormulaParam("a + b");

    // Both bindings are made here, so a counter or log that a test creates afterwards does not see
    // the events of binding.
    SumFixture()
    {
        sum->ConnectParam("a", a.get());
        sum->ConnectParam("b", b.get());
    }
};

TEST(ParametrizedCaptureObjectTest, ConstantReadsItsInputsAndTellsOfEachChangeOnce)
{
    SumFixture fixture;
    EXPECT_DOUBLE_EQ(fixture.sum->GetValue(), 3.0);

    // Created after the bindings, so the count starts at 0 and the write below accounts for the
    // single event: 5 + 2 = 7.
    const CEventCounter changes(fixture.sum->GetValueChangedEvent());
    fixture.a->SetValue(5.0);
    EXPECT_EQ(changes.GetCount(), 1);
    EXPECT_DOUBLE_EQ(fixture.sum->GetValue(), 7.0);

    // A write that changes nothing is no change of the formula either.
    fixture.a->SetValue(5.0);
    EXPECT_EQ(changes.GetCount(), 1);
}

TEST(ParametrizedCaptureObjectTest, BindingAnUnusedNameTellsOfNoChange)
{
    const auto other = MakeInput(9.0); // outlives its binding
    SumFixture fixture;
    const CEventCounter changes(fixture.sum->GetValueChangedEvent());

    // "z" does not occur in "a + b", so neither the binding nor the later write to its input may
    // raise an event.
    fixture.sum->ConnectParam("z", other.get());
    other->SetValue(4.0);

    EXPECT_EQ(changes.GetCount(), 0);
    EXPECT_DOUBLE_EQ(fixture.sum->GetValue(), 3.0);
}

TEST(ParametrizedCaptureObjectTest, CurveBindsOnlyItsCoefficientAndEvaluatesAnewAfterIt)
{
    // "t" is named as the function's argument, which leaves "k" as the one name to bind.
    auto formula = Mirren::Math::BuildParametrizedFunction("k * t", "t");
    ASSERT_NE(formula, nullptr);
    EXPECT_EQ(NamesOf(formula->GetParameterNames()), std::vector<std::string>{"k"});
    EXPECT_TRUE(NamesOf(formula->GetFunctionParameterNames()).empty());

    const auto k = MakeInput(2.0); // inputs outlive their bindings
    CFormulaCurve curve(std::move(formula));
    curve.ConnectParam("k", k.get());
    // The reference is held across the change of k on purpose: callers may keep it, and it must
    // compute with the new coefficient without being fetched again.
    const Mirren::Math::IFunction& function = curve.GetValue();
    // 2 * 3 = 6; after k becomes 4 the same call gives 12.
    EXPECT_DOUBLE_EQ(function.Evaluate(3.0), 6.0);

    const CEventCounter changes(curve.GetValueChangedEvent());
    k->SetValue(4.0);
    EXPECT_EQ(changes.GetCount(), 1);
    // The value is the same function object, which now computes 4 * t.
    EXPECT_EQ(&curve.GetValue(), &function);
    EXPECT_DOUBLE_EQ(function.Evaluate(3.0), 12.0);
}

TEST(ParametrizedCaptureObjectTest, SurfaceFollowsParamAndCurveInputs)
{
    auto formula = Mirren::Math::BuildParametrizedBinaryFunction("c * x + f(y)", "x", "y");
    ASSERT_NE(formula, nullptr);
    // The inputs are declared before the surface, so they are destroyed after it and its bindings.
    const auto c = MakeInput(10.0);
    CCaptureCurve f; // the identity until set
    CFormulaSurface surface(std::move(formula));
    surface.ConnectParam("c", c.get());
    surface.ConnectCurve("f", &f);
    const Mirren::Math::IBinaryFunction& function = surface.GetValue();
    // 10 * 2 + f(3), where f is still the identity: 20 + 3 = 23.
    EXPECT_DOUBLE_EQ(function.Evaluate(2.0, 3.0), 23.0);

    const CEventCounter changes(surface.GetValueChangedEvent());
    const Square square;
    f.SetValue(square);
    EXPECT_EQ(changes.GetCount(), 1);
    // f now squares its argument, so the sum is 20 + 9 = 29, again through the reference taken
    // earlier.
    EXPECT_DOUBLE_EQ(function.Evaluate(2.0, 3.0), 29.0);

    c->SetValue(-1.0);
    EXPECT_EQ(changes.GetCount(), 2);
    // -1 * 2 + 9 = 7. Both kinds of input raise the same value event, one for each change.
    EXPECT_DOUBLE_EQ(function.Evaluate(2.0, 3.0), 7.0);
}

TEST(ParametrizedCaptureObjectTest, ConstantTakesASurfaceInput)
{
    // Declared before the formula, so that it outlives the binding.
    CCaptureSurface s;
    auto formula = MakeFormulaParam("s(7, 3) + 1");
    formula->ConnectSurface("s", &s);
    // The surface's own value, a constant 0, replaced the formula's stand-in at once.
    EXPECT_DOUBLE_EQ(formula->GetValue(), 1.0);

    const CEventCounter changes(formula->GetValueChangedEvent());
    const Difference difference;
    s.SetValue(difference);
    EXPECT_EQ(changes.GetCount(), 1);
    // 7 - 3 + 1 = 5. The two arguments differ so that a swap would show, as 3 - 7 + 1 = -3.
    EXPECT_DOUBLE_EQ(formula->GetValue(), 5.0);
}

TEST(ParametrizedCaptureObjectTest, InputGesturesMergeIntoOne)
{
    SumFixture fixture;
    CEventLog log(*fixture.sum, *fixture.sum);

    fixture.a->BeginCapture();
    // The second capture raises the count from 1 to 2 and sends nothing; only the step from 0 to 1
    // sends "begin".
    fixture.b->BeginCapture();
    EXPECT_EQ(log.Take(), std::vector<std::string>{"begin"});
    EXPECT_EQ(fixture.sum->GetCaptureCount(), 2);

    // The count falls to 1, so the gesture goes on. The last release takes it to 0 and sends the
    // one "end".
    fixture.a->EndCapture();
    EXPECT_TRUE(log.Take().empty());
    fixture.b->EndCapture();
    EXPECT_EQ(log.Take(), std::vector<std::string>{"end"});
    EXPECT_EQ(fixture.sum->GetCaptureCount(), 0);
    // Forwarding leaves the object's own capture state alone.
    EXPECT_FALSE(fixture.sum->IsCaptured());
}

TEST(ParametrizedCaptureObjectTest, InputCapturedWhenBoundBeginsTheGestureAtOnce)
{
    const auto a = MakeInput(1.0);
    // Captured before the binding exists, so the formula cannot learn of it from an event and has
    // to check the input's state when it binds.
    a->BeginCapture();
    const auto formula = MakeFormulaParam("a * 2");
    CEventLog log(*formula, *formula);

    formula->ConnectParam("a", a.get());
    // The order is part of the rule: "begin" comes first, so that the change caused by the binding
    // falls inside the gesture.
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"begin", "value"}));
    EXPECT_DOUBLE_EQ(formula->GetValue(), 2.0);

    a->EndCapture();
    EXPECT_EQ(log.Take(), std::vector<std::string>{"end"});
}

TEST(ParametrizedCaptureObjectTest, DisconnectWhileCapturedEndsNothingAndStopsFollowing)
{
    SumFixture fixture;
    // The capture comes before the log is created, so its "begin" is not recorded and the log
    // starts empty.
    fixture.a->BeginCapture();
    CEventLog log(*fixture.sum, *fixture.sum);

    // Drops all bindings and sets the capture count to 0 without sending "end".
    fixture.sum->Disconnect();
    EXPECT_TRUE(log.Take().empty());
    EXPECT_EQ(fixture.sum->GetCaptureCount(), 0);

    // A binding still in place would send "value" here and make the sum 52. The calls that follow
    // test the capture events, and b as well as a.
    fixture.a->SetValue(50.0);
    fixture.a->EndCapture();
    fixture.b->BeginCapture();
    EXPECT_TRUE(log.Take().empty());
    // The formula keeps the last values it received.
    EXPECT_DOUBLE_EQ(fixture.sum->GetValue(), 3.0);
}

TEST(ParametrizedCaptureObjectTest, BindingANameAgainReplacesTheFirstBinding)
{
    // Declared before the fixture, so it is destroyed after the formula that is bound to it.
    const auto replacement = MakeInput(10.0); // outlives its binding
    SumFixture fixture;
    // The new input's value is taken at once: 10 + 2 = 12.
    fixture.sum->ConnectParam("a", replacement.get());
    EXPECT_DOUBLE_EQ(fixture.sum->GetValue(), 12.0);

    CEventLog log(*fixture.sum, *fixture.sum);
    // The old input must be fully cut off, for values and gestures alike; if it were still
    // followed, the sum would become -1.
    fixture.a->SetValue(-3.0);
    fixture.a->BeginCapture();
    EXPECT_TRUE(log.Take().empty());
    EXPECT_DOUBLE_EQ(fixture.sum->GetValue(), 12.0);

    replacement->SetValue(20.0);
    // Exactly one event, so the name has one binding and not two: 20 + 2 = 22.
    EXPECT_EQ(log.Take(), std::vector<std::string>{"value"});
    EXPECT_DOUBLE_EQ(fixture.sum->GetValue(), 22.0);
}

TEST(ParametrizedCaptureObjectTest, ReleasedObjectLeavesNoListenerOnItsInputs)
{
    // The inputs live in the outer scope, so they remain usable after the formula is gone.
    const auto a = MakeInput(1.0);
    CCaptureCurve f;
    CCaptureSurface s;
    {
        auto formula = MakeFormulaParam("a + f(1) + s(1, 2)");
        formula->ConnectParam("a", a.get());
        formula->ConnectCurve("f", &f);
        formula->ConnectSurface("s", &s);
        // The formula is destroyed in the middle of a gesture, so its destructor also has to cope
        // with an input that is still captured.
        a->BeginCapture();
    }
    // Any listener left behind would run on freed memory here.
    a->SetValue(2.0);
    a->EndCapture();
    const Square square;
    // Begin, change and end are raised in turn on the curve, and likewise on the surface, so that
    // a listener left for any of these events would be called.
    f.BeginCapture();
    f.SetValue(square);
    f.EndCapture();
    const Difference difference;
    s.BeginCapture();
    s.SetValue(difference);
    s.EndCapture();
    // Shows that the input still works without the formula. The main check is that the calls above
    // run without touching freed memory.
    EXPECT_DOUBLE_EQ(a->GetValue(), 2.0);
}

} // namespace
