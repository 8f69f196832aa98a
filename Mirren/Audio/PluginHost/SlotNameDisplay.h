// The texts a plug-in slot shows for what it holds: its name, and the prefix of its editor
// window's title.
#pragma once

#include "Mirren/Core/CharString.h"

namespace Mirren::Audio::PluginHost
{

enum class ESlotContent
{
    kEmpty,   // no hosted plug-in value at all
    kLoading, // a hosted plug-in value whose loading has not finished
    kMissing, // a hosted plug-in value without a plug-in
    kLoaded,
};

// Loaded: the name the user gave the slot, else the plug-in's own. Empty: the slot's text for
// no plug-in. Loading: "Loading...". Missing: "Plug-In Missing!".
[[nodiscard]] Core::CCharString SlotDisplayName(ESlotContent content,
                                                const Core::CCharString& pluginName,
                                                const Core::CCharString& customName,
                                                const Core::CCharString& noPluginText);

// The display prefix, followed by the user's name for the slot and " / " when there is one.
[[nodiscard]] Core::CCharString SlotEditorTitlePrefix(const Core::CCharString& displayPrefix,
                                                      const Core::CCharString& customName);

} // namespace Mirren::Audio::PluginHost
