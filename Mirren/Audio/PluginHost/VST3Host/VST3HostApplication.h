// The host context that every hosted VST3 plug-in receives at initialisation: its name, and the
// messages and attribute lists that connected components exchange.
#pragma once

#include <public.sdk/source/vst/hosting/hostclasses.h>

namespace Mirren::Audio::VST3Host
{

// One per loaded plug-in, owned by its adapter (not reference counted: addRef and release answer
// 1). The plug-in may use it until its terminate returns. Any thread.
class CVST3HostApplication final : public Steinberg::Vst::HostApplication
{
public:
    static constexpr const char* kName = "Halvern's VST3 Host";

    // Writes kName with its terminator into the caller's 128-unit buffer.
    Steinberg::tresult PLUGIN_API getName(Steinberg::Vst::String128 name) override;
};

} // namespace Mirren::Audio::VST3Host
