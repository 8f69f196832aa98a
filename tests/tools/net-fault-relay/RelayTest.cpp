// The fault relay driven in process over loopback: data relayed intact both ways, and each fault
// seen from the ends of the connection and from the relay's own counters. Every wait is on data,
// a connection or the relay's state, each bounded by a timeout.
#include "tools/net-fault-relay/Relay.h"

#include "Platform/Sockets/Socket.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <chrono>
#include <future>
#include <mutex>
#include <condition_variable>
#include <thread>
#include <vector>

namespace Corvex::NetFaultRelay
{

namespace
{

namespace Sockets = Platform::Sockets;
using Clock = std::chrono::steady_clock;

// Bounds one socket call, not a whole transfer: a slow stream may take longer as long as each call
// gets something done in time.
constexpr Sockets::Timeout kIoTimeout = std::chrono::seconds(20);
constexpr auto kStateTimeout = std::chrono::seconds(20);
constexpr size_t kIoChunkBytes = 64 * 1024;

// The byte at offset of a stream: any loss, duplication or reordering changes what follows.
uint8_t PatternByte(uint64_t offset, uint8_t seed)
{
    // The product is taken in 64 bits, so large offsets do not wrap at 32. Offset 1 gives
    // 2654435761 >> 13 = 324027, whose low byte is 187; with seed 1 the result is 186. Two seeds
    // differ at every offset, so data from the wrong direction cannot pass for the right one.
    return static_cast<uint8_t>(((offset * 2654435761u) >> 13) ^ (offset >> 16) ^ seed);
}

bool WriteAll(int socket, const uint8_t* data, size_t size)
{
    size_t done = 0;
    while (done < size)
    {
        size_t sent = 0;
        const auto status = Sockets::WriteSocket(socket, data + done, size - done, kIoTimeout,
                                                 nullptr, sent);
        // A write may take only part of the data, and an interrupted one is simply tried again;
        // sent starts at 0 on each pass, so done moves only by what the call reported.
        if (status != Sockets::SocketStatus::Done && status != Sockets::SocketStatus::Interrupted)
            return false;
        done += sent;
    }
    return true;
}

// The pattern starts again at offset 0 on every call, so each write must be matched by a read of
// the same size and seed.
bool WritePattern(int socket, size_t size, uint8_t seed)
{
    std::vector<uint8_t> chunk(kIoChunkBytes);
    for (size_t offset = 0; offset < size; offset += chunk.size())
    {
        const size_t length = std::min(chunk.size(), size - offset);
        for (size_t index = 0; index < length; ++index)
            chunk[index] = PatternByte(offset + index, seed);
        if (!WriteAll(socket, chunk.data(), length))
            return false;
    }
    return true;
}

// Reads size bytes and compares them with the pattern; onRead is called after each read with the
// bytes received so far. The count of bytes that arrived intact before a mismatch or an end.
template <typename TOnRead>
size_t ReadPattern(int socket, size_t size, uint8_t seed, TOnRead onRead)
{
    std::vector<uint8_t> chunk(kIoChunkBytes);
    size_t done = 0;
    while (done < size)
    {
        size_t got = 0;
        // Never asks for more than is still missing, so bytes that belong to the next pattern stay
        // in the socket for the next call.
        const auto status = Sockets::ReadSocket(socket, chunk.data(),
                                                std::min(chunk.size(), size - done), kIoTimeout,
                                                nullptr, got);
        if (status == Sockets::SocketStatus::Interrupted)
            continue;
        // An end, a failure or a timeout gives a short count, which fails the caller's comparison
        // with size.
        if (status != Sockets::SocketStatus::Done)
            return done;
        for (size_t index = 0; index < got; ++index)
        {
            if (chunk[index] != PatternByte(done + index, seed))
                return done + index;
        }
        done += got;
        // Reached only when the whole piece matched, so onRead never sees a count that includes
        // wrong bytes.
        onRead(done);
    }
    return done;
}

size_t ReadPattern(int socket, size_t size, uint8_t seed)
{
    return ReadPattern(socket, size, seed, [](size_t) {});
}

// How a read ends on a socket the relay closed: never data, never a timeout.
Sockets::SocketStatus ReadEnd(int socket)
{
    uint8_t byte = 0;
    size_t got = 0;
    // Starts as Interrupted only to enter the loop. A byte that does arrive gives Done, which no
    // caller accepts as an end.
    Sockets::SocketStatus status = Sockets::SocketStatus::Interrupted;
    while (status == Sockets::SocketStatus::Interrupted)
        status = Sockets::ReadSocket(socket, &byte, 1, kIoTimeout, nullptr, got);
    return status;
}

bool IsClosedOrReset(Sockets::SocketStatus status)
{
    return status == Sockets::SocketStatus::Closed || status == Sockets::SocketStatus::Failed;
}

// Waits, by polling the relay's counters, until ready says yes; false after kStateTimeout.
template <typename TReady>
bool WaitForCounters(const CFaultRelay& relay, TReady ready)
{
    const auto deadline = Clock::now() + kStateTimeout;
    // Each pass judges one snapshot, so a condition on several counters must hold for all of them
    // at the same moment.
    while (!ready(relay.GetCounters()))
    {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// The target's listener gets this before it listens, and on Linux the accepted sockets inherit the
// size. Setting it also stops the kernel from growing the buffer by itself, so a target that does
// not read soon pushes back on the relay.
void SetSmallReceiveBuffer(int socket)
{
    Sockets::SetDefaultSocketOptions(socket);
    const int bytes = 64 * 1024;
    setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof(bytes));
}

// A target listening on loopback, a relay in front of it, and the sockets of the connections
// made through it, closed at the end.
class RelayTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The relay is null when a test fails before making one. It is stopped first, so it no
        // longer works on connections whose far ends are being closed. Stop may be called a second
        // time here, after a test that already called it.
        if (relay)
            relay->Stop();
        for (int& socket : sockets)
            Sockets::CloseSocket(socket);
    }

    void StartRelay(const char* host, size_t maxHeldBytes = kDefaultMaxHeldBytes,
                    const Sockets::SocketOptionsFunction& targetOptions =
                        Sockets::SetDefaultSocketOptions)
    {
        // Only the pointer is kept, for Connect to use later, so the string must outlive the
        // test's connections; the callers pass literals.
        this->host = host;
        const int listener = Sockets::CreateListeningSocket(host, 0, 0, targetOptions);
        ASSERT_GE(listener, 0);
        sockets.push_back(listener);
        CRelayConfig config;
        // Port 0 lets the system pick a free one, so tests running side by side do not collide;
        // Connect asks the relay which port it got.
        config.listen = {host, 0};
        config.target = {host, Sockets::GetLocalPort(listener)};
        config.maxHeldBytesPerConnection = maxHeldBytes;
        relay = std::make_unique<CFaultRelay>(config);
        std::string error;
        ASSERT_TRUE(relay->Start(error)) << error;
    }

    int Connect()
    {
        const int socket = Sockets::ConnectSocket(host, relay->GetListenPort(), kIoTimeout,
                                                  Sockets::SetDefaultSocketOptions, nullptr);
        sockets.push_back(socket);
        return socket;
    }

    // The target's end of the next connection the relay makes; -1 when none comes.
    int AcceptAtTarget()
    {
        int accepted = Sockets::kInvalidSocket;
        // An interrupted accept goes back to waiting. A wait that times out leaves the loop
        // without a connection.
        while (Sockets::WaitReadable(sockets[0], kIoTimeout, nullptr) ==
               Sockets::SocketStatus::Done)
        {
            const auto status = Sockets::AcceptSocket(sockets[0], accepted);
            if (status == Sockets::SocketStatus::Done)
                break;
            if (status != Sockets::SocketStatus::Interrupted)
                return Sockets::kInvalidSocket;
        }
        sockets.push_back(accepted);
        return accepted;
    }

    // A connection through the relay, proven open by a byte each way.
    void ConnectPair(int& client, int& target)
    {
        // A successful connect proves little, because the kernel completes it before the relay
        // accepts. The two bytes show that the relay took the connection, reached the target and
        // forwards both ways.
        client = Connect();
        ASSERT_GE(client, 0);
        target = AcceptAtTarget();
        ASSERT_GE(target, 0);
        ASSERT_TRUE(WritePattern(client, 1, 1));
        ASSERT_EQ(ReadPattern(target, 1, 1), 1u);
        ASSERT_TRUE(WritePattern(target, 1, 2));
        ASSERT_EQ(ReadPattern(client, 1, 2), 1u);
    }

    const char* host = "127.0.0.1";
    std::unique_ptr<CFaultRelay> relay;
    // Element 0 must be the target's listener, since AcceptAtTarget accepts from it; connections
    // are added behind it.
    std::vector<int> sockets;
};

CFaultStep Step(const char* line)
{
    CFaultStep step;
    std::string error;
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
    EXPECT_TRUE(ParseFaultLine(line, 1, step, error)) << error;
    return step;
}

// Cuts off fractions: 79.9 ms counts as 79, so a check for at least 80 is never passed by
// rounding.
int64_t ElapsedMs(Clock::time_point from)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - from).count();
}

} // namespace

TEST_F(RelayTest, RelaysMegabytesIntactBothWaysOverIPv4AndIPv6)
{
    constexpr size_t kBytes = 3 * 1024 * 1024;
    for (const char* address : {"127.0.0.1", "::1"})
    {
        SCOPED_TRACE(address);
        StartRelay(address);
        // Jitter makes every chunk's due time different: the order must still hold.
        ASSERT_TRUE(relay->ApplyStep(Step("0 delay 1 jitter 3")));
        int client = -1;
        int target = -1;
        // The byte sent each way here is counted by the relay too, so the totals awaited below are
        // 3145728 + 1.
        ConnectPair(client, target);
        // A plain bool is enough: it is read only after join, which orders the thread's write
        // before the read.
        bool isClientWritten = false;
        std::thread writer([&] { isClientWritten = WritePattern(client, kBytes, 7); });
        EXPECT_TRUE(WritePattern(target, kBytes, 9));
        EXPECT_EQ(ReadPattern(target, kBytes, 7), kBytes);
        EXPECT_EQ(ReadPattern(client, kBytes, 9), kBytes);
        writer.join();
        EXPECT_TRUE(isClientWritten);

        // The relay counts a send once it returns, which may be after the reader saw the data.
        EXPECT_TRUE(WaitForCounters(*relay, [](const CRelayCounters& counters)
                                    { return counters.bytesToTarget == kBytes + 1 &&
                                             counters.bytesToClient == kBytes + 1; }));
        // Each address gets a new relay, so the count starts again from 0.
        EXPECT_EQ(relay->GetCounters().accepted, 1u);
        TearDown();
        // Makes the next round's listener element 0 again, and keeps the fixture's own TearDown
        // from closing the same descriptor numbers twice.
        sockets.clear();
    }
}

TEST_F(RelayTest, DelayHoldsDataAtLeastTheSetTimeEachWay)
{
    // The full 80 ms is required although the step adds a jitter of 10: jitter may only lengthen
    // the delay. There is no upper bound, since a loaded machine can always be later.
    constexpr int64_t kDelayMs = 80;
    StartRelay("127.0.0.1");
    int client = -1;
    int target = -1;
    ConnectPair(client, target);
    // Applied after the pair is connected, so the delay has to take hold on a connection already
    // open.
    ASSERT_TRUE(relay->ApplyStep(Step("0 delay 80 jitter 10")));
    for (int round = 0; round < 3; ++round)
    {
        for (const auto& [from, to] : {std::pair{client, target}, std::pair{target, client}})
        {
            // Read before the write, so the measured time covers the whole trip and cannot come
            // out shorter than the relay's hold.
            const Clock::time_point sentAt = Clock::now();
            ASSERT_TRUE(WritePattern(from, 1000, static_cast<uint8_t>(round)));
            ASSERT_EQ(ReadPattern(to, 1000, static_cast<uint8_t>(round)), 1000u);
            EXPECT_GE(ElapsedMs(sentAt), kDelayMs);
        }
    }
}

TEST_F(RelayTest, ThrottleNeverForwardsMoreThanItsBudget)
{
    constexpr size_t kBytes = 1536 * 1024;
    StartRelay("127.0.0.1");
    int client = -1;
    int target = -1;
    ConnectPair(client, target);
    ASSERT_TRUE(relay->ApplyStep(Step("0 throttle 1m")));
    // Writes from its own thread, since the throttle can block the writer until the loop below has
    // read on.
    std::thread writer([&] { EXPECT_TRUE(WritePattern(client, kBytes, 3)); });
    bool isWithinBudget = true;
    const auto checkBudget = [&](size_t)
    {
        const CRelayCounters counters = relay->GetCounters();
        // The clock is read after the counters: the budget can only be larger than the truth.
        const int64_t nowNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                  Clock::now().time_since_epoch())
                                  .count();
        // What may have been sent by now is the burst plus the rate times the time since the
        // throttle was set: half a second in, 1048576 * 0.5 = 524288 bytes on top of the burst.
        // The subtraction needs throttleSetNs to be on the steady clock as well.
        const double budget = static_cast<double>(counters.throttleBurstBytes) +
                              static_cast<double>(counters.throttleBytesPerSecond) *
                                  static_cast<double>(nowNs - counters.throttleSetNs) / 1e9;
        // Once false it stays false, so a single overrun at any read fails the test at the end.
        isWithinBudget = isWithinBudget &&
                         static_cast<double>(counters.bytesToTargetSinceThrottle) <= budget;
    };
    EXPECT_EQ(ReadPattern(target, kBytes, 3, checkBudget), kBytes);
    writer.join();
    EXPECT_TRUE(isWithinBudget);
    EXPECT_EQ(relay->GetCounters().throttleBytesPerSecond, 1 << 20);
}

TEST_F(RelayTest, StallForwardsNothingUntilItEndsThenEverything)
{
    constexpr int64_t kStallMs = 300;
    constexpr size_t kBytes = 256 * 1024;
    StartRelay("127.0.0.1");
    int client = -1;
    int target = -1;
    ConnectPair(client, target);
    // Taken before the step is applied: a later reading could miss the start of the stall and make
    // a correct one look too short.
    const Clock::time_point stalledAt = Clock::now();
    ASSERT_TRUE(relay->ApplyStep(Step("0 stall 300")));
    const CRelayCounters before = relay->GetCounters();
    std::thread writer([&] { EXPECT_TRUE(WritePattern(client, kBytes, 5)); });
    // Nothing reads at the client until this returns, so the 256 KiB must find room in the socket
    // buffers and in what the relay holds.
    EXPECT_TRUE(WritePattern(target, kBytes, 6));
    // A default time point means no data yet; the first read replaces it and later reads keep it.
    Clock::time_point firstAtTarget;
    Clock::time_point firstAtClient;
    EXPECT_EQ(ReadPattern(target, kBytes, 5, [&](size_t done)
                          { firstAtTarget = done > 0 && firstAtTarget == Clock::time_point()
                                                ? Clock::now()
                                                : firstAtTarget; }),
              kBytes);
    EXPECT_EQ(ReadPattern(client, kBytes, 6, [&](size_t done)
                          { firstAtClient = done > 0 && firstAtClient == Clock::time_point()
                                                ? Clock::now()
                                                : firstAtClient; }),
              kBytes);
    writer.join();
    EXPECT_GE(firstAtTarget - stalledAt, std::chrono::milliseconds(kStallMs));
    EXPECT_GE(firstAtClient - stalledAt, std::chrono::milliseconds(kStallMs));
    EXPECT_TRUE(WaitForCounters(*relay, [&](const CRelayCounters& after)
                                { return after.bytesToTarget - before.bytesToTarget == kBytes &&
                                         after.bytesToClient - before.bytesToClient == kBytes; }));
}

TEST_F(RelayTest, HalfCloseIsPassedOnAfterTheDataAndTheOtherWayKeepsFlowing)
{
    constexpr size_t kBytes = 512 * 1024;
    StartRelay("127.0.0.1");
    // With 20 ms of delay the relay can still be holding data when the client ends its stream, so
    // an end passed on at once would overtake it.
    ASSERT_TRUE(relay->ApplyStep(Step("0 delay 20")));
    int client = -1;
    int target = -1;
    ConnectPair(client, target);
    // Each side writes while the other reads: the sockets' buffers, which a loaded machine
    // shrinks, need not hold the whole pattern.
    auto clientWrites = std::async(std::launch::async,
                                   [&]
                                   {
                                       // Closes only the sending half. The client can still
                                       // receive, which the second half of the test depends on.
                                       return WritePattern(client, kBytes, 11) &&
                                              shutdown(client, SHUT_WR) == 0;
                                   });
    // The end of the client's stream reaches the target after all its data, not before.
    EXPECT_EQ(ReadPattern(target, kBytes, 11), kBytes);
    ASSERT_TRUE(clientWrites.get());
    // Only an orderly end will do here: a reset would mean the relay tore down the connection
    // instead of passing on the half-close.
    EXPECT_EQ(ReadEnd(target), Sockets::SocketStatus::Closed);
    auto targetWrites = std::async(std::launch::async,
                                   [&] { return WritePattern(target, kBytes, 12); });
    EXPECT_EQ(ReadPattern(client, kBytes, 12), kBytes);
    ASSERT_TRUE(targetWrites.get());
    // With both directions ended the relay has nothing left to carry and must let the connection
    // go, which the counter shows below.
    ASSERT_EQ(shutdown(target, SHUT_WR), 0);
    EXPECT_EQ(ReadEnd(client), Sockets::SocketStatus::Closed);
    EXPECT_TRUE(WaitForCounters(*relay, [](const CRelayCounters& counters)
                                { return counters.openConnections == 0; }));
}

TEST_F(RelayTest, CutClosesBothEnds)
{
    StartRelay("127.0.0.1");
    int client = -1;
    int target = -1;
    // The variables are reused for a second pair below; the first pair's descriptors stay in
    // sockets for TearDown.
    ConnectPair(client, target);
    ASSERT_TRUE(relay->ApplyStep(Step("0 cut")));
    EXPECT_TRUE(IsClosedOrReset(ReadEnd(client)));
    EXPECT_TRUE(IsClosedOrReset(ReadEnd(target)));
    const CRelayCounters counters = relay->GetCounters();
    EXPECT_EQ(counters.cut, 1u);
    EXPECT_EQ(counters.openConnections, 0u);
    // The relay still serves new connections after a cut.
    ConnectPair(client, target);
}

TEST_F(RelayTest, RefusalResetsNewConnectionsUntilItEnds)
{
    StartRelay("::1");
    int client = -1;
    int target = -1;
    ConnectPair(client, target);
    // A minute is far longer than the steps that follow should take, so it is the normal step that
    // ends the refusal, not the clock.
    ASSERT_TRUE(relay->ApplyStep(Step("0 refuse 60000")));
    // The reset can arrive while the connection is still being made, or on the first read.
    const int refusedClient = Connect();
    // A negative result means the reset came during the connect, which is a refusal as well; the
    // counter below covers both cases.
    if (refusedClient >= 0)
    {
        EXPECT_TRUE(IsClosedOrReset(ReadEnd(refusedClient)));
    }
    EXPECT_EQ(relay->GetCounters().refused, 1u);
    // A connection made before the refusal keeps flowing.
    ASSERT_TRUE(WritePattern(client, 1000, 4));
    EXPECT_EQ(ReadPattern(target, 1000, 4), 1000u);

    ASSERT_TRUE(relay->ApplyStep(Step("0 normal")));
    ConnectPair(client, target);
    const CRelayCounters counters = relay->GetCounters();
    // Three connections were tried: the pairs before and after the refusal are accepted, and the
    // one between counts only as refused.
    EXPECT_EQ(counters.accepted, 2u);
    EXPECT_EQ(counters.refused, 1u);
}

TEST_F(RelayTest, HeldBytesStayWithinTheCapWhileTheTargetDoesNotRead)
{
    constexpr size_t kCapBytes = 256 * 1024;
    // 256 times the cap, far more than the socket buffers take up, so the relay has to fill while
    // the target does not read.
    constexpr size_t kBytes = 64 * 1024 * 1024;
    StartRelay("127.0.0.1", kCapBytes, SetSmallReceiveBuffer);
    int client = -1;
    int target = -1;
    ConnectPair(client, target);
    // This write blocks once the relay and the buffers are full, and finishes only when the target
    // is read below.
    std::thread writer([&] { EXPECT_TRUE(WritePattern(client, kBytes, 8)); });
    // The relay fills up to its cap and then leaves the rest to TCP's back-pressure.
    EXPECT_TRUE(WaitForCounters(*relay, [](const CRelayCounters& counters)
                                { return counters.heldBytes >= kCapBytes; }));
    // Together with the wait above, this means the relay filled to exactly its cap. The peak is
    // checked again at the end, as room freed by reading is filled again.
    EXPECT_LE(relay->GetCounters().heldBytesPeak, kCapBytes);
    EXPECT_EQ(ReadPattern(target, kBytes, 8), kBytes);
    writer.join();
    EXPECT_LE(relay->GetCounters().heldBytesPeak, kCapBytes);
}

TEST_F(RelayTest, ScriptStepsApplyInTimeOrderNoEarlierThanTheirTime)
{
    // Set up by hand, since StartRelay has no way to pass a script or a step callback.
    const int listener = Sockets::CreateListeningSocket("127.0.0.1", 0, 0,
                                                        Sockets::SetDefaultSocketOptions);
    ASSERT_GE(listener, 0);
    sockets.push_back(listener);
    std::mutex mutex;
    std::condition_variable stepped;
    std::vector<std::pair<int64_t, int64_t>> applied;
    CRelayConfig config;
    config.listen = {"127.0.0.1", 0};
    config.target = {"127.0.0.1", Sockets::GetLocalPort(listener)};
    // Written out of order on purpose: the relay has to sort by time, and the two steps at 60 ms
    // must both be applied.
    config.script = {Step("120 normal"), Step("0 delay 5"), Step("60 stall 10"),
                     Step("60 cut")};
    config.onStep = [&](const CFaultStep& step, int64_t elapsedMs)
    {
        // The callback runs while this thread waits on stepped, so applied is touched only under
        // the mutex.
        const std::lock_guard lock(mutex);
        applied.emplace_back(step.atMs, elapsedMs);
        stepped.notify_all();
    };
    relay = std::make_unique<CFaultRelay>(config);
    std::string error;
    ASSERT_TRUE(relay->Start(error)) << error;
    std::unique_lock lock(mutex);
    ASSERT_TRUE(stepped.wait_for(lock, kStateTimeout, [&] { return applied.size() == 4; }));
    // The stall and the cut share the time 60, so this does not check which of them comes first.
    const int64_t kOrder[] = {0, 60, 60, 120};
    for (size_t index = 0; index < applied.size(); ++index)
    {
        SCOPED_TRACE(index);
        EXPECT_EQ(applied[index].first, kOrder[index]);
        EXPECT_GE(applied[index].second, applied[index].first);
    }
    // Released before Stop, so that a callback waiting for the mutex could not hold up the relay's
    // shutdown.
    lock.unlock();
    // Stopped here and not left to TearDown, because the callback refers to this test's local
    // mutex, condition and vector, which are gone by then.
    relay->Stop();
}

} // namespace Corvex::NetFaultRelay
