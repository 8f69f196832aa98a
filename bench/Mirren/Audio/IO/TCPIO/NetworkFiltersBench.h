// The network filters' benchmarks, printed by the folder's main after its own figures.
#pragma once

#include "bench/Support/RatioReport.h"

namespace NetworkFiltersBench
{

// The end-to-end latency as a ratio to the receive buffer's target, and the CPU time per
// instance and block of eight pairs as ratios to one pair and to the block's real-time length.
void PrintRatios(const BenchSupport::CRatioReporter& reporter);

} // namespace NetworkFiltersBench
