// The pool of one tree of proxies: script handles count on the pool, detached proxies raise "Dead
// object access" for every operation and give neutral results while counting and casts go on
// working, and the last reference frees the whole tree at once.
#include "tests/Mirren/AppEngineAngelScript/ProxyTestModel.h"

#include <angelscript/scriptdictionary.h>

#include <gtest/gtest.h>

namespace Mirren::AppEngineAngelScript
{
namespace
{

using Testing::CCountedProxy;
using Testing::CProxyTestModel;

// Globals of the script module keep their handles between runs, so the tests can change the pool's
// reference count step by step. Keep takes two handles to one proxy and one to another, each under
// a different type, and Drop clears a chosen one.
constexpr const char* kHandles = R"(
Mn::Param@ first;
Mn::ConstParam@ second;
Mn::Object@ third;
void Keep() { @first = param; @second = param; @third = text; }
void Drop(int which) {
    if (which == 0) @first = null;
    if (which == 1) @second = null;
    if (which == 2) @third = null;
}
)";

class ProxyPoolTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(model.isReady) << model.script.Messages();
        // The functions join the model's own script, which must be built again before a test can
        // call them.
        ASSERT_TRUE(model.script.engine.AddScriptSection("handles.as", kHandles, &model.script.log, 0));
        ASSERT_TRUE(model.script.engine.BuildModule(&model.script.log)) << model.script.Messages();
        // The count is static and outlives each fixture, so proxies destroyed in earlier tests
        // must be cleared from it.
        CCountedProxy::destroyedCount = 0;
    }

    CProxyTestModel model;
};

TEST_F(ProxyPoolTest, HandlesCountOnThePoolAndTheLastReleaseFreesTheTree)
{
    // A bare pointer that holds no reference. It is valid only while the model or a script handle
    // keeps the pool alive, so nothing may use it after Drop(2).
    CASProxyPool* pool = model.pool;
    ASSERT_EQ(pool->GetRefCount(), 1);
    ASSERT_EQ(model.Run("Keep(); return \"\";"), "") << model.script.Messages();
    // The model's own reference plus three handles; two handles to the same proxy count twice.
    EXPECT_EQ(pool->GetRefCount(), 4);

    model.ReleasePool();
    EXPECT_EQ(pool->GetRefCount(), 3);
    // Takes the count from 3 to 1 and clears both handles to param, yet no proxy is destroyed
    // alone, as the next check shows.
    EXPECT_EQ(model.Run("Drop(0); Drop(1); return \"\";"), "");
    EXPECT_EQ(CCountedProxy::destroyedCount, 0);
    EXPECT_EQ(pool->GetRefCount(), 1);
    // The last handle is to another proxy of the tree: the whole tree goes with it.
    EXPECT_EQ(model.Run("Drop(2); return \"\";"), "");
    // The pool is gone by now, so its end can be seen only through the static counter.
    EXPECT_EQ(CCountedProxy::destroyedCount, 1);
}

TEST_F(ProxyPoolTest, DetachedProxiesRaiseForEveryOperation)
{
    // The handles must be taken before the pool is released. They keep the detached proxies
    // allocated, and without them the statements below would reach freed memory.
    ASSERT_EQ(model.Run("Keep(); return \"\";"), "") << model.script.Messages();
    model.param.SetValue(5.0);
    model.text.SetValue("kept");
    model.ReleasePool();

    // Covers reading, writing, calling and saving, through globals, a kept handle and a script
    // class. A new operator needs its own entry here to be checked for detachment.
    const char* const kStatements[] = {
        "double d = param;",
        "double d = constParam;",
        "double d = param + 1;",
        "double d = param - 1;",
        "double d = param * 2;",
        "double d = param / 2;",
        "param = 1.0;",
        "param = true;",
        "param++;",
        "param--;",
        "param += 1;",
        "param -= 1;",
        "param *= 2;",
        "param /= 2;",
        "first = 3.0;",
        "knob = 3.0;",
        "string s = text;",
        "string s = constText + \"x\";",
        "string s = text + constText;",
        "text = \"new\";",
        "text = constText;",
        "text += constText;",
        "text += \"x\";",
        "double d = curve(1);",
        "double d = constCurve(1);",
        "curve = constCurve;",
        "double d = surface(1, 2);",
        "double d = constSurface(1, 2);",
        "surface = constSurface;",
        "dictionary d; constProperty.SaveTo(d);",
        "dictionary d; property.LoadFrom(d);",
        "property = constProperty;",
        "property = constCurve;",
    };
    // Each statement runs separately, since an exception ends the run and would hide those after
    // it.
    for (const char* statement : kStatements)
        EXPECT_EQ(model.ExceptionOf(statement), "Dead object access") << statement;

    // The model was left alone; counting, casts and identity go on.
    EXPECT_EQ(model.param.GetValue(), 5.0);
    EXPECT_STREQ(model.text.GetValue(), "kept");
    EXPECT_EQ(model.Run(R"(
        Mn::ConstParam@ c = first;
        Mn::Object@ o = c;
        Mn::Object@ s = text;
        return "" + (c is first) + "," + (o is first) + "," + (s is third);)"),
              "true,true,true")
        << model.script.Messages();
}

TEST_F(ProxyPoolTest, DetachedProxiesGiveNeutralResultsWithoutAScript)
{
    // Proxies reached from native code, with no script running: nothing is raised.
    CASProxyPool* pool = new CASProxyPool(4);
    // The pool was created with 4 yet gives out five proxies, so that number is no upper limit.
    auto* param = pool->CreateProxy<CASCaptureParamProxy>(0, &model.param);
    auto* text = pool->CreateProxy<CASCaptureStringProxy>(0, &model.text);
    auto* curve = pool->CreateProxy<CASCaptureCurveProxy>(0, &model.curve);
    auto* surface = pool->CreateProxy<CASCaptureSurfaceProxy>(0, &model.surface);
    auto* property = pool->CreateProxy<CASCaptureCustomPropertyProxy>(0, model.propertyObject.get());
    model.param.SetValue(5.0);
    model.text.SetValue("kept");
    pool->DetachAll();

    EXPECT_EQ(param->ReadValue(), 0.0);
    // The value reads as 0, and the operator still computes with it: 0 + 2 gives 2. AddText below
    // works likewise, with an empty text.
    EXPECT_EQ(param->Add(2.0), 2.0);
    // Operators return a reference to their proxy even when nothing is written, so chained calls
    // still have a valid target.
    EXPECT_EQ(&param->Assign(1.0), param);
    EXPECT_EQ(&param->PostIncrement(), param);
    EXPECT_EQ(text->ReadText(), "");
    EXPECT_EQ(text->AddText("x"), "x");
    EXPECT_EQ(&text->AssignText("new"), text);
    EXPECT_EQ(curve->Call(1.0), 0.0);
    EXPECT_EQ(&curve->Assign(*curve), curve);
    EXPECT_EQ(surface->Call(1.0, 2.0), 0.0);
    // The dictionary needs the engine but no running script. Create hands over a reference, which
    // is given back below.
    AngelScript::CScriptDictionary* dictionary =
        AngelScript::CScriptDictionary::Create(model.script.engine.GetScriptEngine());
    EXPECT_FALSE(property->SaveTo(*dictionary));
    EXPECT_FALSE(property->LoadFrom(*dictionary));
    EXPECT_EQ(&property->AssignCurve(*curve), property);
    dictionary->Release();
    EXPECT_EQ(model.param.GetValue(), 5.0);
    EXPECT_STREQ(model.text.GetValue(), "kept");
    pool->Release();
}

TEST(ProxyPoolBlocksTest, AClassLargerThanItsRecordIsRefusedAndResetStartsOver)
{
    // A proxy class with a field of its own beyond the "Object" record.
    class CWideProxy : public CASProxyBase
    {
    public:
        explicit CWideProxy(CASProxyPool& pool) : CASProxyBase(pool) {}
        // Four doubles add 32 bytes to the base class, more than the record has room for.
        double extra[4] = {};
    };
    CASProxyPool* pool = new CASProxyPool(1);
    // Member slots are placed by the record size, so a larger object would overlap them. The
    // refusal answers null and leaves no proxy counted.
    EXPECT_EQ(pool->CreateProxy<CWideProxy>(0), nullptr);
    EXPECT_EQ(pool->GetProxyCount(), 0);

    CCountedProxy::destroyedCount = 0;
    pool->SetRoot(pool->CreateProxy<CCountedProxy>(3));
    pool->SetInitialized(true);
    // Destroys the proxies but not the pool. The root and the initialized flag are cleared with
    // them, as the root would otherwise point to a destroyed proxy.
    pool->ResetBlocks(4);
    // Checked before the pool is released, so the destruction is the work of the reset.
    EXPECT_EQ(CCountedProxy::destroyedCount, 1);
    EXPECT_EQ(pool->GetProxyCount(), 0);
    EXPECT_EQ(pool->GetRoot(), nullptr);
    EXPECT_FALSE(pool->IsInitialized());
    pool->Release();
}

} // namespace
} // namespace Mirren::AppEngineAngelScript
