// How a receive buffer that holds more than its target (a path that grew shorter, a link that
// caught up in a burst) brings its lag down without a gap: a few milliseconds at a time are left
// out where the sound after them continues the sound before them best, with a short crossfade.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Mirren::Audio::IO::TCPIO
{

// The consumer's plan, fed the fill of every pull: where the least fill over a window of
// kWindowSeconds stood above the target by more than a margin, that excess is left out, a splice
// of kShortestSeconds to kLongestSeconds at a time, never more than kShare of the sound played
// (a tenth: 250 ms come off in 2.5 s). RT: no allocation, used by one thread.
class CStoreLowering
{
public:
    static constexpr double kWindowSeconds = 0.25;
    static constexpr double kShare = 0.1;
    static constexpr double kShortestSeconds = 0.0025;
    static constexpr double kLongestSeconds = 0.010;
    // The crossfade at a splice, and the sound compared to choose it.
    static constexpr double kFadeSeconds = 0.0025;
    static constexpr double kCompareSeconds = 0.005;
    // Bounds of the search for a splice, which runs on the audio thread: beyond them it strides
    // over the splices and steps over the samples compared, and takes at most twice as many.
    static constexpr int kMostCandidates = 128;
    static constexpr int kMostCompared = 256;

    // RT: nothing planned (a start, a stop).
    void Clear() noexcept { *this = CStoreLowering(); }
    // RT: a pull of count samples at sampleRate that found fill samples due against target;
    // an excess up to margin is the link's jitter. Returns the most samples this pull may leave
    // out, 0 when it leaves none; at least the shortest splice otherwise.
    [[nodiscard]] int Plan(int fill, int target, int margin, int count, double sampleRate) noexcept;
    // RT: this pull left splice samples out.
    void Take(int splice) noexcept;

    // RT: of the splices from the shortest to most samples after read, the one whose sound
    // continues that at read best (the highest normalized correlation over kCompareSeconds,
    // summed over the first two of the channels' rings of mask + 1 samples each, one after the
    // other in samples); most where all are silent. The rings must hold kCompareSeconds beyond
    // read + most.
    [[nodiscard]] static int FindSplice(const float* samples, int channels, int mask, int64_t read,
                                        int most, double sampleRate) noexcept;
    // RT: the crossfade of a splice in pulls of count samples.
    [[nodiscard]] static int GetFade(int count, double sampleRate) noexcept;
    // RT: count samples of a ring from read into output (every increment floats), the first fade
    // of them crossfading into the sound splice samples later, which the rest play.
    static void WriteSpliced(const float* ring, int mask, int64_t read, int splice, int fade,
                             float* output, ptrdiff_t increment, int count) noexcept;

private:
    int excess = 0;
    // The window being gathered: its sound played and its least fill (less what was left out
    // in it since), and what this side may leave out now.
    double windowSamples = 0.0;
    int windowLeast = 0;
    double credit = 0.0;
};

} // namespace Mirren::Audio::IO::TCPIO
