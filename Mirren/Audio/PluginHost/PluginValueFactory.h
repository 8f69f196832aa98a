// The plug-ins that one module file offers, each as a factory of the slot value that would hold
// it: what a slot lists when the user drops a module that holds several plug-ins.
#pragma once

#include "Mirren/Containers/Iterator.h"

namespace Mirren::Audio::PluginHost
{

class IAudioPluginPropertyValue;

class IAudioPluginPropertyValueFactory
{
public:
    // The plug-in's name as its module lists it.
    [[nodiscard]] virtual const char* GetName() const = 0;
    // A new slot value holding the plug-in, owned by the caller; null when it cannot be loaded.
    [[nodiscard]] virtual IAudioPluginPropertyValue* Create() const = 0;
    // A new factory of the same plug-in, owned by the caller.
    [[nodiscard]] virtual IAudioPluginPropertyValueFactory* Clone() const = 0;
    virtual ~IAudioPluginPropertyValueFactory() {}
};

// First loads the module and moves to its first plug-in, MoveToEnd releases it; the current
// factory is overwritten by the next GetCurrent, so a caller that keeps an entry keeps a Clone.
using IPluginValueFactoryIterator = Containers::IConstIterator<IAudioPluginPropertyValueFactory>;

} // namespace Mirren::Audio::PluginHost
