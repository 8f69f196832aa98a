/*
 * Runs a hosted processor at a multiple of the host's rate and passes the plug-in's other services
 * straight through. Initialize must come first: it sets up the plug-in at the higher rate, then
 * builds resamplers, streams and event buffers from the channel layout the plug-in reports.
 * Process cuts a host block into pieces, and for each one ProcessPiece converts transport, audio
 * and events to oversampled time, runs the plug-in and converts back. Resampler history and two
 * event queues carry over from piece to piece, so pieces must run in order.
 */
#include "Mirren/Audio/PluginHost/AudioPluginWrapper.h"

#include "Mirren/Audio/DSP/AudioStreamFunctions.h"
#include "Mirren/Audio/DSP/FilterInitConfig.h"
#include "Mirren/Audio/DSP/IOConfiguration.h"
#include "Mirren/Audio/DSP/MultiChannelResampler.h"
#include "Mirren/Audio/MIDI/MIDIEvent.h"
#include "Mirren/Audio/PluginHost/LocalTransportInfoWrapper.h"

#include <algorithm>
#include <cmath>

namespace Mirren::Audio::PluginHost
{

namespace
{

// Half away from zero.
int32_t RoundedToInt(double value) noexcept
{
    return static_cast<int32_t>(value >= 0.0 ? value + 0.5 : value - 0.5);
}

// Used for capacities, where a part of a frame still needs a whole one: 100.2 gives 101.
int32_t RoundedUp(double value) noexcept
{
    return static_cast<int32_t>(std::ceil(value));
}

// Maximum block assumed when the host announces none.
constexpr int32_t kDefaultBlockSize = 512;
// Floor for the room in each event buffer; Initialize takes four events per host sample when that
// is more.
constexpr int32_t kMinimumEventsRoom = 2048;

// The resamplers are handed contiguous samples only, so a strided stream or one without a buffer
// goes through a scratch stream instead.
bool IsUsableInPlace(const DSP::IAudioStream& stream) noexcept
{
    return stream.GetIncrement() == 1 && stream.GetData() != nullptr;
}

// RT: count samples of source from sample sourceStart into destination from sample
// destinationStart, whatever their strides.
void CopyStream(const DSP::IAudioStream& source, int32_t sourceStart,
                DSP::IAudioStream& destination, int32_t destinationStart, int32_t count) noexcept
{
    // The silent flag covers the whole destination, so it may stand in for the samples only when
    // the copy begins at sample 0. For a later piece it would also mute what earlier pieces wrote,
    // so zeros are written there instead.
    if (source.IsSilent() && destinationStart == 0)
    {
        destination.SetSilent(true);
        return;
    }
    const float* const from = source.IsSilent() ? nullptr : source.GetData();
    float* const to = destination.GetData();
    if (to == nullptr)
        return;
    const int fromStep = source.GetIncrement();
    const int toStep = destination.GetIncrement();
    for (int32_t index = 0; index < count; ++index)
        to[(destinationStart + index) * toStep] =
            from != nullptr ? from[(sourceStart + index) * fromStep] : 0.0F;
}

} // namespace

CAudioPluginWrapper::CAudioProcessorWrapper::CAudioProcessorWrapper(Plugin::IAudioProcessor* hosted,
                                                                    double ratio, int32_t quality)
    : hosted(hosted), ratio(ratio), quality(quality)
{
}

// Defined here, where the resampler type is complete: the header only declares it, and the
// unique_ptr members need the full type to delete it.
CAudioPluginWrapper::CAudioProcessorWrapper::~CAudioProcessorWrapper() = default;

void CAudioPluginWrapper::CAudioProcessorWrapper::Initialize(double newSampleRate,
                                                             const DSP::CFilterInitConfig& setup)
{
    sampleRate = newSampleRate;
    DSP::CFilterInitConfig hostedSetup = setup;
    // A negative maximum passes through unchanged, as no block size to scale. Otherwise 512 at
    // ratio 4 announces 2048 to the plug-in.
    if (setup.maxBlockSize >= 0)
        hostedSetup.maxBlockSize = RoundedUp(setup.maxBlockSize * ratio);
    if (hosted == nullptr)
        return;
    // The plug-in is set up before its channel layout is read below, since the resamplers and
    // streams are sized from the layout it has after this call.
    hosted->Initialize(newSampleRate * ratio, hostedSetup);

    inputResampler.reset();
    outputResampler.reset();
    const DSP::IIOConfiguration* const configuration = hosted->GetIOConfiguration();
    const int32_t inputsCount =
        configuration == nullptr ? 0 : configuration->GetInputsInfo().GetCount();
    const int32_t outputsCount =
        configuration == nullptr ? 0 : configuration->GetOutputsInfo().GetCount();
    inputResampler = std::make_unique<DSP::CMultiChannelResampler>(inputsCount, quality);
    outputResampler = std::make_unique<DSP::CMultiChannelResampler>(outputsCount, quality);
    // Both delays are kept in host samples. The input resampler's figure counts oversampled
    // samples and is divided by the ratio (32 at ratio 4 gives 8); the output resampler already
    // produces host samples, so its figure is taken as it is.
    inputDelay = inputResampler->Prime(ratio) / ratio;
    outputDelay = outputResampler->Prime(1.0 / ratio);

    // The scratch streams hold a host block, the oversampled streams its frames at the ratio;
    // Process cuts a longer host block into pieces of this length.
    maxHostFrames = setup.maxBlockSize > 0 ? setup.maxBlockSize : kDefaultBlockSize;
    // Process sets no stream longer than this before resampling, because a piece has at most
    // maxHostFrames samples and its oversampled length is rounded up in the same way.
    const int32_t oversampledCapacity = RoundedUp(maxHostFrames * ratio);
    const auto sizeStreams = [](DSP::CDynamicAudioStreams& streams, int32_t count, int32_t capacity)
    {
        streams.SetCount(count, true);
        for (int32_t index = 0; index < count; ++index)
        {
            DSP::CDynamicAudioStream& stream = streams.GetVector()[index];
            stream.SetSamplesCount(capacity, true);
            stream.Clear();
        }
    };
    sizeStreams(oversampledInputs, inputsCount, oversampledCapacity);
    sizeStreams(oversampledOutputs, outputsCount, oversampledCapacity);
    // Inputs and outputs share one set of scratch streams, hence the larger count. This works
    // because the input resampler has finished reading them before PointOutputs hands them out
    // again.
    sizeStreams(scratchStreams, std::max(inputsCount, outputsCount), maxHostFrames);
    inputReferences.Reserve(inputsCount);
    inputReferences.SetCount(inputsCount);
    outputReferences.Reserve(outputsCount);
    outputReferences.SetCount(outputsCount);

    // A maximum of 1024 gives room for 4096 events; 512 or less, zero and negative values
    // included, gives 2048.
    const int32_t eventsRoom =
        std::max(kMinimumEventsRoom, 4 * std::max(setup.maxBlockSize, int32_t{0}));
    // Growth is turned off only after the room is reserved, so that receiving events on the audio
    // thread does not allocate. A new Initialize also drops events still waiting from before.
    for (MIDI::CBufferMIDITarget* const buffer : {&inputEvents, &outputEvents, &lateOutputEvents})
    {
        buffer->Clear();
        buffer->Seek(-1.0);
        buffer->Reserve(eventsRoom);
        buffer->SetGrowthAllowed(false);
    }
}

void CAudioPluginWrapper::CAudioProcessorWrapper::PointInputs(
    const DSP::IConstAudioStreams& hostInputs, const SPiece& piece) noexcept
{
    for (int32_t index = 0; index < inputReferences.GetCount(); ++index)
    {
        auto& scratch = scratchStreams.GetVector()[index];
        // A host stream can be referenced directly only when the piece is the whole block, since a
        // reference starts at the stream's first sample and has no offset.
        if (piece.isWholeBlock && index < hostInputs.GetCount() &&
            IsUsableInPlace(hostInputs.GetAt(index)))
        {
            inputReferences.SetEntry(index, hostInputs.GetAt(index));
            continue;
        }
        scratch.SetSamplesCount(piece.frames, false);
        if (index < hostInputs.GetCount())
            CopyStream(hostInputs.GetAt(index), piece.start, scratch, 0, piece.frames);
        else
            scratch.SetSilent(true);
        inputReferences.SetEntry(index, scratch);
    }
}

bool CAudioPluginWrapper::CAudioProcessorWrapper::PointOutputs(DSP::IAudioStreams& hostOutputs,
                                                               const SPiece& piece) noexcept
{
    bool copyNeeded = false;
    for (int32_t index = 0; index < outputReferences.GetCount(); ++index)
    {
        if (piece.isWholeBlock && index < hostOutputs.GetCount() &&
            IsUsableInPlace(hostOutputs.GetAt(index)))
        {
            outputReferences.SetEntry(index, hostOutputs.GetAt(index));
            continue;
        }
        auto& scratch = scratchStreams.GetVector()[index];
        scratch.SetSamplesCount(piece.frames, false);
        // PointInputs may have marked this same scratch stream silent earlier in the piece;
        // without clearing the flag, the resampled output could be taken for silence.
        scratch.SetSilent(false);
        outputReferences.SetEntry(index, scratch);
        // A plug-in channel beyond the host's outputs still needs somewhere to be written, but its
        // scratch stream is never copied, so it does not count here.
        if (index < hostOutputs.GetCount())
            copyNeeded = true;
    }
    return copyNeeded;
}

// Events are delayed by the input resampler's delay so that they stay aligned with the audio. With
// ratio 4, delay 8 and a piece starting at 512, an event at 600 goes to (600 - 512 + 8) x 4 = 384.
void CAudioPluginWrapper::CAudioProcessorWrapper::ConvertInputEvents(
    const DSP::IConstMIDIEvents& events, const SPiece& piece, int32_t frames) noexcept
{
    // The first piece takes the events before it, the last those after it: as a whole block.
    const bool isFirst = piece.start == 0;
    const bool isLast = piece.start + piece.frames >= piece.blockFrames;
    for (int index = 0; index < events.GetCount(); ++index)
    {
        MIDI::CMIDIEvent event(events.GetAt(index));
        const double time = event.GetTime();
        // The range is half open: an event exactly on the border between two pieces belongs to the
        // later one, so none is sent twice or lost.
        if ((!isFirst && time < piece.start) || (!isLast && time >= piece.start + piece.frames))
            continue;
        event.SetTime((time - piece.start + inputDelay) * ratio);
        inputEvents.ReceiveEvent(event);
    }
    // The delay can push an event past the piece: in a 512-sample piece, one at sample 508 lands
    // at 2064 of 2048 frames. The limit set here holds it back for the next piece.
    inputEvents.Seek(frames);
}

void CAudioPluginWrapper::CAudioProcessorWrapper::SendOutputEvents(MIDI::IMIDITarget* target,
                                                                   const SPiece& piece,
                                                                   int32_t frames) noexcept
{
    // Events kept from earlier pieces go out first. Their times count from this piece's start, so
    // adding piece.start turns them into block time.
    lateOutputEvents.Seek(piece.frames);
    const auto& late = lateOutputEvents.GetEvents();
    for (int index = 0; target != nullptr && index < late.GetCount(); ++index)
    {
        MIDI::CMIDIEvent event(late.GetAt(index));
        event.SetTime(event.GetTime() + piece.start);
        target->ReceiveEvent(event);
    }
    lateOutputEvents.Seek(-1.0);
    // Runs even without a target, so that undelivered events do not pile up. It must come before
    // the loop below, which adds events already timed from the next piece's start and would
    // otherwise have them shifted twice.
    lateOutputEvents.Advance(piece.frames);

    // An event at oversampled time t leaves the output resampler at t / ratio + the output
    // delay: inside the piece before the frames less ratio x the delay, else in a later one.
    const double dueEnd = frames - ratio * outputDelay;
    outputEvents.Seek(-1.0);
    const auto& events = outputEvents.GetEvents();
    for (int index = 0; index < events.GetCount(); ++index)
    {
        MIDI::CMIDIEvent event(events.GetAt(index));
        const double time = event.GetTime();
        if (time < dueEnd)
        {
            // With 2048 frames, ratio 4 and delay 8, the limit is 2016: an event at 2000 is due at
            // 2000 / 4 + 8 = 508, inside the 512 host samples.
            event.SetTime(time / ratio + outputDelay + piece.start);
            if (target != nullptr)
                target->ReceiveEvent(event);
        }
        else
        {
            // Under the same numbers an event at 2040 is due at (2040 - 2048) / 4 + 8 = 6 in the
            // next piece.
            event.SetTime((time - frames) / ratio + outputDelay);
            lateOutputEvents.ReceiveEvent(event);
        }
    }
    outputEvents.Clear();
    outputEvents.Seek(-1.0);
}

void CAudioPluginWrapper::CAudioProcessorWrapper::Process(
    const DSP::CProcessContext& context) noexcept
{
    if (hosted == nullptr)
        return;
    // Before the first Initialize there is nothing to convert with, so the plug-in gets the host's
    // block unchanged.
    if (inputResampler == nullptr || outputResampler == nullptr)
    {
        hosted->Process(context);
        return;
    }
    // A host block longer than it announced is cut into pieces that the streams hold, so that
    // nothing grows here; a block of 0 samples is one piece.
    const int32_t blockFrames = context.samplesCount;
    // With streams of 512 samples, a block of 1200 runs as pieces of 512, 512 and 176.
    int32_t start = 0;
    do
    {
        const int32_t frames = std::min(maxHostFrames, blockFrames - start);
        ProcessPiece(context, SPiece{start, frames, blockFrames, frames == blockFrames});
        start += frames;
    } while (start < blockFrames);
}

void CAudioPluginWrapper::CAudioProcessorWrapper::ProcessPiece(const DSP::CProcessContext& context,
                                                               const SPiece& piece) noexcept
{
    const int32_t count = piece.frames;
    // The transport of the piece's first sample.
    const CLocalTransportInfoWrapper transport(context.transport, ratio, inputDelay - piece.start,
                                               sampleRate);
    // Starts as a copy, so whatever is not replaced below reaches the plug-in as the host gave it.
    // The transport wrapper is local and lives until the plug-in has returned.
    DSP::CProcessContext oversampled = context;
    if (context.transport != nullptr)
        oversampled.transport = &transport;

    // The streams first get the rounded-up length as room for the resampler; the inputs are then
    // cut to the number of frames it really delivered.
    const int32_t oversampledCount = RoundedUp(count * ratio);
    for (int32_t index = 0; index < oversampledInputs.GetCount(); ++index)
        oversampledInputs.GetVector()[index].SetSamplesCount(oversampledCount, false);
    for (int32_t index = 0; index < oversampledOutputs.GetCount(); ++index)
        oversampledOutputs.GetVector()[index].SetSamplesCount(oversampledCount, false);

    // Without audio inputs no resampler sets the pace, so the frame count comes from the ratio
    // alone: 512 at ratio 4 runs 2048 frames.
    int32_t frames = RoundedToInt(count * ratio);
    if (context.inputs != nullptr && inputReferences.GetCount() > 0)
    {
        PointInputs(*context.inputs, piece);
        frames = inputResampler->Process(inputReferences, oversampledInputs, count, ratio);
        for (int32_t index = 0; index < oversampledInputs.GetCount(); ++index)
            oversampledInputs.GetVector()[index].SetSamplesCount(frames, false);
    }
    oversampled.samplesCount = frames;

    if (context.midiInput != nullptr)
    {
        ConvertInputEvents(*context.midiInput, piece, frames);
        oversampled.midiInput = &inputEvents.GetEvents();
    }
    if (context.midiOutput != nullptr)
        oversampled.midiOutput = &outputEvents;
    oversampled.inputs = &oversampledInputs;
    oversampled.outputs = &oversampledOutputs;
    hosted->Process(oversampled);

    SendOutputEvents(context.midiOutput, piece, frames);
    // Lifts the limit set by ConvertInputEvents and moves the queue on by the frames just
    // processed: the event left at 2064 is at 16 for the next piece.
    inputEvents.Seek(-1.0);
    inputEvents.Advance(frames);

    // With no host outputs the plug-in has still run and its events have been sent; only the way
    // back to the host rate is skipped.
    if (context.outputs == nullptr)
        return;
    // Must follow the input resampling, since it reuses the scratch streams that may have held the
    // inputs.
    const bool copyNeeded = PointOutputs(*context.outputs, piece);
    const int32_t produced =
        outputResampler->Process(oversampledOutputs, outputReferences, frames, 1.0 / ratio);
    // A block the converter could not fill completely ends in silence rather than stale samples.
    for (int32_t index = 0; index < outputReferences.GetCount(); ++index)
    {
        DSP::IAudioStream& written = outputReferences.GetAt(index);
        // When 500 of 512 samples were produced, the last 12 are cleared.
        if (produced < count && written.GetIncrement() == 1)
            DSP::ZeroSamples(written.GetData() + produced, count - produced, 1);
    }
    if (!copyNeeded)
        return;
    DSP::IAudioStreams& hostOutputs = *context.outputs;
    for (int32_t index = 0; index < outputReferences.GetCount() && index < hostOutputs.GetCount();
         ++index)
    {
        const DSP::IAudioStream& source = outputReferences.GetAt(index);
        DSP::IAudioStream& destination = hostOutputs.GetAt(index);
        // An output resampled straight into the host's stream is that very object and needs no
        // copy; only scratch streams are copied, to the piece's place in the block.
        if (&source != &destination)
            CopyStream(source, 0, destination, piece.start, count);
    }
}

// The plug-in counts its latency in oversampled samples: 256 at ratio 4 is 64 host samples, and
// two resampler delays of 8 make 80. The sum is rounded once, so fractions do not add up to a
// larger error.
int32_t CAudioPluginWrapper::CAudioProcessorWrapper::GetLatency() const noexcept
{
    const int32_t hostedLatency = hosted != nullptr ? hosted->GetLatency() : 0;
    return RoundedToInt(hostedLatency / ratio + inputDelay + outputDelay);
}

// A negative tail is passed on as it is, since it is no length to scale; 4096 at ratio 4 becomes
// 1024.
int32_t CAudioPluginWrapper::CAudioProcessorWrapper::GetTailLength() const noexcept
{
    const int32_t tail = hosted != nullptr ? hosted->GetTailLength() : 0;
    return tail < 0 ? tail : RoundedToInt(tail / ratio);
}

const DSP::IIOConfiguration*
CAudioPluginWrapper::CAudioProcessorWrapper::GetIOConfiguration() const noexcept
{
    return hosted != nullptr ? hosted->GetIOConfiguration() : nullptr;
}

const DSP::IProcessInfo*
CAudioPluginWrapper::CAudioProcessorWrapper::GetProcessInfo() const noexcept
{
    return hosted != nullptr ? hosted->GetProcessInfo() : nullptr;
}

// From here to SetInputParamValue the calls go straight to the hosted processor, with no rate to
// convert. Without one they do nothing, or answer null or false.
void CAudioPluginWrapper::CAudioProcessorWrapper::StartProcessing()
{
    if (hosted != nullptr)
        hosted->StartProcessing();
}

bool CAudioPluginWrapper::CAudioProcessorWrapper::Reset()
{
    return hosted != nullptr && hosted->Reset();
}

void CAudioPluginWrapper::CAudioProcessorWrapper::StopProcessing()
{
    if (hosted != nullptr)
        hosted->StopProcessing();
}

void CAudioPluginWrapper::CAudioProcessorWrapper::SetBypass(bool isBypassed)
{
    if (hosted != nullptr)
        hosted->SetBypass(isBypassed);
}

bool CAudioPluginWrapper::CAudioProcessorWrapper::IsBypassed() const
{
    return hosted != nullptr && hosted->IsBypassed();
}

Core::IEventProvider* CAudioPluginWrapper::CAudioProcessorWrapper::GetBypassChangedEvent()
{
    return hosted != nullptr ? hosted->GetBypassChangedEvent() : nullptr;
}

Plugin::IAudioProcessor::Parameters* CAudioPluginWrapper::CAudioProcessorWrapper::GetParameters()
{
    return hosted != nullptr ? hosted->GetParameters() : nullptr;
}

Plugin::IAudioProcessor::InputStrings*
CAudioPluginWrapper::CAudioProcessorWrapper::GetInputStrings()
{
    return hosted != nullptr ? hosted->GetInputStrings() : nullptr;
}

void CAudioPluginWrapper::CAudioProcessorWrapper::SetInputParamValue(int index, double value)
{
    if (hosted != nullptr)
        hosted->SetInputParamValue(index, value);
}

// In the body, wrapped is the raw parameter, which hides the owning member of the same name. Ratio
// and quality are fixed for the life of the processor wrapper, so changing either takes a new
// wrapper.
CAudioPluginWrapper::CAudioPluginWrapper(Plugin::IAudioPlugin* wrapped, double ratio,
                                         int32_t quality)
    : wrapped(wrapped)
{
    Plugin::IAudioProcessor* const hostedProcessor =
        wrapped != nullptr ? wrapped->GetAudioProcessor() : nullptr;
    if (hostedProcessor != nullptr)
        processor = std::make_unique<CAudioProcessorWrapper>(hostedProcessor, ratio, quality);
}

CAudioPluginWrapper::~CAudioPluginWrapper()
{
    // The processor wrapper borrows the wrapped plug-in's processor: it goes first.
    processor.reset();
    wrapped.reset();
}

// This and the getters below use the wrapped plug-in without a check and so rely on the
// constructor never being given null.
const DSP::IConstFilterProductInfo* CAudioPluginWrapper::GetProductInfo() const
{
    return wrapped->GetProductInfo();
}

// Callers get the converting processor, not the hosted one, whose block sizes and latency are in
// oversampled samples. It remains owned by this object.
Plugin::IAudioProcessor* CAudioPluginWrapper::GetAudioProcessor()
{
    return processor.get();
}

Plugin::IPluginEditor* CAudioPluginWrapper::GetEditor()
{
    return wrapped->GetEditor();
}

Containers::IVector<Plugin::IPreset>* CAudioPluginWrapper::GetFactoryPresets()
{
    return wrapped->GetFactoryPresets();
}

DataModel::IFileLoader* CAudioPluginWrapper::GetPresetFileLoader()
{
    return wrapped->GetPresetFileLoader();
}

DataModel::IFileSaver* CAudioPluginWrapper::GetPresetFileSaver()
{
    return wrapped->GetPresetFileSaver();
}

Plugin::IPresetsManager* CAudioPluginWrapper::GetPresetsManager()
{
    return wrapped->GetPresetsManager();
}

// The plug-in interface does not itself promise stored state, so the cast asks for it. Neither
// ratio nor quality is written, which keeps the state independent of the oversampling in use.
bool CAudioPluginWrapper::Serialize(Serialization::IWriteDataStream& stream) const
{
    const auto* const serializable = dynamic_cast<const Serialization::ISerialize*>(wrapped.get());
    return serializable != nullptr && serializable->Serialize(stream);
}

// Reading is a separate interface from writing and is asked for on its own; a plug-in without it
// leaves the stream unread.
bool CAudioPluginWrapper::DeSerialize(Serialization::IReadDataStream& stream)
{
    auto* const serializable = dynamic_cast<Serialization::IDeSerialize*>(wrapped.get());
    return serializable != nullptr && serializable->DeSerialize(stream);
}

} // namespace Mirren::Audio::PluginHost
