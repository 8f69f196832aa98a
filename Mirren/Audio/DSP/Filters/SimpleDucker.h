// The ducker of the dynamics family. Lowers a signal as its level rises past the threshold: with a
// ratio beyond 100 % a louder input comes out softer.
#pragma once

#include "Mirren/Audio/DSP/Filters/SimpleDynamics.h"

namespace Mirren::Audio::DSP::Filters
{

// "Threshold" -60 to 0 dB (default -60); "Ratio" 0 to 200 % (default 0): 0 % leaves the signal
// unchanged, 100 % holds every level above the threshold at the threshold, 200 % lowers the
// output by 1 dB for every dB the input rises above it.
// "Attack", "Release" and the output "GR" as CSimpleDynamics describes.
class CSimpleDucker : public CSimpleDynamics
{
public:
    struct Create
    {
        // Inputs = outputs; every channel is detected and scaled.
        int32_t channelsCount = 1;
    };

    explicit CSimpleDucker(const Create& create);
    // For Clone: configuration, settings, envelopes and the last gain.
    CSimpleDucker(const CSimpleDucker& other) = default;
    CSimpleDucker& operator=(const CSimpleDucker&) = delete;
    ~CSimpleDucker() override = default;

    [[nodiscard]] IFilter* Clone() const override { return new CSimpleDucker(*this); }
    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override;
};

} // namespace Mirren::Audio::DSP::Filters
