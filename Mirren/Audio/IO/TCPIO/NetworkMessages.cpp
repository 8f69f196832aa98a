// Building and reading the protocol's records. Readers check every value a peer sends before it
// is used: types, ranges, name lengths and encodings, block sizes and event counts.
#include "Mirren/Audio/IO/TCPIO/NetworkMessages.h"

#include "Mirren/Audio/DSP/AudioData.h"
#include "Mirren/Audio/IO/AudioData.h"
#include "Mirren/Audio/IO/AudioDataSerializer.h"
#include "Mirren/Audio/IO/TCPIO/WavpackStreamBaseEncoder.h"
#include "Mirren/Audio/MIDI/BufferMIDITarget.h"
#include "Mirren/Audio/MIDI/MIDIDataSerializer.h"
#include "Mirren/Serialization/MemDataObject.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Mirren::Audio::IO::TCPIO
{

namespace
{

// The entry names and message types are the wire format. The builders and the readers below share
// them, so changing one cuts off peers that still use the old text.
const char* const kMessageType = "msgType";
const char* const kConnect = "Connect";
const char* const kPing = "Ping";
const char* const kFlush = "Flush";
const char* const kStream = "Stream";
const char* const kClient = "client";
const char* const kServer = "server";
const char* const kVersion = "v";
const char* const kChannelCount = "chCount";
const char* const kServerLatency = "serverLatency";
const char* const kSendName = "sendName";
// The delays, the clock offset, the latency and the link pause travel as doubles in milliseconds;
// ReadMilliseconds holds them to one common range.
const char* const kDelay = "dly";
const char* const kExternalDelay = "xdly";
const char* const kSynced = "synced";
const char* const kClockOffset = "clko";
// The two forms a block of audio can take. A sender writes at most one of them, and a reader tries
// the WavPack bytes first.
const char* const kWavpackAudio = "wpsAudio";
const char* const kAudio = "audio";
const char* const kMIDI = "midi";
const char* const kClientDelay = "cdly";
// Read inside the MIDI object by CBoundedMIDIReader, not from the message record itself.
const char* const kMIDICount = "count";
// These three make up the stamp and count only together: callCount, hostBlockLength and
// samplesOfHostBlock, in that order. The position after them is an optional addition.
const char* const kBlockTime = "blockTime";
const char* const kBlockLength = "blockLength";
const char* const kBlockTail = "blockTail";
const char* const kBlockPosition = "blockPosition";
const char* const kClockIdentity = "clock";
const char* const kProcessIdentity = "process";
const char* const kClockTime = "clockTime";
const char* const kLinkPause = "linkPause";

// The length of a UTF-8 sequence from its lead byte, with the bits the lead carries and the
// smallest code point that needs that length; 0 for a byte that cannot lead.
[[nodiscard]] int SequenceLength(uint8_t lead, uint32_t& code, uint32_t& minimum) noexcept
{
    // Each mask covers the length bits and the zero bit after them, so no byte fits two rows. A
    // continuation byte such as 0x80, or anything from 0xF8 up, fits none and ends in the 0 below.
    const struct
    {
        uint8_t mask;
        uint8_t value;
        int length;
        uint32_t minimum;
    } kLeads[] = {{0x80, 0x00, 1, 0},
                  {0xE0, 0xC0, 2, 0x80},
                  {0xF0, 0xE0, 3, 0x800},
                  {0xF8, 0xF0, 4, 0x10000}};
    for (const auto& entry : kLeads)
    {
        if ((lead & entry.mask) == entry.value)
        {
            // Keeps only the bits outside the mask: lead 0xC3 fits the second row and leaves 0x03,
            // the top bits of the code point.
            code = lead & static_cast<uint8_t>(~entry.mask);
            minimum = entry.minimum;
            return entry.length;
        }
    }
    return 0;
}

// Strict UTF-8: no overlong forms, surrogates or code points above U+10FFFF.
[[nodiscard]] bool IsValidUTF8(const std::string& text) noexcept
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const size_t size = text.size();
    size_t index = 0;
    while (index < size)
    {
        uint32_t code = 0;
        uint32_t minimum = 0;
        const int length = SequenceLength(bytes[index], code, minimum);
        // The length is checked against what is left before the continuation bytes are touched, so
        // a text cut inside a character is refused without reading beyond its end.
        if (length == 0 || size - index < static_cast<size_t>(length))
            return false;
        for (int next = 1; next < length; ++next)
        {
            if ((bytes[index + next] & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: 0xC3 0xA9 gives (0x03 << 6) | 0x29 = 0xE9.
            code = (code << 6) | (bytes[index + next] & 0x3F);
        }
        // The minimum catches overlong forms: 0xC0 0x80 decodes to 0, below the 0x80 that two
        // bytes need.
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        index += length;
    }
    return true;
}

// The optional readers from here on share one rule: a missing entry returns true and leaves value
// as it was, while an entry that is present but bad returns false. Callers therefore start from an
// empty value and can tell "not sent" from "refused".
[[nodiscard]] bool ReadName(Serialization::CMemDataObject& record, const char* name,
                            std::optional<std::string>& value)
{
    if (!record.HasEntry(name))
        return true;
    char* text = nullptr;
    if (!record.ReadString(name, text))
        return false;
    // ReadString hands over an array that this function must free; owning it at once covers each
    // return below. A null text counts as an empty name.
    const std::unique_ptr<char[]> owned(text);
    std::string read = owned != nullptr ? std::string(owned.get()) : std::string();
    // The limit counts bytes, not characters, and a name over it is refused rather than cut.
    // Senders shorten theirs with ClipNetworkName first.
    if (read.size() > kMaxNetworkNameBytes || !IsValidUTF8(read))
        return false;
    value = std::move(read);
    return true;
}

// Accepts both signs, up to kMaxNetworkMilliseconds either way. The finite test is needed for NaN,
// which compares false with the limit and would otherwise pass.
[[nodiscard]] bool ReadMilliseconds(Serialization::CMemDataObject& record, const char* name,
                                    std::optional<double>& value)
{
    if (!record.HasEntry(name))
        return true;
    double read = 0.0;
    if (!record.ReadDouble(name, read) || !std::isfinite(read) ||
        std::fabs(read) > kMaxNetworkMilliseconds)
        return false;
    value = read;
    return true;
}

// Keeps three states apart: true, false and not sent.
[[nodiscard]] bool ReadOptionalBool(Serialization::CMemDataObject& record, const char* name,
                                    std::optional<bool>& value)
{
    if (!record.HasEntry(name))
        return true;
    bool read = false;
    if (!record.ReadBool(name, read))
        return false;
    value = read;
    return true;
}

// A peer that sends no version reads as 0, which is not an error; a negative or unreadable one is.
[[nodiscard]] bool ReadVersion(Serialization::CMemDataObject& record, int32_t& version)
{
    version = 0;
    if (!record.HasEntry(kVersion))
        return true;
    return record.ReadInt32(kVersion, version) && version >= 0;
}

// A count that is present must lie from 1 to kMaxNetworkChannels. Zero is refused, not taken as
// "none": leaving the entry out says that.
[[nodiscard]] bool ReadChannelCount(Serialization::CMemDataObject& record,
                                    std::optional<int32_t>& channels)
{
    if (!record.HasEntry(kChannelCount))
        return true;
    int32_t read = 0;
    if (!record.ReadInt32(kChannelCount, read) || read < 1 || read > kMaxNetworkChannels)
        return false;
    channels = read;
    return true;
}

// Lets WriteObject store a clip as a nested object. It keeps only a reference, so the clip must
// outlive the writer; BuildStreamMessage uses it as a temporary within one call.
class CAudioWriter : public virtual Serialization::ISerialize
{
public:
    explicit CAudioWriter(const DSP::IAudioData& audio) : audio(audio) {}
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        return WriteAudioData(stream, audio);
    }

private:
    const DSP::IAudioData& audio;
};

// Reads a peer's clip held to the receiver's limits before anything is allocated: a clip that
// claims more channels, samples or zeros than the limits allow sizes nothing.
class CAudioReader : public virtual Serialization::IDeSerialize
{
public:
    explicit CAudioReader(const CNetworkMessageLimits& limits)
    {
        // The receiver may ask for fewer channels than the protocol allows, never for more. A
        // negative sample limit becomes 0.
        bounds.maxChannels = std::min(limits.maxChannels, kMaxNetworkChannels);
        bounds.maxSamples = std::max(limits.maxSamples, 0);
    }
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        // ReadAudioData returns null for a clip it cannot read or that breaks the bounds, and that
        // fails the whole object. A clip that was read belongs to this reader until
        // ReadStreamAudio moves it out.
        audio.reset(ReadAudioData(stream, nullptr, &bounds));
        return audio != nullptr;
    }

    std::unique_ptr<CAudioData> audio;

private:
    CAudioDataBounds bounds;
};

// Checks the event count against the store before the events are read, so a peer can never
// make the store grow.
class CBoundedMIDIReader : public virtual Serialization::IDeSerialize
{
public:
    explicit CBoundedMIDIReader(MIDI::CBufferMIDITarget& store) : store(store) {}
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        int32_t count = 0;
        // A count equal to the capacity still fits. The serializer runs only after this check,
        // because it fills the store directly.
        if (!stream.ReadInt32(kMIDICount, count) || count < 0 || count > store.GetCapacity())
            return false;
        MIDI::CMIDIDataSerializer serializer(store);
        return serializer.DeSerialize(stream);
    }

private:
    MIDI::CBufferMIDITarget& store;
};

// Event times are in samples from the start of the block, and the end is exclusive: in a block of
// 512, 511.5 passes and 512 does not. An empty store passes.
[[nodiscard]] bool AreEventTimesInside(const MIDI::CBufferMIDITarget& store, double samples)
{
    for (int index = 0; index < store.GetCount(); ++index)
    {
        const double time = store.GetEventAt(index).GetTime();
        // Written as a negated range so that a NaN time, for which both comparisons are false, is
        // refused too.
        if (!(time >= 0.0 && time < samples))
            return false;
    }
    return true;
}

// The last check for both audio forms. WavPack decoding is given only a sample limit, so its
// channel count is held to the limit here; the sample rate and the minimum of one channel and one
// sample are checked here for either form.
[[nodiscard]] bool IsAudioWithinLimits(const CAudioData& audio, const CNetworkMessageLimits& limits)
{
    const double rate = audio.GetSampleRate();
    const int32_t maxChannels = std::min(limits.maxChannels, kMaxNetworkChannels);
    return std::isfinite(rate) && rate >= kMinNetworkSampleRate && rate <= kMaxNetworkSampleRate &&
           audio.GetChannelsCount() >= 1 && audio.GetChannelsCount() <= maxChannels &&
           audio.GetSamplesCount() >= 1 && audio.GetSamplesCount() <= limits.maxSamples;
}

// Returns null both when the entry cannot be read and when its bytes do not decode;
// ReadStreamAudio treats the two alike. The scratch vector belongs to the caller and carries no
// result.
[[nodiscard]] std::unique_ptr<CAudioData> DecodeWavpackEntry(Serialization::CMemDataObject& record,
                                                             const CNetworkMessageLimits& limits,
                                                             std::vector<int32_t>& scratch)
{
    void* data = nullptr;
    uint64_t size = 0;
    if (!record.ReadBytes(kWavpackAudio, data, size))
        return nullptr;
    // ReadBytes hands over the array as a void pointer; it has to be owned as uint8_t[] to be
    // freed, and it must live until Decode returns.
    const std::unique_ptr<uint8_t[]> owned(static_cast<uint8_t*>(data));
    return DSP::WavpackStreamBaseEncoder::Decode(owned.get(), static_cast<size_t>(size), scratch,
                                                 std::max(limits.maxSamples, 0));
}

// The three entries of a stamp, all present and fitting together, or no stamp: a counter reading
// is never negative, a host block is no longer than the receiver can hold, and a packet ends with
// at most the whole of its host block.
void ReadStamp(Serialization::CMemDataObject& record, const CNetworkMessageLimits& limits,
               std::optional<CSenderStamp>& stamp)
{
    // A bad stamp is dropped without failing the message, which is why this function returns
    // nothing: the audio is still usable without it.
    if (!record.HasEntry(kBlockTime) || !record.HasEntry(kBlockLength) ||
        !record.HasEntry(kBlockTail))
        return;
    CSenderStamp read;
    // With a host block of 512 samples, samplesOfHostBlock may be 0 to 512. The entries are read
    // before the comparisons, so no value is judged before it has arrived.
    if (!record.ReadInt64(kBlockTime, read.callCount) ||
        !record.ReadInt32(kBlockLength, read.hostBlockLength) ||
        !record.ReadInt32(kBlockTail, read.samplesOfHostBlock) || read.callCount < 0 ||
        read.hostBlockLength < 1 || read.hostBlockLength > limits.maxSamples ||
        read.samplesOfHostBlock < 0 || read.samplesOfHostBlock > read.hostBlockLength)
        return;
    // The position is judged apart from the rest: a missing, unreadable or negative one leaves
    // hostPosition at its default and the stamp still counts.
    int64_t position = -1;
    if (record.HasEntry(kBlockPosition) && record.ReadInt64(kBlockPosition, position) &&
        position >= 0)
        read.hostPosition = position;
    // Assigned only after the checks, so the caller never sees a half-filled stamp.
    stamp = read;
}

// A message may carry no audio at all, and that succeeds with audio left null. Audio that was sent
// but could not be read in either form fails the message.
[[nodiscard]] bool ReadStreamAudio(Serialization::CMemDataObject& record,
                                   const CNetworkMessageLimits& limits, CStreamMessage& message,
                                   std::vector<int32_t>& scratch)
{
    if (record.HasEntry(kWavpackAudio))
        message.audio = DecodeWavpackEntry(record, limits, scratch);
    // Reached when there is no WavPack entry and also when its decoding gave nothing, so a plain
    // clip in the same record can stand in for it.
    if (message.audio == nullptr && record.HasEntry(kAudio))
    {
        CAudioReader reader(limits);
        if (!record.ReadObject(kAudio, reader))
            return false;
        message.audio = std::move(reader.audio);
    }
    // No clip came out of either form. That is fine if no WavPack entry was sent; if one was, it
    // failed to decode and had no replacement.
    if (message.audio == nullptr)
        return !record.HasEntry(kWavpackAudio);
    return IsAudioWithinLimits(*message.audio, limits);
}

// Fills message and midi entry by entry and stops at the first bad one, leaving what was already
// read in place; ReadStreamMessage does the clearing. Audio must come before MIDI, because the
// event times are checked against the length of the block.
[[nodiscard]] bool ReadStreamEntries(Serialization::CMemDataObject& record,
                                     const CNetworkMessageLimits& limits, CStreamMessage& message,
                                     MIDI::CBufferMIDITarget& midi, std::vector<int32_t>& scratch)
{
    std::optional<bool> sendName;
    if (!ReadOptionalBool(record, kSendName, sendName) ||
        !ReadName(record, kClient, message.client) ||
        !ReadMilliseconds(record, kDelay, message.delayMs) ||
        !ReadMilliseconds(record, kExternalDelay, message.externalDelayMs) ||
        !ReadOptionalBool(record, kSynced, message.synced) ||
        !ReadMilliseconds(record, kClockOffset, message.clockOffsetMs) ||
        !ReadMilliseconds(record, kClientDelay, message.clientDelayMs) ||
        !ReadMilliseconds(record, kLinkPause, message.linkPauseMs))
        return false;
    // A pause is a length of time: a negative one says none.
    if (message.linkPauseMs && *message.linkPauseMs < 0.0)
        message.linkPauseMs = 0.0;
    // BuildStreamMessage writes this entry only when it is true, so a missing one means false.
    message.sendName = sendName.value_or(false);
    ReadStamp(record, limits, message.stamp);
    if (!ReadStreamAudio(record, limits, message, scratch))
        return false;
    if (!record.HasEntry(kMIDI))
        return true;
    CBoundedMIDIReader reader(midi);
    if (!record.ReadObject(kMIDI, reader))
        return false;
    // Taken from the store, not from the entry's presence: a MIDI object without events counts as
    // no MIDI.
    message.hasMIDI = midi.GetCount() > 0;
    // Without audio there is no block to place events in: only the largest block counts.
    const double blockSamples = message.audio != nullptr
                                    ? static_cast<double>(message.audio->GetSamplesCount())
                                    : static_cast<double>(limits.maxSamples);
    // One event outside the block refuses the whole message, audio included.
    return AreEventTimesInside(midi, blockSamples);
}

} // namespace

// Like the other builders, clears the record first so it can be reused, and stops writing at the
// first failure. After false the record is incomplete and must not be sent. The client name has to
// fit ReadName's limit, or the peer refuses the Connect.
bool BuildConnectMessage(Serialization::CMemDataObject& record, const char* client,
                         const CClockIdentity* identity)
{
    record.Clear();
    bool isWritten = record.WriteString(kMessageType, kConnect) &&
                     record.WriteString(kClient, client) &&
                     record.WriteInt32(kVersion, kNetworkProtocolVersion);
    // Both parts are written together, since ReadConnectMessage ignores an identity with either
    // one missing or empty.
    if (identity != nullptr)
        isWritten = isWritten && record.WriteString(kClockIdentity, identity->clock.c_str()) &&
                    record.WriteString(kProcessIdentity, identity->process.c_str());
    return isWritten;
}

// The clock count is optional; a negative one would be written but dropped by ReadPingClockCount.
bool BuildPingMessage(Serialization::CMemDataObject& record, std::optional<int64_t> clockCount)
{
    record.Clear();
    bool isWritten = record.WriteString(kMessageType, kPing);
    if (clockCount)
        isWritten = isWritten && record.WriteInt64(kClockTime, *clockCount);
    return isWritten;
}

bool BuildFlushMessage(Serialization::CMemDataObject& record)
{
    record.Clear();
    return record.WriteString(kMessageType, kFlush);
}

// Writes only the fields that are set. The readers look entries up by name, so a field left out
// reaches the peer as "not sent" rather than as a zero.
bool BuildStreamMessage(Serialization::CMemDataObject& record, const CStreamMessageFields& fields)
{
    record.Clear();
    bool isWritten = record.WriteString(kMessageType, kStream);
    if (fields.sendName)
        isWritten = isWritten && record.WriteBool(kSendName, true);
    if (fields.client != nullptr)
        isWritten = isWritten && record.WriteString(kClient, fields.client);
    if (fields.delayMs)
        isWritten = isWritten && record.WriteDouble(kDelay, *fields.delayMs);
    if (fields.externalDelayMs)
        isWritten = isWritten && record.WriteDouble(kExternalDelay, *fields.externalDelayMs);
    if (fields.synced)
        isWritten = isWritten && record.WriteBool(kSynced, *fields.synced);
    if (fields.clockOffsetMs)
        isWritten = isWritten && record.WriteDouble(kClockOffset, *fields.clockOffsetMs);
    // WavPack bytes win over the plain clip when both are given, so the audio is never sent twice.
    // An empty WavPack buffer counts as none and lets the plain clip through.
    if (fields.wavpack != nullptr && fields.wavpackBytes > 0)
        isWritten =
            isWritten && record.WriteBytes(kWavpackAudio, fields.wavpack, fields.wavpackBytes);
    else if (fields.audio != nullptr)
        isWritten = isWritten && record.WriteObject(kAudio, CAudioWriter(*fields.audio));
    if (fields.midi != nullptr)
        isWritten = isWritten && record.WriteObject(kMIDI, MIDI::CMIDIDataSerializer(*fields.midi));
    if (fields.clientDelayMs)
        isWritten = isWritten && record.WriteDouble(kClientDelay, *fields.clientDelayMs);
    // The three entries go out together because ReadStamp ignores a stamp that lacks one.
    if (fields.stamp)
        isWritten = isWritten && record.WriteInt64(kBlockTime, fields.stamp->callCount) &&
                    record.WriteInt32(kBlockLength, fields.stamp->hostBlockLength) &&
                    record.WriteInt32(kBlockTail, fields.stamp->samplesOfHostBlock);
    // A negative hostPosition means there is none, and it is left out instead of being sent.
    if (fields.stamp && fields.stamp->hostPosition >= 0)
        isWritten = isWritten && record.WriteInt64(kBlockPosition, fields.stamp->hostPosition);
    if (fields.linkPauseMs)
        isWritten = isWritten && record.WriteDouble(kLinkPause, *fields.linkPauseMs);
    return isWritten;
}

// The channel count must be from 1 to kMaxNetworkChannels, or the peer's ReadConnectReply refuses
// the whole reply. The -1 that ReadConnectReply gives for "not sent" must not be passed back in
// here.
bool BuildConnectReply(Serialization::CMemDataObject& record, const char* server, int32_t channels)
{
    record.Clear();
    return record.WriteString(kServer, server) &&
           record.WriteInt32(kVersion, kNetworkProtocolVersion) &&
           record.WriteInt32(kChannelCount, channels);
}

// With no field set, this succeeds and leaves an empty record, which ReadStreamReply accepts.
bool BuildStreamReply(Serialization::CMemDataObject& record, const CStreamReply& reply)
{
    record.Clear();
    bool isWritten = true;
    if (reply.server)
        isWritten = isWritten && record.WriteString(kServer, reply.server->c_str());
    if (reply.serverLatencyMs)
        isWritten = isWritten && record.WriteDouble(kServerLatency, *reply.serverLatencyMs);
    if (reply.channels)
        isWritten = isWritten && record.WriteInt32(kChannelCount, *reply.channels);
    return isWritten;
}

// The answer to a ping is a fixed run of bytes, not a record, so it is compared with the raw
// payload. The size must match exactly, and it is tested first so that memcmp never reads past a
// short payload.
bool IsPingReply(const uint8_t* payload, size_t size) noexcept
{
    return payload != nullptr && size == sizeof(kPingReply) &&
           std::memcmp(payload, kPingReply, sizeof(kPingReply)) == 0;
}

// A missing, unreadable or unlisted type gives Unknown, leaving the caller to decide what to do
// with the record. Names must match exactly, case included.
NetworkMessageType ReadMessageType(Serialization::CMemDataObject& record)
{
    char* text = nullptr;
    if (!record.ReadString(kMessageType, text))
        return NetworkMessageType::Unknown;
    const std::unique_ptr<char[]> owned(text);
    if (owned == nullptr)
        return NetworkMessageType::Unknown;
    const struct
    {
        const char* name;
        NetworkMessageType type;
    } kTypes[] = {{kConnect, NetworkMessageType::Connect},
                  {kPing, NetworkMessageType::Ping},
                  {kFlush, NetworkMessageType::Flush},
                  {kStream, NetworkMessageType::Stream}};
    for (const auto& entry : kTypes)
    {
        if (std::strcmp(owned.get(), entry.name) == 0)
            return entry.type;
    }
    return NetworkMessageType::Unknown;
}

// Starts from a fresh message so nothing carries over from an earlier one. After false, fields
// read before the bad entry may still be set.
bool ReadConnectMessage(Serialization::CMemDataObject& record, CConnectMessage& message)
{
    message = CConnectMessage();
    if (!ReadName(record, kClient, message.client) || !ReadVersion(record, message.version))
        return false;
    // Optional and only ever a claim: a bad one counts as none, the Connect still counts.
    std::optional<std::string> clock;
    std::optional<std::string> process;
    // The identity is gathered in locals and stored only when both names are valid and not empty,
    // so message never holds half of one.
    if (ReadName(record, kClockIdentity, clock) && ReadName(record, kProcessIdentity, process) &&
        clock && process && !clock->empty() && !process->empty())
        message.clockIdentity = CClockIdentity{std::move(*clock), std::move(*process)};
    return true;
}

bool ReadConnectReply(Serialization::CMemDataObject& record, CConnectReply& reply)
{
    reply = CConnectReply();
    std::optional<int32_t> channels;
    if (!ReadName(record, kServer, reply.server) || !ReadVersion(record, reply.version) ||
        !ReadChannelCount(record, channels))
        return false;
    // Here -1 stands for a reply without a channel count; a count that was sent is at least 1.
    reply.channels = channels.value_or(-1);
    return true;
}

// Missing, unreadable and negative counts all give nullopt, so a bad count never turns the ping
// itself into an error.
std::optional<int64_t> ReadPingClockCount(Serialization::CMemDataObject& record)
{
    int64_t count = 0;
    if (!record.HasEntry(kClockTime) || !record.ReadInt64(kClockTime, count) || count < 0)
        return std::nullopt;
    return count;
}

// Each field stays empty if the peer left it out; one bad entry fails the reply, though fields
// before it may already be filled.
bool ReadStreamReply(Serialization::CMemDataObject& record, CStreamReply& reply)
{
    reply = CStreamReply();
    return ReadName(record, kServer, reply.server) &&
           ReadMilliseconds(record, kServerLatency, reply.serverLatencyMs) &&
           ReadChannelCount(record, reply.channels);
}

// The caller supplies the MIDI store and the decoding scratch. The store is cleared at the start,
// so events from the previous message cannot mix with this one's.
bool ReadStreamMessage(Serialization::CMemDataObject& record, const CNetworkMessageLimits& limits,
                       CStreamMessage& message, MIDI::CBufferMIDITarget& midi,
                       std::vector<int32_t>& decodeScratch)
{
    message = CStreamMessage();
    midi.Clear();
    if (ReadStreamEntries(record, limits, message, midi, decodeScratch))
        return true;
    // Entries are filled as they are read, so audio or events may already be present when a later
    // check fails. Only those are taken back; names, delays and the stamp may remain and must not
    // be used after false.
    message.audio.reset();
    message.hasMIDI = false;
    midi.Clear();
    return false;
}

std::string ClipNetworkName(std::string name)
{
    if (name.size() <= kMaxNetworkNameBytes)
        return name;
    // name[length] is the first byte to be dropped. While it is a continuation byte the cut falls
    // inside a character, so it moves back to that character's lead byte, which is dropped too.
    // With a limit of 10 and a three-byte character at bytes 8 to 10, the cut moves from 10 to 8.
    size_t length = kMaxNetworkNameBytes;
    while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80)
        --length;
    name.resize(length);
    return name;
}

} // namespace Mirren::Audio::IO::TCPIO
