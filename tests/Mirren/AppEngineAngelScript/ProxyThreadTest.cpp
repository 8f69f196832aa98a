// A proxy that reaches a script thread inside a message: every use of its model there raises
// "Object used from another thread" and leaves the model value alone, while the handle itself
// travels and is released on that thread.
#include "tests/Mirren/AngelScriptEngine/LibraryRaceSuppressions.h"
#include "tests/Mirren/AppEngineAngelScript/ProxyTestModel.h"

#include <gtest/gtest.h>

namespace Mirren::AppEngineAngelScript
{
namespace
{

using Testing::CProxyTestModel;

// The worker receives a parameter proxy and a string proxy, tries each use, and sends back what
// every try raised, one per line.
constexpr const char* kWorker = R"(
string Attempt(int which, Mn::Param@ p, Mn::String@ s) {
    try {
        if (which == 0) p = 9.0;
        if (which == 1) { double d = p; }
        if (which == 2) p += 1;
        if (which == 3) s = "from the thread";
        if (which == 4) { string t = s; }
        if (which == 5) { Mn::ConstParam@ c = p; if (c is null) return "no cast"; return "cast"; }
    } catch {
        return getExceptionInfo();
    }
    return "none";
}
void Worker() {
    any@ message = Thread::ReceiveForever();
    Mn::Param@ p;
    Mn::String@ s;
    message.retrieve(@p);
    @message = Thread::ReceiveForever();
    message.retrieve(@s);
    string report;
    for (int which = 0; which <= 5; ++which) report += Attempt(which, p, s) + "\n";
    Thread::Send(any(report));
}
)";

TEST(ProxyThreadTest, AScriptThreadGetsTheExceptionAndTheModelIsUnchanged)
{
    CProxyTestModel model;
    ASSERT_TRUE(model.isReady) << model.script.Messages();
    ASSERT_TRUE(model.script.engine.AddScriptSection("worker.as", kWorker, &model.script.log, 0));
    ASSERT_TRUE(model.script.engine.BuildModule(&model.script.log)) << model.script.Messages();
    model.param.SetValue(2.0);
    model.text.SetValue("main");

    EXPECT_EQ(model.Run(R"(
        Thread@ t = Thread::CreateThread(Worker);
        t.run();
        Mn::Param@ p = param;
        Mn::String@ s = text;
        t.send(any(@p));
        t.send(any(@s));
        string report;
        t.receive().retrieve(report);
        t.wait();
        return report;)"),
              "Object used from another thread\n"
              "Object used from another thread\n"
              "Object used from another thread\n"
              "Object used from another thread\n"
              "Object used from another thread\n"
              "cast\n")
        << model.script.Messages();
    EXPECT_EQ(model.param.GetValue(), 2.0);
    EXPECT_STREQ(model.text.GetValue(), "main");
    // The handles the thread dropped were counted back (messages may wait for the collector).
    model.script.engine.GarbageCollectFull();
    EXPECT_EQ(model.pool->GetRefCount(), 1);
    // The same proxies still work on the engine's own thread.
    EXPECT_EQ(model.Run("param += 1; return \"\" + param;"), "3");
}

} // namespace
} // namespace Mirren::AppEngineAngelScript
