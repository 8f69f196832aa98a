// The bus layouts the mixer offers its host: stereo in and out, optionally with a side-chain
// input pair and an aux output pair.
#pragma once

namespace Mirren::Audio::DSP
{
class CProcessInfo;
}

namespace PluginsFilters
{

// "Stereo" (2 in, 2 out), "Stereo SC" (4 in: "Main", "Side Chain"), "Stereo Aux" (4 out:
// "Main", "Aux") and "Stereo Aux SC" (4 in, 4 out), in that order, "Stereo" the default; every
// bus has 2 channels. Built on first use under the thread-safe initialisation of local
// statics and only read afterwards.
[[nodiscard]] const Mirren::Audio::DSP::CProcessInfo& GetMixerHostProcessInfo();

} // namespace PluginsFilters
