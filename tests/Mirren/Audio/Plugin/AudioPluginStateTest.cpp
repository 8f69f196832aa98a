// The plug-in state: every value restored by a round trip, defaults from an empty stream,
// nothing changed by an incremental one, the older versions, what each context carries, the
// preset path, the host-locked MIDI set-up, the I/O choice, the writer's failures and the
// reader's brackets.
#include "Mirren/Audio/Plugin/AudioPluginStateSerializer.h"

#include "Mirren/Audio/Plugin/MIDIController.h"
#include "Mirren/Audio/Plugin/StateContext.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/Command.h"
#include "Mirren/DataModel/MetadataReaders.h"
#include "Mirren/DataModel/ObjectInfo.h"
#include "Mirren/Serialization/EmptyDataObject.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "Mirren/Serialization/TypeDeSerializerTester.h"
#include "Mirren/Serialization/XmlDataObject.h"

#include "tests/Mirren/Audio/Plugin/CountingCommand.h"
#include "tests/Mirren/Audio/Plugin/StatePluginFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <thread>

namespace Mirren::Audio::Plugin
{
namespace
{

using Testing::CPluginTestHome;
using Testing::CStatePlugin;

// Index 1 is used both for the parameter list and for the MIDI input settings, and the hostile
// documents at the end set the same parameter as p1. The tests expect it to default to 1.0 and to
// stay within 0.0 to 2.0.
constexpr int kAudioPluginStateGain = 1;
constexpr int kAudioPluginStateMute = 2;

// Asks the property's factory for a value, which this function owns, and reads the mark through
// the value's read interface. A value without a stream and a stream without a mark both give -1.0,
// so tests must set marks other than -1.0. The cast is unchecked: the id asked for has to match
// the interface cast to.
double ClipMark(CStatePlugin& plugin, int index = 0)
{
    const std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> value(
        plugin.internals->GetInputCustomProperties().GetFactory(index).CreateValue());
    auto* stream = static_cast<Serialization::IReadDataStream*>(
        value->GetInterface(CDSPStatePropertyValue::kReadStreamId));
    double mark = 0.0;
    if (stream == nullptr || !stream->ReadDouble("mark", mark))
        return -1.0;
    return mark;
}

// Fills a local value through its write interface, then hands it to the factory. A failed ASSERT
// returns from this helper alone, so the calling test carries on with the mark unset. Index 0 is
// the property that is stored, index 1 the private one that a load must leave alone.
void SetClipMark(CStatePlugin& plugin, double mark, int index = 0)
{
    CDSPStatePropertyValue value;
    auto* stream = static_cast<Serialization::IWriteDataStream*>(
        value.GetInterface(CDSPStatePropertyValue::kWriteStreamId));
    ASSERT_NE(stream, nullptr);
    ASSERT_TRUE(stream->WriteDouble("mark", mark));
    plugin.internals->GetInputCustomProperties().GetFactory(index).SetValue(value);
}

// One sample at 0.0 is enough to tell the curves apart, because the tests set a constant function
// of 0.25 and the default gives 0.5 there.
double CurveLevel(CStatePlugin& plugin)
{
    const std::unique_ptr<Math::IFunction> curve(
        plugin.internals->GetInputCurves().GetFactory(0).CreateValue());
    return curve->Evaluate(0.0);
}

// A null string comes back as an empty one, so callers can't tell the two apart. The text is
// copied into the result before the owning pointer frees it with delete[].
std::string Label(CStatePlugin& plugin)
{
    const std::unique_ptr<const char[]> text(
        plugin.internals->GetInputStrings().GetFactory(0).CreateValue());
    return text == nullptr ? "" : text.get();
}

// Every value of the instance away from its default.
void ChangeEverything(CStatePlugin& plugin)
{
    // These values pair with ExpectEverythingChanged, and a new one belongs in both. Each must
    // differ from what a new instance holds, or a load that skipped it would still pass. The
    // doubles checked later, such as 1.75 and 0.625, are exact in binary, which lets the tests
    // compare them with EXPECT_EQ.
    plugin.inputs->Param(0).SetValue(1.0);
    plugin.inputs->Param(kAudioPluginStateGain).SetValue(1.75);
    plugin.inputs->Param(kAudioPluginStateMute).SetValue(1.0);
    plugin.internals->GetInputStrings().GetFactory(0).SetValue("warm");
    plugin.internals->GetInputCurves().GetFactory(0).SetValue(Math::CConstantFunction(0.25));
    SetClipMark(plugin, 3.0);
    plugin.core->state.phase = 0.625;
    CMIDIController& midi = plugin.internals->GetMIDIController();
    // Both flags must be off for the stored settings to count. A state that has MIDIInputDefault
    // set to true is loaded without its input settings, so number 74 below would not come back.
    plugin.internals->SetMIDIInputDefault(false);
    plugin.internals->SetMIDIOutputDefault(false);
    midi.GetInputSettings().GetAt(kAudioPluginStateGain).SetChannel(3);
    midi.GetInputSettings().GetAt(kAudioPluginStateGain).SetNumber(74);
    midi.GetOutputSettings().GetAt(0).SetNumber(20);
    midi.SetMIDIOutForInputParamsEnabled(true);
    midi.SetMIDIOutForProgramChangeEnabled(true);
    midi.SetMIDIOutForBankSelectEnabled(true);
    midi.GetNextPresetSetting().SetNumber(80);
    midi.GetNextPresetSetting().SetMIDIEnabled(true);
    plugin.internals->SetMIDIProgramChangeChannel(5);
    plugin.internals->GetPresets().SetCycleInBank(true);
    // 1 is the highest choice the core list of this plug-in accepts; a stored 2 is refused on
    // load.
    plugin.internals->GetAudioIOConfiguration().SetValue(1);
    plugin.model.zoom = 2.5;
    plugin.gui.tab = 4;
}

// Uses EXPECT throughout, so one lost value does not hide the others. It runs on the saving
// instance as well as on a second one, and therefore reads nothing but the instance passed in.
void ExpectEverythingChanged(CStatePlugin& plugin)
{
    EXPECT_EQ(plugin.inputs->Param(0).GetValue(), 1.0);
    EXPECT_EQ(plugin.inputs->Param(kAudioPluginStateGain).GetValue(), 1.75);
    EXPECT_EQ(plugin.inputs->Param(kAudioPluginStateMute).GetValue(), 1.0);
    EXPECT_EQ(Label(plugin), "warm");
    EXPECT_EQ(CurveLevel(plugin), 0.25);
    EXPECT_EQ(ClipMark(plugin), 3.0);
    EXPECT_EQ(plugin.core->state.phase, 0.625);
    CMIDIController& midi = plugin.internals->GetMIDIController();
    EXPECT_FALSE(plugin.internals->IsMIDIInputDefault());
    EXPECT_FALSE(plugin.internals->IsMIDIOutputDefault());
    EXPECT_EQ(midi.GetInputSettings().GetAt(kAudioPluginStateGain).GetChannel(), 3);
    EXPECT_EQ(midi.GetInputSettings().GetAt(kAudioPluginStateGain).GetNumber(), 74);
    EXPECT_EQ(midi.GetOutputSettings().GetAt(0).GetNumber(), 20);
    EXPECT_TRUE(midi.IsMIDIOutForInputParamsEnabled());
    EXPECT_TRUE(midi.IsMIDIOutForProgramChangeEnabled());
    EXPECT_TRUE(midi.IsMIDIOutForBankSelectEnabled());
    EXPECT_EQ(midi.GetNextPresetSetting().GetNumber(), 80);
    EXPECT_TRUE(midi.GetNextPresetSetting().IsMIDIEnabled());
    EXPECT_EQ(plugin.internals->GetMIDIProgramChangeChannel(), 5);
    EXPECT_TRUE(plugin.internals->GetPresets().IsCyclingInBank());
    EXPECT_EQ(plugin.internals->GetAudioIOConfiguration().GetValue(), 1);
    EXPECT_EQ(plugin.model.zoom, 2.5);
    EXPECT_EQ(plugin.gui.tab, 4);
}

// A mark of -1.0 means that none is held. The DSP phase and the program change channel are left
// out on purpose: an empty stream keeps the phase, and the channel's default comes from the
// configuration, so the caller checks both.
void ExpectDefaults(CStatePlugin& plugin)
{
    EXPECT_EQ(plugin.inputs->Param(0).GetValue(), 0.0);
    EXPECT_EQ(plugin.inputs->Param(kAudioPluginStateGain).GetValue(), 1.0);
    EXPECT_EQ(plugin.inputs->Param(kAudioPluginStateMute).GetValue(), 0.0);
    EXPECT_EQ(Label(plugin), "");
    EXPECT_EQ(CurveLevel(plugin), 0.5);
    EXPECT_EQ(ClipMark(plugin), -1.0);
    CMIDIController& midi = plugin.internals->GetMIDIController();
    EXPECT_FALSE(midi.IsMIDIOutForProgramChangeEnabled());
    EXPECT_FALSE(midi.IsMIDIOutForBankSelectEnabled());
    EXPECT_EQ(midi.GetNextPresetSetting().GetNumber(), 0);
    EXPECT_FALSE(midi.GetNextPresetSetting().IsMIDIEnabled());
    EXPECT_FALSE(plugin.internals->GetPresets().IsCyclingInBank());
    EXPECT_EQ(plugin.internals->GetAudioIOConfiguration().GetValue(), -1);
    EXPECT_EQ(plugin.model.zoom, 1.0);
    EXPECT_EQ(plugin.gui.tab, 0);
}

// A stream whose context attribute is context (null: none).
class CContextStream
{
public:
    explicit CContextStream(const char* context, bool hostLocked = false)
    {
        if (context != nullptr)
            attributes.SetValue(kContextAttribute, context);
        if (hostLocked)
            attributes.SetValue(kHostControllerLockedAttribute, "true");
        // The document is given the address of attributes. That member is declared first, so it is
        // built before the document and destroyed after it. Tests also change attributes later to
        // read one saved document under another context, and count on the document seeing the
        // change.
        document.SetAttributes(&attributes);
    }

    Containers::CNamedAttributes attributes;
    Serialization::CXmlDataObject document{"Preset"};
};

class AudioPluginStateTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so no plug-in is built on a home that
    // is not ready. Instances within one test share this home unless the test makes another.
    void SetUp() override { ASSERT_TRUE(home.IsReady()); }

    CPluginTestHome home;
};

TEST_F(AudioPluginStateTest, ARoundTripRestoresEveryValue)
{
    CStatePlugin plugin(home);
    ChangeEverything(plugin);
    CContextStream saved(nullptr);
    ASSERT_TRUE(plugin.internals->Serialize(saved.document));

    // A second instance starts from its own defaults, so whatever matches afterwards must have
    // come through the document.
    CStatePlugin other(home);
    ASSERT_TRUE(other.internals->DeSerialize(saved.document));
    ExpectEverythingChanged(other);

    // The same instance, changed again in between, comes back too.
    plugin.internals->GetInputStrings().GetFactory(0).SetValue("cold");
    // Label, gain and phase now hold values that are neither stored nor default, so the second
    // load has to overwrite them. It also shows that reading does not use the document up.
    plugin.inputs->Param(kAudioPluginStateGain).SetValue(0.2);
    plugin.core->state.phase = 0.0;
    ASSERT_TRUE(plugin.internals->DeSerialize(saved.document));
    ExpectEverythingChanged(plugin);
}

TEST_F(AudioPluginStateTest, AnEmptyStreamGivesDefaultsAndAnIncrementalOneKeepsEverything)
{
    CStatePlugin plugin(home);
    ChangeEverything(plugin);
    // The second argument makes the stream incremental: a missing entry then means unchanged,
    // where in a plain stream it means default. This load has to come first, while the changed
    // values are still there to be kept.
    Serialization::CEmptyDataObject incremental(nullptr, true);
    ASSERT_TRUE(plugin.internals->DeSerialize(incremental));
    ExpectEverythingChanged(plugin);

    const Core::CCharString nameBefore = plugin.internals->GetPresets().GetCurrentPresetName();
    Serialization::CMemDataObject empty;
    ASSERT_TRUE(plugin.internals->DeSerialize(empty));
    ExpectDefaults(plugin);
    // The program name stays; the DSP state is not the state's to reset.
    EXPECT_EQ(plugin.internals->GetPresets().GetCurrentPresetName(), nameBefore);
    EXPECT_EQ(plugin.core->state.phase, 0.625);
    // Compared with the configuration and not with a constant, since the configuration supplies
    // the default channel.
    EXPECT_EQ(plugin.internals->GetMIDIProgramChangeChannel(),
              plugin.config.GetDefaultSettings().GetProgramChangeChannel());
}

TEST_F(AudioPluginStateTest, OlderVersionsResetWhatTheyDidNotHold)
{
    // Versions below 3 give back the parameters but not the strings, curves and custom properties.
    // Version 3 adds those and version 4 the DSP state. Version 7 is higher than the 4 the writer
    // puts down and is read just like 4.
    const struct
    {
        int32_t version;
        bool restoresObjects;
        bool restoresDSPState;
    } kCases[] = {
        {0, false, false}, {2, false, false}, {3, true, false}, {4, true, true}, {7, true, true}};
    CStatePlugin source(home);
    ChangeEverything(source);
    // The private mark is 9.0 in the source and 5.0 in the target. Finding 5.0 after the load
    // rules out both a restore, which would give 9.0, and a reset, which would give -1.0.
    SetClipMark(source, 9.0, 1);
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.version);
        CContextStream saved(nullptr);
        ASSERT_TRUE(source.internals->Serialize(saved.document));
        // Only the number is replaced; the newer entries stay in the document. The reader must
        // therefore decide by version and not by what it finds: at version 2 the label "warm" is
        // present but has to be ignored.
        ASSERT_TRUE(saved.document.WriteInt32("version", c.version));
        CStatePlugin plugin(home);
        SetClipMark(plugin, 5.0, 1);
        ASSERT_TRUE(plugin.internals->DeSerialize(saved.document));
        EXPECT_EQ(plugin.inputs->Param(kAudioPluginStateGain).GetValue(), 1.75);
        EXPECT_EQ(Label(plugin), c.restoresObjects ? "warm" : "");
        EXPECT_EQ(CurveLevel(plugin), c.restoresObjects ? 0.25 : 0.5);
        EXPECT_EQ(ClipMark(plugin), c.restoresObjects ? 3.0 : -1.0);
        // The private self value belongs to the running instance: never stored, never reset.
        EXPECT_EQ(ClipMark(plugin, 1), 5.0);
        EXPECT_EQ(plugin.core->state.phase, c.restoresDSPState ? 0.625 : 0.0);
    }
}

TEST_F(AudioPluginStateTest, EachContextWritesItsEntries)
{
    // These entries say which program is current and how presets are stepped through. They go
    // together: a context writes all of them or none.
    const char* const kNavigation[] = {"progName",
                                       "currentPresetFilePath",
                                       "currentPresetFileRoot",
                                       "MIDIProgramChangeChannel",
                                       "MIDINextPresetSetting",
                                       "cycleNextPrevPresetInBank"};
    // Undo writes the same entries as no context. Preset leaves out both groups, and Init leaves
    // out just the I/O choice. Init does write the program name, although a reader in that context
    // does not take it over.
    const struct
    {
        const char* context;
        bool hasIOConfig;
        bool hasNavigation;
    } kCases[] = {{nullptr, true, true},
                  {"Undo", true, true},
                  {"Preset", false, false},
                  {"Init", false, true}};
    CStatePlugin plugin(home);
    ChangeEverything(plugin);
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.context == nullptr ? "none" : c.context);
        CContextStream stream(c.context);
        ASSERT_TRUE(plugin.internals->Serialize(stream.document));
        int32_t number = 0;
        EXPECT_EQ(stream.document.ReadInt32("selectedIOConfig", number), c.hasIOConfig);
        for (const char* entry : kNavigation)
        {
            SCOPED_TRACE(entry);
            // The entries are of different types, so each name is tried as object, string, number
            // and flag, and one hit counts as present. The tester's result is whether its reader
            // was invoked, which is why the return value of ReadObject is dropped.
            Serialization::CTypeDeSerializerTester object;
            static_cast<void>(stream.document.ReadObject(entry, object));
            char* text = nullptr;
            const bool hasText = stream.document.ReadString(entry, text);
            // The string read belongs to the caller. When nothing was read, text is still null and
            // delete[] does nothing.
            delete[] text;
            const bool hasNumber = stream.document.ReadInt32(entry, number);
            bool flag = false;
            const bool hasFlag = stream.document.ReadBool(entry, flag);
            EXPECT_EQ(object.WasInvoked() || hasText || hasNumber || hasFlag, c.hasNavigation);
        }
        EXPECT_TRUE(stream.document.ReadInt32("version", number));
        EXPECT_EQ(number, 4);
    }
}

TEST_F(AudioPluginStateTest, EachContextReadsItsEntries)
{
    const struct
    {
        const char* context;
        bool restoresProgram;
        bool restoresNavigation;
    } kCases[] = {{nullptr, true, true}, {"Preset", false, false}, {"Init", false, true}};
    CStatePlugin source(home);
    ChangeEverything(source);
    // Gives the source a program name that differs from the default: the file Lead.preset yields
    // the name "Lead".
    source.internals->GetPresets().SetCurrentPresetFilePath(
        (source.UserFolder() + "Lead.preset").c_str());
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.context == nullptr ? "none" : c.context);
        CContextStream full(nullptr);
        ASSERT_TRUE(source.internals->Serialize(full.document));
        // The document was saved without a context and so holds all entries. Changing the
        // attributes afterwards means that any difference between the cases comes from the reader
        // and not from what was written.
        full.attributes.Clear();
        if (c.context != nullptr)
            full.attributes.SetValue(kContextAttribute, c.context);
        CStatePlugin plugin(home, true);
        // 9 is not the stored channel, 5, so the check below can tell a channel left alone from
        // one that was loaded.
        plugin.internals->SetMIDIProgramChangeChannel(9);
        ASSERT_TRUE(plugin.internals->DeSerialize(full.document));
        auto& presets = plugin.internals->GetPresets();
        EXPECT_EQ(std::string(presets.GetCurrentPresetName().c_str()),
                  c.restoresProgram ? "Lead" : "Default Settings");
        EXPECT_EQ(presets.GetCurrentPresetFilePath().IsEmpty(), !c.restoresProgram);
        EXPECT_EQ(plugin.internals->GetMIDIProgramChangeChannel(), c.restoresNavigation ? 5 : 9);
        EXPECT_EQ(presets.IsCyclingInBank(), c.restoresNavigation);
        EXPECT_EQ(plugin.internals->GetMIDIController().GetNextPresetSetting().GetNumber(),
                  c.restoresNavigation ? 80 : 0);
        // A preset is a sound: the values always come.
        EXPECT_EQ(plugin.inputs->Param(kAudioPluginStateGain).GetValue(), 1.75);
        EXPECT_EQ(Label(plugin), "warm");
    }
}

TEST_F(AudioPluginStateTest, APresetPathTravelsRelativeToItsRoot)
{
    CStatePlugin plugin(home);
    const std::string user = plugin.UserFolder();
    // The user folder is cut off on saving: only "Piano/Soft.preset" is stored, together with root
    // number 1, which stands for that folder.
    plugin.internals->GetPresets().SetCurrentPresetFilePath((user + "Piano/Soft.preset").c_str());
    CContextStream saved(nullptr);
    ASSERT_TRUE(plugin.internals->Serialize(saved.document));
    char* text = nullptr;
    ASSERT_TRUE(saved.document.ReadString("currentPresetFilePath", text));
    const std::unique_ptr<char[]> owned(text);
    EXPECT_STREQ(owned.get(), "Piano/Soft.preset");
    int32_t root = -1;
    ASSERT_TRUE(saved.document.ReadInt32("currentPresetFileRoot", root));
    EXPECT_EQ(root, 1);

    // Another user folder: the path follows it.
    CPluginTestHome otherHome;
    // This instance has a different user folder. A stored absolute path would still point into the
    // first home, so the comparison passes only if the reader joins the relative path to its own
    // folder.
    CStatePlugin other(otherHome);
    ASSERT_TRUE(other.internals->DeSerialize(saved.document));
    EXPECT_EQ(std::string(other.internals->GetPresets().GetCurrentPresetFilePath().c_str()),
              other.UserFolder() + "Piano/Soft.preset");
    EXPECT_EQ(std::string(other.internals->GetPresets().GetCurrentPresetName().c_str()), "Soft");
    // No program holds it.
    EXPECT_EQ(other.internals->GetPresets().GetCurrentPresetIndex(), -1);
}

TEST_F(AudioPluginStateTest, AHostLockedLoadLeavesTheMIDISetUp)
{
    CStatePlugin source(home);
    ChangeEverything(source);
    CContextStream saved(nullptr);
    ASSERT_TRUE(source.internals->Serialize(saved.document));
    // Set after saving, so the document still carries the complete MIDI set-up and it is the
    // reader that has to pass over it.
    saved.attributes.SetValue(kHostControllerLockedAttribute, "true");

    CStatePlugin plugin(home);
    plugin.internals->SetMIDIProgramChangeChannel(9);
    const auto locked =
        DataModel::GetLockedEntry(plugin.internals->GetMIDIControllerInfo().GetMetadata());
    ASSERT_NE(locked, nullptr);
    // The stored record would put this back to unlocked, so finding 1.0 after the load shows that
    // the record was not applied.
    locked->SetValue(1.0);
    // The stored record says unlocked.
    ASSERT_TRUE(plugin.internals->DeSerialize(saved.document));
    EXPECT_EQ(locked->GetValue(), 1.0);
    EXPECT_TRUE(plugin.internals->IsMIDIInputDefault());
    EXPECT_NE(plugin.internals->GetMIDIController()
                  .GetInputSettings()
                  .GetAt(kAudioPluginStateGain)
                  .GetNumber(),
              74);
    EXPECT_EQ(plugin.internals->GetMIDIProgramChangeChannel(), 9);
    EXPECT_FALSE(plugin.internals->GetPresets().IsCyclingInBank());
    // The lock holds back the MIDI set-up alone; the parameters in the same document are still
    // loaded.
    EXPECT_EQ(plugin.inputs->Param(kAudioPluginStateGain).GetValue(), 1.75);
}

TEST_F(AudioPluginStateTest, AnIOChoiceOutsideTheCoreListIsIgnored)
{
    // -1, 0 and 1 are taken over. 2 and -2 are the first values outside on either side and, like
    // 1000000, leave the choice at the 1 set beforehand. It does not fall back to the default of
    // -1.
    const struct
    {
        int32_t stored;
        int32_t expected;
    } kCases[] = {{-1, -1}, {0, 0}, {1, 1}, {2, 1}, {-2, 1}, {1000000, 1}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.stored);
        CStatePlugin plugin(home);
        plugin.internals->GetAudioIOConfiguration().SetValue(1);
        CContextStream saved(nullptr);
        ASSERT_TRUE(plugin.internals->Serialize(saved.document));
        // The number is written into the document and not set on the instance, so that the reader
        // is what has to refuse it.
        ASSERT_TRUE(saved.document.WriteInt32("selectedIOConfig", c.stored));
        ASSERT_TRUE(plugin.internals->DeSerialize(saved.document));
        EXPECT_EQ(plugin.internals->GetAudioIOConfiguration().GetValue(), c.expected);
    }
}

TEST_F(AudioPluginStateTest, FollowingTheGlobalSettingsIgnoresStoredOnes)
{
    CStatePlugin source(home);
    ChangeEverything(source);
    CContextStream saved(nullptr);
    ASSERT_TRUE(source.internals->Serialize(saved.document));
    // Only the input flag is turned over. The stored input settings still hold 74 and must be
    // ignored, while the output flag stays false and output number 20 comes back: the two sides
    // are decided separately.
    ASSERT_TRUE(saved.document.WriteBool("MIDIInputDefault", true));

    CStatePlugin plugin(home);
    ASSERT_TRUE(plugin.internals->DeSerialize(saved.document));
    EXPECT_TRUE(plugin.internals->IsMIDIInputDefault());
    EXPECT_NE(plugin.internals->GetMIDIController()
                  .GetInputSettings()
                  .GetAt(kAudioPluginStateGain)
                  .GetNumber(),
              74);
    EXPECT_EQ(plugin.internals->GetMIDIController().GetOutputSettings().GetAt(0).GetNumber(), 20);
}

TEST_F(AudioPluginStateTest, AProgramChangeChannelOutOfRangeIsIgnored)
{
    // The accepted range is -1 to 16, with both ends tested along with their outer neighbours, -2
    // and 17. A refused channel leaves the 7 set beforehand, and the load still succeeds.
    const struct
    {
        int32_t stored;
        int expected;
    } kCases[] = {{-1, -1}, {0, 0}, {16, 16}, {17, 7}, {-2, 7}, {2147483647, 7}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.stored);
        CStatePlugin plugin(home);
        plugin.internals->SetMIDIProgramChangeChannel(7);
        CContextStream saved(nullptr);
        ASSERT_TRUE(plugin.internals->Serialize(saved.document));
        ASSERT_TRUE(saved.document.WriteInt32("MIDIProgramChangeChannel", c.stored));
        ASSERT_TRUE(plugin.internals->DeSerialize(saved.document));
        EXPECT_EQ(plugin.internals->GetMIDIProgramChangeChannel(), c.expected);
    }
}

// A stream whose writes of one entry fail, as a full disk or a refused value would.
class CFailingStream final : public Serialization::CMemDataObject
{
public:
    // Keeps the pointer and not a copy, so the name must outlive the stream. The test passes
    // string literals.
    explicit CFailingStream(const char* failing) : failing(failing) {}

    // For the failing name the base class is not called, so the entry is missing as well as
    // reported as failed. Other names go into memory and can be read back. The overrides cover the
    // types of the entries that the test makes fail.
    [[nodiscard]] bool WriteObject(const char* name,
                                   const Serialization::ISerialize& object) override
    {
        return !Fails(name) && CMemDataObject::WriteObject(name, object);
    }
    [[nodiscard]] bool WriteString(const char* name, const char* text) override
    {
        return !Fails(name) && CMemDataObject::WriteString(name, text);
    }
    [[nodiscard]] bool WriteInt32(const char* name, const int32_t& value) override
    {
        return !Fails(name) && CMemDataObject::WriteInt32(name, value);
    }
    [[nodiscard]] bool WriteBool(const char* name, const bool& value) override
    {
        return !Fails(name) && CMemDataObject::WriteBool(name, value);
    }

private:
    [[nodiscard]] bool Fails(const char* name) const { return std::strcmp(name, failing) == 0; }

    const char* failing;
};

TEST_F(AudioPluginStateTest, AFailedWriteOfTheStateIsAFailure)
{
    // Losing one of the last four entries is tolerated and Serialize still returns true. Losing
    // any of the others makes it return false, even though writing goes on.
    const struct
    {
        const char* entry;
        bool fails;
    } kCases[] = {
        {"version", true},
        {"progName", true},
        {"MIDIInputDefault", true},
        {"MIDIInputSettings", true},
        {"MIDIOutputSettings", true},
        {"inputParams", true},
        {"inputStrings", true},
        {"inputCurves", true},
        {"inputCustomProperties", true},
        {"internalDSPState", true},
        {"outputParams", true},
        {"model", true},
        {"GUI", true},
        {"selectedIOConfig", false},
        {"currentPresetFileRoot", false},
        {"MIDIProgramChangeChannel", false},
        {"MIDINextPresetSetting", false},
    };
    CStatePlugin plugin(home);
    ChangeEverything(plugin);
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.entry);
        CFailingStream stream(c.entry);
        EXPECT_EQ(plugin.internals->Serialize(stream), !c.fails);
        // Every later entry is written all the same.
        Serialization::CTypeDeSerializerTester gui;
        // GUI stands in for the entries after the failed one. It must be there in each case except
        // the one where its own write fails.
        static_cast<void>(stream.ReadObject("GUI", gui));
        EXPECT_EQ(gui.WasInvoked(), std::strcmp(c.entry, "GUI") != 0);
    }
}

TEST_F(AudioPluginStateTest, TheReaderBracketsItsWork)
{
    CStatePlugin plugin(home);
    CContextStream saved(nullptr);
    ASSERT_TRUE(plugin.internals->Serialize(saved.document));
    auto& gain = plugin.inputs->Param(kAudioPluginStateGain);
    Testing::CCountingCommand onBegin;
    Testing::CCountingCommand onEnd;
    gain.GetBeginCaptureEvent().AddListener(onBegin);
    gain.GetEndCaptureEvent().AddListener(onEnd);
    bool wasLoading = false;
    bool wasCaptured = false;
    bool isNameLockFree = false;
    // The hook runs while the model is being read, in the middle of DeSerialize, so it sees the
    // loading flag and the capture as they are during the load. It is set after Serialize and
    // stores its findings in the locals above.
    plugin.model.onRead = [&]
    {
        wasLoading = plugin.internals->IsStateLoading();
        wasCaptured = gain.IsCaptured();
        // Another thread reads the program while the state loads: nothing holds the name.
        std::thread reader(
            [&]
            { isNameLockFree = !plugin.internals->GetPresets().GetCurrentPresetName().IsEmpty(); });
        // The join makes the load wait for the reader. If the loading thread held a lock that the
        // name needs, the two would wait for each other and the test would hang. It also makes the
        // result readable here without an atomic.
        reader.join();
    };
    ASSERT_TRUE(plugin.internals->DeSerialize(saved.document));
    EXPECT_TRUE(wasLoading);
    EXPECT_TRUE(wasCaptured);
    EXPECT_TRUE(isNameLockFree);
    EXPECT_FALSE(plugin.internals->IsStateLoading());
    EXPECT_FALSE(gain.IsCaptured());
    // One load captures the parameter once and releases it once, so a host listening to it sees a
    // single gesture.
    EXPECT_EQ(onBegin.Take(), 1);
    EXPECT_EQ(onEnd.Take(), 1);
    // Comparing the whole string fixes the number of calls as well as their order.
    EXPECT_EQ(plugin.model.calls, "DRE");
    EXPECT_EQ(plugin.gui.calls, "BRE");
    // The two commands are declared after plugin and so are destroyed before it. Removing them
    // keeps the events from referring to listeners that are gone.
    gain.GetBeginCaptureEvent().RemoveListener(onBegin);
    gain.GetEndCaptureEvent().RemoveListener(onEnd);
}

// Marks a case with no exact expected gain. NaN is not equal even to itself, so the marker has to
// be recognised with std::isnan.
constexpr double kAnyValue = std::numeric_limits<double>::quiet_NaN();

// A state edited by hand or damaged: every hostile entry reads as missing or is refused, and
// nothing else suffers.
TEST_F(AudioPluginStateTest, HostileEntriesAreReadAsMissing)
{
    const struct
    {
        const char* name;
        std::string text;
        // The gain expected after the load. 1.5 means the damage lies elsewhere and p1 is still
        // read, whatever the count says. Text that is no number gives 0.0, and inf and 1e300 are
        // limited to the upper end, 2.0. Where inputParams is not an object at all, the default of
        // 1.0 stays.
        double gain;
    } kCases[] = {
        {"version as text", R"(<Preset version="four"><inputParams count="3" p1="1.5"/></Preset>)",
         1.5},
        {"parameter not a number",
         R"(<Preset version="4"><inputParams count="3" p1="loud"/></Preset>)", 0.0},
        // Not a number: any value of the range will do, never NaN.
        {"parameter NaN", R"(<Preset version="4"><inputParams count="3" p1="nan"/></Preset>)",
         kAnyValue},
        {"parameter infinite", R"(<Preset version="4"><inputParams count="3" p1="inf"/></Preset>)",
         2.0},
        {"parameter beyond range",
         R"(<Preset version="4"><inputParams count="3" p1="1e300"/></Preset>)", 2.0},
        {"huge count", R"(<Preset version="4"><inputParams count="2000000000" p1="1.5"/></Preset>)",
         1.5},
        {"negative count", R"(<Preset version="4"><inputParams count="-5" p1="1.5"/></Preset>)",
         1.5},
        {"parameters as text", R"(<Preset version="4" inputParams="1.5"/>)", 1.0},
        {"settings as a number",
         R"(<Preset version="4" MIDIInputDefault="0" MIDIInputSettings="7"><inputParams count="3" p1="1.5"/></Preset>)",
         1.5},
        {"unknown type of curve",
         R"(<Preset version="4"><inputParams count="3" p1="1.5"/><inputCurves count="1"><obj0 isNull="0" type="{00000000-0000-0000-0000-000000000000}"/></inputCurves></Preset>)",
         1.5},
        {"broken DSP state",
         R"(<Preset version="4"><inputParams count="3" p1="1.5"/><internalDSPState phase="x"/></Preset>)",
         1.5},
        {"root out of range",
         R"(<Preset version="4" currentPresetFilePath="../../etc/x" currentPresetFileRoot="99"><inputParams count="3" p1="1.5"/></Preset>)",
         1.5},
        {"I/O choice as text",
         R"(<Preset version="4" selectedIOConfig="all"><inputParams count="3" p1="1.5"/></Preset>)",
         1.5},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CStatePlugin plugin(home);
        plugin.core->state.phase = 0.25;
        Serialization::CXmlDataObject document("Preset");
        // The documents are well-formed XML with damage in the values alone, so parsing has to
        // succeed. Loading must succeed as well: a bad entry is not a failed load.
        ASSERT_TRUE(document.Parse(c.text.c_str()));
        ASSERT_TRUE(plugin.internals->DeSerialize(document));
        const double gain = plugin.inputs->Param(kAudioPluginStateGain).GetValue();
        // A NaN fails both comparisons, so this range check also catches one that got through.
        EXPECT_TRUE(gain >= 0.0 && gain <= 2.0) << gain;
        if (!std::isnan(c.gain))
        {
            EXPECT_EQ(gain, c.gain);
        }
        // No case holds a usable curve, so the default level is expected throughout, including for
        // the curve of unknown type.
        EXPECT_EQ(CurveLevel(plugin), 0.5);
        EXPECT_TRUE(std::isfinite(plugin.core->state.phase));
        // The channel and the I/O choice are checked against their accepted ranges and not for
        // exact values.
        const int channel = plugin.internals->GetMIDIProgramChangeChannel();
        EXPECT_TRUE(channel >= -1 && channel <= 16);
        const int io = plugin.internals->GetAudioIOConfiguration().GetValue();
        EXPECT_TRUE(io >= -1 && io <= 1);
    }
}

} // namespace
} // namespace Mirren::Audio::Plugin
