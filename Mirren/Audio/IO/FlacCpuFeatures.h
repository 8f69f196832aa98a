// The processor features that choose the FLAC decoder's faster paths, read once per process.
#pragma once

namespace Mirren::Audio
{

struct CFlacCpuFeatures
{
    // The leading-zero count instruction, for the unary part of Rice codes.
    bool hasLzcnt = false;
    // SSE4.1, for prediction, stereo decorrelation and float conversion four at a time.
    bool hasSse41 = false;
};

// Read through CPUID at the first call, which any thread may make; later calls return the same.
// The features only choose faster paths: decoding gives the same samples without them.
[[nodiscard]] const CFlacCpuFeatures& GetFlacCpuFeatures() noexcept;

} // namespace Mirren::Audio
