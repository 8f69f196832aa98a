// The running autocorrelation: smoothing, the per-sample update, normalisation, the peak search
// and its refinement.
#include "Mirren/Audio/DSP/Algorithm/Autocorrelation.h"

#include "Mirren/Audio/DSP/Algorithm/DenormalFlush.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Mirren::Audio::DSP::Algorithm
{
namespace
{

// The smoothing coefficient that lets a sum forget half a decade over length updates.
[[nodiscard]] double DecayOver(double length) noexcept
{
    // A length of 100 gives 10^(−0.005) ≈ 0.9886, and 100 such steps leave 10^(−0.5) ≈ 0.316 of a
    // sum.
    return std::pow(10.0, -0.5 / length);
}

} // namespace

void CAutocorrelationSettings::SetLagRange(int newMinLag, int newMaxLag, double threshold,
                                           double weight) noexcept
{
    // Lag 0 is the energy entry, so the scan has to start at 1 or above.
    minLag = std::max(newMinLag, 1);
    maxLag = newMaxLag;
    peakThreshold = threshold;
    // Weight 0 smooths over maxLag updates, weight 1 over minLag. The energy shares this
    // coefficient with the scanned lags, so both sides of the normalised ratio forget at the same
    // rate.
    const double coefficient = DecayOver(maxLag + weight * (minLag - maxLag));
    const int entries = static_cast<int>(smoothing.size());
    if (entries > 0)
        smoothing[0] = coefficient;
    for (int lag = minLag; lag < std::min(maxLag, entries); ++lag)
        smoothing[static_cast<size_t>(lag)] = coefficient;
}

void CAutocorrelationSettings::SetSmoothingLength(int length)
{
    length = std::max(length, 0);
    smoothing.assign(static_cast<size_t>(length), DecayOver(length));
}

void CAutocorrelationState::SetSize(int lags)
{
    lags = std::max(lags, 0);
    // A power of two lets a mask replace the modulo: 100 lags give 128 entries and mask 127. Zero
    // lags still give one entry, so AddSample has a slot to write.
    const auto historyLength = std::bit_ceil(static_cast<uint32_t>(lags) + 1u);
    history.assign(historyLength, 0.0);
    historyMask = static_cast<int>(historyLength) - 1;
    normalized.assign(static_cast<size_t>(lags), 0.0);
    lagSums.assign(static_cast<size_t>(lags), 0.0);
    writeIndex = 0;
}

void CAutocorrelationState::AddSample(const CAutocorrelationSettings& settings,
                                      double sample) noexcept
{
    writeIndex = (writeIndex + 1) & historyMask;
    history[static_cast<size_t>(writeIndex)] = sample;
    if (lagSums.empty())
        return;
    const double* smoothing = settings.smoothing.data();
    const double energy = sample * sample;
    // (s − p)·k + p equals k·s + (1 − k)·p, a running mean that moves towards the newest product.
    // The smoothing table must hold an entry for every lag updated here, as it is read unchecked.
    lagSums[0] = FlushDenormal((lagSums[0] - energy) * smoothing[0] + energy);
    const int end = std::min(settings.maxLag, static_cast<int>(lagSums.size()));
    for (int lag = settings.minLag; lag < end; ++lag)
    {
        const auto k = static_cast<size_t>(lag);
        // The mask also wraps negative indices: writeIndex 2, lag 5 and mask 7 give −3 & 7 = 5.
        const double product =
            history[static_cast<size_t>((writeIndex - lag) & historyMask)] * sample;
        lagSums[k] = FlushDenormal((lagSums[k] - product) * smoothing[k] + product);
    }
}

int CAutocorrelationState::Normalize(int start, int end) noexcept
{
    end = std::min(end, static_cast<int>(lagSums.size()));
    // Without energy there is nothing to divide by. Returning end leaves Detect an empty scan, so
    // the old normalised values are not read.
    if (lagSums.empty() || lagSums[0] == 0.0)
        return end;
    // Sums {4, 3, 1, −1, −2, 1, 3.6, 2} with start 1 and end 8: lags 1 and 2 are the lobe, 3 and 4
    // the region after it, and 5 is returned with values 0.25, 0.9 and 0.5 from there on.
    int lag = start;
    while (lag < end && lagSums[static_cast<size_t>(lag)] > 0.0)
        normalized[static_cast<size_t>(lag++)] = 0.0;
    while (lag < end && lagSums[static_cast<size_t>(lag)] <= 0.0)
        normalized[static_cast<size_t>(lag++)] = 0.0;
    const double energy = lagSums[0];
    for (int k = lag; k < end; ++k)
    {
        const double sum = lagSums[static_cast<size_t>(k)];
        normalized[static_cast<size_t>(k)] = sum > 0.0 ? sum / energy : 0.0;
    }
    return lag;
}

double CAutocorrelationState::Detect(const CAutocorrelationSettings& settings,
                                     double sample) noexcept
{
    AddSample(settings, sample);
    const int end = std::min(settings.maxLag, static_cast<int>(normalized.size()));
    const int start = Normalize(settings.minLag, end);
    double best = 0.0;
    int bestLag = 0;
    bool isAbove = false;
    for (int lag = start; lag < end; ++lag)
    {
        const double value = normalized[static_cast<size_t>(lag)];
        // Leaving at the end of the first region above the threshold keeps a stronger peak at a
        // multiple of the period from winning. With threshold 0.8 and the values 0.25, 0.9, 0.5 at
        // lags 5 to 7, the scan stops at 7 with bestLag 6.
        if (isAbove && value <= settings.peakThreshold)
            break;
        if (value > settings.peakThreshold)
            isAbove = true;
        if (value > best)
        {
            best = value;
            bestLag = lag;
        }
    }
    if (bestLag < 1)
        return 0.0;
    // Entries past the scanned lags are stale from a wider range: the refinement stays within
    // them, and a vertex that leaves them (the lag was no local maximum) is no period.
    const double lag = RefinePeak(bestLag, normalized.data(), end);
    // The negated form also rejects NaN, and the 0 that RefinePeak returns for a straight line
    // fails here too.
    if (!(lag >= 1.0 && lag < end))
        return 0.0;
    const auto whole = static_cast<int>(lag);
    // The confidence is interpolated linearly at the refined lag, so a vertex between two lags is
    // judged by both.
    double confidence = normalized[static_cast<size_t>(whole)];
    if (whole < end - 1)
    {
        const double next = normalized[static_cast<size_t>(whole) + 1];
        confidence += (next - confidence) * (lag - whole);
    }
    return confidence > kMinConfidence ? lag : 0.0;
}

void CAutocorrelationState::Reset() noexcept
{
    // Sizes and mask stay, so nothing is allocated and the state can run on at once.
    writeIndex = 0;
    std::fill(history.begin(), history.end(), 0.0);
    std::fill(normalized.begin(), normalized.end(), 0.0);
    std::fill(lagSums.begin(), lagSums.end(), 0.0);
}

double RefinePeak(int index, const double* values, int count) noexcept
{
    // A missing neighbour is marked by left or right being equal to index.
    const int left = index >= 1 ? index - 1 : index;
    const int right = index + 1 < count ? index + 1 : index;
    if (left == index)
        return values[index] <= values[right] ? index : right;
    if (right == index)
        return values[index] <= values[left] ? index : left;
    const double curvature = 2.0 * values[index] - values[right] - values[left];
    if (curvature == 0.0)
        return 0.0;
    // Values 0.25, 0.9, 0.5 around index 6 have curvature 1.05, so the vertex is 6 + 0.25 / 2.1 ≈
    // 6.12, pulled towards the larger neighbour.
    return index + (values[right] - values[left]) / (2.0 * curvature);
}

} // namespace Mirren::Audio::DSP::Algorithm
