// A static transfer curve for wave shaping: three straight segments joined by rounded knees,
// evaluated for every sample by the wave shaper.
#pragma once

#include "Mirren/Math/Function.h"

namespace Mirren::Audio::DSP::Functions
{

// Through the origin with slope downRatio up to the lower breakpoint (xDown, yDown), then with
// midRatio up to the upper breakpoint (xUp, yUp), then with upRatio; each breakpoint is rounded
// over ± its knee width by a parabola that meets both lines with equal value and slope. Meant for
// x ≥ 0 (users mirror negative input); the default is the identity. Stored as the doubles
// "upKnee", "downKnee", "xUp", "yUp", "upRatio", "midRatio", "xDown", "yDown", "downRatio". One
// thread at a time.
class CWaveShapingFunction : public virtual Math::IFunction
{
public:
    static constexpr const char* kClassId = "{F85A01EE-14A2-433e-B0B0-1C0D7E087306}";
    static constexpr const char* kInterfaceId = kClassId;

    CWaveShapingFunction() = default;
    CWaveShapingFunction(const CWaveShapingFunction&) = default;
    CWaveShapingFunction& operator=(const CWaveShapingFunction&) = default;
    ~CWaveShapingFunction() override = default;

    // RT: the curve through (xLow, yLow) and (xHigh, yHigh), reaching yEnd at x = 1. A breakpoint
    // off the diagonal y = x has its x multiplied by xScale (the drive); breakpoints given in the
    // wrong order are swapped. softness (0 to 1) is the share of the room on each side of a
    // breakpoint that its knee spans, at most half the distance between the breakpoints.
    void SetCurve(double xLow, double yLow, double xHigh, double yHigh, double softness,
                  double xScale, double yEnd) noexcept;

    [[nodiscard]] double Evaluate(double x) const override;
    [[nodiscard]] Math::IFunction* Clone() const override;
    [[nodiscard]] const char* GetTypeId() const override { return kClassId; }
    // Writes all nine entries; true only when every write succeeded.
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // Reads all nine entries; a missing one keeps its value. The knee terms follow the ratios
    // read. True only when every entry was read.
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override;

    [[nodiscard]] double GetXDown() const noexcept { return xDown; }
    [[nodiscard]] double GetYDown() const noexcept { return yDown; }
    [[nodiscard]] double GetXUp() const noexcept { return xUp; }
    [[nodiscard]] double GetYUp() const noexcept { return yUp; }
    [[nodiscard]] double GetDownRatio() const noexcept { return downRatio; }
    [[nodiscard]] double GetMidRatio() const noexcept { return midRatio; }
    [[nodiscard]] double GetUpRatio() const noexcept { return upRatio; }
    [[nodiscard]] double GetUpKnee() const noexcept { return upKnee; }
    [[nodiscard]] double GetDownKnee() const noexcept { return downKnee; }

private:
    void UpdateKneeTerms() noexcept;

    double upKnee = 0.0;
    double downKnee = 0.0;
    double xUp = 1.0;
    double yUp = 1.0;
    double upRatio = 1.0;
    double midRatio = 1.0;
    double xDown = 1.0;
    double yDown = 0.0;
    double downRatio = 1.0;
    // Derived from the ratios: the parabola of each knee.
    double upKneeCurvature = 0.0;
    double upKneeSlope = 1.0;
    double downKneeCurvature = 0.0;
    double downKneeSlope = 1.0;
};

} // namespace Mirren::Audio::DSP::Functions
