// A stand-in hosted plug-in for the mixer's macro tests: three parameters that record what a
// slot's owner sets on them, one moved along a square-law travel, one along its plain range and
// one for a user's gesture; it passes its audio through.
#pragma once

#include "Mirren/Audio/DSP/AudioProcessor.h"
#include "Mirren/Containers/Vector.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamPositionMapper.h"
#include "StandInPlugin.h"

#include <array>
#include <cmath>
#include <limits>

namespace PluginsFilters::Testing
{

// value = minimum + (maximum - minimum) x position², so a linear reading would show.
class CSquareLawMapper : public Mirren::DataModel::Objects::IParamPositionMapper
{
public:
    CSquareLawMapper(double minimum, double maximum) : minimum(minimum), maximum(maximum) {}
    [[nodiscard]] double ValueToPosition(double value) const override
    {
        return std::sqrt((value - minimum) / (maximum - minimum));
    }
    [[nodiscard]] double PositionToValue(double position) const override
    {
        return minimum + (maximum - minimum) * position * position;
    }
    [[nodiscard]] IParamPositionMapper* Clone() const override
    {
        return new CSquareLawMapper(minimum, maximum);
    }

private:
    double minimum;
    double maximum;
};

class CMacroTestProcessor : public CStandInProcessor
{
public:
    // "Drive" 0 to 10 on a square law, "Tilt" -20 to 20 linear, "Held" 0 to 1 linear.
    static constexpr int kDrive = 0;
    static constexpr int kTilt = 1;
    static constexpr int kHeld = 2;
    static constexpr int kParamsCount = 3;
    static constexpr const char* kProductName = "macro test";

    CMacroTestProcessor()
    {
        using namespace Mirren::DataModel::Objects;
        params[kDrive].GetWritableInfo() =
            CParamInfo(kParamTypeReal, 0.0, 10.0, 0.0, "Drive", nullptr, nullptr, nullptr,
                       new CSquareLawMapper(0.0, 10.0));
        params[kTilt].GetWritableInfo() = CParamInfo(kParamTypeReal, -20.0, 20.0, 0.0, "Tilt");
        params[kHeld].GetWritableInfo() = CParamInfo(kParamTypeReal, 0.0, 1.0, 0.0, "Held");
        received.fill(kUnset);
    }

    [[nodiscard]] Parameters* GetParameters() override { return &view; }
    // Recorded as given, so the test sees the value before any range limit.
    void SetInputParamValue(int index, double value) override
    {
        if (index < 0 || index >= kParamsCount)
            return;
        received[static_cast<size_t>(index)] = value;
        ++setCalls;
    }

    static constexpr double kUnset = std::numeric_limits<double>::quiet_NaN();
    std::array<Mirren::DataModel::Objects::CCaptureParam, kParamsCount> params;
    std::array<double, kParamsCount> received{};
    int setCalls = 0;

private:
    using Value =
        Mirren::DataModel::TICaptureObject<double, Mirren::DataModel::Objects::IConstParamInfo>;
    class CParamsView final : public Mirren::Containers::IVector<Value>
    {
    public:
        explicit CParamsView(CMacroTestProcessor& owner) : owner(owner) {}
        [[nodiscard]] int GetCount() const override { return kParamsCount; }
        [[nodiscard]] const Value& GetAt(int index) const override
        {
            return owner.params[static_cast<size_t>(index)];
        }
        [[nodiscard]] Value& GetAt(int index) override
        {
            return owner.params[static_cast<size_t>(index)];
        }

    private:
        CMacroTestProcessor& owner;
    };

    CParamsView view{*this};
};

// The slot value of the stand-in.
using CMacroTestPluginValue = TStandInPluginValue<CMacroTestProcessor>;

} // namespace PluginsFilters::Testing
