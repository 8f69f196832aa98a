// A light widget's own input targets: the flags, state and events they keep around the widget's
// handler chains, auto focus on entering, and the widget's screen position.
#include "GuiTestSupport.h"
#include "LightWidgetTestSupport.h"
#include "WindowOnlyWidget.h"

#include "Mirren/Core/ArgEventProvider.h"
#include "Mirren/Core/Command.h"
#include "Mirren/GUI/KeyboardTarget.h"
#include "Mirren/GUI/MouseTarget.h"
#include "Mirren/GUI/Win32Events.h"
#include "Platform/Focus.h"
#include "Platform/Keyboard.h"
#include "Platform/Messages.h"
#include "Platform/Mouse.h"
#include "Platform/Styles.h"
#include "Platform/WindowTree.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::GUI
{
namespace LightWidgetInputTestLocal
{

using Core::C2DPoint;
using Testing::CBoxWidget;
using Testing::CPointerEvent;
using Testing::CRecordingInputManager;
using CLog = std::vector<std::string>;

// Appends a name to a log at each notification of an argument provider.
template<typename Arg>
class CNamedArgListener final : public Core::TIArgCommand<Arg>
{
public:
    // Keeps a reference to the log and the bare name pointer, so both must outlive the listener;
    // the tests pass string literals and declare the log first.
    CNamedArgListener(CLog& log, const char* name) : log(log), name(name) {}
    void Execute(Arg) override { log.push_back(name); }

private:
    CLog& log;
    const char* name;
};

// The counterpart for providers that notify without an argument, here the mouse-over and focus
// events.
class CNamedListener final : public Core::ICommand
{
public:
    CNamedListener(CLog& log, const char* name) : log(log), name(name) {}
    void Execute() override { log.push_back(name); }

private:
    CLog& log;
    const char* name;
};

// The head of a widget's mouse chain: logs each call as "handler" and what the widget showed
// then, and passes it on.
class CLoggingMouseHandler final : public CMouseTarget
{
public:
    // The next handler goes to the CMouseTarget base, whose methods do the forwarding. The widget
    // is kept only so that Log can read its state at the time of a call.
    CLoggingMouseHandler(CLog& log, CBoxWidget& widget, IMouseTarget& next)
        : CMouseTarget(&next), log(log), widget(widget)
    {
    }
    void OnLeftButtonDown(const IMouseEvent& e) override
    {
        // The comma operator finishes Log before the call is forwarded, so the entry shows the
        // widget as it was before the rest of the chain ran. The other forwarding methods rely on
        // the same order.
        Log(), CMouseTarget::OnLeftButtonDown(e);
    }
    void OnLeftButtonUp(const IMouseEvent& e) override { Log(), CMouseTarget::OnLeftButtonUp(e); }
    void OnLeftClick(const IMouseEvent& e) override { Log(), CMouseTarget::OnLeftClick(e); }
    void OnLeftDoubleClick(const IMouseEvent& e) override
    {
        Log(), CMouseTarget::OnLeftDoubleClick(e);
    }
    void OnRightButtonDown(const IMouseEvent& e) override
    {
        Log(), CMouseTarget::OnRightButtonDown(e);
    }
    void OnRightButtonUp(const IMouseEvent& e) override { Log(), CMouseTarget::OnRightButtonUp(e); }
    void OnRightClick(const IMouseEvent& e) override { Log(), CMouseTarget::OnRightClick(e); }
    void OnRightDoubleClick(const IMouseEvent& e) override
    {
        Log(), CMouseTarget::OnRightDoubleClick(e);
    }
    void OnMouseEnter(const IMouseEvent& e) override { Log(), CMouseTarget::OnMouseEnter(e); }
    void OnMouseMove(const IMouseEvent& e) override { Log(), CMouseTarget::OnMouseMove(e); }
    void OnMouseHover(const IMouseEvent& e) override { Log(), CMouseTarget::OnMouseHover(e); }
    void OnMouseLeave(const IEvent& e) override { Log(), CMouseTarget::OnMouseLeave(e); }
    // Ends the chain here: the drag is logged and reported as handled without asking the next
    // handler. The "drag" case checks that this true comes back out of the widget's mouse target.
    bool OnMouseDrag(const IMouseEvent&) override { return Log(), true; }
    void OnMouseWheel(const IMouseWheelEvent& e) override { Log(), CMouseTarget::OnMouseWheel(e); }

private:
    // Reads the state and the focus separately, because a widget can show the mouse-over state
    // while it also has the focus. A press on a hosted widget therefore gives "handler over
    // focused", a move on a fresh one just "handler".
    void Log()
    {
        std::string entry = "handler";
        if (widget.GetState().GetValue() == IWidgetBase::kMouseOver)
            entry += " over";
        if (widget.HasFocus())
            entry += " focused";
        log.push_back(entry);
    }

    CLog& log;
    CBoxWidget& widget;
};

// Takes the left button press and gives it to nobody else.
class CPressStopper final : public CMouseTarget
{
public:
    explicit CPressStopper(IMouseTarget& next) : CMouseTarget(&next) {}
    // Counts the press and does not call the base, so the next handler never sees it. The other
    // calls are not overridden and still take the base's way to the next handler.
    void OnLeftButtonDown(const IMouseEvent&) override { ++stopped; }

    int stopped = 0;
};

// Wants the keys it is told to want, logging each question.
class CKeyHandler final : public CKeyboardTarget
{
public:
    explicit CKeyHandler(CLog& log) : log(log) {}
    void OnKeyDown(const IKeyEvent&) override { log.push_back("handler"); }
    void OnSetFocus(const IEvent&) override { log.push_back("handler"); }
    void OnKillFocus(const IEvent&) override { log.push_back("handler"); }
    // Answers from the flag and writes nothing to the log, so a test that only asks about a key
    // finds no "handler" entry.
    bool WantsKey(const IKeyEvent&) override { return isWanting; }

    bool isWanting = false;

private:
    CLog& log;
};

// Accepts one key.
class COneKeyFilter final : public IKeyEventFilter
{
public:
    explicit COneKeyFilter(Keys::EVirtualKey key) : key(key) {}
    // Looks at the key alone, not at whether it went down or up, so one filter can serve both the
    // key-down and the key-up provider.
    bool Accept(const IKeyEvent& event) override { return event.GetKey() == key; }

private:
    Keys::EVirtualKey key;
};

// Gives each test a framed top-level window with a child window in it. The host stands for the
// child, so light widgets attached to it belong to the child window while activation concerns the
// top-level one.
class LightWidgetInputTest : public Testing::CGuiTest
{
protected:
    void SetUp() override
    {
        CGuiTest::SetUp();
        topLevel = MakeWindow(Platform::Style::OverlappedWindow | Platform::Style::Visible,
                              Platform::kNoWindow, 100, 50, 400, 300);
        window = MakeWindow(Platform::Style::Child | Platform::Style::Visible, topLevel, 20, 10,
                            200, 100);
        host = std::make_unique<Testing::CWindowOnlyWidget>(window);
    }

    void TearDown() override
    {
        // The host goes before the base fixture is torn down, the reverse of the order in SetUp.
        host.reset();
        CGuiTest::TearDown();
    }

    Platform::WindowHandle topLevel{};
    Platform::WindowHandle window{};
    std::unique_ptr<Testing::CWindowOnlyWidget> host;
};

// Runs each mouse call on a fresh widget and compares the one log that the handler and the
// listeners share, so the order between them is checked as well as the fact that they ran.
TEST_F(LightWidgetInputTest, MouseHandlersKeepStateAndFireEventsAroundTheHandler)
{
    struct Case
    {
        const char* name;
        // Receives both a pointer event and a wheel event so that all cases fit one signature;
        // each case uses the one it needs.
        std::function<void(IMouseTarget&, const IMouseEvent&, const IMouseWheelEvent&)> call;
        CLog expected;
        // Also decides the expected state: mouse-over if true, normal if false.
        bool isOverAfter;
    };
    using M = const IMouseEvent&;
    using W = const IMouseWheelEvent&;
    // Presses and entering notify the native event listeners before the handler, the other calls
    // after it. A press, like a hover, marks the widget as under the mouse without an "over"
    // entry; only entering logs that. Releases, clicks and moves reach a widget that was never
    // entered, so their handler entry is plain. The right click and right double click are
    // expected to log no "button", unlike the left ones.
    const std::vector<Case> cases = {
        {"left down", [](IMouseTarget& t, M e, W) { t.OnLeftButtonDown(e); },
         {"input", "handler over focused", "button"}, true},
        {"left up", [](IMouseTarget& t, M e, W) { t.OnLeftButtonUp(e); },
         {"handler", "input", "button"}, false},
        {"left click", [](IMouseTarget& t, M e, W) { t.OnLeftClick(e); },
         {"handler", "input", "button"}, false},
        {"left double", [](IMouseTarget& t, M e, W) { t.OnLeftDoubleClick(e); },
         {"handler", "input", "button", "double"}, false},
        {"right down", [](IMouseTarget& t, M e, W) { t.OnRightButtonDown(e); },
         {"input", "handler over focused", "button"}, true},
        {"right up", [](IMouseTarget& t, M e, W) { t.OnRightButtonUp(e); },
         {"handler", "input", "button"}, false},
        {"right click", [](IMouseTarget& t, M e, W) { t.OnRightClick(e); },
         {"handler", "input"}, false},
        {"right double", [](IMouseTarget& t, M e, W) { t.OnRightDoubleClick(e); },
         {"handler", "input"}, false},
        {"enter", [](IMouseTarget& t, M e, W) { t.OnMouseEnter(e); },
         {"input", "over", "handler over"}, true},
        {"move", [](IMouseTarget& t, M e, W) { t.OnMouseMove(e); },
         {"handler", "input", "move"}, false},
        {"hover", [](IMouseTarget& t, M e, W) { t.OnMouseHover(e); },
         {"handler over", "input", "hover"}, true},
        {"drag", [](IMouseTarget& t, M e, W) { EXPECT_TRUE(t.OnMouseDrag(e)); },
         {"handler", "input"}, false},
        {"wheel", [](IMouseTarget& t, M, W w) { t.OnMouseWheel(w); },
         {"handler", "input", "wheel"}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CLog log;
        // A new manager for each case keeps the focus taken by one press from showing up in the
        // next case.
        CRecordingInputManager manager;
        CBoxWidget widget({10, 10});
        widget.SetHost(host.get(), &manager);
        // The qualified call picks CLightWidget's own handler whatever CBoxWidget overrides. It
        // becomes the next link, so the logging handler forwards to the widget's normal behaviour
        // and not back to itself.
        CLoggingMouseHandler handler(log, widget, widget.CLightWidget::GetMouseHandler());
        widget.mouseHandler = &handler;
        CNamedArgListener<const IEvent&> input(log, "input");
        CNamedArgListener<const IMouseEvent&> button(log, "button");
        CNamedArgListener<const IMouseEvent&> twice(log, "double");
        CNamedArgListener<const C2DPoint&> move(log, "move");
        CNamedArgListener<const C2DPoint&> hover(log, "hover");
        CNamedArgListener<const IMouseWheelEvent&> wheel(log, "wheel");
        CNamedListener over(log, "over");
        widget.GetNativeEvents().AddListener(input);
        widget.GetMouseButtonEvents().AddListener(button);
        widget.GetMouseDoubleClickEvents().AddListener(twice);
        widget.GetMouseMoveEvents().AddListener(move);
        widget.GetMouseHoverEvents().AddListener(hover);
        widget.GetMouseWheelEvents().AddListener(wheel);
        widget.GetMouseOverEvents().AddListener(over);

        // A wheel message carries its turn in the high word of the first parameter: 120 shifted by
        // 16 is one notch forward, and the zero low word means that no button or modifier key is
        // down.
        CWin32NativeEvent wheelMessage(window, Platform::Msg::MouseWheel, 120u << 16, 0);
        c.call(*widget.GetMouseTarget(), CPointerEvent(window, {3, 4}),
               CWin32MouseWheelEvent(wheelMessage));

        EXPECT_EQ(log, c.expected);
        EXPECT_EQ(widget.IsMouseOver(), c.isOverAfter);
        // After a press the widget has the focus too, yet mouse-over is the state expected: it
        // takes precedence over focused.
        EXPECT_EQ(widget.GetState().GetValue(),
                  c.isOverAfter ? IWidgetBase::kMouseOver : IWidgetBase::kNormal);
        widget.GetMouseOverEvents().RemoveListener(over);
        widget.SetHost(nullptr, nullptr);
    }
}

TEST_F(LightWidgetInputTest, LeavingClearsTheMouseOverAndTellsListenersAfterTheHandler)
{
    CLog log;
    CBoxWidget widget({10, 10});
    CLoggingMouseHandler handler(log, widget, widget.CLightWidget::GetMouseHandler());
    widget.mouseHandler = &handler;
    CNamedListener over(log, "over");
    widget.GetMouseOverEvents().AddListener(over);
    const CPointerEvent event(window, {1, 1});
    // Entering first puts the widget into the mouse-over state, so that leaving has something to
    // clear; the entries this makes are dropped before the call under test.
    widget.GetMouseTarget()->OnMouseEnter(event);
    log.clear();

    widget.GetMouseTarget()->OnMouseLeave(event);

    // The entry is "handler" and not "handler over", which shows that the state was cleared before
    // the handler ran. The listeners hear of it once the handler is done.
    EXPECT_EQ(log, (CLog{"handler", "over"}));
    EXPECT_FALSE(widget.IsMouseOver());
    EXPECT_EQ(widget.GetState().GetValue(), IWidgetBase::kNormal);
    widget.GetMouseOverEvents().RemoveListener(over);
}

// The chain is stopper, logging handler, then the widget's own handler. The listeners are notified
// by the widget's mouse target around that chain, so a link that stops a press cannot keep it from
// them.
TEST_F(LightWidgetInputTest, AControlThatStopsAPressHidesItFromTheChainNotFromListeners)
{
    CLog log;
    CBoxWidget widget({10, 10});
    CLoggingMouseHandler rest(log, widget, widget.CLightWidget::GetMouseHandler());
    CPressStopper stopper(rest);
    widget.mouseHandler = &stopper;
    CNamedArgListener<const IMouseEvent&> button(log, "button");
    widget.GetMouseButtonEvents().AddListener(button);
    const CPointerEvent event(window, {1, 1});

    widget.GetMouseTarget()->OnLeftButtonDown(event);
    widget.GetMouseTarget()->OnLeftButtonUp(event);

    EXPECT_EQ(stopper.stopped, 1);
    // The press leaves only the first "button", as the stopper kept it from the logging handler.
    // The release passes the stopper and adds "handler over" and the second "button"; the "over"
    // shows that the stopped press still set the mouse-over state.
    EXPECT_EQ(log, (CLog{"button", "handler over", "button"}));
}

// Asks only whether the widget wants a key. Either the handler or a listener whose filter accepts
// the key is enough for a yes.
TEST_F(LightWidgetInputTest, KeysAreWantedByTheHandlerOrAKeyListener)
{
    struct Case
    {
        const char* name;
        bool handlerWants;
        bool listensDown;
        bool listensUp;
        // The key that is pressed. The listeners always filter for Return, so the Space case has
        // both listeners and still expects a no.
        Keys::EVirtualKey key;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"nobody", false, false, false, Keys::kReturn, false},
        {"handler", true, false, false, Keys::kReturn, true},
        {"key-down listener", false, true, false, Keys::kReturn, true},
        {"key-up listener", false, false, true, Keys::kReturn, true},
        {"listener of another key", false, true, true, Keys::kSpace, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CLog log;
        CBoxWidget widget({10, 10});
        CKeyHandler handler(log);
        handler.isWanting = c.handlerWants;
        widget.keyboardHandler = &handler;
        COneKeyFilter filter(Keys::kReturn);
        CNamedArgListener<const IKeyEvent&> down(log, "down");
        CNamedArgListener<const IEvent&> input(log, "input");
        if (c.listensDown)
            widget.GetKeyDownEvents(&filter)->AddListener(down);
        // Reuses the key-down listener, since neither provider should fire here and its name would
        // only show up in a failure.
        if (c.listensUp)
            widget.GetKeyUpEvents(&filter)->AddListener(down);
        widget.GetNativeEvents().AddListener(input);
        const unsigned virtualKey =
            c.key == Keys::kReturn ? Platform::Vk::Return : Platform::Vk::Space;
        // The message is a key-down in every case, so the key-up case shows that a widget
        // listening only for the release already wants the press.
        CWin32NativeEvent message(window, Platform::Msg::KeyDown, virtualKey, 0);
        const CWin32KeyEvent event(message);

        EXPECT_EQ(widget.GetKeyboardTarget()->WantsKey(event), c.expected);
        // Native event listeners hear the question itself, whatever the answer. A "down" entry
        // here would mean that asking had delivered the key.
        EXPECT_EQ(log, (CLog{"input"}));
    }
}

TEST_F(LightWidgetInputTest, KeyDownReachesHandlerThenListeners)
{
    CLog log;
    CBoxWidget widget({10, 10});
    CKeyHandler handler(log);
    widget.keyboardHandler = &handler;
    CNamedArgListener<const IKeyEvent&> down(log, "down");
    CNamedArgListener<const IEvent&> input(log, "input");
    // No filter is given, and the Return sent below reaches the listener.
    widget.GetKeyDownEvents(nullptr)->AddListener(down);
    widget.GetNativeEvents().AddListener(input);
    CWin32NativeEvent message(window, Platform::Msg::KeyDown, Platform::Vk::Return, 0);

    widget.GetKeyboardTarget()->OnKeyDown(CWin32KeyEvent(message));

    EXPECT_EQ(log, (CLog{"handler", "input", "down"}));
}

TEST_F(LightWidgetInputTest, FocusChangesUpdateTheStateBeforeTheHandler)
{
    CLog log;
    CRecordingInputManager manager;
    CBoxWidget widget({10, 10});
    widget.SetHost(host.get(), &manager);
    CKeyHandler handler(log);
    widget.keyboardHandler = &handler;
    CNamedListener focus(log, "focus");
    widget.GetFocusEvents().AddListener(focus);
    const Private::CDummyEvent event;

    // The test plays the input manager's part: it changes the recorded focus first and then
    // notifies the widget, so the widget finds the new holder in place while it handles the call.
    // Losing the focus below follows the same order.
    manager.focus = &widget;
    widget.GetKeyboardTarget()->OnSetFocus(event);
    EXPECT_EQ(widget.GetState().GetValue(), IWidgetBase::kFocused);
    manager.focus = nullptr;
    widget.GetKeyboardTarget()->OnKillFocus(event);
    EXPECT_EQ(widget.GetState().GetValue(), IWidgetBase::kNormal);

    // One pair for gaining the focus and one for losing it, the handler ahead of the focus
    // listeners both times.
    EXPECT_EQ(log, (CLog{"handler", "focus", "handler", "focus"}));
    widget.GetFocusEvents().RemoveListener(focus);
    widget.SetHost(nullptr, nullptr);
}

// The first case meets all the conditions; each of the others changes just one of them, so a
// failure points to the condition that was ignored.
TEST_F(LightWidgetInputTest, EnteringAnAutoFocusWidgetFocusesItOnlyInTheActiveWindowWithoutCapture)
{
    // A second top-level window to activate, which leaves the widget's own window visible but
    // inactive.
    const Platform::WindowHandle otherTopLevel = MakeWindow(
        Platform::Style::OverlappedWindow | Platform::Style::Visible, Platform::kNoWindow, 500, 50,
        100, 100);
    struct Case
    {
        const char* name;
        bool isAutoFocus;
        bool isActive;
        bool isCaptured;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"auto focus", true, true, false, true},
        {"not auto focus", false, true, false, false},
        {"another window is active", true, false, false, false},
        {"the window holds the capture", true, true, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Platform::SetActiveWindow(c.isActive ? topLevel : otherTopLevel);
        // The capture goes to the window that hosts the widget, so even its own capture must hold
        // back the auto focus.
        if (c.isCaptured)
            Platform::SetCapture(window);
        CRecordingInputManager manager;
        CBoxWidget widget({10, 10});
        widget.SetHost(host.get(), &manager);
        widget.SetAutoFocus(c.isAutoFocus);

        widget.GetMouseTarget()->OnMouseEnter(CPointerEvent(window, {1, 1}));

        EXPECT_EQ(widget.HasFocus(), c.expected);
        // Runs in every case, captured or not, so that no capture carries over into the next one.
        // The check above is an EXPECT, which lets the loop reach this line after a failure.
        Platform::ReleaseCapture();
        widget.SetHost(nullptr, nullptr);
    }
}

TEST_F(LightWidgetInputTest, ScreenPositionIsThePositionInTheWindowOnTheScreen)
{
    CBoxWidget root({100, 80});
    CBoxWidget panel({50, 40});
    CBoxWidget knob({10, 10});
    // Starts away from the origin, so the check at the end can tell that the call really wrote to
    // it.
    C2DPoint position(9, 9);
    // Without a host there is no window to measure from, and the returned point is the default
    // one.
    EXPECT_EQ(knob.GetScreenPosition(position), C2DPoint());

    root.SetHost(host.get(), nullptr);
    root.AddChild(&panel, 0, nullptr);
    panel.AddChild(&knob, 0, nullptr);
    panel.SetPosition({10, 20});
    knob.SetPosition({3, 4});
    // The knob's position in the window is the sum along its parents: 10 + 3 = 13 across and 20 +
    // 4 = 24 down, with the root at the origin. ClientToScreen then converts the point in place.
    Platform::CPoint expected{13, 24};
    ASSERT_TRUE(Platform::ClientToScreen(window, expected));
    // Makes sure that the window does not sit at the screen's origin, where a result left in
    // window coordinates would pass unnoticed.
    ASSERT_NE(expected, (Platform::CPoint{13, 24}));

    // The result comes back twice, as the return value and through the argument, and both are
    // checked.
    EXPECT_EQ(knob.GetScreenPosition(position), C2DPoint(expected.x, expected.y));
    EXPECT_EQ(position, C2DPoint(expected.x, expected.y));

    // The widgets live on the stack, so the tree is taken apart from the innermost one outwards
    // before they are destroyed, and no parent is left holding a child that is gone.
    panel.RemoveChild(&knob);
    root.RemoveChild(&panel);
    root.SetHost(nullptr, nullptr);
}

} // namespace LightWidgetInputTestLocal
} // namespace Mirren::GUI
