// The face of a slot value through which the plug-in core hands it a plug-in that it built
// itself (the running plug-in as its own "self" plug-in), without linking to the slot values.
#pragma once

#include <memory>

namespace Mirren::Audio::Plugin
{

class IAudioPlugin;

// The class id of the slot value that answers this face (the hosting library's
// CBuiltInPluginPropertyValue): code below the slots creates one through the runtime registry by
// this id.
inline constexpr const char* kPluginHolderClassId = "{3E2902C6-FFDD-448D-8848-B2BE23C77690}";

// Answered by CBuiltInPluginPropertyValue through GetInterface(kInterfaceId).
class IPluginHolderPropertyValue
{
public:
    static constexpr const char* kInterfaceId = "{6F0C3B1E-2D47-4A8B-9C51-7E2A90D4B3F6}";

    // Holds plugin (shared with the clones of the value) and text in place of a loaded
    // component; a component held before is released. text may be null (empty).
    virtual void SetPlugin(std::shared_ptr<IAudioPlugin> plugin, const char* text) = 0;
    virtual ~IPluginHolderPropertyValue() {}
};

} // namespace Mirren::Audio::Plugin
