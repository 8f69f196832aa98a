// The parameter collection of a hosted VST3 plug-in: built once from the controller, then the
// road of the plug-in's edits to the framework and of deferred writes to the controller.
#include "Mirren/Audio/PluginHost/VST3Host/VST3HostParamsAdapter.h"

namespace Mirren::Audio::VST3Host
{

namespace
{

int FindIndex(const std::map<Steinberg::Vst::ParamID, int>& indexes, Steinberg::Vst::ParamID id)
{
    const auto found = indexes.find(id);
    return found == indexes.end() ? -1 : found->second;
}

} // namespace

CVST3HostParamsAdapter::CVST3HostParamsAdapter(Steinberg::Vst::IEditController* newController)
    : controller(newController)
{
    if (controller == nullptr)
        return;
    controller->addRef();
    const int count = std::max(controller->getParameterCount(), 0);
    values = std::make_unique<std::atomic<double>[]>(count);
    ids = std::make_unique<int32_t[]>(count);
    int lastAutomatable = -1;
    for (int index = 0; index < count; ++index)
    {
        values[index] = 0.0;
        ids[index] = -1;
        Steinberg::Vst::ParameterInfo parameter{};
        if (controller->getParameterInfo(index, parameter) != Steinberg::kResultOk)
            continue;
        if ((parameter.flags & Steinberg::Vst::ParameterInfo::kCanAutomate) != 0)
        {
            automatableIndexes[parameter.id] = index;
            lastAutomatable = index;
        }
        parameterIndexes[parameter.id] = index;
        ids[index] = static_cast<int32_t>(parameter.id);
        values[index] = controller->getParamNormalized(parameter.id);
    }
    exposedCount = lastAutomatable + 1;
    SetCount(count, true);
    for (int index = 0; index < count; ++index)
        GetParamAdapter(index).Setup(controller, index, &values[index]);
}

CVST3HostParamsAdapter::~CVST3HostParamsAdapter()
{
    Detach();
}

int CVST3HostParamsAdapter::FindAutomatableIndex(Steinberg::Vst::ParamID id) const
{
    return FindIndex(automatableIndexes, id);
}

int CVST3HostParamsAdapter::FindParameterIndex(Steinberg::Vst::ParamID id) const
{
    return FindIndex(parameterIndexes, id);
}

int32_t CVST3HostParamsAdapter::GetParameterID(int index) const
{
    if (index < 0 || index >= GetParameterCount())
        return -1;
    return ids[index];
}

void CVST3HostParamsAdapter::SetValueFromPlugin(Steinberg::Vst::ParamID id, double normalized)
{
    const int index = FindParameterIndex(id);
    if (index < 0)
        return;
    // A write of the framework's that waits for the main thread will override the plug-in's
    // value in the controller: the slot keeps that write for it (the plug-in's echo of a publish
    // must not bring back an older value either).
    CVST3HostParamAdapter& adapter = GetParamAdapter(index);
    if (!adapter.IsWritePending())
        values[index] = normalized;
    // Parameters the host may not automate change silently.
    if (FindAutomatableIndex(id) >= 0)
        adapter.NotifyValueChangedFromPlugin();
}

void CVST3HostParamsAdapter::PublishPendingValues()
{
    for (CVST3HostParamAdapter& adapter : GetVector())
        adapter.PublishPendingValue();
}

void CVST3HostParamsAdapter::SetUpdateNotifier(Plugin::IThreadUpdateNotifier* notifier)
{
    for (CVST3HostParamAdapter& adapter : GetVector())
        adapter.SetUpdateNotifier(notifier);
}

void CVST3HostParamsAdapter::Detach()
{
    for (CVST3HostParamAdapter& adapter : GetVector())
        adapter.Detach();
    if (controller == nullptr)
        return;
    controller->release();
    controller = nullptr;
}

} // namespace Mirren::Audio::VST3Host
