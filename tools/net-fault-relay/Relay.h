// A TCP relay that misbehaves on demand, for network tests: it forwards each accepted connection
// to a target and can delay, throttle, stall, cut and refuse, from a timed script or from calls.
#pragma once

#include "tools/net-fault-relay/Endpoint.h"
#include "tools/net-fault-relay/FaultScript.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Corvex::NetFaultRelay
{

// Data a connection may hold (both directions together) before the relay stops reading from it.
inline constexpr size_t kDefaultMaxHeldBytes = 1 << 20;

struct CRelayConfig
{
    CEndpoint listen;
    CEndpoint target;
    size_t maxHeldBytesPerConnection = kDefaultMaxHeldBytes;
    // Applied at their atMs from Start, in order of time (steps with one time keep their order).
    std::vector<CFaultStep> script;
    // Seeds the jitter, so that one seed gives one sequence of delays.
    uint32_t jitterSeed = 1;
    // Called on the relay's thread as each step applies, scripted or through ApplyStep, with the
    // ms since Start. It must not call back into the relay.
    std::function<void(const CFaultStep& step, int64_t elapsedMs)> onStep;
};

// A snapshot of what the relay did. "To target" is the direction from the accepting side.
struct CRelayCounters
{
    uint64_t bytesToTarget = 0;
    uint64_t bytesToClient = 0;
    // Connections relayed to the target; refused ones and those the target refused are apart.
    uint64_t accepted = 0;
    uint64_t cut = 0;
    uint64_t refused = 0;
    uint64_t targetFailures = 0;
    uint64_t openConnections = 0;
    // Bytes held by all connections now, and the most any one connection has held at once.
    uint64_t heldBytes = 0;
    uint64_t heldBytesPeak = 0;
    // The current throttle (0 when off), its burst allowance and the steady-clock time in ns at
    // which it was set; since then each direction has forwarded at most
    // burst + rate * elapsed bytes.
    int64_t throttleBytesPerSecond = 0;
    int64_t throttleBurstBytes = 0;
    int64_t throttleSetNs = 0;
    uint64_t bytesToTargetSinceThrottle = 0;
    uint64_t bytesToClientSinceThrottle = 0;
};

class CRelayLoop;

// Owned by its user, who calls Start and Stop; ApplyStep and GetCounters may be called from any
// thread while it runs. One thread of its own moves the data with non-blocking sockets and one
// poll, except while it connects a new client to the target: that waits up to 2 s for an answer
// (at once on loopback, where a closed port refuses). The destructor stops it.
// Refusal accepts each new connection and closes it with a reset, so that the relay can count it
// and the listener keeps its port; the client's connect or its first read or write then fails.
class CFaultRelay
{
public:
    explicit CFaultRelay(CRelayConfig config);
    CFaultRelay(const CFaultRelay&) = delete;
    CFaultRelay& operator=(const CFaultRelay&) = delete;
    ~CFaultRelay();

    // Binds the listener and starts relaying; the clock of the script starts here. False with a
    // message when the listener cannot be bound or the relay is already running.
    [[nodiscard]] bool Start(std::string& error);
    // Closes every connection and the listener and ends the thread; nothing happens when stopped.
    // Start may then be called again, with the script's clock and the counters from zero.
    void Stop();
    // Applies the step now (its atMs is ignored) and returns once the relay has applied it, so
    // that everything forwarded afterwards obeys it. False when the relay is not running.
    bool ApplyStep(const CFaultStep& step);

    // The port the listener is bound to (the chosen one when the config said 0); 0 when stopped.
    [[nodiscard]] int GetListenPort() const;
    // While running, the counters now; once stopped, those of the last run.
    [[nodiscard]] CRelayCounters GetCounters() const;

private:
    CRelayConfig config;
    std::unique_ptr<CRelayLoop> loop;
    CRelayCounters lastCounters;
};

} // namespace Corvex::NetFaultRelay
