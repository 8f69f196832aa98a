// The host side that a hosted VST3 controller reports its edits to: gestures become capture
// events of the hosted parameters, and edited values reach the parameters and so the processor.
#pragma once

#include <base/source/fobject.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <atomic>

namespace Mirren::Audio::VST3Host
{

class CVST3HostParamsAdapter;

// Reference counted (starts at 1); held by the plug-in adapter and by the controller. The
// parameter collection is borrowed until Detach, after which every call does nothing and
// answers kResultOk. Called on whatever thread the controller uses.
class CVST3ComponentHandler final : public Steinberg::FObject,
                                    public Steinberg::Vst::IComponentHandler,
                                    public Steinberg::Vst::IUnitHandler,
                                    public Steinberg::Vst::IComponentHandler2
{
public:
    explicit CVST3ComponentHandler(CVST3HostParamsAdapter* parameters);

    // Forgets the parameter collection; the adapter calls it before it terminates the controller.
    void Detach() noexcept { parameters.store(nullptr); }

    // IComponentHandler. Unknown ids are ignored.
    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id,
                                              Steinberg::Vst::ParamValue normalized) override;
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override;

    // IUnitHandler: nothing to follow.
    Steinberg::tresult PLUGIN_API notifyUnitSelection(Steinberg::Vst::UnitID unitId) override;
    Steinberg::tresult PLUGIN_API notifyProgramListChange(Steinberg::Vst::ProgramListID listId,
                                                          Steinberg::int32 programIndex) override;

    // IComponentHandler2: nothing to follow; the host opens no editor on request.
    Steinberg::tresult PLUGIN_API setDirty(Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API requestOpenEditor(Steinberg::FIDString name) override;
    Steinberg::tresult PLUGIN_API startGroupEdit() override;
    Steinberg::tresult PLUGIN_API finishGroupEdit() override;

    OBJ_METHODS(CVST3ComponentHandler, Steinberg::FObject)
    DEFINE_INTERFACES
        DEF_INTERFACE(Steinberg::Vst::IComponentHandler)
        DEF_INTERFACE(Steinberg::Vst::IUnitHandler)
        DEF_INTERFACE(Steinberg::Vst::IComponentHandler2)
    END_DEFINE_INTERFACES(Steinberg::FObject)
    REFCOUNT_METHODS(Steinberg::FObject)

private:
    std::atomic<CVST3HostParamsAdapter*> parameters;
};

} // namespace Mirren::Audio::VST3Host
