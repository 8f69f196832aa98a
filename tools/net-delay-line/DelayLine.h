// The delay line's loop: reads the packets each TUN device's host sends, holds them in their
// direction and writes each to the other device when it is due, until the run's end.
#pragma once

#include "tools/net-delay-line/ConnectionOpenings.h"
#include "tools/net-delay-line/DelayLineOptions.h"
#include "tools/net-delay-line/LinkDirection.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace Corvex::NetDelayLine
{

// Owns neither descriptor; one thread.
class CDelayLine
{
public:
    CDelayLine(const CDelayLineOptions& options, int tunA, int tunB);

    // Runs for the options' seconds, or until signalDescriptor (a signalfd, or -1) reads; each
    // connection opened through the line goes to out as it passes.
    void Run(int signalDescriptor, std::FILE* out);

    // Each direction's packets and bytes, drops and connections opened.
    void PrintCounters(std::FILE* out) const;

private:
    struct CDirection
    {
        const char* name;
        int from;
        int to;
        CLinkDirection link;
        CConnectionOpenings openings;
        uint64_t delivered = 0;
        // Due packets the receiving device refused (down, or its queue full).
        uint64_t writeFailures = 0;
    };

    void ReadArrivals(CDirection& direction, int64_t nowNs, std::FILE* out);
    void WriteDue(CDirection& direction, int64_t nowNs);
    void ApplyRates(int64_t nowNs);
    void ApplyDelaySteps(int64_t nowNs);
    // Cuts both directions while an outage holds.
    void ApplyOutages(int64_t nowNs);
    [[nodiscard]] int64_t GetNextWakeNs(int64_t endNs) const;

    const CDelayLineOptions& options;
    CDirection aToB;
    CDirection bToA;
    size_t nextRate = 0;
    size_t nextDelayStep = 0;
    int64_t startNs = 0;
    std::vector<uint8_t> packet;
};

} // namespace Corvex::NetDelayLine
