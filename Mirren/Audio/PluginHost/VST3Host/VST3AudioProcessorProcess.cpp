// A hosted VST3 processor's blocks: parameter values in, the block cut into pieces the plug-in
// was set up for, MIDI in and out at the right times across the cuts, the plug-in's parameter
// edits back to the hosted parameters, and the host's own bypass through the latency delay.
#include "Mirren/Audio/PluginHost/VST3Host/VST3AudioProcessor.h"

#include "Mirren/Audio/DSP/Algorithm/MultiChannelLatencyDelay.h"
#include "Mirren/Audio/DSP/AudioStreamFunctions.h"
#include "Mirren/Audio/DSP/LatencyDelayProcessing.h"
#include "Mirren/Audio/DSP/ProcessContext.h"
#include "Mirren/Audio/MIDI/MIDIEvent.h"
#include "Mirren/Audio/MIDI/MIDITarget.h"
#include "Mirren/Audio/PluginHost/VST3Host/VST3HostParamsAdapter.h"
#include "Mirren/Audio/PluginHost/VST3Host/VST3HostProcessContext.h"
#include "Mirren/Core/ScopedLock.h"
#include "Mirren/System/PerformanceCounter.h"
#include "Mirren/Audio/VST3Boundary/EventList.h"
#include "Mirren/Audio/VST3Boundary/ParameterChanges.h"
#include "Mirren/Audio/VST3Boundary/VST3MIDITarget.h"
#include "Mirren/Audio/VST3Boundary/VST3Utils.h"

#include <algorithm>

namespace Mirren::Audio::VST3Host
{

namespace
{

// RT: samples start .. start + count of a stream at any stride into a contiguous piece; a stream
// without samples gives silence.
void CopyStreamPiece(const DSP::IAudioStream& stream, int32_t start, int32_t count,
                     float* target) noexcept
{
    const float* source = stream.GetData();
    if (source == nullptr)
    {
        std::fill(target, target + count, 0.0f);
        return;
    }
    // Positions are multiplied as ptrdiff_t, so a long block at a wide stride does not overflow 32
    // bits. With a stride of 2 and start 1024, the first sample taken is source[2048].
    const int32_t increment = stream.GetIncrement();
    for (int32_t index = 0; index < count; ++index)
        target[index] = source[static_cast<ptrdiff_t>(start + index) * increment];
}

// RT: whether the plug-in may read and write the stream's own samples.
bool IsContiguous(const DSP::IAudioStream& stream) noexcept
{
    // The plug-in receives plain float arrays with no stride, so any other stride has to go
    // through a scratch piece. So does a stream without samples, for which there is no address to
    // pass on.
    return stream.GetIncrement() == 1 && stream.GetData() != nullptr;
}

// A missing collection counts as empty, so a caller's test of channel against this count also
// guards its GetAt calls.
int32_t CountStreams(const DSP::IConstAudioStreams* streams) noexcept
{
    return streams == nullptr ? 0 : streams->GetCount();
}

} // namespace

void CVST3AudioProcessor::Process(const DSP::CProcessContext& block) noexcept
{
    // Raised before waiting for the lock and again once the block is done, so that if the flag is
    // cleared while a long block runs, it still ends up set.
    processedFlag = 1;
    {
        const Core::CScopedLock guard(&activityLock);
        isProcessingActive = true;
        // Kept in a member because FillProcessData passes it on for full and zero-length calls
        // alike.
        processMode = block.offline ? Steinberg::Vst::kOffline : Steinberg::Vst::kRealtime;
        if (audioProcessor == nullptr || !isInitialized.load())
        {
            // Nothing set up to process with: no stale samples go out.
            if (block.outputs != nullptr)
                DSP::ClearAudioStreams(*block.outputs, block.samplesCount);
        }
        else
        {
            // Taken before the bypass branch because collecting marks the values as sent;
            // whichever branch follows must then deliver them to the plug-in.
            const bool hasChanges = CollectChangedParameters();
            // The dry path is only for plug-ins without a bypass parameter. With one, the plug-in
            // goes on processing while bypassed and does the bypass itself.
            if (bypassed.load() && midiParameters.GetBypassIndex() < 0)
            {
                ProcessHostBypass(block, hasChanges);
            }
            else
            {
                // Fed while the plug-in plays, so that a later bypass continues seamlessly.
                dryDelay->SetDelay(GetLatency());
                // The dry samples are stored before the plug-in runs: where the block's outputs
                // share memory with its inputs, the plug-in would overwrite them first.
                DSP::WriteLatencyDelay(*dryDelay, block);
                ProcessPieces(block, hasChanges);
                FillSurplusOutputs(block);
            }
        }
    }
    processedFlag = 1;
}

// Compares every parameter with the value last delivered and leaves the differences in
// inputChanges for the next process call. The caller must make that call when the result is true,
// since the values already count as sent.
bool CVST3AudioProcessor::CollectChangedParameters() noexcept
{
    inputChanges->Clear();
    bool hasChanges = false;
    const int count = parameters->GetParameterCount();
    for (int index = 0; index < count; ++index)
    {
        const double value = parameters->GetNormalizedValue(index);
        double& lastSent = lastSentValues[static_cast<size_t>(index)];
        if (value == lastSent)
            continue;
        // Stored before the ID is looked at, so a parameter with ID -1 is not taken up as changed
        // again in every block.
        lastSent = value;
        const int32_t id = parameters->GetParameterID(index);
        if (id == -1)
            continue;
        // Offset 0 puts the change at the start of the block's first piece. The |= does not
        // short-circuit, so Add still runs for each later parameter once the flag is true.
        hasChanges |= inputChanges->Add(static_cast<Steinberg::Vst::ParamID>(id), 0, value);
    }
    return hasChanges;
}

void CVST3AudioProcessor::ProcessHostBypass(const DSP::CProcessContext& block,
                                            bool hasChanges) noexcept
{
    // The latency is read again for each block, so the dry path follows a plug-in that changes it
    // while running.
    dryDelay->SetDelay(GetLatency());
    DSP::ProcessLatencyDelay(*dryDelay, block);
    // Outputs the dry path has no input channel for are silent, not what they held before.
    const int32_t outputs = CountStreams(block.outputs);
    // With a two-channel delay and six outputs, channels 2 to 5 are cleared here.
    for (int32_t channel = dryDelay->GetChannelCount(); channel < outputs; ++channel)
        DSP::ClearAudioStream(block.outputs->GetAt(channel), block.samplesCount);
    if (block.midiInput != nullptr && block.midiOutput != nullptr)
        (void)block.midiOutput->ReceiveEvents(*block.midiInput);
    // A bypassed plug-in is called only when a parameter changed, which keeps its state current
    // without making it render audio. The context is filled first because FillProcessData merely
    // points to it.
    if (hasChanges)
    {
        FillVST3ProcessContext(block.transport, sampleRate, System::GetSystemPerformanceCounter(),
                               processContext);
        ProcessZeroLength();
    }
}

// Expects processContext to be filled already. Both input lists are emptied after the call, or the
// next one would deliver the same changes and events again.
void CVST3AudioProcessor::ProcessZeroLength() noexcept
{
    Steinberg::Vst::ProcessData data;
    FillProcessData(data, true);
    audioProcessor->process(data);
    inputChanges->Clear();
    inputEvents->Clear();
}

void CVST3AudioProcessor::FillProcessData(Steinberg::Vst::ProcessData& data,
                                          bool isZeroLength) noexcept
{
    SBusBuffers& inputSide = inputBuffers;
    SBusBuffers& outputSide = outputBuffers;
    // The silent records lead to null channels, so a zero-length call exposes none of the sample
    // pointers left from an earlier piece.
    auto& inputs = isZeroLength ? inputSide.silentBuses : inputSide.buses;
    auto& outputs = isZeroLength ? outputSide.silentBuses : outputSide.buses;
    data.processMode = processMode;
    data.symbolicSampleSize = Steinberg::Vst::kSample32;
    // Zero is final for a zero-length call; ProcessPieces overwrites it with the length of each
    // piece.
    data.numSamples = 0;
    data.numInputs = static_cast<Steinberg::int32>(inputs.size());
    data.numOutputs = static_cast<Steinberg::int32>(outputs.size());
    data.inputs = inputs.empty() ? nullptr : inputs.data();
    data.outputs = outputs.empty() ? nullptr : outputs.data();
    data.inputParameterChanges = inputChanges.get();
    // A zero-length call offers no lists for output changes or events, because ProcessZeroLength
    // does not read or clear them afterwards.
    data.outputParameterChanges = isZeroLength ? nullptr : outputChanges.get();
    data.inputEvents = inputEvents.get();
    data.outputEvents = isZeroLength ? nullptr : outputEvents.get();
    data.processContext = &processContext;
}

// Cuts the block into pieces of at most scratchLength samples: with 1024, a block of 2500 becomes
// 1024, 1024 and 452. scratchLength must be above zero, or the loop would not advance.
void CVST3AudioProcessor::ProcessPieces(const DSP::CProcessContext& block,
                                        bool hasChanges) noexcept
{
    FillVST3ProcessContext(block.transport, sampleRate, System::GetSystemPerformanceCounter(),
                           processContext);
    const int32_t total = block.samplesCount;
    if (total <= 0)
    {
        // An empty block still hands over the changes it took.
        if (hasChanges)
            ProcessZeroLength();
        return;
    }
    Steinberg::Vst::ProcessData data;
    // Filled once for all pieces: the bus records point into the channel arrays, whose entries
    // PrepareChannels replaces in place before each call.
    FillProcessData(data, false);
    int32_t nextEvent = 0;
    for (int32_t done = 0; done < total;)
    {
        // Never more than the plug-in was set up for, nor than the scratch pieces hold.
        const int32_t samples = std::min(total - done, scratchLength);
        PrepareChannels(block, done, samples);
        // The returned index is the first event not yet taken, which is where the next piece
        // resumes.
        nextEvent = ConvertInputEvents(block, nextEvent, done, samples);
        data.numSamples = samples;
        audioProcessor->process(data);
        inputEvents->Clear();
        midiTarget->KeepUnfinishedMessage();
        // Changes belong to one piece only. Left in the list, the first piece's points would be
        // applied again at the same offsets in the next.
        inputChanges->Clear();
        // Has to happen before the next PrepareChannels, which reuses the same scratch pieces for
        // input.
        WriteScratchOutputs(block, done, samples);
        // The plug-in's event offsets count from the start of the piece, so done is passed along
        // to place them in the block: offset 100 in the second piece of 1024 belongs at 1124.
        if (block.midiOutput != nullptr)
            VST3Boundary::VST3Utils::SendEventsAsMIDI(*outputEvents, done, *block.midiOutput);
        outputEvents->Clear();
        ReturnOutputParameters();
        // The context was filled for the start of the block, so it moves on with each piece to
        // give the next call its own position.
        AdvanceVST3ProcessContext(processContext, samples);
        done += samples;
    }
}

float* CVST3AudioProcessor::GetScratch(int32_t channel) noexcept
{
    // Channels lie one after another: with a scratchLength of 1024, channel 3 begins at sample
    // 3072.
    return scratch.data() + static_cast<size_t>(channel) * static_cast<size_t>(scratchLength);
}

// Points every plug-in channel at the host's own samples where they are contiguous and at scratch
// otherwise. It runs for each piece because the direct pointers depend on start.
void CVST3AudioProcessor::PrepareChannels(const DSP::CProcessContext& block, int32_t start,
                                          int32_t samples) noexcept
{
    const int32_t inputStreams = CountStreams(block.inputs);
    for (int32_t channel = 0; channel < totalInputChannels; ++channel)
    {
        // Scratch is the fallback. When a mono input is spread, each further channel gets its own
        // copy, since the plug-in may process that piece in place and would otherwise spoil it for
        // the others.
        float* piece = GetScratch(channel);
        if (channel < inputStreams && IsContiguous(block.inputs->GetAt(channel)))
            // The plug-in's input is not written to; the VST3 buffers are simply not const.
            piece = const_cast<float*>(block.inputs->GetAt(channel).GetData()) + start;
        else if (channel < inputStreams)
            CopyStreamPiece(block.inputs->GetAt(channel), start, samples, piece);
        else if (inputStreams == 1)
            // A mono input feeds every channel.
            CopyStreamPiece(block.inputs->GetAt(0), start, samples, piece);
        else
            std::fill(piece, piece + samples, 0.0f);
        inputBuffers.channels[static_cast<size_t>(channel)] = piece;
    }
    const int32_t outputStreams = CountStreams(block.outputs);
    for (int32_t channel = 0; channel < totalOutputChannels; ++channel)
    {
        // An output the host has no stream for still needs memory to write to; what lands in its
        // scratch piece is simply dropped. A strided stream is filled later by
        // WriteScratchOutputs.
        float* piece = GetScratch(channel);
        if (channel < outputStreams && IsContiguous(block.outputs->GetAt(channel)))
            piece = block.outputs->GetAt(channel).GetData() + start;
        outputBuffers.channels[static_cast<size_t>(channel)] = piece;
    }
}

// Takes the events that fall within the piece and makes their times relative to it. They are
// expected in time order, since the first one outside ends the loop. For start 1024 and 1024
// samples, time 1500 becomes offset 476, while time 2048 is left for the next piece.
int32_t CVST3AudioProcessor::ConvertInputEvents(const DSP::CProcessContext& block,
                                                int32_t firstEvent, int32_t start,
                                                int32_t samples) noexcept
{
    if (block.midiInput == nullptr)
        return firstEvent;
    const int32_t count = std::min(block.midiInput->GetCount(), kMaxBlockEvents);
    int32_t index = firstEvent;
    for (; index < count; ++index)
    {
        const MIDI::IConstMIDIEvent& event = block.midiInput->GetAt(index);
        const double offset = event.GetTime() - start;
        if (offset < 0.0 || offset >= samples)
            break;
        if (event.GetSize() < 1 || event.GetData() == nullptr)
            continue;
        // Masking drops the MIDI channel: 0xB3 gives 0xB0 and becomes parameter points, 0x92 gives
        // 0x90 and goes on as a note. 0xA0 and 0xF0 lie just outside the range tested below.
        const uint8_t kind = event.GetData()[0] & 0xF0;
        // Controllers, pitch bend, pressure of the channel and program changes are parameter
        // points; notes, polyphonic pressure and system-exclusive pieces go to the plug-in as
        // events, which the MIDI target converts (refusing any other system message).
        if (kind >= 0xB0 && kind <= 0xE0)
        {
            (void)midiParameters.AddPoints(event, static_cast<int32_t>(offset), *inputChanges);
            continue;
        }
        // Copied because the host's event is const and its time has to be changed to the piece's.
        MIDI::CMIDIEvent piece(event);
        piece.SetTime(offset);
        (void)midiTarget->ReceiveEvent(piece);
    }
    return index;
}

void CVST3AudioProcessor::WriteScratchOutputs(const DSP::CProcessContext& block, int32_t start,
                                              int32_t samples) noexcept
{
    const int32_t common = std::min(CountStreams(block.outputs), totalOutputChannels);
    for (int32_t channel = 0; channel < common; ++channel)
    {
        DSP::IAudioStream& stream = block.outputs->GetAt(channel);
        // The plug-in wrote straight into these streams. The test must match the one in
        // PrepareChannels, or a channel would be copied from a piece the plug-in never filled.
        if (IsContiguous(stream))
            continue;
        float* target = stream.GetData();
        if (target == nullptr)
            continue;
        const float* piece = GetScratch(channel);
        const int32_t increment = stream.GetIncrement();
        for (int32_t index = 0; index < samples; ++index)
            target[static_cast<ptrdiff_t>(start + index) * increment] = piece[index];
    }
}

// Takes only the last point of each queue, the value the parameter has at the end of the piece.
// Without a controller the loop is skipped and the list just emptied.
void CVST3AudioProcessor::ReturnOutputParameters() noexcept
{
    const Steinberg::int32 queues = outputChanges->getParameterCount();
    for (Steinberg::int32 queueIndex = 0; queueIndex < queues && controller != nullptr;
         ++queueIndex)
    {
        Steinberg::Vst::IParamValueQueue* queue = outputChanges->getParameterData(queueIndex);
        const Steinberg::int32 points = queue == nullptr ? 0 : queue->getPointCount();
        if (points < 1)
            continue;
        const Steinberg::Vst::ParamID id = queue->getParameterId();
        const int index = parameters->FindParameterIndex(id);
        Steinberg::int32 offset = 0;
        Steinberg::Vst::ParamValue normalized = 0.0;
        if (index < 0 || queue->getPoint(points - 1, offset, normalized) != Steinberg::kResultOk)
            continue;
        // The controller hears of it on the main thread.
        parameters->GetParamAdapter(index).SetValueFromProcessor(normalized);
        // The plug-in holds this value already: it is not sent back to it.
        lastSentValues[static_cast<size_t>(index)] = parameters->GetNormalizedValue(index);
    }
    outputChanges->Clear();
}

// Serves host outputs beyond the plug-in's own, after all pieces are done because it copies
// finished samples. A mono plug-in on six outputs has channel 0 copied to 1 to 5; a stereo one
// leaves 2 to 5 silent.
void CVST3AudioProcessor::FillSurplusOutputs(const DSP::CProcessContext& block) noexcept
{
    const int32_t outputs = CountStreams(block.outputs);
    for (int32_t channel = totalOutputChannels; channel < outputs; ++channel)
    {
        DSP::IAudioStream& stream = block.outputs->GetAt(channel);
        if (totalOutputChannels == 1)
            DSP::CopyAudioStream(block.outputs->GetAt(0), stream, block.samplesCount);
        else
            DSP::ClearAudioStream(stream, block.samplesCount);
    }
}

} // namespace Mirren::Audio::VST3Host
