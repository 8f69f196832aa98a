// Reads each transport value of the host's process context under its validity flag.
#include "MirrenExt/VST3Plugin/VST3TransportInfo.h"

#include "pluginterfaces/vst/ivstprocesscontext.h"

namespace MirrenExt::VST3Plugin
{
namespace
{
using Steinberg::Vst::FrameRate;
using Steinberg::Vst::ProcessContext;

// The framework's frame-rate codes.
constexpr int32_t kFrameRate24 = 1;
constexpr int32_t kFrameRate25 = 2;
constexpr int32_t kFrameRate30 = 5;
constexpr int32_t kFrameRate30Drop = 6;
constexpr int32_t kFrameRate60 = 10;
// The host counts the time code offset in subframes of 1/80 frame.
constexpr double kFramesPerSubframe = 1.0 / 80.0;
} // namespace

// The null test comes first, so a true answer also tells the getters that context may be
// dereferenced. A getter that reads a field without this call needs its own null test.
bool CVST3TransportInfo::HasFlag(unsigned flag) const noexcept
{
    return context != nullptr && (context->state & flag) != 0;
}

double CVST3TransportInfo::GetTempo() const
{
    // 0 stands for a tempo the host did not give, so a caller that divides by the tempo has to
    // test for it.
    return HasFlag(ProcessContext::kTempoValid) ? context->tempo : 0.0;
}

int32_t CVST3TransportInfo::GetTimeSigNumerator() const
{
    return HasFlag(ProcessContext::kTimeSigValid) ? context->timeSigNumerator : 0;
}

int32_t CVST3TransportInfo::GetTimeSigDenominator() const
{
    return HasFlag(ProcessContext::kTimeSigValid) ? context->timeSigDenominator : 0;
}

bool CVST3TransportInfo::IsPlaying() const
{
    // This bit is the play state itself rather than the validity of a field, so a missing context
    // reads as stopped.
    return HasFlag(ProcessContext::kPlaying);
}

bool CVST3TransportInfo::IsCycleActive() const
{
    return HasFlag(ProcessContext::kCycleActive);
}

bool CVST3TransportInfo::IsRecording() const
{
    return HasFlag(ProcessContext::kRecording);
}

int64_t CVST3TransportInfo::GetProjectTimeSamples() const
{
    // The VST3 context has no validity flag for the sample position, which leaves the null test as
    // the only condition.
    return context != nullptr ? context->projectTimeSamples : 0;
}

double CVST3TransportInfo::GetProjectTimeSeconds() const
{
    // The rate is a divisor here, and a rate of 0 would otherwise give infinity or NaN. With 72000
    // samples at 48000 Hz the result is 1.5 seconds.
    if (context == nullptr || context->sampleRate == 0.0)
        return 0.0;
    return static_cast<double>(context->projectTimeSamples) / context->sampleRate;
}

double CVST3TransportInfo::GetProjectTimeMusic() const
{
    return HasFlag(ProcessContext::kProjectTimeMusicValid) ? context->projectTimeMusic : 0.0;
}

double CVST3TransportInfo::GetBarPositionMusic() const
{
    return HasFlag(ProcessContext::kBarPositionValid) ? context->barPositionMusic : 0.0;
}

double CVST3TransportInfo::GetCycleStartMusic() const
{
    // Start and end share kCycleValid, which is separate from kCycleActive: a host can give the
    // range of a cycle that is switched off.
    return HasFlag(ProcessContext::kCycleValid) ? context->cycleStartMusic : 0.0;
}

double CVST3TransportInfo::GetCycleEndMusic() const
{
    return HasFlag(ProcessContext::kCycleValid) ? context->cycleEndMusic : 0.0;
}

int32_t CVST3TransportInfo::GetFrameRate() const
{
    if (!HasFlag(ProcessContext::kSmpteValid))
        return 0;
    switch (context->frameRate.framesPerSecond)
    {
    case 24:
        return kFrameRate24;
    case 25:
        return kFrameRate25;
    case 30:
        // The drop flag is looked at for 30 frames only; at the other rates it changes nothing.
        return (context->frameRate.flags & FrameRate::kDropRate) != 0 ? kFrameRate30Drop
                                                                       : kFrameRate30;
    case 60:
        return kFrameRate60;
    // A rate without a framework code, such as 50, answers 0, the same as no valid time code.
    default:
        return 0;
    }
}

double CVST3TransportInfo::GetSMPTEOffset() const
{
    if (!HasFlag(ProcessContext::kSmpteValid))
        return 0.0;
    // The result is in frames and keeps the fraction: 2000 subframes give 25.0 and 40 give 0.5.
    return context->smpteOffsetSubframes * kFramesPerSubframe;
}

} // namespace MirrenExt::VST3Plugin
