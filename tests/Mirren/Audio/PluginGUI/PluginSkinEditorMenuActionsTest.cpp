// The editor's menu actions as skins and menus reach them: the main menu from "OpenMenu" and from
// a right click, the manual and the maker's page, the enabled states that follow the plug-in
// (can-save flag, manual file, clipboard), the actions found by their menu labels, and the
// presets menu showing and running those actions.
#include "Mirren/Audio/PluginGUI/PluginSkinEditorActions.h"

#include "Mirren/AppEngine/OpenUrlCommand.h"
#include "Mirren/Audio/PluginGUI/AudioPluginSkinGUI.h"
#include "Mirren/Audio/PluginGUI/MakerWebSite.h"
#include "Mirren/DataModel/Action.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/System/Clipboard.h"
#include "Platform/Headless/Desktop.h"
#include "Platform/Headless/Dialogs.h"
#include "Platform/Headless/Input.h"
#include "Platform/Mouse.h"

#include "tests/Mirren/Audio/PluginGUI/MenuViewTestSupport.h"
#include "tests/Mirren/Audio/PluginGUI/SkinGUITestSupport.h"
#include "tests/Mirren/DataModel/SkinModelDoubles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::Audio::Plugin
{
namespace
{

using DataModel::Objects::IConstAction;

class PluginSkinEditorMenuActionsTest : public Testing::CSkinGUIFixture
{
protected:
    void SetUp() override
    {
        CSkinGUIFixture::SetUp();
        ASSERT_TRUE(System::GetSystemClipboard()->Clear());
        previousLauncher = AppEngine::SetAppShellLauncher(
            [this](const std::vector<std::string>& arguments)
            {
                launched.push_back(arguments);
                return true;
            });
        Platform::Headless::SetMenuChooser(
            [this](const Platform::CMenuRequest& request)
            {
                std::vector<std::string> lines;
                Testing::DescribeMenuItems(request.items, "", lines);
                menus.push_back(lines);
                return Platform::MenuChoice{};
            });
    }
    void TearDown() override
    {
        Platform::Headless::SetMenuChooser(nullptr);
        static_cast<void>(AppEngine::SetAppShellLauncher(previousLauncher));
        static_cast<void>(System::GetSystemClipboard()->Clear());
        CSkinGUIFixture::TearDown();
    }
    CPluginSkinEditorActions& Actions()
    {
        CPluginSkinEditorActions* const actions = gui.GetEditorActions();
        EXPECT_NE(actions, nullptr);
        return *actions;
    }
    void Publish(const std::vector<const char*>& names)
    {
        const DataModel::Testing::CExposureDouble exposure(names);
        Actions().PublishValues(Model(), exposure);
        Actions().PublishActions(Model(), exposure);
    }
    // Whether some launch handed path (or an address starting with it) to the desktop.
    bool WasLaunched(const std::string& path) const
    {
        for (const std::vector<std::string>& arguments : launched)
            for (const std::string& argument : arguments)
                if (argument.rfind(path, 0) == 0)
                    return true;
        return false;
    }
    // Right-clicks inside the editor's skin, which lies at the host window's top left corner.
    void RightClickOnTheSkin()
    {
        const Core::C2DPoint origin = host.GetPosition();
        Platform::Headless::AdvanceClock(static_cast<int>(Platform::kDoubleClickMs) + 1);
        Platform::Headless::MouseMove(int(origin.x) + 20, int(origin.y) + 20);
        Platform::Headless::Pump();
        Platform::Headless::MouseButton(Platform::Headless::EMouseButton::Right, true);
        Platform::Headless::Pump();
        Platform::Headless::MouseButton(Platform::Headless::EMouseButton::Right, false);
    }
    static bool HasLine(const std::vector<std::string>& lines, const char* line)
    {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    System::ShellLauncher previousLauncher;
    std::vector<std::vector<std::string>> launched;
    std::vector<std::vector<std::string>> menus;
};

// "OpenMenu" and a right click on a skin that sets no right-click command of its own both
// show the main menu, on the GUI thread after the call.
TEST_F(PluginSkinEditorMenuActionsTest, TheMainMenuOpensFromOpenMenuAndFromARightClick)
{
    gui.SetConnections(&plugin->connections);
    ASSERT_TRUE(OpenInHost());
    Publish({"OpenMenu"});
    IConstAction* const openMenu =
        Model().GetObjects().GetTypedObject<IConstAction>("OpenMenu", false);
    ASSERT_NE(openMenu, nullptr);
    EXPECT_EQ(openMenu, Actions().FindAction("OpenMenu"));
    EXPECT_EQ(gui.GetGUISkinWidget().GetRightClickCommand(), openMenu);

    openMenu->Execute();
    EXPECT_TRUE(menus.empty());
    EXPECT_TRUE(openMenu->IsExecuting());
    Platform::Headless::Pump();
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_FALSE(openMenu->IsExecuting());
    // The main menu, not the presets menu: its settings and About entries.
    EXPECT_TRUE(HasLine(menus[0], "Global Settings..."));
    EXPECT_TRUE(HasLine(menus[0], "About"));

    RightClickOnTheSkin();
    Platform::Headless::Pump();
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(menus[1], menus[0]);
    EXPECT_TRUE(boxes.empty());
}

// "OpenManual" is enabled only while the plug-in's manual file exists, and opens it; it follows
// the plug-in the editor is connected to.
TEST_F(PluginSkinEditorMenuActionsTest, TheManualActionIsEnabledOnlyWithAManualFile)
{
    struct Case
    {
        const char* what;
        bool hasPaths;
        bool hasFile;
    };
    const Case cases[] = {
        {"manual file", true, true},
        {"no manual file", true, false},
        {"no data paths", false, false},
        {"manual file again", true, true},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        launched.clear();
        auto connected = MakePlugin(std::string("m-") + std::to_string(&test - cases));
        connected->paths.manual = connected->paths.data + "/manual.pdf";
        if (test.hasFile)
            WriteFile(connected->paths.manual, "%PDF");
        if (!test.hasPaths)
            connected->connections.dataPaths = nullptr;
        gui.SetConnections(&connected->connections);
        IConstAction* const manual = Actions().FindAction("OpenManual");
        ASSERT_NE(manual, nullptr);
        EXPECT_EQ(manual->IsEnabled(), test.hasFile);
        EXPECT_EQ(Actions().FindMenuAction("User Manual"), manual);

        manual->Execute();
        EXPECT_EQ(WasLaunched(connected->paths.manual), test.hasFile);
        EXPECT_EQ(launched.size(), test.hasFile ? 1u : 0u);
        gui.SetConnections(nullptr);
    }
}

// The companions of "OpenManual" and "OpenWebsite" read their states; the website opens the
// maker's page.
TEST_F(PluginSkinEditorMenuActionsTest, TheManualAndWebsiteCompanionsAndTheMakersPage)
{
    plugin->paths.manual = plugin->paths.data + "/manual.pdf";
    gui.SetConnections(&plugin->connections);
    ASSERT_TRUE(OpenInHost());
    Publish({"OpenManual", "OpenManual.enabled", "OpenWebsite", "OpenWebsite.enabled"});
    const auto* const manualEnabled =
        Model().GetObjects().GetTypedObject<AppEngine::ISkinModel::ConstParam>("OpenManual.enabled",
                                                                               false);
    const auto* const websiteEnabled =
        Model().GetObjects().GetTypedObject<AppEngine::ISkinModel::ConstParam>(
            "OpenWebsite.enabled", false);
    ASSERT_NE(manualEnabled, nullptr);
    ASSERT_NE(websiteEnabled, nullptr);
    EXPECT_STREQ(std::unique_ptr<const char[]>(manualEnabled->GetValueAsText()).get(), "disabled");
    EXPECT_STREQ(std::unique_ptr<const char[]>(websiteEnabled->GetValueAsText()).get(), "enabled");

    IConstAction* const website =
        Model().GetObjects().GetTypedObject<IConstAction>("OpenWebsite", false);
    ASSERT_NE(website, nullptr);
    website->Execute();
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_TRUE(WasLaunched(std::string(kMakerWebSite) + "/?plugin"));
}

// Without a page for the new versions a skin finds no website action: a button bound to it opens
// nothing.
TEST_F(PluginSkinEditorMenuActionsTest, NoWebsiteActionWithoutAnUpdatesPage)
{
    plugin->connections.options.updatesPageEnabled = false;
    gui.SetConnections(&plugin->connections);
    ASSERT_TRUE(OpenInHost());
    Publish({"OpenManual", "OpenWebsite", "OpenWebsite.enabled"});
    EXPECT_NE(Model().GetObjects().GetTypedObject<IConstAction>("OpenManual", false), nullptr);
    EXPECT_EQ(Model().GetObjects().GetTypedObject<IConstAction>("OpenWebsite", false), nullptr);
    EXPECT_EQ(Model().GetObjects().GetTypedObject<AppEngine::ISkinModel::ConstParam>(
                  "OpenWebsite.enabled", false),
              nullptr);
    EXPECT_TRUE(launched.empty());
}

// "Save As..." and "Save As User Default" follow the plug-in's can-save flag.
TEST_F(PluginSkinEditorMenuActionsTest, SavingAsFollowsTheCanSaveFlag)
{
    for (const bool canSave : {false, true})
    {
        SCOPED_TRACE(canSave ? "can save" : "cannot save");
        plugin->connections.options.storeStateInHost = canSave;
        gui.SetConnections(&plugin->connections);
        ASSERT_TRUE(OpenInHost());
        Publish({"SavePreset", "SavePreset.enabled", "SaveAsDefaultPreset",
                 "SaveAsDefaultPreset.enabled"});
        for (const char* const name : {"SavePreset.enabled", "SaveAsDefaultPreset.enabled"})
        {
            const auto* const enabled =
                Model().GetObjects().GetTypedObject<AppEngine::ISkinModel::ConstParam>(name, false);
            ASSERT_NE(enabled, nullptr) << name;
            EXPECT_DOUBLE_EQ(enabled->GetValue(), canSave ? 1.0 : 0.0) << name;
        }
        EXPECT_EQ(Actions().FindMenuAction("Save As...")->IsEnabled(), canSave);
        EXPECT_EQ(Actions().FindMenuAction("Save As User Default")->IsEnabled(), canSave);
    }
}

// Every label a menu shows names one action; Undo and Redo only with a history; the main menu's
// own action has no label.
TEST_F(PluginSkinEditorMenuActionsTest, MenusFindTheActionsByTheirLabels)
{
    const char* const labels[] = {
        "Presets",
        "Load...",
        "Next Preset",
        "Previous Preset",
        "About",
        "Revert",
        "Save",
        "Save As...",
        "Save As User Default",
        "Clear User Default",
        "User Manual",
        "Check for Updates",
        "Use Global Control Settings",
        "Save As Global Control Settings",
        "Legal Information",
        "Copy",
        "Paste",
        "Preset Settings...",
        "Global Settings...",
        "Reload Skin",
        "Undo",
        "Redo",
    };
    gui.SetConnections(&plugin->connections);
    for (const char* const label : labels)
    {
        IConstAction* const action = Actions().FindMenuAction(label);
        ASSERT_NE(action, nullptr) << label;
        EXPECT_STREQ(action->GetInfo()->GetName(), label);
    }
    EXPECT_EQ(Actions().FindMenuAction(""), nullptr);
    EXPECT_EQ(Actions().FindMenuAction("Open Menu"), nullptr);

    plugin->connections.historyManager = nullptr;
    gui.SetConnections(&plugin->connections);
    EXPECT_EQ(Actions().FindMenuAction("Undo"), nullptr);
    EXPECT_EQ(Actions().FindMenuAction("Redo"), nullptr);
    EXPECT_NE(Actions().FindMenuAction("Copy"), nullptr);
}

// "Copy" puts the preset on the clipboard, which enables "Paste"; "Paste" brings it back.
// "Legal Information" opens the legal folder.
TEST_F(PluginSkinEditorMenuActionsTest, CopyPasteAndLegalInformationRunTheirCommands)
{
    Testing::CSkinGUITestPresetState state;
    plugin->connections.presetStateObject = &state;
    plugin->paths.legal = plugin->paths.data + "/Legal";
    gui.SetConnections(&plugin->connections);
    IConstAction* const copy = Actions().FindMenuAction("Copy");
    IConstAction* const paste = Actions().FindMenuAction("Paste");
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(paste, nullptr);
    EXPECT_FALSE(paste->IsEnabled());

    state.gain = 17;
    copy->Execute();
    EXPECT_TRUE(paste->IsEnabled());
    state.gain = 3;
    paste->Execute();
    EXPECT_EQ(state.gain, 17);

    // An empty clipboard disables it again, and a disabled "Paste" changes nothing.
    ASSERT_TRUE(System::GetSystemClipboard()->Clear());
    EXPECT_FALSE(paste->IsEnabled());
    state.gain = 5;
    paste->Execute();
    EXPECT_EQ(state.gain, 5);
    EXPECT_TRUE(boxes.empty());

    Actions().FindMenuAction("Legal Information")->Execute();
    EXPECT_TRUE(WasLaunched(plugin->paths.legal));
    gui.SetConnections(nullptr);
}

// The presets menu shows the editor's own actions: "Paste" greyed while its action is disabled,
// and "Copy" chosen in the menu runs the action "Copy", after which the action and the next menu
// agree that "Paste" is on.
TEST_F(PluginSkinEditorMenuActionsTest, ThePresetsMenuShowsAndRunsTheEditorsActions)
{
    Testing::CSkinGUITestPresetState state;
    plugin->connections.presetStateObject = &state;
    gui.SetConnections(&plugin->connections);
    ASSERT_TRUE(OpenInHost());
    IConstAction* const paste = Actions().FindMenuAction("Paste");
    ASSERT_NE(paste, nullptr);
    const auto showChoosing = [this](const std::vector<std::string>& choice)
    { return Testing::ShowMenuChoosing([this] { gui.ShowPresetsMenu(); }, choice); };
    state.gain = 17;
    EXPECT_TRUE(HasLine(showChoosing({"Copy"}), "Paste (off)"));
    EXPECT_TRUE(paste->IsEnabled()) << "the menu ran the editor's Copy";
    EXPECT_TRUE(HasLine(showChoosing({}), "Paste"));
    state.gain = 3;
    static_cast<void>(showChoosing({"Paste"}));
    EXPECT_EQ(state.gain, 17);
    gui.SetConnections(nullptr);
}

// An action that shows a menu or a window, posted just before the editor's window goes, shows
// nothing on the dying window, and neither stays running nor keeps the user's gesture open;
// with the window opened again it works.
TEST_F(PluginSkinEditorMenuActionsTest, AnActionPostedJustBeforeTheWindowGoesShowsNothing)
{
    int fileDialogs = 0;
    Platform::Headless::CDialogResponder responder;
    responder.messageBox = [this](const Platform::CMessageBoxRequest& request)
    {
        boxes.push_back(request.caption + ": " + request.text);
        return 1;
    };
    responder.file = [&fileDialogs](const Platform::CFileRequest&)
    {
        ++fileDialogs;
        return Platform::CFileAnswer{};
    };
    Platform::Headless::SetDialogResponder(responder);
    gui.SetConnections(&plugin->connections);
    // What each action shows: a menu, a file dialog or the About box.
    const auto shown = [&] { return menus.size() + fileDialogs + boxes.size(); };
    for (const char* const name : {"OpenMenu", "OpenPresetsMenu", "LoadPreset", "DisplayAbout"})
    {
        SCOPED_TRACE(name);
        ASSERT_TRUE(OpenInHost());
        IConstAction* const action = Actions().FindAction(name);
        ASSERT_NE(action, nullptr);
        AppEngine::CGUISkinData& skin = gui.GetGUISkinWidget().GetSkinData();
        const size_t before = shown();

        skin.BeginCapture();
        action->Execute();
        skin.EndCapture();
        ASSERT_TRUE(skin.IsCaptured());
        gui.Close();
        EXPECT_EQ(shown(), before);
        EXPECT_FALSE(action->IsExecuting());
        EXPECT_FALSE(skin.IsCaptured());
        Platform::Headless::Pump();
        EXPECT_EQ(shown(), before);

        ASSERT_TRUE(OpenInHost());
        action->Execute();
        Platform::Headless::Pump();
        EXPECT_EQ(shown(), before + 1);
        EXPECT_FALSE(action->IsExecuting());
        gui.Close();
    }
}

} // namespace
} // namespace Mirren::Audio::Plugin
