// One relayed connection: its two sockets and the data held in each direction until due, and the
// settings and counters of the relay that every connection shares.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <random>
#include <vector>

namespace Corvex::NetFaultRelay
{

// Sides of a connection; data read from one side is written to the other.
inline constexpr int kClientSide = 0;
inline constexpr int kTargetSide = 1;

// A bandwidth budget for one direction: at most burst + rate * elapsed bytes since Set.
class CTokenBucket
{
public:
    // 0 turns the budget off. The bucket starts full.
    void Set(int64_t bytesPerSecond, int64_t nowNs);
    [[nodiscard]] bool IsOn() const { return bytesPerSecond > 0; }
    [[nodiscard]] int64_t GetRate() const { return bytesPerSecond; }
    [[nodiscard]] int64_t GetBurstBytes() const { return burstBytes; }
    // Whole bytes that may be sent at nowNs; unlimited when off.
    [[nodiscard]] size_t GetAllowance(int64_t nowNs) const;
    void Spend(size_t bytes, int64_t nowNs);
    // Bytes worth waiting for before a send, so that a slow rate does not wake for every byte.
    [[nodiscard]] size_t GetWorthwhileBytes(size_t pendingBytes) const;
    // When `bytes` will be allowed.
    [[nodiscard]] int64_t GetReadyNs(size_t bytes, int64_t nowNs) const;

private:
    int64_t bytesPerSecond = 0;
    int64_t burstBytes = 0;
    double tokens = 0.0;
    int64_t lastNs = 0;
};

// Counters the relay's thread writes and any thread reads. Index 0 counts the direction from
// the client side to the target, index 1 the other.
struct CRelayStats
{
    std::atomic<uint64_t> bytesForwarded[2] = {};
    std::atomic<uint64_t> bytesSinceThrottle[2] = {};
    std::atomic<uint64_t> heldBytes = 0;
    std::atomic<uint64_t> heldBytesPeak = 0;
};

// What the connections obey, owned by the relay's loop.
struct CFlowSettings
{
    int64_t delayNs = 0;
    int64_t jitterNs = 0;
    size_t maxHeldBytes = 0;
    std::mt19937 random;
    CTokenBucket buckets[2];
    CRelayStats* stats = nullptr;
};

// Owns both sockets (closed by the destructor). Used by the relay's thread only.
class CRelayConnection
{
public:
    CRelayConnection(int clientSocket, int targetSocket);
    CRelayConnection(const CRelayConnection&) = delete;
    CRelayConnection& operator=(const CRelayConnection&) = delete;
    ~CRelayConnection();

    [[nodiscard]] int GetSocket(int side) const { return sockets[side]; }
    // The poll events the side's socket waits for now; 0 when it waits for nothing.
    [[nodiscard]] short GetWantedEvents(int side, const CFlowSettings& settings,
                                        int64_t nowNs) const;
    // The earliest time at which held data becomes due or its budget allows a send; INT64_MAX
    // when nothing waits for time.
    [[nodiscard]] int64_t GetNextTimeNs(const CFlowSettings& settings, int64_t nowNs) const;
    // Reads from the side once, or writes what is due to it; false when the connection failed
    // (reset, error) and must be closed.
    [[nodiscard]] bool ReadFrom(int side, CFlowSettings& settings, int64_t nowNs);
    [[nodiscard]] bool WriteTo(int side, CFlowSettings& settings, int64_t nowNs);
    // Both directions ended and delivered.
    [[nodiscard]] bool IsFinished() const { return flows[0].isShut && flows[1].isShut; }
    [[nodiscard]] size_t GetHeldBytes() const { return heldBytes; }

private:
    struct CChunk
    {
        std::vector<uint8_t> bytes;
        size_t sentBytes = 0;
        int64_t dueNs = 0;
    };
    // Data read from one side, waiting to be written to the other.
    struct CFlow
    {
        std::deque<CChunk> chunks;
        int64_t lastDueNs = 0;
        bool isReadEnded = false;
        bool isShut = false;
    };

    [[nodiscard]] bool IsWriteReady(const CFlow& flow, const CTokenBucket& bucket,
                                    int64_t nowNs) const;
    void ShutWhenDrained(int flowIndex);
    int64_t GetDueNs(CFlowSettings& settings, int flowIndex, int64_t nowNs);

    int sockets[2];
    CFlow flows[2];
    size_t heldBytes = 0;
};

} // namespace Corvex::NetFaultRelay
