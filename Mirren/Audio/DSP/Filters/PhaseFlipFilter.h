// The polarity inversion of a strip: every sample negated, exactly, by its sign bit.
#pragma once

#include "Mirren/Audio/DSP/BaseCoreDSPFilter.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"

namespace Mirren::Audio::DSP::Filters
{

// Copies the inputs to the outputs (further outputs take the last input; a silent input gives
// a silent output) and flips the sign bit of every output sample (+0 becomes -0); a silent
// output stays silent. Calls follow IFilter; one thread at a time.
class CPhaseFlipFilter : public CBaseCoreDSPFilter
{
public:
    // Configurations k in / k out for k = 1 .. channelsCount.
    explicit CPhaseFlipFilter(int32_t channelsCount);
    CPhaseFlipFilter(const CPhaseFlipFilter& other) = default;
    CPhaseFlipFilter& operator=(const CPhaseFlipFilter&) = delete;
    ~CPhaseFlipFilter() override = default;

    [[nodiscard]] IFilter* Clone() const override { return new CPhaseFlipFilter(*this); }
    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override;
    [[nodiscard]] const IProcessInfo* GetProcessInfo() const noexcept override
    {
        return &processInfo;
    }

protected:
    void ProcessBlock(const CProcessContext& context) noexcept override;

private:
    CProcessInfo processInfo;
};

} // namespace Mirren::Audio::DSP::Filters
