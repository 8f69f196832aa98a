// Feeds arbitrary bytes to the readers of peer input; the first byte picks the reader. Run with
// -fsanitize=fuzzer,address: any crash, leak or out-of-bounds access is a finding.
#include "Mirren/Audio/IO/AudioData.h"
#include "Mirren/Audio/IO/TCPIO/NetworkByteStream.h"
#include "Mirren/Audio/IO/TCPIO/NetworkFrame.h"
#include "Mirren/Audio/IO/TCPIO/NetworkMessages.h"
#include "Mirren/Audio/IO/TCPIO/WavpackStreamBaseEncoder.h"
#include "Mirren/Audio/MIDI/BufferMIDITarget.h"
#include "Mirren/Serialization/MemDataObject.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

using namespace Mirren::Audio::IO::TCPIO;

// Hands out the input in pieces whose sizes the input's own bytes choose.
class CFuzzStream : public INetworkByteStream
{
public:
    // Keeps the pointer without copying, so the bytes must outlive the stream; the fuzz entry
    // point reads its stream dry within the call that owns them.
    CFuzzStream(const uint8_t* data, size_t size) : data(data), size(size) {}

    ByteStreamStatus Read(void* buffer, size_t wanted, size_t& transferred) override
    {
        transferred = 0;
        if (offset >= size)
            return ByteStreamStatus::Closed;
        // The next unread byte sets the piece size and is still delivered as data: 130 gives 1 +
        // 130 % 64 = 3 bytes. The 1 keeps a piece from being empty, so the readers meet frames
        // split at any point and still get through the input.
        const size_t piece = 1 + data[offset] % 64;
        transferred = std::min({wanted, piece, size - offset});
        std::memcpy(buffer, data + offset, transferred);
        offset += transferred;
        return ByteStreamStatus::Done;
    }

    ByteStreamStatus Write(const void*, size_t, size_t& transferred) override
    {
        transferred = 0;
        return ByteStreamStatus::Failed;
    }

private:
    const uint8_t* data;
    size_t size;
    size_t offset = 0;
};

void ReadRecords(const uint8_t* data, size_t size)
{
    Mirren::Serialization::CMemDataObject record;
    uint64_t used = size;
    if (!record.ReadBinaryImage(data, used))
        return;
    // Every reader gets the same record, whatever type it claims to be, so each one also meets
    // fields meant for the others. Results are dropped because only a crash or a sanitizer report
    // counts here.
    CConnectMessage connect;
    (void)ReadConnectMessage(record, connect);
    CConnectReply connectReply;
    (void)ReadConnectReply(record, connectReply);
    CStreamReply streamReply;
    (void)ReadStreamReply(record, streamReply);
    (void)ReadMessageType(record);
    Mirren::Audio::MIDI::CBufferMIDITarget store(256);
    CStreamMessage message;
    std::vector<int32_t> scratch;
    (void)ReadStreamMessage(record, {2, 4096}, message, store, scratch);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An empty input has no byte to pick a reader with.
    if (size < 1)
        return 0;
    const uint8_t* rest = data + 1;
    const size_t restSize = size - 1;
    // A first byte of 4 gives 4 % 3 = 1, so the rest is read as a bare record without framing.
    switch (data[0] % 3)
    {
    case 0:
    {
        CFuzzStream stream(rest, restSize);
        std::vector<uint8_t> payload;
        // Goes on to the next frame until a read fails or a frame comes out empty, so one input
        // can carry several records.
        while (ReadNetworkFrame(stream, payload, 0) >= 0 && !payload.empty())
            ReadRecords(payload.data(), payload.size());
        break;
    }
    case 1:
        ReadRecords(rest, restSize);
        break;
    default:
    {
        std::vector<int32_t> scratch;
        (void)Mirren::Audio::DSP::WavpackStreamBaseEncoder::Decode(rest, restSize, scratch, 8192);
        break;
    }
    }
    return 0;
}
