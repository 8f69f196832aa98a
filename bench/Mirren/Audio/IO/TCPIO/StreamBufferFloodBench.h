// The receive buffer's Pull under a MIDI flood, printed by the folder's main after its own figures.
#pragma once

#include "bench/Support/RatioReport.h"

namespace StreamBufferFloodBench
{

// Pull's worst and mean time while every 16-sample block pushed carries 4096 events, as ratios to
// its times when the blocks carry none.
void PrintRatios(const BenchSupport::CRatioReporter& reporter);

} // namespace StreamBufferFloodBench
