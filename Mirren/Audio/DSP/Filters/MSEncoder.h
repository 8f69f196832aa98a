// Left and right into mid and side, so that an effect placed after it works on the centre and the
// width of a stereo signal.
#pragma once

#include "Mirren/Audio/DSP/BaseCoreDSPFilter.h"
#include "Mirren/Audio/DSP/FilterChannelWorkArea.h"
#include "Mirren/Audio/DSP/FrameLoop.h"

#include <cstdint>

namespace Mirren::Audio::DSP::Filters
{

// Turns left (channel 0) and right (channel 1) into mid = (L + R) / 2 and side = (R − L) / 2;
// CMSDecoder undoes it. Placed around another effect, they let it work on mid and side. No
// parameters and no state; exactly 2 inputs and 2 outputs ("Stereo"). A block with fewer streams
// writes nothing. Calls follow IFilter; one thread at a time.
class CMSEncoder : public CBaseCoreDSPFilter
{
public:
    CMSEncoder();
    // For Clone: the work area.
    CMSEncoder(const CMSEncoder& other) = default;
    CMSEncoder& operator=(const CMSEncoder&) = delete;
    ~CMSEncoder() override = default;

    [[nodiscard]] IFilter* Clone() const override { return new CMSEncoder(*this); }
    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override;
    // One configuration shared by every instance: 2 in / 2 out.
    [[nodiscard]] const IProcessInfo* GetProcessInfo() const noexcept override;

protected:
    void ProcessBlock(const CProcessContext& context) noexcept override;

private:
    friend class TFrameLoop<float>;

    // The frame loop's side (see TFrameLoop): nothing ramps.
    void LoadRamps(const IConstVariations&) noexcept {}
    // RT: left and right (channels 0 and 1) into mid and side, in single precision.
    void ProcessFrame(float* channels) noexcept;
    void AdvanceRamps(int32_t) noexcept {}
    void UpdateCoefficients() noexcept {}

    CFilterChannelWorkArea area;
};

} // namespace Mirren::Audio::DSP::Filters
