// Helpers shared by the file and folder tests: a private temporary folder per test, and
// environment variables set for one test only, so that no test touches the user's real home.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Mirren::System::Testing
{

// A new, empty folder under the test temporary folder, removed with everything in it (links
// removed, never followed) when the object goes.
class CTempFolder
{
public:
    CTempFolder()
    {
        std::string pattern = ::testing::TempDir() + "mirren-files-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr)
            path = pattern;
    }
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;
    ~CTempFolder()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }

    // Empty when the folder could not be made.
    [[nodiscard]] const std::string& Path() const { return path; }
    [[nodiscard]] std::string operator/(const std::string& relative) const
    {
        return path + "/" + relative;
    }

private:
    std::string path;
};

// Creates a file holding its own name, and the folders above it.
inline void MakeFile(const std::string& path)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << path;
}

// Sets (a null value: unsets) environment variables and puts the previous values back when the
// object goes.
class CScopedEnvironment
{
public:
    CScopedEnvironment() = default;
    CScopedEnvironment(const CScopedEnvironment&) = delete;
    CScopedEnvironment& operator=(const CScopedEnvironment&) = delete;
    ~CScopedEnvironment()
    {
        for (auto it = saved.rbegin(); it != saved.rend(); ++it)
            Apply(it->first.c_str(), it->second ? it->second->c_str() : nullptr);
    }

    void Set(const char* name, const char* value)
    {
        const char* old = std::getenv(name);
        saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        Apply(name, value);
    }

private:
    static void Apply(const char* name, const char* value)
    {
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

} // namespace Mirren::System::Testing
