// The hand-over between the recorder's audio thread and its file worker: a single-producer,
// single-consumer ring of blocks and take headers that never locks, waits or allocates, so that
// a block is never refused because the worker happens to be reading.
#pragma once

#include "Mirren/Audio/DSP/AudioStreams.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace Mirren::Audio::DSP::Filters
{

// Longest text of a take header, terminating NUL included.
inline constexpr int32_t kRecorderTextCapacity = 2048;

// What the worker needs to name a take's file, as the audio thread saw it when the take began.
struct CRecorderTakeHeader
{
    char directory[kRecorderTextCapacity] = {};
    char file[kRecorderTextCapacity] = {};
    char subFolder[kRecorderTextCapacity] = {};
    int32_t startOffset = 0;
    // The system clock's second (UTC) of the block that started the take: the file's name shows
    // when the take began, however long the worker took to reach it.
    int64_t startUtcSeconds = 0;
    // False when a text was too long for its buffer: the take then opens no file.
    bool isUsable = true;
};

// A block of interleaved frames with the take marks that come before its frames.
struct CRecorderBlock
{
    // The worker closes the current file before this block.
    static constexpr uint32_t kEndTake = 1;
    // The worker opens a new file (described by the next take header) before this block.
    static constexpr uint32_t kStartTake = 2;

    float* samples = nullptr;
    int32_t framesCount = 0;
    uint32_t flags = 0;
};

// The producer is one thread (the audio thread), the consumer one other (the worker); Setup runs
// while neither does.
class CRecorderQueue
{
public:
    // Not RT: room for blockCount blocks of blockFrames frames of channels channels, and for
    // headerCount take headers. Empties the queue.
    void Setup(int32_t channels, int32_t blockFrames, int32_t blockCount, int32_t headerCount);

    // RT, producer: room for one more block (and, when asked, one more header).
    [[nodiscard]] bool HasRoom(bool withHeader) const noexcept;
    // RT, producer: a new take header to fill, or null when full; published by PushBlock with
    // kStartTake.
    [[nodiscard]] CRecorderTakeHeader* GetFreeHeader() noexcept;
    // RT, producer: interleaves frames frames of inputs from offset (a missing or silent
    // channel gives zeros) into a block with flags. False, queuing nothing, when the queue is
    // full or frames exceeds the block size.
    [[nodiscard]] bool PushBlock(const IConstAudioStreams* inputs, int32_t offset, int32_t frames,
                                 uint32_t flags) noexcept;
    [[nodiscard]] int32_t GetBlockFrames() const noexcept { return blockFrames; }

    // Consumer: the oldest block, or null when empty; valid until PopBlock.
    [[nodiscard]] const CRecorderBlock* FrontBlock() const noexcept;
    void PopBlock() noexcept;
    // Consumer: the oldest unread header; call only for a block with kStartTake.
    [[nodiscard]] const CRecorderTakeHeader* FrontHeader() const noexcept;
    void PopHeader() noexcept;
    // Either side: whether every block pushed was popped.
    [[nodiscard]] bool IsEmpty() const noexcept;

private:
    // Left unwritten until a block is pushed into it: a recorder that never records costs no
    // resident pages, and a consumer reads only the frames a push wrote.
    std::unique_ptr<float[]> samples;
    std::vector<CRecorderBlock> blocks;
    std::vector<CRecorderTakeHeader> headers;
    int32_t channels = 0;
    int32_t blockFrames = 0;
    // Counters that only grow; a slot is the counter modulo the slot count.
    std::atomic<uint64_t> blocksPushed{0};
    std::atomic<uint64_t> blocksPopped{0};
    std::atomic<uint64_t> headersPushed{0};
    std::atomic<uint64_t> headersPopped{0};
};

} // namespace Mirren::Audio::DSP::Filters
