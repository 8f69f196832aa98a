// The frame of the stateless two-channel effects that turn one stereo pair into another, such as
// the M/S encoder and decoder: each supplies only its arithmetic on the pair.
#pragma once

#include "Mirren/Audio/DSP/BaseCoreDSPFilter.h"
#include "Mirren/Audio/DSP/FilterChannelWorkArea.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/FrameLoop.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/Audio/DSP/Filters/EffectProductInfo.h"

#include <cstdint>

namespace Mirren::Audio::DSP::Filters
{

// Derived provides kProductName, the name it is offered under (version "1"), and, RT and
// noexcept, void ProcessFrame(float* channels): the pair (channels 0 and 1) in place, in single
// precision. No parameters and no state; exactly 2 inputs and 2
// outputs ("Stereo"). A block with fewer streams writes nothing. Calls follow IFilter; one thread
// at a time.
template<class Derived>
class TStereoFrameFilter : public CBaseCoreDSPFilter
{
public:
    TStereoFrameFilter() { area.ConstructFilterChannelArrays<float>({2, 2, 0}); }
    // For Clone: the work area.
    TStereoFrameFilter(const TStereoFrameFilter& other) = default;
    TStereoFrameFilter& operator=(const TStereoFrameFilter&) = delete;
    ~TStereoFrameFilter() override = default;

    // A copy through Derived's copy constructor.
    [[nodiscard]] IFilter* Clone() const override
    {
        return new Derived(static_cast<const Derived&>(*this));
    }
    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override
    {
        static const CFilterProductInfo info(kEffectVendor, Derived::kProductName, "1",
                                             kEffectCopyright, "", kEffectCategory);
        return &info;
    }
    // One configuration shared by every instance: 2 in / 2 out.
    [[nodiscard]] const IProcessInfo* GetProcessInfo() const noexcept override
    {
        static const CIOConfiguration stereo(2, 2, "Stereo");
        static const CProcessInfo info(1, &stereo, 0);
        return &info;
    }

protected:
    void ProcessBlock(const CProcessContext& context) noexcept override
    {
        TFrameLoop<float>::ProcessFrames(*this, area, context, static_cast<Derived&>(*this));
    }

private:
    friend class TFrameLoop<float>;

    // The frame loop's side (see TFrameLoop): nothing ramps.
    void LoadRamps(const IConstVariations&) noexcept {}
    void AdvanceRamps(int32_t) noexcept {}
    void UpdateCoefficients() noexcept {}

    CFilterChannelWorkArea area;
};

} // namespace Mirren::Audio::DSP::Filters
