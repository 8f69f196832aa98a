// Script threads: runs and waits, messages both ways, timeouts, messaging outside a thread,
// collection of unreferenced thread objects, and clearing the engine under a waiting thread.
#include "tests/Mirren/AngelScriptEngine/LibraryRaceSuppressions.h"
#include "Mirren/AngelScriptEngine/ASScript.h"
#include "tests/Mirren/AngelScriptEngine/ScriptTestEngine.h"

#include <angelscript.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace Mirren::AngelScriptEngine
{
namespace
{

using Testing::CScriptTestEngine;

// echo answers each number with ten times its value and returns on a negative one. quick sends a
// single 7 and returns at once, and waitForever blocks for a message that the tests do not send.
constexpr const char* kThreadFunctions = R"(
void echo() {
    for (;;) {
        any@ m = Thread::ReceiveForever();
        int v = 0;
        m.retrieve(v);
        if (v < 0) return;
        Thread::Send(any(v * 10));
    }
}
void quick() { Thread::Send(any(7)); }
void waitForever() { Thread::ReceiveForever(); }
)";

// Builds the thread functions into the engine's module first, since the evaluated scripts name
// them when they create a thread.
class ASThreadTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(script.isReady) << script.Messages();
        ASSERT_TRUE(script.engine.AddScriptSection("threads.as", kThreadFunctions, &script.log, 0));
        ASSERT_TRUE(script.engine.BuildModule(&script.log)) << script.Messages();
    }

    CScriptTestEngine script;
};

// wait gives -1 when there is no run to wait for, 0 on a timeout and 1 when the run has ended. So
// it is -1 before the first run, 0 while echo still waits for messages, 1 after -1 was sent, and
// -1 again once that end has been collected. The second run is refused because the first is still
// going.
TEST_F(ASThreadTest, RunWaitAndMessagesInOrder)
{
    EXPECT_EQ(script.Evaluate(R"(
        Thread@ t = Thread::CreateThread(echo);
        string s = t.wait() + ",";
        s += t.run() + ",";
        s += t.run() + ",";
        s += t.wait(0) + ",";
        for (int i = 1; i <= 3; ++i) t.send(any(i));
        for (int i = 0; i < 3; ++i) { int v = 0; t.receive().retrieve(v); s += v + ","; }
        s += (t.receive(0) is null) + ",";
        s += (t.receive(100) is null) + ",";
        t.send(any(-1));
        s += t.wait() + ",";
        s += t.wait() + ",";
        s += t.isRunning();
        return s;)"),
              "-1,true,false,0,10,20,30,true,true,1,-1,false")
        << script.Messages();
}

// The loop on isRunning matters: the 7 arrives before quick has returned, and a run asked for in
// that gap could be refused. The last wait gives 1 because none of the three runs had been waited
// for.
TEST_F(ASThreadTest, ARunAfterAnUnwaitedRunStartsAgain)
{
    EXPECT_EQ(script.Evaluate(R"(
        Thread@ t = Thread::CreateThread(quick);
        string s;
        for (int i = 0; i < 3; ++i) {
            s += t.run() + ",";
            int v = 0; t.receiveForever().retrieve(v); s += v + ",";
            while (t.isRunning()) {}
        }
        return s + t.wait();)"),
              "true,7,true,7,true,7,1")
        << script.Messages();
}

TEST_F(ASThreadTest, MessagingOutsideAThreadRaisesAnException)
{
    for (const char* code : {R"(Thread::Send(any(1)); return "";)", R"(Thread::Receive(0); return "";)",
                             R"(Thread::ReceiveForever(); return "";)"})
    {
        SCOPED_TRACE(code);
        // Empties the log for each case, so the message found below belongs to this script and not
        // to the one before.
        script.log.Clear();
        EXPECT_EQ(script.Evaluate(code), "<failed>");
        EXPECT_TRUE(script.HasMessage(Core::kMessageTypeError,
                                      "Exception: Cannot call global thread messaging in the main thread"))
            << script.Messages();
    }
    // It is an ordinary script exception, so a script can catch it and go on.
    EXPECT_EQ(script.Evaluate(R"(try { Thread::Send(any(1)); } catch { return "caught"; } return "";)"), "caught");
}

// The script's handle is a local variable and is gone when Evaluate returns, possibly before the
// thread function has ended.
TEST_F(ASThreadTest, AnUnreferencedThreadObjectIsCollected)
{
    EXPECT_EQ(script.Evaluate(R"(
        Thread@ t = Thread::CreateThread(quick);
        t.run();
        int v = 0; t.receiveForever().retrieve(v);
        return "" + v;)"),
              "7");
    AngelScript::asIScriptEngine* engine = script.engine.GetScriptEngine();
    // The run keeps its own reference until its function has returned.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Starts at 1 so that the loop collects at least once. After that it holds the number of
    // objects the collector still tracks.
    asUINT alive = 1;
    // Collection is repeated because an early pass may find the run still holding its reference.
    // The deadline turns an object that never goes away into a failed test and not an endless
    // loop.
    while (alive > 0 && std::chrono::steady_clock::now() < deadline)
    {
        script.engine.GarbageCollectFull();
        engine->GetGCStatistics(&alive);
        std::this_thread::yield();
    }
    EXPECT_EQ(alive, 0u);
}

TEST_F(ASThreadTest, ClearingEndsAThreadWaitingForever)
{
    EXPECT_EQ(script.Evaluate(R"(
        Thread@ t = Thread::CreateThread(waitForever);
        return "" + t.run();)"),
              "true");
    // No message will come for waitForever, so Clear itself has to end the wait. If it did not,
    // this call would hang.
    script.engine.Clear();
    EXPECT_EQ(script.engine.GetScriptEngine(), nullptr);
}

TEST_F(ASThreadTest, ClearingEndsALoopingThread)
{
    // Initialising again drops the module that SetUp built, so "spin.as" is the only section in
    // the new one.
    ASSERT_TRUE(script.engine.Initialize(&script.log, true, false));
    ASSERT_TRUE(script.engine.AddScriptSection("spin.as", "void spin() { for (;;) {} }", &script.log, 0));
    ASSERT_TRUE(script.engine.BuildModule(&script.log));
    EXPECT_EQ(script.Evaluate(R"(Thread@ t = Thread::CreateThread(spin); return "" + t.run();)"), "true");
    // spin makes no messaging call in which it could be woken, so its endless loop has to be
    // interrupted while it runs.
    script.engine.Clear();
    EXPECT_EQ(script.engine.GetScriptEngine(), nullptr);
}

// With the JIT on: two script threads run the same compiled function while this thread compiles
// more code with the engine's compiler.
TEST(ASThreadJitTest, TwoThreadsRunOneCompiledFunctionWhileMoreCodeCompiles)
{
    CScriptTestEngine script(false, true);
    ASSERT_TRUE(script.isReady) << script.Messages();
    ASSERT_TRUE(script.engine.IsJitRunning());
    // The two handles are globals of the module because they must outlive the first Evaluate: a
    // later one receives the results through them.
    ASSERT_TRUE(script.engine.AddScriptSection("sum.as", R"(
Thread@ first;
Thread@ second;
void sum() { int64 s = 0; for (int i = 0; i < 300000; i++) s += i % 7 + (i & 3); Thread::Send(any(s)); }
)", &script.log, 0));
    ASSERT_TRUE(script.engine.BuildModule(&script.log)) << script.Messages();
    // The same sum worked out in C++, as the reference for both threads.
    int64_t expected = 0;
    for (int i = 0; i < 300000; ++i)
        expected += i % 7 + (i & 3);

    EXPECT_EQ(script.Evaluate(R"(@first = Thread::CreateThread(sum); @second = Thread::CreateThread(sum);
        return "" + first.run() + second.run();)"),
              "truetrue");
    // Nothing has waited for the threads yet, so these compilations can overlap with their loops.
    // Each compiled script is owned by the unique_ptr and dropped before the next is made.
    for (int i = 0; i < 5; ++i)
    {
        std::unique_ptr<IASScript> more(script.engine.CompileFunction(
            "int64 s = 0; for (int k = 0; k < 100; k++) s += k * k;", &script.log, nullptr, 0));
        EXPECT_NE(more, nullptr) << script.Messages();
    }
    const std::string sum = std::to_string(expected);
    // Each thread object has its own messages, so the sums are received from first and second
    // separately. Both must equal the reference, which a mix-up of state between the two runs
    // would spoil.
    EXPECT_EQ(script.Evaluate(R"(int64 a = 0; int64 b = 0;
        first.receiveForever().retrieve(a); second.receiveForever().retrieve(b);
        first.wait(); second.wait(); return a + "," + b;)"),
              sum + "," + sum)
        << script.Messages();
}

} // namespace
} // namespace Mirren::AngelScriptEngine
