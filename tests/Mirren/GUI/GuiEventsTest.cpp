// The GUI's events over native messages (wheel notches, characters and key codes, buttons,
// positions on a scaled window, the live modifiers), the default events target, the key events
// manager's providers per filter, and the child-widget walk in both directions with and without
// foreign windows.
#include "Mirren/GUI/KeyEventsManager.h"
#include "Mirren/GUI/NativeWidgetEventsHandler.h"
#include "Mirren/GUI/Win32Events.h"
#include "Mirren/GUI/WidgetIterator.h"

#include "GuiTestSupport.h"
#include "WindowOnlyWidget.h"

#include "Mirren/Core/Command.h"
#include "Mirren/GUI/AdapterRegistry.h"
#include "Mirren/GUI/DpiSupport.h"
#include "Mirren/GUI/WidgetAdapter.h"
#include "Mirren/GUI/WindowProc.h"

#include "Platform/Dpi.h"
#include "Platform/Focus.h"
#include "Platform/Headless/Input.h"
#include "Platform/Keyboard.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/Mouse.h"
#include "Platform/Styles.h"
#include "Platform/WindowTree.h"

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace Mirren::GUI
{
namespace
{

using Platform::WindowHandle;

// The Win32 hot-key message, WM_HOTKEY. The tests use it both to build a hot-key event and as a
// message that reaches the handler through OnEvent.
constexpr Platform::MessageId kHotKeyMessage = 0x0312;

class GuiEventsTest : public Testing::CGuiTest
{
};

// Builds the lParam of a mouse, move or size message: x in the low 16 bits, y in the high 16. The
// masks keep a negative coordinate inside its own half: (-5, 300) becomes 0x012CFFFB, while an
// unmasked -5 would overwrite y with ones. Coordinates must fit in a signed 16-bit value.
Platform::LParam PackPoint(int x, int y)
{
    return static_cast<Platform::LParam>((static_cast<std::uint32_t>(y & 0xFFFF) << 16) |
                                         static_cast<std::uint32_t>(x & 0xFFFF));
}

TEST_F(GuiEventsTest, WheelGivesWholeNotchesTowardZero)
{
    // The rows with 60 and -60 pin the rounding: half a notch gives 0 in both directions, where
    // rounding down would turn -60 into -1.
    const struct
    {
        int delta;
        int steps;
    } cases[] = {{240, 2}, {60, 0}, {-120, -1}, {-60, 0}, {120, 1}, {-360, -3}};
    for (const auto& c : cases)
    {
        // The delta travels in the high word, so -120 is stored as 0xFF88 there and has to be read
        // back as signed. The Control flag in the low word must not affect the step count.
        const auto wParam = static_cast<Platform::WParam>(
            (static_cast<std::uint32_t>(c.delta & 0xFFFF) << 16) | Platform::Mk::Control);
        CWin32NativeEvent native(Platform::kNoWindow, Platform::Msg::MouseWheel, wParam, 0);
        const CWin32MouseWheelEvent wheel(native);
        EXPECT_EQ(wheel.GetWheelSteps(), c.steps) << c.delta;
    }
}

TEST_F(GuiEventsTest, KeyMessagesGiveCodeCharacterAndText)
{
    // For Char the wParam is a UTF-16 unit; for the other messages it is a virtual key code. The
    // character is just the low byte of the unit, so 0x20AC gives 0xAC, whereas the text is the
    // whole unit in UTF-8, here three bytes. Messages that carry no character give 0xFF and a null
    // text.
    const struct
    {
        Platform::MessageId message;
        Platform::WParam wParam;
        Keys::EVirtualKey key;
        unsigned char character;
        const char* text;
    } cases[] = {
        {Platform::Msg::Char, 0xE9, Keys::kCharacter, 0xE9, "\xC3\xA9"},
        {Platform::Msg::Char, 'a', Keys::kCharacter, 'a', "a"},
        {Platform::Msg::Char, 0x20AC, Keys::kCharacter, 0xAC, "\xE2\x82\xAC"},
        // A lone half of a surrogate pair is U+FFFD.
        {Platform::Msg::Char, 0xD83D, Keys::kCharacter, 0x3D, "\xEF\xBF\xBD"},
        {Platform::Msg::KeyDown, Platform::Vk::F1 + 4, static_cast<Keys::EVirtualKey>(22), 0xFF,
         nullptr},
        {Platform::Msg::KeyDown, Platform::Vk::Home, Keys::kOther, 0xFF, nullptr},
        {Platform::Msg::KeyUp, Platform::Vk::End, Keys::kOther, 0xFF, nullptr},
        {Platform::Msg::SysKeyDown, 'A', Keys::kOther, 0xFF, nullptr},
        {Platform::Msg::KeyDown, Platform::Vk::Return, Keys::kReturn, 0xFF, nullptr},
    };
    for (const auto& c : cases)
    {
        // The repeat count is the low word of lParam, here 1. The 3 in the high word is there to
        // show that the upper bits are left out of the count.
        CWin32NativeEvent native(Platform::kNoWindow, c.message, c.wParam, 0x00030001);
        const CWin32KeyEvent key(native);
        SCOPED_TRACE(c.wParam);
        EXPECT_EQ(key.GetKey(), c.key);
        // Compared as unsigned because plain char may be signed, in which case 0xE9 would come
        // back negative and never match the table.
        EXPECT_EQ(static_cast<unsigned char>(key.GetCharacter()), c.character);
        EXPECT_EQ(key.GetRepeatCount(), 1);
        // A null text needs a check of its own: EXPECT_EQ compares the pointers, while
        // EXPECT_STREQ compares the characters.
        if (c.text == nullptr)
            EXPECT_EQ(key.GetText(), nullptr);
        else
            EXPECT_STREQ(key.GetText(), c.text);
    }
}

TEST_F(GuiEventsTest, ButtonsComeFromTheMessage)
{
    // Both X buttons answer to kExtraButton. The last row asks for a button value cast from 4 and
    // expects false, although the same state counts as having a button down.
    const struct
    {
        Platform::WParam state;
        MouseButton button;
        bool isDown;
    } cases[] = {
        {Platform::Mk::XButton2, MouseButton::kExtraButton, true},
        {Platform::Mk::XButton1, MouseButton::kExtraButton, true},
        {Platform::Mk::XButton2, MouseButton::kLeftButton, false},
        {Platform::Mk::LButton, MouseButton::kLeftButton, true},
        {Platform::Mk::RButton, MouseButton::kRightButton, true},
        {Platform::Mk::MButton, MouseButton::kMiddleButton, true},
        {Platform::Mk::MButton, MouseButton::kRightButton, false},
        {0x73, static_cast<MouseButton>(4), false},
    };
    for (const auto& c : cases)
    {
        CWin32NativeEvent native(Platform::kNoWindow, Platform::Msg::MouseMove, c.state, 0);
        const CWin32MouseEvent mouse(native);
        EXPECT_EQ(mouse.IsButtonDown(c.button), c.isDown) << c.state;
        // Each state in the table has at least one button set, so this holds even in the rows
        // where the button asked for is up.
        EXPECT_TRUE(mouse.IsAnyButtonDown());
    }
    // Shift and Control share the wParam with the buttons, so a test for a nonzero state would
    // wrongly report a button here.
    CWin32NativeEvent shiftOnly(Platform::kNoWindow, Platform::Msg::MouseMove,
                                Platform::Mk::Shift | Platform::Mk::Control, 0);
    EXPECT_FALSE(CWin32MouseEvent(shiftOnly).IsAnyButtonDown());
}

TEST_F(GuiEventsTest, PositionsAndSizesOfAScaledWindowAreLogical)
{
    // The default monitors are replaced by one at 192 DPI, a scale of 2, and one to its right at
    // 96 DPI, a scale of 1. A window at x = 10 lands on the first and one at x = 4000 on the
    // second.
    Platform::Headless::RemoveMonitors();
    Platform::Headless::AddMonitor({0, 0, 3840, 2160}, 192);
    Platform::Headless::AddMonitor({3840, 0, 5760, 1080}, 96);
    // Has to come before the windows are made, since a Win32 window takes its DPI awareness from
    // the thread that creates it. Without it the windows need not report their monitor's DPI.
    Platform::SetThreadDpiAwarenessContext(Platform::DpiContext::PerMonitorAware);
    const WindowHandle scaled =
        MakeWindow(Platform::Style::Popup, Platform::kNoWindow, 10, 10, 400, 400);
    const WindowHandle plain =
        MakeWindow(Platform::Style::Popup, Platform::kNoWindow, 4000, 10, 400, 400);
    // The expected positions below depend on these two scales, so the test stops here if a window
    // ended up with another DPI.
    ASSERT_EQ(GetWindowDpi(scaled), 192u);
    ASSERT_EQ(GetWindowDpi(plain), 96u);

    // At scale 2 the point (-5, 300) becomes (-2.5, 150), and the half is rounded away from zero
    // to -3. Reading x as unsigned would give a large positive position instead.
    CWin32NativeEvent onScaled(scaled, Platform::Msg::LButtonDown, 0, PackPoint(-5, 300));
    EXPECT_EQ(CWin32MouseEvent(onScaled).GetPosition(), (Core::C2DPoint{-3, 150}));
    CWin32NativeEvent onPlain(plain, Platform::Msg::LButtonDown, 0, PackPoint(-5, 300));
    // At 96 DPI the same point comes back unchanged, so the division above comes from the window's
    // DPI and not from the message.
    EXPECT_EQ(CWin32MouseEvent(onPlain).GetPosition(), (Core::C2DPoint{-5, 300}));
    CWin32NativeEvent moved(scaled, Platform::Msg::Move, 0, PackPoint(-5, 300));
    EXPECT_EQ(CWin32PositionEvent(moved).GetPosition(), (Core::C2DPoint{-3, 150}));
    CWin32NativeEvent sized(scaled, Platform::Msg::Size, 0, PackPoint(101, 40));
    // 101 / 2 is 50.5 and rounds up to 51; 40 / 2 is exactly 20.
    EXPECT_EQ(CWin32SizeEvent(sized).GetSize(), (Core::C2DSize{51, 20}));
}

TEST_F(GuiEventsTest, ModifiersAreTheKeyboardStateNotTheMessage)
{
    const WindowHandle window = MakeWindow(Platform::Style::Popup | Platform::Style::Visible,
                                           Platform::kNoWindow, 10, 10, 100, 100);
    // Injected keys go to the window with the focus, so it has to be set before the key press.
    Platform::SetFocus(window);
    Platform::Headless::Key(Platform::Vk::Control, 0x1D, true);
    Platform::CMessage message;
    // Under Win32 rules a thread's key state changes when the input message is taken from the
    // queue, so the queue is emptied before the modifiers are read.
    while (Platform::PeekMessage(message, Platform::kNoWindow, 0, 0, Platform::Peek::Remove))
        Platform::DispatchMessage(message);

    // The message says Shift; the keyboard says Control.
    CWin32NativeEvent native(window, Platform::Msg::MouseMove, Platform::Mk::Shift, 0);
    const CWin32MouseEvent mouse(native);
    EXPECT_TRUE(mouse.IsModifierDown(ModifierKey::kCtrl));
    EXPECT_FALSE(mouse.IsModifierDown(ModifierKey::kShift));
    // Holding Control does not count as kCmd, and a modifier value with no meaning here, such as
    // the 7 below, answers false instead of matching something.
    EXPECT_FALSE(mouse.IsModifierDown(ModifierKey::kCmd));
    EXPECT_FALSE(mouse.IsModifierDown(static_cast<ModifierKey>(7)));
    // A key message has no modifier flags in its wParam, which is the key code, so the keyboard
    // state is the source here as well.
    CWin32NativeEvent keyNative(window, Platform::Msg::KeyDown, 'C', 1);
    EXPECT_TRUE(CWin32KeyEvent(keyNative).IsModifierDown(ModifierKey::kCtrl));
    EXPECT_FALSE(CWin32KeyEvent(keyNative).IsModifierDown(ModifierKey::kAlt));
}

TEST_F(GuiEventsTest, NativeEventsKeepTheirOwnResult)
{
    // The lParam carries two values for the hot-key event further down: the key 0x41 in the high
    // word and the modifiers 6 in the low word.
    CWin32NativeEvent original(Platform::kNoWindow, kHotKeyMessage, 3, 0x00410006);
    original.SetResult(5);
    CWin32NativeEvent copy(original);
    // Copying takes the message and its parameters but not the result: the copy starts at 0, not
    // 5, and setting it to 9 leaves the original at 5.
    EXPECT_EQ(copy.GetResult(), 0);
    copy.SetResult(9);
    EXPECT_EQ(original.GetResult(), 5);
    EXPECT_EQ(copy.GetMessageId(), kHotKeyMessage);
    // The copy names itself as the native event. If it pointed back to the original, a result set
    // through it would land in the wrong event.
    EXPECT_EQ(copy.GetNativeEvent(), &copy);

    const CWin32HotKeyEvent hotKey(copy);
    EXPECT_EQ(hotKey.GetNativeEvent(), &copy);
    EXPECT_EQ(hotKey.GetKey(), 0x41u);
    EXPECT_EQ(hotKey.GetModifiers(), 6);

    // A dummy event still offers a native event, so callers need no null check. The result set on
    // it is dropped: 3 goes in and 0 is read back.
    Private::CDummyEvent dummy;
    dummy.SetResult(3);
    EXPECT_EQ(dummy.GetNativeEvent()->GetResult(), 0);
    EXPECT_EQ(dummy.GetNativeEvent()->GetWindowHandle(), Platform::kNoWindow);

    // A wParam of 2 reads as not enabled, so the event does more than test for nonzero.
    CWin32NativeEvent enable(Platform::kNoWindow, Platform::Msg::Enable, 2, 0);
    EXPECT_FALSE(CWin32EnableEvent(enable).IsEnabled());
    Platform::CCreateRecord record;
    record.x = -4;
    record.y = 7;
    record.width = 30;
    record.height = 20;
    // The lParam of a creation message is a pointer to the record, which therefore has to stay
    // alive while the event is read. The rectangle is given as position and size: 30 and 20 are
    // the width and height, not the right and bottom edges.
    CWin32NativeEvent create(Platform::kNoWindow, Platform::Msg::Create, 0,
                             reinterpret_cast<Platform::LParam>(&record));
    EXPECT_EQ(CWin32OpenEvent(create).GetRectangle(), (Core::C2DRectangle{-4, 7, 30, 20}));
}

// Answers each message with its number plus 1000 and keeps the numbers it was given.
class CRecordingWindowProc final : public IWindowProc
{
public:
    void WindowProc(INativeEvent& event) override
    {
        messages.push_back(event.GetMessageId());
        // The offset makes each answer specific to its message and different from the initial 0:
        // the hot-key message, 786, is answered with 1786.
        event.SetResult(event.GetMessageId() + 1000);
    }
    std::vector<std::uint32_t> messages;
};

TEST_F(GuiEventsTest, TheDefaultEventsTargetHandsMessagesToTheDefaultProcessing)
{
    CRecordingWindowProc windowProc;
    CNativeWidgetEventsHandler handler(windowProc);
    // Each row pairs a message with the handler method that should pass it on. The lambda wraps
    // the native event in the matching event class, as a caller of the handler would.
    const struct
    {
        Platform::MessageId message;
        std::function<void(INativeEvent&)> deliver;
    } passedOn[] = {
        {Platform::Msg::Size, [&](INativeEvent& n) { handler.OnSize(CWin32SizeEvent(n)); }},
        {Platform::Msg::Move, [&](INativeEvent& n) { handler.OnMove(CWin32PositionEvent(n)); }},
        {Platform::Msg::Enable, [&](INativeEvent& n) { handler.OnEnable(CWin32EnableEvent(n)); }},
        {Platform::Msg::Destroy, [&](INativeEvent& n) { handler.OnDestroy(Private::CEvent(n)); }},
        {kHotKeyMessage, [&](INativeEvent& n) { handler.OnEvent(CWin32HotKeyEvent(n)); }},
    };
    for (const auto& c : passedOn)
    {
        CWin32NativeEvent native(Platform::kNoWindow, c.message, 0, 0);
        c.deliver(native);
        // The result is read from the native event that was handed in, so it proves that the
        // answer travels back through the wrapper and is not left in a copy.
        EXPECT_EQ(native.GetResult(), c.message + 1000) << c.message;
    }
    Platform::CCreateRecord record;
    CWin32NativeEvent create(Platform::kNoWindow, Platform::Msg::Create, 0,
                             reinterpret_cast<Platform::LParam>(&record));
    // Creation is approved with true without consulting the window procedure; the list of messages
    // checked at the end would otherwise have an extra entry.
    EXPECT_TRUE(handler.OnCreate(CWin32OpenEvent(create)));
    handler.OnOwnerChange(Private::CEvent(create));
    // Creation and owner changes are not messages of the default processing.
    EXPECT_EQ(
        windowProc.messages,
        (std::vector<std::uint32_t>{Platform::Msg::Size, Platform::Msg::Move, Platform::Msg::Enable,
                                    Platform::Msg::Destroy, kHotKeyMessage}));
}

// Counts the key events it is given.
class CKeyCounter final : public Core::TIArgCommand<const IKeyEvent&>
{
public:
    void Execute(const IKeyEvent&) override { ++count; }
    int count = 0;
};

// Accepts one key code, and counts how often it was asked.
class CKeyCodeFilter final : public IKeyEventFilter
{
public:
    explicit CKeyCodeFilter(Keys::EVirtualKey key) : key(key) {}
    bool Accept(const IKeyEvent& event) override
    {
        // Counted whatever the answer, so a test can tell a filter that refused an event from one
        // that was never consulted.
        ++asked;
        return event.GetKey() == key;
    }
    Keys::EVirtualKey key;
    int asked = 0;
};

TEST_F(GuiEventsTest, KeyEventsGoToTheFiltersThatAcceptThem)
{
    CKeyEventsManager manager;
    CKeyCodeFilter tabs(Keys::kTab);
    CKeyCounter tabListener;
    CKeyCounter everyListener;
    // Providers are looked up by the filter's address, and the null filter stands for every key
    // event. The manager gets only a pointer, so the filter has to outlive its use there.
    manager.GetKeyEvents(&tabs)->AddListener(tabListener);
    manager.GetKeyEvents(nullptr)->AddListener(everyListener);
    // Asking again with the same filter finds the existing provider; a new one each time would
    // lose the listeners already added.
    EXPECT_EQ(manager.GetKeyEvents(&tabs), manager.GetKeyEvents(&tabs));

    CWin32NativeEvent tabNative(Platform::kNoWindow, Platform::Msg::KeyDown, Platform::Vk::Tab, 1);
    CWin32NativeEvent charNative(Platform::kNoWindow, Platform::Msg::Char, 'x', 1);
    const CWin32KeyEvent tab(tabNative);
    const CWin32KeyEvent character(charNative);
    // The tab filter refuses 'x', so this acceptance comes from the null filter's listener.
    EXPECT_TRUE(manager.Accept(character));
    manager.Notify(tab);
    manager.Notify(character);
    // The tab event reaches both listeners and the character just the unfiltered one, hence 1 and
    // 2.
    EXPECT_EQ(tabListener.count, 1);
    EXPECT_EQ(everyListener.count, 2);

    // Without the null filter's listener only the tab filter is left to accept.
    manager.GetKeyEvents(nullptr)->RemoveListener(everyListener);
    EXPECT_FALSE(manager.Accept(character));
    EXPECT_TRUE(manager.Accept(tab));
}

// Covers the life of a provider whose last listener has left: it survives further lookups, is
// dropped by the next walk over the filters, and is then replaced on demand.
TEST_F(GuiEventsTest, AFilterWithoutListenersIsDroppedAtTheNextWalk)
{
    CKeyEventsManager manager;
    CKeyCodeFilter tabs(Keys::kTab);
    CKeyCounter listener;
    CKeyEventsManager::CProvider* const first = manager.GetKeyEvents(&tabs);
    first->AddListener(listener);
    first->RemoveListener(listener);
    // Until a key event comes the provider stays.
    EXPECT_EQ(manager.GetKeyEvents(&tabs), first);

    CWin32NativeEvent tabNative(Platform::kNoWindow, Platform::Msg::KeyDown, Platform::Vk::Tab, 1);
    const CWin32KeyEvent tab(tabNative);
    // This walk drops the empty provider, so first must not be used after it. The count of 0 below
    // shows that the filter is not even asked once nobody listens.
    EXPECT_FALSE(manager.Accept(tab));
    EXPECT_EQ(tabs.asked, 0);

    // A new provider, which works.
    CKeyEventsManager::CProvider* const second = manager.GetKeyEvents(&tabs);
    second->AddListener(listener);
    manager.Notify(tab);
    EXPECT_EQ(listener.count, 1);
    // The single question comes from Notify; the earlier Accept added none.
    EXPECT_EQ(tabs.asked, 1);
}

// A listener that asks for providers and leaves its own while the manager walks.
class CReentrantListener final : public Core::TIArgCommand<const IKeyEvent&>
{
public:
    CReentrantListener(CKeyEventsManager& manager, IKeyEventFilter* filter)
        : manager(manager), filter(filter)
    {
    }
    void Execute(const IKeyEvent&) override
    {
        ++count;
        // Asking for 64 new providers in the middle of a walk makes the manager's collection grow,
        // which would break a walk that holds on to iterators or references into it.
        for (auto& other : others)
            static_cast<void>(manager.GetKeyEvents(&other));
        // The listener leaves while its own provider is still notifying it, so the notification
        // must cope with losing the current listener.
        manager.GetKeyEvents(filter)->RemoveListener(*this);
    }
    CKeyEventsManager& manager;
    IKeyEventFilter* filter;
    // The manager knows these filters by address, so the vector must not be resized after its
    // elements have been handed out.
    std::vector<CKeyCodeFilter> others =
        std::vector<CKeyCodeFilter>(64, CKeyCodeFilter(Keys::kTab));
    int count = 0;
};

TEST_F(GuiEventsTest, ListenersMayChangeTheFiltersWhileTheManagerWalks)
{
    CKeyEventsManager manager;
    // The filter given here must be the one the listener is added under in the next line;
    // otherwise Execute would remove it from a different provider and it would be called again.
    CReentrantListener listener(manager, nullptr);
    manager.GetKeyEvents(nullptr)->AddListener(listener);
    CWin32NativeEvent native(Platform::kNoWindow, Platform::Msg::Char, 'x', 1);
    const CWin32KeyEvent key(native);
    manager.Notify(key);
    // The listener removed itself in the first call, so this one must not reach it. The count
    // stays at 1, and the 64 providers added meanwhile have no listeners.
    manager.Notify(key);
    EXPECT_EQ(listener.count, 1);
}

// Children of one parent, from top to bottom W1 (foreign), W2 (widget), W3 (foreign), W4
// (widget); foreign windows are visited through widget adapters, which go with the windows.
class WidgetIteratorTest : public GuiEventsTest
{
protected:
    void SetUp() override
    {
        GuiEventsTest::SetUp();
        parentWindow = MakeWindow(Platform::Style::Popup, Platform::kNoWindow, 0, 0, 200, 200);
        parent = std::make_unique<Testing::CWindowOnlyWidget>(parentWindow);
        // Each new child goes below its siblings.
        for (int index = 0; index < 4; ++index)
            children[index] = MakeWindow(Platform::Style::Child, parentWindow, 0, 0, 10, 10);
        // The expected orders in the tests rest on children[0] being the topmost child, so a
        // different stacking stops the setup here.
        ASSERT_EQ(Platform::GetWindow(parentWindow, Platform::Gw::Child), children[0]);
        // Only the second and fourth windows get a widget; the first and third stay foreign.
        w2 = std::make_unique<Testing::CWindowOnlyWidget>(children[1]);
        w4 = std::make_unique<Testing::CWindowOnlyWidget>(children[3]);
    }

    // The windows visited, starting with start and stepping with step.
    template<typename Start, typename Step>
    static std::vector<WindowHandle> Walk(CWidgetIterator& iterator, Start start, Step step)
    {
        std::vector<WindowHandle> windows;
        // IsDone is checked before the first GetCurrent, so an empty walk gives an empty list and
        // no null is dereferenced. The two member pointers have to match: First goes with Next, up
        // from the bottom, and FirstFromTop with NextDown.
        for ((iterator.*start)(); !iterator.IsDone(); (iterator.*step)())
            windows.push_back(iterator.GetCurrent()->GetNativeHandle());
        return windows;
    }

    WindowHandle parentWindow{};
    WindowHandle children[4]{};
    std::unique_ptr<Testing::CWindowOnlyWidget> parent;
    std::unique_ptr<Testing::CWindowOnlyWidget> w2;
    std::unique_ptr<Testing::CWindowOnlyWidget> w4;
};

TEST_F(WidgetIteratorTest, WalksWidgetsBothWaysAndForeignWindowsThroughAdapters)
{
    // The second and fourth names get a suffix because the fixture already has members w2 and w4,
    // which hold the widgets and not the windows.
    const auto [w1, w2Window, w3, w4Window] = children;
    CWidgetIterator widgetsOnly(parent.get(), false);
    EXPECT_EQ(Walk(widgetsOnly, &CWidgetIterator::First, &CWidgetIterator::Next),
              (std::vector<WindowHandle>{w4Window, w2Window}));
    EXPECT_EQ(Walk(widgetsOnly, &CWidgetIterator::FirstFromTop, &CWidgetIterator::NextDown),
              (std::vector<WindowHandle>{w2Window, w4Window}));
    // Skipping foreign windows must not create adapters for them as a side effect, and this has to
    // be checked before the walk that includes them.
    EXPECT_EQ(AdapterRegistry::GetCount(), 0);

    CWidgetIterator everything(parent.get(), true);
    EXPECT_EQ(Walk(everything, &CWidgetIterator::First, &CWidgetIterator::Next),
              (std::vector<WindowHandle>{w4Window, w3, w2Window, w1}));
    EXPECT_EQ(Walk(everything, &CWidgetIterator::FirstFromTop, &CWidgetIterator::NextDown),
              (std::vector<WindowHandle>{w1, w2Window, w3, w4Window}));
    // One adapter per foreign window, made by the first walk and found again by the second.
    EXPECT_EQ(AdapterRegistry::GetCount(), 2);
    everything.FirstFromTop();
    EXPECT_NE(dynamic_cast<CWidgetAdapter*>(everything.GetCurrent()), nullptr);
    // The topmost child is foreign, so the current item is an adapter, and looking up the widget
    // by window finds that same object.
    EXPECT_EQ(everything.GetCurrent(), GetWidgetForWindow(w1));
    // Done stays done.
    everything.Next();
    // Next moves upward and w1 is already the top child, so one step ends the walk.
    EXPECT_TRUE(everything.IsDone());
}

TEST_F(WidgetIteratorTest, AParentWithoutChildrenLeavesTheIteratorDone)
{
    const WindowHandle lone = MakeWindow(Platform::Style::Popup, Platform::kNoWindow, 0, 0, 9, 9);
    Testing::CWindowOnlyWidget loneWidget(lone);
    // Both modes are tried because they handle child windows differently, and neither may fail
    // when there are none.
    for (const bool includeForeign : {false, true})
    {
        CWidgetIterator iterator(&loneWidget, includeForeign);
        iterator.First();
        EXPECT_TRUE(iterator.IsDone());
        // Once done, the current widget is null, so callers have to check IsDone before using it.
        EXPECT_EQ(iterator.GetCurrent(), nullptr);
        iterator.FirstFromTop();
        EXPECT_TRUE(iterator.IsDone());
    }
}

} // namespace
} // namespace Mirren::GUI
