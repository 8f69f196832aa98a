// A plug-in instance driven by the host's demonstration.
#include "tools/vst3-host/HostedInstance.h"

#include "tools/vst3-host/NamedParameters.h"

#include "tools/rt-watch/RTWatch.h"

#include "Mirren/System/UTF8.h"

#include "pluginterfaces/vst/ivstprocesscontext.h"

namespace Corvex::VST3Host
{
namespace
{
using namespace Steinberg;

// Drives one plug-in from creation to removal. Create has to succeed before the calls that use the
// plug-in, because they dereference its controller, component or processor unchecked. Start sizes
// the buffers from the buses the plug-in reports and then switches processing on; Process passes
// those buffers on with the parameter changes and the transport. Parameter values coming back from
// a block are kept in outputValues, which ReadParameter consults before the controller and
// DeliverOutputValues passes on to it.
constexpr int32 kStereo = 2;

bool HasSuffix(const std::string& text, const std::string& suffix)
{
    // The length test keeps the subtraction from wrapping when the text is shorter than the
    // suffix.
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}
} // namespace

bool CHostedInstance::Create(IPluginFactory& factory, const TUID classId, std::ostream& errors,
                             FUnknown* context)
{
    std::string error;
    if (!plugin.Create(factory, classId, error, context))
    {
        errors << name << ": " << error << "\n";
        return false;
    }
    if (plugin.GetController() == nullptr)
    {
        errors << name << ": the plug-in has no edit controller: it cannot be set up by name\n";
        return false;
    }
    // Needs the controller, so it follows the null check above.
    outputValues.Prepare(*plugin.GetController());
    return true;
}

bool CHostedInstance::Set(const std::string& title, const std::string& value,
                          std::ostream& errors)
{
    return SetNamedParameter(*plugin.GetController(), title, value, chosenValues, errors);
}

bool CHostedInstance::Automate(const std::string& title, std::ostream& errors)
{
    return sweep.Add(*plugin.GetController(), title, errors);
}

void CHostedInstance::SizeBuses(Vst::BusDirection direction, std::vector<CBus>& buses,
                                std::vector<Vst::AudioBusBuffers>& buffers, int32 maxBlock)
{
    Vst::IComponent& component = *plugin.GetComponent();
    const int32 count = component.getBusCount(Vst::kAudio, direction);
    // A negative count would become a huge size_t, so it is treated as no buses. Assigning fresh
    // entries also empties the pointer lists, so a second Start does not append to old ones.
    buses.assign(static_cast<size_t>(count > 0 ? count : 0), CBus());
    for (int32 index = 0; index < count; ++index)
    {
        Vst::BusInfo info{};
        // A bus without information keeps its entry with no channels, so that positions in buses
        // still match the plug-in's bus indices.
        if (component.getBusInfo(Vst::kAudio, direction, index, info) != kResultOk)
            continue;
        CBus& bus = buses[static_cast<size_t>(index)];
        bus.channels.assign(static_cast<size_t>(info.channelCount),
                            std::vector<float>(static_cast<size_t>(maxBlock), 0.0f));
        // Pointers are taken only once all the channels exist; resizing a channel later would
        // leave them dangling.
        for (auto& channel : bus.channels)
            bus.pointers.push_back(channel.data());
        if (info.channelCount > 0)
            component.activateBus(Vst::kAudio, direction, index, true);
    }
    buffers.assign(buses.size(), Vst::AudioBusBuffers());
    for (size_t bus = 0; bus < buses.size(); ++bus)
    {
        // The plug-in is given raw pointers into buses, so buses must not be resized while these
        // buffers are in use. A bus without channels gets a count of 0.
        buffers[bus].numChannels = static_cast<int32>(buses[bus].channels.size());
        buffers[bus].channelBuffers32 = buses[bus].pointers.data();
    }
}

bool CHostedInstance::Start(int32 outputBuses, int32 maxBlock, double sampleRate,
                            std::ostream& errors)
{
    Vst::IComponent& component = *plugin.GetComponent();
    Vst::IAudioProcessor& processor = *plugin.GetProcessor();
    Vst::SpeakerArrangement inputArrangement = ArrangementFor(kStereo);
    std::vector<Vst::SpeakerArrangement> outputArrangements(static_cast<size_t>(outputBuses),
                                                            ArrangementFor(kStereo));
    // Hosts may ignore the answer: the buffers follow the buses the plug-in reports.
    processor.setBusArrangements(&inputArrangement, 1, outputArrangements.data(), outputBuses);
    SizeBuses(Vst::kInput, inputs, inputBuffers, maxBlock);
    SizeBuses(Vst::kOutput, outputs, outputBuffers, maxBlock);
    rate = sampleRate;
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, maxBlock, sampleRate};
    // The order matters: VST3 expects the set-up while the component is inactive, then activation,
    // then processing. The first refusal skips the calls after it.
    if (processor.setupProcessing(setup) != kResultOk || component.setActive(true) != kResultOk ||
        processor.setProcessing(true) != kResultOk)
    {
        errors << name << ": the plug-in refuses the set-up\n";
        return false;
    }
    isStarted = true;
    return true;
}

void CHostedInstance::Stop()
{
    // Makes repeated calls harmless: Remove stops the instance, and the destructor calls Stop
    // again later.
    if (!isStarted)
        return;
    // Undoes Start in reverse: processing ends before the component is deactivated.
    plugin.GetProcessor()->setProcessing(false);
    plugin.GetComponent()->setActive(false);
    isStarted = false;
}

void CHostedInstance::Remove()
{
    // Has to precede the release, because stopping still calls the processor and the component.
    Stop();
    plugin.Release();
    chosenValues.Clear();
    // The automation period is replaced too, so a period set earlier must be set again for the
    // next instance.
    sweep = CParameterSweep();
    outputValues.Clear();
    // Reset here and not in Stop: an instance that is stopped and started again does not count its
    // next block as the first.
    isFirstBlock = true;
}

int32 CHostedInstance::GetInputChannels() const noexcept
{
    return inputs.empty() ? 0 : static_cast<int32>(inputs[0].channels.size());
}

int32 CHostedInstance::GetOutputChannels(int32 bus) const noexcept
{
    // An unknown bus counts as having no channels, which lets GetOutput check bus and channel with
    // a single comparison.
    return bus >= 0 && bus < GetOutputBusCount()
               ? static_cast<int32>(outputs[static_cast<size_t>(bus)].channels.size())
               : 0;
}

float* CHostedInstance::GetInput(int32 channel) noexcept
{
    // Without an input bus the channel count is 0, so inputs[0] is never reached. Only the first
    // input bus can be filled through here.
    return channel >= 0 && channel < GetInputChannels() ? inputs[0].pointers[channel] : nullptr;
}

const float* CHostedInstance::GetOutput(int32 bus, int32 channel) const noexcept
{
    return channel >= 0 && channel < GetOutputChannels(bus)
               ? outputs[static_cast<size_t>(bus)].pointers[static_cast<size_t>(channel)]
               : nullptr;
}

void CHostedInstance::Process(int32 frames, int64 position)
{
    // The plug-in sets the silence flags of its outputs; the host's inputs are never flagged.
    for (Vst::AudioBusBuffers& buffers : inputBuffers)
        buffers.silenceFlags = 0;
    for (Vst::AudioBusBuffers& buffers : outputBuffers)
        buffers.silenceFlags = 0;
    // Lives on the stack for the length of this call; data.processContext points to it when the
    // transport reports anything.
    Vst::ProcessContext context{};
    // Emptied before each block, so that Take below sees only what this block changed.
    outputChanges.Clear();
    Vst::ProcessData data{};
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    // Must not exceed the maxBlock given to Start: the channel buffers have exactly that length,
    // and nothing here checks it.
    data.numSamples = frames;
    data.numInputs = static_cast<int32>(inputBuffers.size());
    data.inputs = inputBuffers.data();
    data.numOutputs = static_cast<int32>(outputBuffers.size());
    data.outputs = outputBuffers.data();
    data.inputParameterChanges = sweep.GetBlockChanges(chosenValues, isFirstBlock, position, rate);
    data.outputParameterChanges = &outputChanges;
    data.processContext = transport.Fill(context, position, rate);
    {
        // The process call is the audio thread's work: the real-time watch checks it.
        RTWatch::CWatchedSpan span;
        plugin.GetProcessor()->process(data);
    }
    isFirstBlock = false;
    // Runs after the watched span has closed, and before the next block clears the changes.
    outputValues.Take(outputChanges);
}

int CHostedInstance::DeliverOutputValues()
{
    return outputValues.Deliver(*plugin.GetController());
}

std::optional<double> CHostedInstance::ReadParameter(Vst::ParamID id)
{
    Vst::IEditController& controller = *plugin.GetController();
    const std::optional<double> fromBlocks = outputValues.Get(id);
    // A value from the blocks wins, since the controller may not have been given it yet: that
    // happens only in DeliverOutputValues. Both sources are normalised, so one conversion serves
    // them.
    const double normalized = fromBlocks ? *fromBlocks : controller.getParamNormalized(id);
    return controller.normalizedParamToPlain(id, normalized);
}

std::optional<double> CHostedInstance::ReadParameter(const std::string& title)
{
    const std::optional<Vst::ParamID> id = FindParameter(*plugin.GetController(), title);
    return id ? ReadParameter(*id) : std::nullopt;
}

std::optional<double> CHostedInstance::ReadParameter(const std::string& prefix,
                                                     const std::string& suffix)
{
    Vst::IEditController& controller = *plugin.GetController();
    const int32 count = controller.getParameterCount();
    for (int32 index = 0; index < count; ++index)
    {
        Vst::ParameterInfo info{};
        if (controller.getParameterInfo(index, info) != kResultOk)
            continue;
        const std::string title =
            Mirren::System::UTF16ToUTF8(reinterpret_cast<const char16_t*>(info.title));
        // A title shorter than the prefix simply fails to match. Prefix and suffix may overlap:
        // the title "OUT:" matches the prefix "OUT:" with the suffix ":".
        if (title.compare(0, prefix.size(), prefix) == 0 && HasSuffix(title, suffix))
            return ReadParameter(info.id);
    }
    return std::nullopt;
}

} // namespace Corvex::VST3Host
