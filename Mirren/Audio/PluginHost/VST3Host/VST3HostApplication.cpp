// The host's name as hosted VST3 plug-ins read it.
#include "Mirren/Audio/PluginHost/VST3Host/VST3HostApplication.h"

#include <iterator>

namespace Mirren::Audio::VST3Host
{

Steinberg::tresult PLUGIN_API CVST3HostApplication::getName(Steinberg::Vst::String128 name)
{
    if (name == nullptr)
        return Steinberg::kInvalidArgument;
    constexpr size_t kUnits = std::size(Steinberg::Vst::String128{});
    size_t length = 0;
    // The name is ASCII: each byte is one UTF-16 unit.
    for (const char* text = kName; *text != 0 && length + 1 < kUnits; ++text)
        name[length++] = static_cast<Steinberg::Vst::TChar>(*text);
    name[length] = 0;
    return Steinberg::kResultOk;
}

} // namespace Mirren::Audio::VST3Host
