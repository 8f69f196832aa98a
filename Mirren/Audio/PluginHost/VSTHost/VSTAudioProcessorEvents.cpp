// What a hosted VST2 effect asks of its processor while it runs: the time record, filled from the
// host's transport before each block, and the road of the effect's own MIDI events to the
// block's MIDI output.
#include "Mirren/Audio/PluginHost/VSTHost/VSTAudioProcessor.h"

#include "Mirren/Audio/MIDI/MIDIEvent.h"
#include "Mirren/Audio/MIDI/TransportInfo.h"
#include "Mirren/Core/ScopedLock.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

namespace Mirren::Audio::VSTHost
{

namespace
{

// Keeps the time record up to date for the effect and carries the MIDI events it sends to the
// right target. Process calls FillTimeInfo and BeginMIDIOutput before the effect runs and
// EndMIDIOutput after it, while RequestTimeInfo and ReceivePluginEvents answer the effect's own
// calls. midiOutput and isInBlock together decide where an event goes, and both change only under
// midiOutputLock. The lock is not held while the effect processes, so events sent from inside a
// block can take it.
constexpr double kDefaultTempo = 100.0;
constexpr int kShortMessageBytes = 3;
constexpr int32_t kDefaultSignature = 4;
// The interface counts SMPTE offsets in 80ths of a frame.
constexpr double kSMPTEOffsetUnits = 80.0;
constexpr double kNanosecondsPerSecond = 1e9;
// The transport's frame-rate codes 0 to 10 as the interface's frame-rate numbers.
constexpr int32_t kFrameRates[] = {0, 0, 1, 2, 4, 3, 5, 10, 11, 12, 13};
constexpr int32_t kFrameRateCodes = static_cast<int32_t>(std::size(kFrameRates));
constexpr int32_t kPlayingAndRecording = kVstTransportPlaying | kVstTransportRecording;

double MonotonicNanoseconds() noexcept
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * kNanosecondsPerSecond +
           static_cast<double>(now.tv_nsec);
}

// A value the plug-in's record can hold; not a number and overflow become 0.
int32_t TruncateToInt32(double value) noexcept
{
    // Comparisons with not a number are false, so the negated test catches it together with both
    // infinities and values too large for the cast.
    if (!(std::fabs(value) < 2147483647.0))
        return 0;
    return static_cast<int32_t>(value);
}

// Expects a record that the caller has zeroed: fields not set here, such as the cycle positions
// without an active cycle, stay 0.
void FillFromTransport(SVSTTimeInfo& info, const DSP::ITransportInfo& transport,
                       int32_t previousBits) noexcept
{
    info.samplePos = static_cast<double>(transport.GetProjectTimeSamples());
    info.tempo = transport.GetTempo();
    info.timeSigNumerator = transport.GetTimeSigNumerator();
    info.timeSigDenominator = transport.GetTimeSigDenominator();
    info.ppqPos = transport.GetProjectTimeMusic();
    info.barStartPos = transport.GetBarPositionMusic();
    int32_t flags = 0;
    if (transport.IsPlaying())
        flags |= kVstTransportPlaying;
    if (transport.IsRecording())
        flags |= kVstTransportRecording;
    // If the last block was playing and this one is playing and recording, the bits differ and the
    // change is reported for this block only.
    if ((flags & kPlayingAndRecording) != previousBits)
        flags |= kVstTransportChanged;
    if (transport.IsCycleActive())
    {
        info.cycleStartPos = transport.GetCycleStartMusic();
        info.cycleEndPos = transport.GetCycleEndMusic();
        flags |= kVstTransportCycleActive | kVstCyclePosValid;
    }
    // An offset of 1.5 frames becomes 120; any remaining fraction is dropped toward zero.
    info.smpteOffset = TruncateToInt32(transport.GetSMPTEOffset() * kSMPTEOffsetUnits);
    const int32_t code = transport.GetFrameRate();
    // Code 0 and codes outside the table leave the rate at 0 and its valid flag unset. Code 5, for
    // example, is handed on as 3.
    if (code > 0 && code < kFrameRateCodes)
    {
        info.smpteFrameRate = kFrameRates[code];
        flags |= kVstSmpteValid;
    }
    info.flags = flags;
}

} // namespace

SVSTTimeInfo* CVSTAudioProcessor::RequestTimeInfo() noexcept
{
    // The first request only turns the filling on; the record is next written at the start of the
    // following block. The returned pointer stays the same for the processor's lifetime.
    wantsTimeInfo = true;
    return &timeInfo;
}

void CVSTAudioProcessor::FillTimeInfo(const DSP::ITransportInfo* transport) noexcept
{
    if (!wantsTimeInfo)
        return;
    // Read before the record is wiped, since the old flags are the only memory of the last block's
    // transport state.
    const int32_t previousBits = timeInfo.flags & kPlayingAndRecording;
    std::memset(&timeInfo, 0, sizeof(timeInfo));
    timeInfo.sampleRate = sampleRate;
    if (transport != nullptr)
        FillFromTransport(timeInfo, *transport, previousBits);
    timeInfo.nanoSeconds = MonotonicNanoseconds();
    timeInfo.flags |= kVstNanosValid;
    // A block without a transport also lands here, with tempo 0 from the wipe. The effect then
    // reads 100, but the cleared flag tells it that the tempo is not the host's.
    if (timeInfo.tempo == 0.0 || std::isnan(timeInfo.tempo))
    {
        timeInfo.tempo = kDefaultTempo;
        timeInfo.flags &= ~kVstTempoValid;
    }
    else
        timeInfo.flags |= kVstTempoValid;
    if (timeInfo.timeSigNumerator != 0 && timeInfo.timeSigDenominator != 0)
        timeInfo.flags |= kVstTimeSigValid | kVstBarsValid | kVstPpqPosValid;
    else
    {
        // A signature with a zero in either part becomes 4/4 and is flagged as not valid, while
        // the musical and bar positions still count as valid.
        timeInfo.timeSigNumerator = kDefaultSignature;
        timeInfo.timeSigDenominator = kDefaultSignature;
        timeInfo.flags &= ~kVstTimeSigValid;
        timeInfo.flags |= kVstPpqPosValid | kVstBarsValid;
    }
}

void CVSTAudioProcessor::BeginMIDIOutput(MIDI::IMIDITarget* target) noexcept
{
    Core::CScopedLock guard(&midiOutputLock);
    midiOutput = target;
    isInBlock = true;
    if (target != nullptr && pendingOutput.GetCount() > 0)
    {
        // Events that waited since the last block go out first, before the effect can add new ones
        // for this block.
        pendingOutput.Seek(-1.0);
        target->ReceiveEvents(pendingOutput.GetEvents());
    }
    // Also runs without a target: events that waited for a block with no MIDI output are dropped
    // rather than kept for a later one.
    pendingOutput.Clear();
}

void CVSTAudioProcessor::EndMIDIOutput() noexcept
{
    Core::CScopedLock guard(&midiOutputLock);
    midiOutput = nullptr;
    isInBlock = false;
    pendingOutput.Clear();
}

bool CVSTAudioProcessor::ConvertPluginEvent(const VstEvent& event,
                                            MIDI::IMIDITarget& target) noexcept
{
    MIDI::CMIDIEvent converted;
    converted.SetTime(event.deltaFrames);
    if (event.type == kVstMidiType)
    {
        const auto& midi = reinterpret_cast<const VstMidiEvent&>(event);
        // Three bytes count; the fourth travels with them, as the effect wrote it.
        converted.SetMessage(MIDI::kMIDIEventDataBytes, midi.midiData[0], midi.midiData[1],
                             midi.midiData[2], midi.midiData[3]);
        converted.SetSize(kShortMessageBytes);
        return target.ReceiveEvent(converted);
    }
    // Other event types are skipped and count as delivered, so they do not turn the answer for the
    // whole list into 0.
    if (event.type != kVstSysExType)
        return true;
    const auto& sysex = reinterpret_cast<const VstMidiSysexEvent&>(event);
    // The plug-in's own count and pointer: a negative count or a missing dump is refused.
    if (sysex.dumpBytes < 0 || (sysex.dumpBytes > 0 && sysex.sysexDump == nullptr))
        return false;
    const auto* const bytes = reinterpret_cast<const uint8_t*>(sysex.sysexDump);
    bool isAllAccepted = true;
    // A dump is sent in parts of kMIDIEventDataBytes, all sharing the event's time. With parts of
    // 4, a dump of 10 bytes gives 4, 4 and 2, the last filled up with zeros. An empty dump sends
    // nothing and returns true.
    for (intptr_t at = 0; at < sysex.dumpBytes; at += MIDI::kMIDIEventDataBytes)
    {
        uint8_t part[MIDI::kMIDIEventDataBytes] = {};
        const intptr_t partBytes =
            std::min<intptr_t>(MIDI::kMIDIEventDataBytes, sysex.dumpBytes - at);
        std::memcpy(part, bytes + at, static_cast<size_t>(partBytes));
        converted.SetMessage(MIDI::kMIDIEventDataBytes, part[0], part[1], part[2], part[3]);
        // ReceiveEvent stands first in the condition, so one refused part does not keep the later
        // ones from being sent.
        isAllAccepted = target.ReceiveEvent(converted) && isAllAccepted;
    }
    return isAllAccepted;
}

intptr_t CVSTAudioProcessor::ReceivePluginEvents(const VstEvents* events) noexcept
{
    if (events == nullptr || events->numEvents < 1)
        return 0;
    // Held for the whole list, so EndMIDIOutput on the audio thread cannot withdraw the target
    // between two events.
    Core::CScopedLock guard(&midiOutputLock);
    MIDI::IMIDITarget* target = midiOutput;
    if (target == nullptr && !isInBlock)
        target = &pendingOutput;
    if (target == nullptr)
        return 0;
    bool isAllAccepted = true;
    for (int index = 0; index < events->numEvents; ++index)
    {
        const VstEvent* const event = events->events[index];
        // Null entries are passed over and do not count as failures.
        if (event != nullptr)
            isAllAccepted = ConvertPluginEvent(*event, *target) && isAllAccepted;
    }
    return isAllAccepted ? 1 : 0;
}

} // namespace Mirren::Audio::VSTHost
