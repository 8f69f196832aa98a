// The child window widget's creation and input on the headless desktop: clicks in order, keys
// nobody wants handed to the parent window, and widgets that let the mouse through.
#include "ChildWindowTestSupport.h"
#include "DragDropTestSupport.h"

#include "Mirren/GUI/DragDropSourceBase.h"

#include "Mirren/Core/Command.h"
#include "Mirren/GUI/Events.h"
#include "Mirren/GUI/Keys.h"
#include "Mirren/GUI/ModuleIdentity.h"
#include "Mirren/GUI/WindowClassNames.h"
#include "Mirren/GUI/WindowProperties.h"
#include "Platform/Headless/Input.h"
#include "Platform/Controls.h"
#include "Platform/Keyboard.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/Mouse.h"
#include "Platform/Window.h"
#include "Platform/WindowClass.h"
#include "Platform/WindowTree.h"

#include <memory>

namespace Mirren::GUI
{
namespace
{

using Platform::Headless::EMouseButton;
using Testing::CBoxGraphics;
using Testing::CRecordingMouseTarget;
using Testing::CTestChildWidget;
using Testing::ChildWindowTest;

using Calls = std::vector<std::string>;

// The key messages that reach a window of the recording class.
std::vector<Platform::MessageId>* recordedKeys = nullptr;

// Stands in for a parent window's procedure and notes which key messages arrive. Everything still
// goes on to the default procedure, so the window can be created and painted as usual.
Platform::LResult KeyRecordingProcedure(Platform::WindowHandle window,
    Platform::MessageId message, Platform::WParam wParam, Platform::LParam lParam)
{
    // The list is set only while a case runs, so messages at other times are not recorded. The
    // test is on a range, so any message numbered between the two ends is recorded as well.
    if (recordedKeys != nullptr && message >= Platform::Msg::KeyDown &&
        message <= Platform::Msg::SysKeyUp)
        recordedKeys->push_back(message);
    return Platform::DefWindowProc(window, message, wParam, lParam);
}

TEST_F(ChildWindowTest, CreatesAFrameworkChildWindowAtItsPlace)
{
    CTestChildWidget widget({10, 20}, {60, 40});
    ASSERT_TRUE(widget.CreateInParent(topWidget));
    const Platform::WindowHandle window = widget.GetNativeHandle();
    ASSERT_NE(window, Platform::kNoWindow);
    // The cast gives the address of the same base that the lookup returns, so the two pointers can
    // be compared.
    EXPECT_EQ(GetWidgetFromHandle(window), static_cast<IWidgetBase*>(&widget));
    EXPECT_EQ(Platform::GetParent(window), topLevel);
    EXPECT_EQ(Platform::GetClassName(window),
        std::string(MakeModuleName(kChildWindowClassLiteral).c_str()));
    Platform::CRect rect;
    ASSERT_TRUE(Platform::GetWindowRect(window, rect));
    // GetWindowRect answers in screen coordinates. The top-level window has no frame, so a child
    // at (10, 20) is found at (110, 120).
    EXPECT_EQ(rect.left, kTopLeft + 10);
    EXPECT_EQ(rect.top, kTopLeft + 20);
    EXPECT_EQ(rect.GetWidth(), 60);
    EXPECT_EQ(rect.GetHeight(), 40);
    EXPECT_TRUE(Platform::IsWindowVisible(window));

    // Creating again replaces the window.
    ASSERT_TRUE(widget.CreateInParent(topWidget));
    // The variable still holds the first handle, which must be dead once the second window exists.
    EXPECT_FALSE(Platform::IsWindow(window));
    EXPECT_NE(widget.GetNativeHandle(), Platform::kNoWindow);
}

// A widget whose creation listener refuses the window.
class CRefusingWidget final : public CWidget
{
public:
    bool CreateInParent(IWidget* parent) override
    {
        return CreateChildWindow(parent, false, false, 0);
    }
    // Handing out the refusing target makes its OnCreate answer false while the window is being
    // created, which must fail the whole creation.
    [[nodiscard]] IWidgetEventsTarget& GetWidgetEventsTarget() override { return refuser; }

    Testing::CRefusingEventsTarget refuser;
};

TEST_F(ChildWindowTest, ARefusedCreationLeavesNoWindow)
{
    CRefusingWidget widget;
    widget.SetSize({20, 20});
    EXPECT_FALSE(widget.CreateInParent(topWidget));
    EXPECT_EQ(widget.GetNativeHandle(), Platform::kNoWindow);
    // A cleared handle alone could hide a window left behind, so the parent is asked for children
    // too.
    EXPECT_EQ(Platform::GetWindow(topLevel, Platform::Gw::Child), Platform::kNoWindow);
}

TEST_F(ChildWindowTest, RightClickGivesDownUpClickInOrderAndAStrayReleaseOnlyUp)
{
    CTestChildWidget widget({20, 20}, {60, 40});
    CRecordingMouseTarget target;
    widget.mouseTarget = &target;
    ASSERT_TRUE(widget.CreateInParent(topWidget));

    // The pointer is at (10, 10) inside the widget. Input is queued first and reaches the window
    // in Pump.
    Platform::Headless::MouseMove(kTopLeft + 30, kTopLeft + 30);
    Platform::Headless::MouseButton(EMouseButton::Right, true);
    Platform::Headless::Pump();
    // A mouse target of its own holds the capture while a button is down.
    EXPECT_EQ(Platform::GetCapture(), widget.GetNativeHandle());
    Platform::Headless::MouseButton(EMouseButton::Right, false);
    Platform::Headless::Pump();
    EXPECT_EQ(target.calls, (Calls{"RightButtonDown", "RightButtonUp", "RightClick"}));
    EXPECT_EQ(Platform::GetCapture(), Platform::kNoWindow);

    // Pressed outside the widget, released inside it.
    target.calls.clear();
    // (5, 5) lies before the widget's corner at (20, 20), so the press goes to the top-level
    // window. The widget then sees a release without a press of its own, which must not count as a
    // click.
    Platform::Headless::MouseMove(kTopLeft + 5, kTopLeft + 5);
    Platform::Headless::MouseButton(EMouseButton::Right, true);
    Platform::Headless::Pump();
    Platform::Headless::MouseMove(kTopLeft + 30, kTopLeft + 30);
    Platform::Headless::MouseButton(EMouseButton::Right, false);
    Platform::Headless::Pump();
    EXPECT_EQ(target.calls, Calls{"RightButtonUp"});
}

TEST_F(ChildWindowTest, LeftClickAndMouseOverFollowThePointer)
{
    CTestChildWidget widget({20, 20}, {60, 40});
    CRecordingMouseTarget target;
    widget.mouseTarget = &target;
    ASSERT_TRUE(widget.CreateInParent(topWidget));

    Platform::Headless::MouseMove(kTopLeft + 30, kTopLeft + 30);
    Platform::Headless::Pump();
    EXPECT_TRUE(widget.IsMouseOver());
    // Press and release are both queued before the pump, so the widget handles them one after the
    // other in a single run.
    Platform::Headless::MouseButton(EMouseButton::Left, true);
    Platform::Headless::MouseButton(EMouseButton::Left, false);
    Platform::Headless::Pump();
    EXPECT_EQ(target.calls, (Calls{"LeftButtonDown", "LeftButtonUp", "LeftClick"}));
    EXPECT_TRUE(widget.HasFocus()) << "a press focuses a widget that accepts the focus";

    Platform::Headless::MouseMove(kTopLeft + 5, kTopLeft + 5);
    Platform::Headless::Pump();
    EXPECT_FALSE(widget.IsMouseOver());
}

TEST_F(ChildWindowTest, ADragStartedFromTheWidgetTakesThePressAway)
{
    CTestChildWidget widget({20, 20}, {60, 40});
    CRecordingMouseTarget target;
    widget.mouseTarget = &target;
    ASSERT_TRUE(widget.CreateInParent(topWidget));
    Testing::CTestProvider provider({"ChildWindowTestData"}, "data");
    CDragDropSourceBase source;
    source.AddDataProvider(&provider);
    ASSERT_TRUE(widget.AddDragSource(&source));

    Platform::Headless::MouseMove(kTopLeft + 30, kTopLeft + 30);
    Platform::Headless::MouseButton(EMouseButton::Left, true);
    Platform::Headless::Pump();
    // The widget must hold the capture before the move, since the count of lost captures below
    // depends on the drag taking it away.
    ASSERT_EQ(Platform::GetCapture(), widget.GetNativeHandle());
    // Past the drag rectangle with the button down; the drag loop takes the release.
    Platform::Headless::MouseMove(kTopLeft + 50, kTopLeft + 30);
    // The move and the release are queued together, so the release is already waiting when the
    // drag loop starts inside Pump.
    Platform::Headless::MouseButton(EMouseButton::Left, false);
    Platform::Headless::Pump();

    // Neither a release nor a click reaches the target, because the drag has consumed the rest of
    // the press.
    EXPECT_EQ(target.calls, Calls{"LeftButtonDown"});
    EXPECT_EQ(widget.captureLostCount, 1);
    // The next press and release make a whole click again.
    Platform::Headless::MouseButton(EMouseButton::Left, true);
    Platform::Headless::MouseButton(EMouseButton::Left, false);
    Platform::Headless::Pump();
    // The list was not cleared, so the first entry is the press that became a drag and the other
    // three are the new click.
    EXPECT_EQ(target.calls, (Calls{"LeftButtonDown", "LeftButtonDown", "LeftButtonUp",
                                "LeftClick"}));
    // The source is destroyed before the widget at the end of the scope, so it is taken off the
    // widget first.
    EXPECT_TRUE(widget.RemoveDragSource(&source));
}

// The parent is a window of the recording class, so each case compares the exact list of key
// messages that arrive there. The widget keeps its default keyboard target.
TEST_F(ChildWindowTest, KeysNobodyWantsGoToTheParentWindowButSystemKeysNever)
{
    Platform::CWindowClass recording;
    recording.procedure = &KeyRecordingProcedure;
    recording.module = Platform::GetThisModule();
    recording.name = "ChildWindowKeyRecorder";
    ASSERT_TRUE(Platform::RegisterClass(recording));
    const Platform::WindowHandle parentWindow = Platform::CreateWindowEx(0, recording.name, "",
        Platform::Style::Popup | Platform::Style::Visible, 0, 0, 100, 100, Platform::kNoWindow,
        0, Platform::GetThisModule(), nullptr);
    ASSERT_NE(parentWindow, Platform::kNoWindow);
    CTestChildWidget widget({0, 0}, {50, 50});
    ASSERT_TRUE(widget.CreateInParent(GetWidgetForWindow(parentWindow)));
    const Platform::WindowHandle window = widget.GetNativeHandle();

    constexpr unsigned kF5 = 0x74;
    constexpr unsigned kKeyA = 0x41;
    const struct
    {
        const char* name;
        Platform::MessageId message;
        unsigned key;
        bool hasListener;
        std::vector<Platform::MessageId> atParent;
    } kCases[] = {
        {"key without a character", Platform::Msg::KeyDown, kF5, false, {Platform::Msg::KeyDown}},
        {"key with a character", Platform::Msg::KeyDown, kKeyA, false, {Platform::Msg::KeyDown}},
        {"system key", Platform::Msg::SysKeyDown, kF5, false, {}},
        {"key release", Platform::Msg::KeyUp, kF5, false, {Platform::Msg::KeyUp}},
        {"system key release", Platform::Msg::SysKeyUp, kF5, false, {}},
        {"key a listener takes", Platform::Msg::KeyDown, kF5, true, {}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // Does nothing when called. That it is registered is enough to keep the key from the
        // parent.
        struct CListener final : Core::TIArgCommand<const IKeyEvent&>
        {
            void Execute(const IKeyEvent&) override {}
        } listener;
        // A provider without listeners is dropped at the next key: asked for each time.
        if (c.hasListener)
            widget.GetKeyDownEvents(nullptr)->AddListener(listener);
        std::vector<Platform::MessageId> keys;
        recordedKeys = &keys;
        // A key message carries the repeat count in its low word, here 1, and the scan code from
        // bit 16 up.
        const Platform::LParam lParam =
            static_cast<Platform::LParam>(Platform::MapVirtualKeyToScanCode(c.key) << 16 | 1);
        Platform::SendMessage(window, c.message, c.key, lParam);
        // A key handed on is posted to the parent rather than sent, so it arrives only when the
        // queue is pumped.
        Platform::Headless::Pump();
        // The list lives only for this case, so the pointer must not outlast it.
        recordedKeys = nullptr;
        if (c.hasListener)
            widget.GetKeyDownEvents(nullptr)->RemoveListener(listener);
        EXPECT_EQ(keys, c.atParent);
    }
}

// Wants keys, characters or neither, and counts the keys it gets.
class CChoosyKeyboardTarget final : public CKeyboardTarget
{
public:
    // Asked both for the key itself and for the character it types. Character events all carry the
    // key kCharacter, which is how the two are told apart here.
    bool WantsKey(const IKeyEvent& event) override
    {
        return event.GetKey() == Keys::kCharacter ? wantsCharacters : wantsKeys;
    }
    void OnKeyDown(const IKeyEvent&) override { ++keyDownCount; }

    bool wantsKeys = false;
    bool wantsCharacters = false;
    int keyDownCount = 0;
};

// Accepts character events only.
class CCharacterFilter final : public IKeyEventFilter
{
public:
    bool Accept(const IKeyEvent& event) override { return event.GetKey() == Keys::kCharacter; }
};

TEST_F(ChildWindowTest, AKeyboardTargetOfItsOwnTakesTheKeysItWants)
{
    CTestChildWidget widget({0, 0}, {50, 50});
    CChoosyKeyboardTarget target;
    widget.keyboardTarget = &target;
    ASSERT_TRUE(widget.CreateInParent(topWidget));
    const Platform::WindowHandle window = widget.GetNativeHandle();
    // With a keyboard target of its own, the widget asks for all keys, so a dialog doesn't take
    // them for its own navigation.
    EXPECT_EQ(Platform::SendMessage(window, Platform::Msg::GetDlgCode, 0, 0),
        Platform::Dlgc::WantAllKeys);

    // The provider of events is looked up by the filter's address, so the same object is used to
    // add and remove the listener.
    CCharacterFilter characters;
    struct CListener final : Core::TIArgCommand<const IKeyEvent&>
    {
        void Execute(const IKeyEvent&) override {}
    } listener;
    widget.GetKeyDownEvents(&characters)->AddListener(listener);

    constexpr unsigned kF5 = 0x74;
    constexpr unsigned kKeyA = 0x41;
    // The listener stays registered through all cases. In the last one the target refuses the
    // character, so the key goes to the parent although a listener for characters exists. F5 types
    // no character, so wanting characters doesn't keep it.
    const struct
    {
        const char* name;
        bool wantsKeys;
        bool wantsCharacters;
        unsigned key;
        int keyDownCount;
        bool isPosted;
    } kCases[] = {
        {"a wanted key", true, false, kF5, 1, false},
        {"a key whose character is wanted and listened to", false, true, kKeyA, 0, false},
        {"a key without a character", false, true, kF5, 0, true},
        {"a character nobody wants", false, false, kKeyA, 0, true},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        target.wantsKeys = c.wantsKeys;
        target.wantsCharacters = c.wantsCharacters;
        target.keyDownCount = 0;
        const Platform::LParam lParam =
            static_cast<Platform::LParam>(Platform::MapVirtualKeyToScanCode(c.key) << 16 | 1);
        Platform::SendMessage(window, Platform::Msg::KeyDown, c.key, lParam);
        Platform::CMessage posted;
        // The queue is read directly instead of being pumped, since pumping would dispatch the
        // message before it could be seen. Removing it keeps it from being counted in the next
        // case.
        const bool isPosted = Platform::PeekMessage(posted, topLevel, Platform::Msg::KeyDown,
            Platform::Msg::KeyDown, Platform::Peek::Remove);
        EXPECT_EQ(target.keyDownCount, c.keyDownCount);
        EXPECT_EQ(isPosted, c.isPosted);
    }
    // Listener and filter are destroyed before the widget, so the registration ends while all
    // three still exist.
    widget.GetKeyDownEvents(&characters)->RemoveListener(listener);
}

TEST_F(ChildWindowTest, ASystemControlIsTakenOver)
{
    class CEditWidget final : public CWidget
    {
    public:
        bool CreateInParent(IWidget* parent) override
        {
            // The style leaves out Visible, so the control can be seen below only because the
            // widget's own state was applied to it.
            return CreateControl(0, Platform::kEditClass, "text", Platform::Style::Child, parent);
        }
    } edit;
    edit.SetPosition({10, 15});
    edit.SetSize({70, 20});
    // Set before the window exists, so the state has to be kept in the widget and carried over on
    // creation.
    edit.SetEnabled(false);
    ASSERT_TRUE(edit.CreateInParent(topWidget));
    const Platform::WindowHandle window = edit.GetNativeHandle();
    EXPECT_EQ(GetWidgetFromHandle(window), static_cast<IWidgetBase*>(&edit));
    EXPECT_EQ(Platform::GetWindowText(window), "text");
    EXPECT_EQ(Platform::GetParent(window), topLevel);
    EXPECT_TRUE(Platform::IsWindowVisible(window)) << "shown as the widget is";
    EXPECT_FALSE(Platform::IsWindowEnabled(window));
    EXPECT_EQ(edit.GetPosition(), (Core::C2DPoint{10, 15}));
    EXPECT_EQ(edit.GetSize(), (Core::C2DSize{70, 20}));
}

TEST_F(ChildWindowTest, CreatingInAHostNeedsTheHostsParent)
{
    CTestChildWidget widget({0, 0}, {10, 10});
    // Without a host there is no parent to create the window in, so the call must fail and leave
    // the widget uncreated.
    EXPECT_FALSE(widget.CreateInHost(nullptr));
    EXPECT_FALSE(widget.IsCreated());
}

TEST_F(ChildWindowTest, AWidgetThatIsNotMouseSensitiveLetsTheWindowBelowHaveTheMouse)
{
    // Both widgets and their targets are made anew for each value, so no calls or windows carry
    // over.
    for (const bool isSensitive : {true, false})
    {
        SCOPED_TRACE(isSensitive);
        CTestChildWidget lower({10, 10}, {80, 60});
        CTestChildWidget upper({40, 30}, {80, 60});
        CRecordingMouseTarget lowerTarget;
        CRecordingMouseTarget upperTarget;
        lower.mouseTarget = &lowerTarget;
        upper.mouseTarget = &upperTarget;
        upper.SetMouseSensitive(isSensitive);
        ASSERT_TRUE(lower.CreateInParent(topWidget));
        ASSERT_TRUE(upper.CreateInParent(topWidget));

        // The point is (60, 50) in the top-level window. The lower widget covers x 10 to 89 and y
        // 10 to 69, the upper one x 40 to 119 and y 30 to 89, so both contain it.
        const int screenX = kTopLeft + 60;
        const int screenY = kTopLeft + 50;
        // The hit test message takes screen coordinates, x in the low word and y in the high word,
        // here 160 and 150.
        const auto point = static_cast<Platform::LParam>(screenY << 16 | screenX);
        // Transparent tells the window system to look on below this window for one that takes the
        // mouse, which is how the click gets to the lower sibling.
        EXPECT_EQ(Platform::SendMessage(upper.GetNativeHandle(), Platform::Msg::NcHitTest, 0,
                      point),
            isSensitive ? Platform::HitTest::Client : Platform::HitTest::Transparent);

        Platform::Headless::MouseMove(screenX, screenY);
        Platform::Headless::MouseButton(EMouseButton::Left, true);
        Platform::Headless::MouseButton(EMouseButton::Left, false);
        Platform::Headless::Pump();
        const Calls click{"LeftButtonDown", "LeftButtonUp", "LeftClick"};
        EXPECT_EQ(upperTarget.calls, isSensitive ? click : Calls{});
        EXPECT_EQ(lowerTarget.calls, isSensitive ? Calls{} : click);
    }
}

TEST_F(ChildWindowTest, ATranslucentWidgetTakesTheMouseOnlyWhereItsGraphicsAre)
{
    CBoxGraphics graphics({255, 0, 0});
    graphics.isTransparent = true;
    graphics.box = {0, 0, 20, 20};
    CTestChildWidget widget({10, 10}, {60, 40});
    widget.graphics = &graphics;
    ASSERT_TRUE(widget.CreateInParent(topWidget));
    ASSERT_TRUE(widget.IsTranslucent());
    EXPECT_TRUE(widget.HitTestPoint({5, 5}));
    // (30, 30) is inside the 60 by 40 widget but outside the box, which ends at 19 both ways, so
    // the graphics' own hit test refuses it.
    EXPECT_FALSE(widget.HitTestPoint({30, 30}));
    graphics.isTransparent = false;
    EXPECT_FALSE(widget.IsTranslucent());
    // The box is unchanged, so the graphics would still refuse this point. An opaque widget must
    // take the mouse over its whole area without depending on that answer.
    EXPECT_TRUE(widget.HitTestPoint({30, 30}));
}

} // namespace
} // namespace Mirren::GUI
