// The offline host's editor command run as a child on a test's X server, its output read as it
// comes; killed with the object when still running.
#pragma once

#include "tests/Platform/X11/X11TestSupport.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace MirrenExt::VST3Plugin::Testing
{

using Platform::X11::Testing::kServerWaitMs;

// The host run as a child on the test's display, its output read as it comes.
class CEditorHostRun
{
public:
    // home (if not empty) is the host's HOME, where the plug-in keeps its settings.
    CEditorHostRun(const std::string& display, const std::string& bundle,
                   const std::vector<std::string>& options, const std::string& home = "")
    {
        int ends[2];
        if (pipe(ends) != 0)
            return;
        pid = fork();
        if (pid == 0)
        {
            dup2(ends[1], STDOUT_FILENO);
            dup2(ends[1], STDERR_FILENO);
            close(ends[0]);
            close(ends[1]);
            setenv("DISPLAY", display.c_str(), 1);
            if (!home.empty())
            {
                setenv("HOME", home.c_str(), 1);
                setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
            }
            std::vector<char*> arguments;
            std::vector<std::string> texts = {CORVEX_VST3_HOST, bundle, "editor"};
            texts.insert(texts.end(), options.begin(), options.end());
            for (std::string& text : texts)
                arguments.push_back(text.data());
            arguments.push_back(nullptr);
            execv(CORVEX_VST3_HOST, arguments.data());
            _exit(127);
        }
        close(ends[1]);
        output = ends[0];
    }
    CEditorHostRun(const CEditorHostRun&) = delete;
    CEditorHostRun& operator=(const CEditorHostRun&) = delete;
    ~CEditorHostRun()
    {
        if (pid > 0)
        {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (output >= 0)
            close(output);
    }

    // Reads until the output holds text from position from on (true) or the host ends or the
    // wait runs out (false).
    bool WaitForText(const std::string& text, size_t from = 0)
    {
        const auto end =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kServerWaitMs);
        while (text.empty() || log.find(text, from) == std::string::npos)
        {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  end - std::chrono::steady_clock::now())
                                  .count();
            pollfd polled{output, POLLIN, 0};
            char buffer[256];
            if (left <= 0 || poll(&polled, 1, static_cast<int>(left)) <= 0)
                return false;
            const ssize_t count = read(output, buffer, sizeof(buffer));
            if (count <= 0)
                return false;
            log.append(buffer, static_cast<size_t>(count));
        }
        return true;
    }
    // The host's exit status once it ended (the rest of its output read), -1 when it did not end
    // in time.
    int Finish()
    {
        WaitForText("");
        const auto end =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kServerWaitMs);
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0)
        {
            if (std::chrono::steady_clock::now() > end)
                return -1;
            usleep(10'000);
        }
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string log;

private:
    pid_t pid = -1;
    int output = -1;
};

} // namespace MirrenExt::VST3Plugin::Testing
