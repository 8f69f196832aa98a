// The compressor of the dynamics family. Reduces levels above the threshold by a ratio; the built-
// in package adds a make-up gain in a chain.
#pragma once

#include "Mirren/Audio/DSP/Filters/SimpleDynamics.h"

namespace Mirren::Audio::DSP::Filters
{

// "Threshold" -60 to 0 dB (default 0); "Ratio" the slope r = 1/R of a ratio R:1, 0 to 1
// (default 1, "1:1"), shown as "4.00:1" for 0.25 and "oo:1" for 0, its travel running from 1
// down to 0. A level L above the threshold T comes out at T + r·(L - T) once settled.
// "Attack", "Release" and the output "GR" as CSimpleDynamics describes.
class CSimpleCompressor : public CSimpleDynamics
{
public:
    struct Create
    {
        // Inputs = outputs; every channel is detected and scaled.
        int32_t channelsCount = 1;
    };

    explicit CSimpleCompressor(const Create& create);
    // For Clone: configuration, settings, envelopes and the last gain.
    CSimpleCompressor(const CSimpleCompressor& other) = default;
    CSimpleCompressor& operator=(const CSimpleCompressor&) = delete;
    ~CSimpleCompressor() override = default;

    [[nodiscard]] IFilter* Clone() const override { return new CSimpleCompressor(*this); }
    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override;
};

} // namespace Mirren::Audio::DSP::Filters
