// A filter that passes its inputs through unchanged: the empty branch of a parallel group, and
// the spread of one input over several outputs.
#pragma once

#include "Mirren/Audio/DSP/BaseCoreDSPFilter.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"

namespace Mirren::Audio::DSP::Filters
{

// Output j copies input j and further outputs copy the last input; with one input and several
// outputs configured, input 0 goes to every output stream given. Calls follow IFilter; one
// thread at a time.
class CIOBypassFilter : public CBaseCoreDSPFilter
{
public:
    // One configuration with these counts.
    CIOBypassFilter(int32_t inputsCount, int32_t outputsCount);
    CIOBypassFilter(const CIOBypassFilter& other) = default;
    CIOBypassFilter& operator=(const CIOBypassFilter&) = delete;
    ~CIOBypassFilter() override = default;

    [[nodiscard]] IFilter* Clone() const override { return new CIOBypassFilter(*this); }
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
