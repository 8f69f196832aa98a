// How fast each of a core filter's input parameters may move while audio runs: the per-sample
// rise and fall limits that the ramps of a block are held to, built from the parameters'
// "max_slope" and "min_slope" metadata (value units per second) for one sample rate.
#pragma once

#include "Mirren/Audio/DSP/ParamsValues.h"
#include "Mirren/Containers/Vector.h"

namespace Mirren::DataModel::Objects
{
class IConstParamInfo;
}

namespace Mirren::Audio::Plugin
{

// An entry of 0 means no limit in its direction. Built on the set-up thread while no block
// runs; read by the audio thread.
class CParamSlopeLimits
{
public:
    using IConstParamInfos = Containers::IConstVector<DataModel::Objects::IConstParamInfo>;

    // Not RT. One entry per parameter, all 0 (no limit) until Build.
    explicit CParamSlopeLimits(int paramsCount);
    CParamSlopeLimits(const CParamSlopeLimits&) = delete;
    CParamSlopeLimits& operator=(const CParamSlopeLimits&) = delete;

    // Not RT (reads metadata). "max_slope" s bounds rises to s / sampleRate per sample and, when
    // "min_slope" is absent, falls likewise; "min_slope" m (negative) bounds falls to
    // |m| / sampleRate. A sample rate of 0 or less leaves the tables as they are. The type of
    // the parameter plays no part.
    void Build(const IConstParamInfos& params, double sampleRate);

    // Per-sample limits as positive magnitudes, the form the ramp computation takes.
    [[nodiscard]] const DSP::CParamsValues& GetMaximumRise() const noexcept { return rise; }
    [[nodiscard]] const DSP::CParamsValues& GetMaximumFall() const noexcept { return fall; }

private:
    DSP::CParamsValues rise;
    DSP::CParamsValues fall;
};

} // namespace Mirren::Audio::Plugin
