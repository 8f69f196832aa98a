// A private home for the plug-in tests: documents and settings folders inside a temporary
// folder, so that no test reads or writes the user's real files.
#pragma once

#include "tests/Mirren/System/FileTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace Mirren::Audio::Plugin::Testing
{

// Sets HOME, XDG_CONFIG_HOME and XDG_DOCUMENTS_DIR into a new temporary folder for the
// fixture's lifetime and puts the previous values back afterwards.
class CPluginTestHome
{
public:
    CPluginTestHome()
    {
        environment.Set("HOME", home.Path().c_str());
        environment.Set("XDG_CONFIG_HOME", Config().c_str());
        environment.Set("XDG_DOCUMENTS_DIR", Documents().c_str());
    }

    [[nodiscard]] bool IsReady() const { return !home.Path().empty(); }
    [[nodiscard]] std::string Root() const { return home.Path(); }
    [[nodiscard]] std::string Config() const { return home / "config"; }
    [[nodiscard]] std::string Documents() const { return home / "docs"; }
    [[nodiscard]] std::string operator/(const std::string& relative) const
    {
        return home / relative;
    }
    System::Testing::CScopedEnvironment& Environment() { return environment; }

private:
    System::Testing::CTempFolder home;
    System::Testing::CScopedEnvironment environment;
};

} // namespace Mirren::Audio::Plugin::Testing
