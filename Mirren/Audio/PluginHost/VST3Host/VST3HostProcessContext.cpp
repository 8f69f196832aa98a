// Filling and moving on the process context of a hosted VST3 plug-in.
#include "Mirren/Audio/PluginHost/VST3Host/VST3HostProcessContext.h"

#include "Mirren/Audio/MIDI/TransportInfo.h"
#include "Mirren/System/PerformanceCounter.h"

#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <cmath>

namespace Mirren::Audio::VST3Host
{
namespace
{
using Steinberg::Vst::ProcessContext;

// Fills a plug-in's process context from the transport at the start of a block and moves it
// forward by a number of samples. The fill writes a complete new context, and the advance works
// only from what that context already holds: its state flags, sample rate, tempo and time
// signature. So a fill must come before the first advance, and a later fill discards what the
// advances added.
constexpr double kNanosecondsPerSecond = 1e9;

// The bar in quarter notes: numerator x 4 / denominator, the numerator alone without one.
double BarLength(const ProcessContext& context) noexcept
{
    return context.timeSigDenominator != 0
               ? context.timeSigNumerator * 4.0 / context.timeSigDenominator
               : static_cast<double>(context.timeSigNumerator);
}
} // namespace

void FillVST3ProcessContext(const DSP::ITransportInfo* transport, double sampleRate,
                            const System::IPerformanceCounter& counter,
                            ProcessContext& context) noexcept
{
    // Clearing drops the flags and positions of the previous block. Without a transport the tempo
    // and time signature therefore stay 0, and a later advance adds no musical time and finds no
    // bar to move.
    context = ProcessContext{};
    context.sampleRate = sampleRate;
    if (transport != nullptr)
    {
        context.state = ProcessContext::kTempoValid | ProcessContext::kTimeSigValid |
                        ProcessContext::kProjectTimeMusicValid |
                        ProcessContext::kBarPositionValid;
        context.projectTimeSamples = transport->GetProjectTimeSamples();
        context.tempo = transport->GetTempo();
        context.timeSigNumerator = transport->GetTimeSigNumerator();
        context.timeSigDenominator = transport->GetTimeSigDenominator();
        context.projectTimeMusic = transport->GetProjectTimeMusic();
        context.barPositionMusic = transport->GetBarPositionMusic();
        if (transport->IsPlaying())
            context.state |= ProcessContext::kPlaying;
        if (transport->IsRecording())
            context.state |= ProcessContext::kRecording;
        if (transport->IsCycleActive())
        {
            context.cycleStartMusic = transport->GetCycleStartMusic();
            context.cycleEndMusic = transport->GetCycleEndMusic();
            context.state |= ProcessContext::kCycleActive | ProcessContext::kCycleValid;
        }
    }
    // Every counter counts nanoseconds.
    context.systemTime = counter.GetCount();
    context.state |= ProcessContext::kSystemTimeValid;
}

void AdvanceVST3ProcessContext(ProcessContext& context, int32_t samples) noexcept
{
    // The flags set by the fill decide this: a stopped transport keeps its sample position, while
    // the musical and system times below still move.
    if ((context.state & (ProcessContext::kPlaying | ProcessContext::kRecording)) != 0)
        context.projectTimeSamples += samples;
    // Written as a negation so that a NaN rate also leaves here, before the division.
    if (!(context.sampleRate > 1.0))
        return;
    const double seconds = samples / context.sampleRate;
    double quarters = seconds * context.tempo / 60.0;
    if (context.timeSigDenominator != 0)
        quarters *= 4.0 / context.timeSigDenominator;
    context.projectTimeMusic += quarters;
    const double barLength = BarLength(context);
    // At position 9.5 with the bar start at 0 and bars of 4 quarters, floor(9.5 / 4) is 2 and the
    // bar start becomes 8. An infinite position would otherwise make the bar start infinite too.
    if (barLength > 0.0 && std::isfinite(context.projectTimeMusic) &&
        context.barPositionMusic + barLength <= context.projectTimeMusic)
    {
        // Whole bars at once, so that a bar start far behind costs no loop on the audio thread.
        const double bars =
            std::floor((context.projectTimeMusic - context.barPositionMusic) / barLength);
        context.barPositionMusic += bars * barLength;
    }
    // The cast drops the fraction of a nanosecond: 480 samples at 48000 Hz add 10000000.
    context.systemTime += static_cast<Steinberg::int64>(seconds * kNanosecondsPerSecond);
}

} // namespace Mirren::Audio::VST3Host
