// A plug-in built into the module, offered to the framework's own plug-in host: the plug-in
// internals around a core filter, seen as an audio plug-in with a processor, presets and the
// framework's serialization instead of VST3 buses, ids and chunks.
#pragma once

#include "Mirren/Audio/DSP/AudioProcessor.h"
#include "Mirren/Audio/DSP/AudioStream.h"
#include "Mirren/Audio/DSP/FilterInitConfig.h"
#include "Mirren/Audio/MIDI/BufferMIDITarget.h"
#include "Mirren/Audio/MIDI/MIDIEvent.h"
#include "Mirren/Audio/Plugin/AudioPluginInternalsTypes.h"
#include "Mirren/Audio/Plugin/BuiltInPlugin.h"
#include "Mirren/Audio/Plugin/PluginEditorProvider.h"
#include "Mirren/Containers/ValueVector.h"
#include "Mirren/Containers/Vector.h"
#include "Mirren/Core/Command.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/Serialization/Serialize.h"
#include "Mirren/System/MTEventProvider.h"

#include <atomic>
#include <memory>
#include <vector>

namespace Mirren::Audio::Plugin
{

class CAudioPluginInternalsBase;

// Owned by its creator and deleted through IAudioPlugin. The set-up and the queries run on the
// owner's thread; Process runs on the hosting audio thread, one block at a time, after a set-up.
class CAudioPluginFromCore : public virtual IBuiltInPlugin,
                             public virtual Serialization::ISerializable
{
public:
    // Not RT. internals must not be null; with takeOwnership the plug-in deletes them, else the
    // caller keeps them alive as long as the plug-in.
    CAudioPluginFromCore(CAudioPluginInternalsBase* internals, bool takeOwnership);
    CAudioPluginFromCore(const CAudioPluginFromCore&) = delete;
    CAudioPluginFromCore& operator=(const CAudioPluginFromCore&) = delete;
    ~CAudioPluginFromCore() override;

    [[nodiscard]] CAudioPluginInternalsBase& GetInternals() noexcept { return internals; }
    // Not RT: the processor's Initialize (the rate and the set-up record).
    void InitializeProcessing(double sampleRate, const DSP::CFilterInitConfig& setup);

    // The internals' product description (the core's when the record gave none).
    [[nodiscard]] const DSP::IConstFilterProductInfo* GetProductInfo() const override;
    [[nodiscard]] IAudioProcessor* GetAudioProcessor() override;
    // The editor over the internals' GUI, from the registered editor provider; null when they
    // were built without a GUI or no provider is registered.
    [[nodiscard]] IPluginEditor* GetEditor() override;
    [[nodiscard]] Containers::IVector<IPreset>* GetFactoryPresets() override;
    [[nodiscard]] IPresetsManager* GetPresetsManager() override;
    // The plug-in state: the same entries as the VST3 state, in the caller's stream.
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override;
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override;
    // IBuiltInPlugin: the descriptions of the core's input strings.
    [[nodiscard]] const DSP::IConstStringInfos& GetInputStringsInfo() const override;

    class CAudioProcessor;

private:
    std::unique_ptr<CAudioPluginInternalsBase> ownedInternals;
    CAudioPluginInternalsBase& internals;
    std::unique_ptr<CAudioProcessor> processor;
    // Over the internals' GUI, which outlives it.
    ProvidedPluginEditor editor;
};

// The processor over the internals: one parameter value per input and output parameter, the
// caller's streams mapped onto the channels of the selected configuration (missing inputs read
// silence, missing outputs go to scratch streams), and the internals' block road.
//
// The output parameters take the core's readings on the thread that produces them (a block, the
// internals' idle tick while no block runs, a set-up), at once and atomically, so that any
// thread reads the latest; their events, which the editor's mirrors listen to, fire only on the
// editor's thread, at each run of its periodic command, and on the owner's thread at set-up.
class CAudioPluginFromCore::CAudioProcessor final : public IAudioProcessor
{
public:
    // Events reserved for one block, the loop-back's and the caller's together.
    static constexpr int kBlockEventsCount = 4096;

    explicit CAudioProcessor(CAudioPluginInternalsBase& internals);
    CAudioProcessor(const CAudioProcessor&) = delete;
    CAudioProcessor& operator=(const CAudioProcessor&) = delete;
    ~CAudioProcessor() override;

    [[nodiscard]] const DSP::IIOConfiguration* GetIOConfiguration() const noexcept override;
    [[nodiscard]] const DSP::IProcessInfo* GetProcessInfo() const noexcept override;
    [[nodiscard]] int32_t GetTailLength() const noexcept override;
    [[nodiscard]] int32_t GetLatency() const noexcept override;
    // Not RT. The record is kept (its first-set-up flag cleared) for StartProcessing.
    void Initialize(double sampleRate, const DSP::CFilterInitConfig& setup) override;
    void StartProcessing() override;
    // RT: one block; 0 samples is legal, more than the set-up's block size is answered with
    // silence.
    void Process(const DSP::CProcessContext& context) noexcept override;
    bool Reset() override;
    void StopProcessing() override;
    void SetBypass(bool isBypassed) override;
    [[nodiscard]] bool IsBypassed() const override { return bypassed.load(); }
    [[nodiscard]] Core::IEventProvider* GetBypassChangedEvent() override
    {
        return &bypassChanged;
    }
    [[nodiscard]] Parameters* GetParameters() override { return &allParams; }
    [[nodiscard]] InputStrings* GetInputStrings() override;
    void SetInputParamValue(int index, double value) override;

    // The input parameters (0 is "Bypass") and the output parameters.
    [[nodiscard]] InputParamValues& GetInputParams() noexcept { return inputParams; }
    [[nodiscard]] const OutputParamValues& GetOutputParams() const noexcept
    {
        return outputParams;
    }

private:
    using Param = DataModel::Objects::CCaptureParam;
    using Value = DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>;
    using ConstValue =
        DataModel::TIConstCaptureObject<double, DataModel::Objects::IConstParamInfo>;

    // A run of the parameters, as the vectors the internals and callers read.
    class CParamsView final : public Containers::IVector<Value>
    {
    public:
        CParamsView(CAudioProcessor& owner, int first, int count)
            : owner(owner), first(first), count(count)
        {
        }
        [[nodiscard]] int GetCount() const override { return count; }
        [[nodiscard]] const Value& GetAt(int index) const override;
        [[nodiscard]] Value& GetAt(int index) override;

    private:
        CAudioProcessor& owner;
        int first;
        int count;
    };
    class COutputsView final : public Containers::IConstVector<ConstValue>
    {
    public:
        explicit COutputsView(CAudioProcessor& owner) : owner(owner) {}
        [[nodiscard]] int GetCount() const override;
        [[nodiscard]] const ConstValue& GetAt(int index) const override;

    private:
        CAudioProcessor& owner;
    };
    // The input values for the audio thread, copied from the parameters as they change.
    class CPlainValues final : public Containers::IConstValueVector<double>
    {
    public:
        explicit CPlainValues(const CAudioProcessor& owner) : owner(owner) {}
        [[nodiscard]] int GetCount() const override;
        [[nodiscard]] double GetAt(int index) const override;

    private:
        const CAudioProcessor& owner;
    };
    class CParamListener;
    class COutputParam;

    void ResizeStreams();
    // RT: the core's output values into the output parameters (atomic stores; no listener
    // runs). The caller holds the processing lock, so that the core's values stay still.
    void StoreOutputValues() noexcept;
    // The editor's thread (or the owner's, at set-up): the output parameters' events for the
    // values stored since the last run.
    void PublishOutputValues();
    void OnBypassParamChanged();
    void MapInputs(const DSP::CProcessContext& context, int32_t samples) noexcept;
    void MapOutputs(const DSP::CProcessContext& context, int32_t samples) noexcept;
    void SendInputMIDI(MIDI::IMIDITarget& target) noexcept;

    CAudioPluginInternalsBase& internals;
    int inputsCount = 0;
    std::vector<std::unique_ptr<Param>> params;
    // The output parameters among params, in order.
    std::vector<COutputParam*> outputs;
    std::unique_ptr<std::atomic<double>[]> plainValues;
    std::vector<std::unique_ptr<CParamListener>> listeners;
    CParamsView inputParams;
    COutputsView outputParams{*this};
    CParamsView allParams;
    CPlainValues plainView{*this};
    std::vector<DSP::CAudioStream> inputStreams;
    std::vector<DSP::CAudioStream> outputStreams;
    std::vector<std::vector<float>> scratchOutputs;
    Core::TCommand<CAudioProcessor> reconfigureCommand{this, &CAudioProcessor::ResizeStreams};
    Core::TCommand<CAudioProcessor> outputsRefreshCommand{this,
                                                          &CAudioProcessor::StoreOutputValues};
    Core::TCommand<CAudioProcessor> outputsPublishCommand{this,
                                                          &CAudioProcessor::PublishOutputValues};
    double sampleRate = 0.0;
    DSP::CFilterInitConfig setup{true, -1, 2, -1, -1, -1, false};
    std::atomic<bool> bypassed{false};
    System::CMTEventProvider bypassChanged;
    MIDI::CBufferMIDITarget blockEvents{kBlockEventsCount};
    MIDI::CMIDIEvent scratchEvent;
    // The input of channels the caller gives no stream for: one zero read at stride 0.
    float zeroSample = 0.0f;
};

} // namespace Mirren::Audio::Plugin
