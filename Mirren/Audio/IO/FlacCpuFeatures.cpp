// CPUID's answers on the leading-zero count instruction and SSE4.1.
#include "Mirren/Audio/IO/FlacCpuFeatures.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace Mirren::Audio
{

namespace
{

[[nodiscard]] CFlacCpuFeatures DetectFeatures() noexcept
{
    CFlacCpuFeatures features;
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    // Leaf 1 reports SSE4.1 in ECX bit 19; extended leaf 0x80000001 the leading-zero count in
    // ECX bit 5. A leaf the processor does not have reports nothing.
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0)
        features.hasSse41 = (ecx & bit_SSE4_1) != 0;
    if (__get_cpuid(0x80000001, &eax, &ebx, &ecx, &edx) != 0)
        features.hasLzcnt = (ecx & bit_LZCNT) != 0;
#endif
    return features;
}

} // namespace

const CFlacCpuFeatures& GetFlacCpuFeatures() noexcept
{
    // A function-local static: initialised once, thread-safely, at the first call.
    static const CFlacCpuFeatures features = DetectFeatures();
    return features;
}

} // namespace Mirren::Audio
