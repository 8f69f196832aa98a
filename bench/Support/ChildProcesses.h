// For benchmark programs whose measures each need a fresh process: running a program and taking
// what it printed, and an Xvfb server of the program's own for children that open windows.
#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace BenchSupport
{

// Runs the program with its arguments (the first is its name) and returns the lines it printed on
// its standard output; lines is left empty when it could not start. Its standard error stays the
// caller's. Returns whether it ended with 0.
inline bool RunAndRead(const std::vector<std::string>& arguments, std::vector<std::string>& lines)
{
    lines.clear();
    int ends[2];
    if (arguments.empty() || pipe(ends) != 0)
        return false;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0)
    {
        close(ends[0]);
        dup2(ends[1], STDOUT_FILENO);
        close(ends[1]);
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(ends[1]);
    if (child < 0)
    {
        close(ends[0]);
        return false;
    }
    std::string text;
    char buffer[4096];
    for (ssize_t got = 0; (got = read(ends[0], buffer, sizeof(buffer))) != 0;)
    {
        if (got > 0)
            text.append(buffer, static_cast<std::size_t>(got));
        else if (errno != EINTR)
            break;
    }
    close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    for (std::size_t start = 0; start < text.size();)
    {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos
                                                                    : end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// An Xvfb server of the program's own: a free display found by the server itself, no TCP, ended
// with the program however it ends.
class CXvfbServer
{
public:
    CXvfbServer() = default;
    CXvfbServer(const CXvfbServer&) = delete;
    CXvfbServer& operator=(const CXvfbServer&) = delete;
    ~CXvfbServer()
    {
        if (pid <= 0)
            return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }

    // Starts the server with a screen of that size (WIDTHxHEIGHTxDEPTH) and names it in DISPLAY;
    // false when it did not come up.
    bool Start(const char* screen)
    {
        int ends[2];
        if (pipe(ends) != 0)
            return false;
        std::fflush(nullptr);
        pid = fork();
        if (pid == 0)
        {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(ends[0]);
            const std::string descriptor = std::to_string(ends[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", descriptor.c_str(), "-nolisten", "tcp", "-screen",
                   "0", screen, "-nocursor", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ends[1]);
        std::string number;
        char digit = 0;
        while (pid > 0 && read(ends[0], &digit, 1) == 1 && digit != '\n')
            number += digit;
        close(ends[0]);
        if (number.empty())
            return false;
        setenv("DISPLAY", (":" + number).c_str(), 1);
        return true;
    }

private:
    pid_t pid = -1;
};

} // namespace BenchSupport
