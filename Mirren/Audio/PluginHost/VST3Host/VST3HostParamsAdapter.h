// Every parameter of a hosted VST3 plug-in's edit controller as a model parameter: the parameter
// collection of the VST3 processor, with the normalized values it exchanges with the plug-in.
#pragma once

#include "Mirren/Audio/PluginHost/VST3Host/VST3HostParamAdapter.h"
#include "Mirren/Containers/Vector.h"
#include "Mirren/CoreUtilities/DynamicCollection.h"

#include <map>
#include <memory>

namespace Mirren::Audio::VST3Host
{

// One adapter per controller parameter, of which those up to the last automatable one are shown
// (GetCount). Holds one reference to the controller until Detach. The value array holds, per
// parameter, the normalized value that the framework side last gave or received; the processor
// reads it on the audio thread, each entry whole. Built and detached on the main thread.
class CVST3HostParamsAdapter
    : public CoreUtilities::TDynamicCollection<CVST3HostParamAdapter, HostedParam,
                                               Containers::IVector<HostedParam>,
                                               Core::TNCDynamicVector<CVST3HostParamAdapter>>
{
public:
    // Not RT: reads every parameter from the controller. Null gives an empty collection.
    explicit CVST3HostParamsAdapter(Steinberg::Vst::IEditController* controller);
    CVST3HostParamsAdapter(const CVST3HostParamsAdapter&) = delete;
    CVST3HostParamsAdapter& operator=(const CVST3HostParamsAdapter&) = delete;
    ~CVST3HostParamsAdapter() override;

    // The parameters up to the last one the plug-in lets the host automate.
    [[nodiscard]] int GetCount() const override { return exposedCount; }
    // Every controller parameter, the hidden ones included.
    [[nodiscard]] int GetParameterCount() const { return GetVector().GetCount(); }
    // The adapter of parameter index, 0 <= index < GetParameterCount().
    [[nodiscard]] CVST3HostParamAdapter& GetParamAdapter(int index) { return GetVector()[index]; }

    // The index of an automatable parameter's id, or -1.
    [[nodiscard]] int FindAutomatableIndex(Steinberg::Vst::ParamID id) const;
    // The index of any parameter's id, or -1.
    [[nodiscard]] int FindParameterIndex(Steinberg::Vst::ParamID id) const;
    // The id of parameter index; -1 when the controller refused its record or the index is
    // outside the parameters.
    [[nodiscard]] int32_t GetParameterID(int index) const;
    // Entry index of the value array; 0 <= index < GetParameterCount().
    [[nodiscard]] double GetNormalizedValue(int index) const { return values[index].load(); }

    // The plug-in's performEdit: the value array takes the value, and listeners of an automatable
    // parameter hear of it. Unknown ids are ignored.
    void SetValueFromPlugin(Steinberg::Vst::ParamID id, double normalized);
    // On the main thread: gives the controller every value written elsewhere since.
    void PublishPendingValues();
    void SetUpdateNotifier(Plugin::IThreadUpdateNotifier* notifier);
    // Forgets the controller (releasing its reference) in every adapter; harmless twice.
    void Detach();

private:
    Steinberg::Vst::IEditController* controller = nullptr;
    std::unique_ptr<std::atomic<double>[]> values;
    std::unique_ptr<int32_t[]> ids;
    std::map<Steinberg::Vst::ParamID, int> automatableIndexes;
    std::map<Steinberg::Vst::ParamID, int> parameterIndexes;
    int exposedCount = 0;
};

} // namespace Mirren::Audio::VST3Host
