// What a receive filter owns to get its stream: a TCP server in the network scopes, the
// in-process meeting in scope "Application". The filter sees only this interface.
#pragma once

namespace Mirren::Audio::IO::TCPIO
{

class CAudioMIDIStreamBuffer;

// Start, Enable, Stop and the setters run on the receive filter's worker (its control command);
// GetActiveStreamBuffer and the getters also run on its audio thread. Times are milliseconds.
class AudioServerInterface
{
public:
    // Not RT: begins serving; false when the server could not start (the filter retries later).
    [[nodiscard]] virtual bool Start() = 0;
    // Called once the stream buffer is configured: from now on the stream is played.
    virtual void Enable() = 0;
    // The buffer whatever the state; null before a successful Start.
    [[nodiscard]] virtual CAudioMIDIStreamBuffer* GetStreamBuffer() = 0;
    // RT: the buffer once enabled, else null.
    [[nodiscard]] virtual CAudioMIDIStreamBuffer* GetActiveStreamBuffer() = 0;
    virtual void SetDriftFactor(double factor) = 0;
    // 1.0 when drift compensation is off.
    [[nodiscard]] virtual double GetDriftFactor() const = 0;
    virtual void SetDriftCompensation(bool isCompensated) = 0;
    // 0 fast, 1 medium, 2 best.
    virtual void SetResamplingQuality(int quality) = 0;
    // Half the sender's round trip; -1 when unknown.
    [[nodiscard]] virtual double GetNetworkDelay() const = 0;
    // Audio the sender queued before its first block arrived.
    [[nodiscard]] virtual double GetClientDelay() const = 0;
    [[nodiscard]] virtual double GetExternalDelay() const = 0;
    [[nodiscard]] virtual double GetClockOffset() const = 0;
    [[nodiscard]] virtual bool IsSynced() const = 0;
    // Whether the last Start failed because the port is held elsewhere: by another program's or
    // instance's socket, or by another receiver in this process.
    [[nodiscard]] virtual bool IsPortInUse() const { return false; }
    // Asks the server to end; the destructor completes it.
    virtual void Stop() = 0;
    virtual ~AudioServerInterface() {}
};

} // namespace Mirren::Audio::IO::TCPIO
