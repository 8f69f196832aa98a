// What the tests that run the offline host or the main job's scripts share: quoting the paths
// of a shell command line, running it and reading back what it printed, the host's input files,
// and the main job's install step.
#pragma once

#include "Mirren/Audio/IO/WavWriter.h"

#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace PluginsFilters::Testing
{

// text between single quotes, for the build's and the temporary folders' paths, which hold none.
[[nodiscard]] inline std::string Quote(const std::string& text)
{
    return "'" + text + "'";
}

// The whole file at path; empty when it cannot be opened.
[[nodiscard]] inline std::string ReadText(const std::string& path)
{
    std::string text;
    if (std::FILE* file = std::fopen(path.c_str(), "rb"))
    {
        char buffer[4096];
        size_t read = 0;
        while ((read = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
            text.append(buffer, read);
        std::fclose(file);
    }
    return text;
}

// Runs the shell command line; its exit status, -1 when it did not exit.
inline int RunShell(const std::string& commandLine)
{
    const int status = std::system(commandLine.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs command through the shell with its output and errors in the file at logPath; its exit
// status, -1 when it did not exit.
inline int RunCommand(const std::string& command, const std::string& logPath)
{
    return RunShell(command + " >" + Quote(logPath) + " 2>&1");
}

// The same with its output in the file at outputPath and its errors in the one at errorsPath.
inline int RunCommand(const std::string& command, const std::string& outputPath,
                      const std::string& errorsPath)
{
    return RunShell(command + " >" + Quote(outputPath) + " 2>" + Quote(errorsPath));
}

// Writes frames (interleaved left and right) at rate as a 32-bit float WAV file at path; false
// when it cannot.
inline bool WriteStereoWav(const std::string& path, unsigned rate, const std::vector<float>& frames)
{
    Mirren::Audio::CWavDataFormat format;
    format.channels = 2;
    format.sampleRate = rate;
    Mirren::Audio::CWavWriter writer;
    const uint64_t count = frames.size() / 2;
    return writer.InitFile(path.c_str(), format) &&
           writer.WriteFrames(count, frames.data()) == count && writer.Close() == 0;
}

#ifdef CORVEX_SOURCE_DIR
// The main job's install step, run by the script's own function into installFolder.
inline int InstallBundle(const std::string& installFolder, const std::string& logPath)
{
    const std::string script = std::string(CORVEX_SOURCE_DIR) + "/scripts/common.sh";
    return RunCommand("CORVEX_BUILD=" + Quote(CORVEX_BUILD_DIR) + " CORVEX_VST3_DIR=" +
                          Quote(installFolder) +
                          " bash -c 'source \"$0\" && corvex_install_bundle' " + Quote(script),
                      logPath);
}
#endif

} // namespace PluginsFilters::Testing
