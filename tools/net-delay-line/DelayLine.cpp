// The delay line's loop: one poll on both devices and the signals, woken when the next packet
// is due, so that a packet leaves within the scheduler's wake-up of its time.
#include "tools/net-delay-line/DelayLine.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace Corvex::NetDelayLine
{

namespace
{

constexpr int64_t kNanosecondsPerSecond = 1'000'000'000;
constexpr int64_t kNanosecondsPerMillisecond = 1'000'000;
// Bigger than any packet a TUN device hands over at its largest MTU.
constexpr size_t kMaxPacketBytes = 65536;
// Packets read from one device per turn, so that a flood one way never starves the other.
constexpr int kMaxReadsPerTurn = 64;

int64_t GetNowNs()
{
    // The monotonic clock does not jump when the wall clock is set, so due times and the run's
    // length hold.
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The seconds are widened before the product, which would overflow a 32-bit time_t.
    return int64_t{now.tv_sec} * kNanosecondsPerSecond + now.tv_nsec;
}

} // namespace

// The options are kept by reference, so the caller's object must outlive this one. The directions
// mirror each other's descriptors, and their seeds differ by one so that they do not start from
// the same seed.
CDelayLine::CDelayLine(const CDelayLineOptions& options, int tunA, int tunB)
    : options(options),
      aToB{"a->b", tunA, tunB, CLinkDirection(options.aToB, options.seed), {}},
      bToA{"b->a", tunB, tunA, CLinkDirection(options.bToA, options.seed + 1), {}}
{
    packet.reserve(kMaxPacketBytes);
}

// Relies on options.rates being sorted by time, as only the step at nextRate is looked at. When
// several steps have come due since the last turn, they are applied in order and the last one
// holds.
void CDelayLine::ApplyRates(int64_t nowNs)
{
    for (; nextRate < options.rates.size() && startNs + options.rates[nextRate].atNs <= nowNs;
         ++nextRate)
    {
        aToB.link.SetRate(options.rates[nextRate].bytesPerSecond);
        bToA.link.SetRate(options.rates[nextRate].bytesPerSecond);
    }
}

// Walks its sorted list as ApplyRates does, with an index of its own; atNs counts from startNs,
// not from the clock's zero.
void CDelayLine::ApplyDelaySteps(int64_t nowNs)
{
    for (; nextDelayStep < options.delaySteps.size() &&
           startNs + options.delaySteps[nextDelayStep].atNs <= nowNs;
         ++nextDelayStep)
    {
        aToB.link.SetDelay(options.delaySteps[nextDelayStep].aToBNs);
        bToA.link.SetDelay(options.delaySteps[nextDelayStep].bToANs);
    }
}

void CDelayLine::ApplyOutages(int64_t nowNs)
{
    bool isCut = false;
    // Each outage is checked on every call, so they may overlap and come in any order. The end is
    // exclusive: one at 5 s for 200 ms cuts from 5.000 s up to, but not at, 5.200 s.
    for (const COutage& outage : options.outages)
        isCut = isCut || (nowNs >= startNs + outage.atNs &&
                          nowNs < startNs + outage.atNs + outage.lengthNs);
    aToB.link.SetCut(isCut);
    bToA.link.SetCut(isCut);
}

int64_t CDelayLine::GetNextWakeNs(int64_t endNs) const
{
    int64_t wakeNs = endNs;
    for (const CDirection* direction : {&aToB, &bToA})
    {
        // A direction with no due time leaves the wake-up as it is; with none in either, the run's
        // end bounds the wait.
        if (const std::optional<int64_t> dueNs = direction->link.GetNextDueNs())
            wakeNs = std::min(wakeNs, *dueNs);
    }
    if (nextRate < options.rates.size())
        wakeNs = std::min(wakeNs, startNs + options.rates[nextRate].atNs);
    // A poll's wake-up at each edge of an outage is not needed: a packet's arrival applies it.
    return wakeNs;
}

void CDelayLine::ReadArrivals(CDirection& direction, int64_t nowNs, std::FILE* out)
{
    // WriteDue uses the same buffer and leaves it at the size of a sent packet, so it is brought
    // back to full size before reading.
    packet.resize(kMaxPacketBytes);
    for (int reads = 0; reads < kMaxReadsPerTurn; ++reads)
    {
        const ssize_t size = read(direction.from, packet.data(), packet.size());
        // Stops at an error as well as when nothing is waiting. The descriptor has to be
        // non-blocking: otherwise the read after the last waiting packet would hold up both
        // directions.
        if (size <= 0)
            break;
        const std::span<const uint8_t> arrived(packet.data(), static_cast<size_t>(size));
        // Only what the line carries opens a connection: a handshake lost in an outage does not.
        if (!direction.link.Push(arrived, nowNs))
            continue;
        if (const std::optional<CConnectionOpening> opening = direction.openings.Take(arrived))
        {
            std::fprintf(out, "[%lld ms] connection %s: %s port %d to %s port %d\n",
                         static_cast<long long>((nowNs - startNs) / kNanosecondsPerMillisecond),
                         direction.name, opening->from.c_str(), opening->fromPort,
                         opening->to.c_str(), opening->toPort);
            // Flushed at once so that whoever follows the output through a pipe or file sees the
            // connection as it opens.
            std::fflush(out);
        }
    }
}

void CDelayLine::WriteDue(CDirection& direction, int64_t nowNs)
{
    // Sends everything due by nowNs, not just one packet, so a late wake-up catches up in one
    // turn.
    while (direction.link.PopDue(nowNs, packet))
    {
        // A short write counts as a failure too. A refused packet is counted and not tried again.
        if (write(direction.to, packet.data(), packet.size()) == static_cast<ssize_t>(packet.size()))
            ++direction.delivered;
        else
            ++direction.writeFailures;
    }
}

void CDelayLine::Run(int signalDescriptor, std::FILE* out)
{
    // Every step, outage and printed time is relative to this moment, so it is set before anything
    // else runs. The step indexes are not rewound here, so an object serves one run.
    startNs = GetNowNs();
    const int64_t endNs = startNs + options.seconds * kNanosecondsPerSecond;
    pollfd polled[3] = {{aToB.from, POLLIN, 0}, {bToA.from, POLLIN, 0}, {signalDescriptor, POLLIN, 0}};
    // Without a signal descriptor the third entry is left out of the poll, and its revents are not
    // looked at below.
    const nfds_t polledCount = signalDescriptor >= 0 ? 3 : 2;
    for (int64_t nowNs = startNs; nowNs < endNs; nowNs = GetNowNs())
    {
        ApplyRates(nowNs);
        ApplyDelaySteps(nowNs);
        // A packet may already be overdue, which would make the wait negative; ppoll rejects a
        // negative timeout with EINVAL, and that would end the run below.
        const int64_t waitNs = std::max<int64_t>(GetNextWakeNs(endNs) - nowNs, 0);
        // The nanosecond part must stay below one second: a wait of 1,500,000,000 ns becomes 1 s
        // and 500,000,000 ns.
        const timespec timeout = {static_cast<time_t>(waitNs / kNanosecondsPerSecond),
                                  static_cast<long>(waitNs % kNanosecondsPerSecond)};
        const int ready = ppoll(polled, polledCount, &timeout, nullptr);
        if (ready < 0 && errno != EINTR)
            break;
        // The signal is not read from the descriptor, only noticed. Packets still held at this
        // point are not written.
        if (polledCount == 3 && (polled[2].revents & POLLIN) != 0)
            break;
        // The wait may have been long, so the time is taken again: arrivals are stamped with it,
        // and the outage state must be current before ReadArrivals pushes them.
        nowNs = GetNowNs();
        ApplyOutages(nowNs);
        if ((polled[0].revents & POLLIN) != 0)
            ReadArrivals(aToB, nowNs, out);
        if ((polled[1].revents & POLLIN) != 0)
            ReadArrivals(bToA, nowNs, out);
        // Written after both reads, so that a packet already due on arrival can leave in the same
        // turn.
        WriteDue(aToB, nowNs);
        WriteDue(bToA, nowNs);
    }
}

void CDelayLine::PrintCounters(std::FILE* out) const
{
    for (const CDirection* direction : {&aToB, &bToA})
    {
        const CDirectionCounters& counters = direction->link.GetCounters();
        std::fprintf(out,
                     "%s: %llu packets of %llu bytes taken, %llu delivered; dropped %llu at the full "
                     "queue, %llu over the held limit, %llu refused by the device\n",
                     direction->name, static_cast<unsigned long long>(counters.packetsTaken),
                     static_cast<unsigned long long>(counters.bytesTaken),
                     static_cast<unsigned long long>(direction->delivered),
                     static_cast<unsigned long long>(counters.queueDrops),
                     static_cast<unsigned long long>(counters.heldDrops),
                     static_cast<unsigned long long>(direction->writeFailures));
        std::fprintf(out, "%s: %llu dropped while the link was cut, %llu lost at random\n",
                     direction->name, static_cast<unsigned long long>(counters.cutDrops),
                     static_cast<unsigned long long>(counters.lossDrops));
        // Both numbers cover only packets the link accepted. A connection whose SYN was carried
        // three times shows as 1 connection and 3 SYN packets.
        std::fprintf(out, "%s: %zu connections opened (%zu SYN packets)\n", direction->name,
                     direction->openings.GetConnectionCount(), direction->openings.GetSynCount());
    }
}

} // namespace Corvex::NetDelayLine
