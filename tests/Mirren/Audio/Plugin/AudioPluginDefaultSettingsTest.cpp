// The per-user settings file: the default controller map, the file written and read back, its
// older versions, and files that are missing, damaged or hold values the plug-in cannot use.
#include "Mirren/Audio/Plugin/AudioPluginDefaultSettings.h"

#include "Mirren/Audio/Plugin/AudioPluginDllFilePaths.h"
#include "Mirren/Audio/Plugin/PackageInfo.h"
#include "Mirren/Core/MessageLog.h"
#include "Mirren/CoreUtilities/MemMessageLog.h"
#include "Mirren/DataModel/ResponseCurve.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/XmlDataObject.h"
#include "Mirren/System/FileSystem.h"
#include "Mirren/System/ModuleFolders.h"

#include "tests/Mirren/Audio/Plugin/CountingCommand.h"
#include "tests/Mirren/Audio/Plugin/ParamInfoList.h"
#include "tests/Mirren/Audio/Plugin/PluginTestHome.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace Mirren::Audio::Plugin
{
namespace
{

using CoreUtilities::CMemMessageLog;
using Serialization::CXmlDataObject;
using Testing::CCountingCommand;
using Testing::CParamInfoList;
using Testing::CPluginTestHome;

// Every CAudioPluginDllFilePaths here is built from this fixed path, so the settings file's place
// does not depend on where the test program itself lies.
constexpr const char* kBundleModule =
    "/opt/plugins/VX Corvex VST3.vst3/Contents/x86_64-linux/VX Corvex VST3.so";

// Takes over a new[] array handed out by the framework. The returned string is copied before the
// unique_ptr frees the array, so callers never hold the raw text. The pointer must not be null,
// since a std::string cannot be built from one.
std::string Owned(char* text)
{
    const std::unique_ptr<char[]> owned(text);
    return owned.get();
}

// Gives an empty string when the file cannot be opened: nothing is inserted into the stream and no
// error is raised. A check that some text is absent therefore needs a partner that finds
// something.
std::string ReadWholeFile(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The framework allocates the path and hands it out through the pointer, so it goes straight to
// Owned to be copied and freed.
std::string ModuleDataFolder()
{
    char* folder = nullptr;
    System::GetModuleDataFolderPath(&folder);
    return Owned(folder);
}

// Members are destroyed in reverse order, so the settings go before the log, the parameter lists
// and the paths they were given. Keep the settings declared last.
class AudioPluginDefaultSettingsTest : public ::testing::Test
{
protected:
    // The temporary home must be ready before the paths are built, because they are computed from
    // its folders. A failed assertion here makes gtest skip the test body, so no test goes on to
    // use the null pointers.
    void SetUp() override
    {
        ASSERT_TRUE(home.IsReady());
        paths = std::make_unique<CAudioPluginDllFilePaths>(&package, kBundleModule);
        settings = MakeSettings();
    }

    // A second object made here shares the paths, the parameter lists and the log with the first.
    // It sees the same file but holds its own values, as a later session would, and the log counts
    // the messages of both.
    std::unique_ptr<CAudioPluginDefaultSettings> MakeSettings()
    {
        auto made = std::make_unique<CAudioPluginDefaultSettings>(*paths);
        made->SetMessageLog(&log);
        made->SetParamsInfo(inputs, outputs);
        return made;
    }

    std::string PreferencesFile() const { return paths->GetGlobalPreferencesFilePath(); }

    // A settings file of the given version holding a rate of 30 and channel 5.
    void WriteFile(const char* rootName, int version)
    {
        // A failed assertion returns from this helper only; the calling test runs on with whatever
        // file is there. The skin and both controller maps are left out on purpose, so a load has
        // to manage without them.
        CXmlDataObject document(rootName);
        ASSERT_TRUE(document.WriteInt32("version", version));
        ASSERT_TRUE(document.WriteDouble("outputRefreshRate", 30.0));
        ASSERT_TRUE(document.WriteInt32("programChangeChannel", 5));
        ASSERT_TRUE(document.WriteBool("midiOutForInputParamsEnabled", true));
        ASSERT_TRUE(document.SaveFile(PreferencesFile().c_str()));
    }

    // The temporary stream replaces the old content and is closed at the end of the statement, so
    // the text is on disk before the next Load.
    void WriteText(const std::string& text) { std::ofstream(PreferencesFile()) << text; }

    CPluginTestHome home;
    const CPackageInfo package{"Halvern Audio", "Halvern's Corvex", ""};
    std::unique_ptr<CAudioPluginDllFilePaths> paths;
    CParamInfoList inputs{5};
    CParamInfoList outputs{3};
    CMemMessageLog log;
    std::unique_ptr<CAudioPluginDefaultSettings> settings;
};

// With few parameters the input number is the parameter's index on any channel, while outputs use
// channel 1 and count from 1. Inputs start open to automation but not to MIDI; outputs start with
// both off.
TEST_F(AudioPluginDefaultSettingsTest, SmallPluginGetsOneControllerPerParameter)
{
    COutputMIDICCSettings in(5);
    COutputMIDICCSettings out(3);
    settings->GetInputCCSettings(in);
    settings->GetOutputCCSettings(out);
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        const IMIDICCSetting& s = in.GetAt(i);
        EXPECT_EQ(s.GetChannel(), kMIDIAnyChannel);
        EXPECT_EQ(s.GetNumber(), i);
        EXPECT_FALSE(s.IsMIDIEnabled());
        EXPECT_TRUE(s.IsAutomationEnabled());
        // The range differs for each parameter, so a record filled from the wrong description
        // shows up: input 3 runs from -3 to 4.
        EXPECT_EQ(s.GetMin(), -i);
        EXPECT_EQ(s.GetMax(), i + 1.0);
    }
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const IMIDICCSetting& s = out.GetAt(i);
        EXPECT_EQ(s.GetChannel(), 1);
        EXPECT_EQ(s.GetNumber(), i + 1);
        EXPECT_FALSE(s.IsMIDIEnabled());
        EXPECT_FALSE(s.IsAutomationEnabled());
    }
}

// With many parameters the inputs get real channels, each taking numbers 0 to 127 before the next
// begins. Input 199 is 128 + 71, hence channel 2, number 71. Outputs start one number later, so
// channel 1 is full after output 126 and output 127 opens channel 2 at 0.
TEST_F(AudioPluginDefaultSettingsTest, LargePluginFillsChannelAfterChannel)
{
    const CParamInfoList manyInputs(200);
    const CParamInfoList manyOutputs(130);
    // A second call replaces the five and three parameters of SetUp, and the default map is built
    // anew for the new counts.
    settings->SetParamsInfo(manyInputs, manyOutputs);
    COutputMIDICCSettings in(200);
    COutputMIDICCSettings out(130);
    settings->GetInputCCSettings(in);
    settings->GetOutputCCSettings(out);
    const struct
    {
        const IMIDICCSetting& setting;
        int channel;
        int number;
    } kCases[] = {
        {in.GetAt(0), 1, 0},    {in.GetAt(127), 1, 127}, {in.GetAt(128), 2, 0},
        {in.GetAt(199), 2, 71}, {out.GetAt(0), 1, 1},    {out.GetAt(126), 1, 127},
        {out.GetAt(127), 2, 0}, {out.GetAt(129), 2, 2},
    };
    for (const auto& c : kCases)
    {
        EXPECT_EQ(c.setting.GetChannel(), c.channel);
        EXPECT_EQ(c.setting.GetNumber(), c.number);
    }
}

TEST_F(AudioPluginDefaultSettingsTest, SavedSettingsAreReadBackByAnotherConfiguration)
{
    // The skin lies below the running module's own data folder, which is what makes Save shorten
    // it; the bundle path above plays no part in this.
    const std::string skin = ModuleDataFolder() + "/Skins/Dark/dark.xml";
    settings->SetSkinFile(skin.c_str());
    COutputMIDICCSettings in(5);
    // Starting from the current map leaves the untouched records at their defaults, which the
    // check of record 3 after reading relies on.
    settings->GetInputCCSettings(in);
    in.GetAt(2).SetMIDIEnabled(true);
    in.GetAt(2).SetChannel(9);
    in.GetAt(2).SetCurve(DataModel::kResponseCurveExp1);
    settings->SetInputCCSettings(in);
    // This rate, like the channel and the flag below, differs from its default (50, -1 and false),
    // so a value that was not saved cannot pass as read back.
    settings->SetOutputRefreshRate(25.0);
    settings->SetProgramChangeChannel(16);
    settings->SetMidiOutForInputParamsEnabled(true);
    settings->Save();

    const std::string text = ReadWholeFile(PreferencesFile());
    EXPECT_NE(text.find("<GlobalSettings"), std::string::npos);
    // Inside the data folder the skin is stored relative to it.
    EXPECT_NE(text.find("Skins/Dark/dark.xml"), std::string::npos);
    // This would also hold for an empty text, so it proves something only together with the two
    // searches before it.
    EXPECT_EQ(text.find(ModuleDataFolder()), std::string::npos);

    // A fresh object knows nothing of the setters above; all it reports must come from the file or
    // the defaults.
    const auto reread = MakeSettings();
    reread->Load();
    EXPECT_EQ(Owned(reread->GetSkinFile()), skin);
    COutputMIDICCSettings readIn(5);
    reread->GetInputCCSettings(readIn);
    EXPECT_TRUE(readIn.GetAt(2).IsMIDIEnabled());
    EXPECT_EQ(readIn.GetAt(2).GetChannel(), 9);
    EXPECT_EQ(readIn.GetAt(2).GetCurve(), DataModel::kResponseCurveExp1);
    EXPECT_EQ(readIn.GetAt(3).GetNumber(), 3);
    EXPECT_EQ(reread->GetOutputRefreshRate(), 25.0);
    EXPECT_EQ(reread->GetProgramChangeChannel(), 16);
    EXPECT_TRUE(reread->GetMidiOutForInputParamsEnabled());
    // The log is shared by both objects, so neither the save nor the load of a good file may leave
    // a message.
    EXPECT_EQ(log.GetTotalCount(), 0u);
}

TEST_F(AudioPluginDefaultSettingsTest, SkinOutsideTheDataFolderKeepsItsFullPath)
{
    // No file is made at this path: the skin is saved and read back as text, without having to
    // exist.
    const std::string skin = home / "mine/skin.xml";
    settings->SetSkinFile(skin.c_str());
    settings->Save();
    EXPECT_NE(ReadWholeFile(PreferencesFile()).find(skin), std::string::npos);
    const auto reread = MakeSettings();
    reread->Load();
    EXPECT_EQ(Owned(reread->GetSkinFile()), skin);
}

// The root name in these files is arbitrary, so the version number alone decides what is read.
// Version 3 shows the cut: its rate of 30 is taken, but its channel 5 is ignored and becomes -1.
TEST_F(AudioPluginDefaultSettingsTest, OlderVersionsTakeTheDefaultsOfWhatTheyLacked)
{
    const struct
    {
        int version;
        double rate;
        int channel;
    } kCases[] = {
        {2, 40.0, -1}, // before 3: the default rate, whatever the file holds
        {3, 30.0, -1}, // before 4: no program change channel
        {4, 30.0, 5},
        {7, 30.0, 5}, // a newer file is read as far as it is understood
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.version);
        WriteFile("AnyRootName", c.version);
        // Each planted value can be told from the file's: 40 is neither the file's 30 nor the
        // built-in 50, and channel 3 is neither 5 nor -1. A value left over from before the load
        // would be noticed.
        settings->SetDefaultOutputRefreshRate(40.0);
        settings->SetProgramChangeChannel(3);
        settings->Load();
        EXPECT_EQ(settings->GetOutputRefreshRate(), c.rate);
        EXPECT_EQ(settings->GetProgramChangeChannel(), c.channel);
        EXPECT_TRUE(settings->GetMidiOutForInputParamsEnabled());
    }
}

// Each case first spoils the skin, the rate and one controller number, then loads. A failed load
// must put the defaults back rather than keep what was set, and must say so exactly once. A
// missing file is normal on a first start and only gives information; a damaged one gives a
// warning.
TEST_F(AudioPluginDefaultSettingsTest, MissingOrDamagedFileGivesTheDefaultsAndAMessage)
{
    const struct
    {
        const char* label;
        const char* text; // null: no file
        int32_t messageType;
    } kCases[] = {
        {"missing", nullptr, Core::kMessageTypeInformation},
        {"not XML", "global settings <<<", Core::kMessageTypeWarning},
        {"empty", "", Core::kMessageTypeWarning},
        {"cut short", "<GlobalSettings><version>4</version><skinFile>", Core::kMessageTypeWarning},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.label);
        // Removes the file of the previous case. In the first case there is none, and the failed
        // removal does no harm.
        std::remove(PreferencesFile().c_str());
        if (c.text != nullptr)
            WriteText(c.text);
        settings->SetSkinFile("/elsewhere.xml");
        settings->SetOutputRefreshRate(12.0);
        COutputMIDICCSettings in(5);
        settings->GetInputCCSettings(in);
        in.GetAt(0).SetNumber(77);
        settings->SetInputCCSettings(in);
        // Cleared after the setters, so the single message counted below can only come from Load.
        log.Clear();

        settings->Load();
        EXPECT_EQ(Owned(settings->GetSkinFile()), paths->GetDefaultSkinFilePath());
        EXPECT_EQ(settings->GetOutputRefreshRate(), 50.0);
        // The list still holds the 77 set above, so the check also fails if this call copies
        // nothing.
        settings->GetInputCCSettings(in);
        EXPECT_EQ(in.GetAt(0).GetNumber(), 0);
        // Must be fatal, because the next line reads entry 0 and an empty log has none.
        ASSERT_EQ(log.GetTotalCount(), 1u);
        EXPECT_EQ(log.GetEntries()[0].type, c.messageType);
    }
}

// A bad value costs only itself: the rate, the program change channel and one record fall back to
// their defaults, while the good flag beside them is still read.
TEST_F(AudioPluginDefaultSettingsTest, UnusableValuesAreRefusedOneByOne)
{
    // Saving first gives a complete file of defaults, so that just the values changed below are
    // bad.
    settings->Save();
    CXmlDataObject document("GlobalSettings");
    ASSERT_TRUE(document.LoadFile(PreferencesFile().c_str()));
    ASSERT_TRUE(document.WriteDouble("outputRefreshRate", -5.0));
    ASSERT_TRUE(document.WriteInt32("programChangeChannel", 99));
    ASSERT_TRUE(document.WriteBool("midiOutForInputParamsEnabled", true));
    ASSERT_TRUE(document.SaveFile(PreferencesFile().c_str()));
    std::string text = ReadWholeFile(PreferencesFile());
    // The first input record names channel 40.
    const std::string anyChannel = "channel=\"0\"";
    // Finds the first match only, so a single record is changed and the other records keep their
    // valid channel.
    const size_t channel = text.find(anyChannel);
    // Without a match the replacement would throw, so the test stops here and prints the file
    // instead.
    ASSERT_NE(channel, std::string::npos) << text;
    text.replace(channel, anyChannel.size(), "channel=\"40\"");
    WriteText(text);

    settings->SetProgramChangeChannel(2);
    settings->Load();
    EXPECT_EQ(settings->GetOutputRefreshRate(), 50.0);
    // The refused 99 gives the default -1, not the 2 set just before the load.
    EXPECT_EQ(settings->GetProgramChangeChannel(), -1);
    EXPECT_TRUE(settings->GetMidiOutForInputParamsEnabled());
    COutputMIDICCSettings in(5);
    settings->GetInputCCSettings(in);
    EXPECT_EQ(in.GetAt(0).GetChannel(), kMIDIAnyChannel);
    // One warning at least for each refused value: the rate, the program change channel and the
    // record's channel.
    EXPECT_GE(log.GetCount(Core::kMessageTypeWarning), 3u);
}

// The plug-in's five parameters set the size of the map, whatever the file claims. item0 is taken,
// items 1 to 4 are absent and keep their default numbers, and item9 lies past the end and is
// ignored.
TEST_F(AudioPluginDefaultSettingsTest, RecordCountsOfTheFileNeverResizeTheMap)
{
    // A file of a plug-in with fewer parameters, claiming an absurd count.
    CXmlDataObject document("GlobalSettings");
    ASSERT_TRUE(document.WriteInt32("version", 4));
    struct SAbsurdList : Serialization::ISerialize
    {
        bool Serialize(Serialization::IWriteDataStream& stream) const override
        {
            CMIDICCSetting record;
            record.SetNumber(100);
            return stream.WriteInt32("itemCount", 2147483647) &&
                   stream.WriteObject("item0", record) && stream.WriteObject("item9", record);
        }
    };
    ASSERT_TRUE(document.WriteObject("inputCCSettings", SAbsurdList()));
    ASSERT_TRUE(document.SaveFile(PreferencesFile().c_str()));

    settings->Load();
    // One record more than the settings hold, to show where the copy ends.
    COutputMIDICCSettings in(6);
    settings->GetInputCCSettings(in);
    EXPECT_EQ(in.GetAt(0).GetNumber(), 100);
    EXPECT_EQ(in.GetAt(1).GetNumber(), 1);
    EXPECT_EQ(in.GetAt(4).GetNumber(), 4);
    // The sixth was never the plug-in's: the copy stops at the settings' own five.
    EXPECT_EQ(in.GetAt(5).GetNumber(), 0);
}

// Setting a value it already has notifies nobody, a real change notifies once, and a load changes
// values silently. Code that follows the events must therefore read the values again after Load.
TEST_F(AudioPluginDefaultSettingsTest, SettersNotifyRealChangesAndLoadNotifiesNothing)
{
    CCountingCommand rate;
    CCountingCommand midiOut;
    CCountingCommand inputMap;
    settings->GetOutputRefreshRateChangedEvent().AddListener(rate);
    settings->GetMidiOutForInputParamsChangedEvent().AddListener(midiOut);
    settings->GetInputCCSettingsChangedEvent().AddListener(inputMap);

    // 50 and false are the defaults already in force, so neither call is a change.
    settings->SetOutputRefreshRate(50.0);
    settings->SetMidiOutForInputParamsEnabled(false);
    // Take gives the count and sets it back to zero, so each later check sees only the calls made
    // since.
    EXPECT_EQ(rate.Take() + midiOut.Take(), 0);
    settings->SetOutputRefreshRate(60.0);
    settings->SetMidiOutForInputParamsEnabled(true);
    COutputMIDICCSettings in(5);
    // A newly made list has number 0 in every record, unlike the default map, so this is a real
    // change.
    settings->SetInputCCSettings(in);
    EXPECT_EQ(rate.Take(), 1);
    EXPECT_EQ(midiOut.Take(), 1);
    EXPECT_EQ(inputMap.Take(), 1);

    WriteFile("GlobalSettings", 4);
    settings->Load();
    // Shows that the load did replace the 60, so the zero counts below mean silence and not a load
    // that failed.
    EXPECT_EQ(settings->GetOutputRefreshRate(), 30.0);
    EXPECT_EQ(rate.Take() + midiOut.Take() + inputMap.Take(), 0);

    // The listeners are locals while the settings live until the fixture ends, so they must be
    // taken off before they go out of scope.
    settings->GetOutputRefreshRateChangedEvent().RemoveListener(rate);
    settings->GetMidiOutForInputParamsChangedEvent().RemoveListener(midiOut);
    settings->GetInputCCSettingsChangedEvent().RemoveListener(inputMap);
}

// With no place for a settings file, Save and Load do nothing and log nothing. Unlike a missing
// file, this leaves the values as they are: the 70 survives the load.
TEST_F(AudioPluginDefaultSettingsTest, WithoutPreferencesFolderNothingIsReadOrWritten)
{
    const std::string blocker = home / "blocker";
    System::Testing::MakeFile(blocker);
    // A folder cannot be made below a regular file, so no preferences folder can exist. This must
    // be set before the paths are built; the fixture's own paths were computed earlier and do not
    // change.
    home.Environment().Set("XDG_CONFIG_HOME", (blocker + "/config").c_str());
    const CAudioPluginDllFilePaths noPreferences(&package, kBundleModule);
    CAudioPluginDefaultSettings unsaved(noPreferences);
    unsaved.SetMessageLog(&log);
    unsaved.SetOutputRefreshRate(70.0);
    unsaved.Save();
    unsaved.Load();
    EXPECT_EQ(unsaved.GetOutputRefreshRate(), 70.0);
    EXPECT_EQ(log.GetTotalCount(), 0u);
}

} // namespace
} // namespace Mirren::Audio::Plugin
