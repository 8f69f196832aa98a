// The latency delay as a step over a process context: it delays a block's input streams into
// its output streams channel by channel, continues on silence, or only records the input.
#pragma once

namespace Mirren::Audio::DSP::Algorithm
{
class CMultiChannelLatencyDelay;
}

namespace Mirren::Audio::DSP
{

struct CProcessContext;

// RT: delays the common channels of delay, inputs and outputs; the further outputs the delay
// has channels for are marked silent. Without inputs it continues as on silence; without
// outputs it does nothing. Inputs and outputs may be the same streams.
void ProcessLatencyDelay(Algorithm::CMultiChannelLatencyDelay& delay,
                         const CProcessContext& context) noexcept;
// RT: continues the delayed output on silent input; true while some channel still output
// delayed signal.
bool ProcessLatencyDelaySilence(Algorithm::CMultiChannelLatencyDelay& delay,
                                const CProcessContext& context) noexcept;
// RT: records the input without producing output, so that a later switch to the delayed path
// keeps the timing.
void WriteLatencyDelay(Algorithm::CMultiChannelLatencyDelay& delay,
                       const CProcessContext& context) noexcept;

} // namespace Mirren::Audio::DSP
