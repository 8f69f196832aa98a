// The receive filter's server in scope "Application": no socket, only the port's buffer taken
// from the in-process registry.
#pragma once

#include "Mirren/Audio/IO/TCPIO/AudioServerInterface.h"

#include <atomic>

namespace Mirren::Audio::IO::TCPIO
{

class CLocalAppStreamRegistry;

// Holds the receiver's side of the port's buffer from a successful Start until destruction.
// The in-process scope has no network: delays and offsets are 0, drift and resampling settings
// have no effect.
class CLocalAppServer : public AudioServerInterface
{
public:
    // registry is borrowed and must outlive the server; by default the process's registry.
    explicit CLocalAppServer(int port, CLocalAppStreamRegistry* registry = nullptr);
    CLocalAppServer(const CLocalAppServer&) = delete;
    CLocalAppServer& operator=(const CLocalAppServer&) = delete;
    // Releases the receiver's side of the buffer.
    ~CLocalAppServer() override;

    // False when another receiver holds the port; true at once when this server already does.
    [[nodiscard]] bool Start() override;
    void Enable() override { isEnabled.store(true); }
    [[nodiscard]] CAudioMIDIStreamBuffer* GetStreamBuffer() override { return buffer.load(); }
    [[nodiscard]] CAudioMIDIStreamBuffer* GetActiveStreamBuffer() override
    {
        return isEnabled.load() ? buffer.load() : nullptr;
    }
    void SetDriftFactor(double) override {}
    [[nodiscard]] double GetDriftFactor() const override { return 1.0; }
    void SetDriftCompensation(bool) override {}
    void SetResamplingQuality(int) override {}
    [[nodiscard]] double GetNetworkDelay() const override { return 0.0; }
    [[nodiscard]] double GetClientDelay() const override { return 0.0; }
    [[nodiscard]] double GetExternalDelay() const override { return 0.0; }
    [[nodiscard]] double GetClockOffset() const override { return 0.0; }
    [[nodiscard]] bool IsSynced() const override { return false; }
    [[nodiscard]] bool IsPortInUse() const override { return isPortInUse.load(); }
    void Stop() override {}

private:
    const int port;
    CLocalAppStreamRegistry& registry;
    std::atomic<CAudioMIDIStreamBuffer*> buffer{nullptr};
    std::atomic<bool> isEnabled{false};
    std::atomic<bool> isPortInUse{false};
};

} // namespace Mirren::Audio::IO::TCPIO
