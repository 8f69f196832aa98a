// The watch's report, built as text and written in one go.
#include "tools/rt-watch/Report.h"

#include "tools/rt-watch/Recorder.h"
#include "tools/rt-watch/Symbolizer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

namespace Corvex::RTWatch
{
namespace
{
// Turns the recorder's counters and site table into text and writes it to a file descriptor.
// WriteWatchReport joins the summary, the counts and, when asked, the call sites; Sites takes the
// ready slots in the order ReadySites gives them and has their frames named in one SymbolizeFrames
// call. The text is complete before WriteAll sends it, so a failure while building writes nothing.
// The counters are read one at a time, so the figures may disagree slightly while other threads
// still record.
constexpr const char* kKindNames[] = {"allocation",     "free",       "lock wait", "condition wait",
                                      "semaphore wait", "futex wait", "sleep",     "I/O"};
constexpr const char* kWakeNames[] = {"semaphore post", "condition signal", "event write",
                                      "futex wake"};
// These check the number of names, not their order, which has to follow the enumerators by hand.
static_assert(std::size(kKindNames) == static_cast<size_t>(EKind::Count));
static_assert(std::size(kWakeNames) == static_cast<size_t>(EWake::Count));

std::string Counted(uint64_t count, const char* singular, const char* plural)
{
    return std::to_string(count) + " " + (count == 1 ? singular : plural);
}

std::string Summary(uint64_t total)
{
    uint64_t wakes = 0;
    for (int wake = 0; wake < static_cast<int>(EWake::Count); ++wake)
        wakes += GetRecordedWakes(wake);
    return "rt-watch: " + Counted(total, "violation", "violations") + " in " +
           Counted(GetSpanCount(), "watched span", "watched spans") + " on " +
           Counted(GetMarkingThreadCount(), "thread", "threads") + "; " +
           Counted(wakes, "allowed wake", "allowed wakes") + "\n";
}

std::string Counts()
{
    std::string text = "rt-watch: by kind:";
    for (int kind = 0; kind < static_cast<int>(EKind::Count); ++kind)
        text += std::string(kind == 0 ? " " : ", ") + kKindNames[kind] + " " +
                std::to_string(GetRecordedCount(kind));
    text += "\nrt-watch: allowed wakes:";
    for (int wake = 0; wake < static_cast<int>(EWake::Count); ++wake)
        text += std::string(wake == 0 ? " " : ", ") + kWakeNames[wake] + " " +
                std::to_string(GetRecordedWakes(wake));
    text += "\n";
    // These recordings are in the counts above, so the listed sites can add up to less than the
    // total.
    if (const uint64_t dropped = GetDroppedSiteCount())
        text += "rt-watch: " + Counted(dropped, "recording", "recordings") +
                " beyond the table of call sites, counted but not listed\n";
    return text;
}

std::vector<const CSite*> ReadySites()
{
    std::vector<const CSite*> ready;
    const CSite* sites = GetSites();
    for (int index = 0; index < kMaxSites; ++index)
    {
        // Skips free slots and those whose fields a thread is still filling in.
        if (sites[index].isReady.load(std::memory_order_acquire))
            ready.push_back(&sites[index]);
    }
    // Busiest site first; equal counts keep their table order.
    std::stable_sort(ready.begin(), ready.end(),
                     [](const CSite* left, const CSite* right)
                     {
                         return left->count.load(std::memory_order_relaxed) >
                                right->count.load(std::memory_order_relaxed);
                     });
    return ready;
}

std::string Sites()
{
    const std::vector<const CSite*> sites = ReadySites();
    std::vector<void*> frames;
    // Flattened so that one call names them all; the loop below walks the names in the same order.
    // With sites of 3 and 2 frames, names 0 to 2 go to the first and 3 and 4 to the second.
    for (const CSite* site : sites)
        frames.insert(frames.end(), site->frames, site->frames + site->frameCount);
    const std::vector<std::string> names = SymbolizeFrames(frames);
    std::string text;
    size_t name = 0;
    for (size_t index = 0; index < sites.size(); ++index)
    {
        const CSite& site = *sites[index];
        text += "rt-watch: call site " + std::to_string(index + 1) + " of " +
                std::to_string(sites.size()) + ": " + site.call + " (" +
                kKindNames[static_cast<int>(site.kind)] + "), " +
                Counted(site.count.load(std::memory_order_relaxed), "time", "times") + "\n";
        for (int frame = 0; frame < site.frameCount; ++frame)
            text += "    #" + std::to_string(frame) + " " + names[name++] + "\n";
    }
    return text;
}

void WriteAll(int fd, const std::string& text)
{
    size_t written = 0;
    while (written < text.size())
    {
        const ssize_t count = write(fd, text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        // Other errors drop the rest of the text.
        if (count <= 0)
            return;
        // A short write goes on where it stopped: after 60 of 100 bytes the next call offers the
        // last 40.
        written += static_cast<size_t>(count);
    }
}
} // namespace

uint64_t WriteWatchReport(int fd, bool withSites) noexcept
{
    // Building the report allocates, reads and writes; the guard keeps that out of the counts.
    CGuard guard;
    // Read before the text is built, so it is returned even when building fails.
    const uint64_t total = GetRecordedCount(kAllKinds);
    // The report is the watch's last word: an allocation failure while building it leaves it out.
    try
    {
        std::string text = Summary(total);
        if (GetSpanCount() > 0 || total > 0)
            text += Counts();
        if (withSites)
            text += Sites();
        WriteAll(fd, text);
    }
    catch (...)
    {
    }
    return total;
}

} // namespace Corvex::RTWatch
