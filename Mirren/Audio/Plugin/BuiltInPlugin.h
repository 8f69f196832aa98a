// A component of this module offered as a hosted plug-in: the runtime factory hands it out as an
// audio plug-in, and a slot value fills in its input strings (a file to play, say).
#pragma once

#include "Mirren/Audio/DSP/AudioPlugin.h"
#include "Mirren/Audio/DSP/Filter.h"

namespace Mirren::Audio::Plugin
{

// Created by the audio plug-in factory registered under the component's class id and
// Runtime::kAudioPluginFactoryInterfaceId, as an IAudioPlugin owned by the caller.
class IBuiltInPlugin : public virtual IAudioPlugin
{
public:
    // The descriptions of the component's input strings, in order; they live as long as the
    // plug-in.
    [[nodiscard]] virtual const DSP::IConstStringInfos& GetInputStringsInfo() const = 0;
    ~IBuiltInPlugin() override {}
};

} // namespace Mirren::Audio::Plugin
