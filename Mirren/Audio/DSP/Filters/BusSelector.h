// The choice of one among several equal buses laid side by side on the inputs: the mixer picks
// one multichannel source by a parameter.
#pragma once

#include "Mirren/Audio/DSP/BaseCoreDSPFilter.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"

namespace Mirren::Audio::DSP::Filters
{

// B buses of M channels in, M channels out. One parameter, "Bus", 0 .. B: output i copies
// input M x bus + i; the top value B, like any bus whose channels lie beyond the inputs,
// silences the outputs. Ignores bypass. Calls follow IFilter; one thread at a time.
class CBusSelector : public CBaseCoreDSPFilter
{
public:
    struct Create
    {
        // B: buses laid side by side on the inputs.
        int32_t busesCount = 1;
        // M: channels per bus.
        int32_t busWidth = 1;
    };

    explicit CBusSelector(const Create& create);
    // For Clone: process info and selected bus.
    CBusSelector(const CBusSelector& other) = default;
    CBusSelector& operator=(const CBusSelector&) = delete;
    ~CBusSelector() override = default;

    [[nodiscard]] IFilter* Clone() const override { return new CBusSelector(*this); }
    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override;
    [[nodiscard]] const IProcessInfo* GetProcessInfo() const noexcept override
    {
        return &processInfo;
    }
    [[nodiscard]] bool IgnoresBypass(const CProcessContext&) noexcept override { return true; }

protected:
    // RT: the first value, limited to 0 .. B, selects the bus; an empty set keeps it.
    void OnInputsChanged(const Containers::IConstValueVector<double>& values) noexcept override;
    void ProcessBlock(const CProcessContext& context) noexcept override;

private:
    // RT: the block's copies, on the vectors' own types where a chain hands its views.
    template<class Inputs, class Outputs>
    void CopySelectedBus(const Inputs& inputs, Outputs& outputs, int32_t samplesCount) noexcept;

    // What a block reads first, just after the base filter's fields it reads too.
    int32_t busesCount;
    // M, the outputs of the one configuration: what a bus index steps by.
    int32_t busWidth;
    int32_t selectedBus = 0;
    CProcessInfo processInfo;
};

} // namespace Mirren::Audio::DSP::Filters
