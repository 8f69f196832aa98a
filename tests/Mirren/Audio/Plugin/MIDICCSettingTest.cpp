// Controller and trigger settings: change notifications, the stored form and its older forms,
// stored values that a setting must refuse, the last message and the controller's records.
#include "Mirren/Audio/Plugin/MIDICCSettingRecord.h"

#include "Mirren/Audio/Plugin/MIDIActionTriggerSetting.h"
#include "Mirren/Audio/Plugin/MIDICCMessage.h"
#include "Mirren/Audio/Plugin/MIDIController.h"
#include "Mirren/DataModel/ResponseCurve.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/IncrementalMemDataObject.h"
#include "Mirren/Serialization/XmlDataObject.h"

#include "tests/Mirren/Audio/Plugin/CountingCommand.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <thread>

namespace Mirren::Audio::Plugin
{
namespace
{

using Serialization::CXmlDataObject;
using Testing::CCountingCommand;

// Settings and messages are changed through their setters or read from a data object, while
// counting listeners record which notifications follow. Take returns the notifications since the
// previous Take, so the order of the checks matters. A setting notifies once for a whole read and
// only if something differs; a message separates being received from being changed, and a posted
// one notifies later, on delivery. Reading refuses bad fields one by one, so a failed read can
// still have changed the setting.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Channel and number sit at the top of their ranges. Minimum and maximum are exact in binary, so
// they can be compared with EXPECT_EQ after a trip through text. Automation is off because an
// input setting starts with it on, which shows that the stored value was read.
void Fill(CMIDICCSetting& setting, int curve, int type)
{
    setting.SetChannel(16);
    setting.SetNumber(127);
    setting.SetMIDIEnabled(true);
    setting.SetAutomationEnabled(false);
    setting.SetCurve(curve);
    setting.SetMin(-12.5);
    setting.SetMax(6.25);
    setting.SetType(type);
}

// Compares through the interface, so a plain setting and an input setting can be checked against
// each other.
void ExpectSame(const IMIDICCSetting& actual, const IMIDICCSetting& expected)
{
    EXPECT_EQ(actual.GetChannel(), expected.GetChannel());
    EXPECT_EQ(actual.GetNumber(), expected.GetNumber());
    EXPECT_EQ(actual.IsMIDIEnabled(), expected.IsMIDIEnabled());
    EXPECT_EQ(actual.IsAutomationEnabled(), expected.IsAutomationEnabled());
    EXPECT_EQ(actual.GetCurve(), expected.GetCurve());
    EXPECT_EQ(actual.GetMin(), expected.GetMin());
    EXPECT_EQ(actual.GetMax(), expected.GetMax());
    EXPECT_EQ(actual.GetType(), expected.GetType());
}

// The object written under "s" of a document, read back from its text as a file would be.
template<typename Record>
bool RoundTrip(const Record& written, Record& read)
{
    // EXPECT is used throughout because the function returns a bool, and a failing ASSERT could
    // not return from it.
    CXmlDataObject document("Root");
    EXPECT_TRUE(document.WriteObject("s", written));
    char* text = nullptr;
    document.ToText(text);
    // ToText hands over an array that the caller has to free with delete[].
    const std::unique_ptr<char[]> owned(text);
    // Reading from a second document, created under another root name, makes sure the values come
    // from the parsed text and not from the object that was written.
    CXmlDataObject parsed("Other");
    EXPECT_TRUE(parsed.Parse(owned.get()));
    return parsed.ReadObject("s", read);
}

TEST(MIDICCSettingTest, FreshSettingsAndOnlyRealChangesNotify)
{
    const CMIDICCSetting output;
    const CInputMIDICCSetting input;
    EXPECT_FALSE(output.IsAutomationEnabled());
    EXPECT_TRUE(input.IsAutomationEnabled());
    EXPECT_EQ(input.GetCurve(), DataModel::kResponseCurveLinear);
    EXPECT_EQ(input.GetType(), kMIDICCTypeCC);

    CMIDICCSetting setting;
    CCountingCommand changed;
    setting.GetChangedEvent().AddListener(changed);
    // These four writes repeat what a fresh setting holds. -0.0 compares equal to 0.0, so it is no
    // change either.
    setting.SetChannel(0);
    setting.SetNumber(0);
    setting.SetMin(0.0);
    setting.SetMax(-0.0);
    // Not comparable is no change either: a NaN never replaces the range end.
    setting.SetMin(kNaN);
    EXPECT_EQ(changed.Take(), 0);
    EXPECT_EQ(setting.GetMin(), 0.0);
    setting.SetChannel(3);
    setting.SetMax(1.0);
    // Each setter that changes something notifies by itself: one for the channel, one for the
    // maximum.
    EXPECT_EQ(changed.Take(), 2);
    // The listener is declared after the setting and destroyed before it, so it has to leave the
    // event first.
    setting.GetChangedEvent().RemoveListener(changed);
}

TEST(MIDICCSettingTest, EveryCurveAndTypeRoundTripsThroughTheStoredForm)
{
    // The loop relies on the curve constants running from 0 to kResponseCurveExp3 without gaps.
    for (int curve = 0; curve <= DataModel::kResponseCurveExp3; ++curve)
    {
        for (const int type : {kMIDICCTypeCC, kMIDICCTypeNoteOnOff, kMIDICCTypeNote})
        {
            SCOPED_TRACE(::testing::Message() << "curve " << curve << " type " << type);
            CMIDICCSetting written;
            Fill(written, curve, type);
            CInputMIDICCSetting read;
            // The template argument is spelled out because the two arguments have different types
            // and could not both deduce Record; the input setting is passed as its base.
            EXPECT_TRUE(RoundTrip<CMIDICCSetting>(written, read));
            ExpectSame(read, written);
        }
    }
}

// Each case stores the same entries and changes only the version, so the version alone decides
// what counts. The stored type "Note" is used from version 2 on and gives kMIDICCTypeCC before
// that. The stored automation switch, false, is used from version 3 on; before that the result is
// true.
TEST(MIDICCSettingTest, OlderFormsAreReadAsTheyWereMeant)
{
    const struct
    {
        const char* label;
        int version; // -1: no entry
        bool hasType;
        bool expectedAutomation;
        int expectedType;
    } kCases[] = {
        // Before 3 one switch stood for MIDI; automation takes the setting's own default.
        {"no version", -1, true, true, kMIDICCTypeCC},
        {"version 1", 1, true, true, kMIDICCTypeCC},
        {"version 2", 2, true, true, kMIDICCTypeNote},
        {"version 3", 3, true, false, kMIDICCTypeNote},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.label);
        CXmlDataObject record("s");
        if (c.version >= 0)
        {
            ASSERT_TRUE(record.WriteInt32("version", c.version));
        }
        ASSERT_TRUE(record.WriteInt32("channel", 2));
        ASSERT_TRUE(record.WriteInt32("number", 7));
        // Both names of the switch are written with the same value, so the check on IsMIDIEnabled
        // does not depend on which of them a version reads.
        ASSERT_TRUE(record.WriteBool("enabled", true));
        ASSERT_TRUE(record.WriteBool("midiEnabled", true));
        ASSERT_TRUE(record.WriteBool("automationEnabled", false));
        ASSERT_TRUE(record.WriteString("curve", "Exp"));
        ASSERT_TRUE(record.WriteDouble("min", 1.0));
        ASSERT_TRUE(record.WriteDouble("max", 2.0));
        ASSERT_TRUE(record.WriteString("type", "Note"));

        // An input setting starts with automation on, the opposite of the stored false, so the
        // result tells the default from the stored value.
        CInputMIDICCSetting setting;
        EXPECT_TRUE(setting.DeSerialize(record));
        EXPECT_EQ(setting.GetChannel(), 2);
        EXPECT_EQ(setting.GetNumber(), 7);
        EXPECT_TRUE(setting.IsMIDIEnabled());
        EXPECT_EQ(setting.IsAutomationEnabled(), c.expectedAutomation);
        EXPECT_EQ(setting.GetCurve(), DataModel::kResponseCurveExp);
        EXPECT_EQ(setting.GetMax(), 2.0);
        EXPECT_EQ(setting.GetType(), c.expectedType);
    }
}

// Each case starts from a valid record and spoils one entry, so the false result can be put down
// to that entry.
TEST(MIDICCSettingTest, UnusableStoredValuesAreRefusedAndReported)
{
    const struct
    {
        const char* label;
        const char* entry;
        int32_t intValue;
        const char* text;
        double number;
    } kCases[] = {
        {"channel beyond 16", "channel", 17, nullptr, 0.0},
        {"negative channel", "channel", -1, nullptr, 0.0},
        {"number beyond 127", "number", 128, nullptr, 0.0},
        {"unknown curve", "curve", 0, "Wobbly", 0.0},
        {"unknown type", "type", 0, "Pitch", 0.0},
        {"minimum not a number", "min", 0, nullptr, kNaN},
        {"maximum infinite", "max", 0, nullptr, std::numeric_limits<double>::infinity()},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.label);
        CMIDICCSetting written;
        Fill(written, DataModel::kResponseCurveLinear, kMIDICCTypeNote);
        CXmlDataObject record("s");
        ASSERT_TRUE(written.Serialize(record));
        const std::string entry = c.entry;
        // A text, if given, is written as a string; otherwise the name decides: min and max take
        // the double, the others the integer. "curve" with "Wobbly" becomes a string, "channel"
        // with 17 an integer. The write replaces the good entry that Serialize put there.
        const bool isWritten = c.text != nullptr ? record.WriteString(c.entry, c.text)
                               : entry == "min" || entry == "max"
                                   ? record.WriteDouble(c.entry, c.number)
                                   : record.WriteInt32(c.entry, c.intValue);
        ASSERT_TRUE(isWritten);

        CMIDICCSetting read;
        // These values differ from those in the record, so each check below can tell a kept field
        // from one that was read.
        read.SetChannel(5);
        read.SetNumber(9);
        read.SetMin(-1.0);
        read.SetMax(1.0);
        // False means that at least one field was refused, not that the setting is unchanged.
        EXPECT_FALSE(read.DeSerialize(record));
        // The refused field keeps what it had; the others are read.
        EXPECT_EQ(read.GetChannel(), entry == "channel" ? 5 : 16);
        EXPECT_EQ(read.GetNumber(), entry == "number" ? 9 : 127);
        EXPECT_EQ(read.GetMin(), entry == "min" ? -1.0 : -12.5);
        EXPECT_EQ(read.GetMax(), entry == "max" ? 1.0 : 6.25);
        EXPECT_EQ(read.GetCurve(), DataModel::kResponseCurveLinear);
        // The type was not set beforehand, so a refused one shows the fresh setting's
        // kMIDICCTypeCC, while the record holds kMIDICCTypeNote.
        EXPECT_EQ(read.GetType(), entry == "type" ? kMIDICCTypeCC : kMIDICCTypeNote);
    }
}

TEST(MIDICCSettingTest, MissingEntriesFailACompleteStreamButKeepValuesInAnIncrementalOne)
{
    CMIDICCSetting setting;
    Fill(setting, DataModel::kResponseCurveExp2, kMIDICCTypeNote);
    CCountingCommand changed;
    setting.GetChangedEvent().AddListener(changed);

    // The second argument makes the stream incremental; the same call with false below makes a
    // complete one.
    Serialization::CIncrementalMemDataObject incremental(nullptr, true, nullptr);
    ASSERT_TRUE(incremental.WriteInt32("number", 3));
    EXPECT_TRUE(setting.DeSerialize(incremental));
    EXPECT_EQ(setting.GetNumber(), 3);
    EXPECT_EQ(setting.GetChannel(), 16);
    EXPECT_EQ(setting.GetCurve(), DataModel::kResponseCurveExp2);
    // The number went from 127 to 3, and the whole read is told once.
    EXPECT_EQ(changed.Take(), 1);

    // The same entry alone in a complete stream: the rest is missing, the curve falls to linear.
    Serialization::CIncrementalMemDataObject complete(nullptr, false, nullptr);
    ASSERT_TRUE(complete.WriteInt32("number", 3));
    EXPECT_FALSE(setting.DeSerialize(complete));
    EXPECT_EQ(setting.GetCurve(), DataModel::kResponseCurveLinear);
    // The failed read still notifies, since the curve went from kResponseCurveExp2 to linear. The
    // number was already 3 and adds nothing.
    EXPECT_EQ(changed.Take(), 1);

    // Reading what it already holds changes nothing and tells nothing.
    CXmlDataObject record("s");
    ASSERT_TRUE(setting.Serialize(record));
    EXPECT_TRUE(setting.DeSerialize(record));
    EXPECT_EQ(changed.Take(), 0);
    setting.GetChangedEvent().RemoveListener(changed);
}

// The first read changes several fields and notifies once. The second meets a type name that a
// trigger does not know: the read fails, the type stays as it was, and nothing is told because the
// other entries equal what the setting already holds.
TEST(MIDIActionTriggerSettingTest, RoundTripsAndRefusesAnUnknownType)
{
    CMIDIActionTriggerSetting written;
    written.SetChannel(10);
    written.SetNumber(64);
    written.SetMIDIEnabled(true);
    written.SetType(kMIDITriggerTypeNoteOn);
    CMIDIActionTriggerSetting read;
    CCountingCommand changed;
    read.GetChangedEvent().AddListener(changed);
    EXPECT_TRUE(RoundTrip(written, read));
    EXPECT_EQ(read.GetChannel(), 10);
    EXPECT_EQ(read.GetNumber(), 64);
    EXPECT_TRUE(read.IsMIDIEnabled());
    EXPECT_EQ(read.GetType(), kMIDITriggerTypeNoteOn);
    EXPECT_EQ(changed.Take(), 1);

    CXmlDataObject record("s");
    ASSERT_TRUE(written.Serialize(record));
    ASSERT_TRUE(record.WriteString("type", "NoteOnOff"));
    // Moves the type away from the stored one, so that the refused read can be seen to leave it
    // alone. The notification is taken here to keep the later count at zero.
    read.SetType(kMIDITriggerTypeCC);
    EXPECT_EQ(changed.Take(), 1);
    EXPECT_FALSE(read.DeSerialize(record));
    EXPECT_EQ(read.GetType(), kMIDITriggerTypeCC);
    EXPECT_EQ(changed.Take(), 0);
    read.GetChangedEvent().RemoveListener(changed);
}

// A fresh message has value 0, so writing 0 is received but is no change. The same holds for the
// second Set with equal values: received once more, changed not at all.
TEST(MIDICCMessageTest, EveryWriteIsReceivedButOnlyChangesAreChanges)
{
    CMIDICCMessage message;
    CCountingCommand changed;
    CCountingCommand received;
    message.GetChangedEvent().AddListener(changed);
    message.GetReceivedEvent().AddListener(received);

    message.SetValue(0);
    EXPECT_EQ(changed.Take(), 0);
    EXPECT_EQ(received.Take(), 1);
    message.Set({1, 7, 100}, false);
    EXPECT_EQ(changed.Take(), 1);
    EXPECT_EQ(received.Take(), 1);
    message.Set({1, 7, 100}, false);
    EXPECT_EQ(changed.Take(), 0);
    EXPECT_EQ(received.Take(), 1);

    CMIDICCMessage copy;
    copy.Set({1, 7, 100}, false);
    CCountingCommand copyChanged;
    copy.GetChangedEvent().AddListener(copyChanged);
    // Both messages already hold {1, 7, 100}. Passing true makes the copy notify a change all the
    // same, where Set with false stayed silent for equal values.
    copy.CopyFrom(message, true);
    EXPECT_EQ(copyChanged.Take(), 1);
    EXPECT_EQ(copy.GetValue(), 100);

    copy.GetChangedEvent().RemoveListener(copyChanged);
    message.GetChangedEvent().RemoveListener(changed);
    message.GetReceivedEvent().RemoveListener(received);
}

// Posted from the audio thread: the values at once, the notification only when delivered, once
// for every posting since the last delivery, and as a change even when nothing differs.
TEST(MIDICCMessageTest, APostedMessageIsToldOnceWhenDelivered)
{
    CMIDICCMessage message;
    // Set before the listeners are added, so its notifications are not counted.
    message.Set({2, 11, 5}, false);
    CCountingCommand changed;
    CCountingCommand received;
    message.GetChangedEvent().AddListener(changed);
    message.GetReceivedEvent().AddListener(received);

    EXPECT_FALSE(message.DeliverPosted());
    message.Post({1, 7, 100});
    // The last posting equals the message from before the first one, so a comparison with the old
    // values would find no change. The delivery below still has to report one.
    message.Post({2, 11, 5});
    EXPECT_EQ(message.GetChannel(), 2);
    EXPECT_EQ(message.GetNumber(), 11);
    EXPECT_EQ(message.GetValue(), 5);
    EXPECT_EQ(changed.Take(), 0);
    EXPECT_EQ(received.Take(), 0);
    EXPECT_TRUE(message.DeliverPosted());
    EXPECT_EQ(changed.Take(), 1);
    EXPECT_EQ(received.Take(), 1);
    // The first delivery used up both postings, so there is nothing left to tell.
    EXPECT_FALSE(message.DeliverPosted());
    EXPECT_EQ(changed.Take(), 0);

    message.GetChangedEvent().RemoveListener(changed);
    message.GetReceivedEvent().RemoveListener(received);
}

// The audio thread posts messages while the GUI copies the last one: every copy is one whole
// message, never the channel of one and the number or value of another.
TEST(MIDICCMessageTest, AMessageIsReadWholeWhilePostsRace)
{
    CMIDICCMessage message;
    // The reader checks for number = channel * 5 and value = channel * 7, so the message has to
    // satisfy that before the writer's first posting.
    message.Post({1, 5, 7});
    std::atomic<bool> isDone{false};
    std::thread writer([&] {
        // Relaxed order is enough, because the flag only ends the loop and passes no data to the
        // writer.
        for (int round = 0; !isDone.load(std::memory_order_relaxed); ++round)
        {
            // The channel runs from 1 to 16, and the other two follow from it: channel 16 is
            // posted as {16, 80, 112}. Channel 2 with number 5 would therefore be a mixture of two
            // messages.
            const int channel = round % 16 + 1;
            message.Post({channel, channel * 5, channel * 7});
        }
    });
    CMIDICCMessage copy;
    int mixed = 0;
    // Stops at the first mixed message. No ASSERT may stand between starting and joining the
    // writer, since leaving the test with a joinable thread ends the program.
    for (int read = 0; read < 200000 && mixed == 0; ++read)
    {
        copy.CopyFrom(message, false);
        const SMIDICCMessageValues values = copy.GetValues();
        if (values.number != values.channel * 5 || values.value != values.channel * 7)
            ++mixed;
        // GetValues on the shared message has to be as whole as CopyFrom, so it is checked
        // separately.
        const SMIDICCMessageValues direct = message.GetValues();
        if (direct.number != direct.channel * 5 || direct.value != direct.channel * 7)
            ++mixed;
    }
    isDone.store(true);
    writer.join();
    EXPECT_EQ(mixed, 0);
}

// Values keep their sign and are held at the ends of what a message holds.
TEST(MIDICCMessageTest, ValuesKeepTheirSignAndAreHeldAtTheEnds)
{
    CMIDICCMessage message;
    const struct
    {
        SMIDICCMessageValues in;
        SMIDICCMessageValues out;
    } kCases[] = {
        {{16, 127, 16383}, {16, 127, 16383}},
        {{0, -1, -8192}, {0, -1, -8192}},
        {{std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 3},
         {(1 << 20) - 1, -(1 << 20), 3}},
    };
    for (const auto& c : kCases)
    {
        // Channel and number are limited to -1048576 up to 1048575, the range of a signed 21-bit
        // number. The largest int becomes 1048575 and the smallest -1048576, with no wrap to the
        // other sign, and the neighbouring fields are not disturbed.
        message.Set(c.in, false);
        EXPECT_EQ(message.GetChannel(), c.out.channel);
        EXPECT_EQ(message.GetNumber(), c.out.number);
        EXPECT_EQ(message.GetValue(), c.out.value);
    }
    // Setting one field leaves the other two as the last case left them, even with a negative
    // number beside a channel at its upper end.
    message.SetNumber(-3);
    EXPECT_EQ(message.GetChannel(), (1 << 20) - 1);
    EXPECT_EQ(message.GetNumber(), -3);
    EXPECT_EQ(message.GetValue(), 3);
}

TEST(MIDIControllerTest, HoldsOneSettingPerParameter)
{
    CMIDIController controller(3, 2);
    ASSERT_EQ(controller.GetInputSettings().GetCount(), 3);
    ASSERT_EQ(controller.GetOutputSettings().GetCount(), 2);
    EXPECT_TRUE(controller.GetInputSettings().GetAt(2).IsAutomationEnabled());
    EXPECT_FALSE(controller.GetOutputSettings().GetAt(1).IsAutomationEnabled());

    // The interface and the record list reach the same setting, so a number written through one is
    // seen through the other.
    controller.GetInputSettings().GetAt(1).SetNumber(42);
    EXPECT_EQ(controller.GetInputSettingRecords().GetVector()[1].GetNumber(), 42);
    controller.GetNextBankSetting().SetNumber(5);
    EXPECT_EQ(controller.GetNextBankRecord().GetNumber(), 5);
    // The bank settings are separate objects: writing the next one leaves the previous one at 0.
    EXPECT_EQ(controller.GetPrevBankSetting().GetNumber(), 0);

    // A negative count is taken as no settings at all.
    const CMIDIController empty(-1, 0);
    EXPECT_EQ(empty.GetInputSettings().GetCount(), 0);
}

} // namespace
} // namespace Mirren::Audio::Plugin
