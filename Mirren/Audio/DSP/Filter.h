// The processing interface of every DSP object: effects, chains, parallel groups, the network
// filters and the core filter that the plug-in core runs.
#pragma once

#include "Mirren/Audio/DSP/FilterInitConfig.h"
#include "Mirren/Audio/DSP/ProcessContext.h"
#include "Mirren/Containers/ValueVector.h"
#include "Mirren/Containers/Vector.h"

#include <cstdint>

namespace Mirren::Core
{
class IDirty;
}

namespace Mirren::Math
{
class IFunction;
class IBinaryFunction;
} // namespace Mirren::Math

namespace Mirren::Serialization
{
class ISerializable;
}

namespace Mirren::DataModel::Objects
{
class IConstParamInfo;
class IConstStringInfo;
class IConstCurveInfo;
class IConstSurfaceInfo;
class IConstCustomPropertyInfo;
class IDynamicPropertyValue;
} // namespace Mirren::DataModel::Objects

namespace Mirren::Audio::DSP
{

class IConstFilterProductInfo;
class IConstFilterProperties;
class IIOConfiguration;
class IProcessInfo;
class IOutputDataSync;

using IConstParamInfos = Containers::IConstVector<DataModel::Objects::IConstParamInfo>;
using IConstStringInfos = Containers::IConstVector<DataModel::Objects::IConstStringInfo>;
using IConstCurveInfos = Containers::IConstVector<DataModel::Objects::IConstCurveInfo>;
using IConstSurfaceInfos = Containers::IConstVector<DataModel::Objects::IConstSurfaceInfo>;
using IConstCustomPropertyInfos =
    Containers::IConstVector<DataModel::Objects::IConstCustomPropertyInfo>;
using IConstOutputParamsValues = Containers::IConstValueVector<double>;
using IConstOutputStringsValues = Containers::IConstValueVector<const char*>;
using IConstOutputCurvesValues = Containers::IConstValueVector<const Math::IFunction&>;
using IConstOutputSurfacesValues = Containers::IConstValueVector<const Math::IBinaryFunction&>;
using IConstOutputCustomPropertiesValues =
    Containers::IConstValueVector<const DataModel::Objects::IDynamicPropertyValue&>;
using IOutputDirtyFlags = Containers::IVector<Core::IDirty>;

// Calling order: construction, Initialize (any number of times), blocks (UpdateInputs,
// Process, ProcessSilence, IsProcessingRequired, DispatchOutputUpdate when the output clock is
// due), Uninitialize, destruction; Reset may come at any time between Initialize and
// Uninitialize. Processing calls come one at a time from the audio thread (or, while the host
// does not process, from the plug-in core's idle timer) under the owner's processing lock;
// Initialize and Uninitialize come with every lock of the owner held; UpdateOutputObjects and
// the output getters come from the reader's thread under the owner's output lock. A filter
// takes no lock of its own on these paths. No operation reports an error or throws.
class IFilter
{
public:
    // Not RT: a new filter made by the class's copy constructor, owned by the caller.
    [[nodiscard]] virtual IFilter* Clone() const = 0;
    // The filter's product description, as a rule a function-local static of its class.
    [[nodiscard]] virtual const IConstFilterProductInfo* GetProductInfo() const = 0;
    // Not RT: prepares processing for the sample rate, the selected configuration and the
    // channel counts of config; may be called again at any time to change them.
    virtual void Initialize(double sampleRate, const CFilterInitConfig& config) = 0;
    // Not RT: releases what Initialize prepared.
    virtual void Uninitialize() = 0;

    // Descriptions of the inputs; the same objects for the life of the filter.
    [[nodiscard]] virtual const IConstParamInfos& GetInputParamsInfo() const = 0;
    [[nodiscard]] virtual const IConstStringInfos& GetInputStringsInfo() const = 0;
    [[nodiscard]] virtual const IConstCurveInfos& GetInputCurvesInfo() const = 0;
    [[nodiscard]] virtual const IConstSurfaceInfos& GetInputSurfacesInfo() const = 0;
    [[nodiscard]] virtual const IConstCustomPropertyInfos& GetInputCustomPropertiesInfo()
        const = 0;

    // RT: takes the flagged values of inputs; the caller clears the flags afterwards.
    virtual void UpdateInputs(const IConstFilterProperties& inputs) noexcept = 0;

    // The I/O configurations the filter offers; the same object for the life of the filter.
    [[nodiscard]] virtual const IProcessInfo* GetProcessInfo() const noexcept = 0;
    // RT: the configuration in use (the selected list element, else the process info's main
    // configuration); null without process info.
    [[nodiscard]] virtual const IIOConfiguration* GetIOConfiguration() const noexcept = 0;
    // RT: samples of output still produced after the input went silent; -1 for endless.
    [[nodiscard]] virtual int32_t GetTailLength() const noexcept = 0;
    // RT: delay in samples between input and output, never negative.
    [[nodiscard]] virtual int32_t GetLatency() const noexcept = 0;
    // RT: true while the latency follows something outside the filter's own calls (a hosted
    // plug-in's report, a peer's measure) and may change at any time; an aggregate then asks
    // it at every read. Any other filter's latency changes only with a move of the latency
    // revision (LatencyRevision.h). The answer itself changes only with a move of the revision,
    // made before the filter next reports its latency.
    [[nodiscard]] virtual bool HasLiveLatency() const noexcept = 0;

    // RT: whether a block of silent input must still be computed.
    [[nodiscard]] virtual bool IsProcessingRequired(const CProcessContext& context) noexcept = 0;
    // RT: processes one block.
    virtual void Process(const CProcessContext& context) noexcept = 0;
    // RT: processes a block of silent input; true when output was computed, false when the
    // outputs were only marked silent (always false without output streams).
    virtual bool ProcessSilence(const CProcessContext& context) noexcept = 0;
    // RT: clears the processing state (delay lines, filter memories), not the configuration.
    virtual void Reset() noexcept = 0;

    // RT: a bypass manager processes the filter normally whatever its bypass state (channel
    // and bus selectors).
    [[nodiscard]] virtual bool IgnoresBypass(const CProcessContext& context) noexcept = 0;
    // RT: tells the filter whether it is bypassed.
    virtual void SetStateFlag(bool bypassed) noexcept = 0;
    // RT: while bypassed, the filter keeps running on silence and its output is added to the
    // dry signal (delay and reverb tails).
    [[nodiscard]] virtual bool HasBypassSpillover() const noexcept = 0;
    // RT: while bypassed, the block's MIDI input goes straight to the MIDI output.
    [[nodiscard]] virtual bool BypassesMIDI() const noexcept = 0;

    // DSP state that is not an input value, saved with the plug-in state; null when none.
    [[nodiscard]] virtual Serialization::ISerializable* GetInternalState() = 0;
    // RT: copies the live DSP state into the object of GetInternalState.
    virtual void UpdateInternalState() noexcept = 0;
    // RT: takes a freshly restored internal state into the live DSP state.
    virtual void ApplyInternalState() noexcept = 0;

    // The filter's own output refresh clock, or null (the owner then counts on its own).
    [[nodiscard]] virtual IOutputDataSync* GetOutputDataSync() noexcept = 0;
    // RT: brings the output parameter values up to date.
    virtual void DispatchOutputUpdate() noexcept = 0;
    // Brings the output strings, curves, surfaces and custom properties and their dirty flags
    // up to date just before a reader copies them.
    virtual void UpdateOutputObjects() = 0;

    // Outputs. Parameters have no dirty flags; every other item has one that the filter sets
    // and the reader clears. Values and flags of a kind have as many items as its descriptions.
    [[nodiscard]] virtual const IConstParamInfos& GetOutputParamsInfo() const = 0;
    [[nodiscard]] virtual const IConstOutputParamsValues& GetOutputParamsValues() const = 0;
    // The second group, which the plug-in publishes to its own model only.
    [[nodiscard]] virtual const IConstParamInfos& GetSecondOutputParamsInfo() const = 0;
    [[nodiscard]] virtual const IConstOutputParamsValues& GetSecondOutputParamsValues() const = 0;
    [[nodiscard]] virtual const IConstStringInfos& GetOutputStringsInfo() const = 0;
    [[nodiscard]] virtual const IConstOutputStringsValues& GetOutputStringsValues() const = 0;
    [[nodiscard]] virtual IOutputDirtyFlags& GetOutputStringsDirty() = 0;
    [[nodiscard]] virtual const IConstCurveInfos& GetOutputCurvesInfo() const = 0;
    [[nodiscard]] virtual const IConstOutputCurvesValues& GetOutputCurvesValues() const = 0;
    [[nodiscard]] virtual IOutputDirtyFlags& GetOutputCurvesDirty() = 0;
    [[nodiscard]] virtual const IConstSurfaceInfos& GetOutputSurfacesInfo() const = 0;
    [[nodiscard]] virtual const IConstOutputSurfacesValues& GetOutputSurfacesValues() const = 0;
    [[nodiscard]] virtual IOutputDirtyFlags& GetOutputSurfacesDirty() = 0;
    [[nodiscard]] virtual const IConstCustomPropertyInfos& GetOutputCustomPropertiesInfo()
        const = 0;
    [[nodiscard]] virtual const IConstOutputCustomPropertiesValues&
    GetOutputCustomPropertiesValues() const = 0;
    [[nodiscard]] virtual IOutputDirtyFlags& GetOutputCustomPropertiesDirty() = 0;

    // Null and -1 in every filter; nothing calls them.
    [[nodiscard]] virtual void* GetExtraObject() = 0;
    [[nodiscard]] virtual int32_t GetExtraIndex() = 0;

    virtual ~IFilter() {}
};

} // namespace Mirren::Audio::DSP
