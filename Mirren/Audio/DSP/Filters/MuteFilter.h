// Silence on every output: the mixer places one after every fader and bypasses it while the
// strip is not muted.
#pragma once

#include "Mirren/Audio/DSP/Filters/GainStageFilter.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"

#include <span>

namespace Mirren::Audio::DSP::Filters
{

// Clears every output stream for the block (a stream cleared over its whole length is only
// marked silent); the inputs are not read. Calls follow IFilter; one thread at a time.
class CMuteFilter : public CGainStageFilter
{
public:
    // Configurations k in / k out for k = 1 .. channelsCount.
    explicit CMuteFilter(int32_t channelsCount);
    CMuteFilter(const CMuteFilter& other) = default;
    CMuteFilter& operator=(const CMuteFilter&) = delete;
    ~CMuteFilter() override = default;

    [[nodiscard]] IFilter* Clone() const override { return new CMuteFilter(*this); }
    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override;
    [[nodiscard]] const IProcessInfo* GetProcessInfo() const noexcept override
    {
        return &processInfo;
    }
    // RT: silence on every output (see IGainStage).
    [[nodiscard]] bool GetSteadyAction(CGainStageAction& action,
                                       std::span<double> factors) const noexcept override;

protected:
    void ProcessBlock(const CProcessContext& context) noexcept override;

private:
    CProcessInfo processInfo;
};

} // namespace Mirren::Audio::DSP::Filters
