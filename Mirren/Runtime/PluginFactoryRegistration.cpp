// The exit step shared by every audio plug-in factory registration.
#include "Mirren/Runtime/PluginFactoryRegistration.h"

#include "Mirren/Runtime/ObjectFactory.h"

namespace Mirren::Runtime
{

void UnregisterPluginFactory(const char* classId, bool destroy)
{
    IObjectFactory* const factory = GetObjectFactory(classId, kAudioPluginFactoryInterfaceId);
    if (factory == nullptr)
        return;
    UnregisterObjectFactory(classId, kAudioPluginFactoryInterfaceId);
    if (destroy)
        delete factory;
}

} // namespace Mirren::Runtime
