// The controller and trigger records' finer rules: old "enabled" records by direction, names in
// the wrong letter case, newer versions, incremental streams, unnamed values on write, and the
// copy and assignment rules (no event, the automation default of an interface copy).
#include "Mirren/Audio/Plugin/MIDIActionTriggerSetting.h"
#include "Mirren/Audio/Plugin/MIDICCSettingRecord.h"
#include "Mirren/DataModel/ResponseCurve.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/IncrementalMemDataObject.h"
#include "Mirren/Serialization/XmlDataObject.h"

#include "tests/Mirren/Audio/Plugin/CountingCommand.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Mirren::Audio::Plugin
{
namespace
{

using Serialization::CXmlDataObject;
using Testing::CCountingCommand;

// Whether the record holds a text entry of that name; its text when it does.
bool RecordRulesReadText(CXmlDataObject& record, const char* name, std::string& text)
{
    // ReadString hands over a new array on success, which the unique_ptr frees with delete[]. An
    // entry may hold a null text; that counts as present and comes out as an empty string.
    char* read = nullptr;
    if (!record.ReadString(name, read))
        return false;
    const std::unique_ptr<char[]> owner(read);
    text = read != nullptr ? read : "";
    return true;
}

// A version-3 style record under any version; the caller adds or replaces entries.
void RecordRulesWriteBody(Serialization::IWriteDataStream& record, int version)
{
    // A failing ASSERT leaves only this helper, not the test that called it, and it needs a
    // function returning void. The curve is left to the caller, since it is what the cases vary.
    ASSERT_TRUE(record.WriteInt32("version", version));
    ASSERT_TRUE(record.WriteInt32("channel", 4));
    ASSERT_TRUE(record.WriteInt32("number", 20));
    ASSERT_TRUE(record.WriteBool("midiEnabled", true));
    ASSERT_TRUE(record.WriteBool("automationEnabled", false));
    ASSERT_TRUE(record.WriteDouble("min", 0.25));
    ASSERT_TRUE(record.WriteDouble("max", 0.75));
    ASSERT_TRUE(record.WriteString("type", "NoteOnOff"));
}

// A version 1 record has a single "enabled" switch. It sets the MIDI switch directly, while
// automation goes to the default of the setting's class: on for an input setting, off for the
// plain one used as output.
TEST(MIDISettingRecordRulesTest, AnOldEnabledRecordTurnsAutomationToTheDirectionsDefault)
{
    const struct
    {
        const char* label;
        bool isInput;
    } kCases[] = {{"input", true}, {"output", false}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.label);
        CXmlDataObject record("s");
        ASSERT_TRUE(record.WriteInt32("version", 1));
        ASSERT_TRUE(record.WriteInt32("channel", 1));
        ASSERT_TRUE(record.WriteInt32("number", 2));
        ASSERT_TRUE(record.WriteBool("enabled", true));
        ASSERT_TRUE(record.WriteString("curve", "Linear"));
        ASSERT_TRUE(record.WriteDouble("min", 0.0));
        ASSERT_TRUE(record.WriteDouble("max", 1.0));
        // Not read before version 2.
        ASSERT_TRUE(record.WriteString("type", "CC"));
        std::unique_ptr<CMIDICCSetting> setting =
            c.isInput ? std::make_unique<CInputMIDICCSetting>() : std::make_unique<CMIDICCSetting>();
        // Starting from the opposite of the expected value shows that the read really sets the
        // switch. For the input case it goes from false to true, for the output case from true to
        // false.
        setting->SetAutomationEnabled(!c.isInput);
        // Differs from the "CC" in the record, so a type that is still Note afterwards proves the
        // entry was passed over.
        setting->SetType(kMIDICCTypeNote);
        EXPECT_TRUE(setting->DeSerialize(record));
        EXPECT_TRUE(setting->IsMIDIEnabled());
        EXPECT_EQ(setting->IsAutomationEnabled(), c.isInput);
        EXPECT_EQ(setting->GetType(), kMIDICCTypeNote);
    }
}

TEST(MIDISettingRecordRulesTest, VersionsAndStreamsPickTheKeysRead)
{
    // Each row writes the same version 3 body under its own version number. A version above 3 is
    // read with the version 3 keys, and so is version 0 when the stream is incremental.
    const struct
    {
        const char* label;
        int version;
        const char* curve;
        bool isIncremental;
        bool expectedResult;
        // An unknown curve name fails the read and leaves Linear, not the Square set beforehand.
        // Trigger types behave differently: there the earlier value stays.
        int expectedCurve;
    } kCases[] = {
        // Names match byte for byte only.
        {"curve in other case", 3, "linear", false, false, DataModel::kResponseCurveLinear},
        {"curve in capitals", 3, "EXP", false, false, DataModel::kResponseCurveLinear},
        {"a later version", 7, "Exp", false, true, DataModel::kResponseCurveExp},
        {"version 0 incremental", 0, "Exp", true, true, DataModel::kResponseCurveExp},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.label);
        std::unique_ptr<Serialization::IReadDataStream> reader;
        CXmlDataObject xml("s");
        Serialization::CIncrementalMemDataObject incremental(nullptr, true, nullptr);
        // The cast gives both arms of the conditional one interface type, so the result is a
        // reference to the chosen object and not a copy. The same is done below for reading, and
        // both references must name the same object.
        Serialization::IWriteDataStream& writer =
            c.isIncremental ? static_cast<Serialization::IWriteDataStream&>(incremental) : xml;
        RecordRulesWriteBody(writer, c.version);
        ASSERT_TRUE(writer.WriteString("curve", c.curve));
        Serialization::IReadDataStream& stream =
            c.isIncremental ? static_cast<Serialization::IReadDataStream&>(incremental) : xml;

        CInputMIDICCSetting setting;
        // Square occurs in no row, so a curve the read did not touch would show up in the
        // comparison.
        setting.SetCurve(DataModel::kResponseCurveSquare);
        EXPECT_EQ(setting.DeSerialize(stream), c.expectedResult);
        EXPECT_EQ(setting.GetCurve(), c.expectedCurve);
        // The version-3 keys: two switches and the type.
        EXPECT_TRUE(setting.IsMIDIEnabled());
        EXPECT_FALSE(setting.IsAutomationEnabled());
        EXPECT_EQ(setting.GetType(), kMIDICCTypeNoteOnOff);
        EXPECT_EQ(setting.GetChannel(), 4);
        EXPECT_EQ(setting.GetMax(), 0.75);
    }
}

TEST(MIDISettingRecordRulesTest, ARecordDifferingInMinOnlyNotifiesOnce)
{
    CMIDICCSetting setting;
    setting.SetMin(1.0);
    setting.SetMax(2.0);
    CXmlDataObject record("s");
    ASSERT_TRUE(setting.Serialize(record));
    // Replaces the entry just serialized, so 1.0 becomes 1.5 and everything else in the record
    // equals what the setting already has.
    ASSERT_TRUE(record.WriteDouble("min", 1.5));
    CCountingCommand changed;
    setting.GetChangedEvent().AddListener(changed);
    EXPECT_TRUE(setting.DeSerialize(record));
    EXPECT_EQ(setting.GetMin(), 1.5);
    EXPECT_EQ(changed.Take(), 1);
    // The counter was declared after the setting and is destroyed first, so it is taken off the
    // event while both still exist.
    setting.GetChangedEvent().RemoveListener(changed);
}

TEST(MIDISettingRecordRulesTest, AValueWithoutNameIsLeftOutOfTheRecord)
{
    CMIDICCSetting setting;
    // No curve has the number 13 as far as the record is concerned, so there is no name to write.
    // Serialize reports false, yet it carries on with the remaining entries: the type and the
    // maximum are both in the record.
    setting.SetCurve(13);
    CXmlDataObject ccRecord("s");
    EXPECT_FALSE(setting.Serialize(ccRecord));
    std::string text;
    EXPECT_FALSE(RecordRulesReadText(ccRecord, "curve", text));
    ASSERT_TRUE(RecordRulesReadText(ccRecord, "type", text));
    EXPECT_EQ(text, "CC");
    double max = -1.0;
    EXPECT_TRUE(ccRecord.ReadDouble("max", max));

    CMIDIActionTriggerSetting trigger;
    // The same rule for triggers: type 2 has no name and is left out, while the number 9 is still
    // written.
    trigger.SetType(2);
    trigger.SetNumber(9);
    CXmlDataObject triggerRecord("s");
    EXPECT_FALSE(trigger.Serialize(triggerRecord));
    EXPECT_FALSE(RecordRulesReadText(triggerRecord, "type", text));
    int32_t number = 0;
    EXPECT_TRUE(triggerRecord.ReadInt32("number", number));
    EXPECT_EQ(number, 9);
}

TEST(MIDISettingRecordRulesTest, AnUnknownTriggerTypeIsKeptAndFails)
{
    CMIDIActionTriggerSetting trigger;
    trigger.SetType(kMIDITriggerTypeNoteOn);
    CXmlDataObject record("s");
    ASSERT_TRUE(record.WriteInt32("channel", 3));
    ASSERT_TRUE(record.WriteInt32("number", 5));
    ASSERT_TRUE(record.WriteBool("midiEnabled", true));
    ASSERT_TRUE(record.WriteString("type", "Pitch"));
    // A false result does not mean that nothing was taken over. The type stays NoteOn, but the
    // number 5 has been read, so a caller that needs the old state after a failure must keep its
    // own copy.
    EXPECT_FALSE(trigger.DeSerialize(record));
    EXPECT_EQ(trigger.GetType(), kMIDITriggerTypeNoteOn);
    EXPECT_EQ(trigger.GetNumber(), 5);
}

TEST(MIDISettingRecordRulesTest, CopiesAndAssignmentsFireNothingAndKeepListeners)
{
    CInputMIDICCSetting source;
    source.SetChannel(9);
    source.SetCurve(DataModel::kResponseCurveExp2);
    source.SetMin(-3.0);
    source.SetAutomationEnabled(false);

    // Assignment keeps the target's listeners and tells them nothing.
    CInputMIDICCSetting target;
    CCountingCommand changed;
    target.GetChangedEvent().AddListener(changed);
    // The counter is attached before the assignment, so it would see any event. The SetChannel
    // below then shows that it is still attached and that the zero was not due to a lost listener.
    target = source;
    EXPECT_EQ(target.GetChannel(), 9);
    EXPECT_EQ(target.GetCurve(), DataModel::kResponseCurveExp2);
    EXPECT_EQ(target.GetMin(), -3.0);
    EXPECT_FALSE(target.IsAutomationEnabled());
    EXPECT_EQ(changed.Take(), 0);
    target.SetChannel(10);
    EXPECT_EQ(changed.Take(), 1);
    target.GetChangedEvent().RemoveListener(changed);

    // The automation default travels with a record copy, not with an interface copy: an old
    // record read into each tells them apart.
    const CMIDICCSetting recordCopy(source);
    const CMIDICCSetting interfaceCopy(static_cast<const IMIDICCSetting&>(source));
    EXPECT_EQ(interfaceCopy.GetChannel(), 9);
    EXPECT_EQ(interfaceCopy.GetMin(), -3.0);
    for (const auto& [copy, expected] :
         {std::pair{&recordCopy, true}, std::pair{&interfaceCopy, false}})
    {
        // A further record copy, because the two copies are const and reading changes the object.
        // It brings the automation default along, so the expected value still depends on how the
        // first copy was made.
        CMIDICCSetting reader(*copy);
        CXmlDataObject record("s");
        ASSERT_TRUE(record.WriteInt32("version", 1));
        ASSERT_TRUE(record.WriteBool("enabled", true));
        // The record has only two entries, and whether such a read counts as complete is not the
        // point here; only the automation switch is compared.
        static_cast<void>(reader.DeSerialize(record));
        EXPECT_EQ(reader.IsAutomationEnabled(), expected);
    }

    CMIDIActionTriggerSetting trigger;
    trigger.SetChannel(2);
    trigger.SetType(kMIDITriggerTypeNoteOn);
    CMIDIActionTriggerSetting triggerTarget;
    triggerTarget.GetChangedEvent().AddListener(changed);
    triggerTarget = trigger;
    const CMIDIActionTriggerSetting triggerCopy(trigger);
    EXPECT_EQ(triggerTarget.GetChannel(), 2);
    EXPECT_EQ(triggerCopy.GetType(), kMIDITriggerTypeNoteOn);
    EXPECT_EQ(changed.Take(), 0);
    triggerTarget.GetChangedEvent().RemoveListener(changed);
}

TEST(MIDISettingRecordRulesTest, AssigningAnArrayOfSettingsFiresNothing)
{
    CInputMIDICCSettings source(3);
    for (int index = 0; index < 3; ++index)
        source.GetAt(index).SetNumber(index + 40);
    CInputMIDICCSettings target(3);
    CCountingCommand changed;
    // One counter listens to all three elements, so a single zero after the assignment covers each
    // of them.
    for (int index = 0; index < 3; ++index)
        target.GetAt(index).GetChangedEvent().AddListener(changed);
    target = source;
    for (int index = 0; index < 3; ++index)
        EXPECT_EQ(target.GetAt(index).GetNumber(), index + 40);
    EXPECT_EQ(changed.Take(), 0);
    for (int index = 0; index < 3; ++index)
        target.GetAt(index).GetChangedEvent().RemoveListener(changed);
}

} // namespace
} // namespace Mirren::Audio::Plugin
