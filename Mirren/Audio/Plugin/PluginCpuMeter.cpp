// The meter's arithmetic: block rate r = sample rate / block length; the load decays by
// 10^(-1/(1.5 r)) per block, and a peak held for 2 r blocks falls by 10^(-floor(6 r)) per block,
// which in practice drops it to the load at once.
#include "Mirren/Audio/Plugin/PluginCpuMeter.h"

#include <bit>
#include <cmath>

namespace Mirren::Audio::Plugin
{

namespace
{

// Denormal and vanishingly small peaks read as 0, so the meter settles and costs no slow maths.
[[nodiscard]] double FlushTiny(double value) noexcept
{
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    return ((bits >> 32) & 0x7FE00000u) == 0 ? 0.0 : value;
}

} // namespace

CPluginCpuMeter::CPluginCpuMeter(const System::IPerformanceCounter& counter) : watch(counter) {}

CPluginCpuMeter::~CPluginCpuMeter() = default;

void CPluginCpuMeter::BeginBlock() noexcept
{
    if (enabled.load() && connected.load())
        watch.Start();
}

void CPluginCpuMeter::EndBlock(int32_t samplesCount, double sampleRate) noexcept
{
    if (!enabled.load())
        return;
    if (watch.IsRunning())
        watch.Stop();
    if (samplesCount <= 0 || !connected.load() || !(sampleRate > 0.0))
        return;
    const double seconds =
        static_cast<double>(watch.GetElapsedCounts()) / static_cast<double>(watch.GetFrequency());
    const double blocksPerSecond = sampleRate / samplesCount;
    Update(seconds * blocksPerSecond, blocksPerSecond);
}

void CPluginCpuMeter::Update(double blockLoad, double blocksPerSecond) noexcept
{
    const double decay = std::pow(10.0, -1.0 / (1.5 * blocksPerSecond));
    load.store(decay * (load.load() - blockLoad) + blockLoad);

    const auto holdBlocks = static_cast<int32_t>(2.0 * blocksPerSecond);
    const auto releaseExponent = static_cast<int32_t>(6.0 * blocksPerSecond);
    const double release = releaseExponent == 0 ? 1.0 : std::pow(10.0, -releaseExponent);
    double newPeak = peak.load();
    if (blockLoad > newPeak)
    {
        newPeak = blockLoad;
        peakHoldCount = 0;
    }
    else if (peakHoldCount < holdBlocks)
    {
        ++peakHoldCount;
    }
    else
    {
        newPeak = release * (newPeak - blockLoad) + blockLoad;
    }
    peak.store(FlushTiny(newPeak));
}

} // namespace Mirren::Audio::Plugin
