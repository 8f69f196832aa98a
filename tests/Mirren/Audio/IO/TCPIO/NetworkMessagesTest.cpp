// The protocol's records: each message and reply read back after a trip through its binary
// image with its exact entries, and every malformed or out-of-range record refused.
#include "Mirren/Audio/IO/TCPIO/NetworkMessages.h"

#include "Mirren/Audio/IO/AudioData.h"
#include "Mirren/Audio/IO/TCPIO/WavpackStreamBaseEncoder.h"
#include "Mirren/Audio/MIDI/BufferMIDITarget.h"
#include "Mirren/Audio/MIDI/MIDIDataSerializer.h"
#include "Mirren/Audio/MIDI/MIDIEvent.h"
#include "Mirren/Serialization/MemDataObject.h"

#include "TCPIOTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>

namespace Mirren::Audio::IO::TCPIO
{
namespace
{

using Serialization::CDataBuffer;
using Serialization::CMemDataObject;
using Testing::MakeClip;

// The record as the peer receives it: written to its image and read back.
std::unique_ptr<CMemDataObject> ThroughImage(const CMemDataObject& record)
{
    // The checks here are EXPECT because the ASSERT macros return without a value and so compile
    // only in functions returning void. A failed image therefore does not stop the test here; it
    // goes on with whatever was read.
    std::vector<uint8_t> image(record.GetBinaryImageSize());
    uint64_t written = 0;
    EXPECT_TRUE(record.WriteBinaryImage(image.data(), image.size(), written));
    auto read = std::make_unique<CMemDataObject>();
    uint64_t size = image.size();
    EXPECT_TRUE(read->ReadBinaryImage(image.data(), size));
    return read;
}

// Comparing the whole set finds an entry too many as well as one missing, whatever order the
// record keeps them in.
std::set<std::string> EntryNames(const CMemDataObject& record)
{
    std::set<std::string> names;
    record.ForEachEntry([&](const char* name, const CDataBuffer&) { names.insert(name); });
    return names;
}

std::string ReadText(CMemDataObject& record, const char* name)
{
    char* text = nullptr;
    EXPECT_TRUE(record.ReadString(name, text)) << name;
    // ReadString hands over an array that the caller has to delete, so it is owned at once. A
    // failed read leaves the null from above and gives an empty text.
    const std::unique_ptr<char[]> owned(text);
    return owned != nullptr ? owned.get() : "";
}

TEST(NetworkMessagesTest, ConnectPingFlushAndTheirRepliesReadBack)
{
    CMemDataObject record;
    ASSERT_TRUE(BuildConnectMessage(record, "Drums"));
    auto received = ThroughImage(record);
    EXPECT_EQ(EntryNames(*received), (std::set<std::string>{"msgType", "client", "v"}));
    EXPECT_EQ(ReadText(*received, "msgType"), "Connect");
    // The builder was given only a name: the version, 2, is its own addition.
    int32_t version = 0;
    EXPECT_TRUE(received->ReadInt32("v", version));
    EXPECT_EQ(version, 2);
    EXPECT_EQ(ReadMessageType(*received), NetworkMessageType::Connect);
    CConnectMessage connect;
    ASSERT_TRUE(ReadConnectMessage(*received, connect));
    EXPECT_EQ(connect.client, "Drums");
    EXPECT_EQ(connect.version, 2);

    // The same record is built into again and again. It still holds "client" and "v" from the
    // Connect, so finding "msgType" alone shows that a builder clears the record first.
    ASSERT_TRUE(BuildPingMessage(record));
    received = ThroughImage(record);
    EXPECT_EQ(EntryNames(*received), (std::set<std::string>{"msgType"}));
    EXPECT_EQ(ReadMessageType(*received), NetworkMessageType::Ping);
    ASSERT_TRUE(BuildFlushMessage(record));
    received = ThroughImage(record);
    EXPECT_EQ(EntryNames(*received), (std::set<std::string>{"msgType"}));
    EXPECT_EQ(ReadMessageType(*received), NetworkMessageType::Flush);

    ASSERT_TRUE(BuildConnectReply(record, "Mix room", 2));
    received = ThroughImage(record);
    // Replies carry no "msgType": the peer has to know from what it sent which reply it is
    // reading.
    EXPECT_EQ(EntryNames(*received), (std::set<std::string>{"server", "v", "chCount"}));
    CConnectReply reply;
    ASSERT_TRUE(ReadConnectReply(*received, reply));
    EXPECT_EQ(reply.server, "Mix room");
    EXPECT_EQ(reply.version, 2);
    EXPECT_EQ(reply.channels, 2);

    // An older receiver's reply: no version, no channel count.
    CMemDataObject old;
    ASSERT_TRUE(old.WriteString("server", "Old"));
    // The reply still holds version 2 and 2 channels from the read above, so the reader has to
    // reset what the record lacks: 0 for no version, -1 for no channel count.
    ASSERT_TRUE(ReadConnectReply(old, reply));
    EXPECT_EQ(reply.version, 0);
    EXPECT_EQ(reply.channels, -1);

    CStreamReply streamReply;
    streamReply.server = "Mix room";
    streamReply.serverLatencyMs = 12.5;
    streamReply.channels = 8;
    ASSERT_TRUE(BuildStreamReply(record, streamReply));
    received = ThroughImage(record);
    EXPECT_EQ(EntryNames(*received), (std::set<std::string>{"server", "serverLatency", "chCount"}));
    CStreamReply readReply;
    ASSERT_TRUE(ReadStreamReply(*received, readReply));
    EXPECT_EQ(readReply.server, "Mix room");
    EXPECT_EQ(readReply.serverLatencyMs, 12.5);
    EXPECT_EQ(readReply.channels, 8);
    // Fields left at their defaults are not written, so a default reply is an empty record, and
    // the three entries built before it are gone.
    ASSERT_TRUE(BuildStreamReply(record, CStreamReply()));
    EXPECT_EQ(record.GetEntryCount(), 0u);
}

TEST(NetworkMessagesTest, UnknownOrMissingMessageTypes)
{
    CMemDataObject record;
    EXPECT_EQ(ReadMessageType(record), NetworkMessageType::Unknown);
    // Types are matched with their case, so the lower-case text is not taken for Stream. Below, a
    // "msgType" that holds a number reads as Unknown as well.
    ASSERT_TRUE(record.WriteString("msgType", "stream"));
    EXPECT_EQ(ReadMessageType(record), NetworkMessageType::Unknown);
    ASSERT_TRUE(record.WriteInt32("msgType", 4));
    EXPECT_EQ(ReadMessageType(record), NetworkMessageType::Unknown);
}

// One block of stream data in the forms a message can carry: a clip of 2 channels and 256 samples,
// the same clip as lossless WavPack, and three MIDI events inside the block. Tests build a valid
// message from it and compare what comes back, or spoil one entry of it.
struct CStreamFixture
{
    static constexpr int kSamples = 256;
    std::unique_ptr<CAudioData> clip = MakeClip(2, kSamples);
    MIDI::CBufferMIDITarget events{8};
    std::vector<uint8_t> wavpack;

    CStreamFixture()
    {
        // The times cover the first sample, a place between two samples and the last sample of the
        // 256. 256.0 would already lie outside the block.
        for (const double time : {0.0, 100.5, 255.0})
        {
            MIDI::CMIDIEvent event;
            // In MIDI terms a note-on: status 0x90, key 60, velocity 100.
            event.SetMessage(3, 0x90, 60, 100);
            event.SetTime(time);
            events.ReceiveEvent(event);
        }
        DSP::WavpackStreamSingleFrameEncoder encoder(2);
        encoder.SetRate(48000.0, kSamples);
        // Lossless, so that the decoded samples can be compared with the clip for equality and not
        // within a tolerance.
        encoder.Lossless(3);
        // The buffer is sized for the worst case first, then cut to the byte count Encode returns.
        // An encoder that produced nothing leaves it empty, which the tests can check before using
        // it.
        wavpack.resize(encoder.MaxEncodedSize(kSamples));
        wavpack.resize(encoder.Encode(*clip, wavpack.data(), wavpack.size(), kSamples));
    }

    // The result points into this fixture (clip, events, WavPack bytes), so the fixture has to
    // outlive the building of the message. The numbers differ from field to field, so two swapped
    // entries would show, and they are exact in binary, so they can be compared with ==.
    CStreamMessageFields Fields(bool compressed)
    {
        CStreamMessageFields fields;
        fields.sendName = true;
        fields.client = "Bass";
        fields.delayMs = 3.5;
        fields.externalDelayMs = -2.0;
        fields.synced = true;
        fields.clockOffsetMs = 1.25;
        if (compressed)
        {
            fields.wavpack = wavpack.data();
            fields.wavpackBytes = wavpack.size();
        }
        // The plain clip is set in both forms. When WavPack bytes are there too, the message
        // carries "wpsAudio" alone.
        fields.audio = clip.get();
        fields.midi = &events;
        fields.clientDelayMs = 40.0;
        return fields;
    }
};

void ExpectSameClip(const CAudioData& expected, const CAudioData& actual)
{
    // The counts are ASSERTs because the loop below indexes the actual clip by the expected one's
    // channels and samples. They return from this helper only; the calling test goes on.
    ASSERT_EQ(actual.GetChannelsCount(), expected.GetChannelsCount());
    ASSERT_EQ(actual.GetSamplesCount(), expected.GetSamplesCount());
    EXPECT_EQ(actual.GetSampleRate(), expected.GetSampleRate());
    for (int channel = 0; channel < expected.GetChannelsCount(); ++channel)
    {
        const float* want = expected.GetStreams().GetAt(channel).GetData();
        const float* got = actual.GetStreams().GetAt(channel).GetData();
        for (int64_t index = 0; index < expected.GetSamplesCount(); ++index)
            ASSERT_EQ(got[index], want[index]) << channel << " " << index;
    }
}

TEST(NetworkMessagesTest, StreamReadsBackInBothAudioForms)
{
    // Both forms have to give the same clip to the reader, which learns which one was sent from
    // the entry's name alone.
    for (const bool compressed : {true, false})
    {
        SCOPED_TRACE(compressed ? "wpsAudio" : "audio");
        CStreamFixture fixture;
        ASSERT_FALSE(fixture.wavpack.empty());
        CMemDataObject record;
        ASSERT_TRUE(BuildStreamMessage(record, fixture.Fields(compressed)));
        auto received = ThroughImage(record);
        // One audio entry, never both: with WavPack bytes given, "audio" is missing although the
        // fields point at the plain clip.
        EXPECT_EQ(
            EntryNames(*received),
            (std::set<std::string>{"msgType", "sendName", "client", "dly", "xdly", "synced", "clko",
                                   compressed ? "wpsAudio" : "audio", "midi", "cdly"}));
        EXPECT_EQ(ReadMessageType(*received), NetworkMessageType::Stream);

        MIDI::CBufferMIDITarget store(16);
        CStreamMessage message;
        std::vector<int32_t> scratch;
        // The limits are the receiver's: at most 2 channels and 1024 samples. The store has room
        // for 16 events and gets 3.
        ASSERT_TRUE(ReadStreamMessage(*received, {2, 1024}, message, store, scratch));
        EXPECT_TRUE(message.sendName);
        EXPECT_EQ(message.client, "Bass");
        EXPECT_EQ(message.delayMs, 3.5);
        EXPECT_EQ(message.externalDelayMs, -2.0);
        EXPECT_EQ(message.synced, true);
        EXPECT_EQ(message.clockOffsetMs, 1.25);
        EXPECT_EQ(message.clientDelayMs, 40.0);
        ASSERT_NE(message.audio, nullptr);
        ExpectSameClip(*fixture.clip, *message.audio);
        EXPECT_TRUE(message.hasMIDI);
        ASSERT_EQ(store.GetCount(), 3);
        // The half sample survives the trip: event times are not rounded to whole samples.
        EXPECT_EQ(store.GetEventAt(1).GetTime(), 100.5);
        EXPECT_EQ(store.GetEventAt(1).GetData()[1], 60);
    }
}

TEST(NetworkMessagesTest, MinimalStreamHasOnlyItsType)
{
    CMemDataObject record;
    // Nothing is set, so nothing but the type is written; an unset field is left out and not sent
    // as 0.
    ASSERT_TRUE(BuildStreamMessage(record, CStreamMessageFields()));
    EXPECT_EQ(EntryNames(record), (std::set<std::string>{"msgType"}));
    MIDI::CBufferMIDITarget store(4);
    CStreamMessage message;
    std::vector<int32_t> scratch;
    // A stream without audio, delays or events is valid. The reader reports the gaps as a null
    // clip, an empty optional and hasMIDI false, so a caller must check for audio before using it.
    ASSERT_TRUE(ReadStreamMessage(record, {2, 1024}, message, store, scratch));
    EXPECT_EQ(message.audio, nullptr);
    EXPECT_FALSE(message.sendName);
    EXPECT_FALSE(message.delayMs.has_value());
    EXPECT_FALSE(message.hasMIDI);
}

// A sender's clock travels as "clock" and "process" in the Connect and "clockTime" in the Ping;
// a receiver reads a claim only when both texts are there and usable, and the Connect counts
// whatever the claim.
TEST(NetworkMessagesTest, ClockEntriesReadBackOrCountAsNone)
{
    const CClockIdentity identity{"boot-1", "process-7"};
    CMemDataObject record;
    ASSERT_TRUE(BuildConnectMessage(record, "Drums", &identity));
    auto received = ThroughImage(record);
    EXPECT_EQ(EntryNames(*received),
              (std::set<std::string>{"msgType", "client", "v", "clock", "process"}));
    CConnectMessage connect;
    ASSERT_TRUE(ReadConnectMessage(*received, connect));
    ASSERT_TRUE(connect.clockIdentity);
    EXPECT_EQ(connect.clockIdentity->clock, "boot-1");
    EXPECT_EQ(connect.clockIdentity->process, "process-7");

    // Each change spoils one half of a good pair, by removing it, emptying it or giving it the
    // wrong type. The other half alone must not count as a clock.
    const struct
    {
        const char* name;
        std::function<void(CMemDataObject&)> change;
    } kUnusable[] = {
        {"no process", [](CMemDataObject& r) { r.RemoveEntry("process"); }},
        {"an empty clock",
         [](CMemDataObject& r) { ASSERT_TRUE(r.WriteString("clock", "")); }},
        {"a clock that is no text", [](CMemDataObject& r) { ASSERT_TRUE(r.WriteInt32("clock", 4)); }},
    };
    for (const auto& c : kUnusable)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(BuildConnectMessage(record, "Drums", &identity));
        c.change(record);
        received = ThroughImage(record);
        // The message still holds the identity read at the top of the test, so an unusable claim
        // has to clear it and not merely be skipped. Unlike a bad name or version, a bad clock
        // does not refuse the Connect.
        ASSERT_TRUE(ReadConnectMessage(*received, connect));
        EXPECT_EQ(connect.client, "Drums");
        EXPECT_FALSE(connect.clockIdentity);
    }

    ASSERT_TRUE(BuildPingMessage(record, int64_t{123456789}));
    received = ThroughImage(record);
    EXPECT_EQ(EntryNames(*received), (std::set<std::string>{"msgType", "clockTime"}));
    EXPECT_EQ(ReadMessageType(*received), NetworkMessageType::Ping);
    EXPECT_EQ(ReadPingClockCount(*received), int64_t{123456789});
    // A negative count can be built but reads as none, the same as a Ping without "clockTime".
    ASSERT_TRUE(BuildPingMessage(record, int64_t{-1}));
    EXPECT_FALSE(ReadPingClockCount(*ThroughImage(record)));
    ASSERT_TRUE(BuildPingMessage(record));
    EXPECT_FALSE(ReadPingClockCount(*ThroughImage(record)));
}

// A block's stamp travels as "blockTime", "blockLength", "blockTail" and, when the host's position
// is known, "blockPosition"; a stamp that cannot be one (no length, a negative tail, a counter
// reading below 0, a host block longer than the receiver holds, a tail longer than its block) is
// left out while the audio still plays.
TEST(NetworkMessagesTest, StampsReadBackOrAreLeftOut)
{
    // The stamps are written in the order time, block length, tail, position. 123456789012 does
    // not fit in 32 bits, so the time has to travel as 64. A position of -1 stands for unknown:
    // its entry is left out, and the reader gives -1 back. The bounds are inclusive: 1024 fits a
    // receiver of 1024 samples and 1025 does not; a tail of 480 fits a block of 480 and 481 does
    // not.
    const struct
    {
        const char* name;
        CSenderStamp sent;
        bool isKept;
        std::set<std::string> entries;
    } kCases[] = {
        {"with a position", {123456789012, 512, 256, 48000}, true,
         {"msgType", "audio", "blockTime", "blockLength", "blockTail", "blockPosition"}},
        {"without a position", {42, 480, 480, -1}, true,
         {"msgType", "audio", "blockTime", "blockLength", "blockTail"}},
        {"no length", {42, 0, 0, -1}, false,
         {"msgType", "audio", "blockTime", "blockLength", "blockTail"}},
        {"a negative tail", {42, 480, -1, -1}, false,
         {"msgType", "audio", "blockTime", "blockLength", "blockTail"}},
        {"the earliest time", {INT64_MIN, 480, 480, -1}, false,
         {"msgType", "audio", "blockTime", "blockLength", "blockTail"}},
        {"a block longer than the receiver holds", {42, 1025, 1, -1}, false,
         {"msgType", "audio", "blockTime", "blockLength", "blockTail"}},
        {"the longest block it holds", {42, 1024, 1024, -1}, true,
         {"msgType", "audio", "blockTime", "blockLength", "blockTail"}},
        {"a tail longer than its block", {42, 480, 481, -1}, false,
         {"msgType", "audio", "blockTime", "blockLength", "blockTail"}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CStreamFixture fixture;
        CStreamMessageFields fields;
        fields.audio = fixture.clip.get();
        fields.stamp = c.sent;
        CMemDataObject record;
        ASSERT_TRUE(BuildStreamMessage(record, fields));
        auto received = ThroughImage(record);
        // The entries of the unusable stamps are on the wire as well: the builder does not judge a
        // stamp, the reader does.
        EXPECT_EQ(EntryNames(*received), c.entries);
        MIDI::CBufferMIDITarget store(4);
        CStreamMessage message;
        std::vector<int32_t> scratch;
        // The 1024 here is what the stamps' block lengths are held against, besides limiting the
        // clip's own 256 samples.
        ASSERT_TRUE(ReadStreamMessage(*received, {2, 1024}, message, store, scratch));
        EXPECT_NE(message.audio, nullptr);
        // ASSERT, as the lines below dereference the stamp when one is expected.
        ASSERT_EQ(message.stamp.has_value(), c.isKept);
        if (!c.isKept)
            continue;
        EXPECT_EQ(message.stamp->callCount, c.sent.callCount);
        EXPECT_EQ(message.stamp->hostBlockLength, c.sent.hostBlockLength);
        EXPECT_EQ(message.stamp->samplesOfHostBlock, c.sent.samplesOfHostBlock);
        EXPECT_EQ(message.stamp->hostPosition, c.sent.hostPosition);
    }
}

// A nested record that is not a clip.
class CBogusObject : public virtual Serialization::ISerialize
{
public:
    bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        // The nested record holds only a channel count of 1,073,741,824 with no samples behind it,
        // so a reader that sized buffers from it would ask for a huge amount of memory.
        return stream.WriteInt32("channels", 1 << 30);
    }
};

TEST(NetworkMessagesTest, MalformedStreamsAreRefusedWhole)
{
    // 255 bytes is the longest name accepted, so these two lie on either side of the limit.
    const std::string longName(256, 'a');
    const std::string longestName(255, 'a');
    using Edit = std::function<void(CMemDataObject&, CStreamFixture&)>;
    // Each case starts from the same valid message and spoils one part of it; "as built" and
    // "longest name" show that the message itself is accepted. Among the names, C0 80 is a
    // two-byte form of U+0000, which UTF-8 forbids, and E2 82 is a three-byte character without
    // its last byte. A value of the wrong type is refused and not converted: an integer 3 is no
    // delay, though a double 3.0 would lie in range.
    const struct
    {
        const char* name;
        Edit edit;
        bool isRefused;
    } kCases[] = {
        {"as built", [](CMemDataObject&, CStreamFixture&) {}, false},
        {"longest name",
         [&](CMemDataObject& r, CStreamFixture&)
         { ASSERT_TRUE(r.WriteString("client", longestName.c_str())); },
         false},
        {"name of 256 bytes",
         [&](CMemDataObject& r, CStreamFixture&)
         { ASSERT_TRUE(r.WriteString("client", longName.c_str())); },
         true},
        {"overlong UTF-8 in the name",
         [](CMemDataObject& r, CStreamFixture&)
         { ASSERT_TRUE(r.WriteString("client", "a\xC0\x80")); },
         true},
        {"cut UTF-8 sequence",
         [](CMemDataObject& r, CStreamFixture&)
         { ASSERT_TRUE(r.WriteString("client", "ab\xE2\x82")); },
         true},
        {"name as a number",
         [](CMemDataObject& r, CStreamFixture&) { ASSERT_TRUE(r.WriteInt32("client", 5)); }, true},
        {"delay as an integer",
         [](CMemDataObject& r, CStreamFixture&) { ASSERT_TRUE(r.WriteInt32("dly", 3)); }, true},
        {"delay not a number",
         [](CMemDataObject& r, CStreamFixture&)
         { ASSERT_TRUE(r.WriteDouble("dly", std::nan(""))); },
         true},
        {"external delay beyond 10 s",
         [](CMemDataObject& r, CStreamFixture&) { ASSERT_TRUE(r.WriteDouble("xdly", 10000.5)); },
         true},
        {"clock offset infinite",
         [](CMemDataObject& r, CStreamFixture&) { ASSERT_TRUE(r.WriteDouble("clko", -INFINITY)); },
         true},
        {"client delay far below -10 s",
         [](CMemDataObject& r, CStreamFixture&) { ASSERT_TRUE(r.WriteDouble("cdly", -1e300)); },
         true},
        {"synced as a text",
         [](CMemDataObject& r, CStreamFixture&) { ASSERT_TRUE(r.WriteString("synced", "yes")); },
         true},
        {"sendName as a number",
         [](CMemDataObject& r, CStreamFixture&) { ASSERT_TRUE(r.WriteInt32("sendName", 1)); },
         true},
        {"undecodable WavPack without plain audio",
         [](CMemDataObject& r, CStreamFixture&)
         { ASSERT_TRUE(r.WriteBytes("wpsAudio", "garbage!", 8)); },
         true},
        {"plain audio not a clip",
         [](CMemDataObject& r, CStreamFixture&)
         {
             // The built message carries its audio as "wpsAudio" only. That has to go, or a good
             // clip would remain beside the bogus one.
             ASSERT_TRUE(r.RemoveEntry("wpsAudio"));
             ASSERT_TRUE(r.WriteObject("audio", CBogusObject()));
         },
         true},
        {"more events than the store holds",
         [](CMemDataObject& r, CStreamFixture& f)
         {
             // Twenty events on top of the fixture's three, for a store of 8. The "midi" entry was
             // written before this edit, so it is written again to hold them.
             MIDI::CMIDIEvent event;
             for (int index = 0; index < 20; ++index)
                 f.events.ReceiveEvent(event);
             ASSERT_TRUE(r.WriteObject("midi", MIDI::CMIDIDataSerializer(f.events)));
         },
         true},
        {"event at the block's end",
         [](CMemDataObject& r, CStreamFixture& f)
         {
             MIDI::CMIDIEvent event;
             // Time 256 in a block of 256 samples is one past the end, while 255 from the fixture
             // is accepted. The bound is the length of this clip, not the 1024 samples the
             // receiver allows.
             event.SetTime(CStreamFixture::kSamples);
             f.events.ReceiveEvent(event);
             ASSERT_TRUE(r.WriteObject("midi", MIDI::CMIDIDataSerializer(f.events)));
         },
         true},
        {"event before the block",
         [](CMemDataObject& r, CStreamFixture& f)
         {
             MIDI::CMIDIEvent event;
             // Half a sample before the start is enough: the range begins at exactly 0.
             event.SetTime(-0.5);
             f.events.ReceiveEvent(event);
             ASSERT_TRUE(r.WriteObject("midi", MIDI::CMIDIDataSerializer(f.events)));
         },
         true},
        {"midi count without events",
         [](CMemDataObject& r, CStreamFixture&)
         {
             // Announces two events and holds none, so the count cannot be trusted without the
             // entries behind it.
             CMemDataObject midi;
             ASSERT_TRUE(midi.WriteInt32("count", 2));
             ASSERT_TRUE(r.WriteObject("midi", Serialization::CMemDataObjectWriter(midi)));
         },
         true},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CStreamFixture fixture;
        CMemDataObject built;
        ASSERT_TRUE(BuildStreamMessage(built, fixture.Fields(true)));
        // The edit comes before the trip through the image, so the malformed record reaches the
        // reader in the way a peer's would.
        c.edit(built, fixture);
        auto received = ThroughImage(built);
        MIDI::CBufferMIDITarget store(8);
        CStreamMessage message;
        std::vector<int32_t> scratch;
        // The result is negated to line up with isRefused.
        EXPECT_EQ(!ReadStreamMessage(*received, {2, 1024}, message, store, scratch), c.isRefused);
        if (c.isRefused)
        {
            // Nothing of a refused message may be left behind. With the event at 256, the clip and
            // three of the events are good, yet the audio is null and the store is empty. The
            // capacity is still 8, so the store was not grown to fit what the peer sent.
            EXPECT_EQ(message.audio, nullptr);
            EXPECT_EQ(store.GetCount(), 0);
            EXPECT_EQ(store.GetCapacity(), 8);
        }
    }
}

TEST(NetworkMessagesTest, AudioOutsideTheLimitsIsRefused)
{
    // The limits are given as channels, then samples. The rates 8000 and 768000 are themselves
    // allowed, and 1 Hz beyond either is not. The last case lets the receiver take 100 channels,
    // so its 65 are refused by the protocol's own cap and not by the receiver's.
    const struct
    {
        const char* name;
        int channels;
        int samples;
        double rate;
        CNetworkMessageLimits limits;
        bool isRefused;
    } kCases[] = {
        {"within", 2, 512, 48000.0, {2, 512}, false},
        {"lowest rate", 1, 64, 8000.0, {2, 512}, false},
        {"highest rate", 1, 64, 768000.0, {2, 512}, false},
        {"rate below 8 kHz", 1, 64, 7999.0, {2, 512}, true},
        {"rate above 768 kHz", 1, 64, 768001.0, {2, 512}, true},
        {"more samples than the ring", 2, 513, 48000.0, {2, 512}, true},
        {"more channels than the receiver takes", 3, 64, 48000.0, {2, 512}, true},
        {"more channels than the protocol allows", 65, 16, 48000.0, {100, 512}, true},
    };
    for (const bool compressed : {true, false})
    {
        for (const auto& c : kCases)
        {
            SCOPED_TRACE(std::string(c.name) + (compressed ? " (wpsAudio)" : " (audio)"));
            const auto clip = MakeClip(c.channels, c.samples, c.rate);
            std::vector<uint8_t> wavpack;
            CStreamMessageFields fields;
            // A clip with more channels than the encoder takes goes out as plain audio in this
            // pass too, so such a case still reaches the reader.
            if (compressed && c.channels <= DSP::WavpackStreamBaseEncoder::kMaxChannels)
            {
                DSP::WavpackStreamSingleFrameEncoder encoder(c.channels);
                encoder.SetRate(c.rate, c.samples);
                encoder.Lossless(1);
                wavpack.resize(encoder.MaxEncodedSize(c.samples));
                wavpack.resize(encoder.Encode(*clip, wavpack.data(), wavpack.size(), c.samples));
                // Stops here if encoding failed; otherwise the message would be built from no
                // bytes and the verdict below would say nothing about the limits.
                ASSERT_FALSE(wavpack.empty());
                fields.wavpack = wavpack.data();
                fields.wavpackBytes = wavpack.size();
            }
            else
            {
                fields.audio = clip.get();
            }
            CMemDataObject record;
            // Building succeeds for the cases to be refused as well: the sender does not know the
            // receiver's limits, so holding to them is the reader's work.
            ASSERT_TRUE(BuildStreamMessage(record, fields));
            auto received = ThroughImage(record);
            MIDI::CBufferMIDITarget store(4);
            CStreamMessage message;
            std::vector<int32_t> scratch;
            EXPECT_EQ(!ReadStreamMessage(*received, c.limits, message, store, scratch),
                      c.isRefused);
            // A clip is handed over exactly when the message is accepted.
            EXPECT_EQ(message.audio == nullptr, c.isRefused);
        }
    }
}

TEST(NetworkMessagesTest, MalformedConnectsAndRepliesAreRefused)
{
    const std::string longName(256, 'b');
    using Edit = std::function<void(CMemDataObject&)>;
    // Each edit is applied to a Connect and to its reply. Both carry "v", but the name is "client"
    // in one and "server" in the other, so the name edits write both.
    const struct
    {
        const char* name;
        Edit edit;
    } kCases[] = {
        {"negative version", [](CMemDataObject& r) { ASSERT_TRUE(r.WriteInt32("v", -1)); }},
        {"version as text", [](CMemDataObject& r) { ASSERT_TRUE(r.WriteString("v", "2")); }},
        {"name too long",
         [&](CMemDataObject& r)
         {
             ASSERT_TRUE(r.WriteString("client", longName.c_str()));
             ASSERT_TRUE(r.WriteString("server", longName.c_str()));
         }},
        {"invalid UTF-8 name",
         [](CMemDataObject& r)
         {
             // The byte FF occurs nowhere in UTF-8. ED A0 80 has the shape of a three-byte
             // character but encodes the surrogate U+D800, which UTF-8 does not allow.
             ASSERT_TRUE(r.WriteString("client", "\xFF"));
             ASSERT_TRUE(r.WriteString("server", "\xED\xA0\x80"));
         }},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CMemDataObject connect;
        ASSERT_TRUE(BuildConnectMessage(connect, "Keys"));
        c.edit(connect);
        CConnectMessage message;
        EXPECT_FALSE(ReadConnectMessage(connect, message));
        CMemDataObject reply;
        ASSERT_TRUE(BuildConnectReply(reply, "Room", 2));
        c.edit(reply);
        CConnectReply readReply;
        EXPECT_FALSE(ReadConnectReply(reply, readReply));
    }
    // These go to the reply to a stream, whose entries are all optional. 0 and 65 channels lie
    // just outside 1 to 64, and 10001 ms lies just beyond the 10 s bound. A NaN needs care in the
    // reader: it compares false with both ends of a range, so a check for "too small or too large"
    // alone would let it pass.
    const struct
    {
        const char* name;
        Edit edit;
    } kReplyCases[] = {
        {"no channels", [](CMemDataObject& r) { ASSERT_TRUE(r.WriteInt32("chCount", 0)); }},
        {"65 channels", [](CMemDataObject& r) { ASSERT_TRUE(r.WriteInt32("chCount", 65)); }},
        {"latency beyond 10 s",
         [](CMemDataObject& r) { ASSERT_TRUE(r.WriteDouble("serverLatency", 10001.0)); }},
        {"latency not a number",
         [](CMemDataObject& r) { ASSERT_TRUE(r.WriteDouble("serverLatency", std::nan(""))); }},
        {"server as a number", [](CMemDataObject& r) { ASSERT_TRUE(r.WriteDouble("server", 1)); }},
    };
    for (const auto& c : kReplyCases)
    {
        SCOPED_TRACE(c.name);
        // The record is not built first: the bad entry is the only one in it.
        CMemDataObject reply;
        c.edit(reply);
        CStreamReply readReply;
        EXPECT_FALSE(ReadStreamReply(reply, readReply));
    }
}

// A nickname is cut to what a reader takes, never inside a character, and the cut name is read
// back whole by a Connect.
TEST(NetworkMessagesTest, ClippedNamesFitBetweenCharactersAndAreTaken)
{
    // Repeats one character, given as its UTF-8 bytes, so that the length in bytes is known: 150
    // times two bytes is 300.
    const auto repeat = [](const char* unit, size_t count)
    {
        std::string text;
        for (size_t index = 0; index < count; ++index)
            text += unit;
        return text;
    };
    // The limit is 255 bytes and the cut goes back to the last whole character. Two-byte
    // characters: 127 fit, 254 bytes, and the odd byte stays unused. Three-byte ones: 85 fill all
    // 255. Four-byte ones: 63 make 252, as a 64th would need 256.
    const struct
    {
        const char* name;
        std::string given;
        size_t expectedBytes;
    } cases[] = {
        {"short", "Stage Left", 10},
        {"exactly the most", std::string(kMaxNetworkNameBytes, 'a'), kMaxNetworkNameBytes},
        {"one byte over", std::string(kMaxNetworkNameBytes + 1, 'a'), kMaxNetworkNameBytes},
        {"two-byte characters", repeat("\xC3\xA9", 150), 254},
        {"three-byte characters", repeat("\xE2\x82\xAC", 100), 255},
        {"four-byte characters", repeat("\xF0\x9F\x8E\xB8", 70), 252},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string clipped = ClipNetworkName(c.given);
        // The clipped name is a prefix of the one given, with nothing replaced or added to mark
        // the cut.
        EXPECT_EQ(clipped, c.given.substr(0, c.expectedBytes));
        Serialization::CMemDataObject record;
        ASSERT_TRUE(BuildConnectMessage(record, clipped.c_str()));
        CConnectMessage message;
        // ReadConnectMessage refuses a name that is too long or ends inside a character, so its
        // success confirms both properties of the cut.
        ASSERT_TRUE(ReadConnectMessage(record, message));
        EXPECT_EQ(message.client.value_or(""), clipped);
    }
}

} // namespace
} // namespace Mirren::Audio::IO::TCPIO
