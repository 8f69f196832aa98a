// What the mixer's tests share: a documents folder of their own, so that recordings never reach
// the real one, and the meters' and the busses' read-outs.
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

// A network bus's receive read-outs, in their order in the second output group.
enum EBusReadout
{
    kBufferLevelReadout,
    kDropOutsReadout,
    kDriftReadout,
    kMIDIActivityReadout,
    kUPnPStatusReadout,
    kNetworkLatencyReadout,
};

// A read-out of network bus (1 to 7) as a skin shows it, after an output update as the host's
// reading thread makes it.
[[nodiscard]] inline double BusReadout(CNetMixer& mixer, int bus, EBusReadout readout)
{
    mixer.UpdateOutputObjects();
    mixer.DispatchOutputUpdate();
    return mixer.GetSecondOutputParamsValues().GetAt(
        CNetMixer::kFirstBusReadoutOutput + CNetMixer::kBusReadoutsCount * (bus - 1) + readout);
}

} // namespace PluginsFilters::Testing
