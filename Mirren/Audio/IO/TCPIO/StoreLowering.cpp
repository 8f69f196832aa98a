// The plan that leaves a receive buffer's excess out a splice at a time, and the splice itself.
#include "Mirren/Audio/IO/TCPIO/StoreLowering.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Mirren::Audio::IO::TCPIO
{

namespace
{

[[nodiscard]] int SamplesOf(double seconds, double sampleRate) noexcept
{
    return std::max(static_cast<int>(std::lround(seconds * sampleRate)), 1);
}

} // namespace

int CStoreLowering::Plan(int fill, int target, int margin, int count, double sampleRate) noexcept
{
    if (count <= 0 || !(sampleRate > 0.0))
        return 0;
    windowLeast = windowSamples == 0.0 ? fill : std::min(windowLeast, fill);
    windowSamples += count;
    if (windowSamples >= kWindowSeconds * sampleRate)
    {
        // What the fill never went below, all the window long, is more than the link needs: a
        // lowering under way goes on down to the target, a new one begins only past the jitter.
        const int over = windowLeast - target;
        excess = excess > 0 || over > margin ? std::max(over, 0) : 0;
        windowSamples = 0.0;
    }
    const int shortest = SamplesOf(kShortestSeconds, sampleRate);
    const int longest = std::max(SamplesOf(kLongestSeconds, sampleRate), shortest);
    credit = std::min(credit + count * kShare, static_cast<double>(longest));
    // The splice and the sound it is chosen by must lie in what this pull finds buffered.
    const int room = fill - std::max(count, SamplesOf(kCompareSeconds, sampleRate));
    const int most = std::min({excess, longest, static_cast<int>(credit), room});
    return most >= shortest ? most : 0;
}

void CStoreLowering::Take(int splice) noexcept
{
    excess = std::max(excess - splice, 0);
    windowLeast -= splice;
    credit -= splice;
}

int CStoreLowering::GetFade(int count, double sampleRate) noexcept
{
    return std::min(SamplesOf(kFadeSeconds, sampleRate), std::max(count, 1));
}

int CStoreLowering::FindSplice(const float* samples, int channels, int mask, int64_t read, int most,
                               double sampleRate) noexcept
{
    const int shortest = std::min(SamplesOf(kShortestSeconds, sampleRate), most);
    const int compare = SamplesOf(kCompareSeconds, sampleRate);
    // The work on the audio thread stays bounded at any rate and channel count: the first two
    // channels, and whole strides over the splices and steps over the samples, which leave at
    // most twice kMostCandidates splices and twice kMostCompared samples of each.
    const int stride = std::max((most - shortest) / kMostCandidates, 1);
    const int step = std::max(compare / kMostCompared, 1);
    const int compared = std::min(channels, 2);
    const size_t length = static_cast<size_t>(mask) + 1;
    int best = most;
    double bestScore = -2.0;
    for (int splice = most; splice >= shortest; splice -= stride)
    {
        double product = 0.0;
        double before = 0.0;
        double after = 0.0;
        for (int channel = 0; channel < compared; ++channel)
        {
            const float* ring = samples + channel * length;
            for (int index = 0; index < compare; index += step)
            {
                const double a = ring[(read + index) & mask];
                const double b = ring[(read + splice + index) & mask];
                product += a * b;
                before += a * a;
                after += b * b;
            }
        }
        // Silence continues silence perfectly; the longest such splice goes first.
        const double energy = std::sqrt(before * after);
        const double score = energy > 0.0 ? product / energy : (before + after == 0.0 ? 1.0 : 0.0);
        if (score > bestScore)
        {
            bestScore = score;
            best = splice;
        }
    }
    return best;
}

void CStoreLowering::WriteSpliced(const float* ring, int mask, int64_t read, int splice, int fade,
                                  float* output, ptrdiff_t increment, int count) noexcept
{
    for (int sample = 0; sample < count; ++sample)
    {
        const float later = ring[(read + splice + sample) & mask];
        if (sample >= fade)
        {
            output[sample * increment] = later;
            continue;
        }
        // A raised cosine from the sound at read to the sound splice samples on.
        const double weight =
            0.5 - 0.5 * std::cos(std::numbers::pi * (sample + 0.5) / static_cast<double>(fade));
        const float earlier = ring[(read + sample) & mask];
        output[sample * increment] =
            static_cast<float>(earlier + (static_cast<double>(later) - earlier) * weight);
    }
}

} // namespace Mirren::Audio::IO::TCPIO
