// The editor's MIDI set-up on the headless desktop, menus answered by the scripted chooser: the
// learn items of the parameter and trigger menus, the automation item, the uses-global choice
// turned off by any learn, automation toggle or set-up edit, the control set-up actions a skin
// build makes, the navigation triggers' set-up windows in the presets menu, and the
// program-change items.
#include "Mirren/Audio/PluginGUI/AudioPluginSkinGUIMIDISetup.h"

#include "Mirren/Audio/Plugin/MIDIActionTriggerSetting.h"
#include "Mirren/Audio/Plugin/MIDICCMessage.h"
#include "Mirren/Audio/Plugin/MIDIController.h"
#include "Mirren/Audio/Plugin/TransportControl.h"
#include "Mirren/Audio/Plugin/TransportMIDISettings.h"
#include "Mirren/Audio/PluginGUI/ConstMIDICCMessageTimerProxy.h"
#include "Mirren/Audio/PluginGUI/GUIActionTriggerSetupDialog.h"
#include "Mirren/Audio/PluginGUI/GUIControlSetupDialog.h"
#include "Mirren/Audio/PluginGUI/PluginSkinEditorActions.h"
#include "Mirren/Core/Value.h"
#include "Mirren/Core/ValueEquals.h"
#include "Mirren/DataModel/Action.h"
#include "Platform/Focus.h"
#include "Platform/Headless/Desktop.h"
#include "Platform/Headless/Dialogs.h"
#include "Platform/Headless/Input.h"
#include "Platform/Mouse.h"
#include "Platform/Window.h"
#include "Platform/WindowTree.h"

#include "tests/Mirren/Audio/PluginGUI/EngineControlDouble.h"
#include "tests/Mirren/Audio/PluginGUI/MenuViewTestSupport.h"
#include "tests/Mirren/Audio/PluginGUI/SkinGUITestSupport.h"
#include "tests/Mirren/DataModel/SkinModelDoubles.h"
#include "tests/Support/TestFonts.h"
#include "tests/Support/TranslatedKeys.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Mirren::Audio::Plugin
{
namespace
{

using CMIDISetupFlag = Core::TValue<bool, Core::CEventProvider, Core::DefaultEqualFunctor<bool>>;
using CMIDISetupNumber = Core::TValue<int, Core::CEventProvider, Core::DefaultEqualFunctor<int>>;
using CMIDISetupLines = std::vector<std::string>;
using DataModel::Testing::CExposureDouble;

// A host transport whose MIDI control the test chooses: with or without its switches and
// triggers.
class CMIDISetupTransport final : public ITransportControl, public ITransportMIDISettings
{
public:
    bool IsPlaying() const override { return false; }
    void SetPlaying(bool) override {}
    Core::IEventProvider& GetPlayingChangedEvent() override { return event; }
    bool IsRecording() const override { return false; }
    void SetRecording(bool) override {}
    Core::IEventProvider& GetRecordingChangedEvent() override { return event; }
    std::int64_t GetPosition() const override { return 0; }
    void SetPosition(std::int64_t) override {}
    double GetTempo() const override { return 120.0; }
    void SetTempo(double) override {}
    Core::IEventProvider& GetTempoChangedEvent() override { return event; }
    int GetTimeSignatureTop() const override { return 4; }
    void SetTimeSignatureTop(int) override {}
    int GetTimeSignatureBottom() const override { return 4; }
    void SetTimeSignatureBottom(int) override {}
    Core::IEventProvider& GetTimeSignatureChangedEvent() override { return event; }
    bool IsRecordOnPlay() const override { return false; }
    void SetRecordOnPlay(bool) override {}
    Core::IEventProvider& GetRecordOnPlayChangedEvent() override { return event; }

    IMIDICCSetting* GetPlayControlSetting() override { return hasSwitches ? &play : nullptr; }
    IMIDICCSetting* GetRecordControlSetting() override { return hasSwitches ? &record : nullptr; }
    IMIDIActionTriggerSetting* GetRewindTrigger() override { return hasTriggers ? &rewind : nullptr; }
    IMIDIActionTriggerSetting* GetTapTempoTrigger() override
    {
        return hasTriggers ? &tapTempo : nullptr;
    }

    bool hasSwitches = true;
    bool hasTriggers = true;
    CMIDICCSetting play;
    CMIDICCSetting record;
    CMIDIActionTriggerSetting rewind;
    CMIDIActionTriggerSetting tapTempo;

private:
    Core::CEventProvider event;
};

class AudioPluginSkinGUIMIDISetupTest : public Testing::CSkinGUIFixture
{
protected:
    void SetUp() override
    {
        CSkinGUIFixture::SetUp();
        ASSERT_TRUE(Corvex::Testing::UseTestFonts());
        plugin->params.Param(0).GetWritableInfo().SetName("Gain");
        outputs = std::make_unique<Testing::CSkinGUITestOutputs>(plugin->params);
        plugin->connections.outputParameters = outputs.get();
        plugin->connections.midiController = &midi;
        plugin->connections.inputUsesGlobalSettings = &inputUsesGlobal;
        plugin->connections.outputUsesGlobalSettings = &outputUsesGlobal;
        plugin->connections.audioEngineControl = &engine;
    }
    void TearDown() override
    {
        Platform::Headless::SetMenuChooser(nullptr);
        CSkinGUIFixture::TearDown();
    }

    // Connects the plug-in as it stands, opens the editor and makes the control set-up actions
    // of a skin that names names.
    std::vector<CAudioPluginSkinGUI::CNamedSetupAction> Make(
        const std::vector<const char*>& names)
    {
        gui.SetConnections(&plugin->connections);
        if (gui.GetNativeHandle() == Platform::kNoWindow)
        {
            EXPECT_TRUE(OpenInHost());
        }
        return gui.MakeControlSetupActions(CExposureDouble(names));
    }
    // The one action made for name; an action that does nothing when none was made.
    DataModel::Objects::IConstAction& MakeOne(const char* name)
    {
        made = Make({name});
        EXPECT_EQ(made.size(), 1u);
        return made.empty() ? nothing : *made.front().second;
    }
    // Runs an action that shows a menu and answers with the labels given (none: cancel); the
    // lines of what was shown.
    static CMIDISetupLines RunMenu(Core::ICommand& action,
                                   const std::vector<std::string>& choice = {})
    {
        CMIDISetupLines lines;
        Platform::Headless::SetMenuChooser([&](const Platform::CMenuRequest& request) {
            Testing::DescribeMenuItems(request.items, "", lines);
            return choice.empty() ? Platform::MenuChoice{}
                                  : Platform::Headless::FindMenuChoice(request.items, choice);
        });
        action.Execute();
        Platform::Headless::SetMenuChooser(nullptr);
        Platform::Headless::Pump();
        return lines;
    }
    // A controller message from the plug-in, seen by the GUI at the next tick of the editor's
    // message proxy.
    void SendController(int channel, int number)
    {
        dynamic_cast<CMIDICCMessage&>(midi.GetLastMessage()).Set({channel, number, 64}, false);
        Platform::Headless::AdvanceClock(CConstMIDICCMessageTimerProxy::kDefaultRefreshTimeMs);
        Platform::Headless::Pump();
    }
    // Clicks the leftmost native control of a set-up window's content (its first check box):
    // one gesture on it.
    static void ClickFirstControl(Platform::WindowHandle dialog)
    {
        const Platform::WindowHandle content = Platform::GetWindow(dialog, Platform::Gw::Child);
        Platform::WindowHandle leftmost = Platform::kNoWindow;
        Platform::CRect rect{};
        for (Platform::WindowHandle child = Platform::GetWindow(content, Platform::Gw::Child);
             child != Platform::kNoWindow;
             child = Platform::GetWindow(child, Platform::Gw::HwndNext))
        {
            Platform::CRect place{};
            if (Platform::GetWindowRect(child, place) &&
                (leftmost == Platform::kNoWindow || place.left < rect.left))
            {
                leftmost = child;
                rect = place;
            }
        }
        ASSERT_NE(leftmost, Platform::kNoWindow);
        Platform::Headless::AdvanceClock(static_cast<int>(Platform::kDoubleClickMs) + 1);
        Platform::Headless::MouseMove((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        Corvex::Testing::PumpTranslatedKeys();
        Platform::Headless::MouseButton(Platform::Headless::EMouseButton::Left, true);
        Corvex::Testing::PumpTranslatedKeys();
        Platform::Headless::MouseButton(Platform::Headless::EMouseButton::Left, false);
        Corvex::Testing::PumpTranslatedKeys();
    }
    // The top-level windows whose title holds text.
    static std::vector<Platform::WindowHandle> FindWindows(const std::string& text)
    {
        std::vector<Platform::WindowHandle> found;
        for (Platform::WindowHandle window =
                 Platform::GetWindow(Platform::GetDesktopWindow(), Platform::Gw::Child);
             window != Platform::kNoWindow;
             window = Platform::GetWindow(window, Platform::Gw::HwndNext))
            if (Platform::GetWindowText(window).find(text) != std::string::npos &&
                Platform::IsWindowVisible(window))
                found.push_back(window);
        return found;
    }

    CMIDIController midi{4, 4};
    std::unique_ptr<Testing::CSkinGUITestOutputs> outputs;
    CMIDISetupFlag inputUsesGlobal{true};
    CMIDISetupFlag outputUsesGlobal{true};
    CMIDISetupTransport transport;
    Testing::CEngineControlDouble engine{&transport};
    std::vector<CAudioPluginSkinGUI::CNamedSetupAction> made;
    DataModel::Objects::CAction nothing{nullptr, false};
};

const CMIDISetupLines kMIDISetupInputMenu = {
    "MIDI Learn Once",   "MIDI Learn",          "MIDI Unlearn", "-", "Enable Automation (off)",
    "Control Settings...", "All Controls Settings..."};

// "MIDI Learn" while a continuous learn runs stops it; "MIDI Learn Once" then learns one message;
// "MIDI Unlearn" switches the control off.
TEST_F(AudioPluginSkinGUIMIDISetupTest, TheLearnItemsToggleTheirModeAndTickWhileLearning)
{
    IMIDICCSetting& setting = midi.GetInputSettings().GetAt(0);
    setting.SetMIDIEnabled(false);
    setting.SetAutomationEnabled(false);
    DataModel::Objects::IConstAction& menu = MakeOne("Show_dsp.input0_ControlSetup");

    EXPECT_EQ(RunMenu(menu, {"MIDI Learn"}), kMIDISetupInputMenu);
    EXPECT_TRUE(setting.IsMIDIEnabled());
    SendController(2, 21);
    EXPECT_EQ(setting.GetNumber(), 21);
    EXPECT_EQ(setting.GetChannel(), 2);
    SendController(3, 22);
    EXPECT_EQ(setting.GetNumber(), 22) << "a continuous learn goes on";

    CMIDISetupLines shown = RunMenu(menu, {"MIDI Learn"});
    ASSERT_EQ(shown.size(), kMIDISetupInputMenu.size());
    EXPECT_EQ(shown[0], "MIDI Learn Once");
    EXPECT_EQ(shown[1], "MIDI Learn [x]");
    SendController(4, 23);
    EXPECT_EQ(setting.GetNumber(), 22) << "choosing the running mode stopped the learn";

    shown = RunMenu(menu, {"MIDI Learn Once"});
    EXPECT_EQ(shown[0], "MIDI Learn Once");
    EXPECT_EQ(shown[1], "MIDI Learn");
    EXPECT_EQ(RunMenu(menu)[0], "MIDI Learn Once [x]");
    SendController(5, 24);
    EXPECT_EQ(setting.GetNumber(), 24);
    SendController(6, 25);
    EXPECT_EQ(setting.GetNumber(), 24) << "a once-mode learn stops after one message";
    EXPECT_EQ(RunMenu(menu)[0], "MIDI Learn Once");

    // A once-mode learn is ended by the continuous item, which then learns.
    static_cast<void>(RunMenu(menu, {"MIDI Learn Once"}));
    static_cast<void>(RunMenu(menu, {"MIDI Learn"}));
    EXPECT_EQ(RunMenu(menu)[1], "MIDI Learn [x]");
    static_cast<void>(RunMenu(menu, {"MIDI Unlearn"}));
    EXPECT_FALSE(setting.IsMIDIEnabled());
    SendController(7, 26);
    EXPECT_EQ(setting.GetNumber(), 24);
    EXPECT_EQ(RunMenu(menu), kMIDISetupInputMenu);
}

// Any learn, the automation toggle or an edit in the set-up window makes the side's settings the
// preset's own; opening a menu or a window alone does not.
TEST_F(AudioPluginSkinGUIMIDISetupTest, ALearnAnAutomationToggleOrAnEditStopsUsingTheGlobalSettings)
{
    const struct
    {
        const char* action;
        std::vector<std::string> choice;
        bool editsInWindow;
        bool isInputGlobal;
        bool isOutputGlobal;
        // Output 2's automation changes (its window's first check box is the automation one).
        bool togglesAutomation;
    } kCases[] = {
        {"Show_dsp.input1_ControlSetup", {}, false, true, true, false},
        {"Show_dsp.input1_ControlSetup", {"Control Settings..."}, false, true, true, false},
        {"Show_dsp.input1_ControlSetup", {"MIDI Learn Once"}, false, false, true, false},
        {"Show_dsp.input1_ControlSetup", {"MIDI Learn"}, false, false, true, false},
        {"Show_dsp.input1_ControlSetup", {"Control Settings..."}, true, false, true, false},
        {"Show_dsp.output2_ControlSetup", {"MIDI Learn"}, false, true, false, false},
        {"Show_dsp.output2_ControlSetup", {"Enable Automation Output"}, false, true, false, true},
        {"Show_dsp.output2_ControlSetup", {"Control Output Settings..."}, true, true, false, true},
        {"Show_dsp.output2_ControlSetup", {"MIDI Unlearn"}, false, true, true, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::string(c.action) + " " + (c.choice.empty() ? "" : c.choice.front()) +
                     (c.editsInWindow ? " and an edit" : ""));
        inputUsesGlobal.SetValue(true);
        outputUsesGlobal.SetValue(true);
        DataModel::Objects::IConstAction& menu = MakeOne(c.action);
        const bool wasAutomated = midi.GetOutputSettings().GetAt(2).IsAutomationEnabled();
        static_cast<void>(RunMenu(menu, c.choice));
        if (c.editsInWindow)
        {
            const std::vector<Platform::WindowHandle> shown = FindWindows("MIDI & Automation");
            ASSERT_EQ(shown.size(), 1u);
            ClickFirstControl(shown.front());
        }
        EXPECT_EQ(inputUsesGlobal.GetValue(), c.isInputGlobal);
        EXPECT_EQ(outputUsesGlobal.GetValue(), c.isOutputGlobal);
        EXPECT_EQ(midi.GetOutputSettings().GetAt(2).IsAutomationEnabled() != wasAutomated,
                  c.togglesAutomation);
    }
}

// The automation item by kind of menu: an input's shows its tick but is greyed, an output's can
// be chosen, the transport's switches have none; a trigger's menu ends with its set-up window.
TEST_F(AudioPluginSkinGUIMIDISetupTest, TheAutomationItemByKindOfMenu)
{
    midi.GetInputSettings().GetAt(0).SetAutomationEnabled(true);
    midi.GetOutputSettings().GetAt(1).SetAutomationEnabled(false);
    const struct
    {
        const char* action;
        CMIDISetupLines lines;
    } kCases[] = {
        {"Show_dsp.input0_ControlSetup",
         {"MIDI Learn Once", "MIDI Learn", "MIDI Unlearn", "-", "Enable Automation [x] (off)",
          "Control Settings...", "All Controls Settings..."}},
        {"Show_dsp.output1_ControlSetup",
         {"MIDI Learn Once", "MIDI Learn", "MIDI Unlearn", "-", "Enable Automation Output",
          "Control Output Settings...", "All Controls Output Settings..."}},
        {"Show_dsp.transport.playing_ControlSetup",
         {"MIDI Learn Once", "MIDI Learn", "MIDI Unlearn", "-", "Control Settings..."}},
        {"Show_dsp.transport.recording_ControlSetup",
         {"MIDI Learn Once", "MIDI Learn", "MIDI Unlearn", "-", "Control Settings..."}},
        {"Show_NextPreset_ControlSetup",
         {"MIDI Learn Once", "MIDI Learn", "MIDI Unlearn", "-", "Control Settings..."}},
        {"Show_TapTempo_ControlSetup",
         {"MIDI Learn Once", "MIDI Learn", "MIDI Unlearn", "-", "Control Settings..."}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.action);
        EXPECT_EQ(RunMenu(MakeOne(c.action)), c.lines);
    }
    // An input's automation item cannot be chosen.
    static_cast<void>(RunMenu(MakeOne("Show_dsp.input0_ControlSetup"), {"Enable Automation"}));
    EXPECT_TRUE(midi.GetInputSettings().GetAt(0).IsAutomationEnabled());
    EXPECT_TRUE(inputUsesGlobal.GetValue());
    // The transport's switches never leave the global settings.
    static_cast<void>(RunMenu(MakeOne("Show_dsp.transport.playing_ControlSetup"), {"MIDI Learn"}));
    EXPECT_TRUE(transport.play.IsMIDIEnabled());
    EXPECT_TRUE(inputUsesGlobal.GetValue());
}

// A trigger's menu learns into the trigger and shows its set-up window named after it.
TEST_F(AudioPluginSkinGUIMIDISetupTest, ATriggerMenuLearnsTheTriggerAndShowsItsWindow)
{
    IMIDIActionTriggerSetting& next = midi.GetNextPresetSetting();
    DataModel::Objects::IConstAction& menu = MakeOne("Show_NextPreset_ControlSetup");
    static_cast<void>(RunMenu(menu, {"MIDI Learn Once"}));
    EXPECT_TRUE(next.IsMIDIEnabled());
    SendController(9, 70);
    EXPECT_EQ(next.GetNumber(), 70);
    EXPECT_EQ(next.GetChannel(), 9);
    SendController(9, 71);
    EXPECT_EQ(next.GetNumber(), 70);
    EXPECT_TRUE(inputUsesGlobal.GetValue());

    Platform::Headless::MouseMove(150, 120);
    static_cast<void>(RunMenu(menu, {"Control Settings..."}));
    const std::vector<Platform::WindowHandle> shown = FindWindows("\"Next Preset\"");
    ASSERT_EQ(shown.size(), 1u);
    Platform::CRect place{};
    ASSERT_TRUE(Platform::GetWindowRect(shown.front(), place));
    EXPECT_EQ(place.left, 150);
    EXPECT_EQ(place.top, 120);

    static_cast<void>(RunMenu(menu, {"MIDI Unlearn"}));
    EXPECT_FALSE(next.IsMIDIEnabled());
}

// Which set-up actions a skin build makes, by the names the skin refers to and what the plug-in
// and its host have.
TEST_F(AudioPluginSkinGUIMIDISetupTest, TheControlSetupActionsFollowTheNamesAndThePlugin)
{
    const std::vector<const char*> kAllNames = {
        "Show_dsp.input0_ControlSetup",
        "Show_dsp.input3_ControlSetup",
        "Show_dsp.input4_ControlSetup",
        "Show_dsp.output0_ControlSetup",
        "Show_AllControls_Setup",
        "Show_NextPreset_ControlSetup",
        "Show_PreviousPreset_ControlSetup",
        "Show_TapTempo_ControlSetup",
        "Show_dsp.transport.Rewind_ControlSetup",
        "Show_dsp.transport.playing_ControlSetup",
        "Show_dsp.transport.recording_ControlSetup",
    };
    const auto names = [this](const std::vector<const char*>& asked) {
        std::vector<std::string> found;
        for (const auto& [name, action] : Make(asked))
            found.push_back(name.c_str());
        return found;
    };
    EXPECT_TRUE(names({}).empty());
    EXPECT_TRUE(names({"Show_dsp.input00_ControlSetup", "Show_dsp.input-1_ControlSetup"}).empty());
    // Input 4 does not exist; everything else is made in the order of publication.
    EXPECT_EQ(names(kAllNames),
              (std::vector<std::string>{
                  "Show_dsp.input0_ControlSetup", "Show_dsp.input3_ControlSetup",
                  "Show_dsp.output0_ControlSetup", "Show_AllControls_Setup",
                  "Show_NextPreset_ControlSetup", "Show_PreviousPreset_ControlSetup",
                  "Show_TapTempo_ControlSetup", "Show_dsp.transport.Rewind_ControlSetup",
                  "Show_dsp.transport.playing_ControlSetup",
                  "Show_dsp.transport.recording_ControlSetup"}));

    transport.hasTriggers = false;
    EXPECT_EQ(names({"Show_TapTempo_ControlSetup", "Show_dsp.transport.Rewind_ControlSetup",
                     "Show_dsp.transport.playing_ControlSetup"}),
              (std::vector<std::string>{"Show_dsp.transport.playing_ControlSetup"}));
    plugin->connections.audioEngineControl = nullptr;
    EXPECT_TRUE(names({"Show_dsp.transport.playing_ControlSetup"}).empty());

    // The plug-in's own parameters need its parameters and its MIDI control settings.
    plugin->connections.outputParameters = nullptr;
    EXPECT_EQ(names({"Show_dsp.input0_ControlSetup", "Show_dsp.output0_ControlSetup"}),
              (std::vector<std::string>{"Show_dsp.input0_ControlSetup"}));
    CMIDIController noInputs(0, 4);
    plugin->connections.midiController = &noInputs;
    EXPECT_TRUE(names({"Show_dsp.input0_ControlSetup"}).empty());

    plugin->connections.midiController = nullptr;
    EXPECT_TRUE(names(kAllNames).empty());
    EXPECT_EQ(gui.GetMIDIMessageProxy(), nullptr);
}

// A skin build publishes the set-up actions the skin names, with their companions, before
// "gui.Reload"; the next build replaces them.
TEST_F(AudioPluginSkinGUIMIDISetupTest, TheSkinModelHoldsTheSetUpActionsItNames)
{
    const std::vector<const char*> kNames = {
        "Show_dsp.input0_ControlSetup", "Show_dsp.input0_ControlSetup.enabled",
        "Show_NextPreset_ControlSetup", "gui.Reload", "gui.Reload.enabled"};
    const auto publish = [this, &kNames]() {
        gui.SetConnections(&plugin->connections);
        if (gui.GetNativeHandle() == Platform::kNoWindow)
        {
            EXPECT_TRUE(OpenInHost());
        }
        AppEngine::ISkinModel& model = Model();
        const CExposureDouble exposure(kNames);
        gui.GetEditorActions()->PublishActions(model, exposure);
        std::vector<std::string> found;
        for (const char* const name : kNames)
            if (model.GetObjects().GetObject(name) != nullptr)
                found.emplace_back(name);
        return found;
    };
    EXPECT_EQ(publish(), (std::vector<std::string>(kNames.begin(), kNames.end())));
    auto* const enabled = Model().GetObjects().GetTypedObject<AppEngine::ISkinModel::ConstParam>(
        "Show_dsp.input0_ControlSetup.enabled", false);
    ASSERT_NE(enabled, nullptr);
    EXPECT_EQ(enabled->GetValue(), 1.0);

    // The published action is the parameter's MIDI menu.
    auto* const menu = Model().GetObjects().GetTypedObject<DataModel::Objects::IConstAction>(
        "Show_dsp.input0_ControlSetup", false);
    ASSERT_NE(menu, nullptr);
    midi.GetInputSettings().GetAt(0).SetMIDIEnabled(false);
    static_cast<void>(RunMenu(*menu, {"MIDI Learn"}));
    EXPECT_TRUE(midi.GetInputSettings().GetAt(0).IsMIDIEnabled());
    EXPECT_FALSE(inputUsesGlobal.GetValue());

    plugin->connections.midiController = nullptr;
    gui.SetConnections(nullptr);
    EXPECT_TRUE(publish().empty());
}

TEST_F(AudioPluginSkinGUIMIDISetupTest, TheAllControlsActionHasItsOwnName)
{
    DataModel::Objects::IConstAction& all = MakeOne("Show_AllControls_Setup");
    ASSERT_NE(all.GetInfo(), nullptr);
    EXPECT_STREQ(all.GetInfo()->GetName(), "Control Settings Window...");
    DataModel::Objects::IConstAction& input = MakeOne("Show_dsp.input0_ControlSetup");
    EXPECT_TRUE(input.GetInfo() == nullptr || input.GetInfo()->GetName() == nullptr ||
                *input.GetInfo()->GetName() == '\0');
}

// A change of a setting reaches the skin through the editor's change notification, except for
// the triggers of the transport.
TEST_F(AudioPluginSkinGUIMIDISetupTest, SettingChangesNotifyTheSkinExceptTheTransportTriggers)
{
    made = Make({"Show_dsp.input0_ControlSetup", "Show_NextPreset_ControlSetup",
                 "Show_TapTempo_ControlSetup"});
    ASSERT_EQ(made.size(), 3u);
    AppEngine::CGUISkinWidget& widget = gui.GetGUISkinWidget();
    const auto changesAfter = [&widget](const std::function<void()>& change) {
        const int32_t before = widget.GetChangeCount();
        change();
        return widget.GetChangeCount() - before;
    };
    EXPECT_EQ(changesAfter([this] { midi.GetInputSettings().GetAt(0).SetNumber(99); }), 1);
    // The next preset trigger's menu and its set-up command of the presets menu both tell.
    EXPECT_EQ(changesAfter([this] { midi.GetNextPresetSetting().SetNumber(98); }), 2);
    EXPECT_EQ(changesAfter([this] { inputUsesGlobal.SetValue(!inputUsesGlobal.GetValue()); }), 1);
    EXPECT_EQ(changesAfter([this] { transport.tapTempo.SetNumber(97); }), 0);
    // The next build's actions replace these: a replaced action tells no more.
    made = Make({"Show_dsp.input0_ControlSetup"});
    EXPECT_EQ(changesAfter([this] { midi.GetInputSettings().GetAt(0).SetNumber(96); }), 1);
    EXPECT_EQ(changesAfter([this] { midi.GetNextPresetSetting().SetNumber(95); }), 1)
        << "the navigation set-up action listens while connected";
    gui.SetConnections(nullptr);
    EXPECT_EQ(changesAfter([this] { midi.GetNextPresetSetting().SetNumber(94); }), 0);
}

// The next skin build deletes the last build's actions, which ends their learns and closes their
// windows.
TEST_F(AudioPluginSkinGUIMIDISetupTest, TheNextBuildEndsTheLearnsAndWindowsOfTheLast)
{
    IMIDICCSetting& setting = midi.GetInputSettings().GetAt(0);
    DataModel::Objects::IConstAction& menu = MakeOne("Show_dsp.input0_ControlSetup");
    static_cast<void>(RunMenu(menu, {"MIDI Learn"}));
    static_cast<void>(RunMenu(menu, {"Control Settings..."}));
    ASSERT_EQ(FindWindows("\"Gain\"").size(), 1u);
    SendController(1, 10);
    ASSERT_EQ(setting.GetNumber(), 10);

    made = Make({"Show_dsp.input0_ControlSetup"});
    EXPECT_TRUE(FindWindows("\"Gain\"").empty());
    SendController(1, 11);
    EXPECT_EQ(setting.GetNumber(), 10);
}

// A menu is shown inside the skin's capture. A skin build while it is shown (a reload run by its
// modal loop) replaces the action only once the menu has done what was chosen.
TEST_F(AudioPluginSkinGUIMIDISetupTest, ABuildWhileAMenuIsShownWaitsForItsChoice)
{
    IMIDICCSetting& setting = midi.GetInputSettings().GetAt(0);
    setting.SetMIDIEnabled(false);
    made = Make({"Show_dsp.input0_ControlSetup"});
    ASSERT_EQ(made.size(), 1u);
    DataModel::Objects::IConstAction* const shown = made.front().second;
    bool wasCaptured = false;
    Platform::Headless::SetMenuChooser([&](const Platform::CMenuRequest& request) {
        wasCaptured = gui.GetGUISkinWidget().GetSkinData().IsCaptured();
        made = gui.MakeControlSetupActions(CExposureDouble({"Show_dsp.input0_ControlSetup"}));
        return Platform::Headless::FindMenuChoice(request.items, {"MIDI Learn"});
    });
    shown->Execute();
    Platform::Headless::SetMenuChooser(nullptr);
    EXPECT_TRUE(wasCaptured);
    EXPECT_FALSE(gui.GetGUISkinWidget().GetSkinData().IsCaptured());
    EXPECT_TRUE(setting.IsMIDIEnabled());
    SendController(1, 33);
    EXPECT_EQ(setting.GetNumber(), 33);

    // The build after it deletes the replaced action: its learn ends.
    made = Make({"Show_dsp.input0_ControlSetup"});
    SendController(1, 34);
    EXPECT_EQ(setting.GetNumber(), 33);
}

// The presets menu's navigation submenu offers the four triggers' set-up windows, each ticked
// while its trigger is on; one opens centred over the editor.
TEST_F(AudioPluginSkinGUIMIDISetupTest, TheNavigationSubmenuShowsTheTriggersSetUpWindows)
{
    plugin->connections.presetsManager = &plugin->presets;
    midi.GetPrevPresetSetting().SetMIDIEnabled(true);
    midi.GetNextBankSetting().SetMIDIEnabled(false);
    gui.SetConnections(&plugin->connections);
    ASSERT_TRUE(OpenInHost());
    CMIDISetupLines lines;
    Platform::Headless::SetMenuChooser([&](const Platform::CMenuRequest& request) {
        Testing::DescribeMenuItems(request.items, "", lines);
        return Platform::Headless::FindMenuChoice(
            request.items, {"Next/Previous Navigation", "Next Bank MIDI Settings..."});
    });
    gui.ShowPresetsMenu();
    Platform::Headless::SetMenuChooser(nullptr);
    Platform::Headless::Pump();
    EXPECT_EQ(lines, (CMIDISetupLines{"(None) (off)", "-", "Next/Previous Navigation",
                                      "  Next Preset MIDI Settings...",
                                      "  Previous Preset MIDI Settings... [x]",
                                      "  Next Bank MIDI Settings...",
                                      "  Previous Bank MIDI Settings...", "-"}));

    const std::vector<Platform::WindowHandle> shown = FindWindows("\"Next Bank\"");
    ASSERT_EQ(shown.size(), 1u);
    Platform::CRect place{};
    Platform::CRect editor{};
    ASSERT_TRUE(Platform::GetWindowRect(shown.front(), place));
    ASSERT_TRUE(Platform::GetWindowRect(host.GetNativeHandle(), editor));
    EXPECT_NEAR((place.left + place.right) / 2, (editor.left + editor.right) / 2, 1);
    EXPECT_NEAR((place.top + place.bottom) / 2, (editor.top + editor.bottom) / 2, 1);

    // The command shows the same window again, and the trigger's changes reach the skin.
    DataModel::Objects::CAction* const action = gui.GetNavigationMIDISettingsAction(
        CAudioPluginSkinGUI::ENavigationTrigger::kNextBank);
    ASSERT_NE(action, nullptr);
    action->Execute();
    Platform::Headless::Pump();
    EXPECT_EQ(FindWindows("\"Next Bank\""), shown);
    const int32_t before = gui.GetGUISkinWidget().GetChangeCount();
    midi.GetNextBankSetting().SetChannel(5);
    EXPECT_EQ(gui.GetGUISkinWidget().GetChangeCount() - before, 1);

    // Without MIDI controller there are no such items and, without cycle value, no submenu.
    plugin->connections.midiController = nullptr;
    gui.SetConnections(&plugin->connections);
    EXPECT_TRUE(FindWindows("\"Next Bank\"").empty());
    EXPECT_EQ(gui.GetNavigationMIDISettingsAction(
                  CAudioPluginSkinGUI::ENavigationTrigger::kNextPreset),
              nullptr);
    lines.clear();
    Platform::Headless::SetMenuChooser([&](const Platform::CMenuRequest& request) {
        Testing::DescribeMenuItems(request.items, "", lines);
        return Platform::MenuChoice{};
    });
    gui.ShowPresetsMenu();
    EXPECT_EQ(lines, (CMIDISetupLines{"(None) (off)", "-"}));
}

// A set-up window chosen again while it is open comes to the front with the focus, wherever it
// had gone: behind the editor's window after a click there, choosing it again showed nothing.
TEST_F(AudioPluginSkinGUIMIDISetupTest, ASetUpWindowChosenAgainComesToTheFront)
{
    plugin->connections.presetsManager = &plugin->presets;
    gui.SetConnections(&plugin->connections);
    ASSERT_TRUE(OpenInHost());
    DataModel::Objects::CAction* const action = gui.GetNavigationMIDISettingsAction(
        CAudioPluginSkinGUI::ENavigationTrigger::kNextPreset);
    ASSERT_NE(action, nullptr);
    action->Execute();
    Platform::Headless::Pump();
    const std::vector<Platform::WindowHandle> shown = FindWindows("\"Next Preset\"");
    ASSERT_EQ(shown.size(), 1u);
    const Platform::WindowHandle dialog = shown.front();

    // A click on the editor's window: the host's window comes first, the window goes behind it.
    const Platform::WindowHandle editor = host.GetNativeHandle();
    Platform::SetWindowPos(dialog, Platform::kPlaceNoTopMost, 0, 0, 0, 0,
                           Platform::Swp::NoMove | Platform::Swp::NoSize |
                               Platform::Swp::NoActivate | Platform::Swp::NoOwnerZOrder);
    Platform::SetWindowPos(editor, Platform::kPlaceTop, 0, 0, 0, 0,
                           Platform::Swp::NoMove | Platform::Swp::NoSize |
                               Platform::Swp::NoOwnerZOrder);
    Platform::SetActiveWindow(editor);
    Platform::Headless::Pump();
    ASSERT_EQ(Platform::GetActiveWindow(), editor);
    const auto isInFront = [&]
    {
        for (Platform::WindowHandle window =
                 Platform::GetWindow(Platform::GetDesktopWindow(), Platform::Gw::Child);
             window != Platform::kNoWindow;
             window = Platform::GetWindow(window, Platform::Gw::HwndNext))
        {
            if (window == dialog || window == editor)
                return window == dialog;
        }
        return false;
    };
    ASSERT_FALSE(isInFront());

    action->Execute();
    Platform::Headless::Pump();
    EXPECT_EQ(FindWindows("\"Next Preset\""), shown);
    EXPECT_TRUE(isInFront());
    EXPECT_EQ(Platform::GetActiveWindow(), dialog);
    EXPECT_EQ(Platform::GetAncestor(Platform::GetFocus(), Platform::Ga::Root), dialog);
}

// The program-change channel is kept in the global settings only by the standalone application.
TEST_F(AudioPluginSkinGUIMIDISetupTest, TheChannelReachesTheGlobalSettingsOnlyForTheApp)
{
    CMIDISetupNumber channel{-1};
    plugin->connections.programChangeChannel = &channel;
    plugin->paths.globalPreferences = root + "/preferences/Global.xml";
    const struct
    {
        const char* format;
        bool isKept;
    } kCases[] = {{"App", true}, {"app", false}, {"App ", false}, {"VST3", false}, {"", false}};
    int chosen = 3;
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::string("format \"") + c.format + "\"");
        plugin->settings.SetProgramChangeChannel(0);
        plugin->settings.Save();
        plugin->connections.SetFormatName(c.format);
        gui.SetConnections(&plugin->connections);
        ++chosen;
        gui.SetProgramChangeChannel(chosen);
        EXPECT_EQ(channel.GetValue(), chosen);
        CAudioPluginDefaultSettings stored(plugin->paths);
        stored.Load();
        EXPECT_EQ(stored.GetProgramChangeChannel(), c.isKept ? chosen : 0);
    }
}

TEST_F(AudioPluginSkinGUIMIDISetupTest, TheTogglesInvertTheirValues)
{
    CMIDISetupFlag cycle{false};
    plugin->connections.cycleInBank = &cycle;
    gui.SetConnections(&plugin->connections);
    const bool bankSelect = midi.IsMIDIOutForBankSelectEnabled();
    const bool programChange = midi.IsMIDIOutForProgramChangeEnabled();
    gui.ToggleCycleInBank();
    gui.ToggleBankSelectOutput();
    gui.ToggleProgramChangeOutput();
    EXPECT_TRUE(cycle.GetValue());
    EXPECT_NE(midi.IsMIDIOutForBankSelectEnabled(), bankSelect);
    EXPECT_NE(midi.IsMIDIOutForProgramChangeEnabled(), programChange);
    gui.ToggleCycleInBank();
    EXPECT_FALSE(cycle.GetValue());
}

} // namespace
} // namespace Mirren::Audio::Plugin
