// What a stretch of work cost the thread that ran it, read before and after: its processor time,
// its page faults (minor: a page first touched or mapped again; major: read from disk) and, where
// the processor's counters are open to the program, its instructions. For benchmark programs that
// measure work whose cost is the calling thread's, such as an editor opened on a host's UI thread.
#pragma once

#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace BenchSupport
{

// One reading, or the difference of two.
struct CThreadCost
{
    double cpuSeconds = 0.0;
    // The process's processor time, every thread's.
    double processCpuSeconds = 0.0;
    long minorFaults = 0;
    long majorFaults = 0;
    // Negative when the counter is not available (a virtual machine without them, a paranoid
    // kernel setting).
    long long instructions = -1;

    // A zero cost, instructions included when they are counted.
    [[nodiscard]] static CThreadCost Zero()
    {
        CThreadCost cost;
        cost.instructions = 0;
        return cost;
    }

    [[nodiscard]] CThreadCost operator-(const CThreadCost& earlier) const
    {
        CThreadCost cost;
        cost.cpuSeconds = cpuSeconds - earlier.cpuSeconds;
        cost.processCpuSeconds = processCpuSeconds - earlier.processCpuSeconds;
        cost.minorFaults = minorFaults - earlier.minorFaults;
        cost.majorFaults = majorFaults - earlier.majorFaults;
        cost.instructions = instructions >= 0 && earlier.instructions >= 0
                                ? instructions - earlier.instructions
                                : -1;
        return cost;
    }

    CThreadCost& operator+=(const CThreadCost& more)
    {
        cpuSeconds += more.cpuSeconds;
        processCpuSeconds += more.processCpuSeconds;
        minorFaults += more.minorFaults;
        majorFaults += more.majorFaults;
        if (instructions >= 0 && more.instructions >= 0)
            instructions += more.instructions;
        return *this;
    }

    // One line of text, read back by Parse: how a child process hands its figures over.
    void Print(std::FILE* out, const char* tag) const
    {
        std::fprintf(out, "%s %.9f %.9f %ld %ld %lld\n", tag, cpuSeconds, processCpuSeconds,
                     minorFaults, majorFaults, instructions);
    }
    // False when line is not one of Print's with that tag.
    [[nodiscard]] bool Parse(const char* line, const char* tag)
    {
        const std::size_t tagLength = std::strlen(tag);
        if (std::strncmp(line, tag, tagLength) != 0 || line[tagLength] != ' ')
            return false;
        return std::sscanf(line + tagLength, "%lf %lf %ld %ld %lld", &cpuSeconds,
                           &processCpuSeconds, &minorFaults, &majorFaults, &instructions) == 5;
    }
};

// Reads the calling thread's costs; made and read on the same thread.
class CThreadCounters
{
public:
    CThreadCounters()
    {
        perf_event_attr attributes{};
        attributes.type = PERF_TYPE_HARDWARE;
        attributes.size = sizeof(attributes);
        attributes.config = PERF_COUNT_HW_INSTRUCTIONS;
        attributes.exclude_kernel = 1;
        attributes.exclude_hv = 1;
        // This thread only, on any processor.
        instructionsCounter =
            static_cast<int>(syscall(SYS_perf_event_open, &attributes, 0, -1, -1, 0));
    }
    CThreadCounters(const CThreadCounters&) = delete;
    CThreadCounters& operator=(const CThreadCounters&) = delete;
    ~CThreadCounters()
    {
        if (instructionsCounter >= 0)
            close(instructionsCounter);
    }

    [[nodiscard]] CThreadCost Read() const
    {
        CThreadCost cost;
        cost.cpuSeconds = ReadClock(CLOCK_THREAD_CPUTIME_ID);
        cost.processCpuSeconds = ReadClock(CLOCK_PROCESS_CPUTIME_ID);
        rusage usage{};
        if (getrusage(RUSAGE_THREAD, &usage) == 0)
        {
            cost.minorFaults = usage.ru_minflt;
            cost.majorFaults = usage.ru_majflt;
        }
        long long count = 0;
        if (instructionsCounter >= 0 &&
            read(instructionsCounter, &count, sizeof(count)) == sizeof(count))
            cost.instructions = count;
        return cost;
    }

private:
    static double ReadClock(clockid_t clock)
    {
        timespec now{};
        clock_gettime(clock, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
    }

    int instructionsCounter = -1;
};

} // namespace BenchSupport
