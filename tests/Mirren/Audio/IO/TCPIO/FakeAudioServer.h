// A receive server the tests control: its stream buffer is fed by the test itself, its start can
// be refused, and it remembers the drift factor and settings the receive filter gives it.
#pragma once

#include "Mirren/Audio/IO/TCPIO/AudioMIDIStreamBuffer.h"
#include "Mirren/Audio/IO/TCPIO/AudioServerInterface.h"

#include <atomic>

namespace Mirren::Audio::IO::TCPIO::Testing
{

// Every member may be read and set from any thread.
class CFakeAudioServer : public AudioServerInterface
{
public:
    explicit CFakeAudioServer(int port) : buffer(port) {}

    [[nodiscard]] bool Start() override
    {
        starts.fetch_add(1);
        return !refusesStart.load();
    }
    void Enable() override { isEnabled.store(true); }
    [[nodiscard]] CAudioMIDIStreamBuffer* GetStreamBuffer() override { return &buffer; }
    [[nodiscard]] CAudioMIDIStreamBuffer* GetActiveStreamBuffer() override
    {
        return isEnabled.load() ? &buffer : nullptr;
    }
    void SetDriftFactor(double factor) override { driftFactor.store(factor); }
    [[nodiscard]] double GetDriftFactor() const override
    {
        return isDriftCompensated.load() ? driftFactor.load() : 1.0;
    }
    void SetDriftCompensation(bool isCompensated) override
    {
        isDriftCompensated.store(isCompensated);
    }
    void SetResamplingQuality(int newQuality) override { quality.store(newQuality); }
    [[nodiscard]] double GetNetworkDelay() const override { return networkDelayMs.load(); }
    [[nodiscard]] double GetClientDelay() const override { return clientDelayMs.load(); }
    [[nodiscard]] double GetExternalDelay() const override { return externalDelayMs.load(); }
    [[nodiscard]] double GetClockOffset() const override { return clockOffsetMs.load(); }
    [[nodiscard]] bool IsSynced() const override { return isSynced.load(); }
    void Stop() override { stops.fetch_add(1); }

    CAudioMIDIStreamBuffer buffer;
    std::atomic<bool> refusesStart{false};
    std::atomic<bool> isEnabled{false};
    std::atomic<int> starts{0};
    std::atomic<int> stops{0};
    std::atomic<double> driftFactor{1.0};
    std::atomic<bool> isDriftCompensated{false};
    std::atomic<int> quality{-1};
    std::atomic<double> networkDelayMs{-1.0};
    std::atomic<double> clientDelayMs{0.0};
    std::atomic<double> externalDelayMs{0.0};
    std::atomic<double> clockOffsetMs{0.0};
    std::atomic<bool> isSynced{false};
};

} // namespace Mirren::Audio::IO::TCPIO::Testing
