// The processing set-up and the I/O counts as the plug-in internals publish them: written by
// set-up and at the end of each block, read by any thread without a lock.
#pragma once

#include <atomic>
#include <cstdint>

namespace Mirren::Audio::Plugin
{

// A base of the internals, which alone write the values.
class CAudioPluginPublishedValues
{
public:
    [[nodiscard]] bool IsInitialized() const noexcept { return initialized.load(); }
    [[nodiscard]] bool IsProcessingActive() const noexcept { return processingActive.load(); }
    [[nodiscard]] double GetSampleRate() const noexcept { return sampleRate.load(); }
    [[nodiscard]] int32_t GetMaxBlockSize() const noexcept { return maxBlockSize.load(); }
    [[nodiscard]] int32_t GetConnectedInputsCount() const noexcept
    {
        return connectedInputs.load();
    }
    [[nodiscard]] int32_t GetConnectedOutputsCount() const noexcept
    {
        return connectedOutputs.load();
    }
    [[nodiscard]] int32_t GetInputBussesCount() const noexcept { return inputBusses.load(); }
    [[nodiscard]] int32_t GetOutputBussesCount() const noexcept { return outputBusses.load(); }
    [[nodiscard]] int32_t GetLatency() const noexcept { return latency.load(); }

protected:
    CAudioPluginPublishedValues() = default;
    ~CAudioPluginPublishedValues() = default;

    std::atomic<bool> processingActive{true};
    std::atomic<bool> initialized{false};
    std::atomic<double> sampleRate{0.0};
    std::atomic<int32_t> maxBlockSize{0};
    std::atomic<int32_t> connectedInputs{0};
    std::atomic<int32_t> connectedOutputs{0};
    std::atomic<int32_t> inputBusses{0};
    std::atomic<int32_t> outputBusses{0};
    std::atomic<int32_t> latency{0};
};

} // namespace Mirren::Audio::Plugin
