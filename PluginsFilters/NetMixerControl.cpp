// The mixer at run time.
#include "PluginsFilters/NetMixer.h"

namespace PluginsFilters
{

void CNetMixer::UpdateInputs(const Mirren::Audio::DSP::IConstFilterProperties& inputs) noexcept
{
    CFilterChain::UpdateInputs(inputs);
}

void CNetMixer::Process(const Mirren::Audio::DSP::CProcessContext& context) noexcept
{
    CFilterChain::Process(context);
}

bool CNetMixer::ProcessSilence(const Mirren::Audio::DSP::CProcessContext& context) noexcept
{
    return CFilterChain::ProcessSilence(context);
}

void CNetMixer::UpdateOutputObjects()
{
    CFilterChain::UpdateOutputObjects();
}

} // namespace PluginsFilters
