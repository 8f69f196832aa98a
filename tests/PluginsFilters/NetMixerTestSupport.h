// What the mixer's tests share: a documents folder of their own, so that recordings never reach
// the real one.
#pragma once

#include "tests/Mirren/System/FileTestSupport.h"

#include <string>

namespace PluginsFilters::Testing
{

// Points the documents folder at a temporary one while it lives.
class CTemporaryDocuments
{
public:
    CTemporaryDocuments() { environment.Set("XDG_DOCUMENTS_DIR", folder.Path().c_str()); }
    [[nodiscard]] std::string GetRecordingsFolder() const
    {
        return folder.Path() + "/Halvern Audio/Halvern's Corvex/Recordings";
    }

private:
    Mirren::System::Testing::CTempFolder folder;
    Mirren::System::Testing::CScopedEnvironment environment;
};

} // namespace PluginsFilters::Testing
