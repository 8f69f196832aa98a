// Actions run from scripts, and script functions attached to model events: how often and in
// which order they run, how they are detached, and attachments changed while they run.
#include "Mirren/AppEngineAngelScript/ASActionEventProxies.h"

#include "tests/Mirren/AppEngineAngelScript/ASAppScriptEngineTestModel.h"

#include <gtest/gtest.h>

namespace Mirren::AppEngineAngelScript
{
namespace
{

using Testing::CScriptEngineTestModel;

struct CCountingCommand : public Core::ICommand
{
    void Execute() override { ++runs; }
    int runs = 0;
};

// Notifies its event when run: the action a script calls makes the model notify, nested in the
// script.
struct CNotifyingCommand : public Core::ICommand
{
    explicit CNotifyingCommand(Core::CEventProvider& event) : event(event) {}
    void Execute() override { event.Notify(); }
    Core::CEventProvider& event;
};

class ASActionEventProxyTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(model.isReady);
        event = &model.AddEvent("changed");
        notify = std::make_unique<CNotifyingCommand>(*event);
        model.AddAction("fire", notify.get());
        model.AddAction("count", &counter);
        ASSERT_TRUE(model.engine.LoadScript("events.as", kScript, &model.log, 0));
        model.Build();
        ASSERT_TRUE(model.engine.CompileScripts(&model.log)) << model.Messages();
    }

    // Each function appends its letter to the trace.
    static constexpr const char* kScript = R"(
        string trace;
        void a() { trace += "a"; }
        void b() { trace += "b"; }
        void attachB() { trace += "+"; changed += b; }
        void detachA() { trace += "-"; changed -= a; }
        class Listener
        {
            string name;
            Listener(const string &in n) { name = n; }
            void on() { trace += name; }
        }
    )";

    CScriptEngineTestModel model;
    Core::CEventProvider* event = nullptr;
    std::unique_ptr<CNotifyingCommand> notify;
    CCountingCommand counter;
};

TEST_F(ASActionEventProxyTest, AnActionRunsOncePerCall)
{
    EXPECT_EQ(model.Run("count(); count(); return '';"), "") << model.Messages();
    EXPECT_EQ(counter.runs, 2);
}

TEST_F(ASActionEventProxyTest, AttachmentsRunLatestFirstOncePerAttachment)
{
    const struct
    {
        const char* code;
        const char* trace;
    } kCases[] = {
        {"changed += a; changed += a; fire();", "aa"},
        {"changed += a; changed += a; changed -= a; fire();", "a"},
        {"changed += a; changed += b; fire();", "ab"},
        // The latest of equal attachments is the one removed.
        {"changed += a; changed += b; changed += a; changed -= a; fire();", "ab"},
        {"changed -= a; changed += b; changed -= b; fire();", ""},
        {"Listener x('x'); changed += Mn::CallbackFunc(x.on); changed -= Mn::CallbackFunc(x.on);"
         " fire();",
         ""},
        {"Listener x('x'); Listener y('y'); changed += Mn::CallbackFunc(x.on);"
         " changed += Mn::CallbackFunc(y.on); changed -= Mn::CallbackFunc(x.on); fire();"
         " changed -= Mn::CallbackFunc(y.on);",
         "y"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(model.Run(std::string("trace = ''; ") + c.code
                            + " changed -= a; changed -= a; changed -= b; return trace;"),
                  c.trace)
            << model.Messages();
    }
}

TEST_F(ASActionEventProxyTest, NotificationOutsideAScriptCallsNothing)
{
    EXPECT_EQ(model.Run("trace = ''; changed += a; return trace;"), "");
    event->Notify();
    EXPECT_EQ(model.Run("return trace;"), "");
    EXPECT_EQ(model.Run("fire(); changed -= a; return trace;"), "a");
}

// A walk goes over the attachments of its start: one detached during it is skipped, one attached
// during it runs from the next notification on.
TEST_F(ASActionEventProxyTest, AttachmentsChangedDuringANotification)
{
    EXPECT_EQ(model.Run("trace = ''; changed += attachB; changed += detachA; changed += a;"
                        " fire(); trace += '|'; fire(); return trace;"),
              "+-|+-b")
        << model.Messages();
}

TEST_F(ASActionEventProxyTest, DetachedProxiesRaiseAndReleaseTheHandle)
{
    model.engine.Disconnect();
    EXPECT_EQ(model.Run("changed += a; return '';"), "<failed>");
    EXPECT_EQ(model.Run("count(); return '';"), "<failed>");
    EXPECT_EQ(counter.runs, 0);
}

} // namespace
} // namespace Mirren::AppEngineAngelScript
