// The built-in plug-in object: construction, the plug-in's queries and the processor's
// parameters, set-up and bypass. The block itself is in AudioPluginFromCoreProcess.cpp.
#include "Mirren/Audio/Plugin/AudioPluginFromCore.h"

#include "Mirren/Audio/DSP/Filter.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/IOConfiguration.h"
#include "Mirren/Audio/Plugin/AudioPluginInternalsBase.h"
#include "Mirren/Audio/Plugin/GUIConnections.h"
#include "Mirren/DataModel/ParamInfo.h"

#include <algorithm>

namespace Mirren::Audio::Plugin
{

namespace
{
constexpr double kCoreBypassThreshold = 0.5;
} // namespace

// Copies a parameter's value where the audio thread reads it, and for "Bypass" follows the
// bypass state.
class CAudioPluginFromCore::CAudioProcessor::CParamListener final : public Core::ICommand
{
public:
    CParamListener(CAudioProcessor& owner, int index) : owner(owner), index(index)
    {
        owner.params[static_cast<size_t>(index)]->GetValueChangedEvent().AddListener(*this);
    }
    CParamListener(const CParamListener&) = delete;
    CParamListener& operator=(const CParamListener&) = delete;
    ~CParamListener() override
    {
        owner.params[static_cast<size_t>(index)]->GetValueChangedEvent().RemoveListener(*this);
    }
    void Execute() override
    {
        owner.plainValues[index].store(owner.params[static_cast<size_t>(index)]->GetValue());
        if (index == 0)
            owner.OnBypassParamChanged();
    }

private:
    CAudioProcessor& owner;
    const int index;
};

// An output parameter whose value the producing threads store at once and whose events wait
// for Publish on the editor's thread. GetValue reads the latest stored value on any thread.
class CAudioPluginFromCore::CAudioProcessor::COutputParam final
    : public DataModel::Objects::CCaptureParam
{
public:
    // RT, any thread: the value, limited as SetValue limits it.
    void Produce(double value) noexcept
    {
        const double stored =
            isClamping ? DataModel::Objects::LimitToRange(value, GetInfo()) : value;
        if (latest.exchange(stored) != stored)
            isOwed.store(true);
    }
    // The listeners hear of the value stored last, if it came after the previous run.
    void Publish()
    {
        if (isOwed.exchange(false))
            ApplyValue(latest.load());
    }
    [[nodiscard]] double ReadValue() const override { return latest.load(); }

protected:
    // A value set through the parameter (its default, at construction) is also the latest.
    void StoreValue(double value) override
    {
        CCaptureParam::StoreValue(value);
        latest.store(GetHolder().GetValue());
    }

private:
    std::atomic<double> latest{0.0};
    std::atomic<bool> isOwed{false};
};

CAudioPluginFromCore::CAudioPluginFromCore(CAudioPluginInternalsBase* internals,
                                           bool takeOwnership)
    : ownedInternals(takeOwnership ? internals : nullptr), internals(*internals),
      processor(std::make_unique<CAudioProcessor>(*internals))
{
    if (IPluginGUI* const gui = internals->GetGUI(); gui != nullptr)
        editor = CreateProvidedPluginEditor(*gui);
    // Host requests reach the creating thread, which is the host's main thread, before any
    // editor opens; the editor's first idle run moves them to its own thread.
    static_cast<void>(internals->AttachMainThreadInvoker());
    // A new instance is in the user's default preset (or the defaults) from the start, so that a
    // state saved before any set-up holds the sound it would play.
    static_cast<void>(internals->LoadInitialStateIfDue());
}

CAudioPluginFromCore::~CAudioPluginFromCore()
{
    // The editor and the processor's parameters go first: the internals' teardown no longer
    // reaches them.
    editor.reset();
    processor.reset();
    if (ownedInternals != nullptr)
        ownedInternals->TearDown();
}

IPluginEditor* CAudioPluginFromCore::GetEditor()
{
    return editor.get();
}

void CAudioPluginFromCore::InitializeProcessing(double sampleRate,
                                                const DSP::CFilterInitConfig& setup)
{
    processor->Initialize(sampleRate, setup);
}

const DSP::IConstFilterProductInfo* CAudioPluginFromCore::GetProductInfo() const
{
    if (const DSP::CFilterProductInfo* own = internals.GetProductInfo(); own != nullptr)
        return own;
    const DSP::IFilter* core = internals.GetCore();
    return core != nullptr ? core->GetProductInfo() : nullptr;
}

const DSP::IConstStringInfos& CAudioPluginFromCore::GetInputStringsInfo() const
{
    // The core lives as long as the internals, which live as long as this plug-in.
    return internals.GetCore()->GetInputStringsInfo();
}

IAudioProcessor* CAudioPluginFromCore::GetAudioProcessor()
{
    return processor.get();
}

Containers::IVector<IPreset>* CAudioPluginFromCore::GetFactoryPresets()
{
    return &internals.GetPresets().GetFactoryPresets();
}

IPresetsManager* CAudioPluginFromCore::GetPresetsManager()
{
    return &internals.GetPresets();
}

bool CAudioPluginFromCore::Serialize(Serialization::IWriteDataStream& stream) const
{
    return internals.Serialize(stream);
}

bool CAudioPluginFromCore::DeSerialize(Serialization::IReadDataStream& stream)
{
    return internals.DeSerialize(stream);
}

CAudioPluginFromCore::CAudioProcessor::CAudioProcessor(CAudioPluginInternalsBase& internals)
    : internals(internals), inputsCount(internals.GetInputParamsInfo().GetCount()),
      inputParams(*this, 0, inputsCount),
      allParams(*this, 0, inputsCount + internals.GetOutputParamsInfo().GetCount())
{
    const int outputsCount = internals.GetOutputParamsInfo().GetCount();
    plainValues = std::make_unique<std::atomic<double>[]>(
        static_cast<size_t>(inputsCount + outputsCount));
    for (int index = 0; index < inputsCount + outputsCount; ++index)
    {
        const DataModel::Objects::IConstParamInfo& description =
            index < inputsCount ? internals.GetInputParamsInfo().GetAt(index)
                                : internals.GetOutputParamsInfo().GetAt(index - inputsCount);
        std::unique_ptr<Param> param;
        if (index < inputsCount)
        {
            param = std::make_unique<Param>();
        }
        else
        {
            auto output = std::make_unique<COutputParam>();
            outputs.push_back(output.get());
            param = std::move(output);
        }
        param->GetWritableInfo().CopyFrom(&description);
        param->SetValue(description.GetDefault());
        plainValues[index].store(param->GetValue());
        params.push_back(std::move(param));
    }
    for (int index = 0; index < inputsCount; ++index)
        listeners.push_back(std::make_unique<CParamListener>(*this, index));
    blockEvents.SetGrowthAllowed(false);
    internals.ConnectPluginObjects(&inputParams, &outputParams, nullptr, &outputsRefreshCommand);
    internals.ConnectInputParams(&plainView);
    internals.SetEditorTickNotifier(&outputsPublishCommand);
    bypassed.store(inputsCount > 0 && params[0]->GetValue() > kCoreBypassThreshold);
    internals.GetReinitializedEvent().AddListener(reconfigureCommand);
}

CAudioPluginFromCore::CAudioProcessor::~CAudioProcessor()
{
    internals.GetReinitializedEvent().RemoveListener(reconfigureCommand);
    internals.ConnectInputParams(nullptr);
    // The editor lets go of the parameters and its periodic command stops before the notifier
    // goes.
    internals.ConnectPluginObjects(nullptr, nullptr, nullptr, nullptr);
    internals.SetEditorTickNotifier(nullptr);
    listeners.clear();
}

const DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>&
CAudioPluginFromCore::CAudioProcessor::CParamsView::GetAt(int index) const
{
    return *owner.params[static_cast<size_t>(first + index)];
}

DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>&
CAudioPluginFromCore::CAudioProcessor::CParamsView::GetAt(int index)
{
    return *owner.params[static_cast<size_t>(first + index)];
}

int CAudioPluginFromCore::CAudioProcessor::COutputsView::GetCount() const
{
    return static_cast<int>(owner.params.size()) - owner.inputsCount;
}

const DataModel::TIConstCaptureObject<double, DataModel::Objects::IConstParamInfo>&
CAudioPluginFromCore::CAudioProcessor::COutputsView::GetAt(int index) const
{
    return *owner.params[static_cast<size_t>(owner.inputsCount + index)];
}

int CAudioPluginFromCore::CAudioProcessor::CPlainValues::GetCount() const
{
    return owner.inputsCount;
}

double CAudioPluginFromCore::CAudioProcessor::CPlainValues::GetAt(int index) const
{
    return index >= 0 && index < owner.inputsCount ? owner.plainValues[index].load() : 0.0;
}

const DSP::IIOConfiguration* CAudioPluginFromCore::CAudioProcessor::GetIOConfiguration() const
    noexcept
{
    const DSP::IFilter* core = internals.GetCore();
    return core != nullptr ? core->GetIOConfiguration() : nullptr;
}

const DSP::IProcessInfo* CAudioPluginFromCore::CAudioProcessor::GetProcessInfo() const noexcept
{
    const DSP::IFilter* core = internals.GetCore();
    return core != nullptr ? core->GetProcessInfo() : nullptr;
}

int32_t CAudioPluginFromCore::CAudioProcessor::GetTailLength() const noexcept
{
    const DSP::IFilter* core = internals.GetCore();
    return core != nullptr ? core->GetTailLength() : 0;
}

int32_t CAudioPluginFromCore::CAudioProcessor::GetLatency() const noexcept
{
    const DSP::IFilter* core = internals.GetCore();
    return core != nullptr ? core->GetLatency() : 0;
}

void CAudioPluginFromCore::CAudioProcessor::Initialize(double rate,
                                                       const DSP::CFilterInitConfig& record)
{
    setup = record;
    setup.applyDefaults = false;
    sampleRate = rate;
    internals.InitializeProcessing(rate, record);
    internals.BeginSetupBlock();
    ResizeStreams();
    static_cast<void>(internals.DispatchOutputUpdate());
    static_cast<void>(internals.UpdateOutputs(true));
    StoreOutputValues();
    internals.EndProcessBlock(0);
    PublishOutputValues();
}

void CAudioPluginFromCore::CAudioProcessor::StartProcessing()
{
    if (sampleRate != 0.0)
    {
        setup.applyDefaults = false;
        internals.InitializeProcessing(sampleRate, setup);
    }
    // Under the processing lock, as a block: the idle tick dispatches the core's outputs too.
    internals.BeginSetupBlock();
    static_cast<void>(internals.DispatchOutputUpdate());
    static_cast<void>(internals.UpdateOutputs(true));
    StoreOutputValues();
    internals.EndProcessBlock(0);
    PublishOutputValues();
}

bool CAudioPluginFromCore::CAudioProcessor::Reset()
{
    internals.UpdateInputsNow();
    internals.ResetProcessing();
    return true;
}

void CAudioPluginFromCore::CAudioProcessor::StopProcessing()
{
    internals.ResetProcessing();
}

void CAudioPluginFromCore::CAudioProcessor::ResizeStreams()
{
    const DSP::IIOConfiguration* layout = GetIOConfiguration();
    const int inputs = layout != nullptr ? layout->GetInputsInfo().GetCount() : 0;
    const int outputs = layout != nullptr ? layout->GetOutputsInfo().GetCount() : 0;
    inputStreams.resize(static_cast<size_t>(inputs));
    outputStreams.resize(static_cast<size_t>(outputs));
    // One scratch channel per output of the set, not only beyond the announced channels: a
    // caller that gives fewer streams than it announced must not make the core write through a
    // stream without room.
    scratchOutputs.resize(static_cast<size_t>(outputs));
    for (std::vector<float>& channel : scratchOutputs)
        channel.assign(static_cast<size_t>(std::max(setup.maxBlockSize, 0)), 0.0f);
}

void CAudioPluginFromCore::CAudioProcessor::StoreOutputValues() noexcept
{
    const DSP::IFilter* core = internals.GetCore();
    if (core == nullptr)
        return;
    const auto& values = core->GetOutputParamsValues();
    const int count = std::min(values.GetCount(), static_cast<int>(outputs.size()));
    for (int index = 0; index < count; ++index)
        outputs[static_cast<size_t>(index)]->Produce(values.GetAt(index));
}

void CAudioPluginFromCore::CAudioProcessor::PublishOutputValues()
{
    for (COutputParam* output : outputs)
        output->Publish();
}

void CAudioPluginFromCore::CAudioProcessor::OnBypassParamChanged()
{
    const bool isBypassed = params[0]->GetValue() > kCoreBypassThreshold;
    if (bypassed.exchange(isBypassed) != isBypassed)
        bypassChanged.Notify();
}

void CAudioPluginFromCore::CAudioProcessor::SetBypass(bool isBypassed)
{
    if (inputsCount == 0)
        return;
    // The parameter's listener stores the flag and notifies, once per real change.
    params[0]->SetValue(isBypassed ? 1.0 : 0.0);
}

IAudioProcessor::InputStrings* CAudioPluginFromCore::CAudioProcessor::GetInputStrings()
{
    return internals.GetGUIConnections().GetInputStrings();
}

void CAudioPluginFromCore::CAudioProcessor::SetInputParamValue(int index, double value)
{
    if (index >= 0 && index < inputsCount)
        params[static_cast<size_t>(index)]->SetValue(value);
}

} // namespace Mirren::Audio::Plugin
