// The ratio printers of the effect benchmarks, one per source file, all run by the one main over
// the shared reporter, which keeps every run's time for the ratios.
#pragma once

#include "bench/Support/RatioReport.h"

namespace FiltersBench
{

void PrintReverbRatios(const BenchSupport::CRatioReporter& reporter);
void PrintPitchShiftRatios(const BenchSupport::CRatioReporter& reporter);
void PrintConvolverRatios(const BenchSupport::CRatioReporter& reporter);
void PrintConvolverReferenceRatios(const BenchSupport::CRatioReporter& reporter);

} // namespace FiltersBench
