// The skin an editor shows: the fallbacks from a broken skin to the user's choice, the global
// skin and the factory default skin, the skin menu commands, reload requests, and the GUI
// settings record saved with states and presets.
#include "Mirren/Audio/Plugin/AudioPluginDataPath.h"
#include "Mirren/Audio/Plugin/AudioPluginDefaultSettings.h"
#include "Mirren/Audio/PluginGUI/PluginSkinChoice.h"
#include "SkinPathsTestSupport.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Serialization/MemDataObject.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace Mirren::Audio::Plugin
{
namespace
{

// Shown when the skin in use fails to build. Cancelling the file dialog that follows leads on to
// the default skins.
constexpr char kLoadFailedH150[] =
    "Could not load skin. Please choose a valid skin file or cancel to load default.";
// Shown when a file picked in the dialog fails to build; the dialog then opens again.
constexpr char kChosenFailedH150[] =
    "Could not load skin. Please choose a valid skin file or cancel.";
// Shown last, when the factory default skin does not build either.
constexpr char kReinstallH150[] =
    "Could not load factory default skin. Please reinstall the software.";

using Testing::CSkinTestPaths;
using Testing::MakeSkinTestInstallation;

// The skin widget's state: one number.
class CSkinStateH150 final : public Serialization::ISerializable
{
public:
    bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        return stream.WriteInt32("kept", kept);
    }
    bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        return stream.ReadInt32("kept", kept);
    }
    // Tests set it to a value other than 0 before saving, so that the value can be recognised
    // after loading.
    int32_t kept = 0;
};

// The editor side: builds succeed for the paths in goodSkins, dialogs answer from a script.
class CChoiceHostH150 final : public IPluginSkinChoiceHost
{
public:
    // Builds whatever path the choice names at that moment and records the attempt even when it
    // fails, so builds shows the order of the fallbacks. The choice pointer must be set before the
    // first load.
    bool BuildSkin() override
    {
        const std::string path = choice->GetSkinFilePath().c_str();
        builds.push_back(path);
        return goodSkins.count(path) != 0;
    }
    void ShowSkinError(const char* message) override { boxes.emplace_back(message); }
    // Opened boxes wait until the test answers them.
    void OpenSkinError(const char* message, std::function<void()> whenAnswered) override
    {
        boxes.emplace_back(message);
        openBoxes.push_back(std::move(whenAnswered));
    }
    // Uses up one scripted answer per call. An empty optional and an empty script both mean that
    // the user cancelled, and chosen is then left untouched.
    bool AskForSkinFile(const char* title, const char* initialPath,
                        Core::CCharString& chosen) override
    {
        titles.emplace_back(title);
        initialPaths.emplace_back(initialPath);
        // The check for an empty script comes first because front() must not be called on an empty
        // deque.
        if (answers.empty() || !answers.front())
        {
            if (!answers.empty())
                answers.pop_front();
            return false;
        }
        chosen = answers.front()->c_str();
        answers.pop_front();
        return true;
    }
    // Only counts. The tests call RunScheduledReload themselves at the moment the posted message
    // would arrive.
    bool PostSkinReload() override
    {
        ++posts;
        return true;
    }
    // The result is set by the test, so it can also play an editor in which nothing can be posted.
    bool PostSkinRecovery() override
    {
        ++recoveryPosts;
        return isRecoveryPostTaken;
    }
    bool HasWindow() const override { return hasWindow; }
    bool IsModified() const override { return isModified; }
    void SetModified(bool modified) override
    {
        // Only a real change counts as a notification; setting the same value again does not.
        if (modified != isModified)
            ++modifiedNotifications;
        isModified = modified;
    }
    bool HasHistory() const override { return hasHistory; }
    bool IsHistoryBusy() const override { return isHistoryBusy; }
    void RecordUndoStep() override { ++undoSteps; }
    void RequestUndoStep() override { ++undoRequests; }
    Serialization::ISerializable& GetSkinState() override { return skinState; }

    // Set after construction, since the choice takes its host by reference and the host needs the
    // choice to know which path to build.
    CPluginSkinChoice* choice = nullptr;
    // Absolute paths. Whether a skin builds is decided here alone and not by the file on disk, so
    // a file can exist and still be broken.
    std::set<std::string> goodSkins;
    std::vector<std::string> builds;
    std::vector<std::string> boxes;
    std::vector<std::function<void()>> openBoxes;
    // One entry for each time the file dialog opens, used from the front; an empty optional stands
    // for Cancel.
    std::deque<std::optional<std::string>> answers;
    std::vector<std::string> titles;
    std::vector<std::string> initialPaths;
    int posts = 0;
    int recoveryPosts = 0;
    bool isRecoveryPostTaken = true;
    bool hasWindow = false;
    bool isModified = false;
    int modifiedNotifications = 0;
    bool hasHistory = true;
    bool isHistoryBusy = false;
    int undoSteps = 0;
    int undoRequests = 0;
    CSkinStateH150 skinState;
};

// Takes over an array made with new[] and frees it on return, after the text was copied into the
// result. Null becomes an empty string.
std::string OwnedTextH150(char* text)
{
    const std::unique_ptr<char[]> owned(text);
    return owned ? owned.get() : "";
}

class PluginSkinChoiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = (std::filesystem::temp_directory_path() /
                ("h150-choice-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                   .string();
        std::filesystem::remove_all(root);
        paths = std::make_unique<CSkinTestPaths>(MakeSkinTestInstallation(root));
        // Built from the paths object, so the paths are created first and declared above it.
        settings = std::make_unique<CAudioPluginDefaultSettings>(*paths);
        // These files must exist on disk because a path without a file falls back to another skin
        // before any build. None of them builds yet: goodSkins is still empty.
        for (const char* name : {"data/Skins/Default.xml", "data/Skins/Global.xml",
                                 "data/Skins/Chosen.xml", "data/Skins/Other.xml",
                                 "user/Skins/Mine.xml"})
            AddSkin(name);
        // A file other than the factory default, so that the tests can tell a fallback to the
        // global skin from one to the factory skin.
        settings->SetSkinFile(Skin("data/Skins/Global.xml").c_str());
        choice = std::make_unique<CPluginSkinChoice>(host);
        // Before SetSources and any load, because BuildSkin reads the path through this pointer.
        host.choice = choice.get();
        choice->SetSources(settings.get(), paths.get(), paths->data.c_str());
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    void AddSkin(const std::string& relative)
    {
        const std::filesystem::path path = std::filesystem::path(root) / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << "<SKIN/>";
    }
    std::string Skin(const std::string& relative) const { return root + "/" + relative; }
    std::string GlobalSetting() const { return OwnedTextH150(settings->GetSkinFile()); }
    // The preset's own skin, shown.
    void ShowPresetSkin(const std::string& relative)
    {
        // The skin has to build, or the choice would start its fallbacks instead of keeping the
        // path.
        host.goodSkins.insert(Skin(relative));
        choice->UseSkinFile(Skin(relative).c_str());
        // The traces of the preparation are wiped, so the test counts only what its own commands
        // cause.
        host.builds.clear();
        host.isModified = false;
        host.undoSteps = 0;
    }

    std::string root;
    std::unique_ptr<CSkinTestPaths> paths;
    std::unique_ptr<CAudioPluginDefaultSettings> settings;
    CChoiceHostH150 host;
    // Declared after the host it refers to, so it is destroyed first.
    std::unique_ptr<CPluginSkinChoice> choice;
};

// One row for each way through LoadSkin. Besides the result, a row lists the skins tried in order,
// the boxes shown, whether the default skin is in use, and the global setting left behind.
TEST_F(PluginSkinChoiceTest, LoadSkinFallsBackInOrder)
{
    struct Case
    {
        const char* label;
        bool isPresetSkin;                      // else the global skin is in use
        std::set<std::string> good;             // relative paths that build
        std::vector<std::optional<std::string>> answers;
        bool result;
        std::vector<std::string> builds;
        std::vector<std::string> boxes;
        bool isUsingDefault;
        std::string globalSetting;
    };
    // The factory default row, traced: Chosen fails and brings the box, the dialog is cancelled,
    // Global fails without a further box, Default builds and is saved as the global setting. When
    // the global skin itself was the first to fail, it is not tried a second time.
    const Case cases[] = {
        {"chosen skin builds", true, {"data/Skins/Chosen.xml"}, {}, true,
         {"data/Skins/Chosen.xml"}, {}, false, "data/Skins/Global.xml"},
        {"the dialog gives a good skin", true, {"data/Skins/Other.xml"},
         {std::string("data/Skins/Other.xml")}, true,
         {"data/Skins/Chosen.xml", "data/Skins/Other.xml"}, {kLoadFailedH150}, false,
         "data/Skins/Global.xml"},
        {"the dialog asks again after a broken file", true, {"data/Skins/Other.xml"},
         {std::string("data/Skins/Default.xml"), std::string("data/Skins/Other.xml")}, true,
         {"data/Skins/Chosen.xml", "data/Skins/Default.xml", "data/Skins/Other.xml"},
         {kLoadFailedH150, kChosenFailedH150}, false, "data/Skins/Global.xml"},
        {"cancel loads the global skin", true, {"data/Skins/Global.xml"}, {std::nullopt}, true,
         {"data/Skins/Chosen.xml", "data/Skins/Global.xml"}, {kLoadFailedH150}, true,
         "data/Skins/Global.xml"},
        {"then the factory default, which becomes global", true, {"data/Skins/Default.xml"},
         {std::nullopt}, true,
         {"data/Skins/Chosen.xml", "data/Skins/Global.xml", "data/Skins/Default.xml"},
         {kLoadFailedH150}, true, "data/Skins/Default.xml"},
        {"a broken global skin goes straight to the factory default", false,
         {"data/Skins/Default.xml"}, {std::nullopt}, true,
         {"data/Skins/Global.xml", "data/Skins/Default.xml"}, {kLoadFailedH150}, true,
         "data/Skins/Default.xml"},
        {"a global skin chosen in the dialog becomes the global setting", false,
         {"data/Skins/Other.xml"}, {std::string("data/Skins/Other.xml")}, true,
         {"data/Skins/Global.xml", "data/Skins/Other.xml"}, {kLoadFailedH150}, true,
         "data/Skins/Other.xml"},
        {"nothing builds", true, {}, {std::nullopt}, false,
         {"data/Skins/Chosen.xml", "data/Skins/Global.xml", "data/Skins/Default.xml"},
         {kLoadFailedH150, kReinstallH150}, true, "data/Skins/Global.xml"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // The settings are shared by all rows, and some rows end with another global skin, so each
        // one starts from the same value.
        settings->SetSkinFile(Skin("data/Skins/Global.xml").c_str());
        CChoiceHostH150 caseHost;
        CPluginSkinChoice caseChoice(caseHost);
        caseHost.choice = &caseChoice;
        caseChoice.SetSources(settings.get(), paths.get(), paths->data.c_str());
        // Puts the preset's own skin in use. Chosen has to build for this moment only; the build
        // is then forgotten, and the list of good skins is replaced by that of the row.
        if (c.isPresetSkin)
        {
            caseHost.goodSkins.insert(Skin("data/Skins/Chosen.xml"));
            caseChoice.UseSkinFile(Skin("data/Skins/Chosen.xml").c_str());
            caseHost.builds.clear();
        }
        caseHost.goodSkins.clear();
        for (const std::string& good : c.good)
            caseHost.goodSkins.insert(Skin(good));
        // The relative answers become absolute paths, while an empty one stays empty and means
        // Cancel.
        for (const auto& answer : c.answers)
            caseHost.answers.push_back(answer ? std::optional<std::string>(Skin(*answer))
                                              : std::nullopt);

        EXPECT_EQ(caseChoice.LoadSkin(), c.result);
        std::vector<std::string> expectedBuilds;
        for (const std::string& build : c.builds)
            expectedBuilds.push_back(Skin(build));
        // Compares the whole sequence, so a skipped fallback fails as much as a repeated build.
        EXPECT_EQ(caseHost.builds, expectedBuilds);
        EXPECT_EQ(caseHost.boxes, c.boxes);
        EXPECT_EQ(caseChoice.IsUsingDefaultSkin(), c.isUsingDefault);
        EXPECT_EQ(GlobalSetting(), Skin(c.globalSetting));
    }
}

// A host's call builds the chosen skin and returns: the questions LoadSkin would ask after a
// failed build wait, once, for the posted recovery, whose box does not wait either: the rest
// follows its answer. A shown skin or a closed editor makes the recovery do nothing.
TEST_F(PluginSkinChoiceTest, LoadingWithoutWaitingLeavesTheQuestionsToThePostedRecovery)
{
    const std::string global = Skin("data/Skins/Global.xml");
    const std::string factory = Skin("data/Skins/Default.xml");
    // The answer for the file dialog that follows the box. It must stay unused until the box is
    // answered.
    host.answers = {std::nullopt};
    // Called twice on purpose: each call tries the build again, but the second finds a recovery
    // waiting and posts none.
    EXPECT_FALSE(choice->LoadSkinWithoutWaiting());
    EXPECT_FALSE(choice->LoadSkinWithoutWaiting());
    EXPECT_EQ(host.builds, (std::vector<std::string>{global, global}));
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_EQ(host.recoveryPosts, 1) << "one recovery waits";
    EXPECT_TRUE(choice->IsRecoveryPending());

    // Only the factory skin builds from here on, so the cancelled dialog has to lead to it.
    host.goodSkins.insert(factory);
    choice->RunSkinRecovery();
    EXPECT_EQ(host.boxes, std::vector<std::string>{kLoadFailedH150});
    EXPECT_TRUE(host.titles.empty()) << "nothing more before the box is answered";
    EXPECT_TRUE(choice->IsRecoveryPending());
    ASSERT_EQ(host.openBoxes.size(), 1u);
    // Answers the box. Only now does the file dialog open; it is cancelled, and the factory skin
    // is built as the third attempt.
    host.openBoxes.back()();
    EXPECT_EQ(host.titles, std::vector<std::string>{"Choose global skin"});
    EXPECT_EQ(host.builds, (std::vector<std::string>{global, global, factory}));
    EXPECT_EQ(GlobalSetting(), factory) << "the default skin shown becomes the global one";
    EXPECT_FALSE(choice->IsRecoveryPending());
    // Neither a second run nor a second answer to the same box may ask anything again.
    choice->RunSkinRecovery();
    host.openBoxes.back()();
    EXPECT_EQ(host.boxes.size(), 1u) << "a recovery runs once";
    EXPECT_EQ(host.titles.size(), 1u);

    // Two events that make a waiting recovery pointless. Each is tried at two moments: before the
    // recovery runs and while its box is open.
    const struct
    {
        const char* name;
        std::function<void()> meanwhile;
    } kCases[] = {
        {"the editor closed", [this] { choice->CancelSkinRecovery(); }},
        {"a later build showed a skin",
         [this, global]
         {
             host.goodSkins.insert(global);
             EXPECT_TRUE(choice->LoadSkinWithoutWaiting());
         }},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // The first part left the factory skin as the global setting, so it is put back before
        // each case.
        settings->SetSkinFile(global.c_str());
        host.goodSkins.clear();
        host.boxes.clear();
        host.titles.clear();
        EXPECT_FALSE(choice->LoadSkinWithoutWaiting());
        EXPECT_TRUE(choice->IsRecoveryPending());
        c.meanwhile();
        choice->RunSkinRecovery();
        // The posted recovery still arrives, but it must open no box, because the event came
        // before it.
        EXPECT_TRUE(host.boxes.empty());
        // The same while the recovery's box waits: its answer asks nothing.
        host.goodSkins.clear();
        EXPECT_FALSE(choice->LoadSkinWithoutWaiting());
        choice->RunSkinRecovery();
        // The box opened before the event, so exactly one is expected. Its answer afterwards must
        // not lead to the file dialog.
        EXPECT_EQ(host.boxes.size(), 1u);
        c.meanwhile();
        host.openBoxes.back()();
        EXPECT_TRUE(host.titles.empty());
    }

    // No recovery can be posted: nothing waits, and nothing is asked either.
    host.isRecoveryPostTaken = false;
    host.goodSkins.clear();
    host.boxes.clear();
    EXPECT_FALSE(choice->LoadSkinWithoutWaiting());
    // When the post is refused, the recovery must not count as waiting.
    EXPECT_FALSE(choice->IsRecoveryPending());
    EXPECT_TRUE(host.boxes.empty());
}

TEST_F(PluginSkinChoiceTest, MissingFilesFallBackToTheGlobalAndFactorySkins)
{
    host.goodSkins = {Skin("data/Skins/Global.xml"), Skin("data/Skins/Default.xml")};
    // A preset skin that is gone: the global skin, and the flag follows.
    choice->UseSkinFile(Skin("data/Skins/Gone.xml").c_str());
    // Gone.xml neither exists nor builds, so the path itself moves to the global skin instead of
    // keeping the name of the missing file.
    EXPECT_EQ(choice->GetSkinFilePath().c_str(), Skin("data/Skins/Global.xml"));
    EXPECT_TRUE(choice->IsUsingDefaultSkin());

    // A global skin that is gone: the factory default, silently.
    std::filesystem::remove(Skin("data/Skins/Global.xml"));
    Core::CCharString global;
    // The setting still names the deleted file. The lookup notices that it is missing and gives
    // the factory path instead.
    choice->GetGlobalSkinPath(global);
    EXPECT_EQ(std::string(global.c_str()), Skin("data/Skins/Default.xml"));
    EXPECT_TRUE(host.boxes.empty());
}

// A choice without SetSources has neither settings nor paths. Its getters must leave the caller's
// string alone, and its saving methods must do nothing, not even mark the preset.
TEST_F(PluginSkinChoiceTest, WithoutSettingsPathsStayAndNothingIsSaved)
{
    CChoiceHostH150 bareHost;
    CPluginSkinChoice bare(bareHost);
    bareHost.choice = &bare;
    Core::CCharString path("/kept.xml");
    bare.GetGlobalSkinPath(path);
    bare.GetFactoryDefaultSkinPath(path);
    EXPECT_STREQ(path.c_str(), "/kept.xml");
    bare.SetGlobalSkinPath("/new.xml");
    bare.SaveAsGlobalSkin();
    EXPECT_EQ(bareHost.modifiedNotifications, 0);
}

// The title depends on whose skin is in use, the preset's or the global one. Each dialog is
// cancelled, so ChooseSkinFile returns false.
TEST_F(PluginSkinChoiceTest, ChooseSkinFileTitlesAndInitialPath)
{
    ShowPresetSkin("data/Skins/Chosen.xml");
    host.answers = {std::nullopt};
    EXPECT_FALSE(choice->ChooseSkinFile());
    // Lets the switch to the global skin succeed, which is what changes the title of the second
    // dialog.
    host.goodSkins.insert(Skin("data/Skins/Global.xml"));
    choice->UseGlobalSkin();
    host.answers = {std::nullopt};
    EXPECT_FALSE(choice->ChooseSkinFile());
    EXPECT_EQ(host.titles,
              (std::vector<std::string>{"Choose skin for current preset", "Choose global skin"}));
    // The second started from a path that exists (the global skin's).
    EXPECT_EQ(host.initialPaths,
              (std::vector<std::string>{Skin("data/Skins/Chosen.xml"), Skin("data/Skins/Global.xml")}));
    // A path without a file is not offered as the starting point: the dialog gets an empty one.
    choice->SetSkinFilePath(Skin("data/Skins/Gone.xml").c_str());
    host.answers = {std::nullopt};
    EXPECT_FALSE(choice->ChooseSkinFile());
    EXPECT_EQ(host.initialPaths.back(), "");
}

// Goes through the load command with four outcomes: a good file, a broken one followed by Cancel,
// Cancel at once, and a good file while the history is busy.
TEST_F(PluginSkinChoiceTest, PresetSkinCommandsMarkThePresetModified)
{
    host.goodSkins = {Skin("data/Skins/Global.xml"), Skin("data/Skins/Other.xml"),
                      Skin("user/Skins/Mine.xml")};
    ASSERT_TRUE(choice->LoadSkin());
    ASSERT_TRUE(choice->IsUsingDefaultSkin());

    // "Load...": a loaded skin belongs to the preset.
    host.answers = {std::string(Skin("user/Skins/Mine.xml"))};
    choice->ChooseSkinForPreset();
    EXPECT_FALSE(choice->IsUsingDefaultSkin());
    EXPECT_EQ(choice->GetSkinFilePath().c_str(), Skin("user/Skins/Mine.xml"));
    EXPECT_TRUE(host.isModified);
    // One command gives one undo step.
    EXPECT_EQ(host.undoSteps, 1);

    // Cancelled after a broken attempt: the remembered skin comes back.
    host.isModified = false;
    // Chosen.xml exists but is not among the good skins, so its build fails and the dialog opens a
    // second time, where it is cancelled.
    host.answers = {std::string(Skin("data/Skins/Chosen.xml")), std::nullopt};
    host.builds.clear();
    choice->ChooseSkinForPreset();
    EXPECT_EQ(choice->GetSkinFilePath().c_str(), Skin("user/Skins/Mine.xml"));
    // The failed attempt may have disturbed what is shown, so the earlier skin is built again and
    // not only its path restored.
    EXPECT_EQ(host.builds.back(), Skin("user/Skins/Mine.xml"));
    EXPECT_FALSE(choice->IsUsingDefaultSkin());

    // Cancelled at once: nothing changes, nothing is marked.
    host.isModified = false;
    host.undoSteps = 0;
    host.builds.clear();
    host.answers = {std::nullopt};
    choice->ChooseSkinForPreset();
    EXPECT_TRUE(host.builds.empty());
    EXPECT_FALSE(host.isModified);
    EXPECT_EQ(host.undoSteps, 0);

    // A busy history records no step.
    host.isHistoryBusy = true;
    host.answers = {std::string(Skin("data/Skins/Other.xml"))};
    choice->ChooseSkinForPreset();
    // The preset still counts as changed; only the undo step is left out.
    EXPECT_TRUE(host.isModified);
    EXPECT_EQ(host.undoSteps, 0);
}

TEST_F(PluginSkinChoiceTest, GlobalSkinCommands)
{
    // Saving as global and using the global skin both act on a preset that has a skin of its own,
    // so that is set up first.
    ShowPresetSkin("user/Skins/Mine.xml");
    host.goodSkins.insert(Skin("data/Skins/Global.xml"));

    // "Save As Global Skin": the preset's skin becomes everyone's and the preset changed.
    choice->SaveAsGlobalSkin();
    EXPECT_TRUE(choice->IsUsingDefaultSkin());
    EXPECT_TRUE(host.isModified);
    EXPECT_EQ(GlobalSetting(), Skin("user/Skins/Mine.xml"));
    // Again, the flag being set already, the preset is no longer marked.
    choice->SaveAsGlobalSkin();
    // Nothing in the test resets the mark between the two calls: the second call itself sets it to
    // false.
    EXPECT_FALSE(host.isModified);

    // "Use Global Skin": nothing while the global skin is in use.
    host.builds.clear();
    // After the save the preset already follows the global skin, so the command must not build
    // anything.
    choice->UseGlobalSkin();
    EXPECT_TRUE(host.builds.empty());

    // The save above made Mine.xml the global skin. The setting is put back so that the command
    // has another skin to switch to.
    settings->SetSkinFile(Skin("data/Skins/Global.xml").c_str());
    ShowPresetSkin("user/Skins/Mine.xml");
    choice->UseGlobalSkin();
    EXPECT_TRUE(choice->IsUsingDefaultSkin());
    EXPECT_EQ(host.builds, std::vector<std::string>{Skin("data/Skins/Global.xml")});
    EXPECT_TRUE(host.isModified);
    EXPECT_EQ(host.undoSteps, 1);
}

// A change posts one reload, and further changes before it runs join it. The reload then uses the
// latest value.
TEST_F(PluginSkinChoiceTest, ReloadsArePostedOnceUntilTheyRun)
{
    host.goodSkins = {Skin("data/Skins/Global.xml")};
    // The factor is 1.0 already, so setting it again is no change and posts nothing.
    choice->SetScaleFactor(1.0);
    EXPECT_EQ(host.posts, 0);
    choice->SetScaleFactor(1.5);
    choice->SetScaleFactor(2.0);
    EXPECT_EQ(host.posts, 1);
    EXPECT_EQ(choice->GetScaleFactor(), 2.0);
    EXPECT_TRUE(choice->IsReloadPending());
    choice->RunScheduledReload();
    EXPECT_FALSE(choice->IsReloadPending());
    // Two changes of the factor end in a single build.
    EXPECT_EQ(host.builds.size(), 1u);

    choice->ReloadSkinNow();
    // The first reload has run, so a new one can be posted and the count goes from 1 to 2.
    EXPECT_EQ(host.posts, 2);
    // The request for a full reload is handed out once: the first call returns true and clears it,
    // the second returns false.
    EXPECT_TRUE(choice->TakeFullReload());
    EXPECT_FALSE(choice->TakeFullReload());
}

// The zoom is the editor's, not the preset's: a change reloads the skin and asks for no undo
// step and no changed mark.
TEST_F(PluginSkinChoiceTest, ZoomPercentReloadsOnlyOnChange)
{
    choice->SetZoomPercent(150.0);
    EXPECT_EQ(choice->GetZoom(), 1.5);
    // The scale factor was left alone, so the size factor equals the zoom: 150 percent gives 1.5
    // for both.
    EXPECT_EQ(choice->GetSizeFactor(), 1.5);
    EXPECT_EQ(host.posts, 1);
    EXPECT_EQ(host.undoRequests, 0);
    EXPECT_EQ(host.undoSteps, 0);
    EXPECT_FALSE(host.IsModified());
    // The pending reload has to run first. Otherwise the unchanged count below could merely mean
    // that a second request joined the first.
    choice->RunScheduledReload();
    choice->SetZoomPercent(150.0);
    EXPECT_EQ(host.posts, 1);
    EXPECT_EQ(host.undoRequests, 0);
}

// A record that calls itself incremental, so that the changed mark is read from it even without a
// version.
class CIncrementalRecordH150 final : public Serialization::CMemDataObject
{
public:
    bool IsIncremental() const override { return true; }
};

// A state saved in one installation is read in another whose folders differ, so the skin path must
// not be stored as an absolute one.
TEST_F(PluginSkinChoiceTest, RecordTravelsBetweenInstallations)
{
    ShowPresetSkin("data/Skins/Other.xml");
    host.isModified = true;
    host.skinState.kept = 7;
    // Saved as a factor: 125 percent comes back as 1.25.
    choice->SetZoomPercent(125.0);
    Serialization::CMemDataObject record;
    ASSERT_TRUE(choice->SerializeGUIState(record));
    int32_t version = 0;
    ASSERT_TRUE(record.ReadInt32("version", version));
    EXPECT_EQ(version, 1);
    char* stored = nullptr;
    ASSERT_TRUE(record.ReadString("skinFile", stored));
    // The skins folder is replaced by a placeholder, which the reading side fills in with its own
    // folder.
    EXPECT_EQ(OwnedTextH150(stored), "%FACTORY_SKINS_PATH%/Other.xml");

    // Lies below the first root, so TearDown removes both installations.
    const std::string otherRoot = root + "/second";
    const CSkinTestPaths otherPaths = MakeSkinTestInstallation(otherRoot);
    CChoiceHostH150 otherHost;
    CPluginSkinChoice other(otherHost);
    otherHost.choice = &other;
    // Only the paths are needed to resolve the placeholder; the settings may be null here.
    other.SetSources(nullptr, &otherPaths, otherPaths.data.c_str());
    ASSERT_TRUE(other.DeSerializeGUIState(record));
    EXPECT_EQ(std::string(other.GetSkinFilePath().c_str()), otherRoot + "/data/Skins/Other.xml");
    EXPECT_FALSE(other.IsUsingDefaultSkin());
    EXPECT_EQ(other.GetZoom(), 1.25);
    // The changed mark comes from the record as well: it was set on the first host and starts
    // false on this one.
    EXPECT_TRUE(otherHost.isModified);
    EXPECT_EQ(otherHost.skinState.kept, 7);
    // No window yet: nothing is loaded.
    EXPECT_TRUE(otherHost.builds.empty());
}

TEST_F(PluginSkinChoiceTest, PresetsCarryNoZoom)
{
    // The attribute that tells the choice that a record belongs to a preset and not to a saved
    // state.
    Containers::CNamedAttributes presetContext;
    presetContext.SetValue("ApplicativeContext", "Preset");
    choice->SetZoomPercent(200.0);
    Serialization::CMemDataObject preset(&presetContext);
    ASSERT_TRUE(choice->SerializeGUIState(preset));
    EXPECT_FALSE(preset.HasEntry("skinZoom"));
    // The global skin is in use, so there is no skin of the preset's own to name.
    EXPECT_FALSE(preset.HasEntry("skinFile"));

    Serialization::CMemDataObject state;
    ASSERT_TRUE(choice->SerializeGUIState(state));
    EXPECT_TRUE(state.HasEntry("skinZoom"));

    // Loading a preset keeps the zoom; restoring a state restores it.
    ASSERT_TRUE(state.WriteDouble("skinZoom", 0.75));
    ASSERT_TRUE(choice->DeSerializeGUIState(state));
    EXPECT_EQ(choice->GetZoom(), 0.75);
    // Brings the zoom back to 1.0, so that neither the 0.75 just restored nor the 3.0 in the
    // preset could be mistaken for it.
    choice->SetZoomPercent(100.0);
    Serialization::CMemDataObject presetRead(&presetContext);
    ASSERT_TRUE(presetRead.WriteDouble("skinZoom", 3.0));
    ASSERT_TRUE(presetRead.WriteBool("useDefault", true));
    // The skin widget's state has to be in the record, or reading it fails.
    ASSERT_TRUE(presetRead.WriteObject("skin", host.skinState));
    ASSERT_TRUE(choice->DeSerializeGUIState(presetRead));
    EXPECT_EQ(choice->GetZoom(), 1.0);
}

// The stored mark counts only if the record has version 1 or is incremental. The first row has
// neither, so its true is ignored and the flag stays false.
TEST_F(PluginSkinChoiceTest, ModifiedFlagFromTheRecord)
{
    struct Case
    {
        const char* label;
        bool hasVersion;
        bool isIncremental;
        bool storedChanged;
        bool expected;
        int notifications;
    };
    const Case cases[] = {
        {"version 0, not incremental: untouched", false, false, true, false, 0},
        {"version 1", true, false, true, true, 1},
        {"version 0, incremental", false, true, true, true, 1},
        {"same value: no notification", true, false, false, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Each row starts unmarked with no notifications, so a stored false is no change and must
        // not be announced.
        host.isModified = false;
        host.modifiedNotifications = 0;
        std::unique_ptr<Serialization::CMemDataObject> record =
            c.isIncremental ? std::make_unique<CIncrementalRecordH150>()
                            : std::make_unique<Serialization::CMemDataObject>();
        if (c.hasVersion)
        {
            ASSERT_TRUE(record->WriteInt32("version", 1));
        }
        ASSERT_TRUE(record->WriteBool("useDefault", true));
        ASSERT_TRUE(record->WriteBool("changedSincePresetLoaded", c.storedChanged));
        ASSERT_TRUE(record->WriteObject("skin", host.skinState));
        EXPECT_TRUE(choice->DeSerializeGUIState(*record));
        EXPECT_EQ(host.isModified, c.expected);
        EXPECT_EQ(host.modifiedNotifications, c.notifications);
    }
}

TEST_F(PluginSkinChoiceTest, RecordReloadsAnOpenEditorOnlyWhenTheChoiceChanged)
{
    host.goodSkins = {Skin("data/Skins/Global.xml"), Skin("data/Skins/Other.xml")};
    ASSERT_TRUE(choice->LoadSkin());
    // The case of an open editor, where a record that brings another skin has to build it at once.
    host.hasWindow = true;
    Serialization::CMemDataObject same;
    ASSERT_TRUE(choice->SerializeGUIState(same));
    host.builds.clear();
    // The record names the choice already in use, so reading it must not build the skin again.
    ASSERT_TRUE(choice->DeSerializeGUIState(same));
    EXPECT_TRUE(host.builds.empty());

    // Written by hand as another installation could have saved it: the preset's own skin, named
    // through the placeholder.
    Serialization::CMemDataObject other;
    ASSERT_TRUE(other.WriteInt32("version", 1));
    ASSERT_TRUE(other.WriteBool("useDefault", false));
    ASSERT_TRUE(other.WriteString("skinFile", "%FACTORY_SKINS_PATH%/Other.xml"));
    ASSERT_TRUE(other.WriteObject("skin", host.skinState));
    ASSERT_TRUE(choice->DeSerializeGUIState(other));
    // Exactly one build, with the placeholder already resolved to this installation's folder.
    EXPECT_EQ(host.builds, std::vector<std::string>{Skin("data/Skins/Other.xml")});

    // A missing "skin" object fails the read.
    Serialization::CMemDataObject noSkin;
    ASSERT_TRUE(noSkin.WriteBool("useDefault", false));
    EXPECT_FALSE(choice->DeSerializeGUIState(noSkin));
}

} // namespace
} // namespace Mirren::Audio::Plugin
