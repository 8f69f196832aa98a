// Running a shell command for a script: the one way scripts start processes.
#pragma once

#include <cstdint>
#include <string>

namespace Mirren::AngelScriptEngine
{

// Runs command with "/bin/sh -c" in a new process group, stdin from /dev/null and no descriptor
// of ours but 0 to 2. With output, stdout and stderr go into one pipe whose text is appended to
// the emptied *output; without, both go to /dev/null. A null command runs the shell with an
// empty command. When timeoutMs is not negative and passes first, the whole process group is
// killed. Answers the exit status, 128 + the signal for a killed shell, or the error number
// when the shell could not be started. Not RT: waits for the command.
int RunSystemCommand(const char* command, std::string* output, int64_t timeoutMs = -1);

} // namespace Mirren::AngelScriptEngine
