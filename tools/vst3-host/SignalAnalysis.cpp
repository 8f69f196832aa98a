// The cross-correlation runs through the framework's real FFT, whose packed spectrum holds
// (Re X[k], -Im X[k]) in a[2k], a[2k + 1], with DC and Nyquist in a[0] and a[1].
#include "tools/vst3-host/SignalAnalysis.h"

#include "Mirren/Audio/DSP/Algorithm/FFT.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace Corvex::VST3Host
{
namespace
{
using Transform = Mirren::Audio::DSP::Algorithm::TFFT<double>;

bool IsSilent(std::span<const float> samples)
{
    return std::all_of(samples.begin(), samples.end(), [](float s) { return s == 0.0f; });
}

int TransformLengthFor(int64_t frames)
{
    int length = 2;
    while (length < frames)
        length *= 2;
    return length;
}

// a becomes conj(A) * B in the packed layout; both spectra of the same length.
void MultiplyConjugate(std::vector<double>& a, const std::vector<double>& b)
{
    a[0] *= b[0];
    a[1] *= b[1];
    for (size_t k = 2; k + 1 < a.size(); k += 2)
    {
        const double p = a[k];
        const double q = a[k + 1];
        const double s = b[k];
        const double t = b[k + 1];
        a[k] = p * s + q * t;
        a[k + 1] = p * t - q * s;
    }
}
} // namespace

std::optional<int64_t> FindLag(std::span<const float> reference, std::span<const float> output,
                               int64_t maxLag, int64_t minLag)
{
    const auto referenceFrames =
        std::min<int64_t>(static_cast<int64_t>(reference.size()), kMaxCorrelatedFrames);
    const auto outputFrames =
        std::min<int64_t>(static_cast<int64_t>(output.size()), kMaxCorrelatedFrames);
    reference = reference.first(static_cast<size_t>(referenceFrames));
    output = output.first(static_cast<size_t>(outputFrames));
    if (maxLag < minLag || IsSilent(reference) || IsSilent(output))
        return std::nullopt;
    // Room for every lag without the circular correlation wrapping one onto another.
    const int length = TransformLengthFor(referenceFrames + outputFrames);
    Transform transform;
    if (!transform.SetSize(length))
        return std::nullopt;
    std::vector<double> a(static_cast<size_t>(length), 0.0);
    std::vector<double> b(static_cast<size_t>(length), 0.0);
    std::copy(reference.begin(), reference.end(), a.begin());
    std::copy(output.begin(), output.end(), b.begin());
    transform.Forward(a.data());
    transform.Forward(b.data());
    MultiplyConjugate(a, b);
    transform.Inverse(a.data());
    // A negative lag's correlation lies at the end of the circular result.
    const auto at = [&a, length](int64_t lag)
    { return a[static_cast<size_t>(lag < 0 ? length + lag : lag)]; };
    const int64_t firstLag = std::max<int64_t>(minLag, 1 - referenceFrames);
    const int64_t lastLag = std::min<int64_t>(maxLag, outputFrames - 1);
    if (firstLag > lastLag)
        return std::nullopt;
    int64_t best = firstLag;
    for (int64_t lag = firstLag + 1; lag <= lastLag; ++lag)
    {
        if (at(lag) > at(best))
            best = lag;
    }
    return best;
}

float GetPeak(std::span<const float> samples) noexcept
{
    float peak = 0.0f;
    for (const float sample : samples)
        peak = std::max(peak, std::fabs(sample));
    return peak;
}

double ToDecibels(float peak) noexcept
{
    return peak > 0.0f ? 20.0 * std::log10(static_cast<double>(peak))
                       : -std::numeric_limits<double>::infinity();
}

} // namespace Corvex::VST3Host
