// The watch library's life in a process: set-up at load, the report and the strict exit status
// at exit, and the C entry points that RTWatch.h looks up.
//
// Environment: RT_WATCH_STRICT=1 ends a process that recorded anything with status
// kViolationsExitStatus after its report; RT_WATCH_REPORT=PATH writes the full report to PATH
// ("%p" in it becomes the process id) and only the summary line to stderr.
#include "tools/rt-watch/AllocationHooks.h"
#include "tools/rt-watch/Hooks.h"
#include "tools/rt-watch/Report.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Corvex::RTWatch
{
namespace
{
// The exit status of a strict run that recorded violations.
constexpr int kViolationsExitStatus = 86;
constexpr size_t kMaxPathBytes = 4096;

bool isStrict = false;
// The report file's path with the process id put in; empty for stderr.
char reportPath[kMaxPathBytes] = {};
char reportPattern[kMaxPathBytes] = {};
// A child made by fork without exec reports only when it marks spans itself.
bool isForkedChild = false;

// The report path for this process: "%p" replaced by its id.
void MakeReportPath() noexcept
{
    reportPath[0] = '\0';
    const char* marker = std::strstr(reportPattern, "%p");
    if (marker == nullptr)
    {
        std::snprintf(reportPath, sizeof(reportPath), "%s", reportPattern);
        return;
    }
    std::snprintf(reportPath, sizeof(reportPath), "%.*s%d%s",
                  static_cast<int>(marker - reportPattern), reportPattern,
                  static_cast<int>(getpid()), marker + 2);
}

void ForgetParentRecordings() noexcept
{
    isForkedChild = true;
    ResetRecorder();
    MakeReportPath();
}

// Writes the full report to the report file, or to stderr when there is none or it cannot be
// opened; with a file, stderr still gets the summary line. Returns the total of violations.
uint64_t ReportAtExit() noexcept
{
    if (reportPath[0] == '\0')
        return WriteWatchReport(STDERR_FILENO, true);
    const int fd = ::open(reportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
    {
        std::fprintf(stderr, "rt-watch: cannot write the report file %s\n", reportPath);
        return WriteWatchReport(STDERR_FILENO, true);
    }
    const uint64_t total = WriteWatchReport(fd, true);
    ::close(fd);
    WriteWatchReport(STDERR_FILENO, false);
    std::fprintf(stderr, "rt-watch: report in %s\n", reportPath);
    return total;
}

__attribute__((constructor)) void StartWatch() noexcept
{
    CGuard guard;
    PrepareLeakChecking();
    PrepareRecorder();
    const char* strict = std::getenv("RT_WATCH_STRICT");
    isStrict = strict != nullptr && std::strcmp(strict, "1") == 0;
    if (const char* report = std::getenv("RT_WATCH_REPORT"))
        std::snprintf(reportPattern, sizeof(reportPattern), "%s", report);
    MakeReportPath();
    pthread_atfork(nullptr, nullptr, ForgetParentRecordings);
}

__attribute__((destructor)) void FinishWatch() noexcept
{
    CGuard guard;
    if (isForkedChild && GetSpanCount() == 0 && GetRecordedCount(kAllKinds) == 0)
        return;
    const uint64_t total = ReportAtExit();
    if (!isStrict || total == 0)
        return;
    std::fprintf(stderr, "rt-watch: strict: exit status %d for %llu violations\n",
                 kViolationsExitStatus, static_cast<unsigned long long>(total));
    std::fflush(nullptr);
    _exit(kViolationsExitStatus);
}
} // namespace
} // namespace Corvex::RTWatch

using namespace Corvex::RTWatch;

// The address sanitizer asks for its defaults when it starts: the watch stands before it in the
// list of libraries, which it otherwise refuses.
RTWATCH_EXPORT const char* __asan_default_options() noexcept
{
    return "verify_asan_link_order=0";
}

RTWATCH_EXPORT void corvex_rt_watch_begin() noexcept
{
    OpenSpan();
}

RTWATCH_EXPORT void corvex_rt_watch_end() noexcept
{
    CloseSpan();
}

RTWATCH_EXPORT uint64_t corvex_rt_watch_count(int kind) noexcept
{
    return GetRecordedCount(kind);
}

RTWATCH_EXPORT uint64_t corvex_rt_watch_wakes(int wake) noexcept
{
    return GetRecordedWakes(wake);
}

RTWATCH_EXPORT uint64_t corvex_rt_watch_report(int fd) noexcept
{
    return WriteWatchReport(fd, true);
}

RTWATCH_EXPORT void corvex_rt_watch_reset() noexcept
{
    ResetRecorder();
}
