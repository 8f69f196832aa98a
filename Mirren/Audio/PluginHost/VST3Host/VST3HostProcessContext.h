// The VST3 process context a host hands a hosted plug-in with each process call: filled from the
// framework's transport of the block, and moved on between the pieces a block is cut into, so
// that every piece sees the position of its own first sample.
#pragma once

#include <cstdint>

namespace Steinberg::Vst
{
struct ProcessContext;
} // namespace Steinberg::Vst

namespace Mirren::Audio::DSP
{
class ITransportInfo;
} // namespace Mirren::Audio::DSP

namespace Mirren::System
{
class IPerformanceCounter;
} // namespace Mirren::System

namespace Mirren::Audio::VST3Host
{

// RT: context cleared, then the sample rate; with a transport, the project time in samples,
// tempo, time signature, musical and bar positions (all marked valid), the playing and recording
// states, and the cycle when one is active; always the system time in nanoseconds from counter.
void FillVST3ProcessContext(const DSP::ITransportInfo* transport, double sampleRate,
                            const System::IPerformanceCounter& counter,
                            Steinberg::Vst::ProcessContext& context) noexcept;

// RT: the context samples later (samples at least 1): the project time moves while playing or
// recording; the musical position moves by the tempo, the bar start by whole bars up to it, and
// the system time by the duration, whenever the sample rate is known (above 1).
void AdvanceVST3ProcessContext(Steinberg::Vst::ProcessContext& context, int32_t samples) noexcept;

} // namespace Mirren::Audio::VST3Host
