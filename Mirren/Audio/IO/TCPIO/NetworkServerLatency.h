// What a receive filter tells its paired send filter and the mixer about the stream it plays:
// whether it receives, the latency it adds and the timing the sender announced.
#pragma once

namespace Mirren::Audio::DSP::Filters
{

// Read on the audio thread; every value is the one of the last block the receive filter played.
class INetworkServerLatency
{
public:
    // Whether "Receive" is applied (on).
    [[nodiscard]] virtual bool IsReceiving() const noexcept = 0;
    // Samples the received stream lags behind its sender.
    [[nodiscard]] virtual double GetLatency() const noexcept = 0;
    // The delay the sender's side adds before sending, in samples.
    [[nodiscard]] virtual double GetExternalDelay() const noexcept = 0;
    // Whether the sender sends in synced timing.
    [[nodiscard]] virtual bool IsSynced() const noexcept = 0;
    virtual ~INetworkServerLatency() {}
};

} // namespace Mirren::Audio::DSP::Filters
