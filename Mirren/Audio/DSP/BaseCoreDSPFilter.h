// The base of every filter that is not an aggregate: it implements the filter interface on top
// of a few hooks, keeps the descriptions, channel counts, latency and tail, and runs the silence
// bookkeeping that lets a filter stop computing once its tail has played out.
#pragma once

#include "Mirren/Audio/DSP/Filter.h"
#include "Mirren/Audio/DSP/FilterInfos.h"

#include <cstdint>

namespace Mirren::Audio::DSP
{

// A derived filter writes its constructor (descriptions, process info), its copy constructor
// (for Clone), Clone, GetProductInfo, GetProcessInfo and the hooks it needs; it sizes its
// per-channel state in Setup from the channel fields and the max block size, so that blocks
// allocate nothing. Calls follow the rules of IFilter; the base holds no lock. A filter with
// outputs of a kind overrides that kind's value and dirty operations; the base answers shared
// empty ones.
// Aligned to a cache line: a block reads the pointer to the virtual table and the fields after
// it, which then lie in one line.
class alignas(64) CBaseCoreDSPFilter : public virtual IFilter
{
public:
    CBaseCoreDSPFilter() = default;
    // Every field, the silence state included, so that a clone continues where its source is.
    CBaseCoreDSPFilter(const CBaseCoreDSPFilter& other) = default;
    CBaseCoreDSPFilter& operator=(const CBaseCoreDSPFilter&) = delete;
    ~CBaseCoreDSPFilter() override = default;

    // Stores the selected configuration and the channel counts (negative counts taken from the
    // configuration, larger ones cut to it), tells OnInitialize whether anything changed, pushes
    // the defaults when config.applyDefaults is set, returns to the fresh silence state and
    // calls ResetState.
    void Initialize(double sampleRate, const CFilterInitConfig& config) override;
    void Uninitialize() override {}

    [[nodiscard]] const IConstParamInfos& GetInputParamsInfo() const override
    {
        return inputParams;
    }
    [[nodiscard]] const IConstStringInfos& GetInputStringsInfo() const override
    {
        return inputStrings;
    }
    [[nodiscard]] const IConstCurveInfos& GetInputCurvesInfo() const override
    {
        return inputCurves;
    }
    [[nodiscard]] const IConstSurfaceInfos& GetInputSurfacesInfo() const override
    {
        return inputSurfaces;
    }
    [[nodiscard]] const IConstCustomPropertyInfos& GetInputCustomPropertiesInfo() const override
    {
        return inputCustomProperties;
    }

    // RT: calls OnInputsChanged when a parameter is flagged; the other kinds are the derived
    // filter's to look at in its own override.
    void UpdateInputs(const IConstFilterProperties& inputs) noexcept override;

    [[nodiscard]] const IIOConfiguration* GetIOConfiguration() const noexcept override;
    [[nodiscard]] int32_t GetTailLength() const noexcept override { return tail; }
    // RT: the latency the filter set (SetLatency), or its live one (GetLiveLatency).
    [[nodiscard]] int32_t GetLatency() const noexcept final
    {
        return HasLiveLatency() ? GetLiveLatency() : latency;
    }
    // RT: as SetLiveLatency last said; false for a new filter.
    [[nodiscard]] bool HasLiveLatency() const noexcept override { return liveLatency; }

    // RT: while the tail plays out after a signal, always for an endless tail, when the filter
    // always requires processing, or for MIDI events the filter wants.
    [[nodiscard]] bool IsProcessingRequired(const CProcessContext& context) noexcept override;
    void Process(const CProcessContext& context) noexcept override;
    // RT: computes on silent input while IsProcessingRequired says so; otherwise only follows
    // the input changes, calls OnSilence and marks the outputs silent.
    bool ProcessSilence(const CProcessContext& context) noexcept override;
    void Reset() noexcept override { ResetState(); }

    [[nodiscard]] bool IgnoresBypass(const CProcessContext&) noexcept override { return false; }
    void SetStateFlag(bool isBypassed) noexcept override { bypassed = isBypassed; }
    [[nodiscard]] bool HasBypassSpillover() const noexcept override { return false; }
    [[nodiscard]] bool BypassesMIDI() const noexcept override { return false; }

    [[nodiscard]] Serialization::ISerializable* GetInternalState() override { return nullptr; }
    void UpdateInternalState() noexcept override {}
    void ApplyInternalState() noexcept override {}

    [[nodiscard]] IOutputDataSync* GetOutputDataSync() noexcept override { return nullptr; }
    void DispatchOutputUpdate() noexcept override;
    void UpdateOutputObjects() override {}

    [[nodiscard]] const IConstParamInfos& GetOutputParamsInfo() const override
    {
        return outputParams;
    }
    [[nodiscard]] const IConstOutputParamsValues& GetOutputParamsValues() const override;
    [[nodiscard]] const IConstParamInfos& GetSecondOutputParamsInfo() const override
    {
        return secondOutputParams;
    }
    [[nodiscard]] const IConstOutputParamsValues& GetSecondOutputParamsValues() const override;
    [[nodiscard]] const IConstStringInfos& GetOutputStringsInfo() const override
    {
        return outputStrings;
    }
    [[nodiscard]] const IConstOutputStringsValues& GetOutputStringsValues() const override;
    [[nodiscard]] IOutputDirtyFlags& GetOutputStringsDirty() override;
    [[nodiscard]] const IConstCurveInfos& GetOutputCurvesInfo() const override
    {
        return outputCurves;
    }
    [[nodiscard]] const IConstOutputCurvesValues& GetOutputCurvesValues() const override;
    [[nodiscard]] IOutputDirtyFlags& GetOutputCurvesDirty() override;
    [[nodiscard]] const IConstSurfaceInfos& GetOutputSurfacesInfo() const override
    {
        return outputSurfaces;
    }
    [[nodiscard]] const IConstOutputSurfacesValues& GetOutputSurfacesValues() const override;
    [[nodiscard]] IOutputDirtyFlags& GetOutputSurfacesDirty() override;
    [[nodiscard]] const IConstCustomPropertyInfos& GetOutputCustomPropertiesInfo() const override
    {
        return outputCustomProperties;
    }
    [[nodiscard]] const IConstOutputCustomPropertiesValues&
    GetOutputCustomPropertiesValues() const override;
    [[nodiscard]] IOutputDirtyFlags& GetOutputCustomPropertiesDirty() override;

    [[nodiscard]] void* GetExtraObject() override { return nullptr; }
    [[nodiscard]] int32_t GetExtraIndex() override { return -1; }

    // Silence bookkeeping as the tests and owners read it.
    [[nodiscard]] int64_t GetSilenceCounter() const noexcept { return silenceCounter; }
    [[nodiscard]] bool HasSeenSignal() const noexcept { return signalSeen; }

protected:
    // Hooks. The RT ones run inside processing calls and must not allocate, lock or wait.

    // RT: the parameter values of a set in which at least one parameter is flagged.
    virtual void OnInputsChanged(const Containers::IConstValueVector<double>&) noexcept {}
    // RT: a silent block that needs no computing; filters with memories clear them here.
    virtual void OnSilence(int32_t) noexcept {}
    // RT: publishes the output parameter values.
    virtual void UpdateOutputValues() noexcept {}
    // RT: after UpdateOutputValues.
    virtual void OnOutputValuesUpdated() noexcept {}
    [[nodiscard]] virtual int32_t GetSelectedIOConfiguration() const noexcept
    {
        return selectedConfiguration;
    }
    [[nodiscard]] virtual bool IsInSilenceMode() const noexcept { return silenceMode; }
    // Not RT: sizes per-channel state to the channel fields; changed tells whether the sample
    // rate, the configuration, a channel count or the max block size differs from before.
    virtual void Setup(const CFilterInitConfig&, bool) {}
    // Not RT: calls Setup.
    virtual void OnInitialize(const CFilterInitConfig& config, bool changed)
    {
        Setup(config, changed);
    }
    // RT: clears delay lines and memories; last step of Initialize, and Reset.
    virtual void ResetState() noexcept {}
    // RT: the whole block; also called on silent input while processing is required.
    virtual void ProcessBlock(const CProcessContext&) noexcept {}
    // RT.
    [[nodiscard]] virtual bool IsProcessingAlwaysRequired() const noexcept { return false; }
    // RT.
    [[nodiscard]] virtual bool IsMIDIProcessingRequired() const noexcept { return false; }
    // RT: called before ProcessBlock when the block has both input and output streams.
    virtual void ProcessAudio(const IConstAudioStreams&, IAudioStreams&, int32_t,
                              const IConstFilterPropertiesVariations*) noexcept
    {
    }

    // Not RT: replace a collection by a copy of the argument (effect constructors).
    void SetInputParamsInfo(const IConstParamInfos& infos) { inputParams.CopyFrom(infos); }
    void SetOutputParamsInfo(const IConstParamInfos& infos) { outputParams.CopyFrom(infos); }
    void SetOutputStringsInfo(const IConstStringInfos& infos) { outputStrings.CopyFrom(infos); }
    void SetOutputCurvesInfo(const IConstCurveInfos& infos) { outputCurves.CopyFrom(infos); }

    // RT: the filter's own latency; a change moves the latency revision, so that aggregates
    // that keep their sub-filters' latencies sum them again.
    void SetLatency(int32_t samples) noexcept;
    // RT: the latency of a filter whose HasLiveLatency is true, asked at every read.
    [[nodiscard]] virtual int32_t GetLiveLatency() const noexcept { return latency; }
    // RT: whether the latency is live (GetLiveLatency) from now on, or stays what it is until
    // the next SetLatency. A filter says live whenever its latency may move outside its own
    // calls, and steady again once it cannot. A change moves the latency revision, so that the
    // aggregates above sort their sub-filters again; turning steady keeps the live latency of
    // that moment as the filter's own.
    void SetLiveLatency(bool live) noexcept;

    // RT: a block through Process would leave the silence bookkeeping as it stands: the last
    // block went through Process, and some block had samples.
    [[nodiscard]] bool IsSilenceStateSettled() const noexcept
    {
        return signalSeen && !silenceMode && silenceCounter == 0;
    }
    // RT: back to counter 0 and out of silence mode (a reverb that empties its tail).
    void ResetSilenceState() noexcept
    {
        silenceCounter = 0;
        silenceMode = false;
    }

    // First, beside the pointer to the virtual table, the fields a block reads: the filter's
    // object starts a cache line (see the class's alignment), so that a block of many filters
    // touches one line of each base instead of two.
    int64_t silenceCounter = 0;
    bool silenceMode = false;
    bool signalSeen = false;
    bool bypassed = false;

private:
    // Written through SetLatency and SetLiveLatency only: aggregates keep what their
    // sub-filters report.
    bool liveLatency = false;
    int32_t latency = 0;

protected:
    int32_t inputChannels = 0;
    int32_t outputChannels = 0;
    int32_t tail = 0;
    int32_t selectedConfiguration = -1;
    int32_t maxBlockSize = 0;
    double sampleRate = 0.0;
    // The descriptions: read when the configuration or the display changes, not by blocks.
    CParamInfos inputParams;
    CStringInfos inputStrings;
    CCurveInfos inputCurves;
    CSurfaceInfos inputSurfaces;
    CCustomPropertyInfos inputCustomProperties;
    CParamInfos outputParams;
    CParamInfos secondOutputParams;
    CStringInfos outputStrings;
    CCurveInfos outputCurves;
    CSurfaceInfos outputSurfaces;
    CCustomPropertyInfos outputCustomProperties;

private:
    void PushDefaults();
    [[nodiscard]] int32_t GetConfigurationInputsCount() const noexcept;
    void AdvanceSilenceCounter(int32_t samplesCount) noexcept;
};

} // namespace Mirren::Audio::DSP
