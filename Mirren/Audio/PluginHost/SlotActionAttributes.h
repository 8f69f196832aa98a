// How the plug-in slots' skin actions read the texts and switches of their ACTION elements.
#pragma once

#include "Mirren/Core/CharString.h"

namespace Mirren::Containers
{
class IConstNamedAttributes;
} // namespace Mirren::Containers

namespace Mirren::Audio::PluginHost
{

// The attribute's text; empty when it is absent.
[[nodiscard]] Core::CCharString
ReadSlotActionText(const Containers::IConstNamedAttributes& attributes, const char* name);

// True only for the texts "true" and "1"; false when the attribute is absent.
[[nodiscard]] bool ReadSlotActionSwitch(const Containers::IConstNamedAttributes& attributes,
                                        const char* name);

} // namespace Mirren::Audio::PluginHost
