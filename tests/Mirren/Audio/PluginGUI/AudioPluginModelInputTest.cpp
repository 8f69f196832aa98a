// The plug-in model over missing and broken input: no "Model" folder, model files that do not
// build, global state files that cannot be read, and saves that cannot complete.
#include "Mirren/Audio/PluginGUI/AudioPluginModel.h"

#include "Mirren/Audio/PluginGUI/GlobalModelAutoLoadSaveUtility.h"
#include "Mirren/Serialization/XmlDataObject.h"

#include "tests/Mirren/Audio/PluginGUI/PluginModelTestSupport.h"
#include "tests/Mirren/System/FileTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace Mirren::Audio::Plugin::Testing
{
namespace
{

// Replaces the whole file, so nothing of an earlier case's text is left behind. The folder must
// exist already, as a file stream creates none.
void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
}

// ToText hands over an array that the caller must free with delete[], so the text is copied before
// the array goes.
std::string StateText(const Serialization::CXmlDataObject& document)
{
    char* text = nullptr;
    document.ToText(text);
    const std::string copy = text;
    delete[] text;
    return copy;
}

// Reports failure without touching either path, so the target keeps its old content and the
// temporary file stays for the saver to clear away.
bool FailingReplacer(const char*, const char*)
{
    return false;
}

class AudioPluginModelInputTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_FALSE(temporary.Path().empty()); }
    // The replacer is set through a static call and would outlast the test. Resetting it here also
    // covers a test that an ASSERT ends before its own reset.
    void TearDown() override { CGlobalModelAutoLoadSaveUtility::SetFileReplacer(nullptr); }

    [[nodiscard]] std::string Preferences() const { return temporary / "prefs/"; }
    [[nodiscard]] std::string StateFile() const { return temporary / "prefs/global.model.xml"; }

    // Declared before the thread, so it is destroyed after it.
    System::Testing::CTempFolder temporary;
    CModelThread thread;
};

TEST_F(AudioPluginModelInputTest, MissingOrBrokenModelFilesLeaveThatModelAbsent)
{
    const struct
    {
        const char* name;
        // A string of its own, because the paths are built as temporaries in the initializer.
        std::string dataFolder;
    } kCases[] = {
        {"no Model folder", temporary / "no-data"},
        {"parse error", PluginModelFixture("parse-error")},
        {"root other than MODEL", PluginModelFixture("wrong-root")},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // The paths and the record come before the model, which is given a pointer to the record,
        // so both outlive it.
        const CFolderDataPath paths(c.dataFolder, Preferences());
        const CGUIConnections record = ConnectionsWithPaths(paths);
        CAudioPluginModel model(nullptr);
        model.SetConnections(&record);
        EXPECT_EQ(model.GetModel(), nullptr);
        EXPECT_EQ(model.GetSharedModel(), nullptr);
        EXPECT_EQ(model.GetGlobalModel(), nullptr);
        Serialization::CXmlDataObject state("State");
        EXPECT_TRUE(model.Serialize(state));
        // Saving succeeds but adds nothing: the text equals that of a fresh document with the same
        // root name.
        EXPECT_EQ(StateText(state), StateText(Serialization::CXmlDataObject("State")));
        EXPECT_TRUE(model.DeSerialize(state));
        EXPECT_TRUE(model.IsEnabled());
    }
}

TEST_F(AudioPluginModelInputTest, AnUnreadableStateFileLeavesTheGlobalModelAtItsDefaults)
{
    // The value 8 differs from the default 1, so reading 8 proves that the file was used.
    const std::string good = "<?xml version=\"1.0\"?><Global><global.model><state version=\"5\">"
                             "<params pCount=\"1\"><p0 name=\"g\" value=\"8\"/></params></state>"
                             "</global.model></Global>";
    const struct
    {
        const char* name;
        const char* text;  // null: no file
        double expected;
    } kCases[] = {
        {"readable", good.c_str(), 8.0},
        {"missing", nullptr, 1.0},
        {"not XML", "global settings, not a document", 1.0},
        {"truncated", "<?xml version=\"1.0\"?><Global><global.model><state version=\"5\">"
                      "<params pCount=\"1\"><p0 name=\"g\" val", 1.0},
        {"another root", "<?xml version=\"1.0\"?><Preset><global.model><state version=\"5\">"
                         "<params pCount=\"1\"><p0 name=\"g\" value=\"8\"/></params></state>"
                         "</global.model></Preset>", 1.0},
    };
    const CFolderDataPath paths(PluginModelFixture("two"), Preferences());
    const CGUIConnections record = ConnectionsWithPaths(paths);
    // WriteFile needs this folder before any model has been made.
    std::filesystem::create_directories(Preferences());
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // Without this the "missing" case would find the file of the "readable" case and read 8
        // instead of 1. Removing a file that is not there is no error.
        std::filesystem::remove(StateFile());
        if (c.text != nullptr)
            WriteFile(StateFile(), c.text);
        CAudioPluginModel model(nullptr);
        model.SetConnections(&record);
        ASSERT_NE(model.GetGlobalModel(), nullptr);
        EXPECT_EQ(thread.GetValue(model.GetGlobalModel(), "g"), c.expected);
    }
}

TEST_F(AudioPluginModelInputTest, AFailedSaveKeepsThePreviousFileAndLeavesNoTemporaryFile)
{
    const CFolderDataPath paths(PluginModelFixture("two"), Preferences());
    const CGUIConnections record = ConnectionsWithPaths(paths);
    CAudioPluginModel model(nullptr);
    model.SetConnections(&record);
    // No separate save call follows: the file is expected to be complete once SetValue returns.
    ASSERT_TRUE(thread.SetValue(model.GetGlobalModel(), "g", 2.0));
    const std::string saved = ReadWholeFile(StateFile());
    ASSERT_NE(saved.find("value=\"2\""), std::string::npos) << saved;
    // Must match the name the saver uses, or the checks that this file is gone would pass without
    // proving anything.
    const std::string temporaryFile = StateFile() + ".saving";

    // The temporary file was written completely, then could not be put in place.
    CGlobalModelAutoLoadSaveUtility::SetFileReplacer(&FailingReplacer);
    // The change to 3 itself succeeds; only the file stays behind, still holding 2.
    ASSERT_TRUE(thread.SetValue(model.GetGlobalModel(), "g", 3.0));
    EXPECT_EQ(ReadWholeFile(StateFile()), saved);
    EXPECT_FALSE(std::filesystem::exists(temporaryFile));
    CGlobalModelAutoLoadSaveUtility::SetFileReplacer(nullptr);

    // The folder refuses new files. Permissions do not stop the superuser, so a folder that
    // holds the temporary file's name stands in for them there.
    const bool isSuperuser = geteuid() == 0;
    // A directory of that name cannot be opened as a file for writing, not even by the superuser.
    // For other users, mode 0555 stops new files in the folder, while the existing state file
    // stays writable under its own permissions, so its unchanged text also shows that the saver
    // does not write over it directly.
    if (isSuperuser)
        std::filesystem::create_directory(temporaryFile);
    else
        ASSERT_EQ(chmod(Preferences().c_str(), 0555), 0);
    ASSERT_TRUE(thread.SetValue(model.GetGlobalModel(), "g", 4.0));
    EXPECT_EQ(ReadWholeFile(StateFile()), saved);
    if (isSuperuser)
        std::filesystem::remove(temporaryFile);
    else
        EXPECT_EQ(chmod(Preferences().c_str(), 0755), 0);
    EXPECT_FALSE(std::filesystem::exists(temporaryFile));
}

TEST_F(AudioPluginModelInputTest, NoPreferencesFolderMeansNoStateFile)
{
    const CFolderDataPath paths(PluginModelFixture("two"), "");
    const CGUIConnections record = ConnectionsWithPaths(paths);
    CAudioPluginModel model(nullptr);
    model.SetConnections(&record);
    // Without a folder the change still succeeds and the model holds 5 in memory.
    ASSERT_TRUE(thread.SetValue(model.GetGlobalModel(), "g", 5.0));
    EXPECT_EQ(thread.GetValue(model.GetGlobalModel(), "g"), 5.0);
    EXPECT_FALSE(std::filesystem::exists(temporary / "global.model.xml"));
}

} // namespace
} // namespace Mirren::Audio::Plugin::Testing
