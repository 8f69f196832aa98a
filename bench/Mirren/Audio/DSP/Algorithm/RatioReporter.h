// The ratio printers of the algorithm benchmarks, one per source file, all run by the one main
// over the shared reporter, which keeps every run's time for the ratios.
#pragma once

#include "bench/Support/RatioReport.h"

namespace AlgorithmBench
{

using BenchSupport::CRatioReporter;

void PrintFFTRatios(const CRatioReporter& reporter);
void PrintConvolverRatios(const CRatioReporter& reporter);
void PrintAnalyzerRatios(const CRatioReporter& reporter);

} // namespace AlgorithmBench
