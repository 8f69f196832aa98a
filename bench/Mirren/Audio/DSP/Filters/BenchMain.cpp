// Runs the effect benchmarks, then prints each one's ratio to its reference.
#include "FiltersBench.h"

namespace
{

void PrintRatios(const BenchSupport::CRatioReporter& reporter)
{
    FiltersBench::PrintReverbRatios(reporter);
    FiltersBench::PrintPitchShiftRatios(reporter);
    FiltersBench::PrintConvolverRatios(reporter);
    FiltersBench::PrintConvolverReferenceRatios(reporter);
}

} // namespace

int main(int argc, char** argv)
{
    return BenchSupport::RunWithRatios(argc, argv, PrintRatios);
}
