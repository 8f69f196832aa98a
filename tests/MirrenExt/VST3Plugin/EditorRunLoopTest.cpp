// The offline host's run loop and frame for a plug-in's editor: registrations checked and held,
// descriptors served by readiness alone, timers when due, a handler unregistered during a pass
// not called, and the frame's size requests and run loop.
#include "tools/vst3-host/EditorFrame.h"
#include "tools/vst3-host/EditorRunLoop.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <vector>

namespace Corvex::VST3Host
{
namespace
{

// A view's handler: counts its references and calls, and may act when called.
class CEditorLoopHandler final : public Steinberg::Linux::IEventHandler,
                                 public Steinberg::Linux::ITimerHandler
{
public:
    // Offers no interface at all, so the loop can reach a handler just through the pointer it was
    // registered with. The out pointer is cleared because a caller must not find a stale one
    // beside a failure.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return ++refs; }
    // Counts down without deleting at zero: the handlers here are locals of the tests, and the
    // count serves to show who still holds them.
    Steinberg::uint32 PLUGIN_API release() override { return --refs; }
    void PLUGIN_API onFDIsSet(Steinberg::Linux::FileDescriptor fd) override
    {
        descriptors.push_back(fd);
        char byte = 0;
        // Takes one byte, the amount one Signal writes, so the pipe is empty again afterwards.
        // Left unread, the byte would keep the descriptor readable and the next pass would serve
        // it again. The read end blocks, so a call with nothing to read would hang here.
        static_cast<void>(read(fd, &byte, 1));
        // Runs after the call has been noted, so an action that changes the registrations can't
        // lose the record. An empty std::function throws when called, hence the check.
        if (onCall)
            onCall();
    }
    void PLUGIN_API onTimer() override
    {
        ++timerCalls;
        if (onCall)
            onCall();
    }

    // Starts at 1 for the test's own reference: 2 means that the loop holds the handler too, and 1
    // again that it has let go.
    Steinberg::uint32 refs = 1;
    std::vector<int> descriptors;
    int timerCalls = 0;
    std::function<void()> onCall;
};

// A pipe whose read end a handler watches.
struct SEditorLoopPipe
{
    // A non-fatal check, since gtest's ASSERT macros return from the function and can't be used in
    // a constructor. ends[0] becomes the read end, ends[1] the write end.
    SEditorLoopPipe() { EXPECT_EQ(pipe(ends), 0); }
    ~SEditorLoopPipe()
    {
        close(ends[0]);
        close(ends[1]);
    }
    void Signal() const { ASSERT_EQ(write(ends[1], "x", 1), 1); }
    int ends[2] = {-1, -1};
};

TEST(EditorRunLoopTest, RefusedRegistrationsLeaveNothingRegistered)
{
    CEditorRunLoop loop;
    CEditorLoopHandler handler;
    const struct
    {
        const char* name;
        // The calls capture the loop and the handler by reference and run one after another on the
        // same loop, so the two "unknown" cases rely on the earlier ones having registered
        // nothing.
        std::function<Steinberg::tresult()> call;
    } kCases[] = {
        {"null descriptor handler", [&] { return loop.registerEventHandler(nullptr, 3); }},
        {"negative descriptor", [&] { return loop.registerEventHandler(&handler, -1); }},
        {"null timer handler", [&] { return loop.registerTimer(nullptr, 10); }},
        {"period 0", [&] { return loop.registerTimer(&handler, 0); }},
        {"unknown descriptor handler", [&] { return loop.unregisterEventHandler(&handler); }},
        {"unknown timer", [&] { return loop.unregisterTimer(&handler); }},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call(), Steinberg::kInvalidArgument);
        // Checked after each case rather than once at the end, so that a registration left behind
        // is reported under the name of the case that caused it.
        EXPECT_EQ(loop.GetHandlerCount(), 0u);
        EXPECT_EQ(loop.GetTimerCount(), 0u);
        EXPECT_EQ(handler.refs, 1u);
    }
}

TEST(EditorRunLoopTest, ADescriptorIsServedOnlyWhenReadable)
{
    CEditorRunLoop loop;
    CEditorLoopHandler handler;
    SEditorLoopPipe pipe;
    ASSERT_EQ(loop.registerEventHandler(&handler, pipe.ends[0]), Steinberg::kResultOk);
    EXPECT_EQ(handler.refs, 2u) << "the loop holds a registered handler";
    // A limit of 0 makes the pass look at what is ready now without waiting.
    EXPECT_EQ(loop.RunOnce(0), 0);
    EXPECT_TRUE(handler.descriptors.empty()) << "called with nothing to read";
    pipe.Signal();
    EXPECT_EQ(loop.RunOnce(0), 1);
    EXPECT_EQ(handler.descriptors, std::vector<int>{pipe.ends[0]});
    EXPECT_EQ(loop.RunOnce(0), 0) << "the byte was read: nothing is ready";
    ASSERT_EQ(loop.unregisterEventHandler(&handler), Steinberg::kResultOk);
    EXPECT_EQ(handler.refs, 1u);
    // A byte is waiting this time, so the missing call can be due to nothing but the
    // unregistering.
    pipe.Signal();
    EXPECT_EQ(loop.RunOnce(0), 0);
    EXPECT_EQ(handler.descriptors.size(), 1u);
}

TEST(EditorRunLoopTest, ATimerRunsWhenDueUntilUnregistered)
{
    CEditorRunLoop loop;
    CEditorLoopHandler handler;
    ASSERT_EQ(loop.registerTimer(&handler, 1), Steinberg::kResultOk);
    // The wait ends when the timer falls due, long before the limit.
    while (handler.timerCalls == 0)
        loop.RunOnce(60000);
    // The loop above stops after the first pass that called the timer, so this also shows that one
    // pass calls it once, even if more than one 1 ms period has gone by.
    EXPECT_EQ(handler.timerCalls, 1);
    ASSERT_EQ(loop.unregisterTimer(&handler), Steinberg::kResultOk);
    EXPECT_EQ(loop.GetTimerCount(), 0u);
    EXPECT_EQ(handler.refs, 1u);
    // Five milliseconds cover several periods of the 1 ms timer, so one that was still registered
    // would fall due within this wait.
    EXPECT_EQ(loop.RunOnce(5), 0);
    EXPECT_EQ(handler.timerCalls, 1);
}

TEST(EditorRunLoopTest, AHandlerUnregisteredDuringAPassIsNotCalled)
{
    CEditorRunLoop loop;
    CEditorLoopHandler first;
    CEditorLoopHandler second;
    SEditorLoopPipe firstPipe;
    SEditorLoopPipe secondPipe;
    ASSERT_EQ(loop.registerEventHandler(&first, firstPipe.ends[0]), Steinberg::kResultOk);
    ASSERT_EQ(loop.registerEventHandler(&second, secondPipe.ends[0]), Steinberg::kResultOk);
    // The first handler removes the second while both descriptors are readable. The test relies on
    // the pass serving them in the order of registration; the other way round, the second would be
    // called before its removal.
    first.onCall = [&] { EXPECT_EQ(loop.unregisterEventHandler(&second), Steinberg::kResultOk); };
    firstPipe.Signal();
    secondPipe.Signal();
    // The result counts the handlers called, not the descriptors that were ready: two pipes hold a
    // byte, yet one call is made.
    EXPECT_EQ(loop.RunOnce(0), 1);
    EXPECT_EQ(first.descriptors.size(), 1u);
    EXPECT_TRUE(second.descriptors.empty());
    EXPECT_EQ(second.refs, 1u) << "the pass still held the unregistered handler";
    // The loop is declared first and so destroyed last, after the handlers and pipes.
    // Unregistering here keeps it from outliving a handler it still points to.
    EXPECT_EQ(loop.unregisterEventHandler(&first), Steinberg::kResultOk);
}

// A view that notes the sizes it is told.
class CEditorFrameView final : public Steinberg::IPlugView
{
public:
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    // A constant is enough, as the view is a local of the test and its lifetime doesn't depend on
    // references.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    Steinberg::tresult PLUGIN_API isPlatformTypeSupported(Steinberg::FIDString) override
    {
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API attached(void*, Steinberg::FIDString) override
    {
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API removed() override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API onWheel(float) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API onKeyDown(Steinberg::char16, Steinberg::int16,
                                            Steinberg::int16) override
    {
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API onKeyUp(Steinberg::char16, Steinberg::int16,
                                          Steinberg::int16) override
    {
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API getSize(Steinberg::ViewRect*) override
    {
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API onSize(Steinberg::ViewRect* newSize) override
    {
        // Notes width and height rather than corners, the same form the window callback notes, so
        // the two lists can be compared directly.
        sizes.emplace_back(newSize->getWidth(), newSize->getHeight());
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API onFocus(Steinberg::TBool) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API setFrame(Steinberg::IPlugFrame*) override
    {
        return Steinberg::kResultOk;
    }
    // Says that the user may not resize the view. The frame is still expected to grant a size the
    // view asks for itself.
    Steinberg::tresult PLUGIN_API canResize() override { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API checkSizeConstraint(Steinberg::ViewRect*) override
    {
        return Steinberg::kResultOk;
    }

    std::vector<std::pair<int, int>> sizes;
};

TEST(EditorRunLoopTest, TheFrameResizesTheWindowThenTellsTheViewAndOffersTheLoop)
{
    CEditorRunLoop loop;
    std::vector<std::pair<int, int>> windowSizes;
    // Captured by reference, so clearing it later makes the same frame's window refuse a size.
    bool windowFollows = true;
    CEditorFrame frame(loop,
                       [&](int width, int height)
                       {
                           windowSizes.emplace_back(width, height);
                           return windowFollows;
                       });
    CEditorFrameView view;
    Steinberg::ViewRect size(0, 0, 320, 240);
    EXPECT_EQ(frame.resizeView(&view, &size), Steinberg::kResultOk);
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_EQ(windowSizes, (std::vector<std::pair<int, int>>{{320, 240}}));
    EXPECT_EQ(view.sizes, windowSizes);
    EXPECT_EQ(frame.GetResizeCount(), 1);

    // One side of zero is enough to be refused: the width is 0 while the height is a valid 240.
    Steinberg::ViewRect empty(0, 0, 0, 240);
    EXPECT_EQ(frame.resizeView(&view, &empty), Steinberg::kInvalidArgument);
    EXPECT_EQ(frame.resizeView(nullptr, &size), Steinberg::kInvalidArgument);
    EXPECT_EQ(frame.resizeView(&view, nullptr), Steinberg::kInvalidArgument);
    windowFollows = false;
    EXPECT_EQ(frame.resizeView(&view, &size), Steinberg::kResultFalse);
    // Still the one entry from the first request, which covers the three invalid requests above as
    // well as the refused one.
    EXPECT_EQ(view.sizes.size(), 1u) << "the view was told a size its window did not take";

    void* object = nullptr;
    ASSERT_EQ(frame.queryInterface(Steinberg::Linux::IRunLoop::iid, &object), Steinberg::kResultOk);
    // The cast matters because a base class may lie at another address than the whole object, and
    // a void pointer is compared by its bare address.
    EXPECT_EQ(object, static_cast<Steinberg::Linux::IRunLoop*>(&loop));
    // Gives back the reference that a successful queryInterface hands to its caller.
    static_cast<Steinberg::Linux::IRunLoop*>(object)->release();
}

} // namespace
} // namespace Corvex::VST3Host
