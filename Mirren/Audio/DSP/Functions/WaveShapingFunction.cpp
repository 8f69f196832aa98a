// The three-segment transfer curve, its stored entries and its registration by class id.
#include "Mirren/Audio/DSP/Functions/WaveShapingFunction.h"

#include "Mirren/Runtime/StaticFactory.h"
#include "Mirren/Serialization/DataStream.h"

#include <utility>

namespace Mirren::Audio::DSP::Functions
{

namespace
{

// Reads name into value; a missing entry leaves value as it is.
[[nodiscard]] bool ReadInto(Serialization::IReadDataStream& stream, const char* name, double& value)
{
    // The stream reads into a local, so value is assigned only after a successful read, whatever a
    // failed ReadDouble does to its argument.
    double read = 0.0;
    if (!stream.ReadDouble(name, read))
        return false;
    value = read;
    return true;
}

} // namespace

void CWaveShapingFunction::SetCurve(double xLow, double yLow, double xHigh, double yHigh,
                                    double softness, double xScale, double yEnd) noexcept
{
    // A breakpoint on the diagonal stays where it is whatever the drive.
    xDown = xLow != yLow ? xLow * xScale : xLow;
    yDown = yLow;
    xUp = xHigh != yHigh ? xHigh * xScale : xHigh;
    yUp = yHigh;
    // Drive can move one breakpoint past the other: low (0.4, 0.2) with xScale 1.5 moves to x =
    // 0.6, beyond a high (0.5, 0.5) that stays on the diagonal. The pairs then trade places, which
    // keeps half below from being negative.
    if (!(xUp >= xDown))
    {
        std::swap(xUp, xDown);
        std::swap(yUp, yDown);
    }
    // A lower breakpoint at x = 0 has no segment below it; slope 1 avoids the division by zero.
    downRatio = xDown != 0.0 ? yDown / xDown : 1.0;
    midRatio = xUp != xDown ? (yUp - yDown) / (xUp - xDown) : 1.0;
    upRatio = xHigh != 1.0 ? (yEnd - yUp) / (1.0 - xUp) : midRatio;
    const double half = (xUp - xDown) / 2.0;
    // With breakpoints at x = 0.25 and 0.75 and softness 0.5, upKnee is 0.25 · 0.5 = 0.125, under
    // the cap half = 0.25. The cap lets the two knees touch midway but not overlap.
    upKnee = (1.0 - xUp) * softness;
    if (half < upKnee)
        upKnee = half;
    downKnee = xDown * softness;
    if (half < downKnee)
        downKnee = half;
    // Comes last because the parabolas are built from the three ratios set above.
    UpdateKneeTerms();
}

void CWaveShapingFunction::UpdateKneeTerms() noexcept
{
    // At u = ±upKnee the parabola gives 2 · upKnee · curvature ± upKnee · slope, which is upKnee ·
    // upRatio on the right and −upKnee · midRatio on the left, the values of the two lines. With
    // ratios 0.75 and 2 the curvature is 0.3125 and the slope 1.375.
    upKneeCurvature = (upRatio - midRatio) / 4.0;
    upKneeSlope = (upRatio + midRatio) / 2.0;
    downKneeCurvature = (midRatio - downRatio) / 4.0;
    downKneeSlope = (downRatio + midRatio) / 2.0;
}

double CWaveShapingFunction::Evaluate(double x) const
{
    // The order matters: a knee of width 0 is never reached, since u ≥ 0 (v ≥ 0) took the
    // branch before it, so its division never runs.
    const double u = x - xUp;
    const double v = x - xDown;
    if (u >= upKnee)
        return yUp + u * upRatio;
    if (u >= -upKnee)
        return yUp + (u * u / upKnee + upKnee) * upKneeCurvature + u * upKneeSlope;
    if (v >= downKnee)
        return yDown + v * midRatio;
    if (v >= -downKnee)
        return yDown + (v * v / downKnee + downKnee) * downKneeCurvature + v * downKneeSlope;
    // Below the lower knee the line runs through the origin, and negative x continues on it.
    return x * downRatio;
}

Math::IFunction* CWaveShapingFunction::Clone() const
{
    return new CWaveShapingFunction(*this);
}

bool CWaveShapingFunction::Serialize(Serialization::IWriteDataStream& stream) const
{
    bool isComplete = stream.WriteDouble("upKnee", upKnee);
    // The write stands left of && so that it still runs after an earlier one failed.
    isComplete = stream.WriteDouble("downKnee", downKnee) && isComplete;
    isComplete = stream.WriteDouble("xUp", xUp) && isComplete;
    isComplete = stream.WriteDouble("yUp", yUp) && isComplete;
    isComplete = stream.WriteDouble("upRatio", upRatio) && isComplete;
    isComplete = stream.WriteDouble("midRatio", midRatio) && isComplete;
    isComplete = stream.WriteDouble("xDown", xDown) && isComplete;
    isComplete = stream.WriteDouble("yDown", yDown) && isComplete;
    isComplete = stream.WriteDouble("downRatio", downRatio) && isComplete;
    return isComplete;
}

bool CWaveShapingFunction::DeSerialize(Serialization::IReadDataStream& stream)
{
    bool isComplete = ReadInto(stream, "upKnee", upKnee);
    isComplete = ReadInto(stream, "downKnee", downKnee) && isComplete;
    isComplete = ReadInto(stream, "xUp", xUp) && isComplete;
    isComplete = ReadInto(stream, "yUp", yUp) && isComplete;
    isComplete = ReadInto(stream, "upRatio", upRatio) && isComplete;
    isComplete = ReadInto(stream, "midRatio", midRatio) && isComplete;
    isComplete = ReadInto(stream, "xDown", xDown) && isComplete;
    isComplete = ReadInto(stream, "yDown", yDown) && isComplete;
    isComplete = ReadInto(stream, "downRatio", downRatio) && isComplete;
    // The knee terms are not stored, so they are rebuilt even after a partial read; otherwise
    // Evaluate would join new ratios with old parabolas.
    UpdateKneeTerms();
    return isComplete;
}

} // namespace Mirren::Audio::DSP::Functions

MIRREN_REGISTER_CLASS(Mirren::Audio::DSP::Functions::CWaveShapingFunction,
                      Mirren::Audio::DSP::Functions::CWaveShapingFunction);
MIRREN_REGISTER_CLASS(Mirren::Audio::DSP::Functions::CWaveShapingFunction, Mirren::Math::IFunction);
