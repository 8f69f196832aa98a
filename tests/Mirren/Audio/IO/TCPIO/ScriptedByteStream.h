// A byte stream that plays a script: reads hand out prepared bytes in pieces of a set size, with
// interruptions, timeouts or a close at chosen points; writes are recorded call by call.
#pragma once

#include "Mirren/Audio/IO/TCPIO/NetworkByteStream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

namespace Mirren::Audio::IO::TCPIO::Testing
{

class CScriptedByteStream : public INetworkByteStream
{
public:
    // Bytes the next reads hand out.
    void AddBytes(const std::vector<uint8_t>& bytes)
    {
        script.push_back({ByteStreamStatus::Done, bytes});
    }
    // One read (or write) that ends with status instead of moving bytes.
    void AddEvent(ByteStreamStatus status) { script.push_back({status, {}}); }

    // Reads and writes move at most this many bytes per call.
    size_t pieceBytes = SIZE_MAX;
    // Once the script is done, reads end with this.
    ByteStreamStatus endStatus = ByteStreamStatus::Closed;

    ByteStreamStatus Read(void* buffer, size_t size, size_t& transferred) override
    {
        transferred = 0;
        ++readCalls;
        if (script.empty())
            return endStatus;
        Step& step = script.front();
        if (step.status != ByteStreamStatus::Done)
        {
            const ByteStreamStatus status = step.status;
            script.pop_front();
            return status;
        }
        transferred = std::min({size, pieceBytes, step.bytes.size()});
        std::memcpy(buffer, step.bytes.data(), transferred);
        step.bytes.erase(step.bytes.begin(), step.bytes.begin() + transferred);
        if (step.bytes.empty())
            script.pop_front();
        return ByteStreamStatus::Done;
    }

    ByteStreamStatus Write(const void* data, size_t size, size_t& transferred) override
    {
        transferred = 0;
        writeCalls.push_back(size);
        if (!writeEvents.empty())
        {
            const ByteStreamStatus status = writeEvents.front();
            writeEvents.pop_front();
            if (status != ByteStreamStatus::Done)
                return status;
        }
        transferred = std::min(size, pieceBytes);
        const auto* bytes = static_cast<const uint8_t*>(data);
        written.insert(written.end(), bytes, bytes + transferred);
        return ByteStreamStatus::Done;
    }

    // A gathered write is one call, of both parts' length.
    ByteStreamStatus WriteGathered(const void* first, size_t firstSize, const void* second,
                                   size_t secondSize, size_t& transferred) override
    {
        gathered.assign(static_cast<const uint8_t*>(first),
                        static_cast<const uint8_t*>(first) + firstSize);
        if (secondSize > 0)
            gathered.insert(gathered.end(), static_cast<const uint8_t*>(second),
                            static_cast<const uint8_t*>(second) + secondSize);
        return Write(gathered.data(), gathered.size(), transferred);
    }

    // Bytes not yet read.
    size_t GetUnreadBytes() const
    {
        size_t count = 0;
        for (const Step& step : script)
            count += step.bytes.size();
        return count;
    }

    // Statuses the next writes return before moving bytes (Done: move bytes as usual).
    std::deque<ByteStreamStatus> writeEvents;
    std::vector<size_t> writeCalls;
    std::vector<uint8_t> written;
    int readCalls = 0;

private:
    std::vector<uint8_t> gathered;
    struct Step
    {
        ByteStreamStatus status;
        std::vector<uint8_t> bytes;
    };
    std::deque<Step> script;
};

// A frame header with the magic and any length.
inline std::vector<uint8_t> FrameHeader(uint64_t length, const char* magic = "Mncp")
{
    std::vector<uint8_t> header(magic, magic + 4);
    for (int index = 0; index < 8; ++index)
        header.push_back(static_cast<uint8_t>(length >> (8 * index)));
    return header;
}

} // namespace Mirren::Audio::IO::TCPIO::Testing
