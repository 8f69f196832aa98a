// The drift of a sender's clock from the highest fill of each second over minutes.
#include "Mirren/Audio/IO/TCPIO/DriftEstimate.h"

#include <algorithm>
#include <cmath>

namespace Mirren::Audio::IO::TCPIO
{

void CDriftEstimate::Restart() noexcept
{
    const double held = drift;
    const double taken = corrected;
    Clear();
    drift = held;
    corrected = taken;
}

void CDriftEstimate::TakePull(double fill, int count, double sampleRate, double jumpSamples,
                              double correction) noexcept
{
    if (count <= 0 || !(sampleRate > 0.0) || !std::isfinite(fill) || !std::isfinite(correction))
        return;
    // The fill the sender's clock alone would have left: what the correction took away is
    // added back.
    const double uncorrected = fill + corrected;
    corrected += correction * count;
    if (settledSamples < kSettleSeconds * sampleRate)
    {
        settledSamples += count;
        return;
    }
    pointHighest = hasPointFill ? std::max(pointHighest, uncorrected) : uncorrected;
    hasPointFill = true;
    pointSamples += count;
    if (pointSamples >= kPointSeconds * sampleRate)
        ClosePoint(sampleRate, jumpSamples);
}

void CDriftEstimate::ClosePoint(double sampleRate, double jumpSamples) noexcept
{
    const double highest = pointHighest;
    const double length = pointSamples;
    pointSamples = 0.0;
    hasPointFill = false;
    if (pointCount > 0)
    {
        const double last = points[(first + pointCount - 1) % kMaxPoints];
        if (std::fabs(highest - last) > kMaxDrift * length + std::max(jumpSamples, 0.0))
        {
            // A jump of the buffer: a new line from here.
            pointCount = 0;
            first = 0;
        }
    }
    if (pointCount == 0)
        pointLength = length;
    if (pointCount == kMaxPoints)
    {
        first = (first + 1) % kMaxPoints;
        --pointCount;
    }
    points[(first + pointCount) % kMaxPoints] = highest;
    ++pointCount;
    if (pointCount >= kSettlePoints && pointLength > 0.0 && sampleRate > 0.0)
        drift = std::clamp(ComputeSlope() / pointLength, -kMaxDrift, kMaxDrift);
}

double CDriftEstimate::ComputeSlope() const noexcept
{
    // Least squares over the points at 0, 1, 2, ...: values taken from the first, so that fills
    // of any size keep their precision.
    const double origin = points[first];
    const double n = pointCount;
    const double meanX = (n - 1.0) * 0.5;
    double meanY = 0.0;
    for (int index = 0; index < pointCount; ++index)
        meanY += points[(first + index) % kMaxPoints] - origin;
    meanY /= n;
    double covariance = 0.0;
    double variance = 0.0;
    for (int index = 0; index < pointCount; ++index)
    {
        const double dx = index - meanX;
        covariance += dx * (points[(first + index) % kMaxPoints] - origin - meanY);
        variance += dx * dx;
    }
    return variance > 0.0 ? covariance / variance : 0.0;
}

} // namespace Mirren::Audio::IO::TCPIO
