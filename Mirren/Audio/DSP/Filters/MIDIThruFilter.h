// A filter without audio that passes its MIDI input to its MIDI output, so that a chain can
// carry MIDI through a slot that has no MIDI effect.
#pragma once

#include "Mirren/Audio/DSP/BaseCoreDSPFilter.h"

namespace Mirren::Audio::DSP::Filters
{

// Hands the block's whole MIDI input to the MIDI output in one call, unless bypassed. A block
// of silent audio that carries events is still processed. Ignores bypass for the bypass
// manager (it forwards nothing while its state flag is set). Calls follow IFilter; one thread
// at a time.
class CMIDIThruFilter : public CBaseCoreDSPFilter
{
public:
    CMIDIThruFilter() = default;
    CMIDIThruFilter(const CMIDIThruFilter& other) = default;
    CMIDIThruFilter& operator=(const CMIDIThruFilter&) = delete;
    ~CMIDIThruFilter() override = default;

    [[nodiscard]] IFilter* Clone() const override { return new CMIDIThruFilter(*this); }
    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override;
    // One configuration without channels, shared by every instance.
    [[nodiscard]] const IProcessInfo* GetProcessInfo() const noexcept override;
    [[nodiscard]] bool IgnoresBypass(const CProcessContext&) noexcept override { return true; }

protected:
    void ProcessBlock(const CProcessContext& context) noexcept override;
    [[nodiscard]] bool IsMIDIProcessingRequired() const noexcept override { return true; }
};

} // namespace Mirren::Audio::DSP::Filters
