// Runs the algorithm benchmarks, then prints each one's ratio to its reference.
#include "RatioReporter.h"

namespace
{

void PrintRatios(const AlgorithmBench::CRatioReporter& reporter)
{
    AlgorithmBench::PrintFFTRatios(reporter);
    AlgorithmBench::PrintConvolverRatios(reporter);
    AlgorithmBench::PrintAnalyzerRatios(reporter);
}

} // namespace

int main(int argc, char** argv)
{
    return BenchSupport::RunWithRatios(argc, argv, PrintRatios);
}
