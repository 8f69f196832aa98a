// The player's thread: the file's blocks fed to the instance and processed on the clock.
#include "tools/vst3-host/EditorPlayer.h"

#include "tools/vst3-host/AudioFiles.h"
#include "tools/vst3-host/HostedInstance.h"

#include <algorithm>
#include <chrono>
#include <system_error>

namespace Corvex::VST3Host
{
namespace
{
// RT: the block of the file from position, looped; a mono file feeds every channel.
void Feed(CHostedInstance& instance, const CInputFile& input, uint64_t position,
          Steinberg::int32 frames) noexcept
{
    for (Steinberg::int32 channel = 0; channel < instance.GetInputChannels(); ++channel)
    {
        float* target = instance.GetInput(channel);
        const unsigned source = std::min(static_cast<unsigned>(channel), input.channels - 1);
        for (Steinberg::int32 frame = 0; frame < frames; ++frame)
            target[frame] = input.GetSample(
                (position + static_cast<uint64_t>(frame)) % input.frameCount, source);
    }
}
} // namespace

bool CEditorPlayer::Start(CHostedInstance& instance, const CInputFile& input, int blockFrames)
{
    if (thread.joinable() || input.frameCount == 0 || input.channels == 0 || blockFrames < 1)
        return false;
    isStopping.store(false);
    playedBlocks = 0;
    try
    {
        thread = std::thread([this, &instance, &input, blockFrames]()
                             { Play(instance, input, blockFrames); });
    }
    catch (const std::system_error&)
    {
        return false;
    }
    return true;
}

std::uint64_t CEditorPlayer::Stop()
{
    if (!thread.joinable())
        return 0;
    isStopping.store(true);
    thread.join();
    return playedBlocks;
}

void CEditorPlayer::Play(CHostedInstance& instance, const CInputFile& input,
                         int blockFrames) noexcept
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const double sampleRate = input.sampleRate;
    uint64_t position = 0;
    while (!isStopping.load())
    {
        Feed(instance, input, position, blockFrames);
        instance.Process(blockFrames, static_cast<Steinberg::int64>(position));
        position += static_cast<uint64_t>(blockFrames);
        ++playedBlocks;
        // A block late on a busy machine is played at once: the clock, not the count, paces.
        std::this_thread::sleep_until(
            start + std::chrono::duration_cast<Clock::duration>(
                        std::chrono::duration<double>(static_cast<double>(position) / sampleRate)));
    }
}

} // namespace Corvex::VST3Host
