// Drags driven by injected input across windows with registered drop targets: the order of the
// targets' calls with their points and key states, the source's answers (drop, cancel), the
// feedback, and the messages of other windows that keep flowing while a drag runs.
#include "Platform/DragDrop.h"

#include "DragDropTestSupport.h"
#include "InputTestSupport.h"

#include "Platform/Headless/Desktop.h"
#include "Platform/Paint.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace Platform
{
namespace
{

using Headless::EMouseButton;
using Testing::CEmptyDataObject;
using Testing::CTestSource;
using Testing::CTestTarget;

constexpr std::uint32_t kCopyOrMove = DropEffect::Copy | DropEffect::Move;
// An effect no drag writes, to see whether one was written.
constexpr std::uint32_t kUntouched = 0xFFFF;

struct CScanCode
{
    unsigned virtualKey;
    unsigned scanCode;
};
constexpr CScanCode kControl{Vk::Control, 0x1D};
constexpr CScanCode kAlt{Vk::Menu, 0x38};
constexpr CScanCode kShift{Vk::Shift, 0x2A};
constexpr CScanCode kEscape{Vk::Escape, 0x01};

void PressKey(CScanCode key, bool isDown)
{
    Headless::Key(key.virtualKey, key.scanCode, isDown);
}

// Two windows side by side with a target each, A at (0, 0)-(100, 100) and B at (200, 0)-(300,
// 100), a window C without target at (400, 0)-(500, 100), and the left button pressed in A at
// (10, 10) as a drag begins.
class DragDropTest : public Testing::CInputTest
{
protected:
    void SetUp() override
    {
        CInputTest::SetUp();
        windowA = Make(Testing::kArrowClass, kNoWindow, {0, 0, 100, 100});
        windowB = Make(Testing::kArrowClass, kNoWindow, {200, 0, 300, 100});
        windowC = Make(Testing::kArrowClass, kNoWindow, {400, 0, 500, 100});
        ASSERT_EQ(RegisterDragDrop(windowA, &targetA), Hr::Ok);
        ASSERT_EQ(RegisterDragDrop(windowB, &targetB), Hr::Ok);
        Headless::MouseMove(10, 10);
        Headless::MouseButton(EMouseButton::Left, true);
        Testing::PumpTranslated();
    }

    HResult Drag(std::uint32_t allowed = kCopyOrMove)
    {
        return DoDragDrop(&data, &source, allowed, &effect);
    }

    // The drag held no reference beyond its end.
    void ExpectReferencesBack() const
    {
        EXPECT_EQ(data.GetCount(), 1u);
        EXPECT_EQ(source.GetCount(), 1u);
        EXPECT_EQ(targetA.GetCount(), 2u);
        EXPECT_EQ(targetB.GetCount(), 2u);
    }

    WindowHandle windowA = kNoWindow;
    WindowHandle windowB = kNoWindow;
    WindowHandle windowC = kNoWindow;
    std::vector<std::string> log;
    CTestTarget targetA{"A", log};
    CTestTarget targetB{"B", log};
    CEmptyDataObject data;
    CTestSource source;
    std::uint32_t effect = kUntouched;
};

TEST_F(DragDropTest, ADragAcrossTwoWindowsDropsOnTheSecond)
{
    targetA.overEffect = DropEffect::Copy;
    targetB.overEffect = DropEffect::Move;
    targetB.dropEffect = DropEffect::Move;
    Headless::MouseMove(20, 20);
    Headless::MouseMove(30, 30);
    Headless::MouseMove(250, 50);
    Headless::MouseButton(EMouseButton::Left, false);

    EXPECT_EQ(Drag(), Hr::Drop);

    EXPECT_EQ(effect, DropEffect::Move);
    const std::vector<std::string> kExpected = {
        "A DragEnter 20,20 keys=1 allowed=3",
        "A DragOver 30,30 keys=1 allowed=3",
        "A DragLeave",
        "B DragEnter 250,50 keys=1 allowed=3",
        "B Drop 250,50 keys=0 allowed=3",
    };
    EXPECT_EQ(log, kExpected);
    EXPECT_EQ(source.keyStates, (std::vector<std::uint32_t>{1, 1, 1, 0}));
    EXPECT_EQ(source.feedback,
        (std::vector<std::uint32_t>{DropEffect::Copy, DropEffect::Copy, DropEffect::Move}));
    ExpectReferencesBack();
}

TEST_F(DragDropTest, EscapeCancelsWhileTheButtonIsDown)
{
    Headless::MouseMove(20, 20);
    PressKey(kEscape, true);
    PressKey(kEscape, false);
    Headless::MouseButton(EMouseButton::Left, false);

    EXPECT_EQ(Drag(), Hr::Cancel);

    EXPECT_EQ(effect, kUntouched);
    EXPECT_EQ(log, (std::vector<std::string>{"A DragEnter 20,20 keys=1 allowed=3", "A DragLeave"}));
    EXPECT_EQ(source.keyStates, (std::vector<std::uint32_t>{1, 1}));
    ExpectReferencesBack();
}

TEST_F(DragDropTest, WhereTheButtonIsReleasedDecidesTheDrop)
{
    struct CPointMove
    {
        int x;
        int y;
    };
    const std::vector<std::string> kEnteredAndLeft = {
        "A DragEnter 20,20 keys=1 allowed=3", "A DragLeave"};
    const std::vector<std::string> kEnteredAndDropped = {
        "A DragEnter 20,20 keys=1 allowed=3", "A Drop 20,20 keys=0 allowed=3"};
    const struct
    {
        const char* name;
        std::uint32_t overAnswer;
        std::uint32_t dropAnswer;
        std::vector<CPointMove> moves;
        std::vector<std::string> log;
        std::uint32_t effect;
    } kCases[] = {
        {"over a window without target", DropEffect::Copy, DropEffect::Link, {{20, 20}, {450, 50}},
            kEnteredAndLeft, DropEffect::None},
        {"over no window", DropEffect::Copy, DropEffect::Link, {{20, 20}, {150, 50}},
            kEnteredAndLeft, DropEffect::None},
        {"over a target that answered none", DropEffect::None, DropEffect::Link,
            {{20, 20}, {40, 40}},
            {"A DragEnter 20,20 keys=1 allowed=3", "A DragOver 40,40 keys=1 allowed=3",
                "A DragLeave"},
            DropEffect::None},
        {"over a target that answered copy", DropEffect::Copy, DropEffect::Link, {{20, 20}},
            kEnteredAndDropped, DropEffect::Link},
        // Two effects at once are no effect, in an answer to a move as in the drop's.
        {"over a target that answered copy and move", kCopyOrMove, DropEffect::Link, {{20, 20}},
            kEnteredAndLeft, DropEffect::None},
        {"on a drop that answered copy and move", DropEffect::Copy, kCopyOrMove, {{20, 20}},
            kEnteredAndDropped, DropEffect::None},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        SetUp();
        targetA.overEffect = c.overAnswer;
        targetA.dropEffect = c.dropAnswer;
        for (const CPointMove& move : c.moves)
            Headless::MouseMove(move.x, move.y);
        Headless::MouseButton(EMouseButton::Left, false);

        EXPECT_EQ(Drag(), Hr::Drop);

        EXPECT_EQ(effect, c.effect);
        EXPECT_EQ(log, c.log);
        // The source hears what the drag read of the first answer.
        ASSERT_FALSE(source.feedback.empty());
        EXPECT_EQ(source.feedback.front(), c.overAnswer == kCopyOrMove ? 0u : c.overAnswer);
        ExpectReferencesBack();
        log.clear();
        effect = kUntouched;
        source = CTestSource();
        TearDown();
    }
}

// A window that starts a drag from its Msg::MouseMove handler while the left button is down, as
// the framework's widgets do, after taking the capture at the press.
struct CProcedureDrag
{
    IDataObject* data = nullptr;
    IDropSource* source = nullptr;
    std::uint32_t effect = kUntouched;
    HResult result = Hr::Fail;
    int dragCount = 0;
    int captureChangedCount = 0;
};
CProcedureDrag* procedureDrag = nullptr;

LResult DragStartingProcedure(WindowHandle window, MessageId id, WParam wParam, LParam lParam)
{
    if (id == Msg::LButtonDown)
        SetCapture(window);
    else if (id == Msg::CaptureChanged)
        ++procedureDrag->captureChangedCount;
    else if (id == Msg::MouseMove && (wParam & Mk::LButton) != 0 && procedureDrag->dragCount == 0)
    {
        ++procedureDrag->dragCount;
        procedureDrag->result = DoDragDrop(procedureDrag->data, procedureDrag->source,
            kCopyOrMove, &procedureDrag->effect);
    }
    return DefWindowProc(window, id, wParam, lParam);
}

TEST_F(DragDropTest, ADragStartedByAWindowProcedureNestsInItsDispatch)
{
    CProcedureDrag drag;
    drag.data = &data;
    drag.source = &source;
    procedureDrag = &drag;
    Register("DragStartingWindow", 0, kNoCursor, &DragStartingProcedure);
    const WindowHandle sourceWindow = Make("DragStartingWindow", kNoWindow, {600, 0, 700, 100});
    Headless::MouseButton(EMouseButton::Left, false);
    Headless::MouseMove(610, 10);
    Headless::MouseButton(EMouseButton::Left, true);
    Headless::MouseMove(620, 20);
    Headless::MouseMove(250, 50);
    Headless::MouseButton(EMouseButton::Left, false);

    Testing::PumpTranslated();

    EXPECT_EQ(drag.dragCount, 1);
    EXPECT_EQ(drag.result, Hr::Drop);
    EXPECT_EQ(drag.effect, DropEffect::Copy);
    EXPECT_EQ(log, (std::vector<std::string>{"B DragEnter 250,50 keys=1 allowed=3",
                       "B Drop 250,50 keys=0 allowed=3"}));
    // The drag took the capture from the window and gave it up at its end.
    EXPECT_EQ(drag.captureChangedCount, 1);
    EXPECT_EQ(GetCapture(), kNoWindow);
    // Input after the drag reaches windows again.
    Headless::CMessageSpy spy(sourceWindow);
    Headless::MouseMove(650, 50);
    Testing::PumpTranslated();
    EXPECT_EQ(Only(spy, Msg::MouseMove).size(), 1u);
    ExpectReferencesBack();
    procedureDrag = nullptr;
}

TEST_F(DragDropTest, AQuitRequestOrALostCaptureCancelsTheDrag)
{
    const struct
    {
        const char* name;
        bool isQuit;
    } kCases[] = {
        {"a quit request", true},
        {"the capture taken by another window", false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        SetUp();
        Headless::MouseMove(20, 20);
        const WindowHandle other = windowC;
        if (c.isQuit)
            Headless::WhenIdle([] { PostQuitMessage(3); });
        else
            Headless::WhenIdle([other] { SetCapture(other); });

        EXPECT_EQ(Drag(), Hr::Cancel);

        EXPECT_EQ(effect, kUntouched);
        EXPECT_EQ(log,
            (std::vector<std::string>{"A DragEnter 20,20 keys=1 allowed=3", "A DragLeave"}));
        // The thread's own loop still sees the quit request.
        CMessage message;
        EXPECT_EQ(PeekMessage(message, kNoWindow, Msg::Quit, Msg::Quit, Peek::Remove), c.isQuit);
        EXPECT_EQ(GetCapture(), c.isQuit ? kNoWindow : windowC);
        ExpectReferencesBack();
        log.clear();
        effect = kUntouched;
        TearDown();
    }
}

TEST_F(DragDropTest, AChildWithoutTargetPassesTheDragToItsParent)
{
    const WindowHandle child = Make(Testing::kArrowClass, windowB, {10, 10, 50, 50});
    ASSERT_NE(child, kNoWindow);
    Headless::MouseMove(220, 20);
    Headless::MouseMove(280, 80);
    Headless::MouseButton(EMouseButton::Left, false);

    EXPECT_EQ(Drag(DropEffect::Copy), Hr::Drop);

    const std::vector<std::string> kExpected = {
        "B DragEnter 220,20 keys=1 allowed=1",
        "B DragOver 280,80 keys=1 allowed=1",
        "B Drop 280,80 keys=0 allowed=1",
    };
    EXPECT_EQ(log, kExpected);
    EXPECT_EQ(effect, DropEffect::Copy);
}

TEST_F(DragDropTest, ModifiersHeldAppearInTheKeyState)
{
    Headless::MouseMove(20, 20);
    PressKey(kControl, true);
    Headless::MouseMove(30, 30);
    PressKey(kAlt, true);
    PressKey(kShift, true);
    Headless::MouseMove(40, 40);
    PressKey(kShift, false);
    PressKey(kAlt, false);
    PressKey(kControl, false);
    Headless::MouseButton(EMouseButton::Left, false);

    EXPECT_EQ(Drag(), Hr::Drop);

    const std::uint32_t kLeft = Mk::LButton;
    const std::uint32_t kLeftControl = kLeft | Mk::Control;
    const std::uint32_t kLeftControlAlt = kLeftControl | Mk::Alt;
    const std::uint32_t kAllThree = kLeftControlAlt | Mk::Shift;
    EXPECT_EQ(source.keyStates,
        (std::vector<std::uint32_t>{kLeft, kLeftControl, kLeftControl, kLeftControlAlt, kAllThree,
            kAllThree, kLeftControlAlt, kLeftControl, kLeft, 0}));
    ASSERT_GE(log.size(), 6u);
    EXPECT_EQ(log[5], "A DragOver 40,40 keys=45 allowed=3");
}

TEST_F(DragDropTest, OtherWindowsKeepPaintingAndTimersKeepFiringDuringADrag)
{
    Headless::CMessageSpy spy(windowC);
    ASSERT_TRUE(InvalidateRect(windowC, nullptr, false));
    ASSERT_EQ(SetTimer(windowC, 7, 100), 7u);
    ASSERT_TRUE(PostMessage(windowC, Msg::User, 0, 0));
    // The drag's input comes while it waits, with time passing between.
    Headless::WhenIdle([] { Headless::AdvanceClock(150); });
    Headless::WhenIdle([] { Headless::MouseMove(250, 50); });
    Headless::WhenIdle([] { Headless::AdvanceClock(150); });
    Headless::WhenIdle([] { Headless::MouseButton(EMouseButton::Left, false); });

    EXPECT_EQ(Drag(), Hr::Drop);

    // Nothing was pumped since the press: the drag's loop delivered these.
    EXPECT_EQ(Only(spy, Msg::Paint).size(), 1u);
    EXPECT_EQ(Only(spy, Msg::Timer).size(), 2u);
    EXPECT_EQ(Only(spy, Msg::User).size(), 1u);
    EXPECT_EQ(log.back(), "B Drop 250,50 keys=0 allowed=3");
}

// Answers Msg::User with wParam plus one, noting the thread it ran on and how many target calls
// the drag had made by then, and releases the button: the drag can end only once it was served.
std::atomic<std::uint32_t> gServingThread{0};
std::atomic<std::size_t> gTargetCallsWhenServed{0};
const std::vector<std::string>* gDragLog = nullptr;
LResult ReleasingProcedure(WindowHandle window, MessageId id, WParam wParam, LParam lParam)
{
    if (id != Msg::User)
        return DefWindowProc(window, id, wParam, lParam);
    gServingThread = GetCurrentThreadId();
    gTargetCallsWhenServed = gDragLog->size();
    Headless::MouseButton(EMouseButton::Left, false);
    return static_cast<LResult>(wParam) + 1;
}

TEST_F(DragDropTest, AMessageSentFromAnotherThreadIsServedDuringADrag)
{
    gDragLog = &log;
    SetWindowProcedure(windowC, &ReleasingProcedure);
    const WindowHandle receiver = windowC;
    std::atomic<LResult> answer{0};
    std::thread sender;
    Headless::MouseMove(20, 20);
    Headless::WhenIdle([&]
        { sender = std::thread([&] { answer = SendMessage(receiver, Msg::User, 41, 0); }); });

    EXPECT_EQ(Drag(), Hr::Drop);
    sender.join();

    EXPECT_EQ(answer.load(), 42);
    EXPECT_EQ(gServingThread.load(), GetCurrentThreadId());
    // Served after the target was entered and before the drop.
    EXPECT_EQ(gTargetCallsWhenServed.load(), 1u);
    EXPECT_EQ(log, (std::vector<std::string>{
                       "A DragEnter 20,20 keys=1 allowed=3", "A Drop 20,20 keys=0 allowed=3"}));
    ExpectReferencesBack();
}

TEST_F(DragDropTest, MissingArgumentsAreRefused)
{
    EXPECT_EQ(DoDragDrop(nullptr, &source, kCopyOrMove, &effect), Hr::InvalidArgument);
    EXPECT_EQ(DoDragDrop(&data, nullptr, kCopyOrMove, &effect), Hr::InvalidArgument);
    EXPECT_EQ(DoDragDrop(&data, &source, kCopyOrMove, nullptr), Hr::InvalidArgument);
    EXPECT_TRUE(source.keyStates.empty());
    ExpectReferencesBack();
}

using DragDropDeathTest = DragDropTest;

TEST_F(DragDropDeathTest, ADragThatNoInputCanEndStopsTheTest)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct
    {
        bool hasTimer;
        const char* message;
    } kCases[] = {
        // Nothing at all to wait for: the wait itself passes the stall limit.
        {false, "waits in GetMessage"},
        // A timer keeps the virtual clock moving, but no input ever comes.
        {true, "waits in DoDragDrop"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.message);
        EXPECT_DEATH(
            {
                Headless::SetStallLimitMs(50);
                if (c.hasTimer)
                    SetTimer(windowC, 1, 10);
                Drag();
            },
            c.message);
    }
}

} // namespace
} // namespace Platform
