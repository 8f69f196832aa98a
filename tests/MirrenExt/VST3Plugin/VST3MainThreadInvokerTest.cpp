// The host's main thread as an invoker: work posted from other threads runs on the main thread
// only, in order, from the host's run loop when it offers one and otherwise when the main thread
// serves the queue; refused before the main thread is known.
#include "MirrenExt/VST3Plugin/VST3MainThreadInvoker.h"

#include "Mirren/Core/Command.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

namespace MirrenExt::VST3Plugin
{
namespace
{

// Appends its letter to a shared text and counts its destruction.
class CLetterCommand : public Mirren::Core::ICommand
{
public:
    CLetterCommand(std::string& text, char letter, int* destroyed = nullptr)
        : text(text), letter(letter), destroyed(destroyed)
    {
    }
    ~CLetterCommand() override
    {
        if (destroyed != nullptr)
            ++*destroyed;
    }
    void Execute() override
    {
        text += letter;
        ranOn = std::this_thread::get_id();
    }
    std::string& text;
    char letter;
    int* destroyed;
    std::thread::id ranOn;
};

// A host context that offers a run loop and records its timer.
class CRunLoopContext : public Steinberg::Linux::IRunLoop
{
public:
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::Linux::IRunLoop::iid))
        {
            addRef();
            *obj = static_cast<Steinberg::Linux::IRunLoop*>(this);
            return Steinberg::kResultOk;
        }
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return static_cast<Steinberg::uint32>(++refs); }
    Steinberg::uint32 PLUGIN_API release() override
    {
        return static_cast<Steinberg::uint32>(--refs);
    }
    Steinberg::tresult PLUGIN_API registerEventHandler(Steinberg::Linux::IEventHandler*,
                                                       Steinberg::Linux::FileDescriptor) override
    {
        return Steinberg::kNotImplemented;
    }
    Steinberg::tresult PLUGIN_API unregisterEventHandler(Steinberg::Linux::IEventHandler*) override
    {
        return Steinberg::kNotImplemented;
    }
    Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                                Steinberg::Linux::TimerInterval periodMs) override
    {
        timer = handler;
        period = periodMs;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override
    {
        if (handler == timer)
            timer = nullptr;
        return Steinberg::kResultOk;
    }
    int refs = 1;
    Steinberg::Linux::ITimerHandler* timer = nullptr;
    Steinberg::Linux::TimerInterval period = 0;
};

TEST(VST3MainThreadInvokerTest, RefusedBeforeTheMainThreadIsKnown)
{
    CVST3MainThreadInvoker invoker;
    std::string text;
    CLetterCommand command(text, 'a');
    EXPECT_FALSE(invoker.Post(&command, false));
    EXPECT_FALSE(invoker.IsInvokerThread());
    EXPECT_FALSE(invoker.InvokeAndWait(&command, false));
    EXPECT_TRUE(text.empty());
}

TEST(VST3MainThreadInvokerTest, PostedWorkRunsOnTheMainThreadInOrder)
{
    CVST3MainThreadInvoker invoker;
    invoker.Attach(nullptr);
    EXPECT_FALSE(invoker.HasRunLoop());
    EXPECT_FALSE(invoker.IsServedByRunLoop());
    std::string text;
    CLetterCommand first(text, 'a');
    int destroyed = 0;
    std::thread other([&] {
        EXPECT_FALSE(invoker.IsInvokerThread());
        EXPECT_TRUE(invoker.Post(&first, false));
        EXPECT_TRUE(invoker.Post(new CLetterCommand(text, 'b', &destroyed), true));
        // Only the main thread serves the queue; waiting from here would never end.
        invoker.RunPending();
        EXPECT_FALSE(invoker.InvokeAndWait(&first, false));
        // What waits is seen from any thread (the audio thread asks).
        EXPECT_TRUE(invoker.HasPending());
    });
    other.join();
    EXPECT_TRUE(text.empty());
    invoker.RunPending();
    EXPECT_EQ(text, "ab");
    EXPECT_FALSE(invoker.HasPending());
    EXPECT_EQ(first.ranOn, std::this_thread::get_id());
    EXPECT_EQ(destroyed, 1);
    // On the main thread a synchronous call runs at once.
    EXPECT_TRUE(invoker.InvokeAndWait(&first, false));
    EXPECT_EQ(text, "aba");
}

TEST(VST3MainThreadInvokerTest, HostRunLoopServesTheQueue)
{
    CRunLoopContext context;
    int destroyed = 0;
    std::string text;
    {
        CVST3MainThreadInvoker invoker;
        invoker.Attach(&context);
        ASSERT_TRUE(invoker.HasRunLoop());
        EXPECT_TRUE(invoker.IsServedByRunLoop());
        ASSERT_NE(context.timer, nullptr);
        EXPECT_EQ(context.period, CVST3MainThreadInvoker::kTimerPeriodMs);
        EXPECT_TRUE(invoker.Post(new CLetterCommand(text, 'x', &destroyed), true));
        context.timer->onTimer();
        EXPECT_EQ(text, "x");
        // Work left in the queue goes with the invoker, unrun.
        EXPECT_TRUE(invoker.Post(new CLetterCommand(text, 'y', &destroyed), true));
        invoker.Detach();
        EXPECT_FALSE(invoker.IsServedByRunLoop());
        EXPECT_EQ(context.timer, nullptr);
        EXPECT_EQ(context.refs, 1);
        // Nothing would serve it now.
        CLetterCommand late(text, 'z');
        EXPECT_FALSE(invoker.Post(&late, false));
    }
    EXPECT_EQ(text, "x");
    EXPECT_EQ(destroyed, 2);
}

// Views lend the run loop of their frame: it serves the queue while one is attached, and the
// last to go serves what is left and gives it back, after which the blocks must bring the host
// to call.
TEST(VST3MainThreadInvokerTest, AViewsRunLoopServesTheQueueWhileAViewHoldsIt)
{
    CRunLoopContext frame;
    std::string text;
    CLetterCommand first(text, 'a');
    CLetterCommand second(text, 'b');
    CVST3MainThreadInvoker invoker;
    invoker.Attach(nullptr);
    ASSERT_TRUE(invoker.BorrowRunLoop(&frame));
    EXPECT_TRUE(invoker.BorrowRunLoop(&frame));
    EXPECT_TRUE(invoker.IsServedByRunLoop());
    ASSERT_NE(frame.timer, nullptr);
    EXPECT_TRUE(invoker.Post(&first, false));
    frame.timer->onTimer();
    EXPECT_EQ(text, "a");
    invoker.ReturnRunLoop();
    EXPECT_TRUE(invoker.IsServedByRunLoop());
    EXPECT_TRUE(invoker.Post(&second, false));
    invoker.ReturnRunLoop();
    EXPECT_EQ(text, "ab");
    EXPECT_FALSE(invoker.IsServedByRunLoop());
    EXPECT_FALSE(invoker.HasPending());
    EXPECT_EQ(frame.timer, nullptr);
    EXPECT_EQ(frame.refs, 1);
}

} // namespace
} // namespace MirrenExt::VST3Plugin
