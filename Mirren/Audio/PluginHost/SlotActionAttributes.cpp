/*
 * Reads a slot action's attributes as text or as a switch, with one lookup per call, and turns a
 * null value into empty text or false so that callers need no null check.
 */
#include "Mirren/Audio/PluginHost/SlotActionAttributes.h"

#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/StringFunctions.h"

namespace Mirren::Audio::PluginHost
{

Core::CCharString ReadSlotActionText(const Containers::IConstNamedAttributes& attributes,
                                     const char* name)
{
    const char* const value = attributes.GetValue(name);
    return Core::CCharString(value != nullptr ? value : "");
}

bool ReadSlotActionSwitch(const Containers::IConstNamedAttributes& attributes, const char* name)
{
    const char* const value = attributes.GetValue(name);
    return value != nullptr &&
           (Core::StringEquals(value, "true") || Core::StringEquals(value, "1"));
}

} // namespace Mirren::Audio::PluginHost
