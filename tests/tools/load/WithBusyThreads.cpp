// Runs a command while busy threads keep every core loaded, as the other plug-ins and tracks of a
// busy host do: the tests labelled "load" rerun the network and mixer tests under it.
//
//   with-busy-threads [--threads N] COMMAND [ARGUMENT...]
//
// N defaults to twice the cores this process may run on. The exit status is the command's (128
// plus the signal's number when a signal ended it; 127 when it could not be started). The busy
// threads live in this process and the command is killed when this process dies, so that a test
// stopped at its timeout leaves nothing spinning behind it.
#include <sched.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Busy threads per core by default: more runnable threads than cores, so that every thread of
// the command waits its turn now and then.
constexpr int kThreadsPerCore = 2;
// Work between two looks at the stop flag: short against a scheduler's slice.
constexpr int kSpinsPerCheck = 1 << 16;
constexpr int kNotStartedStatus = 127;
constexpr int kSignalStatusBase = 128;

std::atomic<bool> isStopping{false};

int CountUsableCores()
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof(cores), &cores) != 0)
        return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    return std::max(1, CPU_COUNT(&cores));
}

// Integer work that the compiler cannot drop, until the stop flag is raised.
void Spin()
{
    volatile uint64_t sink = 0;
    uint64_t value = 1;
    while (!isStopping.load(std::memory_order_relaxed))
    {
        for (int index = 0; index < kSpinsPerCheck; ++index)
            value = value * 6364136223846793005ULL + 1442695040888963407ULL;
        sink = value;
    }
    static_cast<void>(sink);
}

void PrintUsage()
{
    std::fprintf(stderr, "usage: with-busy-threads [--threads N] COMMAND [ARGUMENT...]\n");
}

// Starts the command in a child that dies with this process; -1 when fork failed.
pid_t StartCommand(char** command)
{
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child != 0)
        return child;
    // Set before the exec and checked after it is set: a parent already gone is not seen again.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)
        _exit(kNotStartedStatus);
    execvp(command[0], command);
    std::fprintf(stderr, "with-busy-threads: cannot run %s: %s\n", command[0],
                 std::strerror(errno));
    _exit(kNotStartedStatus);
}

} // namespace

int main(int argc, char** argv)
{
    int first = 1;
    int threadsCount = kThreadsPerCore * CountUsableCores();
    if (argc > 2 && std::strcmp(argv[1], "--threads") == 0)
    {
        char* end = nullptr;
        const long count = std::strtol(argv[2], &end, 10);
        if (end == argv[2] || *end != '\0' || count < 0 || count > 4096)
        {
            std::fprintf(stderr, "with-busy-threads: --threads %s is not a count of 0 to 4096\n",
                         argv[2]);
            return 2;
        }
        threadsCount = static_cast<int>(count);
        first = 3;
    }
    if (first >= argc)
    {
        PrintUsage();
        return 2;
    }
    // The child is forked before any thread exists: it runs nothing but its exec.
    const pid_t child = StartCommand(argv + first);
    if (child < 0)
    {
        std::fprintf(stderr, "with-busy-threads: fork failed: %s\n", std::strerror(errno));
        return kNotStartedStatus;
    }
    std::fprintf(stderr, "with-busy-threads: %d busy threads on %d cores while %s runs\n",
                 threadsCount, CountUsableCores(), argv[first]);
    std::vector<std::thread> threads;
    threads.reserve(static_cast<size_t>(threadsCount));
    for (int index = 0; index < threadsCount; ++index)
        threads.emplace_back(Spin);
    int status = 0;
    pid_t waited = -1;
    do
        waited = waitpid(child, &status, 0);
    while (waited < 0 && errno == EINTR);
    const int waitError = errno;
    isStopping.store(true);
    for (std::thread& thread : threads)
        thread.join();
    if (waited < 0)
    {
        std::fprintf(stderr, "with-busy-threads: lost the command: %s\n",
                     std::strerror(waitError));
        return kNotStartedStatus;
    }
    if (WIFSIGNALED(status))
        return kSignalStatusBase + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : kNotStartedStatus;
}
