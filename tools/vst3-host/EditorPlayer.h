// The editor command's --play: a thread of the host's that plays a file through the instance in
// blocks paced in real time, as a host's audio thread does while its user has the editor open.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace Corvex::VST3Host
{

class CHostedInstance;
struct CInputFile;

// The host's thread starts and stops the player; in between, the instance's Process runs on the
// player's thread alone. The instance and the file are borrowed until Stop.
class CEditorPlayer
{
public:
    CEditorPlayer() = default;
    CEditorPlayer(const CEditorPlayer&) = delete;
    CEditorPlayer& operator=(const CEditorPlayer&) = delete;
    ~CEditorPlayer() { Stop(); }

    // Not RT: plays input from its start, looped, in blocks of blockFrames paced by its sample
    // rate, through instance, which is started for blocks of that length at that rate. False
    // when already playing, when input holds no frame or when the thread cannot start.
    [[nodiscard]] bool Start(CHostedInstance& instance, const CInputFile& input,
                             int blockFrames);
    // Not RT: ends the playing between two blocks and waits for the thread to end. Returns the
    // blocks it played; 0 when it was not playing.
    std::uint64_t Stop();

private:
    void Play(CHostedInstance& instance, const CInputFile& input, int blockFrames) noexcept;

    std::thread thread;
    std::atomic<bool> isStopping{false};
    // Written by the player's thread, read once it has ended.
    std::uint64_t playedBlocks = 0;
};

} // namespace Corvex::VST3Host
