// Runs the algorithm benchmarks, then prints each one's ratio to its reference.
#include "RatioReporter.h"

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    AlgorithmBench::CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    AlgorithmBench::PrintFFTRatios(reporter);
    AlgorithmBench::PrintConvolverRatios(reporter);
    return 0;
}
