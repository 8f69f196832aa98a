// What the tests that run the offline host or the main job's scripts share: quoting the paths
// of a shell command line and reading back what the command printed.
#pragma once

#include <cstdio>
#include <string>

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

} // namespace PluginsFilters::Testing
