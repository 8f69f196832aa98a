// The harmonizers' pitch detector: a running, exponentially smoothed autocorrelation of the
// decimated input over a range of lags, normalised by the energy, whose first strong peak past
// the lobe around lag 0 gives the period.
#pragma once

#include <vector>

namespace Mirren::Audio::DSP::Algorithm
{

// The lag range and smoothing, shared by every channel a detector serves.
class CAutocorrelationSettings
{
public:
    // RT: lags [max(minLag, 1), maxLag) are scanned and a peak counts above threshold; the energy
    // and those lags are smoothed with 10^(−0.5 / (maxLag + weight × (minLag − maxLag))). The
    // smoothing must already hold maxLag entries (SetSmoothingLength).
    void SetLagRange(int minLag, int maxLag, double threshold, double weight) noexcept;
    // Not RT: length entries of smoothing, each 10^(−0.5 / length).
    void SetSmoothingLength(int length);

    int minLag = 1;
    int maxLag = 0;
    double peakThreshold = 0.0;
    // Entry 0 for the energy, entry k for lag k.
    std::vector<double> smoothing;
};

// One channel's running sums. Sized off the audio thread, updated on it; one thread at a time.
class CAutocorrelationState
{
public:
    // The confidence a peak must exceed before its lag is used.
    static constexpr double kMinConfidence = 0.2;

    // Not RT: lags below lags, a history of the smallest power of two above lags, all cleared.
    void SetSize(int lags);
    // RT: the sample joins the history and every scanned lag's smoothed product.
    void AddSample(const CAutocorrelationSettings& settings, double sample) noexcept;
    // RT: lagSums[start, end) normalised by the energy, past the lobe around lag 0 and the
    // non-positive region after it (both written as 0); returns the first lag past them, or end
    // when there is no energy.
    int Normalize(int start, int end) noexcept;
    // RT: the sample added, then the period in decimated samples of the first region above the
    // threshold (or of the largest value when none exceeds it), refined between lags; 0 when the
    // confidence does not exceed kMinConfidence or the refined lag leaves [1, maxLag).
    [[nodiscard]] double Detect(const CAutocorrelationSettings& settings, double sample) noexcept;
    // RT: history, sums and normalised values to 0.
    void Reset() noexcept;

    int writeIndex = 0;
    int historyMask = 0;
    std::vector<double> history;
    std::vector<double> normalized;
    // Entry 0 the smoothed energy, entry k the smoothed product with the sample k steps back.
    std::vector<double> lagSums;
};

// RT: the vertex of the parabola through values[index − 1 .. index + 1]. At the first or last of
// count values there is no parabola: the result is index when its one neighbour is not smaller,
// else the neighbour's index. Three points on a line (no curvature) give 0.
[[nodiscard]] double RefinePeak(int index, const double* values, int count) noexcept;

} // namespace Mirren::Audio::DSP::Algorithm
