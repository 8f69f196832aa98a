// The simplest gain stage of the built-in effects: one "Level" in percent, applied to every
// channel with a squared taper, so that the lower half of its travel covers the quiet range.
#pragma once

#include "Mirren/Audio/DSP/BaseCoreDSPFilter.h"
#include "Mirren/Audio/DSP/FilterChannelWorkArea.h"
#include "Mirren/Audio/DSP/FrameLoop.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/Audio/DSP/Filters/RampTerms.h"

#include <array>
#include <cstdint>

namespace Mirren::Audio::DSP::Filters
{

// Level / 100 is the amplitude before the taper; the samples are multiplied by its square. At
// exactly 100 % without a ramp the block is a stream copy. Calls follow IFilter; one thread at a
// time.
class CLevel : public CBaseCoreDSPFilter
{
public:
    // Inputs = outputs, 1 up to channelsCount.
    explicit CLevel(int32_t channelsCount = 2);
    CLevel(const CLevel& other) = default;
    CLevel& operator=(const CLevel&) = delete;
    ~CLevel() override = default;

    [[nodiscard]] IFilter* Clone() const override { return new CLevel(*this); }
    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override;
    [[nodiscard]] const IProcessInfo* GetProcessInfo() const noexcept override
    {
        return &processInfo;
    }

    // RT: a set holding exactly one parameter value sets the level; the gain follows it in
    // every case.
    void UpdateInputs(const IConstFilterProperties& inputs) noexcept override;

    // The factor applied to the samples.
    [[nodiscard]] double GetGain() const noexcept { return gain; }

protected:
    void Setup(const CFilterInitConfig& config, bool changed) override;
    void ProcessBlock(const CProcessContext& context) noexcept override;

private:
    friend class TFrameLoop<double>;

    // RT: a vector holding exactly one value sets record 0 (level) or record k (the increment
    // of order k) to that value / 100; any other vector leaves the record as it is.
    void ReadValues(const Containers::IConstValueVector<double>& values, int32_t record) noexcept;
    // RT: record order grows by record order + 1.
    void StepValues(int32_t order) noexcept;
    void Update() noexcept { gain = level * level; }

    // The frame loop's side (see TFrameLoop).
    void LoadRamps(const IConstVariations& variations) noexcept;
    void ProcessFrame(double* channels) noexcept;
    void AdvanceRamps(int32_t orders) noexcept;
    void UpdateCoefficients() noexcept { Update(); }

    CFilterChannelWorkArea area;
    CProcessInfo processInfo;
    // The amplitude (Level / 100) and its per-sample increments of orders 1 and 2.
    double level = 1.0;
    std::array<double, kMaxRampOrders> levelIncrements{};
    double gain = 1.0;
};

} // namespace Mirren::Audio::DSP::Filters
