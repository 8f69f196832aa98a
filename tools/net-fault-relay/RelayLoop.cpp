// The fault relay's thread: one poll over the wake-up, the listener and every connection's
// sockets, woken early for the next scripted step, the end of a stall or data falling due.
#include "tools/net-fault-relay/RelayLoop.h"

#include "Platform/Sockets/Socket.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <limits>

namespace Corvex::NetFaultRelay
{

namespace
{

// Script times and fault durations are in milliseconds, while the loop computes in nanoseconds.
constexpr int64_t kNsPerMs = 1000 * 1000;
// Connections waiting to be accepted; tests open several at once.
constexpr int kRelayBacklog = 64;
// How long a new connection waits for the target to answer. The loop waits with it.
constexpr auto kConnectTimeout = std::chrono::seconds(2);
// The longest single poll: a bound, not a clock; every timed event wakes it earlier.
constexpr int64_t kMaxPollNs = 1000 * kNsPerMs;

// The steady clock never goes back, so changes to the system time cannot move due times or script
// steps.
int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SetRelaySocketOptions(int socket)
{
    // Chunks leave when due: the relay's own delays are the only ones wanted.
    const int isOn = 1;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &isOn, sizeof(isOn));
}

// Closes with a reset, so that the peer's next read or write fails at once.
void ResetAndClose(int& socket)
{
    // Lingering switched on with a time of 0 makes close drop unsent data and send a reset instead
    // of an orderly end.
    const linger abortive = {1, 0};
    setsockopt(socket, SOL_SOCKET, SO_LINGER, &abortive, sizeof(abortive));
    close(socket);
    socket = Platform::Sockets::kInvalidSocket;
}

pollfd MakePollEntry(int socket, short events)
{
    // A negative descriptor is skipped by poll: a socket waiting for nothing must not report a
    // hang-up over and over.
    return pollfd{events != 0 ? socket : -1, events, 0};
}

} // namespace

// Keeps a reference to newConfig, which must outlive the loop; only the script is copied, because
// it is sorted here.
CRelayLoop::CRelayLoop(const CRelayConfig& newConfig)
    : config(newConfig), script(newConfig.script)
{
    // Stable, so steps with the same atMs are applied in the order they were given.
    std::stable_sort(script.begin(), script.end(),
                     [](const CFaultStep& a, const CFaultStep& b) { return a.atMs < b.atMs; });
    // With a cap of 0 no connection would ever ask for POLLIN, so at least one byte is allowed.
    settings.maxHeldBytes = std::max<size_t>(config.maxHeldBytesPerConnection, 1);
    settings.random.seed(config.jitterSeed);
    settings.stats = &stats;
}

CRelayLoop::~CRelayLoop()
{
    Stop();
}

bool CRelayLoop::Start(std::string& error)
{
    listener = Platform::Sockets::CreateListeningSocket(config.listen.host.c_str(),
                                                        config.listen.port, 0,
                                                        Platform::Sockets::SetDefaultSocketOptions,
                                                        kRelayBacklog);
    if (listener < 0)
    {
        error = "cannot listen on " + config.listen.host + " port " +
                std::to_string(config.listen.port);
        return false;
    }
    listenPort = Platform::Sockets::GetLocalPort(listener);
    // Script times count from here. It is set before the thread starts, because Run reads it
    // without a lock.
    startNs = NowNs();
    {
        const std::lock_guard lock(requestMutex);
        // Set before the thread exists, so that an ApplyStep right after Start is not turned away
        // and the false that Run stores at its end is not overwritten.
        isRunning = true;
    }
    thread = std::thread([this] { Run(); });
    return true;
}

void CRelayLoop::Stop()
{
    // Nothing to join means the loop never started or was already stopped, so the destructor may
    // call this after an explicit Stop.
    if (!thread.joinable())
        return;
    isStopping = true;
    wake.Raise();
    // Once this returns, Run has cut the remaining connections and closed the listener.
    thread.join();
}

bool CRelayLoop::ApplyStep(const CFaultStep& step)
{
    std::unique_lock lock(requestMutex);
    if (!isRunning)
        return false;
    requests.push_back(step);
    // Steps are applied in the order they were queued, so appliedCount reaching the ticket means
    // this step is done. If tickets 4 and 5 are taken in one batch, the count goes from 3 to 5 and
    // both callers are released.
    const uint64_t ticket = ++requestedCount;
    wake.Raise();
    appliedCondition.wait(lock, [&] { return appliedCount >= ticket || !isRunning; });
    // False when the loop ended before it took the step.
    return appliedCount >= ticket;
}

CRelayCounters CRelayLoop::GetCounters() const
{
    // The counters are loaded one by one while the loop may be running, so together they are not a
    // snapshot of a single moment.
    CRelayCounters counters;
    counters.bytesToTarget = stats.bytesForwarded[kClientSide];
    counters.bytesToClient = stats.bytesForwarded[kTargetSide];
    counters.accepted = accepted;
    counters.cut = cut;
    counters.refused = refused;
    counters.targetFailures = targetFailures;
    counters.openConnections = openConnections;
    counters.heldBytes = stats.heldBytes;
    counters.heldBytesPeak = stats.heldBytesPeak;
    counters.throttleBytesPerSecond = throttleBytesPerSecond;
    counters.throttleBurstBytes = throttleBurstBytes;
    counters.throttleSetNs = throttleSetNs;
    counters.bytesToTargetSinceThrottle = stats.bytesSinceThrottle[kClientSide];
    counters.bytesToClientSinceThrottle = stats.bytesSinceThrottle[kTargetSide];
    return counters;
}

void CRelayLoop::Run()
{
    while (!isStopping)
    {
        // Cleared before the requests are taken: a step handed over later raises it again.
        wake.Clear();
        int64_t nowNs = NowNs();
        ApplyPendingSteps(nowNs);
        // During a stall the connections' sockets are not polled and their data stays where it is,
        // but the listener is still served and steps still apply.
        const bool isStalled = nowNs < stallUntilNs;
        std::vector<pollfd> polled;
        // The order is fixed: the wake-up at 0, the listener at 1, then two entries per
        // connection, client side first. Serve finds its entries by this layout.
        polled.push_back(MakePollEntry(wake.GetDescriptor(), POLLIN));
        polled.push_back(MakePollEntry(listener, POLLIN));
        for (const auto& connection : connections)
        {
            for (const int side : {kClientSide, kTargetSide})
            {
                const short events =
                    isStalled ? 0 : connection->GetWantedEvents(side, settings, nowNs);
                polled.push_back(MakePollEntry(connection->GetSocket(side), events));
            }
        }
        const int64_t waitNs = std::clamp<int64_t>(GetNextTimeNs(nowNs, isStalled) - nowNs, 0,
                                                   kMaxPollNs);
        // Rounded up to whole milliseconds: 2,300,000 ns becomes 3. Rounding down would turn the
        // last fraction into a timeout of 0 and make the loop spin until the event was due.
        if (poll(polled.data(), polled.size(), static_cast<int>((waitNs + kNsPerMs - 1) / kNsPerMs)) < 0)
            continue;
        // Taken again because the poll may have slept, and a refusal must be judged by the current
        // time.
        nowNs = NowNs();
        if (polled[1].revents != 0)
            AcceptPending(nowNs);
        Serve(polled, isStalled);
    }
    // Connections still open at the end are counted as cut.
    CutAll();
    Platform::Sockets::CloseSocket(listener);
    const std::lock_guard lock(requestMutex);
    // Changed under the lock and then announced, so callers waiting in ApplyStep wake up and later
    // ones return at once.
    isRunning = false;
    appliedCondition.notify_all();
}

void CRelayLoop::ApplyPendingSteps(int64_t nowNs)
{
    // Applies every step that has fallen due, so several that passed during one long round are
    // caught up in order.
    while (nextScriptStep < script.size() &&
           startNs + script[nextScriptStep].atMs * kNsPerMs <= nowNs)
        Apply(script[nextScriptStep++], nowNs);
    std::vector<CFaultStep> taken;
    {
        const std::lock_guard lock(requestMutex);
        // Taken out in one go so that the lock is not held while steps run and call onStep.
        taken.swap(requests);
    }
    for (const CFaultStep& step : taken)
        Apply(step, nowNs);
    if (taken.empty())
        return;
    const std::lock_guard lock(requestMutex);
    // Raised only after the whole batch has been applied, which is what ApplyStep promises its
    // callers.
    appliedCount += taken.size();
    appliedCondition.notify_all();
}

void CRelayLoop::Apply(const CFaultStep& step, int64_t nowNs)
{
    const bool isThrottleSet = step.isNormal || step.throttleBytesPerSecond.has_value();
    // Normal clears first and the step's other values are set afterwards, so a step with isNormal
    // and a delay of 20 ends with just that delay.
    if (step.isNormal)
    {
        settings.delayNs = 0;
        settings.jitterNs = 0;
        stallUntilNs = 0;
        refuseUntilNs = 0;
    }
    // Affects data read from now on; chunks already held keep the due time they were given.
    if (step.delayMs)
        settings.delayNs = *step.delayMs * kNsPerMs;
    if (step.jitterMs)
        settings.jitterNs = *step.jitterMs * kNsPerMs;
    if (isThrottleSet)
    {
        // A normal step without a rate gives 0 here, which switches the budget off.
        const int64_t rate = step.throttleBytesPerSecond.value_or(0);
        // Each direction gets the full rate for itself, shared by all connections.
        for (CTokenBucket& bucket : settings.buckets)
            bucket.Set(rate, nowNs);
        stats.bytesSinceThrottle[0] = 0;
        stats.bytesSinceThrottle[1] = 0;
        throttleSetNs = nowNs;
        throttleBurstBytes = rate > 0 ? settings.buckets[0].GetBurstBytes() : 0;
        // Stored last, while GetCounters reads it first, so a reader that sees a new rate also
        // sees a burst and a set time at least as recent.
        throttleBytesPerSecond = rate;
    }
    // Replaces an earlier deadline, even by a sooner one; the stall below works the same way.
    if (step.refuseMs)
        refuseUntilNs = nowNs + *step.refuseMs * kNsPerMs;
    if (step.stallMs)
        stallUntilNs = nowNs + *step.stallMs * kNsPerMs;
    if (step.isCut)
        CutAll();
    // Runs on the loop's thread, so the callback must not call ApplyStep: it would wait for the
    // very loop it is holding up.
    if (config.onStep)
        config.onStep(step, (nowNs - startNs) / kNsPerMs);
}

void CRelayLoop::CutAll()
{
    while (!connections.empty())
    {
        ++cut;
        Close(connections.size() - 1);
    }
}

int64_t CRelayLoop::GetNextTimeNs(int64_t nowNs, bool isStalled) const
{
    int64_t nextNs = std::numeric_limits<int64_t>::max();
    if (nextScriptStep < script.size())
        nextNs = startNs + script[nextScriptStep].atMs * kNsPerMs;
    // Data that falls due cannot be sent during a stall. Counting it would make the poll return at
    // once, over and over, until the stall ends.
    if (isStalled)
        return std::min(nextNs, stallUntilNs);
    for (const auto& connection : connections)
        nextNs = std::min(nextNs, connection->GetNextTimeNs(settings, nowNs));
    return nextNs;
}

void CRelayLoop::AcceptPending(int64_t nowNs)
{
    using Platform::Sockets::SocketStatus;
    int client = Platform::Sockets::kInvalidSocket;
    // Goes on until nothing more is accepted, so one wake-up takes in all waiting connections.
    while (Platform::Sockets::AcceptSocket(listener, client) == SocketStatus::Done)
    {
        if (nowNs < refuseUntilNs)
        {
            // Counted first: whoever sees the reset may read the counter at once.
            ++refused;
            ResetAndClose(client);
            continue;
        }
        int target = Platform::Sockets::ConnectSocket(
            config.target.host.c_str(), config.target.port, kConnectTimeout,
            Platform::Sockets::SetDefaultSocketOptions, &wake);
        if (target < 0)
        {
            ++targetFailures;
            ResetAndClose(client);
            continue;
        }
        SetRelaySocketOptions(client);
        SetRelaySocketOptions(target);
        // From here on the connection owns both sockets and closes them in its destructor.
        connections.push_back(std::make_unique<CRelayConnection>(client, target));
        ++accepted;
        ++openConnections;
    }
}

void CRelayLoop::Serve(const std::vector<pollfd>& polled, bool isStalled)
{
    if (isStalled)
        return;
    // Entries past the first two follow the connections that existed when the poll began;
    // connections accepted since then come after them and wait for the next poll.
    const size_t polledConnections = (polled.size() - 2) / 2;
    // Runs backwards because Close erases from the vector. Closing connection 1 of three moves
    // connection 2 down, but that one has been served, and connection 0 still matches its entries.
    for (size_t index = polledConnections; index-- > 0;)
    {
        CRelayConnection& connection = *connections[index];
        const int64_t nowNs = NowNs();
        bool isHealthy = true;
        for (const int side : {kClientSide, kTargetSide})
        {
            // For the target side of connection 1 this is entry 2 + 2 + 1 = 5.
            const pollfd& entry = polled[2 + 2 * index + side];
            // poll reports POLLHUP and POLLERR even when they were not asked for. Trying a read or
            // write then brings out the socket's actual error or end of stream.
            if (isHealthy && (entry.revents & (POLLIN | POLLHUP | POLLERR)) != 0)
                isHealthy = connection.ReadFrom(side, settings, nowNs);
            if (isHealthy && (entry.revents & (POLLOUT | POLLHUP | POLLERR)) != 0)
                isHealthy = connection.WriteTo(side, settings, nowNs);
        }
        if (!isHealthy || connection.IsFinished())
            Close(index);
    }
}

void CRelayLoop::Close(size_t index)
{
    // Data dropped with the connection must leave the shared total, and it can only be asked for
    // before the erase.
    stats.heldBytes -= connections[index]->GetHeldBytes();
    connections.erase(connections.begin() + static_cast<std::ptrdiff_t>(index));
    --openConnections;
}

} // namespace Corvex::NetFaultRelay
