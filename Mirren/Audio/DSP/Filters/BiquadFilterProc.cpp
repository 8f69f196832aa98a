// The section's difference equation over every channel, and the memories' sizing and clearing.
#include "Mirren/Audio/DSP/Filters/BiquadFilterProc.h"

#include "Mirren/Audio/DSP/Algorithm/DenormalFlush.h"

#include <algorithm>

namespace Mirren::Audio::DSP::Filters
{

// Runs each channel through one second-order recursive section in direct form I, carrying its past
// inputs and outputs from call to call; a negative count gives no channels, and ProcessFrame then
// leaves the frame untouched.
BiquadFilterProc::BiquadFilterProc(int32_t channelsCount)
    : states(static_cast<size_t>(std::max(channelsCount, 0)))
{
}

void BiquadFilterProc::SetChannelsCount(int32_t count)
{
    states.resize(static_cast<size_t>(std::max(count, 0)));
    states.shrink_to_fit();
}

void BiquadFilterProc::ClearStates() noexcept
{
    std::fill(states.begin(), states.end(), BiquadState{});
}

void BiquadFilterProc::ProcessFrame(double* frame) noexcept
{
    const Functions::BiquadCoefficients c = coefficients;
    const size_t count = states.size();
    for (size_t index = 0; index < count; ++index)
    {
        BiquadState& state = states[index];
        const double x = frame[index];
        // The feedback terms below are added, so outputCoeff1 and outputCoeff2 must arrive already
        // negated against the textbook form that subtracts them.
        double y = c.inputCoeff1 * state.x1 + c.inputCoeff0 * x;
        y += c.inputCoeff2 * state.x2;
        y += c.outputCoeff1 * state.y1;
        y += c.outputCoeff2 * state.y2;
        y = Algorithm::FlushDenormal(y);
        frame[index] = y;
        // The older slots are filled first; otherwise x2 and y2 would receive the current sample.
        state.x2 = state.x1;
        state.y2 = state.y1;
        state.x1 = x;
        state.y1 = y;
    }
}

} // namespace Mirren::Audio::DSP::Filters
