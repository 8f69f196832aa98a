// Curves, surfaces and custom properties through their proxies: evaluation follows the model's
// current function, copies keep their own functions, property values go into a dictionary and
// come back equal, and refusals leave the target as it was.
#include "Mirren/DataModel/GenericPropertyValueWrapper.h"
#include "tests/Mirren/AppEngineAngelScript/ProxyTestModel.h"

#include <angelscript/scriptdictionary.h>

#include <gtest/gtest.h>

namespace Mirren::AppEngineAngelScript
{
namespace
{

using DataModel::Testing::CEventCounter;
using FunctionValue = DataModel::Objects::GenericPropertyValueWrapper<Math::IFunction>;
using Testing::CProxyTestModel;

// GoogleTest builds a new fixture for each test, so a change to the model in one test cannot reach
// the next. As the first test's string shows, the functions start as constants: curve 1,
// constCurve 2, surface 3 and constSurface 4.
class FunctionPropertyProxyTest : public testing::Test
{
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs against a model
    // that failed to set up.
    void SetUp() override { ASSERT_TRUE(model.isReady) << model.script.Messages(); }

    // The function that the property's value holds, at x; -1 when it holds none.
    double PropertyAt(double x) const
    {
        // The cast gives null when the property holds another kind of value. No test below expects
        // -1, so that answer fails the comparison and cannot pass for a real function.
        const auto* value = dynamic_cast<const FunctionValue*>(&model.property.GetValue());
        return value != nullptr && value->GetFunction() != nullptr ? value->GetFunction()->Evaluate(x)
                                                                   : -1.0;
    }

    CProxyTestModel model;
};

TEST_F(FunctionPropertyProxyTest, EvaluationFollowsANewlyAssignedFunction)
{
    // Attached before the script runs, so that a capture gesture opened by one of its assignments
    // would be counted.
    CEventCounter begins(model.curve.GetBeginCaptureEvent());
    EXPECT_EQ(model.Run(R"(
        string s = "" + curve(0.5) + "," + constCurve(0.5) + ",";
        curve = constCurve;
        s += curve(0.5) + ",";
        s += surface(1, 2) + "," + constSurface(1, 2) + ",";
        surface = constSurface;
        s += surface(1, 2);
        curve = curve;
        return s;)"),
              "1,2,2,3,4,4")
        << model.script.Messages();
    // Read from the model and not through the proxy. The 2 is constCurve's function, and it also
    // shows that the script's last statement, curve = curve, did not lose the function while
    // copying it onto itself.
    EXPECT_EQ(model.curve.GetValue().Evaluate(0.0), 2.0);
    EXPECT_EQ(model.surface.GetValue().Evaluate(0.0, 0.0), 4.0);
    EXPECT_EQ(begins.GetCount(), 0);
    // Changes made by the model are seen at once too.
    model.curve.SetValue(Math::CConstantFunction(7.0));
    // The function was replaced from native code between two runs. The answer 7 shows that the
    // proxy asks the model at each call and holds no function from an earlier one.
    EXPECT_EQ(model.Run("return \"\" + curve(0);"), "7");
}

TEST_F(FunctionPropertyProxyTest, APropertyKeepsItsCloneOfACurve)
{
    // The order matters: the property takes the function while curve still gives 1, and only then
    // does curve change to 2. A shared function would make the next check read 2.
    EXPECT_EQ(model.Run("property = curve; curve = constCurve; return \"\" + curve(0);"), "2")
        << model.script.Messages();
    EXPECT_EQ(PropertyAt(0.0), 1.0);
    model.curve.SetValue(Math::CConstantFunction(9.0));
    EXPECT_EQ(PropertyAt(0.0), 1.0);
}

TEST_F(FunctionPropertyProxyTest, SaveToThenLoadFromRestoresAnEqualValue)
{
    // The script overwrites 6.5 with constCurve's 2 between saving and loading, so reading 6.5
    // afterwards can only come from the dictionary. One saved value takes three entries there.
    model.property.SetValue(FunctionValue(Math::CConstantFunction(6.5)));
    EXPECT_EQ(model.Run(R"(
        dictionary d;
        bool saved = property.SaveTo(d);
        property = constCurve;
        bool loaded = property.LoadFrom(d);
        return "" + saved + "," + loaded + "," + d.getSize();)"),
              "true,true,3")
        << model.script.Messages();
    EXPECT_EQ(PropertyAt(0.0), 6.5);

    // Another property takes the saved value too.
    model.constProperty.SetValue(FunctionValue(Math::CConstantFunction(-2.0)));
    // The property still holds 6.5 from above, so -2 proves that the entries carry the value
    // itself and are not tied to the property that saved them.
    EXPECT_EQ(model.Run("dictionary d; constProperty.SaveTo(d); return \"\" + property.LoadFrom(d);"),
              "true");
    EXPECT_EQ(PropertyAt(0.0), -2.0);
}

TEST_F(FunctionPropertyProxyTest, NoSerializerGivesFalseWithoutAnException)
{
    // With ||, LoadFrom runs only because SaveTo has answered false, so this one condition
    // exercises both calls.
    EXPECT_EQ(model.ExceptionOf(R"(
        dictionary d;
        if (bareProperty.SaveTo(d) || bareProperty.LoadFrom(d)) return "true";)"),
              "none")
        << model.script.Messages();
    // A dictionary without the value's entries is a failed read.
    EXPECT_EQ(model.Run("dictionary d; return \"\" + property.LoadFrom(d);"), "false");
}

TEST_F(FunctionPropertyProxyTest, AssignmentsCopyTheArgumentsValue)
{
    model.constProperty.SetValue(FunctionValue(Math::CConstantFunction(4.5)));
    EXPECT_EQ(model.ExceptionOf("property = constProperty;"), "none") << model.script.Messages();
    EXPECT_EQ(PropertyAt(0.0), 4.5);
}

TEST_F(FunctionPropertyProxyTest, ADetachedArgumentRaisesAndLeavesTheTarget)
{
    // Declared before the object that wraps otherProperty, so they are destroyed after it.
    DataModel::Objects::CCaptureCurve otherCurve;
    DataModel::Objects::CCaptureSurface otherSurface;
    DataModel::Objects::CCaptureCustomProperty otherProperty;
    // The property proxy is created from a dynamic object, whereas the curve and surface proxies
    // below take the model object directly.
    std::unique_ptr<Runtime::IDynamicObject> otherObject(model.builder.CreateCaptureDynamicObject(
        static_cast<DataModel::CCaptureDynamicObjectBuilder::CustomProperty*>(&otherProperty), false,
        0));
    CASProxyPool* pool = new CASProxyPool(3);
    AngelScript::asIScriptEngine* engine = model.script.engine.GetScriptEngine();
    // AngelScript answers a negative code on failure. It keeps the address it is given and does
    // not own the object, so the pool must stay alive until the last script that names these
    // globals has run.
    ASSERT_GE(engine->RegisterGlobalProperty(
                  "Mn::ConstCurve deadCurve",
                  pool->CreateProxy<CASConstCaptureCurveProxy>(0, &otherCurve)),
              0);
    ASSERT_GE(engine->RegisterGlobalProperty(
                  "Mn::ConstSurface deadSurface",
                  pool->CreateProxy<CASConstCaptureSurfaceProxy>(0, &otherSurface)),
              0);
    ASSERT_GE(engine->RegisterGlobalProperty(
                  "Mn::ConstProperty deadProperty",
                  pool->CreateProxy<CASConstCaptureCustomPropertyProxy>(0, otherObject.get())),
              0);
    // Detaching cuts the proxies from their models but leaves them allocated, so the scripts below
    // can still name them.
    pool->DetachAll();
    model.property.SetValue(FunctionValue(Math::CConstantFunction(3.0)));
    // The counters start after the property was set to 3, so they see only writes made by the
    // statements below.
    CEventCounter curveSets(model.curve.GetSetEvent());
    CEventCounter surfaceSets(model.surface.GetSetEvent());
    CEventCounter propertySets(model.property.GetSetEvent());

    for (const char* statement : {"curve = deadCurve;", "surface = deadSurface;",
                                  "property = deadProperty;", "property = deadCurve;"})
        EXPECT_EQ(model.ExceptionOf(statement), "Dead object access") << statement;
    // No set event at all means that the refusal comes before the target is written, not that an
    // old value is put back.
    EXPECT_EQ(curveSets.GetCount(), 0);
    EXPECT_EQ(surfaceSets.GetCount(), 0);
    EXPECT_EQ(propertySets.GetCount(), 0);
    EXPECT_EQ(PropertyAt(0.0), 3.0);
    EXPECT_EQ(model.curve.GetValue().Evaluate(0.0), 1.0);
    pool->Release();
}

} // namespace
} // namespace Mirren::AppEngineAngelScript
