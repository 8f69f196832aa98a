// Names and channel counts of the plug-in's I/O configurations as one item list.
#include "Mirren/Audio/PluginGUI/PluginIOConfigurationItems.h"

#include "Mirren/Audio/DSP/IOConfiguration.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"

namespace Mirren::Audio::Plugin
{

// Appends one entry per configuration to a string that starts with "Auto", in a single pass that
// keeps no state between calls.
std::string BuildIOConfigurationItems(const DSP::IProcessInfo* configurations)
{
    std::string items = "Auto";
    if (configurations == nullptr)
        return items;
    const DSP::CIOConfigurations& list = configurations->GetIOConfigurations();
    for (int index = 0; index < list.GetCount(); ++index)
    {
        const DSP::IIOConfiguration& configuration = list.GetAt(index);
        const char* name = configuration.GetName();
        // Tested before and after the counts, so the parentheses come as a pair or not at all.
        const bool isNamed = name != nullptr && name[0] != '\0';
        // Written before each entry because "Auto" already stands first: an unnamed mono
        // configuration gives "Auto;1 in-1 out", with no separator at the end.
        items += ';';
        if (isNamed)
            items.append(name).append(" (");
        items += std::to_string(configuration.GetInputsInfo().GetCount()) + " in-" +
                 std::to_string(configuration.GetOutputsInfo().GetCount()) + " out";
        if (isNamed)
            items += ')';
    }
    return items;
}

} // namespace Mirren::Audio::Plugin
