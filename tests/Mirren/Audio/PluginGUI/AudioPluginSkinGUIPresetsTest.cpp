// The editor's preset commands over a presets manager that keeps its presets as files in a
// temporary data folder: save and save as (refused names, saving over a preset), revert, load by
// dialog, copy and paste between two editors, the paths a skin sets, the undo steps the commands
// ask for.
#include "Mirren/Audio/PluginGUI/AudioPluginSkinGUI.h"

#include "Mirren/AppEngine/OpenUrlCommand.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/Serialize.h"
#include "Mirren/System/Clipboard.h"
#include "Platform/Dialog.h"
#include "Platform/Headless/Desktop.h"
#include "Platform/Headless/Dialogs.h"

#include "tests/Mirren/Audio/PluginGUI/MenuViewTestSupport.h"
#include "tests/Mirren/Audio/PluginGUI/SkinGUITestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Mirren::Audio::Plugin
{
namespace
{

// The state of a test plug-in: one gain, which presets and the clipboard carry.
using CPresetCommandsState = Testing::CSkinGUITestPresetState;

// Presets as files holding "PRESET <gain>"; any other content is an invalid preset file.
class CPresetCommandsPresets final : public IPresetsManager
{
public:
    explicit CPresetCommandsPresets(CPresetCommandsState& state) : state(state) {}
    Containers::IVector<IPreset>& GetFactoryPresets() override { return none; }
    Containers::IFolder<int>& GetFactoryPresetsFolder() override { return factoryFolder; }
    Containers::IVector<IPreset>& GetUserPresets() override { return none; }
    Containers::IFolder<int>& GetUserPresetsFolder() override { return userFolder; }
    void RefreshPresets() override {}
    Core::CCharString GetCurrentPresetName() const override { return name.c_str(); }
    Core::CCharString GetCurrentPresetFilePath() const override { return path.c_str(); }
    int GetCurrentPresetIndex() const override { return -1; }
    void SelectPreviousPreset() override { calls.push_back("previous"); }
    void SelectNextPreset() override { calls.push_back("next"); }
    Core::IEventProvider& GetPresetChangedEvent() override { return changed; }
    void SetCurrentPresetFilePath(const char* newPath) override { path = newPath; }
    bool SavePreset(const char* file, const char*) override
    {
        calls.push_back(std::string("save ") + file);
        if (failSaves)
            return false;
        std::ofstream(file) << "PRESET " << state.gain;
        return true;
    }
    bool LoadPresetFile(const char* file, const char*) override
    {
        calls.push_back(std::string("load ") + file);
        std::ifstream input(file);
        std::string word;
        int32_t gain = 0;
        if (!(input >> word >> gain) || word != "PRESET")
            return false;
        state.gain = gain;
        path = file;
        name = std::filesystem::path(file).stem().string();
        return true;
    }
    bool SaveDefaultPreset() override
    {
        calls.push_back("save default");
        return true;
    }
    bool LoadInitialState() override { return true; }
    void DeleteDefaultPreset() override { calls.push_back("delete default"); }

    CPresetCommandsState& state;
    std::string name;
    std::string path;
    bool failSaves = false;
    std::vector<std::string> calls;
    Core::CEventProvider changed;

private:
    Testing::CSkinGUITestPresets::Presets none;
    CoreUtilities::Folder<int> factoryFolder;
    CoreUtilities::Folder<int> userFolder;
};

class AudioPluginSkinGUIPresetsTest : public Testing::CSkinGUIFixture
{
protected:
    void SetUp() override
    {
        CSkinGUIFixture::SetUp();
        ASSERT_TRUE(System::GetSystemClipboard()->Clear());
        Connect(*plugin, presets, state);
        factory = plugin->paths.presets;
        user = plugin->paths.userPresets;
        WriteFile(factory + "/Warm.preset", "PRESET 3");
        WriteFile(user + "/Mine.preset", "PRESET 7");
        Platform::Headless::CDialogResponder responder;
        responder.messageBox = [this](const Platform::CMessageBoxRequest& request) {
            boxes.push_back(request.caption + ": " + request.text);
            return boxAnswer;
        };
        // A dialog answers once what was set for it: one opened again after it (a No to the
        // overwrite question) is cancelled unless a new answer is set.
        responder.file = [this](const Platform::CFileRequest& request) {
            fileRequests.push_back(request);
            return Platform::CFileAnswer{std::exchange(fileAnswer, std::nullopt), 0};
        };
        Platform::Headless::SetDialogResponder(responder);
    }
    void TearDown() override
    {
        static_cast<void>(System::GetSystemClipboard()->Clear());
        CSkinGUIFixture::TearDown();
    }

    // Gives the plug-in presets folders under its installation, the presets manager and state.
    static void Connect(Testing::CSkinGUIPlugin& target, CPresetCommandsPresets& manager,
                       CPresetCommandsState& targetState)
    {
        target.paths.presets = target.paths.data + "/Presets";
        target.paths.userPresets =
            (std::filesystem::path(target.paths.data).parent_path() / "user" / "Presets").string();
        target.connections.presetsManager = &manager;
        target.connections.presetStateObject = &targetState;
    }
    // Loads path as the current preset and refreshes the editor.
    void LoadCurrent(const std::string& path)
    {
        ASSERT_TRUE(gui.LoadPresetFile(path.c_str(), nullptr));
        Refresh();
    }
    // The editor refreshes on the timer tick after the presets manager reports a change.
    void Refresh()
    {
        presets.changed.Notify();
        Platform::Headless::AdvanceClock(250);
        Platform::Headless::Pump();
    }
    bool Open()
    {
        gui.SetConnections(&plugin->connections);
        return OpenInHost();
    }
    // A user's change of the preset: a gesture on the skin's own value.
    void ModifyPreset()
    {
        AppEngine::CGUISkinData& skin = gui.GetGUISkinWidget().GetSkinData();
        skin.BeginCapture();
        FindParam("gain")->SetValue(FindParam("gain")->GetValue() + 1.0);
        skin.EndCapture();
        Platform::Headless::Pump();
    }
    // How often the presets menu, shown and cancelled, holds an item with this text.
    int PresetsMenuCount(const std::string& text)
    {
        std::vector<std::string> lines;
        Platform::Headless::SetMenuChooser([&lines](const Platform::CMenuRequest& request) {
            Testing::DescribeMenuItems(request.items, "", lines);
            return Platform::MenuChoice{};
        });
        gui.ShowPresetsMenu();
        Platform::Headless::SetMenuChooser(nullptr);
        return static_cast<int>(std::count(lines.begin(), lines.end(), text));
    }
    static std::string ReadFileText(const std::string& path)
    {
        std::ifstream input(path);
        return {std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
    }

    CPresetCommandsState state;
    CPresetCommandsPresets presets{state};
    std::string factory;
    std::string user;
    std::vector<Platform::CFileRequest> fileRequests;
    std::optional<std::string> fileAnswer;
    // The button that answers every message box.
    int boxAnswer = Platform::DialogId::Ok;
};

TEST_F(AudioPluginSkinGUIPresetsTest, AFactoryPresetIsNeverSavedOverAndSaveAsMakesAUserPreset)
{
    ASSERT_TRUE(Open());
    LoadCurrent(factory + "/Warm.preset");
    EXPECT_EQ(std::string(gui.GetRelativePresetPath().c_str()), "Warm.preset");
    EXPECT_TRUE(gui.GetUserPresetPath().IsEmpty());
    EXPECT_FALSE(gui.IsSavePresetEnabled());
    gui.SaveCurrentPreset();
    EXPECT_EQ(presets.calls, std::vector<std::string>{"load " + factory + "/Warm.preset"});

    state.gain = 9;
    fileAnswer = user + "/Copy.preset";
    gui.SavePresetAs();
    ASSERT_EQ(fileRequests.size(), 1u);
    EXPECT_TRUE(fileRequests[0].isSave);
    EXPECT_EQ(fileRequests[0].title, "Save Preset As");
    EXPECT_EQ(fileRequests[0].defaultExtension, "preset");
    ASSERT_EQ(fileRequests[0].filters.size(), 1u);
    EXPECT_EQ(fileRequests[0].filters[0].first, "Presets Files (*.preset)");
    EXPECT_EQ(fileRequests[0].filters[0].second, "*.preset");
    EXPECT_EQ(ReadFileText(user + "/Copy.preset"), "PRESET 9");

    presets.path = user + "/Copy.preset";
    Refresh();
    EXPECT_EQ(std::string(gui.GetUserPresetPath().c_str()), user + "/Copy.preset");
    EXPECT_EQ(std::string(gui.GetRelativePresetPath().c_str()), "Copy.preset");
    EXPECT_TRUE(gui.IsSavePresetEnabled());
    state.gain = 11;
    gui.SaveCurrentPreset();
    EXPECT_EQ(ReadFileText(user + "/Copy.preset"), "PRESET 11");
    EXPECT_TRUE(boxes.empty());
}

// "Revert" follows the changed mark at once: the presets manager reports no change of its own
// when the user changes a value.
TEST_F(AudioPluginSkinGUIPresetsTest, RevertFollowsTheModifiedFlagAndTheFilesExistence)
{
    ASSERT_TRUE(Open());
    Testing::CSkinGUICounter revertChanges;
    gui.GetRevertEnabledEvent().AddListener(revertChanges);
    LoadCurrent(user + "/Mine.preset");
    EXPECT_FALSE(gui.IsRevertPresetEnabled());
    gui.RevertCurrentPreset();
    ModifyPreset();
    ASSERT_TRUE(gui.IsPresetModified());
    EXPECT_TRUE(gui.IsRevertPresetEnabled());
    EXPECT_EQ(revertChanges.count, 1);

    state.gain = 0;
    gui.RevertCurrentPreset();
    EXPECT_EQ(state.gain, 7);
    EXPECT_FALSE(gui.IsPresetModified());
    EXPECT_FALSE(gui.IsRevertPresetEnabled());

    ModifyPreset();
    EXPECT_TRUE(gui.IsRevertPresetEnabled());
    std::filesystem::remove(user + "/Mine.preset");
    Refresh();
    EXPECT_FALSE(gui.IsRevertPresetEnabled());
    EXPECT_EQ(revertChanges.count, 4);
    gui.GetRevertEnabledEvent().RemoveListener(revertChanges);
}

TEST_F(AudioPluginSkinGUIPresetsTest, APresetWithoutFileHasNoPaths)
{
    ASSERT_TRUE(Open());
    presets.name = "Init";
    Refresh();
    EXPECT_EQ(std::string(gui.GetCurrentPresetName().c_str()), "Init");
    EXPECT_TRUE(gui.GetAbsolutePresetPath().IsEmpty());
    EXPECT_TRUE(gui.GetRelativePresetPath().IsEmpty());
    EXPECT_TRUE(gui.GetUserPresetPath().IsEmpty());
    EXPECT_FALSE(gui.IsSavePresetEnabled());
    EXPECT_FALSE(gui.IsRevertPresetEnabled());
    const std::string reveal = "Reveal In File Explorer";
    EXPECT_EQ(PresetsMenuCount(reveal), 0);

    // Modified, it still has no file to go back to.
    ModifyPreset();
    Refresh();
    ASSERT_TRUE(gui.IsPresetModified());
    EXPECT_FALSE(gui.IsRevertPresetEnabled());

    // A preset with a file offers its folder.
    LoadCurrent(user + "/Mine.preset");
    EXPECT_EQ(PresetsMenuCount(reveal), 1);
    EXPECT_TRUE(boxes.empty());
}

// The item hands the preset's folder to the desktop through the engine's launcher, as the skins'
// "OpenDirectory" action does.
TEST_F(AudioPluginSkinGUIPresetsTest, RevealShowsThePresetsFolderThroughTheEnginesLauncher)
{
    std::vector<std::vector<std::string>> launched;
    const System::ShellLauncher previous = AppEngine::SetAppShellLauncher(
        [&launched](const std::vector<std::string>& arguments) {
            launched.push_back(arguments);
            return true;
        });
    ASSERT_TRUE(Open());
    LoadCurrent(user + "/Mine.preset");
    static_cast<void>(Testing::ShowMenuChoosing([this] { gui.ShowPresetsMenu(); },
                                                {"Reveal In File Explorer"}));
    static_cast<void>(AppEngine::SetAppShellLauncher(previous));
    ASSERT_EQ(launched.size(), 1u);
    ASSERT_FALSE(launched[0].empty());
    EXPECT_EQ(std::filesystem::path(launched[0].back()).lexically_normal(),
              std::filesystem::path(user).lexically_normal());
}

// Where nothing shows the folder, the item says so and where the folder is: at once when no
// desktop opener is on PATH, and once the opener has ended when it fails (a desktop without a
// file manager); an opener that succeeds leaves it silent.
TEST_F(AudioPluginSkinGUIPresetsTest, RevealTellsWhereTheFolderIsWhenNothingShowsIt)
{
    const System::ShellLauncher previous = AppEngine::SetAppShellLauncher({});
    const char* const pathText = std::getenv("PATH");
    const std::string previousPath = pathText != nullptr ? pathText : "";
    const std::filesystem::path bin = std::filesystem::path(root) / "bin";
    std::filesystem::create_directories(bin);
    ASSERT_TRUE(Open());
    LoadCurrent(user + "/Mine.preset");
    const struct
    {
        const char* name;
        const char* opener;
        bool isTold;
    } kCases[] = {{"no opener", nullptr, true},
                  {"an opener that fails", "exit 1", true},
                  {"an opener that shows it", "exit 0", false}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        boxes.clear();
        const std::filesystem::path mark = bin / "ended";
        std::filesystem::remove(mark);
        std::filesystem::remove(bin / "xdg-open");
        std::string searchPath = bin.string();
        if (c.opener != nullptr)
        {
            std::ofstream(bin / "xdg-open")
                << "#!/bin/sh\ntouch '" << mark.string() << "'\n" << c.opener << "\n";
            std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
            searchPath += ":/usr/bin:/bin";
        }
        ASSERT_EQ(setenv("PATH", searchPath.c_str(), 1), 0);
        static_cast<void>(Testing::ShowMenuChoosing([this] { gui.ShowPresetsMenu(); },
                                                    {"Reveal In File Explorer"}));
        ASSERT_EQ(setenv("PATH", previousPath.c_str(), 1), 0);
        // The opener's end comes from another thread: the GUI thread runs what it posts.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (boxes.empty() && std::chrono::steady_clock::now() < deadline &&
               (c.isTold || !std::filesystem::exists(mark)))
        {
            Platform::Headless::Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (!c.isTold)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            Platform::Headless::Pump();
        }
        ASSERT_EQ(boxes.size(), c.isTold ? 1u : 0u);
        if (c.isTold)
        {
            EXPECT_EQ(boxes[0].rfind("Reveal In File Explorer: ", 0), 0u) << boxes[0];
            EXPECT_NE(boxes[0].find(std::filesystem::path(user).lexically_normal().string()),
                      std::string::npos)
                << boxes[0];
        }
    }
    static_cast<void>(AppEngine::SetAppShellLauncher(previous));
}

TEST_F(AudioPluginSkinGUIPresetsTest, TheDialogsStartAtTheUserPresetOrInTheUserFolder)
{
    ASSERT_TRUE(Open());
    presets.name = "Bright";
    Refresh();
    gui.LoadPresetFromDialog();
    gui.SavePresetAs();
    LoadCurrent(user + "/Mine.preset");
    gui.LoadPresetFromDialog();
    ASSERT_EQ(fileRequests.size(), 3u);
    EXPECT_EQ(fileRequests[0].title, "Load Preset");
    EXPECT_FALSE(fileRequests[0].isSave);
    // The folder goes as the dialog's folder and the name alone in its name box, so that a name
    // typed over it lands in that folder, not in the host's working folder.
    const std::pair<const char*, const char*> expected[] = {
        {"Preset File", "load"}, {"Bright", "save as"}, {"Mine.preset", "load a user preset"}};
    for (size_t index = 0; index < 3; ++index)
    {
        SCOPED_TRACE(expected[index].second);
        EXPECT_EQ(std::filesystem::path(fileRequests[index].initialFolder).lexically_normal(),
                  std::filesystem::path(user).lexically_normal());
        EXPECT_EQ(fileRequests[index].fileName, expected[index].first);
    }
    // Cancelled dialogs change nothing.
    EXPECT_EQ(presets.calls, std::vector<std::string>{"load " + user + "/Mine.preset"});
    EXPECT_TRUE(boxes.empty());
}

TEST_F(AudioPluginSkinGUIPresetsTest, WithoutDataPathsNoInitialPathAndNoPathFromASkin)
{
    plugin->connections.dataPaths = nullptr;
    ASSERT_TRUE(Open());
    presets.name = "Bright";
    Refresh();
    gui.LoadPresetFromDialog();
    gui.SavePresetAs();
    ASSERT_EQ(fileRequests.size(), 2u);
    for (const Platform::CFileRequest& request : fileRequests)
        EXPECT_TRUE(request.fileName.empty() && request.initialFolder.empty()) << request.title;
    gui.SetCurrentPresetPath("Mine.preset");
    EXPECT_TRUE(gui.GetAbsolutePresetPath().IsEmpty());
    EXPECT_TRUE(presets.path.empty());
    EXPECT_FALSE(gui.IsPresetModified());
}

TEST_F(AudioPluginSkinGUIPresetsTest, ASkinSetsThePathResolvedInThePresetsFolders)
{
    ASSERT_TRUE(Open());
    struct Case
    {
        const char* text;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"Warm.preset", factory + "/Warm.preset"},
        {"Mine.preset", user + "/Mine.preset"},
        {"Nowhere.preset", "Nowhere.preset"},
        {"/abs/./x.preset", "/abs/x.preset"},
    };
    for (const Case& c : cases)
    {
        gui.LoadPresetFile((user + "/Mine.preset").c_str(), nullptr);
        gui.SetCurrentPresetPath(c.text);
        std::filesystem::path got(gui.GetAbsolutePresetPath().c_str());
        EXPECT_EQ(got.lexically_normal(), std::filesystem::path(c.expected).lexically_normal())
            << c.text;
        EXPECT_EQ(std::filesystem::path(presets.path).lexically_normal(),
                  std::filesystem::path(c.expected).lexically_normal())
            << c.text;
        EXPECT_TRUE(gui.IsPresetModified()) << c.text;
        EXPECT_TRUE(gui.IsRevertPresetEnabled()) << c.text;
    }
}

TEST_F(AudioPluginSkinGUIPresetsTest, AnInvalidFileIsReportedAndAFailedSaveKeepsTheModifiedFlag)
{
    ASSERT_TRUE(Open());
    WriteFile(user + "/Broken.preset", "not a preset");
    fileAnswer = user + "/Broken.preset";
    gui.LoadPresetFromDialog();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Load Preset Error: Could not load preset file. Invalid preset file.");

    LoadCurrent(user + "/Mine.preset");
    ModifyPreset();
    ASSERT_TRUE(gui.IsPresetModified());
    Refresh();
    ASSERT_TRUE(gui.IsRevertPresetEnabled());
    Testing::CSkinGUICounter modifiedChanges;
    gui.GetModifiedEvent().AddListener(modifiedChanges);
    presets.failSaves = true;
    gui.SaveCurrentPreset();
    fileAnswer = user + "/Other.preset";
    gui.SavePresetAs();
    EXPECT_TRUE(gui.IsPresetModified());
    EXPECT_EQ(modifiedChanges.count, 0);
    Refresh();
    EXPECT_TRUE(gui.IsRevertPresetEnabled());
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[1], "Save Preset Error: Could not save preset file.");
    EXPECT_EQ(boxes[2], "Save Preset Error: Could not save preset file.");

    presets.failSaves = false;
    gui.SaveCurrentPreset();
    EXPECT_FALSE(gui.IsPresetModified());
    EXPECT_EQ(modifiedChanges.count, 1);
    gui.GetModifiedEvent().RemoveListener(modifiedChanges);
}

// A name Save As cannot write (one that would make folders or climb out of the folder chosen,
// one longer than the folder takes) is refused before anything is written, saying why, and
// changes nothing: the preset keeps its name, file and mark, and the next Save As opens where
// this one did.
TEST_F(AudioPluginSkinGUIPresetsTest, ARefusedSaveAsChangesNothingAndSaysWhy)
{
    ASSERT_TRUE(Open());
    LoadCurrent(user + "/Mine.preset");
    ModifyPreset();
    ASSERT_TRUE(gui.IsPresetModified());
    const std::string kSeparatorRefused =
        "Save Preset Error: Could not save preset file. A preset name cannot contain \"/\" or "
        "\"\\\": ";
    const std::string longName(300, 'n');
    const struct
    {
        const char* what;
        std::string answer;
        std::string box;
    } kCases[] = {
        {"a folder that does not exist", user + "/a/b",
         kSeparatorRefused + "\"a/b.preset\"."},
        {"a climb out of the folder", user + "/../Escaped",
         kSeparatorRefused + "\"../Escaped.preset\"."},
        {"a name too long", user + "/" + longName,
         "Save Preset Error: Could not save preset file. The name is too long: 307 bytes, where "
         "the folder takes at most 255."},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        boxes.clear();
        fileRequests.clear();
        fileAnswer = c.answer;
        gui.SavePresetAs();
        Refresh();
        EXPECT_EQ(boxes, std::vector<std::string>{c.box});
        EXPECT_TRUE(gui.IsPresetModified());
        EXPECT_STREQ(gui.GetCurrentPresetName().c_str(), "Mine");
        EXPECT_STREQ(gui.GetUserPresetPath().c_str(), (user + "/Mine.preset").c_str());
        fileAnswer.reset();
        gui.SavePresetAs();
        ASSERT_EQ(fileRequests.size(), 2u);
        EXPECT_EQ(fileRequests[1].initialFolder, fileRequests[0].initialFolder);
        EXPECT_EQ(fileRequests[1].fileName, "Mine.preset");
    }
    EXPECT_EQ(presets.calls, std::vector<std::string>{"load " + user + "/Mine.preset"});
    const std::filesystem::path above = std::filesystem::path(user).parent_path();
    EXPECT_FALSE(std::filesystem::exists(above / "Escaped.preset"));
    EXPECT_FALSE(std::filesystem::exists(user + "/a"));
}

// Save As over an existing preset asks first, about the file it would write (the name typed
// with the extension the dialog adds): No keeps the old file and the mark, Yes replaces it.
TEST_F(AudioPluginSkinGUIPresetsTest, SaveAsOverAnExistingPresetAsksFirst)
{
    ASSERT_TRUE(Open());
    LoadCurrent(user + "/Mine.preset");
    WriteFile(user + "/Half.preset", "PRESET 5");
    const struct
    {
        int answer;
        const char* file;
        bool isModified;
    } kCases[] = {
        {Platform::DialogId::No, "PRESET 5", true},
        {Platform::DialogId::Yes, "PRESET 12", false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.answer);
        ModifyPreset();
        state.gain = 12;
        boxes.clear();
        fileRequests.clear();
        boxAnswer = c.answer;
        fileAnswer = user + "/Half";
        gui.SavePresetAs();
        EXPECT_EQ(boxes, std::vector<std::string>{"Save Preset As: " + user +
                                                  "/Half.preset already exists.\nDo you want "
                                                  "to replace it?"});
        // No: the dialog again at that file, for another name; here cancelled.
        ASSERT_EQ(fileRequests.size(), c.answer == Platform::DialogId::No ? 2u : 1u);
        if (c.answer == Platform::DialogId::No)
        {
            EXPECT_EQ(fileRequests[1].initialFolder, user);
            EXPECT_EQ(fileRequests[1].fileName, "Half.preset");
        }
        EXPECT_EQ(ReadFileText(user + "/Half.preset"), c.file);
        EXPECT_EQ(gui.IsPresetModified(), c.isModified);
    }
}

TEST_F(AudioPluginSkinGUIPresetsTest, CopyAndPasteCarryThePresetBetweenTwoEditors)
{
    ASSERT_TRUE(Open());
    EXPECT_EQ(std::string(gui.GetPresetClipboardType().c_str()), "Preset_Test_Skins");
    EXPECT_FALSE(gui.IsPastePresetEnabled());

    std::unique_ptr<Testing::CSkinGUIPlugin> second = MakePlugin("second");
    CPresetCommandsState secondState;
    CPresetCommandsPresets secondPresets(secondState);
    Connect(*second, secondPresets, secondState);
    CAudioPluginSkinGUI secondGUI;
    secondGUI.SetConnections(&second->connections);

    state.gain = 42;
    gui.CopyPreset();
    EXPECT_TRUE(gui.IsPastePresetEnabled());
    EXPECT_TRUE(secondGUI.IsPastePresetEnabled());
    secondGUI.PastePreset();
    EXPECT_EQ(secondState.gain, 42);

    // A plug-in of another type sees no preset of its own on the clipboard.
    second->paths.uniqueName = "Other_Maker_Plugin";
    EXPECT_FALSE(secondGUI.IsPastePresetEnabled());
    secondState.gain = 1;
    secondGUI.PastePreset();
    EXPECT_EQ(secondState.gain, 1);
    secondGUI.SetConnections(nullptr);
    EXPECT_EQ(boxes, std::vector<std::string>{
                         "Paste Preset Error: Could not paste preset from clipboard."});
}

TEST_F(AudioPluginSkinGUIPresetsTest, TheClipboardTypeWithoutDataPathsNamesVendorAndProduct)
{
    plugin->connections.dataPaths = nullptr;
    const DSP::CFilterProductInfo info("Maker", "Filter", nullptr, nullptr, nullptr, 0);
    plugin->connections.productInfo = &info;
    gui.SetConnections(&plugin->connections);
    EXPECT_EQ(std::string(gui.GetPresetClipboardType().c_str()), "Preset_Maker_Filter_");
    gui.SetConnections(nullptr);
}

TEST_F(AudioPluginSkinGUIPresetsTest, UndoStepsArePostedAndSkippedWhileTheHistoryIsBusy)
{
    ASSERT_TRUE(Open());
    const int before = plugin->history.steps;
    // A failed paste still asks for its step.
    gui.PastePreset();
    Platform::Headless::Pump();
    EXPECT_EQ(plugin->history.steps, before + 1);
    EXPECT_EQ(boxes.size(), 1u);

    fileAnswer = user + "/Saved.preset";
    gui.SavePresetAs();
    gui.SaveAsUserDefault();
    EXPECT_EQ(plugin->history.steps, before + 1);
    Platform::Headless::Pump();
    EXPECT_EQ(plugin->history.steps, before + 3);

    // Busy when asked: nothing posted; busy when the step runs: nothing recorded.
    plugin->history.isRestoring = true;
    gui.SaveAsUserDefault();
    plugin->history.isRestoring = false;
    gui.SaveAsUserDefault();
    plugin->history.isRestoring = true;
    Platform::Headless::Pump();
    plugin->history.isRestoring = false;
    EXPECT_EQ(plugin->history.steps, before + 3);

    // A cancelled dialog asks for none.
    fileAnswer.reset();
    gui.SavePresetAs();
    Platform::Headless::Pump();
    EXPECT_EQ(plugin->history.steps, before + 3);
}

TEST_F(AudioPluginSkinGUIPresetsTest, PresetStepsItemsAndTheUserDefaultGoToThePresetsManager)
{
    ASSERT_TRUE(Open());
    ModifyPreset();
    gui.SelectNextPreset();
    EXPECT_FALSE(gui.IsPresetModified());
    ModifyPreset();
    gui.SelectPreviousPreset();
    EXPECT_FALSE(gui.IsPresetModified());
    Testing::CSkinGUITestPreset item;
    gui.LoadPresetItem(nullptr);
    ModifyPreset();
    gui.LoadPresetItem(&item);
    EXPECT_FALSE(gui.IsPresetModified());
    gui.SaveAsUserDefault();
    gui.ClearUserDefault();
    EXPECT_EQ(presets.calls,
              (std::vector<std::string>{"next", "previous", "save default", "delete default"}));
}

TEST_F(AudioPluginSkinGUIPresetsTest, WithoutPresetsManagerTheCommandsDoNothing)
{
    plugin->connections.presetsManager = nullptr;
    ASSERT_TRUE(Open());
    fileAnswer = user + "/Mine.preset";
    gui.LoadPresetFromDialog();
    gui.SavePresetAs();
    gui.SaveCurrentPreset();
    gui.RevertCurrentPreset();
    gui.SelectNextPreset();
    gui.SaveAsUserDefault();
    EXPECT_TRUE(fileRequests.empty());
    EXPECT_TRUE(presets.calls.empty());
    EXPECT_TRUE(boxes.empty());
}

} // namespace
} // namespace Mirren::Audio::Plugin
