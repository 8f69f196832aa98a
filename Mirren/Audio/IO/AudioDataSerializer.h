// An audio clip as named entries: the same form in presets, in binary and XML records and on
// the network.
#pragma once

#include <cstdint>

namespace Mirren::Serialization
{
class IReadDataStream;
class IWriteDataStream;
} // namespace Mirren::Serialization

namespace Mirren::Audio
{

namespace DSP
{
class IAudioData;
}

class CAudioData;

// Writes every entry and is true only when every write succeeded. An interleaved clip is one
// "samples" entry; a planar channel is written contiguous (increment 1) whatever its stride.
[[nodiscard]] bool WriteAudioData(Serialization::IWriteDataStream& stream,
                                  const DSP::IAudioData& audio);

// What a reader serving an untrusted peer will hold of one clip. A clip beyond it is refused as
// soon as its counts are read, and every buffer the clip makes, whether entries back it or not,
// counts against channels x samples of the clip, so no byte of the peer sizes more.
struct CAudioDataBounds
{
    int32_t maxChannels = 0;
    int64_t maxSamples = 0;
};

// A new clip (owned by the caller), or null. The entries are outside input: every count,
// increment, offset and byte length is checked against the entries present before it sizes
// anything, and zeros that no entry backs (silent channels) are bounded, so a malformed clip is
// refused instead of read out of bounds or sized huge. With an incremental stream and a
// reference clip, a missing entry keeps the reference's value. With bounds, the clip is also
// held to them (above) before anything is allocated.
[[nodiscard]] CAudioData* ReadAudioData(Serialization::IReadDataStream& stream,
                                        const DSP::IAudioData* reference = nullptr,
                                        const CAudioDataBounds* bounds = nullptr);

} // namespace Mirren::Audio
