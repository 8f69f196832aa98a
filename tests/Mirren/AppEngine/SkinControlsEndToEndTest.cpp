// Parameter controls of whole skins loaded in a skin widget in a headless top-level window and
// driven by injected input on the virtual clock: what drags, wheel notches, clicks and keys do to
// the skin's model, what the controls' exposed values say meanwhile, in which order the skin's
// gesture listeners run, the loads that fail at their bindings, the tip windows that the
// parameter tooltips open, action buttons and menu items running their actions through the
// scripted menu chooser, what a menu button's default keys switch, the system drop-down list's
// items, picks and font, and the fine-edit dialog that a click pad opens only with a z axis.
#include "Mirren/AppEngine/GUISkinWidget.h"

#include "Mirren/AppEngine/AppObjectsDictionary.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/Core/Command.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/Graphics/FontManager.h"
#include "Mirren/Graphics/OwnedFont.h"
#include "Mirren/GUI/TopLevelWindow.h"
#include "Platform/Controls.h"
#include "Platform/DialogProvider.h"
#include "Platform/Focus.h"
#include "Platform/Headless/Controls.h"
#include "Platform/Headless/Desktop.h"
#include "Platform/Headless/Dialogs.h"
#include "Platform/Headless/Input.h"
#include "Platform/Keyboard.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/Mouse.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowClass.h"
#include "Platform/WindowTree.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Mirren::AppEngine
{
namespace
{

using Platform::Headless::EMouseButton;

// A frameless top-level window for the driven skins.
class CControlsTestWindow final : public GUI::CWindow
{
public:
    bool Create(Platform::WindowHandle owner) override
    {
        return CreateNativeWindow(
            owner, {"::_Mirren_AppEngine_ControlsEndToEndClass_", 0, Platform::Style::Popup, 0});
    }
};

// Notes each run, in order, under its own name in a shared journal.
class CControlsJournalEntry final : public Core::ICommand
{
public:
    CControlsJournalEntry(std::vector<std::string>& journal, const char* name)
        : journal(journal), name(name)
    {
    }
    void Execute() override { journal.emplace_back(name); }

private:
    std::vector<std::string>& journal;
    const char* name;
};

// The model every driven skin binds its controls to.
constexpr const char* kControlsModel =
    "<MODEL><PARAM id='gain' max='10'/><PARAM id='mode' type='integer' max='3'/>"
    "<PARAM id='on' type='boolean'/><PARAM id='x' max='1'/><PARAM id='y' max='1'/>"
    "<STRING id='label' default='text'/></MODEL>";

// A skin of that model as big as its content, whose first control is in its top left corner.
std::string ControlsSkin(const std::string& content)
{
    return std::string("<SKIN background_color='#FFFFFF'>") + kControlsModel + content + "</SKIN>";
}

class SkinControlsEndToEndTest : public ::testing::Test
{
protected:
    SkinControlsEndToEndTest()
    {
        Platform::Headless::Reset();
        window.SetPosition({kWindowLeft, kWindowTop});
        window.SetSize({120, 120});
    }
    ~SkinControlsEndToEndTest() override
    {
        window.Destroy();
        Platform::Headless::Reset();
    }

    // Loads the skin without a message; the first load shows the window, the next ones start
    // in it at once.
    bool Open(const std::string& skin)
    {
        widget.SetShowMessages(false);
        // A load that logs an error fails.
        const bool isLoaded = widget.Load(skin.c_str(), 1.0, false);
        EXPECT_TRUE(isLoaded) << skin;
        if (isLoaded && window.GetNativeHandle() == Platform::kNoWindow &&
            (!window.Create(Platform::kNoWindow) || !widget.CreateInWindow(&window)))
            return false;
        Platform::Headless::Pump();
        return isLoaded;
    }

    [[nodiscard]] ISkinModel::Param* Find(const char* id)
    {
        return widget.GetSkinData().GetSkinModel()->GetObjects().GetTypedObject<ISkinModel::Param>(
            id, false);
    }
    [[nodiscard]] ISkinModel::ConstParam* FindConst(const char* id)
    {
        return widget.GetSkinData()
            .GetSkinModel()
            ->GetObjects()
            .GetTypedObject<ISkinModel::ConstParam>(id, false);
    }
    [[nodiscard]] double ValueOf(const char* id)
    {
        ISkinModel::ConstParam* const param = FindConst(id);
        EXPECT_NE(param, nullptr) << id;
        return param != nullptr ? param->GetValue() : -1.0;
    }

    // The pointer at a point of the window's client area.
    static void MoveTo(int x, int y)
    {
        Platform::Headless::MouseMove(kWindowLeft + x, kWindowTop + y);
        Platform::Headless::Pump();
    }
    static void Button(bool isDown, EMouseButton button = EMouseButton::Left)
    {
        Platform::Headless::MouseButton(button, isDown);
        Platform::Headless::Pump();
    }
    // A click that is never the second of a double click.
    static void ClickAt(int x, int y)
    {
        Platform::Headless::AdvanceClock(static_cast<int>(Platform::kDoubleClickMs) + 1);
        MoveTo(x, y);
        Button(true);
        Button(false);
    }
    // Presses at from, moves to to in steps of a few pixels, releases there.
    static void Drag(int fromX, int fromY, int toX, int toY)
    {
        Platform::Headless::AdvanceClock(static_cast<int>(Platform::kDoubleClickMs) + 1);
        MoveTo(fromX, fromY);
        Button(true);
        constexpr int kSteps = 10;
        for (int step = 1; step <= kSteps; ++step)
            MoveTo(fromX + (toX - fromX) * step / kSteps, fromY + (toY - fromY) * step / kSteps);
        Button(false);
    }
    // The virtual clock moves on in steps of the skin's timer grid (10 ms), each served, as the
    // timers of a running GUI thread are.
    static void PassTime(int ms)
    {
        for (int passed = 0; passed < ms; passed += 10)
        {
            Platform::Headless::AdvanceClock(10);
            Platform::Headless::Pump();
        }
    }
    static void Notch(int delta)
    {
        Platform::Headless::Wheel(delta);
        Platform::Headless::Pump();
    }
    // A character key as a run loop sees it: the key down, its character, the key up.
    static void TypeCharacter(unsigned key, char character)
    {
        const unsigned scan = Platform::MapVirtualKeyToScanCode(key);
        Platform::Headless::Key(key, scan, true);
        Platform::Headless::Pump();
        Platform::PostMessage(Platform::GetFocus(), Platform::Msg::Char,
                              static_cast<Platform::WParam>(character), 1);
        Platform::Headless::Pump();
        Platform::Headless::Key(key, scan, false);
        Platform::Headless::Pump();
    }
    static void Tap(unsigned key)
    {
        const unsigned scan = Platform::MapVirtualKeyToScanCode(key);
        Platform::Headless::Key(key, scan, true);
        Platform::Headless::Pump();
        Platform::Headless::Key(key, scan, false);
        Platform::Headless::Pump();
    }

    // Closes the skin for the next case; the window stays.
    void Reopen()
    {
        widget.Close();
        Platform::Headless::Pump();
    }

    // The loading report of the next loads, written to a file of the test's own.
    [[nodiscard]] std::string ReportPath() const
    {
        return (std::filesystem::temp_directory_path() /
                ("skin-controls-report-" + std::to_string(::getpid()) + ".txt"))
            .string();
    }
    [[nodiscard]] std::string ReadReport() const
    {
        std::ifstream in(ReportPath());
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    static constexpr int kWindowLeft = 10;
    static constexpr int kWindowTop = 10;

    // Destroyed after the window, whose content it is.
    CGUISkinWidget widget;
    CControlsTestWindow window;
};

// A drag up the knob moves the parameter by the share of its pixel range; ".capturing" is 1
// during the gesture only, ".value" follows the position, and the skin's gesture begins before
// the control's values change and ends after them.
TEST_F(SkinControlsEndToEndTest, AKnobDragMovesItsParameterInsideTheSkinsGesture)
{
    ASSERT_TRUE(
        Open(ControlsSkin("<INVISIBLE_PARAM_KNOB id='knob' param_id='gain' width='60' height='60' "
                          "pixel_range='100'/>"
                          "<PARAM_TEXT param_id='knob.value' width='10' height='10'/>"
                          "<PARAM_TEXT param_id='knob.capturing' width='10' height='10'/>")));
    ISkinModel::Param* const value = Find("knob.value");
    ISkinModel::ConstParam* const capturing = FindConst("knob.capturing");
    ASSERT_NE(value, nullptr);
    ASSERT_NE(capturing, nullptr);

    std::vector<std::string> journal;
    CControlsJournalEntry skinBegin(journal, "skin begin");
    CControlsJournalEntry skinEnd(journal, "skin end");
    CControlsJournalEntry capturingChanged(journal, "capturing");
    CControlsJournalEntry valueChanged(journal, "value");
    widget.GetSkinData().GetBeginCaptureEvent().AddListener(skinBegin);
    widget.GetSkinData().GetEndCaptureEvent().AddListener(skinEnd);
    capturing->GetValueChangedEvent().AddListener(capturingChanged);
    value->GetValueChangedEvent().AddListener(valueChanged);

    double capturingDuringDrag = -1.0;
    Platform::Headless::AdvanceClock(static_cast<int>(Platform::kDoubleClickMs) + 1);
    MoveTo(30, 40);
    Button(true);
    for (int y = 35; y >= 10; y -= 5)
        MoveTo(30, y);
    capturingDuringDrag = capturing->GetValue();
    Button(false);

    EXPECT_EQ(capturingDuringDrag, 1.0);
    EXPECT_EQ(capturing->GetValue(), 0.0);
    EXPECT_NEAR(ValueOf("gain"), 3.0, 0.01);
    EXPECT_NEAR(value->GetValue(), 0.3, 0.001);
    // The skin's gesture encloses every change the drag made to the control's values.
    ASSERT_GE(journal.size(), 5u);
    EXPECT_EQ(journal.front(), "skin begin");
    EXPECT_EQ(journal.back(), "skin end");
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "skin begin"), 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "skin end"), 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "capturing"), 2);
    EXPECT_GE(std::count(journal.begin(), journal.end(), "value"), 1);

    // Written through ".value", the parameter follows.
    value->SetValue(0.5);
    EXPECT_NEAR(ValueOf("gain"), 5.0, 0.01);

    value->GetValueChangedEvent().RemoveListener(valueChanged);
    capturing->GetValueChangedEvent().RemoveListener(capturingChanged);
    widget.GetSkinData().GetBeginCaptureEvent().RemoveListener(skinBegin);
    widget.GetSkinData().GetEndCaptureEvent().RemoveListener(skinEnd);
}

// Each wheel notch moves the knob and keeps a gesture open until a whole quiet delay has passed
// after the last notch, on the virtual clock; "0" ends it at once. Only "true" reverses the wheel.
TEST_F(SkinControlsEndToEndTest, WheelNotchesEndTheirGestureAfterTheDelay)
{
    const struct
    {
        const char* attributes;
        int delayMs;
        double direction;
    } kCases[] = {
        {"", 200, 1.0},
        {"mouse_wheel_end_capture_delay_ms='50'", 50, 1.0},
        {"mouse_wheel_end_capture_delay_ms='0'", 0, 1.0},
        {"reverse_mouse_wheel='true'", 200, -1.0},
        {"reverse_mouse_wheel='1'", 200, 1.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.attributes);
        ASSERT_TRUE(Open(ControlsSkin(std::string("<INVISIBLE_PARAM_KNOB id='knob' "
                                                  "param_id='gain' width='60' height='60' ") +
                                      c.attributes +
                                      "/><PARAM_TEXT param_id='knob.capturing' width='10' "
                                      "height='10'/>")));
        Find("gain")->SetValue(5.0);
        // The wheel turns the window that has the focus.
        (void)Platform::SetFocus(widget.GetNativeHandle());
        MoveTo(30, 30);
        Notch(120);
        const double afterFirst = ValueOf("gain");
        EXPECT_GT((afterFirst - 5.0) * c.direction, 0.0);
        if (c.delayMs == 0)
        {
            EXPECT_EQ(ValueOf("knob.capturing"), 0.0);
        }
        else
        {
            EXPECT_EQ(ValueOf("knob.capturing"), 1.0);
            // A second notch before the delay keeps the gesture open for a whole quiet delay
            // after it; the gesture then ends at the timer's next tick, a period at most later.
            PassTime(c.delayMs - 10);
            Notch(120);
            EXPECT_GT((ValueOf("gain") - afterFirst) * c.direction, 0.0);
            PassTime(c.delayMs - 10);
            EXPECT_EQ(ValueOf("knob.capturing"), 1.0);
            PassTime(c.delayMs + 20);
            EXPECT_EQ(ValueOf("knob.capturing"), 0.0);
        }
        Reopen();
    }
}

// Clicks, drags and keys on each kind of control reach its parameter.
TEST_F(SkinControlsEndToEndTest, EachControlChangesTheModel)
{
    const struct
    {
        const char* what;
        const char* content;
        void (*gesture)();
        const char* param;
        double low;
        double high;
    } kCases[] = {
        {"pad x, where the drag ends",
         "<XY_PARAM_PAD x_param_id='x' y_param_id='y' width='100' height='100'/>",
         [] { Drag(50, 50, 80, 20); }, "x", 80.0 / 99.0 - 0.01, 80.0 / 99.0 + 0.01},
        {"pad y, upwards", "<XY_PARAM_PAD x_param_id='x' y_param_id='y' width='100' height='100'/>",
         [] { Drag(50, 50, 80, 20); }, "y", 79.0 / 99.0 - 0.01, 79.0 / 99.0 + 0.01},
        {"button, twice", "<INVISIBLE_PARAM_BUTTON param_id='mode' width='40' height='40'/>",
         []
         {
             ClickAt(20, 20);
             ClickAt(20, 20);
         },
         "mode", 2.0, 2.0},
        {"knob, a click then a key",
         "<INVISIBLE_PARAM_KNOB param_id='gain' width='40' height='40'/>",
         []
         {
             ClickAt(20, 20);
             Tap(Platform::Vk::Up);
         },
         "gain", 0.01, 1.0},
        // The press puts the thumb under the pointer and the drag takes it along.
        {"slider, dragged to six tenths of its range",
         "<INVISIBLE_PARAM_SLIDER param_id='gain' orientation='horizontal' width='100' "
         "height='20' pixel_range='100'/>",
         [] { Drag(10, 10, 60, 10); }, "gain", 5.9, 6.1},
        {"text control, dragged up", "<PARAM_TEXT_CONTROL param_id='gain' width='60' height='20'/>",
         [] { Drag(30, 10, 30, 0); }, "gain", 0.01, 10.0},
        {"system check box",
         "<SYSTEM_PARAM_CHECKBOX param_id='on' text='On' width='60' height='20'/>",
         [] { ClickAt(8, 10); }, "on", 1.0, 1.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Open(ControlsSkin(c.content)));
        c.gesture();
        const double value = ValueOf(c.param);
        EXPECT_GE(value, c.low);
        EXPECT_LE(value, c.high);
        Reopen();
    }
}

// A toggle switch is on while held down and off again once let go.
TEST_F(SkinControlsEndToEndTest, AToggleSwitchIsOnWhileHeld)
{
    ASSERT_TRUE(Open(ControlsSkin(
        "<INVISIBLE_PARAM_TOGGLE_SWITCH id='switch' param_id='on' width='40' height='40'/>"
        "<PARAM_TEXT param_id='switch.pushed' width='10' height='10'/>")));
    MoveTo(20, 20);
    Button(true);
    EXPECT_EQ(ValueOf("on"), 1.0);
    EXPECT_EQ(ValueOf("switch.pushed"), 1.0);
    Button(false);
    EXPECT_EQ(ValueOf("on"), 0.0);
    EXPECT_EQ(ValueOf("switch.pushed"), 0.0);
}

// A control left unbound or bound to a value of another kind fails the load with its message
// in the loading report, beside a control bound as it should be; the skin widget then holds no
// skin.
TEST_F(SkinControlsEndToEndTest, AKnobWithoutParameterOrBoundToAStringFailsTheLoad)
{
    const struct
    {
        const char* what;
        const char* knob;
        const char* message;
    } kCases[] = {
        {"no param_id", "<INVISIBLE_PARAM_KNOB width='10' height='10'/>",
         ": Unknown identifier (object does not exist)."},
        {"a string", "<INVISIBLE_PARAM_KNOB param_id='label' width='10' height='10'/>",
         "label: Unknown parameter identifier"},
    };
    widget.SetShowMessages(false);
    widget.SetLogFilePath(ReportPath().c_str());
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(ReportPath());
        const std::string skin =
            ControlsSkin(std::string(c.knob) + "<INVISIBLE_PARAM_KNOB id='bound' param_id='gain' "
                                               "width='10' height='10'/>");
        EXPECT_FALSE(widget.Load(skin.c_str(), 1.0, false));
        EXPECT_FALSE(widget.IsLoaded());
        const std::string report = ReadReport();
        EXPECT_NE(report.find(c.message), std::string::npos) << report;
        widget.Close();
    }
    std::filesystem::remove(ReportPath());
}

// The tip windows open on the desktop, in z-order, each as whether it is drawn as a balloon.
std::vector<bool> TipWindowsOnTheDesktop()
{
    std::vector<bool> balloons;
    for (Platform::WindowHandle window =
             Platform::GetWindow(Platform::GetDesktopWindow(), Platform::Gw::Child);
         window != Platform::kNoWindow;
         window = Platform::GetWindow(window, Platform::Gw::HwndNext))
    {
        if (Platform::GetClassName(window) != Platform::kTooltipClass)
            continue;
        const auto style =
            static_cast<std::uint32_t>(Platform::GetWindowLongPtr(window, Platform::Gwlp::Style));
        balloons.push_back((style & Platform::Tts::Balloon) != 0);
    }
    return balloons;
}

// A parameter tooltip of its own opens a tip window of its own, a balloon only for the exact
// word "balloon".
TEST_F(SkinControlsEndToEndTest, OnlyTheExactWordBalloonMakesABalloonTip)
{
    const struct
    {
        const char* style;
        bool isBalloon;
    } kCases[] = {
        {"balloon", true},
        {"Balloon", false},
        {"standard", false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.style);
        ASSERT_TRUE(Open(ControlsSkin(std::string("<WIDGET width='40' height='40'>"
                                                  "<PARAM_TOOLTIP param_id='gain' shared='false' "
                                                  "tip_style='") +
                                      c.style + "'/></WIDGET>")));
        const std::vector<bool> expected{c.isBalloon};
        EXPECT_EQ(TipWindowsOnTheDesktop(), expected);
        Reopen();
    }
}

// Two parameter tooltips of one widget, windowless or windowed, share its tip window; one that
// is not shared opens its own.
TEST_F(SkinControlsEndToEndTest, TooltipsOfOneWidgetShareATipWindowUnlessTold)
{
    const struct
    {
        const char* widget;
        const char* second;
        size_t windows;
    } kCases[] = {
        {"WIDGET", "<PARAM_TOOLTIP param_id='gain'/>", 1},
        {"WIDGET", "<PARAM_TOOLTIP param_id='gain' shared='false'/>", 2},
        {"VIEW_3D", "<TOOLTIP text='view'/>", 1},
        {"VIEW_3D", "<TOOLTIP text='view' shared='false'/>", 2},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::string(c.widget) + " " + c.second);
        ASSERT_TRUE(Open(ControlsSkin(std::string("<") + c.widget +
                                      " width='40' height='40'><PARAM_TOOLTIP param_id='gain'/>" +
                                      c.second + "</" + c.widget + ">")));
        EXPECT_EQ(TipWindowsOnTheDesktop().size(), c.windows);
        Reopen();
    }
}

// A click on an action button shows the popup its action names; the item chosen there, shown
// with its action's name, runs that action: the popup of another menu, whose choice is
// cancelled.
TEST_F(SkinControlsEndToEndTest, AnActionButtonAndAChosenMenuItemRunTheirActions)
{
    std::vector<std::vector<std::string>> shown;
    Platform::Headless::SetMenuChooser(
        [&shown](const Platform::CMenuRequest& request)
        {
            std::vector<std::string> labels;
            for (const Platform::CMenuItemView& item : request.items)
                labels.push_back(item.text);
            shown.push_back(labels);
            return labels.size() == 2
                       ? Platform::Headless::FindMenuChoice(request.items, {"Second"})
                       : Platform::MenuChoice{};
        });
    const char* const kButtons[] = {
        "<INVISIBLE_ACTION_BUTTON action_id='first.Popup' width='40' height='40'/>",
        "<SYSTEM_ACTION_BUTTON action_id='first.Popup' text='Open' width='40' height='40'/>",
    };
    for (const char* button : kButtons)
    {
        SCOPED_TRACE(button);
        shown.clear();
        ASSERT_TRUE(Open(ControlsSkin(
            std::string(button) +
            "<POPUP_MENU id='first'><MENU_ITEM action_id='second.Popup'/>"
            "<MENU_ITEM name='Nothing'/></POPUP_MENU>"
            "<POPUP_MENU id='second' name='Second'><MENU_ITEM name='Inner'/></POPUP_MENU>")));
        ClickAt(20, 20);
        const std::vector<std::vector<std::string>> expected{{"Second", "Nothing"}, {"Inner"}};
        EXPECT_EQ(shown, expected);
        Reopen();
    }
    Platform::Headless::SetMenuChooser(nullptr);
}

// A menu button's default keys govern Enter, which opens its menu; "+", "-", the arrows and "d"
// step and reset its parameter whatever they say.
TEST_F(SkinControlsEndToEndTest, AMenuButtonsDefaultKeysGovernEnterAndNotItsSteppingKeys)
{
    int menusShown = 0;
    Platform::Headless::SetMenuChooser(
        [&menusShown](const Platform::CMenuRequest&)
        {
            ++menusShown;
            return Platform::MenuChoice{};
        });
    const struct
    {
        const char* keys;
        int menusAfterEnter;
    } kCases[] = {{"", 2}, {" default_keys_enabled='false'", 1}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.keys);
        menusShown = 0;
        ASSERT_TRUE(Open(ControlsSkin(std::string("<INVISIBLE_PARAM_MENU_BUTTON param_id='mode' "
                                                  "width='40' height='40'") +
                                      c.keys + "/>")));
        // The click opens the menu (dismissed) and leaves the focus on the button.
        ClickAt(20, 20);
        EXPECT_EQ(menusShown, 1);
        Tap(Platform::Vk::Return);
        EXPECT_EQ(menusShown, c.menusAfterEnter);
        TypeCharacter(Platform::Vk::OemPlus, '+');
        EXPECT_EQ(ValueOf("mode"), 1.0);
        Tap(Platform::Vk::Down);
        EXPECT_EQ(ValueOf("mode"), 2.0);
        TypeCharacter('D', 'd');
        EXPECT_EQ(ValueOf("mode"), 0.0);
        Reopen();
    }
    Platform::Headless::SetMenuChooser(nullptr);
}

// The first window of the class in the tree under root (root included), depth first.
Platform::WindowHandle ControlsWindowOfClass(Platform::WindowHandle root, const char* className)
{
    if (root == Platform::kNoWindow)
        return Platform::kNoWindow;
    if (Platform::GetClassName(root) == className)
        return root;
    for (Platform::WindowHandle child = Platform::GetWindow(root, Platform::Gw::Child);
         child != Platform::kNoWindow; child = Platform::GetWindow(child, Platform::Gw::HwndNext))
    {
        const Platform::WindowHandle found = ControlsWindowOfClass(child, className);
        if (found != Platform::kNoWindow)
            return found;
    }
    return Platform::kNoWindow;
}

// The texts of a combo box's entries.
std::vector<std::string> ControlsComboBoxEntries(Platform::WindowHandle comboBox)
{
    std::vector<std::string> entries;
    const auto count = Platform::SendMessage(comboBox, Platform::Cb::GetCount, 0, 0);
    for (Platform::WParam i = 0; i < static_cast<Platform::WParam>(count); ++i)
    {
        const auto length = Platform::SendMessage(comboBox, Platform::Cb::GetLbTextLen, i, 0);
        std::string text(static_cast<std::size_t>(length) + 1, '\0');
        Platform::SendMessage(comboBox, Platform::Cb::GetLbText, i,
                              reinterpret_cast<Platform::LParam>(text.data()));
        text.resize(static_cast<std::size_t>(length));
        entries.push_back(text);
    }
    return entries;
}

// The drop-down list holds one entry per step of its parameter, written in the skin's text
// format; its selection follows the parameter, and a pick from its open list moves the parameter
// inside one gesture of the skin.
TEST_F(SkinControlsEndToEndTest, ADropDownListPickMovesItsParameter)
{
    ASSERT_TRUE(Open(ControlsSkin("<SYSTEM_PARAM_DROPDOWN_LIST param_id='mode' "
                                  "content='{value} st' width='80' height='20'/>")));
    const Platform::WindowHandle list =
        ControlsWindowOfClass(window.GetNativeHandle(), Platform::kComboBoxClass);
    ASSERT_NE(list, Platform::kNoWindow);
    const std::vector<std::string> entries = ControlsComboBoxEntries(list);
    ASSERT_EQ(entries.size(), 4u);
    for (const std::string& entry : entries)
    {
        ASSERT_GE(entry.size(), 3u) << entry;
        EXPECT_EQ(entry.substr(entry.size() - 3), " st") << entry;
    }
    EXPECT_NE(entries[0], entries[3]);

    Find("mode")->SetValue(2.0);
    Platform::Headless::Pump();
    EXPECT_EQ(Platform::Headless::GetControlSnapshot(list).selectedEntry, 2);

    std::vector<std::string> journal;
    CControlsJournalEntry skinBegin(journal, "skin begin");
    CControlsJournalEntry skinEnd(journal, "skin end");
    widget.GetSkinData().GetBeginCaptureEvent().AddListener(skinBegin);
    widget.GetSkinData().GetEndCaptureEvent().AddListener(skinEnd);
    Platform::Headless::Click(list);
    Platform::Headless::Pump();
    ASSERT_TRUE(Platform::Headless::GetControlSnapshot(list).isListOpen);
    Platform::Headless::ClickListEntry(list, 1);
    Platform::Headless::Pump();
    EXPECT_EQ(ValueOf("mode"), 1.0);
    EXPECT_EQ(journal, (std::vector<std::string>{"skin begin", "skin end"}));
    widget.GetSkinData().GetBeginCaptureEvent().RemoveListener(skinBegin);
    widget.GetSkinData().GetEndCaptureEvent().RemoveListener(skinEnd);
}

// The size of the font a native control draws with; 0 without one.
int ControlsFontSizeOf(Platform::WindowHandle control)
{
    const auto handle = static_cast<Platform::GdiHandle>(
        Platform::SendMessage(control, Platform::Msg::GetFont, 0, 0));
    if (handle == Platform::kNoGdiObject)
        return 0;
    Graphics::CFont font(handle);
    const int size = font.GetDescription().GetSize();
    // The control keeps its font.
    static_cast<void>(font.Detach());
    return size;
}

// Given the same font attributes, the drop-down list draws with the skin's font while the check
// box keeps the native control's own.
TEST_F(SkinControlsEndToEndTest, TheCheckBoxKeepsItsOwnFont)
{
    ASSERT_TRUE(Open(ControlsSkin(
        "<ROW><SYSTEM_PARAM_CHECKBOX param_id='on' text='On' font_size='31' width='60' "
        "height='20'/><SYSTEM_PARAM_DROPDOWN_LIST param_id='mode' font_size='31' width='80' "
        "height='20'/></ROW>")));
    const Platform::WindowHandle box =
        ControlsWindowOfClass(window.GetNativeHandle(), Platform::kButtonClass);
    const Platform::WindowHandle list =
        ControlsWindowOfClass(window.GetNativeHandle(), Platform::kComboBoxClass);
    ASSERT_NE(box, Platform::kNoWindow);
    ASSERT_NE(list, Platform::kNoWindow);
    const int defaultSize = Graphics::GetDefaultFontDescription().GetSize();
    ASSERT_NE(defaultSize, 31);
    EXPECT_EQ(ControlsFontSizeOf(list), 31);
    EXPECT_EQ(ControlsFontSizeOf(box), defaultSize);
}

// The visible top-level windows on the desktop other than the test's window and tip windows.
int ControlsOtherVisibleWindows(Platform::WindowHandle own)
{
    int count = 0;
    for (Platform::WindowHandle each =
             Platform::GetWindow(Platform::GetDesktopWindow(), Platform::Gw::Child);
         each != Platform::kNoWindow; each = Platform::GetWindow(each, Platform::Gw::HwndNext))
    {
        if (each != own && Platform::IsWindowVisible(each) &&
            Platform::GetClassName(each) != Platform::kTooltipClass)
            ++count;
    }
    return count;
}

// A click pad opens the fine-edit dialog of its z axis on a double click or the "e" key; without
// "z_param_id" its z axis is off for its mouse and its keys, and neither opens anything.
TEST_F(SkinControlsEndToEndTest, AClickPadWithoutZOpensNoFineEditDialog)
{
    const struct
    {
        const char* what;
        const char* zAttribute;
        void (*gesture)();
        int dialogs;
    } kCases[] = {
        {"double click with z", "z_param_id='gain'",
         []
         {
             ClickAt(30, 30);
             Button(true);
             Button(false);
         },
         1},
        {"double click without z", "",
         []
         {
             ClickAt(30, 30);
             Button(true);
             Button(false);
         },
         0},
        {"key e with z", "z_param_id='gain'",
         []
         {
             ClickAt(30, 30);
             TypeCharacter('E', 'e');
         },
         1},
        {"key e without z", "",
         []
         {
             ClickAt(30, 30);
             TypeCharacter('E', 'e');
         },
         0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Open(ControlsSkin(
            std::string("<XYZ_PARAM_CLICK_PAD x_param_id='x' y_param_id='y' ") + c.zAttribute +
            " width='60' height='60'/>")));
        c.gesture();
        EXPECT_EQ(ControlsOtherVisibleWindows(window.GetNativeHandle()), c.dialogs);
        Reopen();
    }
}

// Keys reach toggle switches and pads once a click has given them the focus: a switch is on while
// its key is held and off once the key is let go; a pad's arrow keys move its x and y.
TEST_F(SkinControlsEndToEndTest, KeysOnSwitchesAndPadsChangeTheModel)
{
    for (const char* key : {"return", "up"})
    {
        SCOPED_TRACE(key);
        ASSERT_TRUE(Open(ControlsSkin(
            "<INVISIBLE_PARAM_TOGGLE_SWITCH param_id='on' width='40' height='40'/>")));
        ClickAt(20, 20);
        ASSERT_EQ(ValueOf("on"), 0.0);
        const unsigned virtualKey =
            std::string(key) == "return" ? Platform::Vk::Return : Platform::Vk::Up;
        const unsigned scan = Platform::MapVirtualKeyToScanCode(virtualKey);
        Platform::Headless::Key(virtualKey, scan, true);
        Platform::Headless::Pump();
        EXPECT_EQ(ValueOf("on"), 1.0);
        Platform::Headless::Key(virtualKey, scan, false);
        Platform::Headless::Pump();
        EXPECT_EQ(ValueOf("on"), 0.0);
        Reopen();
    }

    for (const char* pad : {"XYZ_PARAM_CLICK_PAD", "XYZ_PARAM_SCRATCH_PAD"})
    {
        SCOPED_TRACE(pad);
        ASSERT_TRUE(Open(ControlsSkin(std::string("<") + pad +
                                      " x_param_id='x' y_param_id='y' z_param_id='gain' "
                                      "width='100' height='100'/>")));
        ClickAt(50, 50);
        Find("x")->SetValue(0.5);
        Find("y")->SetValue(0.5);
        Tap(Platform::Vk::Right);
        Tap(Platform::Vk::Right);
        Tap(Platform::Vk::Down);
        EXPECT_GT(ValueOf("x"), 0.5);
        EXPECT_LT(ValueOf("y"), 0.5);
        Tap(Platform::Vk::Left);
        Tap(Platform::Vk::Left);
        Tap(Platform::Vk::Left);
        EXPECT_LT(ValueOf("x"), 0.5);
        Reopen();
    }
}

} // namespace
} // namespace Mirren::AppEngine
