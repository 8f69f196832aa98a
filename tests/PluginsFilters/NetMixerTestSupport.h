// What the mixer's tests share: a documents folder of their own, so that recordings never reach
// the real one, and the meters' read-out.
#pragma once

#include "PluginsFilters/NetMixer.h"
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

// The meters' floor, in dB.
constexpr double kSilentDb = -60.0;

// The peak of chain's first channel as its meter shows it (strips, Self and busses), after an
// output update as the host's reading thread makes it.
[[nodiscard]] inline double MeterPeakDb(CNetMixer& mixer, int chain)
{
    mixer.UpdateOutputObjects();
    mixer.DispatchOutputUpdate();
    return mixer.GetSecondOutputParamsValues().GetAt(4 * chain);
}

} // namespace PluginsFilters::Testing
