// The editor's skin-bound actions and values: published only when the skin names them and the
// plug-in has what they need, each action's ".enabled" companion following it, Undo and Redo
// posted to the GUI thread, the zoom and skin file values reloading the skin, and the zoom shown
// fitted to the screen again whenever the screen changes.
#include "Mirren/Audio/PluginGUI/PluginSkinEditorActions.h"

#include "Mirren/Audio/Plugin/MIDIController.h"
#include "Mirren/Audio/PluginGUI/AudioPluginSkinGUI.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/Value.h"
#include "Mirren/Core/ValueEquals.h"
#include "Mirren/DataModel/Action.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/System/ThreadInvoker.h"
#include "Platform/Display.h"
#include "Platform/Headless/Desktop.h"
#include "Platform/WindowTree.h"

#include "tests/Mirren/Audio/PluginGUI/SkinGUITestSupport.h"
#include "tests/Mirren/DataModel/SkinModelDoubles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Mirren::Audio::Plugin
{
namespace
{

using DataModel::Testing::CExposureDouble;
using Testing::CSkinGUICounter;

// An undo history whose undo and redo states the test sets; counts what the editor asks of it.
class CEditorActionsHistory final : public Serialization::IHistoryManager
{
public:
    bool CanRedo() const override { return canRedo; }
    bool CanUndo() const override { return canUndo; }
    bool Redo() override
    {
        ++redos;
        return true;
    }
    bool Undo() override
    {
        ++undos;
        return true;
    }
    bool SaveState() override
    {
        ++steps;
        return true;
    }
    bool UpdateState() override { return true; }
    void Clear() override {}
    bool IsRestoring() const override { return false; }
    Core::IEventProvider& GetCanRedoChangedEvent() override { return redoEvent; }
    Core::IEventProvider& GetCanUndoChangedEvent() override { return undoEvent; }

    void SetCanUndo(bool can)
    {
        canUndo = can;
        undoEvent.Notify();
    }

    bool canUndo = false;
    bool canRedo = false;
    int undos = 0;
    int redos = 0;
    int steps = 0;
    Core::CEventProvider undoEvent;
    Core::CEventProvider redoEvent;
};

// Every name of the editor's vocabulary that this editor can publish, with its companion.
const std::vector<const char*> kEditorActionsAllNames = {
    "current_preset.name",
    "current_preset.absolute_path",
    "current_preset.path",
    "current_preset.modified",
    "gui.zoom",
    "gui.max_zoom",
    "gui.skin_file",
    "OpenMenu",
    "OpenMenu.enabled",
    "OpenPresetsMenu",
    "OpenPresetsMenu.enabled",
    "DisplayAbout",
    "DisplayAbout.enabled",
    "OpenManual",
    "OpenManual.enabled",
    "OpenWebsite",
    "OpenWebsite.enabled",
    "OpenPresetSettings",
    "OpenPresetSettings.enabled",
    "OpenGlobalSettings",
    "OpenGlobalSettings.enabled",
    "Undo",
    "Undo.enabled",
    "Redo",
    "Redo.enabled",
    "LoadPreset",
    "LoadPreset.enabled",
    "SavePreset",
    "SavePreset.enabled",
    "SaveCurrentPreset",
    "SaveCurrentPreset.enabled",
    "RevertCurrentPreset",
    "RevertCurrentPreset.enabled",
    "SaveAsDefaultPreset",
    "SaveAsDefaultPreset.enabled",
    "NextPreset",
    "NextPreset.enabled",
    "PreviousPreset",
    "PreviousPreset.enabled",
    "ResetPresetMIDISettings",
    "ResetPresetMIDISettings.enabled",
    "SavePresetMIDISettingsAsGlobal",
    "SavePresetMIDISettingsAsGlobal.enabled",
    "gui.Reload",
    "gui.Reload.enabled",
};

class PluginSkinEditorActionsTest : public Testing::CSkinGUIFixture
{
protected:
    // Publishes what an exposure naming names asks for into the loaded skin's model.
    void Publish(const std::vector<const char*>& names)
    {
        CPluginSkinEditorActions* const actions = gui.GetEditorActions();
        ASSERT_NE(actions, nullptr);
        const CExposureDouble exposure(names);
        actions->PublishValues(Model(), exposure);
        actions->PublishActions(Model(), exposure);
    }
    // The names among kEditorActionsAllNames that the skin model holds.
    std::set<std::string> Published()
    {
        std::set<std::string> found;
        for (const char* const name : kEditorActionsAllNames)
            if (Model().GetObjects().GetObject(name) != nullptr)
                found.insert(name);
        return found;
    }
    AppEngine::ISkinModel::ConstParam* FindConstParam(const char* id)
    {
        return Model().GetObjects().GetTypedObject<AppEngine::ISkinModel::ConstParam>(id, false);
    }
    DataModel::Objects::IConstAction* FindAction(const char* id)
    {
        return Model().GetObjects().GetTypedObject<DataModel::Objects::IConstAction>(id, false);
    }
    // A 1600x1000 screen whose bottom 40 px are a panel's, and a 1180x720 skin binding
    // "gui.zoom" and "gui.max_zoom"; the editor is not open yet. The screen's monitor.
    Platform::MonitorHandle PrepareEditorOn1600x1000()
    {
        Platform::Headless::RemoveMonitors();
        const Platform::MonitorHandle monitor =
            Platform::Headless::AddMonitor({0, 0, 1600, 1000}, 96);
        EXPECT_TRUE(Platform::SetMonitorWorkArea(monitor, {0, 0, 1600, 960}));
        WriteFile(plugin->paths.defaultSkin,
                  "<SKIN width='1180' height='720'><MODEL><PARAM id='z' max='1000'/>"
                  "<PARAM id='m' max='1000'/><PARAM_LINK from='gui.zoom' to='z'/>"
                  "<PARAM_LINK from='gui.max_zoom' to='m'/></MODEL></SKIN>");
        gui.SetConnections(&plugin->connections);
        return monitor;
    }

    CEditorActionsHistory history;
};

TEST_F(PluginSkinEditorActionsTest, ASkinNamingNoneOfThemGetsNone)
{
    plugin->connections.historyManager = &history;
    gui.SetConnections(&plugin->connections);
    ASSERT_TRUE(OpenInHost());

    EXPECT_TRUE(Published().empty());
    Publish({"gain", "somethingElse"});
    EXPECT_TRUE(Published().empty());
}

// Which names a plug-in gets when the skin names all of them.
TEST_F(PluginSkinEditorActionsTest, EachNameNeedsWhatItRuns)
{
    const std::set<std::string> always = {
        "gui.zoom",
        "gui.max_zoom",
        "gui.skin_file",
        "OpenMenu",
        "OpenMenu.enabled",
        "OpenPresetsMenu",
        "OpenPresetsMenu.enabled",
        "DisplayAbout",
        "DisplayAbout.enabled",
        "OpenManual",
        "OpenManual.enabled",
        "OpenWebsite",
        "OpenWebsite.enabled",
        "OpenPresetSettings",
        "OpenPresetSettings.enabled",
        "OpenGlobalSettings",
        "OpenGlobalSettings.enabled",
        "ResetPresetMIDISettings",
        "ResetPresetMIDISettings.enabled",
        "SavePresetMIDISettingsAsGlobal",
        "SavePresetMIDISettingsAsGlobal.enabled",
    };
    const std::set<std::string> withPresets = {
        "current_preset.name",         "current_preset.absolute_path",
        "current_preset.path",         "current_preset.modified",
        "LoadPreset",                  "LoadPreset.enabled",
        "SavePreset",                  "SavePreset.enabled",
        "SaveCurrentPreset",           "SaveCurrentPreset.enabled",
        "RevertCurrentPreset",         "RevertCurrentPreset.enabled",
        "SaveAsDefaultPreset",         "SaveAsDefaultPreset.enabled",
        "NextPreset",                  "NextPreset.enabled",
        "PreviousPreset",              "PreviousPreset.enabled",
    };
    const std::set<std::string> withHistory = {"Undo", "Undo.enabled", "Redo", "Redo.enabled"};
    const std::set<std::string> withMIDI = {"gui.Reload", "gui.Reload.enabled"};
    struct Case
    {
        const char* what;
        bool hasPresets;
        bool hasHistory;
        bool hasMIDIController;
    };
    const Case cases[] = {
        {"everything", true, true, true},
        {"no presets manager", false, true, true},
        {"no history", true, false, true},
        {"no MIDI controller", true, true, false},
        {"nothing optional", false, false, false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        CMIDIController midi(2, 1);
        auto connected = MakePlugin(std::string("p-") + std::to_string(&test - cases));
        connected->connections.presetsManager = test.hasPresets ? &connected->presets : nullptr;
        connected->connections.historyManager = test.hasHistory ? &history : nullptr;
        connected->connections.midiController = test.hasMIDIController ? &midi : nullptr;
        gui.SetConnections(&connected->connections);
        ASSERT_TRUE(OpenInHost());

        Publish(kEditorActionsAllNames);

        std::set<std::string> expected = always;
        if (test.hasPresets)
            expected.insert(withPresets.begin(), withPresets.end());
        if (test.hasHistory)
            expected.insert(withHistory.begin(), withHistory.end());
        if (test.hasMIDIController)
            expected.insert(withMIDI.begin(), withMIDI.end());
        EXPECT_EQ(Published(), expected);
        gui.SetConnections(nullptr);
    }
}

// The companion reads the action's state when published and follows it from then on.
TEST_F(PluginSkinEditorActionsTest, TheEnabledCompanionFollowsItsAction)
{
    plugin->connections.historyManager = &history;
    history.canUndo = true;
    gui.SetConnections(&plugin->connections);
    ASSERT_TRUE(OpenInHost());
    Publish({"Undo", "Undo.enabled", "Redo.enabled"});

    AppEngine::ISkinModel::ConstParam* const undoEnabled = FindConstParam("Undo.enabled");
    ASSERT_NE(undoEnabled, nullptr);
    EXPECT_EQ(undoEnabled->GetInfo().GetName(), std::string("Undo.enabled"));
    EXPECT_DOUBLE_EQ(undoEnabled->GetInfo().GetDefault(), 1.0);
    EXPECT_DOUBLE_EQ(undoEnabled->GetValue(), 1.0);
    EXPECT_STREQ(std::unique_ptr<const char[]>(undoEnabled->GetValueAsText()).get(), "enabled");
    CSkinGUICounter changes;
    undoEnabled->GetValueChangedEvent().AddListener(changes);
    history.SetCanUndo(false);
    EXPECT_EQ(changes.count, 1);
    EXPECT_DOUBLE_EQ(undoEnabled->GetValue(), 0.0);
    EXPECT_STREQ(std::unique_ptr<const char[]>(undoEnabled->GetValueAsText()).get(), "disabled");
    undoEnabled->GetValueChangedEvent().RemoveListener(changes);
    // The companion of an action the skin does not name is not published.
    EXPECT_EQ(FindConstParam("Redo.enabled"), nullptr);
}

// Two runs before the GUI thread turns: running from the first to the last, two undos, and
// nothing held open while waiting.
TEST_F(PluginSkinEditorActionsTest, UndoAndRedoRunOnTheGUIThread)
{
    plugin->connections.historyManager = &history;
    gui.SetConnections(&plugin->connections);
    ASSERT_TRUE(OpenInHost());
    Publish({"Undo", "Redo"});
    DataModel::Objects::IConstAction* const undo = FindAction("Undo");
    DataModel::Objects::IConstAction* const redo = FindAction("Redo");
    ASSERT_NE(undo, nullptr);
    ASSERT_NE(redo, nullptr);
    EXPECT_EQ(undo, gui.GetEditorActions()->FindAction("Undo"));
    CSkinGUICounter running;
    undo->GetExecutionEvent().AddListener(running);

    undo->Execute();
    undo->Execute();
    redo->Execute();
    EXPECT_TRUE(undo->IsExecuting());
    EXPECT_EQ(running.count, 1);
    EXPECT_EQ(history.undos, 0);
    EXPECT_FALSE(gui.GetGUISkinWidget().GetSkinData().IsCaptured());

    Platform::Headless::Pump();
    EXPECT_FALSE(undo->IsExecuting());
    EXPECT_EQ(running.count, 2);
    EXPECT_EQ(history.undos, 2);
    EXPECT_EQ(history.redos, 1);
    undo->GetExecutionEvent().RemoveListener(running);

    // A new plug-in without history takes the actions away.
    auto second = MakePlugin("second");
    second->connections.historyManager = nullptr;
    gui.SetConnections(&second->connections);
    EXPECT_EQ(gui.GetEditorActions()->FindAction("Undo"), nullptr);
    EXPECT_EQ(gui.GetEditorActions()->FindAction("Redo"), nullptr);
    gui.SetConnections(nullptr);
}

// "gui.max_zoom" is the largest zoom at which the editor fits the work area of its screen (a
// 1600x1000 screen whose bottom 40 px are a panel's), by the tighter of its width and height,
// whatever zoom it shows now; the smallest zoom when even that does not fit.
TEST_F(PluginSkinEditorActionsTest, TheLargestZoomIsTheOneAtWhichTheEditorFitsTheWorkArea)
{
    const Platform::MonitorHandle monitor = PrepareEditorOn1600x1000();
    ASSERT_TRUE(OpenInHost());
    const struct
    {
        double zoom;
        Platform::CRect work;
        double largest;
    } cases[] = {
        {100.0, {0, 0, 1600, 960}, 100.0 * 960 / 720},
        {150.0, {0, 0, 1600, 960}, 100.0 * 960 / 720},
        {150.0, {0, 0, 1000, 960}, 100.0 * 1000 / 1180},
        {100.0, {0, 0, 600, 400}, 70.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.zoom);
        ASSERT_TRUE(Platform::SetMonitorWorkArea(monitor, c.work));
        FindParam("gui.zoom")->SetValue(c.zoom);
        Platform::Headless::Pump();
        const AppEngine::ISkinModel::ConstParam* const largest = FindConstParam("gui.max_zoom");
        ASSERT_NE(largest, nullptr);
        EXPECT_NEAR(largest->GetValue(), c.largest, 1e-6);
        EXPECT_DOUBLE_EQ(largest->GetInfo().GetMax(), 200.0);
    }
}

// The zoom list greys by the room from where the window stands: a larger editor grows the window
// to the right and down, so a window placed low or far right offers less than the screen's size
// would. Where it stands takes nothing from the zoom the editor shows, which the screen's size
// alone limits (the largest listed zoom that fits it stays 130 %).
TEST_F(PluginSkinEditorActionsTest, TheLargestZoomCountsTheRoomFromWhereTheWindowStands)
{
    PrepareEditorOn1600x1000();
    ASSERT_TRUE(OpenInHost());
    const struct
    {
        int x;
        int y;
        double largest;
    } cases[] = {
        {0, 0, 100.0 * 960 / 720},
        {100, 400, 100.0 * (960 - 400) / 720},
        {500, 100, 100.0 * (1600 - 500) / 1180},
        {900, 0, 70.0},
        // A window partly above or left of the work area has no more room than the screen.
        {-300, -200, 100.0 * 960 / 720},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        ASSERT_TRUE(Platform::SetWindowPos(host.GetNativeHandle(), Platform::kNoWindow, c.x, c.y,
                                           0, 0,
                                           Platform::Swp::NoSize | Platform::Swp::NoZOrder |
                                               Platform::Swp::NoActivate));
        Platform::Headless::Pump();
        const AppEngine::ISkinModel::ConstParam* const largest = FindConstParam("gui.max_zoom");
        ASSERT_NE(largest, nullptr);
        EXPECT_NEAR(largest->GetValue(), c.largest, 1e-6);
        EXPECT_DOUBLE_EQ(gui.GetEditorActions()->GetLargestListedZoomPercent(), 130.0);
        EXPECT_DOUBLE_EQ(FindParam("gui.zoom")->GetValue(), 100.0);
    }
}

// A zoom kept from a larger screen (150 %) opens on a 1600x1000 screen whose work area is
// 1600x960 at the largest listed zoom that fits (130 %), which "gui.zoom" reads; the user's
// setting stays 150 % and shows again once a build finds room for it.
TEST_F(PluginSkinEditorActionsTest, AStoredZoomTooLargeForTheScreenShowsAtTheLargestThatFits)
{
    PrepareEditorOn1600x1000();
    gui.GetSkinChoice().SetZoomPercent(150.0);
    ASSERT_TRUE(OpenInHost());
    const Core::C2DRectangle shown = gui.GetWindowRectangle();
    EXPECT_EQ(shown.width, 1534);
    EXPECT_EQ(shown.height, 936);
    ASSERT_NE(FindParam("gui.zoom"), nullptr);
    EXPECT_NEAR(FindParam("gui.zoom")->GetValue(), 130.0, 1e-9);
    EXPECT_NEAR(gui.GetSkinChoice().GetZoom(), 1.5, 1e-12);

    Platform::Headless::RemoveMonitors();
    const Platform::MonitorHandle larger = Platform::Headless::AddMonitor({0, 0, 2000, 1200}, 96);
    ASSERT_NE(larger, Platform::kNoMonitor);
    gui.GetSkinChoice().ReloadSkinNow();
    Platform::Headless::Pump();
    EXPECT_EQ(gui.GetWindowRectangle().width, 1770);
    EXPECT_EQ(gui.GetWindowRectangle().height, 1080);
    ASSERT_NE(FindParam("gui.zoom"), nullptr);
    EXPECT_NEAR(FindParam("gui.zoom")->GetValue(), 150.0, 1e-9);
}

// A host asks the editor's size before it gives it a window, and the window system learns the
// screen only with that window: built at 150 % where no screen was known, the editor opens on a
// 1280x800 screen at the largest listed zoom its work area holds, on its first opening as on
// the later ones, not at 150 % cut to the screen.
TEST_F(PluginSkinEditorActionsTest, AZoomTooLargeForAScreenLearnedAtTheOpeningShowsAtTheLargestThatFits)
{
    PrepareEditorOn1600x1000();
    Platform::Headless::RemoveMonitors();
    gui.GetSkinChoice().SetZoomPercent(150.0);
    Testing::CSkinGUIHostWindow holder;
    ASSERT_TRUE(holder.Create(Platform::kNoWindow));
    ASSERT_TRUE(gui.Open(holder.GetNativeHandle()));
    Platform::Headless::Pump();
    ASSERT_EQ(gui.GetWindowRectangle().width, 1770) << "built at 150 % with no screen known";

    const Platform::MonitorHandle small = Platform::Headless::AddMonitor({0, 0, 1280, 800}, 96);
    ASSERT_TRUE(Platform::SetMonitorWorkArea(small, {0, 0, 1280, 760}));
    const int resizesBefore = resizes.count;
    ASSERT_TRUE(OpenInHost());
    const double largest = gui.GetEditorActions()->GetLargestListedZoomPercent();
    ASSERT_LT(largest, 150.0);
    const Core::C2DRectangle shown = gui.GetWindowRectangle();
    EXPECT_EQ(shown.width, std::lround(1180 * largest / 100.0));
    EXPECT_EQ(shown.height, std::lround(720 * largest / 100.0));
    EXPECT_LE(shown.width, 1280);
    EXPECT_LE(shown.height, 760);
    ASSERT_NE(FindParam("gui.zoom"), nullptr);
    EXPECT_NEAR(FindParam("gui.zoom")->GetValue(), largest, 1e-9);
    EXPECT_NEAR(gui.GetSkinChoice().GetZoom(), 1.5, 1e-12);
    EXPECT_GT(resizes.count, resizesBefore) << "the host was not asked for the fitted size";
    gui.Close();
    holder.Destroy();
}

// The open editor fits again whenever its screen changes, as at its opening: a 1180x720 skin at
// the user's 150 % on a 2000x1200 screen goes to the largest listed zoom the smaller screen or
// work area holds, stays where a change leaves it room (a monitor added beside it), and shows
// the user's 150 % again once its screen has room for it; the host is asked for each new size.
TEST_F(PluginSkinEditorActionsTest, TheOpenEditorFitsAgainWhenItsScreenChanges)
{
    PrepareEditorOn1600x1000();
    Platform::Headless::RemoveMonitors();
    Platform::Headless::AddMonitor({0, 0, 2000, 1200}, 96);
    gui.GetSkinChoice().SetZoomPercent(150.0);
    ASSERT_TRUE(OpenInHost());
    ASSERT_EQ(gui.GetWindowRectangle().width, 1770);
    const struct
    {
        const char* what;
        std::function<void()> change;
        double zoom;
        int width;
        int height;
    } cases[] = {
        {"the screen goes to 1280x800 with a panel",
         []
         {
             Platform::Headless::RemoveMonitors();
             const Platform::MonitorHandle small =
                 Platform::Headless::AddMonitor({0, 0, 1280, 800}, 96);
             EXPECT_TRUE(Platform::Headless::SetWorkArea(small, {0, 0, 1280, 760}));
         },
         100.0, 1180, 720},
        {"the panel grows",
         [] { EXPECT_TRUE(Platform::Headless::SetWorkArea(Platform::GetPrimaryMonitor(),
                                                         {0, 0, 1280, 560})); },
         70.0, 826, 504},
        {"a monitor is added beside it",
         [] { Platform::Headless::AddMonitor({1280, 0, 3200, 1080}, 96); }, 70.0, 826, 504},
        {"the large screen comes back",
         []
         {
             Platform::Headless::RemoveMonitors();
             Platform::Headless::AddMonitor({0, 0, 2000, 1200}, 96);
         },
         150.0, 1770, 1080},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Core::C2DRectangle before = gui.GetWindowRectangle();
        const int resizesBefore = resizes.count;
        c.change();
        Platform::Headless::Pump();
        const Core::C2DRectangle shown = gui.GetWindowRectangle();
        EXPECT_EQ(shown.width, c.width);
        EXPECT_EQ(shown.height, c.height);
        ASSERT_NE(FindParam("gui.zoom"), nullptr);
        EXPECT_NEAR(FindParam("gui.zoom")->GetValue(), c.zoom, 1e-9);
        EXPECT_NEAR(gui.GetSkinChoice().GetZoom(), 1.5, 1e-12) << "the user's zoom was lost";
        if (shown.width != before.width)
            EXPECT_GT(resizes.count, resizesBefore) << "the host was not asked for the new size";
        else
            EXPECT_EQ(resizes.count, resizesBefore) << "rebuilt for nothing";
    }
}

// "gui.zoom" 150 reloads the skin once at 1.5 and reads 150, and records no undo step; the same
// value reloads nothing.
TEST_F(PluginSkinEditorActionsTest, TheZoomValueReloadsTheSkinAtItsSize)
{
    WriteFile(plugin->paths.defaultSkin,
              "<SKIN width='120' height='80'><MODEL><PARAM id='z' max='1000'/>"
              "<PARAM_LINK from='gui.zoom' to='z'/></MODEL></SKIN>");
    plugin->connections.historyManager = &history;
    gui.SetConnections(&plugin->connections);
    ASSERT_TRUE(OpenInHost());
    AppEngine::ISkinModel::Param* zoom = FindParam("gui.zoom");
    ASSERT_NE(zoom, nullptr);
    EXPECT_DOUBLE_EQ(zoom->GetValue(), 100.0);
    EXPECT_DOUBLE_EQ(zoom->GetInfo().GetMin(), 70.0);
    EXPECT_DOUBLE_EQ(zoom->GetInfo().GetMax(), 200.0);
    EXPECT_DOUBLE_EQ(zoom->GetInfo().GetDefault(), 100.0);
    EXPECT_STREQ(zoom->GetInfo().GetUnit(), "%");
    const int builds = resizes.count;
    const int steps = history.steps;

    zoom->SetValue(150.0);
    Platform::Headless::Pump();
    EXPECT_EQ(resizes.count, builds + 1);
    EXPECT_DOUBLE_EQ(gui.GetSkinChoice().GetSizeFactor(), 1.5);
    // The zoom is the editor's: no step to undo.
    EXPECT_EQ(history.steps, steps);
    // The reloaded skin publishes the value anew.
    zoom = FindParam("gui.zoom");
    ASSERT_NE(zoom, nullptr);
    EXPECT_DOUBLE_EQ(zoom->GetValue(), 150.0);

    zoom->SetValue(150.0);
    Platform::Headless::Pump();
    EXPECT_EQ(resizes.count, builds + 1);
    EXPECT_EQ(history.steps, steps);
}

// Writing "gui.skin_file" shows that skin as the preset's own, also while the editor showed the
// global skin; the same path does nothing.
TEST_F(PluginSkinEditorActionsTest, WritingTheSkinFileReloadsTheSkin)
{
    plugin->connections.historyManager = &history;
    gui.SetConnections(&plugin->connections);
    ASSERT_TRUE(OpenInHost());
    ASSERT_TRUE(gui.GetSkinChoice().IsUsingDefaultSkin());
    Publish({"gui.skin_file"});
    auto* const skinFile =
        Model().GetObjects().GetTypedObject<AppEngine::ISkinModel::String>("gui.skin_file", false);
    ASSERT_NE(skinFile, nullptr);
    EXPECT_STREQ(skinFile->GetValue(), plugin->paths.defaultSkin.c_str());
    EXPECT_STREQ(skinFile->GetInfo().GetDefault(), plugin->paths.defaultSkin.c_str());
    const std::string other = root + "/other/Other.xml";
    WriteFile(other, "<SKIN width='60' height='30'><MODEL><PARAM id='mark' max='10'/>"
                     "<PARAM_LINK from='mark' to='dsp.input0'/></MODEL></SKIN>");
    const int builds = resizes.count;
    const int steps = history.steps;

    skinFile->SetValue(other.c_str());
    Platform::Headless::Pump();
    EXPECT_EQ(resizes.count, builds + 1);
    EXPECT_STREQ(gui.GetSkinChoice().GetSkinFilePath().c_str(), other.c_str());
    EXPECT_FALSE(gui.GetSkinChoice().IsUsingDefaultSkin());
    EXPECT_NE(FindParam("mark"), nullptr);
    EXPECT_EQ(history.steps, steps + 1);
    EXPECT_TRUE(boxes.empty());

    gui.GetEditorActions()->SetSkinFilePath(other.c_str());
    Platform::Headless::Pump();
    EXPECT_EQ(resizes.count, builds + 1);
    EXPECT_EQ(history.steps, steps + 1);
}

// A preset action waits for the GUI thread and keeps an open gesture open until it ran; with no
// gesture it opens none.
TEST_F(PluginSkinEditorActionsTest, APresetActionHoldsAnOpenGestureUntilItRan)
{
    gui.SetConnections(&plugin->connections);
    ASSERT_TRUE(OpenInHost());
    Publish({"NextPreset"});
    DataModel::Objects::IConstAction* const next = FindAction("NextPreset");
    ASSERT_NE(next, nullptr);
    AppEngine::CGUISkinData& skin = gui.GetGUISkinWidget().GetSkinData();

    next->Execute();
    EXPECT_TRUE(next->IsExecuting());
    EXPECT_FALSE(skin.IsCaptured());
    Platform::Headless::Pump();
    EXPECT_FALSE(next->IsExecuting());

    skin.BeginCapture();
    next->Execute();
    skin.EndCapture();
    EXPECT_TRUE(skin.IsCaptured());
    Platform::Headless::Pump();
    EXPECT_FALSE(skin.IsCaptured());
    EXPECT_FALSE(next->IsExecuting());
}

// The current preset's values read the editor's; "Save" of a preset without user file reads
// disabled.
TEST_F(PluginSkinEditorActionsTest, TheCurrentPresetValuesReadTheEditor)
{
    plugin->presets.name = "Warm Pad";
    gui.SetConnections(&plugin->connections);
    ASSERT_TRUE(OpenInHost());
    Publish({"current_preset.name", "current_preset.absolute_path", "SaveCurrentPreset",
             "SaveCurrentPreset.enabled"});

    auto* const name =
        Model().GetObjects().GetTypedObject<AppEngine::ISkinModel::ConstString>(
            "current_preset.name", false);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name->GetValue(), "Warm Pad");
    EXPECT_STREQ(name->GetInfo().GetName(), "Preset Name");
    EXPECT_STREQ(name->GetInfo().GetDefault(), "No Name");
    auto* const path = Model().GetObjects().GetTypedObject<AppEngine::ISkinModel::String>(
        "current_preset.absolute_path", false);
    ASSERT_NE(path, nullptr);
    EXPECT_STREQ(path->GetValue(), gui.GetAbsolutePresetPath().c_str());

    AppEngine::ISkinModel::ConstParam* const saveEnabled =
        FindConstParam("SaveCurrentPreset.enabled");
    ASSERT_NE(saveEnabled, nullptr);
    EXPECT_FALSE(gui.IsSavePresetEnabled());
    EXPECT_DOUBLE_EQ(saveEnabled->GetValue(), 0.0);
    EXPECT_STREQ(std::unique_ptr<const char[]>(saveEnabled->GetValueAsText()).get(), "disabled");
}

// A command made for posting runs the editor's method when the GUI thread runs it, not before.
TEST_F(PluginSkinEditorActionsTest, APostedEditorCommandRunsItsMethodOnTheGUIThread)
{
    Core::TValue<bool, Core::CEventProvider, Core::DefaultEqualFunctor<bool>> usesGlobal{true};
    plugin->connections.inputUsesGlobalSettings = &usesGlobal;
    gui.SetConnections(&plugin->connections);
    ASSERT_TRUE(OpenInHost());

    std::unique_ptr<Core::ICommand> command(
        MakeEditorCommand(gui, &CAudioPluginSkinGUI::StopUsingGlobalInputSettings));
    ASSERT_NE(command, nullptr);
    // A refused post leaves the command with the caller.
    ASSERT_TRUE(gui.GetGUISkinWidget().GetThreadInvoker().Post(command.get(), true));
    static_cast<void>(command.release());
    EXPECT_TRUE(usesGlobal.GetValue());
    Platform::Headless::Pump();
    EXPECT_FALSE(usesGlobal.GetValue());
}

} // namespace
} // namespace Mirren::Audio::Plugin
