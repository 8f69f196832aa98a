// The records a sender and a receiver exchange inside network frames: the messages "Connect",
// "Ping", "Flush" and "Stream", the receiver's replies, and their readers, which treat every
// record as coming from an untrusted peer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include "Mirren/Audio/IO/TCPIO/SenderStamp.h"

#include <optional>
#include <string>
#include <vector>

namespace Mirren::Serialization
{
class CMemDataObject;
}

namespace Mirren::Audio
{
class CAudioData;
namespace DSP
{
class IAudioData;
}
namespace MIDI
{
class CBufferMIDITarget;
}
} // namespace Mirren::Audio

namespace Mirren::Audio::IO::TCPIO
{

// The version each side announces in the Connect exchange; a missing "v" counts as 0.
inline constexpr int32_t kNetworkProtocolVersion = 2;

// The checks every record read applies to a peer's values.
inline constexpr double kMinNetworkSampleRate = 8000.0;
inline constexpr double kMaxNetworkSampleRate = 768000.0;
inline constexpr int32_t kMaxNetworkChannels = 64;
// Delays, latencies and clock offsets beyond ±10 s are no measurement the system makes.
inline constexpr double kMaxNetworkMilliseconds = 10000.0;
// Nicknames are at most this many bytes of valid UTF-8.
inline constexpr size_t kMaxNetworkNameBytes = 255;

// name cut to at most kMaxNetworkNameBytes, between two characters: a nickname the other side
// takes, however long the one given.
[[nodiscard]] std::string ClipNetworkName(std::string name);

enum class NetworkMessageType
{
    Unknown,
    Connect,
    Ping,
    Flush,
    Stream,
};

// What the receiving side can hold: a Stream exceeding it is refused whole.
struct CNetworkMessageLimits
{
    // Channels a block may carry (at most kMaxNetworkChannels whatever is set here).
    int32_t maxChannels = kMaxNetworkChannels;
    // Samples a block may carry: the receiver's ring capacity.
    int32_t maxSamples = 0;
};

// What a sender says of the clock its stamps read: the clock's identity and its process's (see
// Mirren/System/ClockIdentity.h). A receiver takes the clock for its own only when the texts match
// and a reading of it, sent with the Ping, falls within the round trip of the Connect reply.
struct CClockIdentity
{
    std::string clock;
    std::string process;
};

// "Connect" as the receiver reads it.
struct CConnectMessage
{
    std::optional<std::string> client;
    int32_t version = 0;
    // Absent when the sender did not say, or said something that cannot be an identity.
    std::optional<CClockIdentity> clockIdentity;
};

// The receiver's answer to "Connect", as the sender reads it.
struct CConnectReply
{
    std::optional<std::string> server;
    int32_t version = 0;
    // -1 when the reply does not say.
    int32_t channels = -1;
};

// A receiver's answer to a "Stream" (or to its "sendName"): each entry only when it changed.
struct CStreamReply
{
    std::optional<std::string> server;
    std::optional<double> serverLatencyMs;
    std::optional<int32_t> channels;
};

// What a sender puts in one "Stream"; every optional entry is written only when set. Pointers
// are borrowed for the call.
struct CStreamMessageFields
{
    bool sendName = false;
    const char* client = nullptr;
    std::optional<double> delayMs;
    std::optional<double> externalDelayMs;
    std::optional<bool> synced;
    std::optional<double> clockOffsetMs;
    // The block as one WavPack block ("wpsAudio") when not empty, else as a clip image ("audio")
    // when audio is set.
    const uint8_t* wavpack = nullptr;
    size_t wavpackBytes = 0;
    const DSP::IAudioData* audio = nullptr;
    // The block's events ("midi"), written (possibly empty) when set.
    MIDI::CBufferMIDITarget* midi = nullptr;
    std::optional<double> clientDelayMs;
    // When the sender's host processed the block's last sample ("blockTime", "blockLength",
    // "blockTail", and "blockPosition" when the host position is known).
    std::optional<CSenderStamp> stamp;
    // The longest pause the sender expects its link to make in the stream ("linkPause", ms):
    // the receiver's buffer holds that much more.
    std::optional<double> linkPauseMs;
};

// A "Stream" as the receiver reads it; its events go to the caller's store.
struct CStreamMessage
{
    bool sendName = false;
    std::optional<std::string> client;
    std::optional<double> delayMs;
    std::optional<double> externalDelayMs;
    std::optional<bool> synced;
    std::optional<double> clockOffsetMs;
    std::optional<double> clientDelayMs;
    // 0 or more when present.
    std::optional<double> linkPauseMs;
    // Absent, too, when its values cannot be a stamp: the audio still plays.
    std::optional<CSenderStamp> stamp;
    // Null when the message carried no audio.
    std::unique_ptr<CAudioData> audio;
    bool hasMIDI = false;
};

// Builders: the record is cleared, then filled. False when a value could not be written (the
// record then holds what was written before it).
// With identity, the Connect carries "clock" and "process"; with clockCount, the Ping carries
// "clockTime", the sender's performance counter as it sends it. Receivers that do not know them
// ignore them.
[[nodiscard]] bool BuildConnectMessage(Serialization::CMemDataObject& record, const char* client,
                                       const CClockIdentity* identity = nullptr);
[[nodiscard]] bool BuildPingMessage(Serialization::CMemDataObject& record,
                                    std::optional<int64_t> clockCount = std::nullopt);
[[nodiscard]] bool BuildFlushMessage(Serialization::CMemDataObject& record);
[[nodiscard]] bool BuildStreamMessage(Serialization::CMemDataObject& record,
                                      const CStreamMessageFields& fields);
[[nodiscard]] bool BuildConnectReply(Serialization::CMemDataObject& record, const char* server,
                                     int32_t channels);
[[nodiscard]] bool BuildStreamReply(Serialization::CMemDataObject& record,
                                    const CStreamReply& reply);

// The Ping reply is two raw bytes, not a record.
inline constexpr uint8_t kPingReply[2] = {'O', 'k'};
// True only for exactly the two bytes "Ok".
[[nodiscard]] bool IsPingReply(const uint8_t* payload, size_t size) noexcept;

// The record's "msgType"; Unknown when missing, not a text, or no type of the protocol.
[[nodiscard]] NetworkMessageType ReadMessageType(Serialization::CMemDataObject& record);

// Readers: false when an entry has the wrong type or a value outside the checks above (the
// output is then unspecified and must not be used). A missing optional entry is no failure.
[[nodiscard]] bool ReadConnectMessage(Serialization::CMemDataObject& record,
                                      CConnectMessage& message);
[[nodiscard]] bool ReadConnectReply(Serialization::CMemDataObject& record, CConnectReply& reply);
// The Ping's "clockTime"; nothing when absent or negative.
[[nodiscard]] std::optional<int64_t> ReadPingClockCount(Serialization::CMemDataObject& record);
[[nodiscard]] bool ReadStreamReply(Serialization::CMemDataObject& record, CStreamReply& reply);
// Also false, with message.audio null and midi empty, for audio whose rate, channel or sample
// count is outside the checks or limits, and for more events than midi can hold (its capacity)
// or an event time outside the block. An "audio" clip image is held to the limits before it
// allocates anything: no buffer beyond channels x samples of the clip, silent or not. An
// undecodable "wpsAudio" falls back to "audio"; without "audio" the Stream is refused.
// decodeScratch is reused between calls.
[[nodiscard]] bool ReadStreamMessage(Serialization::CMemDataObject& record,
                                     const CNetworkMessageLimits& limits, CStreamMessage& message,
                                     MIDI::CBufferMIDITarget& midi,
                                     std::vector<int32_t>& decodeScratch);

} // namespace Mirren::Audio::IO::TCPIO
