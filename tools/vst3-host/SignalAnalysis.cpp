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

// The cross-correlation of output against reference at every lag of [firstLag, firstLag +
// values.size()); none when either signal is silent or no lag is in range.
struct CCorrelation
{
    int64_t firstLag = 0;
    std::vector<double> values;

    [[nodiscard]] double At(int64_t lag) const { return values[static_cast<size_t>(lag - firstLag)]; }
    [[nodiscard]] int64_t GetLastLag() const
    {
        return firstLag + static_cast<int64_t>(values.size()) - 1;
    }
    [[nodiscard]] int64_t FindBestLag() const
    {
        const auto best = std::max_element(values.begin(), values.end());
        return firstLag + static_cast<int64_t>(best - values.begin());
    }
};

std::optional<CCorrelation> Correlate(std::span<const float> reference,
                                      std::span<const float> output, int64_t maxLag,
                                      int64_t minLag)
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
    const int64_t firstLag = std::max<int64_t>(minLag, 1 - referenceFrames);
    const int64_t lastLag = std::min<int64_t>(maxLag, outputFrames - 1);
    if (firstLag > lastLag)
        return std::nullopt;
    CCorrelation correlation;
    correlation.firstLag = firstLag;
    correlation.values.reserve(static_cast<size_t>(lastLag - firstLag + 1));
    // A negative lag's correlation lies at the end of the circular result.
    for (int64_t lag = firstLag; lag <= lastLag; ++lag)
        correlation.values.push_back(a[static_cast<size_t>(lag < 0 ? length + lag : lag)]);
    return correlation;
}
} // namespace

std::optional<int64_t> FindLag(std::span<const float> reference, std::span<const float> output,
                               int64_t maxLag, int64_t minLag)
{
    const std::optional<CCorrelation> correlation = Correlate(reference, output, maxLag, minLag);
    if (!correlation)
        return std::nullopt;
    return correlation->FindBestLag();
}

std::optional<int64_t> FindLagNear(std::span<const float> reference,
                                   std::span<const float> output, int64_t maxLag,
                                   int64_t expectedLag, int64_t minLag)
{
    const std::optional<CCorrelation> correlation = Correlate(reference, output, maxLag, minLag);
    if (!correlation)
        return std::nullopt;
    const int64_t best = correlation->FindBestLag();
    if (expectedLag < correlation->firstLag || expectedLag > correlation->GetLastLag())
        return best;
    const double expected = correlation->At(expectedLag);
    // A peak: no higher than either neighbour inside the range.
    const bool isPeak =
        (expectedLag == correlation->firstLag || correlation->At(expectedLag - 1) <= expected) &&
        (expectedLag == correlation->GetLastLag() || correlation->At(expectedLag + 1) <= expected);
    return isPeak && expected >= kEqualPeakShare * correlation->At(best) ? expectedLag : best;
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
