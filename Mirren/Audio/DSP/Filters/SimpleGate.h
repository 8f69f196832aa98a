// The gate of the dynamics family. Expands levels below the threshold downwards, down to silence
// for a silent input.
#pragma once

#include "Mirren/Audio/DSP/Filters/SimpleDynamics.h"

namespace Mirren::Audio::DSP::Filters
{

// "Threshold" -80 to 0 dB (default -60); "Ratio" R from 1 to 30 (default 1, no expansion), shown
// as "1:2.0" for 2. A level L below the threshold T comes out at T + R·(L - T) once settled;
// levels at or above it pass.
// "Attack", "Release" and the output "GR" as CSimpleDynamics describes.
class CSimpleGate : public CSimpleDynamics
{
public:
    struct Create
    {
        // Inputs = outputs; every channel is detected and scaled.
        int32_t channelsCount = 1;
    };

    explicit CSimpleGate(const Create& create);
    // For Clone: configuration, settings, envelopes and the last gain.
    CSimpleGate(const CSimpleGate& other) = default;
    CSimpleGate& operator=(const CSimpleGate&) = delete;
    ~CSimpleGate() override = default;

    [[nodiscard]] IFilter* Clone() const override { return new CSimpleGate(*this); }
    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override;
};

} // namespace Mirren::Audio::DSP::Filters
