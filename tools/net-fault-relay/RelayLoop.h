// The fault relay's thread: the listener, the connections, the script's clock and the steps that
// other threads hand over.
#pragma once

#include "Platform/Sockets/WakeEvent.h"
#include "tools/net-fault-relay/Relay.h"
#include "tools/net-fault-relay/RelayConnection.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct pollfd;

namespace Corvex::NetFaultRelay
{

// Owned by CFaultRelay; one per run. Start, Stop, ApplyStep and GetCounters are thread-safe;
// everything else runs on the loop's own thread.
class CRelayLoop
{
public:
    explicit CRelayLoop(const CRelayConfig& config);
    CRelayLoop(const CRelayLoop&) = delete;
    CRelayLoop& operator=(const CRelayLoop&) = delete;
    ~CRelayLoop();

    [[nodiscard]] bool Start(std::string& error);
    void Stop();
    bool ApplyStep(const CFaultStep& step);
    [[nodiscard]] int GetListenPort() const { return listenPort; }
    [[nodiscard]] CRelayCounters GetCounters() const;

private:
    void Run();
    void ApplyPendingSteps(int64_t nowNs);
    void Apply(const CFaultStep& step, int64_t nowNs);
    void CutAll();
    int64_t GetNextTimeNs(int64_t nowNs, bool isStalled) const;
    void AcceptPending(int64_t nowNs);
    void Serve(const std::vector<pollfd>& polled, bool isStalled);
    void Close(size_t index);

    const CRelayConfig& config;
    std::vector<CFaultStep> script;
    size_t nextScriptStep = 0;
    int listener = -1;
    int listenPort = 0;
    Platform::Sockets::CWakeEvent wake;
    std::atomic<bool> isStopping = false;
    std::thread thread;

    // ApplyStep hands its step over under the lock and waits for the loop to apply it.
    std::mutex requestMutex;
    std::condition_variable appliedCondition;
    std::vector<CFaultStep> requests;
    uint64_t requestedCount = 0;
    uint64_t appliedCount = 0;
    bool isRunning = false;

    int64_t startNs = 0;
    int64_t stallUntilNs = 0;
    int64_t refuseUntilNs = 0;
    CFlowSettings settings;
    std::vector<std::unique_ptr<CRelayConnection>> connections;

    CRelayStats stats;
    std::atomic<uint64_t> accepted = 0;
    std::atomic<uint64_t> cut = 0;
    std::atomic<uint64_t> refused = 0;
    std::atomic<uint64_t> targetFailures = 0;
    std::atomic<uint64_t> openConnections = 0;
    std::atomic<int64_t> throttleBytesPerSecond = 0;
    std::atomic<int64_t> throttleBurstBytes = 0;
    std::atomic<int64_t> throttleSetNs = 0;
};

} // namespace Corvex::NetFaultRelay
