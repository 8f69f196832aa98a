// The product creates its recordings folder under the documents folder: benchmarks point that at
// a temporary folder of their own.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace BenchSupport
{

// Not RT: made once per process, named after prefix; nothing changes when it cannot be made.
inline void UseTemporaryDocuments(const char* prefix)
{
    static const std::string folder = [prefix]
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    }();
    if (!folder.empty())
        setenv("XDG_DOCUMENTS_DIR", folder.c_str(), 1);
}

} // namespace BenchSupport
