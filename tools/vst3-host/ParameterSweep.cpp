// The host's automation sweep.
#include "tools/vst3-host/ParameterSweep.h"

#include "tools/vst3-host/NamedParameters.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace Corvex::VST3Host
{
namespace
{
// Output parameters (levels, latencies) are read-only: the plug-in writes them.
bool IsOutput(Steinberg::Vst::IEditController& controller, Steinberg::Vst::ParamID id)
{
    for (Steinberg::int32 index = 0; index < controller.getParameterCount(); ++index)
    {
        Steinberg::Vst::ParameterInfo info{};
        if (controller.getParameterInfo(index, info) == Steinberg::kResultOk && info.id == id)
            return (info.flags & Steinberg::Vst::ParameterInfo::kIsReadOnly) != 0;
    }
    // Reached when no parameter info that could be read carries the id; Add then accepts the
    // parameter for the sweep.
    return false;
}
} // namespace

bool CParameterSweep::Add(Steinberg::Vst::IEditController& controller, const std::string& title,
                          std::ostream& errors)
{
    const std::optional<Steinberg::Vst::ParamID> id = FindParameter(controller, title);
    if (!id)
    {
        errors << "the plug-in has no parameter \"" << title << "\" to automate\n";
        return false;
    }
    if (IsOutput(controller, *id))
    {
        errors << "the parameter \"" << title << "\" is an output: a host cannot automate it\n";
        return false;
    }
    ids.push_back(*id);
    return true;
}

void CParameterSweep::SetPeriodMs(int newPeriodMs) noexcept
{
    // A period of 0 or less becomes 1 ms, which keeps the division by the period's frames
    // meaningful.
    periodMs = std::max(newPeriodMs, 1);
}

Steinberg::Vst::IParameterChanges* CParameterSweep::GetBlockChanges(CParameterChanges& chosen,
                                                                    bool isFirstBlock,
                                                                    Steinberg::int64 position,
                                                                    double sampleRate)
{
    // The first block goes on even with nothing swept, because chosen may hold values of its own.
    if (!isFirstBlock && ids.empty())
        return nullptr;
    // Without this the points of the block before would still be in the list; chosen is left as it
    // is, since its values have yet to be delivered.
    if (!isFirstBlock)
        blockChanges.Clear();
    CParameterChanges& changes = isFirstBlock ? chosen : blockChanges;
    // 2000 ms at 48000 Hz are 96000 frames, so position 24000 is phase 0.25.
    const double periodFrames = static_cast<double>(periodMs) * sampleRate / 1000.0;
    const double phase = periodFrames > 0.0 ? static_cast<double>(position) / periodFrames : 0.0;
    for (size_t index = 0; index < ids.size(); ++index)
    {
        // With two parameters the offsets are 0 and 0.5: at position 0 the first is at 0 and the
        // second at 1.
        const double offset = static_cast<double>(index) / static_cast<double>(ids.size());
        changes.Add(ids[index], 0, TriangleAt(phase + offset));
    }
    return &changes;
}

double CParameterSweep::TriangleAt(double phase) noexcept
{
    // Dropping the whole periods leaves 0 up to 1: phase 2.75 gives 0.75, and then 1 - |1.5 - 1| =
    // 0.5.
    const double withinPeriod = phase - std::floor(phase);
    return 1.0 - std::abs(2.0 * withinPeriod - 1.0);
}

} // namespace Corvex::VST3Host
