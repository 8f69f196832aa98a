// The CPU meter of a plug-in: each processed block is timed on the performance counter and its
// share of the block's real-time duration becomes a smoothed load and a held peak.
#pragma once

#include "Mirren/Audio/Plugin/CpuMeter.h"
#include "Mirren/System/PerformanceCounter.h"
#include "Mirren/System/PreciseCPUWatch.h"

#include <atomic>
#include <cstdint>

namespace Mirren::Audio::Plugin
{

// Measures only while enabled and connected (two counter reads per block cost time of their
// own). Threads: the audio thread calls BeginBlock and EndBlock; any thread reads the values
// without a lock and sets the flags.
class CPluginCpuMeter : public virtual ICpuMeter
{
public:
    // The counter must outlive the meter; tests hand in a clock they drive.
    explicit CPluginCpuMeter(
        const System::IPerformanceCounter& counter = System::GetSystemPerformanceCounter());
    CPluginCpuMeter(const CPluginCpuMeter&) = delete;
    CPluginCpuMeter& operator=(const CPluginCpuMeter&) = delete;

    void SetEnabled(bool isEnabled) noexcept { enabled.store(isEnabled); }
    void SetConnected(bool isConnected) noexcept { connected.store(isConnected); }
    [[nodiscard]] bool IsConnected() const noexcept { return connected.load(); }

    // RT: starts timing the block when enabled and connected.
    void BeginBlock() noexcept;
    // RT: stops timing; for a block of at least one sample at a known rate, while connected,
    // updates the load (smoothed so that a past load keeps a tenth of its weight after 1.5 s)
    // and the peak (held for 2 s, then released towards the load).
    void EndBlock(int32_t samplesCount, double sampleRate) noexcept;

    [[nodiscard]] double GetCpuLoad() const override { return load.load(); }
    [[nodiscard]] double GetCpuPeak() const override { return peak.load(); }
    // Counts since the last BeginBlock (to now while timing); never negative.
    [[nodiscard]] int64_t GetElapsedCounts() const noexcept { return watch.GetElapsedCounts(); }

    ~CPluginCpuMeter() override;

private:
    void Update(double blockLoad, double blocksPerSecond) noexcept;

    System::CPreciseCPUWatch watch;
    std::atomic<bool> enabled{false};
    std::atomic<bool> connected{false};
    int32_t peakHoldCount = 0;
    // Written whole by the audio thread, read by others.
    std::atomic<double> peak{0.0};
    std::atomic<double> load{0.0};
};

} // namespace Mirren::Audio::Plugin
