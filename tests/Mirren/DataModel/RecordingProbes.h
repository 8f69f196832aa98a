// Test doubles for the values recorded over time: the two recorders behind one face for tests
// that hold for both, and a straight-line curve.
#pragma once

#include "TimeLinkProbes.h"

#include "Mirren/DataModel/CaptureCurve.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/CaptureSurfaceFromCurveOverTime.h"
#include "Mirren/DataModel/CurveFromParamOverTime.h"
#include "Mirren/Math/ConstantFunction.h"
#include "Mirren/Math/SweptCurvesFunction.h"
#include "Mirren/Math/SweptValues.h"

#include <cstdint>

namespace Mirren::DataModel::Testing
{

// y = slope * x.
class CSlopeFunction final : public virtual Math::IFunction
{
public:
    explicit CSlopeFunction(double slope) : slope(slope) {}

    [[nodiscard]] double Evaluate(double x) const override { return slope * x; }
    [[nodiscard]] Math::IFunction* Clone() const override { return new CSlopeFunction(slope); }
    [[nodiscard]] const char* GetTypeId() const override
    {
        return "{3C8E1F0A-6B2D-4E57-9A14-7D0C5B9E2F31}";
    }
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream&) const override { return true; }
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream&) override { return true; }

private:
    double slope;
};

// The parameter recorder with a parameter as input; a level is the parameter's value and reads
// back as the curve at a time.
struct SCurveRecorderKind
{
    using Recorder = Objects::CCurveFromParamOverTime;
    using Input = Objects::CCaptureParam;
    using Sweep = Math::CSweptValues;
    static constexpr int kDefaultRefreshTimeMs = 50;
    // 10 s of samples every 50 ms, rounded up to a power of two.
    static constexpr int32_t kDefaultCapacity = 256;

    static void SetLevel(Input& input, double level) { input.SetValue(level); }
    // What the recording gives where no samples answer.
    static void SetInputDefault(Input& input, double level)
    {
        input.GetWritableInfo().SetDefault(level);
    }
    [[nodiscard]] static double Read(const Recorder& recorder, double timeSeconds)
    {
        return recorder.GetValue().Evaluate(timeSeconds);
    }
    [[nodiscard]] static const Sweep& GetSweep(const Recorder& recorder)
    {
        return dynamic_cast<const Sweep&>(recorder.GetValue());
    }
    [[nodiscard]] static const Objects::IConstParamInfo& GetTimeAxis(const Recorder& recorder)
    {
        return recorder.GetInfo().GetInputInfo();
    }
    // A range wide enough for every level the tests record.
    static void SetUpInput(Input& input) { SetUpParam(input, -1000.0, 1000.0, 0.0); }
};

// The curve recorder with a curve as input; a level is a flat curve and reads back as the
// surface at a time, anywhere along y.
struct SSurfaceRecorderKind
{
    using Recorder = Objects::CCaptureSurfaceFromCurveOverTime;
    using Input = Objects::CCaptureCurve;
    using Sweep = Math::CSweptCurvesFunction;
    static constexpr int kDefaultRefreshTimeMs = 100;
    // 10 s of curves every 100 ms, rounded up to a power of two.
    static constexpr int32_t kDefaultCapacity = 128;

    static void SetLevel(Input& input, double level)
    {
        const Math::CConstantFunction curve(level);
        input.SetValue(curve);
    }
    // What the recording gives where no curves answer: the value axis's default.
    static void SetInputDefault(Input& input, double level)
    {
        Objects::CParamInfo valueAxis(input.GetInfo().GetValueInfo());
        valueAxis.SetDefault(level);
        input.GetWritableInfo().SetValueInfo(valueAxis);
    }
    [[nodiscard]] static double Read(const Recorder& recorder, double timeSeconds)
    {
        return recorder.GetValue().Evaluate(timeSeconds, 0.5);
    }
    [[nodiscard]] static const Sweep& GetSweep(const Recorder& recorder)
    {
        return dynamic_cast<const Sweep&>(recorder.GetValue());
    }
    [[nodiscard]] static const Objects::IConstParamInfo& GetTimeAxis(const Recorder& recorder)
    {
        return recorder.GetInfo().GetXInfo();
    }
    static void SetUpInput(Input&) {}
};

} // namespace Mirren::DataModel::Testing
