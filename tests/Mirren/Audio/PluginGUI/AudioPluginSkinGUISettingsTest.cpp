// The editor's settings dialogs on the headless desktop, run by the user's steps: what the
// plug-in takes when the user confirms and keeps when the user cancels, the titles, the page
// kept between two openings, and the commands that copy MIDI control settings between the
// preset and the global settings.
#include "Mirren/Audio/Plugin/MIDIController.h"
#include "Mirren/Audio/PluginGUI/AudioPluginSkinGUI.h"
#include "Mirren/Audio/PluginGUI/PluginSettingsDialog.h"
#include "Mirren/Core/Value.h"
#include "Mirren/Core/ValueEquals.h"
#include "Platform/Styles.h"
#include "Platform/WindowTree.h"

#include "tests/Mirren/Audio/Plugin/ParamInfoList.h"
#include "tests/Mirren/Audio/PluginGUI/SettingsDialogTestSupport.h"
#include "tests/Mirren/Audio/PluginGUI/SkinGUITestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Mirren::Audio::Plugin
{
namespace
{

using CSettingsGUIFlag = Core::TValue<bool, Core::CEventProvider, Core::DefaultEqualFunctor<bool>>;
using Testing::CSkinGUICounter;

// The settings dialog on show: the top-level window whose title names settings.
struct CSettingsGUIShownDialog
{
    [[nodiscard]] bool IsCreated() const { return GetNativeHandle() != Platform::kNoWindow; }
    // Walks the desktop's top-level windows from the first child through its next siblings and
    // returns the first whose title contains "Settings". Both "Current Preset Settings" and
    // "Global Settings" match, so one helper serves both dialogs. Nothing is cached: each call
    // searches again, so the answer follows a dialog as it opens and closes, and is kNoWindow
    // while there is none.
    [[nodiscard]] Platform::WindowHandle GetNativeHandle() const
    {
        for (Platform::WindowHandle window =
                 Platform::GetWindow(Platform::GetDesktopWindow(), Platform::Gw::Child);
             window != Platform::kNoWindow; window = Platform::GetWindow(window, Platform::Gw::HwndNext))
            if (Platform::GetWindowText(window).find("Settings") != std::string::npos)
                return window;
        return Platform::kNoWindow;
    }
    void Destroy() const { Platform::DestroyWindow(GetNativeHandle()); }
};

// Wires the fixture's plug-in to a four-parameter MIDI controller, test outputs and two
// uses-global flags, and counts the editor's change events. SetUp only fills in the connections;
// each test hands them to the editor with SetConnections, so it can still swap or clear an entry
// first. RunDialog then plays the user's steps on a dialog and leaves its title and page in the
// fixture for the checks.
class AudioPluginSkinGUISettingsTest : public Testing::CSkinGUIFixture
{
protected:
    void SetUp() override
    {
        CSkinGUIFixture::SetUp();
        ASSERT_TRUE(Corvex::Testing::UseTestFonts());
        // The same list describes inputs and outputs, so the global settings cover four of each,
        // matching the four and four of the MIDI controller.
        plugin->settings.SetParamsInfo(paramInfos, paramInfos);
        // The connections hold plain pointers to this fixture's members, which therefore have to
        // stay alive while the editor is connected.
        plugin->connections.midiController = &midi;
        outputs = std::make_unique<Testing::CSkinGUITestOutputs>(plugin->params);
        plugin->connections.outputParameters = outputs.get();
        plugin->connections.inputUsesGlobalSettings = &inputUsesGlobal;
        plugin->connections.outputUsesGlobalSettings = &outputUsesGlobal;
        gui.GetGUIChangedEvent()->AddListener(guiChanges);
        gui.GetModifiedEvent().AddListener(modifications);
    }
    void TearDown() override
    {
        // The counters are members of this fixture, so they leave the editor's events before the
        // base fixture is torn down and before they are destroyed themselves.
        gui.GetGUIChangedEvent()->RemoveListener(guiChanges);
        gui.GetModifiedEvent().RemoveListener(modifications);
        CSkinGUIFixture::TearDown();
    }

    // Runs show, which opens a dialog, with one user step at each wait of its loop; the title
    // and page that the dialog showed at the first step.
    template<typename Show>
    void RunDialog(Show show, std::vector<Testing::CSettingsStep> steps)
    {
        CSettingsGUIShownDialog active;
        // Put in front of the caller's steps, because a later step may close the dialog or change
        // what it shows. A list holding only a click on "Ok" thus runs as two steps: record the
        // title and page, then click. The list was passed by value, so the caller's own is
        // untouched.
        steps.insert(steps.begin(), [this](Platform::WindowHandle dialog) {
            shownTitle = Platform::GetWindowText(dialog);
            shownPage = Testing::SettingsPageOnShow(dialog);
        });
        // The call that opens the dialog runs inside the helper, since it does not return until
        // the dialog has ended; the steps have to be handed over beforehand.
        Corvex::Testing::RunWithModalSteps(active, steps, [&show] {
            show();
            return true;
        });
    }

    // Four entries, the same size as the controller below and as the settings vectors that the
    // tests build.
    Testing::CParamInfoList paramInfos{4};
    CMIDIController midi{4, 4};
    std::unique_ptr<Testing::CSkinGUITestOutputs> outputs;
    // Whether the inputs follow the global control settings instead of the preset's own. The
    // editor reaches this flag and the next through the connections, and tests set them directly.
    CSettingsGUIFlag inputUsesGlobal{false};
    CSettingsGUIFlag outputUsesGlobal{false};
    CSkinGUICounter guiChanges;
    CSkinGUICounter modifications;
    // What the latest RunDialog call recorded at its first step. A new run overwrites both
    // strings.
    std::string shownTitle;
    std::string shownPage;
};

TEST_F(AudioPluginSkinGUISettingsTest, ThePresetDialogTakesTheUsersChoiceOnlyWhenConfirmed)
{
    // The preset starts on channel 3 and the global inputs on channel 9, so the final channel
    // tells which source won. Cancelling or a plain "Ok" leaves 3; "Ok" while the inputs follow
    // the global settings copies 9 into the preset.
    const struct
    {
        const char* name;
        bool startsWithGlobalInputs;
        Testing::CSettingsStep end;
        bool isConfirmed;
        int inputChannel;
    } kCases[] = {
        {"cancelled", false, Testing::ClickSettingsButton("Cancel"), false, 3},
        {"confirmed unchanged", false, Testing::ClickSettingsButton("Ok"), true, 3},
        {"confirmed following the global inputs", true, Testing::ClickSettingsButton("Ok"), true, 9},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        gui.SetConnections(&plugin->connections);
        ASSERT_TRUE(OpenInHost());
        midi.GetInputSettings().GetAt(0).SetChannel(3);
        Testing::CSettingsTestVector globalInputs(4);
        globalInputs.GetAt(0).SetChannel(9);
        plugin->settings.SetInputCCSettings(globalInputs);
        inputUsesGlobal.SetValue(c.startsWithGlobalInputs);
        // Taken after connecting and opening, and compared as differences below, so that only what
        // the dialog causes is counted and earlier cases do not add to the result.
        const int changesBefore = guiChanges.count;
        const int stepsBefore = plugin->history.steps;

        // The page -1 asks for no particular page.
        RunDialog([this] { gui.ShowPresetSettingsDialog(-1); }, {c.end});

        EXPECT_EQ(shownTitle, "Current Preset Settings");
        EXPECT_EQ(midi.GetInputSettings().GetAt(0).GetChannel(), c.inputChannel);
        // Confirming marks the preset modified even when nothing changed.
        EXPECT_EQ(gui.IsPresetModified(), c.isConfirmed);
        EXPECT_EQ(guiChanges.count - changesBefore, c.isConfirmed ? 1 : 0);
        EXPECT_EQ(plugin->history.steps - stepsBefore, c.isConfirmed ? 1 : 0);
        // The dialog leaves the flag as it found it: in the last case it is still true after "Ok",
        // although the channel changed.
        EXPECT_EQ(inputUsesGlobal.GetValue(), c.startsWithGlobalInputs);
        gui.SetConnections(nullptr);
    }
}

TEST_F(AudioPluginSkinGUISettingsTest, ThePresetDialogOpensOnThePageAskedOrTheOneShownLast)
{
    gui.SetConnections(&plugin->connections);
    ASSERT_TRUE(OpenInHost());
    RunDialog([this] { gui.ShowPresetSettingsDialog(CPluginSettingsDialog::kControlOutputPage); },
              {Testing::ClickSettingsButton("Cancel")});
    EXPECT_EQ(shownPage, "Control Output");
    // With -1 the dialog returns to the page of the previous opening. That page is remembered even
    // though the previous dialog was cancelled.
    RunDialog([this] { gui.ShowPresetSettingsDialog(-1); },
              {Testing::ClickSettingsButton("Cancel")});
    EXPECT_EQ(shownPage, "Control Output");
    // An explicit page wins over the remembered one, which is Control Output at this point.
    RunDialog([this] { gui.ShowPresetSettingsDialog(CPluginSettingsDialog::kControlInputPage); },
              {Testing::ClickSettingsButton("Cancel")});
    EXPECT_EQ(shownPage, "Control Input");
}

TEST_F(AudioPluginSkinGUISettingsTest, WithoutTheirConnectionsTheDialogsDoNotOpen)
{
    // Cleared before SetConnections, so the editor never sees these two objects in this test.
    plugin->connections.midiController = nullptr;
    plugin->connections.defaultSettings = nullptr;
    gui.SetConnections(&plugin->connections);
    bool hasShown = false;
    // A dialog waiting in its own loop would let this callback run. The flag staying false
    // therefore shows that neither call below opened one, and no user steps are needed to close
    // anything.
    Platform::Headless::WhenIdle([&hasShown] { hasShown = true; });
    gui.ShowPresetSettingsDialog(-1);
    gui.ShowGlobalSettingsDialog();
    EXPECT_FALSE(hasShown);
    EXPECT_FALSE(gui.IsPresetModified());
    EXPECT_EQ(guiChanges.count, 0);
}

TEST_F(AudioPluginSkinGUISettingsTest, TheGlobalDialogSavesTheGlobalSettingsWhenConfirmed)
{
    for (const bool isConfirmed : {false, true})
    {
        SCOPED_TRACE(isConfirmed ? "confirmed" : "cancelled");
        gui.SetConnections(&plugin->connections);
        ASSERT_TRUE(OpenInHost());
        // The user does not touch the rate, so 30.0 has to come through both ways: left alone on
        // cancel, written back unchanged on "Ok".
        plugin->settings.SetOutputRefreshRate(30.0);
        // The global skin file is missing: the dialog offers the factory default skin.
        plugin->settings.SetSkinFile((root + "/gone.xml").c_str());
        // A marker in the preset's own settings, on the second input, to be found unchanged after
        // the dialog.
        midi.GetInputSettings().GetAt(1).SetChannel(4);
        RunDialog([this] { gui.ShowGlobalSettingsDialog(); },
                  {Testing::ClickSettingsButton(isConfirmed ? "Ok" : "Cancel")});
        EXPECT_EQ(shownTitle, "Global Settings");
        EXPECT_EQ(plugin->settings.GetOutputRefreshRate(), 30.0);
        // GetSkinFile hands over a character array that the caller has to free, hence the array
        // form of unique_ptr.
        const std::unique_ptr<char[]> globalSkin(plugin->settings.GetSkinFile());
        // On cancel the path of the missing file stays stored. On "Ok" the skin that the dialog
        // offered replaces it, though the user typed nothing.
        EXPECT_STREQ(globalSkin.get(), isConfirmed ? plugin->paths.defaultSkin.c_str()
                                                   : (root + "/gone.xml").c_str());
        // The preset's settings are not the global dialog's business.
        EXPECT_EQ(midi.GetInputSettings().GetAt(1).GetChannel(), 4);
        EXPECT_FALSE(gui.IsPresetModified());
        gui.SetConnections(nullptr);
    }
}

// Confirmed, the preset dialog's skin choice becomes the editor's: a changed skin file is loaded,
// the global skin again when "use global skin" is ticked once more.
TEST_F(AudioPluginSkinGUISettingsTest, ThePresetDialogsSkinChoiceReloadsAChangedSkin)
{
    const std::string other = root + "/skins/Other.xml";
    // The width tells the skins apart: 200 for this one, 120 for the default skin.
    WriteFile(other, "<SKIN width='200' height='90'></SKIN>");
    gui.SetConnections(&plugin->connections);
    ASSERT_TRUE(OpenInHost());
    ASSERT_TRUE(gui.GetSkinChoice().IsUsingDefaultSkin());
    ASSERT_EQ(gui.GetWindowRectangle().width, 120);

    // The General page: "Use global skin", then the skin file box and "Browse...".
    const auto clickUseGlobal = [](Platform::WindowHandle dialog) {
        // The first control of the first row is the tick box. A click toggles it, so what the step
        // means depends on the state in which the dialog opened.
        Testing::ClickSettingsControl(Testing::SettingsControlRows(dialog).at(0).at(0));
    };
    const auto typeSkin = [&other](Platform::WindowHandle dialog) {
        // The tick box takes the first row here, so the file box is the first control of the
        // second.
        Testing::TypeIntoSettingsBox(Testing::SettingsControlRows(dialog).at(1).at(0),
                                     other.c_str());
    };
    const int stepsBefore = plugin->history.steps;
    RunDialog([this] { gui.ShowPresetSettingsDialog(CPluginSettingsDialog::kGeneralPage); },
              {clickUseGlobal, typeSkin, Testing::ClickSettingsButton("Ok")});
    EXPECT_EQ(shownPage, "General");
    EXPECT_FALSE(gui.GetSkinChoice().IsUsingDefaultSkin());
    EXPECT_STREQ(gui.GetSkinChoice().GetSkinFilePath().c_str(), other.c_str());
    EXPECT_EQ(gui.GetWindowRectangle().width, 200);
    EXPECT_TRUE(gui.IsPresetModified());
    EXPECT_EQ(plugin->history.steps - stepsBefore, 1);

    // Cancelled, nothing changes.
    RunDialog([this] { gui.ShowPresetSettingsDialog(-1); },
              {clickUseGlobal, Testing::ClickSettingsButton("Cancel")});
    EXPECT_FALSE(gui.GetSkinChoice().IsUsingDefaultSkin());
    EXPECT_EQ(gui.GetWindowRectangle().width, 200);
    EXPECT_EQ(plugin->history.steps - stepsBefore, 1);

    // The page -1 brings back General, which clickUseGlobal relies on because it finds the box by
    // its position on the page shown. The cancelled click above was dropped, so the box opens
    // unticked and this single click ticks it.
    RunDialog([this] { gui.ShowPresetSettingsDialog(-1); },
              {clickUseGlobal, Testing::ClickSettingsButton("Ok")});
    EXPECT_TRUE(gui.GetSkinChoice().IsUsingDefaultSkin());
    EXPECT_STREQ(gui.GetSkinChoice().GetSkinFilePath().c_str(), plugin->paths.defaultSkin.c_str());
    EXPECT_EQ(gui.GetWindowRectangle().width, 120);
    // Two steps for three dialogs: one for each "Ok", none for the cancelled one.
    EXPECT_EQ(plugin->history.steps - stepsBefore, 2);
}

// Confirmed with another global skin while the editor shows the global skin: the editor loads it,
// the preset is marked changed, a history step is recorded and the host hears that the editor's
// state changed.
TEST_F(AudioPluginSkinGUISettingsTest, TheGlobalDialogsNewSkinIsShownAndReported)
{
    const std::string other = root + "/skins/Other.xml";
    WriteFile(other, "<SKIN width='200' height='90'></SKIN>");
    gui.SetConnections(&plugin->connections);
    ASSERT_TRUE(OpenInHost());
    ASSERT_TRUE(gui.GetSkinChoice().IsUsingDefaultSkin());
    ASSERT_EQ(gui.GetWindowRectangle().width, 120);
    const int stepsBefore = plugin->history.steps;
    const int changesBefore = guiChanges.count;
    // The General page of the global form: the skin file box and "Browse..." first.
    const auto typeSkin = [&other](Platform::WindowHandle dialog) {
        // This form has no "Use global skin" row, so the file box is in the first row, not in the
        // second as in the preset dialog.
        Testing::TypeIntoSettingsBox(Testing::SettingsControlRows(dialog).at(0).at(0),
                                     other.c_str());
    };
    RunDialog([this] { gui.ShowGlobalSettingsDialog(); },
              {typeSkin, Testing::ClickSettingsButton("Ok")});
    EXPECT_STREQ(gui.GetSkinChoice().GetSkinFilePath().c_str(), other.c_str());
    EXPECT_EQ(gui.GetWindowRectangle().width, 200);
    // Confirming the global dialog does not by itself mark the preset, as the test of saving the
    // global settings shows. Here the editor's own skin changes from 120 to 200 wide, and that
    // counts as a change of the preset.
    EXPECT_TRUE(gui.IsPresetModified());
    EXPECT_EQ(plugin->history.steps - stepsBefore, 1);
    EXPECT_EQ(guiChanges.count - changesBefore, 1);
    gui.SetConnections(nullptr);
}

// Global settings that record what the editor sets on them, in order, then keep it.
class CSettingsGUIRecordingSettings final : public CAudioPluginDefaultSettings
{
public:
    using CAudioPluginDefaultSettings::CAudioPluginDefaultSettings;
    // Like the other setters here, it logs a short name first and then passes the value to the
    // base class, so the getters still return what was set.
    void SetInputCCSettings(const Containers::IConstVector<IMIDICCSetting>& settings) override
    {
        calls.emplace_back("inputs");
        CAudioPluginDefaultSettings::SetInputCCSettings(settings);
    }
    void SetOutputCCSettings(const Containers::IConstVector<IMIDICCSetting>& settings) override
    {
        calls.emplace_back("outputs");
        CAudioPluginDefaultSettings::SetOutputCCSettings(settings);
    }
    void SetSkinFile(const char* path) override
    {
        calls.emplace_back("skin");
        CAudioPluginDefaultSettings::SetSkinFile(path);
    }
    void SetOutputRefreshRate(double rate) override
    {
        calls.emplace_back("refresh rate");
        CAudioPluginDefaultSettings::SetOutputRefreshRate(rate);
    }
    void SetMidiOutForInputParamsEnabled(bool isEnabled) override
    {
        calls.emplace_back("send MIDI");
        CAudioPluginDefaultSettings::SetMidiOutForInputParamsEnabled(isEnabled);
    }
    // Only logged: unlike the setters, it does not go on to the base class, so nothing is saved by
    // this test.
    void Save() override { calls.emplace_back("save"); }

    std::vector<std::string> calls;
};

TEST_F(AudioPluginSkinGUISettingsTest, TheConfirmedGlobalDialogSetsEachSettingInOrderThenSaves)
{
    CSettingsGUIRecordingSettings global(plugin->paths);
    global.SetParamsInfo(paramInfos, paramInfos);
    // Replaces the fixture's global settings and has to come before SetConnections, so that the
    // editor works on the recording object.
    plugin->connections.defaultSettings = &global;
    gui.SetConnections(&plugin->connections);
    ASSERT_TRUE(OpenInHost());
    // Drops anything logged while connecting and opening, so that the list holds only the dialog's
    // calls.
    global.calls.clear();
    RunDialog([this] { gui.ShowGlobalSettingsDialog(); }, {Testing::ClickSettingsButton("Cancel")});
    EXPECT_TRUE(global.calls.empty());
    RunDialog([this] { gui.ShowGlobalSettingsDialog(); }, {Testing::ClickSettingsButton("Ok")});
    // The whole list is compared, so an extra, missing or swapped call fails. Each setting is
    // written once even though the user changed none, and the save comes last, when all values are
    // in place.
    EXPECT_EQ(global.calls, (std::vector<std::string>{"inputs", "outputs", "skin", "refresh rate",
                                                      "send MIDI", "save"}));
    // Disconnects the editor while the recording settings, a local of this test, still exist.
    gui.SetConnections(nullptr);
}

// "Use Global Control Settings" and "Save As Global Control Settings", by the uses-global values.
TEST_F(AudioPluginSkinGUISettingsTest, ControlSettingsCopiesFollowTheUsesGlobalValues)
{
    // Each case starts with channel 3 in the preset and 9 in the global settings. Using the global
    // settings makes both 9; saving as global makes both 3. When the inputs already follow the
    // global settings, saving leaves them out, and 3 and 9 stay as they were.
    const struct
    {
        const char* name;
        bool useGlobal;
        bool inputFollowsGlobal;
        int presetChannel;
        int globalChannel;
    } kCases[] = {
        {"use global", true, false, 9, 9},
        {"save as global", false, false, 3, 3},
        {"save as global, inputs follow the global ones", false, true, 3, 9},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        gui.SetConnections(&plugin->connections);
        midi.GetInputSettings().GetAt(0).SetChannel(3);
        Testing::CSettingsTestVector globalInputs(4);
        globalInputs.GetAt(0).SetChannel(9);
        plugin->settings.SetInputCCSettings(globalInputs);
        // Both flags are set again for each case, because the first case leaves them true.
        // Starting there from false also shows that the command itself turned them on.
        inputUsesGlobal.SetValue(c.inputFollowsGlobal);
        outputUsesGlobal.SetValue(false);
        const int stepsBefore = plugin->history.steps;

        if (c.useGlobal)
            gui.UseGlobalControlSettings();
        else
            gui.SaveControlSettingsAsGlobal();

        EXPECT_EQ(midi.GetInputSettings().GetAt(0).GetChannel(), c.presetChannel);
        // Reads the global settings back into a separate vector of matching size, so the check
        // does not look at the one passed in above.
        Testing::CSettingsTestVector stored(4);
        plugin->settings.GetInputCCSettings(stored);
        EXPECT_EQ(stored.GetAt(0).GetChannel(), c.globalChannel);
        if (c.useGlobal)
        {
            // Using the global settings turns on following for inputs and outputs alike, besides
            // copying the values.
            EXPECT_TRUE(inputUsesGlobal.GetValue());
            EXPECT_TRUE(outputUsesGlobal.GetValue());
        }
        // Only taking over the global settings changes the preset and so records a history step;
        // saving them as global records none.
        EXPECT_EQ(plugin->history.steps - stepsBefore, c.useGlobal ? 1 : 0);
        gui.SetConnections(nullptr);
    }
}

} // namespace
} // namespace Mirren::Audio::Plugin
