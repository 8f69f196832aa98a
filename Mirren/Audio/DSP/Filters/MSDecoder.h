// Mid and side back into left and right, the inverse of the M/S encoder.
#pragma once

#include "Mirren/Audio/DSP/BaseCoreDSPFilter.h"
#include "Mirren/Audio/DSP/FilterChannelWorkArea.h"
#include "Mirren/Audio/DSP/FrameLoop.h"

#include <cstdint>

namespace Mirren::Audio::DSP::Filters
{

// Turns mid (channel 0) and side (channel 1) back into left = M − S and right = M + S, the inverse
// of CMSEncoder. No parameters and no state; exactly 2 inputs and 2 outputs ("Stereo"). A block
// with fewer streams writes nothing. Calls follow IFilter; one thread at a time.
class CMSDecoder : public CBaseCoreDSPFilter
{
public:
    CMSDecoder();
    // For Clone: the work area.
    CMSDecoder(const CMSDecoder& other) = default;
    CMSDecoder& operator=(const CMSDecoder&) = delete;
    ~CMSDecoder() override = default;

    [[nodiscard]] IFilter* Clone() const override { return new CMSDecoder(*this); }
    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override;
    // One configuration shared by every instance: 2 in / 2 out.
    [[nodiscard]] const IProcessInfo* GetProcessInfo() const noexcept override;

protected:
    void ProcessBlock(const CProcessContext& context) noexcept override;

private:
    friend class TFrameLoop<float>;

    // The frame loop's side (see TFrameLoop): nothing ramps.
    void LoadRamps(const IConstVariations&) noexcept {}
    // RT: mid and side (channels 0 and 1) back into left and right, in single precision.
    void ProcessFrame(float* channels) noexcept;
    void AdvanceRamps(int32_t) noexcept {}
    void UpdateCoefficients() noexcept {}

    CFilterChannelWorkArea area;
};

} // namespace Mirren::Audio::DSP::Filters
