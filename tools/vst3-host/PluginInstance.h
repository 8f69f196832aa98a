// One plug-in instance as a host holds it: the component initialised, its audio processor and,
// when there is one, its edit controller.
#pragma once

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <string>

namespace Corvex::VST3Host
{

// Owns one reference to each interface; terminates and releases them when destroyed or
// released.
class CPluginInstance
{
public:
    CPluginInstance() = default;
    CPluginInstance(const CPluginInstance&) = delete;
    CPluginInstance& operator=(const CPluginInstance&) = delete;
    ~CPluginInstance() { Release(); }

    // False with a message in error when the class gives no component or no audio processor,
    // or the component refuses to initialise. A released instance may be created again. context
    // (may be null, borrowed until the instance is released) is the host context the component
    // and a separate controller are initialised with.
    [[nodiscard]] bool Create(Steinberg::IPluginFactory& factory, const Steinberg::TUID classId,
                              std::string& error, Steinberg::FUnknown* context = nullptr);
    [[nodiscard]] Steinberg::Vst::IComponent* GetComponent() const noexcept { return component; }
    [[nodiscard]] Steinberg::Vst::IAudioProcessor* GetProcessor() const noexcept
    {
        return processor;
    }
    // Null when the plug-in has none.
    [[nodiscard]] Steinberg::Vst::IEditController* GetController() const noexcept
    {
        return controller;
    }
    // Terminates and releases the interfaces, as a host removes a plug-in; the host stops its
    // processing first. Nothing when there is no instance.
    void Release();

private:
    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;
    bool isControllerSeparate = false;
};

// Writes the id of the factory's first audio effect class; false when it has none.
[[nodiscard]] bool FindEffectClass(Steinberg::IPluginFactory& factory, Steinberg::TUID classId);

// The speaker arrangement a host asks for with a number of channels: mono, stereo, or that many
// unnamed speakers.
[[nodiscard]] Steinberg::Vst::SpeakerArrangement ArrangementFor(Steinberg::int32 channels);

} // namespace Corvex::VST3Host
