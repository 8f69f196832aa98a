// The context the plug-in internals hand their custom property values.
#include "Mirren/Audio/Plugin/CustomPropertyHostContext.h"

#include "Mirren/Audio/Plugin/AudioPluginStateObjects.h"
#include "Mirren/DataModel/MetadataReaders.h"
#include "Mirren/DataModel/ObjectInfo.h"
#include "Mirren/Runtime/NamedObjectsFactory.h"

#include <cstring>

namespace Mirren::Audio::Plugin
{

// Answers interface requests by id, first from this object and then from the state model's
// context, and creates the lock parameter on request. The const overload shares the other's
// lookup.
const void* CCustomPropertyHostContext::GetInterface(const char* id) const
{
    return const_cast<CCustomPropertyHostContext*>(this)->GetInterface(id);
}

void* CCustomPropertyHostContext::GetInterface(const char* id)
{
    if (id == nullptr)
        return nullptr;
    // The cast matters: a void pointer loses its type, so it must already point to the requested
    // base.
    if (std::strcmp(id, IHostParamSource::kInterfaceId) == 0)
        return static_cast<IHostParamSource*>(this);
    if (std::strcmp(id, Runtime::IDynamicObject::kInterfaceId) == 0)
        return static_cast<Runtime::IDynamicObject*>(this);
    // A null model, or one that is no ICustomPropertyOwner, yields a null owner and so a null
    // answer.
    auto* const owner = dynamic_cast<ICustomPropertyOwner*>(stateModel);
    Runtime::IDynamicObject* const context =
        owner != nullptr ? owner->GetCustomPropertyContext() : nullptr;
    return context != nullptr ? context->GetInterface(id) : nullptr;
}

DataModel::TIConstCaptureValue<double>*
CCustomPropertyHostContext::CreateConstParam(const char* name)
{
    if (name == nullptr || std::strcmp(name, kHostLockParamName) != 0)
        return nullptr;
    // release() passes ownership of the new view to the caller.
    return DataModel::GetLockedEntry(midiControllerInfo.GetMetadata()).release();
}

} // namespace Mirren::Audio::Plugin
