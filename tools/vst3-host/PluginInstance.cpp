// Creating and releasing a plug-in instance the way hosts do.
#include "tools/vst3-host/PluginInstance.h"

#include "pluginterfaces/vst/vstspeaker.h"

#include <cstring>

namespace Corvex::VST3Host
{

// Builds one usable plug-in from a factory class and takes it apart in the reverse order. Create
// fills the members step by step and leaves what it has gained in them when a step fails, so
// Release, which the destructor calls too, is the one place that cleans up. FindEffectClass can
// supply the class id for Create, and ArrangementFor turns a channel count into a speaker mask.
void CPluginInstance::Release()
{
    if (controller != nullptr)
    {
        // A controller that is the component itself is terminated with the component below;
        // terminating it here too would do so twice.
        if (isControllerSeparate)
            controller->terminate();
        controller->release();
    }
    if (processor != nullptr)
        processor->release();
    if (component != nullptr)
    {
        component->terminate();
        component->release();
    }
    // With the pointers null, the destructor's call after an explicit Release does nothing.
    controller = nullptr;
    processor = nullptr;
    component = nullptr;
    isControllerSeparate = false;
}

bool CPluginInstance::Create(Steinberg::IPluginFactory& factory, const Steinberg::TUID classId,
                             std::string& error, Steinberg::FUnknown* context)
{
    void* object = nullptr;
    if (factory.createInstance(classId, Steinberg::Vst::IComponent::iid, &object) !=
            Steinberg::kResultOk ||
        object == nullptr)
    {
        error = "the factory gives no component for the class";
        return false;
    }
    component = static_cast<Steinberg::Vst::IComponent*>(object);
    if (component->initialize(context) != Steinberg::kResultOk)
    {
        error = "the component refuses to initialise";
        return false;
    }
    if (component->queryInterface(Steinberg::Vst::IAudioProcessor::iid,
                                  reinterpret_cast<void**>(&processor)) != Steinberg::kResultOk)
    {
        processor = nullptr;
        error = "the component has no audio processor";
        return false;
    }
    // A single-component plug-in answers for its controller itself; otherwise it names the
    // controller's class.
    if (component->queryInterface(Steinberg::Vst::IEditController::iid,
                                  reinterpret_cast<void**>(&controller)) == Steinberg::kResultOk)
        return true;
    controller = nullptr;
    Steinberg::TUID controllerId = {};
    // A plug-in without a controller still counts as created: a missing class id gives true with a
    // null controller.
    if (component->getControllerClassId(controllerId) != Steinberg::kResultOk)
        return true;
    if (factory.createInstance(controllerId, Steinberg::Vst::IEditController::iid, &object) ==
            Steinberg::kResultOk &&
        object != nullptr)
    {
        controller = static_cast<Steinberg::Vst::IEditController*>(object);
        isControllerSeparate = true;
        controller->initialize(context);
    }
    return true;
}

bool FindEffectClass(Steinberg::IPluginFactory& factory, Steinberg::TUID classId)
{
    for (Steinberg::int32 index = 0; index < factory.countClasses(); ++index)
    {
        Steinberg::PClassInfo info;
        if (factory.getClassInfo(index, &info) == Steinberg::kResultOk &&
            std::strcmp(info.category, kVstAudioEffectClass) == 0)
        {
            std::memcpy(classId, info.cid, sizeof(Steinberg::TUID));
            return true;
        }
    }
    return false;
}

Steinberg::Vst::SpeakerArrangement ArrangementFor(Steinberg::int32 channels)
{
    using Steinberg::uint64;
    // Mono has a speaker bit of its own, which the mask formula below would not give.
    if (channels == 1)
        return Steinberg::Vst::SpeakerArr::kMono;
    if (channels == 2)
        return Steinberg::Vst::SpeakerArr::kStereo;
    // One low bit per channel: 6 channels give (1 << 6) - 1 = 63. A shift by 64 is undefined, so
    // 64 or more take all bits; 0 or less gives the empty arrangement.
    return channels <= 0 ? 0 : (channels >= 64 ? ~uint64{0} : (uint64{1} << channels) - 1);
}

} // namespace Corvex::VST3Host
