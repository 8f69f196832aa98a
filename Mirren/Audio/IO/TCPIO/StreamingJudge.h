// Whether a connection streams audio, judged by what it delivered lately: a sender streams while
// the audio it delivered covers at least half of the time it has streamed, up to the last two
// seconds. A sender whose track is silent still sends its blocks, silent ones, at the full rate
// and streams; a peer that only pings, or sends a block now and then, does not.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

namespace Mirren::Audio::IO::TCPIO
{

class CStreamingJudge
{
public:
    using Clock = std::chrono::steady_clock;

    // The time the judgement looks back over: the time after which a sender gives a write up.
    static constexpr Clock::duration kWindow = std::chrono::seconds(2);
    // The share of that time the audio must cover.
    static constexpr double kLeastShare = 0.5;
    // A stream whose first block came less than this ago is none yet: a block or two arriving
    // at once is not one.
    static constexpr Clock::duration kLeastSpan = std::chrono::milliseconds(40);
    // A block covers the time before its arrival, back to where the audio before it ended, but
    // never further back than this: blocks that come together after a short pause (a busy
    // machine, a link's resend) cover it, and a long block now and then, or a burst, covers no
    // more, whatever rate and length it claims.
    static constexpr Clock::duration kLongestReach = std::chrono::milliseconds(250);

    void Clear() noexcept;
    // A block of audio, silent or not, that lasts seconds and arrived at now.
    void Note(Clock::time_point now, double seconds) noexcept;
    [[nodiscard]] bool IsStreaming(Clock::time_point now) const noexcept;
    // Whether any audio came since the last Clear.
    [[nodiscard]] bool HasAudio() const noexcept { return firstAudio.has_value(); }

private:
    static constexpr int kSlots = 20;
    static constexpr Clock::duration kSlotLength = kWindow / kSlots;

    [[nodiscard]] static int64_t SlotOf(Clock::time_point time) noexcept;

    // The audio seconds that came in each of the last kSlots slots of kSlotLength, each slot
    // with the number of the slot of time it holds.
    std::array<double, kSlots> seconds{};
    std::array<int64_t, kSlots> slotNumbers{};
    std::optional<Clock::time_point> firstAudio;
    // Where the time the audio so far covers begins and ends.
    Clock::time_point streamStart;
    Clock::time_point coveredUntil;
};

} // namespace Mirren::Audio::IO::TCPIO
