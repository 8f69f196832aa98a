// Moving one connection's data: reads bounded by the held-data cap, chunks written in order once
// due and within the direction's bandwidth budget, half-closes passed on once drained.
#include "tools/net-fault-relay/RelayConnection.h"

#include "Platform/Sockets/Socket.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <limits>

namespace Corvex::NetFaultRelay
{

namespace
{

constexpr double kNsPerSecond = 1e9;
// The budget holds at most this share of a second's bytes, so a burst stays short.
constexpr int64_t kBurstDivisor = 20;
// Largest single read; reads are also bounded by what the cap leaves.
constexpr size_t kReadChunkBytes = 16 * 1024;

// These errors leave the socket usable: ReadFrom and WriteTo then return true, the connection
// stays open and a later poll tries again. With any other error they return false, and the loop
// closes the connection.
bool IsRetryLater(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

// A failed exchange reloads current, so the loop ends once value is stored or another writer has
// put in something at least as high.
void RaisePeak(std::atomic<uint64_t>& peak, uint64_t value)
{
    uint64_t current = peak.load(std::memory_order_relaxed);
    while (value > current && !peak.compare_exchange_weak(current, value))
    {
    }
}

} // namespace

void CTokenBucket::Set(int64_t newBytesPerSecond, int64_t nowNs)
{
    bytesPerSecond = std::max<int64_t>(newBytesPerSecond, 0);
    // At 1,000,000 bytes per second the burst is 50,000 bytes. At 10 the division gives 0, and the
    // floor of 1 lets the bucket still reach a whole byte.
    burstBytes = std::max<int64_t>(bytesPerSecond / kBurstDivisor, 1);
    tokens = static_cast<double>(burstBytes);
    lastNs = nowNs;
}

size_t CTokenBucket::GetAllowance(int64_t nowNs) const
{
    if (!IsOn())
        return std::numeric_limits<size_t>::max();
    // A nowNs older than lastNs counts as no time passed, so the budget cannot shrink.
    const double elapsedSeconds = static_cast<double>(std::max<int64_t>(nowNs - lastNs, 0)) /
                                  kNsPerSecond;
    // With a rate of 1000, a burst of 50 and 10 tokens left, 20 ms later 30 bytes are allowed;
    // after 100 ms the sum of 110 is capped at 50.
    const double available = std::min(static_cast<double>(burstBytes),
                                      tokens + elapsedSeconds * static_cast<double>(bytesPerSecond));
    return static_cast<size_t>(available);
}

void CTokenBucket::Spend(size_t bytes, int64_t nowNs)
{
    if (!IsOn())
        return;
    // The refill must be worked out before lastNs moves, or the time since the last send would
    // earn nothing. GetAllowance rounds down, so a fraction of a byte is dropped here.
    tokens = static_cast<double>(GetAllowance(nowNs)) - static_cast<double>(bytes);
    lastNs = nowNs;
}

size_t CTokenBucket::GetWorthwhileBytes(size_t pendingBytes) const
{
    if (!IsOn())
        return 1;
    // A quarter of the burst, but never more than is pending: with a burst of 50,000 the wait is
    // for 12,500 bytes, or for 300 when only 300 are left. pendingBytes must be at least 1, which
    // holds because empty chunks are never queued and finished ones are popped.
    return std::clamp<size_t>(static_cast<size_t>(burstBytes / 4), 1, pendingBytes);
}

int64_t CTokenBucket::GetReadyNs(size_t bytes, int64_t nowNs) const
{
    const size_t allowance = GetAllowance(nowNs);
    if (allowance >= bytes)
        return nowNs;
    const double missing = static_cast<double>(bytes - allowance);
    // With 30 bytes missing at 1000 bytes per second this is 30 ms and 1 ns from now; the extra
    // nanosecond makes up for the cast rounding down. The rate cannot be 0 here, since a bucket
    // that is off has already returned above.
    return nowNs + 1 + static_cast<int64_t>(missing * kNsPerSecond /
                                            static_cast<double>(bytesPerSecond));
}

CRelayConnection::CRelayConnection(int clientSocket, int targetSocket)
    : sockets{clientSocket, targetSocket}
{
}

CRelayConnection::~CRelayConnection()
{
    Platform::Sockets::CloseSocket(sockets[0]);
    Platform::Sockets::CloseSocket(sockets[1]);
}

bool CRelayConnection::IsWriteReady(const CFlow& flow, const CTokenBucket& bucket,
                                    int64_t nowNs) const
{
    // Looking at the front chunk is enough, because GetDueNs never lets a later chunk fall due
    // before an earlier one.
    if (flow.chunks.empty() || flow.chunks.front().dueNs > nowNs)
        return false;
    const CChunk& chunk = flow.chunks.front();
    return bucket.GetAllowance(nowNs) >=
           bucket.GetWorthwhileBytes(chunk.bytes.size() - chunk.sentBytes);
}

short CRelayConnection::GetWantedEvents(int side, const CFlowSettings& settings,
                                        int64_t nowNs) const
{
    short events = 0;
    // heldBytes covers both directions together. At the cap the relay stops reading, the kernel's
    // receive buffer fills and TCP slows the sender down.
    if (!flows[side].isReadEnded && heldBytes < settings.maxHeldBytes)
        events |= POLLIN;
    // Flows and buckets are indexed by the side the data was read from, so what this side is to be
    // sent lies in the other side's flow.
    const int inbound = 1 - side;
    if (IsWriteReady(flows[inbound], settings.buckets[inbound], nowNs))
        events |= POLLOUT;
    return events;
}

int64_t CRelayConnection::GetNextTimeNs(const CFlowSettings& settings, int64_t nowNs) const
{
    int64_t nextNs = std::numeric_limits<int64_t>::max();
    for (int index = 0; index < 2; ++index)
    {
        const CFlow& flow = flows[index];
        if (flow.chunks.empty())
            continue;
        const CChunk& chunk = flow.chunks.front();
        if (chunk.dueNs > nowNs)
        {
            nextNs = std::min(nextNs, chunk.dueNs);
            continue;
        }
        const CTokenBucket& bucket = settings.buckets[index];
        const size_t wanted = bucket.GetWorthwhileBytes(chunk.bytes.size() - chunk.sentBytes);
        nextNs = std::min(nextNs, bucket.GetReadyNs(wanted, nowNs));
    }
    return nextNs;
}

int64_t CRelayConnection::GetDueNs(CFlowSettings& settings, int flowIndex, int64_t nowNs)
{
    int64_t dueNs = nowNs + settings.delayNs;
    if (settings.jitterNs > 0)
        dueNs += std::uniform_int_distribution<int64_t>(0, settings.jitterNs)(settings.random);
    // Jitter never reorders a direction's data: a chunk is due no earlier than the one before.
    dueNs = std::max(dueNs, flows[flowIndex].lastDueNs);
    // Kept for the next chunk. If one chunk is due at 140 ms and the next works out at 110 ms, the
    // next is moved to 140 ms as well.
    flows[flowIndex].lastDueNs = dueNs;
    return dueNs;
}

bool CRelayConnection::ReadFrom(int side, CFlowSettings& settings, int64_t nowNs)
{
    CFlow& flow = flows[side];
    if (flow.isReadEnded || heldBytes >= settings.maxHeldBytes)
        return true;
    CChunk chunk;
    // The check above leaves room for at least one byte. That matters because a recv into an empty
    // buffer returns 0, which would be taken for the end of the stream.
    chunk.bytes.resize(std::min(kReadChunkBytes, settings.maxHeldBytes - heldBytes));
    const ssize_t got = recv(sockets[side], chunk.bytes.data(), chunk.bytes.size(), 0);
    if (got < 0)
        return IsRetryLater(errno);
    if (got == 0)
    {
        flow.isReadEnded = true;
        // With nothing held, no write would follow to pass the end on, so it is tried here too.
        ShutWhenDrained(side);
        return true;
    }
    chunk.bytes.resize(static_cast<size_t>(got));
    chunk.dueNs = GetDueNs(settings, side, nowNs);
    flow.chunks.push_back(std::move(chunk));
    heldBytes += static_cast<size_t>(got);
    settings.stats->heldBytes += static_cast<uint64_t>(got);
    // The peak is that of the fullest single connection, while stats->heldBytes is the sum over
    // all of them.
    RaisePeak(settings.stats->heldBytesPeak, heldBytes);
    return true;
}

bool CRelayConnection::WriteTo(int side, CFlowSettings& settings, int64_t nowNs)
{
    const int flowIndex = 1 - side;
    CFlow& flow = flows[flowIndex];
    CTokenBucket& bucket = settings.buckets[flowIndex];
    // Ends when the front chunk is not yet due, the budget is below the worthwhile size, the queue
    // is empty or the socket takes no more.
    while (IsWriteReady(flow, bucket, nowNs))
    {
        CChunk& chunk = flow.chunks.front();
        const size_t size = std::min(chunk.bytes.size() - chunk.sentBytes,
                                     bucket.GetAllowance(nowNs));
        const ssize_t sent = send(sockets[side], chunk.bytes.data() + chunk.sentBytes, size,
                                  MSG_NOSIGNAL);
        if (sent < 0)
            return IsRetryLater(errno);
        const size_t sentBytes = static_cast<size_t>(sent);
        bucket.Spend(sentBytes, nowNs);
        settings.stats->bytesForwarded[flowIndex] += sentBytes;
        settings.stats->bytesSinceThrottle[flowIndex] += sentBytes;
        settings.stats->heldBytes -= sentBytes;
        heldBytes -= sentBytes;
        // After a partial send the chunk stays in front and the next send continues from
        // sentBytes.
        chunk.sentBytes += sentBytes;
        if (chunk.sentBytes == chunk.bytes.size())
            flow.chunks.pop_front();
    }
    ShutWhenDrained(flowIndex);
    return true;
}

void CRelayConnection::ShutWhenDrained(int flowIndex)
{
    CFlow& flow = flows[flowIndex];
    if (!flow.isReadEnded || !flow.chunks.empty() || flow.isShut)
        return;
    // The sender finished and all it sent was delivered: pass its end of stream on.
    shutdown(sockets[1 - flowIndex], SHUT_WR);
    flow.isShut = true;
}

} // namespace Corvex::NetFaultRelay
