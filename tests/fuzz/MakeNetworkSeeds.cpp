// Writes the network fuzz program's seed corpus (tests/fixtures/fuzz/network) into the folder
// given: valid messages and blocks in each of the three forms the program's first byte picks
// (0 frames on a stream, 1 one record, 2 one WavPack block), for the fuzzer to mutate.
// Built on request: cmake --build <build>/fuzz --target MakeNetworkSeeds.
#include "Mirren/Audio/IO/AudioData.h"
#include "Mirren/Audio/IO/TCPIO/NetworkMessages.h"
#include "Mirren/Audio/IO/TCPIO/WavpackStreamBaseEncoder.h"
#include "Mirren/Audio/MIDI/BufferMIDITarget.h"
#include "Mirren/Audio/MIDI/MIDIEvent.h"
#include "Mirren/Serialization/MemDataObject.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

using namespace Mirren::Audio;
using namespace Mirren::Audio::IO::TCPIO;

// Builds every seed in memory first and touches the disk only at the end. main makes a short
// stereo clip and one MIDI event, turns them into network messages through one reused record, and
// appends the binary image of each message to a single stream of frames. The two stream messages,
// one with plain audio and one with a WavPack block of the same clip, are also kept as files of
// their own, as is the bare block. One flag gathers the success of the builds, so a failed build
// leaves the folder untouched.
constexpr int kSamples = 64;

[[nodiscard]] std::vector<uint8_t> Image(const Mirren::Serialization::CMemDataObject& record)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(record.GetBinaryImageSize()));
    uint64_t written = 0;
    if (!record.WriteBinaryImage(bytes.data(), bytes.size(), written))
        return {};
    // The buffer is sized by what the record announces and then cut to the bytes really written,
    // so no padding reaches a seed.
    bytes.resize(static_cast<size_t>(written));
    return bytes;
}

// The frame layout: "Mncp", the payload length in 8 little-endian bytes, the payload.
void AppendFrame(std::vector<uint8_t>& bytes, const std::vector<uint8_t>& payload)
{
    bytes.insert(bytes.end(), {'M', 'n', 'c', 'p'});
    // Lowest byte first: a payload of 300 bytes (0x012C) gives 2C 01 and six zero bytes, and the
    // whole frame takes 312 bytes.
    for (int index = 0; index < 8; ++index)
        bytes.push_back(static_cast<uint8_t>(uint64_t{payload.size()} >> (8 * index)));
    bytes.insert(bytes.end(), payload.begin(), payload.end());
}

[[nodiscard]] bool Write(const std::string& path, uint8_t selector,
                         const std::vector<uint8_t>& body)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool isWritten = std::fputc(selector, file) != EOF &&
                           std::fwrite(body.data(), 1, body.size(), file) == body.size();
    // fclose stands first so that the file is closed even after a failed write; its own result
    // counts because buffered bytes may fail only when they are flushed here.
    return std::fclose(file) == 0 && isWritten;
}

[[nodiscard]] CAudioData MakeClip()
{
    CAudioData clip;
    clip.SetSampleRate(48000.0);
    clip.SetSamplesCount(kSamples);
    clip.SetChannelsCount(2);
    for (int channel = 0; channel < 2; ++channel)
    {
        auto* data = new float[kSamples];
        // The second channel runs at twice the frequency of the first, so the two differ.
        for (int index = 0; index < kSamples; ++index)
            data[index] = 0.5f * static_cast<float>(std::sin(0.1 * (channel + 1) * index));
        clip.SetChannel(channel, data, kSamples, 0, 1, true);
    }
    return clip;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: MakeNetworkSeeds <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    CAudioData clip = MakeClip();
    MIDI::CBufferMIDITarget events(4);
    MIDI::CMIDIEvent event;
    event.SetTime(3.0);
    (void)events.ReceiveEvent(event);

    Mirren::Serialization::CMemDataObject record;
    std::vector<uint8_t> stream;
    bool isBuilt = BuildConnectMessage(record, "sender");
    // The image is taken before the next build, since the same record is filled again for each
    // message.
    AppendFrame(stream, Image(record));
    isBuilt = isBuilt && BuildPingMessage(record);
    AppendFrame(stream, Image(record));
    CStreamMessageFields fields;
    fields.client = "sender";
    fields.delayMs = 4.0;
    fields.audio = &clip;
    fields.midi = &events;
    isBuilt = isBuilt && BuildStreamMessage(record, fields);
    const std::vector<uint8_t> audioStream = Image(record);
    AppendFrame(stream, audioStream);

    DSP::WavpackStreamSingleFrameEncoder encoder(2);
    encoder.SetRate(48000.0, kSamples);
    encoder.Lossless(3);
    // Sized for the largest result before encoding, then shrunk to what Encode returns; an empty
    // block fails the build below.
    std::vector<uint8_t> block(encoder.MaxEncodedSize(kSamples));
    block.resize(encoder.Encode(clip, block.data(), block.size(), kSamples));
    CStreamMessageFields packed;
    packed.wavpack = block.data();
    packed.wavpackBytes = block.size();
    isBuilt = isBuilt && !block.empty() && BuildStreamMessage(record, packed);
    const std::vector<uint8_t> wavpackStream = Image(record);
    AppendFrame(stream, wavpackStream);

    // The folder must exist already, as fopen creates none. The chain stops at the first file that
    // fails, leaving those written before it.
    const bool isWritten = isBuilt && Write(folder + "/frames", 0, stream) &&
                           Write(folder + "/stream-audio", 1, audioStream) &&
                           Write(folder + "/stream-wavpack", 1, wavpackStream) &&
                           Write(folder + "/wavpack-block", 2, block);
    return isWritten ? 0 : 1;
}
