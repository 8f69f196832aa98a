// Curve names as an input setting lists them; an output setting reads the list backwards.
#include "Mirren/Audio/PluginGUI/MIDICurveDisplayNames.h"

namespace Mirren::Audio::Plugin
{

namespace
{
constexpr const char* kInputCurveNames[kMIDICurveCount] = {
    "Fast 5", "Fast 4", "Fast 3", "Fast 2", "Fast 1", "Fast", "Linear",
    "Slow",   "Slow 1", "Slow 2", "Slow 3", "Slow 4", "Slow 5"};
} // namespace

const char* GetMIDICurveDisplayName(int curve, bool isOutput) noexcept
{
    if (curve < 0 || curve >= kMIDICurveCount)
        return nullptr;
    return kInputCurveNames[isOutput ? kMIDICurveCount - 1 - curve : curve];
}

} // namespace Mirren::Audio::Plugin
