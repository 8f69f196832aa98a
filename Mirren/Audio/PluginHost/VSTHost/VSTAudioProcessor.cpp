// A hosted VST2 effect's set-up and blocks. A block runs in this order: the process level, the
// channel arrays (grown when the effect's counts grew), the time record, the start of MIDI
// output, bypass (the host's own dry path delayed by the latency when the effect cannot bypass
// itself), MIDI input, the channel pointers, processReplacing, the copies back into strided
// outputs, the event list emptied and the end of MIDI output.
#include "Mirren/Audio/PluginHost/VSTHost/VSTAudioProcessor.h"

#include "Mirren/Audio/DSP/AudioStreamFunctions.h"
#include "Mirren/Audio/DSP/FilterInitConfig.h"
#include "Mirren/Audio/DSP/LatencyDelayProcessing.h"
#include "Mirren/Audio/DSP/ProcessContext.h"
#include "Mirren/Audio/PluginHost/VSTHost/PluginText.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Mirren::Audio::VSTHost
{

namespace
{

// Wraps one effect's C interface so that the framework can set it up, switch it and feed it audio
// and MIDI. The constructor reads pins and capabilities, Initialize sends the set-up and sizes the
// memory, and Process passes a block through RunEffect to RunChunk in pieces of at most
// scratchLength samples. Streams whose samples lie side by side reach the effect by pointer, while
// strided ones travel through the scratch memory. A change of scratchLength must be followed by
// ConfigureChannels before the next block, or Scratch would point past the allocation.
constexpr int32_t kOfflineLevel = 4;
constexpr intptr_t kTailUnknown = 0;
constexpr intptr_t kTailNone = 1;

int32_t ClampedCount(int32_t count) noexcept
{
    return std::clamp<int32_t>(count, 0, CVSTAudioProcessor::kMaxChannels);
}

// The speaker record for count channels, zeroed, every speaker undefined.
std::vector<std::byte> BuildSpeakerArrangement(int32_t count)
{
    // Fewer than eight channels still get eight entries: 2 channels need 8 + 8 * 112 = 904 bytes,
    // 10 channels 8 + 10 * 112 = 1128.
    const int32_t entries = std::max(count, kSpeakerEntriesMinimum);
    std::vector<std::byte> record(
        static_cast<size_t>(kSpeakerArrangementHeaderBytes + entries * kSpeakerEntryBytes));
    int32_t type = kSpeakerArrUserDefined;
    if (count == 0)
        type = kSpeakerArrEmpty;
    else if (count == 1)
        type = kSpeakerArrMono;
    else if (count == 2)
        type = kSpeakerArrStereo;
    std::memcpy(record.data(), &type, sizeof(type));
    std::memcpy(record.data() + sizeof(type), &count, sizeof(count));
    for (int32_t index = 0; index < entries; ++index)
    {
        // The type field of entry 1, for example, lies at 8 + 112 + 80 = 200.
        const size_t at = static_cast<size_t>(kSpeakerArrangementHeaderBytes +
                                              index * kSpeakerEntryBytes + kSpeakerTypeOffset);
        std::memcpy(record.data() + at, &kSpeakerUndefined, sizeof(kSpeakerUndefined));
    }
    return record;
}

// The label of an effect pin, or "" when the effect does not answer.
Core::CCharString ReadPinLabel(AEffect* effect, int32_t opcode, int32_t index)
{
    VstPinProperties pin;
    // Zeroed first, so a label that the effect leaves unwritten reads as "".
    std::memset(&pin, 0, sizeof(pin));
    if (effect->dispatcher(effect, opcode, index, 0, &pin, 0.0f) == 0)
        return Core::CCharString();
    TerminatePluginBuffer(pin.label, sizeof(pin.label));
    return ReadPluginText(pin.label);
}

} // namespace

CVSTAudioProcessor::CVSTAudioProcessor(AEffect* effect, audioMasterCallback hostCallback)
    : parameters(effect, hostCallback), effect(effect), pendingOutput(kMaxEvents)
{
    // The buffer keeps the room for kMaxEvents given above, since events are added to it while the
    // effect runs.
    pendingOutput.SetGrowthAllowed(false);
    const int32_t inputs = ClampedCount(effect->numInputs);
    const int32_t outputs = ClampedCount(effect->numOutputs);
    for (int32_t index = 0; index < inputs; ++index)
        inputNames.emplace_back(ReadPinLabel(effect, effGetInputProperties, index).c_str());
    for (int32_t index = 0; index < outputs; ++index)
        outputNames.emplace_back(ReadPinLabel(effect, effGetOutputProperties, index).c_str());
    defaultProcessInfo = DSP::CProcessInfo(inputs, outputs, inputNames.data(), outputNames.data());
    currentProcessInfo = defaultProcessInfo;

    // Both allocations start zeroed, so the list begins with numEvents 0. The entries are tied to
    // their 48-byte blocks once, here, and both allocations must live as long as eventList and
    // midiInput use them.
    const size_t listBytes = sizeof(VstEvents) + sizeof(VstEvent*) * kMaxEvents;
    eventListMemory = std::make_unique<std::byte[]>(listBytes);
    eventBlocks = std::make_unique<std::byte[]>(static_cast<size_t>(kEventBlockBytes) * kMaxEvents);
    eventList = reinterpret_cast<VstEvents*>(eventListMemory.get());
    for (int32_t index = 0; index < kMaxEvents; ++index)
        eventList->events[index] =
            reinterpret_cast<VstEvent*>(eventBlocks.get() + index * kEventBlockBytes);
    midiInput = std::make_unique<VSTBoundary::VSTUtils::CVSTMIDITarget>(eventList, kMaxEvents);
    // Scratch memory gets the default length of 1024 samples for now; the delay line waits for
    // Initialize, when block size and latency are settled.
    ConfigureChannels(false);

    // The query text sits in a local array because the dispatcher takes a non-const pointer. Only
    // the exact answer 1 counts as yes here and for the time query, whereas the extension query
    // below accepts any nonzero answer.
    char capability[] = "bypass";
    hasSoftBypass = Dispatch(effCanDo, 0, 0, capability, 0.0f) == 1;
    char timeCapability[] = "receiveTimeInfo";
    wantsTimeInfo = Dispatch(effCanDo, 0, 0, timeCapability, 0.0f) == 1;
    char extension[] = "hasCockosExtensions";
    if (Dispatch(effCanDo, 0, 0, extension, 0.0f) != 0)
        parameters.SetDisplayExtension(true);
}

CVSTAudioProcessor::~CVSTAudioProcessor() = default;

intptr_t CVSTAudioProcessor::Dispatch(int32_t opcode, int32_t index, intptr_t value, void* pointer,
                                      float option) const noexcept
{
    return effect->dispatcher(effect, opcode, index, value, pointer, option);
}

void CVSTAudioProcessor::ConfigureChannels(bool withDelay)
{
    const int32_t inputs = ClampedCount(effect->numInputs);
    const int32_t outputs = ClampedCount(effect->numOutputs);
    // A count of 0 leaves the earlier allocation count as it was.
    if (inputs > 0)
        allocatedInputs = inputs;
    if (outputs > 0)
        allocatedOutputs = outputs;
    // Input n and output n share scratch run n, so the larger count is enough. With 2 inputs, 6
    // outputs and 1024 samples that is 6144 floats, while the dry delay carries only the 2
    // channels that have both an input and an output.
    scratchChannels = std::max(allocatedInputs, allocatedOutputs);
    scratch.assign(static_cast<size_t>(scratchChannels) * static_cast<size_t>(scratchLength), 0.0f);
    if (withDelay)
        dryDelay.Setup(scratchLength, GetLatency(), std::min(allocatedInputs, allocatedOutputs));
}

float* CVSTAudioProcessor::Scratch(int32_t channel) noexcept
{
    // Runs lie one after another: with scratchLength 512, channel 3 starts at float 1536. The
    // channel must be below scratchChannels, and the pointer lasts only until ConfigureChannels
    // assigns the memory again.
    return scratch.data() + static_cast<size_t>(channel) * static_cast<size_t>(scratchLength);
}

int32_t CVSTAudioProcessor::GetTailLength() const noexcept
{
    const intptr_t answer = Dispatch(kEffectGetTailSize, 0, 0, nullptr, 0.0f);
    if (answer == kTailUnknown || answer < 0)
        return -1;
    if (answer == kTailNone)
        return 0;
    // Larger answers are cut to the largest int32_t instead of wrapping to a negative length,
    // which would read as unknown.
    return static_cast<int32_t>(std::min<intptr_t>(answer, std::numeric_limits<int32_t>::max()));
}

int32_t CVSTAudioProcessor::GetLatency() const noexcept
{
    return std::max<int32_t>(effect->initialDelay, 0);
}

int32_t CVSTAudioProcessor::GetBlockSize() const noexcept
{
    return maxBlockSize > 0 ? maxBlockSize : kDefaultBlockSize;
}

void CVSTAudioProcessor::Initialize(double newSampleRate, const DSP::CFilterInitConfig& setup)
{
    // Rate, block size and speaker layout are changed only while the effect is switched off;
    // StartProcessing below turns it on again.
    StopProcessing();
    sampleRate = newSampleRate;
    processLevel = setup.offline ? kOfflineLevel : 0;
    Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(newSampleRate));
    maxBlockSize = setup.maxBlockSize > 0 ? setup.maxBlockSize : 0;
    // Taken from GetBlockSize, so a set-up without a maximum gives 1024. The same number is
    // promised to the effect and used as the chunk length in RunEffect.
    scratchLength = GetBlockSize();
    Dispatch(effSetBlockSize, 0, scratchLength, nullptr, 0.0f);

    const int32_t effectInputs = ClampedCount(effect->numInputs);
    const int32_t effectOutputs = ClampedCount(effect->numOutputs);
    // A negative count in the set-up means the channels of the chosen layout: all of them.
    const int32_t inputs =
        setup.inputChannels < 0 ? effectInputs : std::min(setup.inputChannels, effectInputs);
    const int32_t outputs =
        setup.outputChannels < 0 ? effectOutputs : std::min(setup.outputChannels, effectOutputs);
    std::vector<std::byte> inputArrangement = BuildSpeakerArrangement(inputs);
    std::vector<std::byte> outputArrangement = BuildSpeakerArrangement(outputs);
    // The input record travels as an integer in the value argument and the output record as the
    // pointer; both vectors must outlive the call. A refusal brings back the counts read at
    // construction.
    const intptr_t accepted =
        Dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(inputArrangement.data()),
                 outputArrangement.data(), 0.0f);
    if (accepted != 0)
        currentProcessInfo =
            DSP::CProcessInfo(inputs, outputs, inputNames.data(), outputNames.data());
    else
        currentProcessInfo = defaultProcessInfo;

    StartProcessing();
    // Runs after the switch-on, so the delay line is sized with the latency and counts that the
    // running effect reports.
    ConfigureChannels(true);
}

void CVSTAudioProcessor::StartProcessing()
{
    // Initialize and outside callers may both ask for a start; the flag keeps the effect from
    // being switched on twice in a row.
    if (isActive)
        return;
    isActive = true;
    Dispatch(effMainsChanged, 0, 1, nullptr, 0.0f);
}

void CVSTAudioProcessor::StopProcessing()
{
    if (!isActive)
        return;
    isActive = false;
    Dispatch(effMainsChanged, 0, 0, nullptr, 0.0f);
}

void CVSTAudioProcessor::SetBypass(bool isBypassed)
{
    if (hasSoftBypass)
        Dispatch(kEffectSetBypass, 0, isBypassed ? 1 : 0, nullptr, 0.0f);
    if (isBypassed == isBypassedFlag)
        return;
    // Stored before the event fires, so a listener that calls IsBypassed already sees the new
    // state.
    isBypassedFlag = isBypassed;
    bypassChanged.Notify();
}

Core::IEventProvider* CVSTAudioProcessor::GetBypassChangedEvent()
{
    // Written out: a conditional would convert a null event through the virtual base.
    if (hasSoftBypass)
        return nullptr;
    return &bypassChanged;
}

void CVSTAudioProcessor::SetInputParamValue(int index, double value)
{
    if (index < 0 || index >= parameters.GetCount())
        return;
    parameters.GetParamAdapter(index).SetParameterSilently(value);
}

void CVSTAudioProcessor::Process(const DSP::CProcessContext& context) noexcept
{
    processLevel = context.offline ? kOfflineLevel : 0;
    const int32_t inputs = effect->numInputs;
    const int32_t outputs = effect->numOutputs;
    // The pointer arrays hold kMaxChannels entries, so larger counts must not reach RunChunk.
    // Leaving here, before BeginMIDIOutput, keeps waiting MIDI events for a later block.
    if (inputs < 0 || outputs < 0 || inputs > kMaxChannels || outputs > kMaxChannels)
    {
        // The effect's counts grew past what any block can hand it: the input passes dry.
        if (context.inputs != nullptr && context.outputs != nullptr)
            DSP::CopyAudioStreamsAndClearRest(*context.inputs, *context.outputs,
                                              context.samplesCount);
        return;
    }
    if (inputs > allocatedInputs || outputs > allocatedOutputs)
        ConfigureChannels(true);
    FillTimeInfo(context.transport);
    BeginMIDIOutput(context.midiOutput);

    if (isBypassedFlag && !hasSoftBypass)
        ProcessHostBypass(context);
    else
    {
        if (!hasSoftBypass)
        {
            // The dry signal is written to the delay line even while the effect runs, so that a
            // switch to host bypass finds the recent past already there. The latency is read anew
            // because the effect may change it between blocks.
            dryDelay.SetDelay(GetLatency());
            DSP::WriteLatencyDelay(dryDelay, context);
        }
        SendMIDIInput(context);
        RunEffect(context);
    }

    // Emptied only after processReplacing, because a VST2 effect may keep the event pointers from
    // effProcessEvents until then. The sysex memory behind those events is released at the same
    // point for the same reason.
    eventList->numEvents = 0;
    midiInput->ReleaseSysexBuffers();
    EndMIDIOutput();
}

void CVSTAudioProcessor::ProcessHostBypass(const DSP::CProcessContext& context) noexcept
{
    dryDelay.SetDelay(GetLatency());
    DSP::ProcessLatencyDelay(dryDelay, context);
    // A bypassed effect receives no events; they pass straight from input to output when the block
    // has both.
    if (context.midiInput != nullptr && context.midiOutput != nullptr)
        context.midiOutput->ReceiveEvents(*context.midiInput);
}

void CVSTAudioProcessor::SendMIDIInput(const DSP::CProcessContext& context) noexcept
{
    if (context.midiInput == nullptr)
        return;
    midiInput->ReceiveEvents(*context.midiInput);
    if (eventList->numEvents > 0)
        Dispatch(effProcessEvents, 0, 0, eventList, 0.0f);
}

void CVSTAudioProcessor::RunEffect(const DSP::CProcessContext& context) noexcept
{
    // The effect never receives more samples at once than it was promised (1024 without a
    // set-up maximum), and the scratch memory holds exactly that many.
    const int32_t total = std::max(context.samplesCount, 0);
    // With scratchLength 1024, a block of 2500 samples runs as 1024, 1024 and 452. A block of 0
    // samples never reaches processReplacing.
    for (int32_t offset = 0; offset < total; offset += scratchLength)
        RunChunk(context, offset, std::min(scratchLength, total - offset));
}

float* CVSTAudioProcessor::InputPointer(const DSP::CProcessContext& context, int32_t channel,
                                        int32_t offset, int32_t length) noexcept
{
    float* const target = Scratch(channel);
    const int inputCount = context.inputs != nullptr ? context.inputs->GetCount() : 0;
    // A mono source feeds every input of the effect.
    const int source = channel < inputCount ? channel : (inputCount == 1 ? 0 : -1);
    if (source < 0)
    {
        std::fill_n(target, length, 0.0f);
        return target;
    }
    const DSP::IAudioStream& stream = context.inputs->GetAt(source);
    const float* const data = stream.GetData();
    if (data == nullptr)
    {
        std::fill_n(target, length, 0.0f);
        return target;
    }
    const int increment = stream.GetIncrement();
    // Only a stream's own channel is handed over directly. A mono source spread to further inputs
    // is copied, so each of those inputs has its own memory. The const_cast is needed because the
    // interface takes non-const input pointers.
    if (increment == 1 && source == channel)
        return const_cast<float*>(data) + offset;
    for (int32_t index = 0; index < length; ++index)
        target[index] = data[static_cast<ptrdiff_t>(offset + index) * increment];
    return target;
}

float* CVSTAudioProcessor::OutputPointer(const DSP::CProcessContext& context, int32_t channel,
                                         int32_t offset) noexcept
{
    if (context.outputs != nullptr && channel < context.outputs->GetCount())
    {
        DSP::IAudioStream& stream = context.outputs->GetAt(channel);
        // Marked as carrying sound before the effect writes, for strided streams as well, whose
        // samples arrive only in CopyBackOutputs.
        stream.SetSilent(false);
        float* const data = stream.GetData();
        if (data != nullptr && stream.GetIncrement() == 1)
            return data + offset;
    }
    // No offset is added: scratch holds one chunk at a time and is used from its start for each.
    return Scratch(channel);
}

void CVSTAudioProcessor::RunChunk(const DSP::CProcessContext& context, int32_t offset,
                                  int32_t length) noexcept
{
    const int32_t inputs = effect->numInputs;
    const int32_t outputs = effect->numOutputs;
    // The pointers are rebuilt for every chunk, because direct ones include the chunk's offset.
    for (int32_t channel = 0; channel < inputs; ++channel)
        inputPointers[channel] = InputPointer(context, channel, offset, length);
    for (int32_t channel = 0; channel < outputs; ++channel)
        outputPointers[channel] = OutputPointer(context, channel, offset);
    effect->processReplacing(effect, inputPointers.data(), outputPointers.data(), length);
    // Must happen before the next chunk, which overwrites the same scratch runs.
    CopyBackOutputs(context, offset, length);
}

void CVSTAudioProcessor::CopyBackOutputs(const DSP::CProcessContext& context, int32_t offset,
                                         int32_t length) noexcept
{
    if (context.outputs == nullptr)
        return;
    const int count =
        std::min({context.outputs->GetCount(), currentProcessInfo.GetOutputsInfo().GetCount(),
                  effect->numOutputs});
    for (int channel = 0; channel < count; ++channel)
    {
        DSP::IAudioStream& stream = context.outputs->GetAt(channel);
        float* const data = stream.GetData();
        const int increment = stream.GetIncrement();
        // A stream with increment 1 was written in place through OutputPointer, so its scratch run
        // does not hold this output.
        if (data == nullptr || increment == 1)
            continue;
        const float* const source = Scratch(channel);
        for (int32_t index = 0; index < length; ++index)
            data[static_cast<ptrdiff_t>(offset + index) * increment] = source[index];
    }
}

} // namespace Mirren::Audio::VSTHost
