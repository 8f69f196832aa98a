// Running a shell command for a script: posix_spawn (the host process has many threads, so no
// fork with its copies of locked allocators), a process group of its own so that a time limit
// ends everything the command started, and nothing of ours leaking into it.
#include "Mirren/AngelScriptEngine/SystemCommand.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Mirren::AngelScriptEngine
{
namespace
{

constexpr size_t kReadChunkBytes = 1024;
// Without a descriptor to wait on for the child (pidfd_open refused), the wait polls this often.
constexpr int kChildPollMs = 10;

using Clock = std::chrono::steady_clock;

class CFileActions
{
public:
    CFileActions() { isValid = posix_spawn_file_actions_init(&actions) == 0; }
    ~CFileActions()
    {
        if (isValid)
            posix_spawn_file_actions_destroy(&actions);
    }
    CFileActions(const CFileActions&) = delete;
    CFileActions& operator=(const CFileActions&) = delete;

    // stdin from /dev/null; stdout and stderr into outputFd, or /dev/null when it is -1; every
    // other descriptor closed in the child.
    bool Prepare(int outputFd)
    {
        if (!isValid)
            return false;
        if (posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0) != 0)
            return false;
        for (int target = 1; target <= 2; ++target)
        {
            const int r = outputFd >= 0
                              ? posix_spawn_file_actions_adddup2(&actions, outputFd, target)
                              : posix_spawn_file_actions_addopen(&actions, target, "/dev/null",
                                                                 O_WRONLY, 0);
            if (r != 0)
                return false;
        }
        return posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0;
    }

    posix_spawn_file_actions_t* Get() { return &actions; }

private:
    posix_spawn_file_actions_t actions;
    bool isValid = false;
};

class CSpawnAttributes
{
public:
    CSpawnAttributes() { isValid = posix_spawnattr_init(&attributes) == 0; }
    ~CSpawnAttributes()
    {
        if (isValid)
            posix_spawnattr_destroy(&attributes);
    }
    CSpawnAttributes(const CSpawnAttributes&) = delete;
    CSpawnAttributes& operator=(const CSpawnAttributes&) = delete;

    // A new process group led by the shell; every signal unblocked and at its default action,
    // whatever the host did to its own threads.
    bool Prepare()
    {
        if (!isValid)
            return false;
        sigset_t none;
        sigset_t all;
        sigemptyset(&none);
        sigfillset(&all);
        const short flags = POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
        return posix_spawnattr_setflags(&attributes, flags) == 0
               && posix_spawnattr_setpgroup(&attributes, 0) == 0
               && posix_spawnattr_setsigmask(&attributes, &none) == 0
               && posix_spawnattr_setsigdefault(&attributes, &all) == 0;
    }

    posix_spawnattr_t* Get() { return &attributes; }

private:
    posix_spawnattr_t attributes;
    bool isValid = false;
};

class CDeadline
{
public:
    explicit CDeadline(int64_t timeoutMs)
        : hasLimit(timeoutMs >= 0), end(Clock::now() + std::chrono::milliseconds(timeoutMs))
    {
    }

    // Milliseconds left for poll: -1 without a limit, 0 once passed.
    [[nodiscard]] int PollMs() const
    {
        if (!hasLimit)
            return -1;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        if (left.count() <= 0)
            return 0;
        return left.count() > 1000000 ? 1000000 : static_cast<int>(left.count());
    }

    [[nodiscard]] bool HasPassed() const { return hasLimit && Clock::now() >= end; }

private:
    bool hasLimit;
    Clock::time_point end;
};

int ExitResult(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return 0;
}

// Reads the pipe until the command closes it; false when the deadline passed first.
bool ReadOutput(int readFd, std::string& output, const CDeadline& deadline)
{
    char buffer[kReadChunkBytes];
    for (;;)
    {
        pollfd entry{readFd, POLLIN, 0};
        const int ready = poll(&entry, 1, deadline.PollMs());
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0)
            return false;
        if (ready < 0)
            return true;
        const ssize_t got = read(readFd, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return true;
        output.append(buffer, static_cast<size_t>(got));
    }
}

// Waits for the shell's end; false when the deadline passed first.
bool WaitForExit(pid_t pid, int& status, const CDeadline& deadline)
{
    const int pidFd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    for (;;)
    {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR))
            break;
        if (deadline.HasPassed())
        {
            if (pidFd >= 0)
                close(pidFd);
            return false;
        }
        const int waitMs = deadline.PollMs();
        if (pidFd >= 0)
        {
            pollfd entry{pidFd, POLLIN, 0};
            poll(&entry, 1, waitMs);
        }
        else
        {
            poll(nullptr, 0, waitMs < 0 || waitMs > kChildPollMs ? kChildPollMs : waitMs);
        }
    }
    if (pidFd >= 0)
        close(pidFd);
    return true;
}

} // namespace

int RunSystemCommand(const char* command, std::string* output, int64_t timeoutMs)
{
    if (output != nullptr)
        output->clear();
    int pipeFds[2] = {-1, -1};
    if (output != nullptr && pipe2(pipeFds, O_CLOEXEC) != 0)
        return errno;

    CFileActions actions;
    CSpawnAttributes attributes;
    int result = 0;
    pid_t pid = -1;
    if (!actions.Prepare(pipeFds[1]) || !attributes.Prepare())
    {
        result = ENOMEM;
    }
    else
    {
        const char* text = command != nullptr ? command : "";
        char* const argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"),
                              const_cast<char*>(text), nullptr};
        result = posix_spawn(&pid, "/bin/sh", actions.Get(), attributes.Get(), argv, environ);
    }
    if (pipeFds[1] >= 0)
        close(pipeFds[1]);
    if (result != 0)
    {
        if (pipeFds[0] >= 0)
            close(pipeFds[0]);
        return result;
    }

    const CDeadline deadline(timeoutMs);
    bool inTime = true;
    if (output != nullptr)
    {
        inTime = ReadOutput(pipeFds[0], *output, deadline);
        close(pipeFds[0]);
    }
    int status = 0;
    if (inTime)
        inTime = WaitForExit(pid, status, deadline);
    if (!inTime)
    {
        // Everything the command started shares the shell's group and goes with it.
        kill(-pid, SIGKILL);
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
        {
        }
    }
    return ExitResult(status);
}

} // namespace Mirren::AngelScriptEngine
