// The process infos that effects build in their constructors from channel counts alone.
#pragma once

#include "Mirren/Audio/DSP/ProcessInfo.h"

namespace Mirren::Audio::DSP
{

// Main configuration "Main" with channelsCount inputs and outputs; for a positive count the
// configurations k in / k out for k = 1 ... channelsCount, unnamed, with their default buses.
[[nodiscard]] CProcessInfo CreateWithConfigurations(int channelsCount);

// Main configuration "Main" with inputsCount inputs and outputsCount outputs; when all three
// numbers are positive, every pair (k x step in, m x step out) with k up to inputsCount / step
// and m up to outputsCount / step, all input counts for m = 1 first, then for m = 2, ...
[[nodiscard]] CProcessInfo CreateWithConfigurations(int inputsCount, int outputsCount, int step);

// Main configuration "Main" with inputsCount inputs and no outputs; for a positive count the
// configurations k in / 0 out for k = 1 ... inputsCount.
[[nodiscard]] CProcessInfo CreateWithInputConfigurations(int inputsCount);

} // namespace Mirren::Audio::DSP
