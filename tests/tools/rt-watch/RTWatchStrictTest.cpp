// In strict mode the real-time watch ends a process that recorded a violation with its own exit
// status, after its report; a clean strict run and a run that is not strict keep theirs. The
// report goes to the file RT_WATCH_REPORT names, the summary line still to stderr.
#include "tests/tools/rt-watch/RTWatchTestSupport.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <vector>

extern char** environ;

namespace Corvex::RTWatch::Testing
{
namespace
{
// The watch's exit status for a strict run with violations.
constexpr int kViolationsExitStatus = 86;

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Runs the probe under the watch with the given RT_WATCH_STRICT (none when null), its report in
// reportPath and its stderr in logPath; returns its exit status, or -1.
int RunProbe(const char* mode, const char* strict, const std::string& reportPath,
             const std::string& logPath)
{
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable)
    {
        const std::string text = *variable;
        if (text.rfind("LD_PRELOAD=", 0) != 0 && text.rfind("RT_WATCH_", 0) != 0)
            variables.push_back(text);
    }
    variables.push_back(std::string("LD_PRELOAD=") + CORVEX_RT_WATCH_LIBRARY);
    variables.push_back("RT_WATCH_REPORT=" + reportPath);
    if (strict != nullptr)
        variables.push_back(std::string("RT_WATCH_STRICT=") + strict);
    std::vector<char*> environment;
    for (std::string& variable : variables)
        environment.push_back(variable.data());
    environment.push_back(nullptr);
    std::string program = CORVEX_RT_WATCH_PROBE;
    std::string argument = mode;
    char* argv[] = {program.data(), argument.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = 0;
    const int spawned =
        posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environment.data());
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

TEST(RTWatchStrictTest, ExitStatusTellsWhetherAnythingWasRecorded)
{
    const struct
    {
        const char* mode;
        const char* strict;
        int exitStatus;
        const char* summary;
    } kCases[] = {
        {"allocate", "1", kViolationsExitStatus, "rt-watch: 1 violation in 1 watched span"},
        {"clean", "1", 0, "rt-watch: 0 violations in 1 watched span"},
        {"allocate", nullptr, 0, "rt-watch: 1 violation in 1 watched span"},
        {"allocate", "0", 0, "rt-watch: 1 violation in 1 watched span"},
    };
    const std::string folder = ::testing::TempDir();
    const std::string reportPath = folder + "rt-watch-probe-report-" + std::to_string(getpid());
    const std::string logPath = folder + "rt-watch-probe-log-" + std::to_string(getpid());
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::string(c.mode) + ", RT_WATCH_STRICT=" + (c.strict ? c.strict : "unset"));
        EXPECT_EQ(RunProbe(c.mode, c.strict, reportPath, logPath), c.exitStatus);
        const std::string report = ReadFile(reportPath);
        const std::string log = ReadFile(logPath);
        EXPECT_EQ(report.rfind(c.summary, 0), 0u) << report;
        EXPECT_EQ(log.rfind(c.summary, 0), 0u) << log;
        EXPECT_NE(log.find("report in " + reportPath), std::string::npos) << log;
        // The call site is in the file only.
        const bool hasViolation = std::string(c.mode) == "allocate";
        EXPECT_EQ(report.find("malloc (allocation)") != std::string::npos, hasViolation) << report;
        EXPECT_EQ(report.find("main") != std::string::npos, hasViolation) << report;
        EXPECT_EQ(log.find("call site"), std::string::npos) << log;
    }
    unlink(reportPath.c_str());
    unlink(logPath.c_str());
}

} // namespace
} // namespace Corvex::RTWatch::Testing
