// A hosted controller's gestures and edits carried to the hosted parameters.
#include "Mirren/Audio/PluginHost/VST3Host/VST3ComponentHandler.h"

#include "Mirren/Audio/PluginHost/VST3Host/VST3HostParamsAdapter.h"

namespace Mirren::Audio::VST3Host
{

// Carries the gestures and value edits a hosted controller reports over to the parameter
// collection, and acknowledges the remaining notifications without acting on them. beginEdit and
// endEdit resolve the parameter id to an index and open or close a capture on that parameter's
// adapter, while performEdit hands the id and the normalized value on as they came. These three
// share one atomic pointer; once Detach has stored null there, they change nothing.
CVST3ComponentHandler::CVST3ComponentHandler(CVST3HostParamsAdapter* parameters)
    : parameters(parameters)
{
}

Steinberg::tresult PLUGIN_API CVST3ComponentHandler::beginEdit(Steinberg::Vst::ParamID id)
{
    // One load serves both the test and the use: a second load could yield null if Detach ran in
    // between.
    CVST3HostParamsAdapter* const current = parameters.load();
    if (current == nullptr)
        return Steinberg::kResultOk;
    const int index = current->FindParameterIndex(id);
    // An id the collection does not know gives a negative index, which must not reach
    // GetParamAdapter.
    if (index >= 0)
        current->GetParamAdapter(index).BeginCapture();
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API CVST3ComponentHandler::performEdit(
    Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue normalized)
{
    CVST3HostParamsAdapter* const current = parameters.load();
    if (current != nullptr)
        current->SetValueFromPlugin(id, normalized);
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API CVST3ComponentHandler::endEdit(Steinberg::Vst::ParamID id)
{
    CVST3HostParamsAdapter* const current = parameters.load();
    if (current == nullptr)
        return Steinberg::kResultOk;
    // Looked up the same way as in beginEdit, so that the capture ends on the adapter it began on.
    const int index = current->FindParameterIndex(id);
    if (index >= 0)
        current->GetParamAdapter(index).EndCapture();
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API CVST3ComponentHandler::restartComponent(Steinberg::int32)
{
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API CVST3ComponentHandler::notifyUnitSelection(Steinberg::Vst::UnitID)
{
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API CVST3ComponentHandler::notifyProgramListChange(
    Steinberg::Vst::ProgramListID, Steinberg::int32)
{
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API CVST3ComponentHandler::setDirty(Steinberg::TBool)
{
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API CVST3ComponentHandler::requestOpenEditor(Steinberg::FIDString)
{
    // Refused rather than acknowledged, since kResultOk would tell the controller that an editor
    // had opened.
    return Steinberg::kNotImplemented;
}

Steinberg::tresult PLUGIN_API CVST3ComponentHandler::startGroupEdit()
{
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API CVST3ComponentHandler::finishGroupEdit()
{
    return Steinberg::kResultOk;
}

} // namespace Mirren::Audio::VST3Host
