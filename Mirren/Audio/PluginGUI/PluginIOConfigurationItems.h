// The choices of the skin's I/O configuration selector: "Auto", then each I/O configuration of
// the plug-in with its channel counts.
#pragma once

#include <string>

namespace Mirren::Audio::DSP
{
class IProcessInfo;
}

namespace Mirren::Audio::Plugin
{

// The ";"-separated item list for an enumeration whose first value is -1: "Auto", then for each
// configuration in list order "Name (2 in-2 out)", or "2 in-2 out" for an unnamed one. Item i + 1
// stands for configuration i. Null configurations give "Auto" alone.
[[nodiscard]] std::string BuildIOConfigurationItems(const DSP::IProcessInfo* configurations);

} // namespace Mirren::Audio::Plugin
