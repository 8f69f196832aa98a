/*
 * Chooses the text a plug-in slot shows from its load state, and builds the prefix of its editor
 * title from the slot's display prefix and the user's name.
 */
#include "Mirren/Audio/PluginHost/SlotNameDisplay.h"

#include <string>

namespace Mirren::Audio::PluginHost
{

Core::CCharString SlotDisplayName(ESlotContent content, const Core::CCharString& pluginName,
                                  const Core::CCharString& customName,
                                  const Core::CCharString& noPluginText)
{
    switch (content)
    {
    case ESlotContent::kLoaded:
        return customName.IsEmpty() ? pluginName : customName;
    case ESlotContent::kLoading:
        return "Loading...";
    case ESlotContent::kMissing:
        return "Plug-In Missing!";
    case ESlotContent::kEmpty:
        // An empty slot shares the final return with a value outside the enumeration.
        break;
    }
    return noPluginText;
}

Core::CCharString SlotEditorTitlePrefix(const Core::CCharString& displayPrefix,
                                        const Core::CCharString& customName)
{
    if (customName.IsEmpty())
        return displayPrefix;
    // A display prefix of "2: " and the name "Bass" give "2: Bass / ".
    std::string prefix = displayPrefix.c_str();
    prefix += customName.c_str();
    prefix += " / ";
    return prefix.c_str();
}

} // namespace Mirren::Audio::PluginHost
