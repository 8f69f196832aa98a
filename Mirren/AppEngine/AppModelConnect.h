// How code actions and custom widgets reach the model they work on: the connector their Bind
// receives, and the typed lookups through it that report a missing or mistyped id as the
// dictionary lookups do.
#pragma once

#include "Mirren/DataModel/ModelObjectLookup.h"
#include "Mirren/Runtime/DynamicObject.h"

namespace Mirren::Core
{
class IMessageLog;
} // namespace Mirren::Core

namespace Mirren::DataModel
{
class ICollection;
} // namespace Mirren::DataModel

namespace Mirren::System
{
class IThreadInvoker;
class ITimerProvider;
} // namespace Mirren::System

namespace Mirren::AppEngine
{

// Valid during one Bind only; used on the model's thread.
class IAppModelConnect
{
public:
    // The object registered under id, or null.
    [[nodiscard]] virtual Runtime::IDynamicObject* GetObject(const char* id) = 0;
    // The thread the model's objects live on: actions hand their results back through it.
    [[nodiscard]] virtual System::IThreadInvoker* GetThreadInvoker() = 0;
    [[nodiscard]] virtual System::ITimerProvider* GetTimerProvider() = 0;
    virtual ~IAppModelConnect() {}
};

// The object under id as the interface interfaceId, or null. With a log, a missing id writes
// "<id>: Unknown identifier (object does not exist)." and an object without the interface
// "<id>: Unknown <typeWord> identifier (wrong object type).", both as errors.
[[nodiscard]] void* FindConnectedInterface(IAppModelConnect& connector, const char* id,
                                           const char* interfaceId, Core::IMessageLog* log,
                                           const char* typeWord);

template<class T>
[[nodiscard]] T* FindConnectedObject(IAppModelConnect& connector, const char* id,
                                     Core::IMessageLog* log, const char* typeWord)
{
    return static_cast<T*>(FindConnectedInterface(connector, id,
                                                  Runtime::TTypeIds<T>::GetInterfaceId(), log,
                                                  typeWord));
}

[[nodiscard]] inline DataModel::ParamObject*
FindParamObject(IAppModelConnect& connector, const char* id, Core::IMessageLog* log,
                const char* typeWord)
{
    return FindConnectedObject<DataModel::ParamObject>(connector, id, log, typeWord);
}

[[nodiscard]] inline DataModel::ConstParamObject*
FindConstParamObject(IAppModelConnect& connector, const char* id, Core::IMessageLog* log,
                     const char* typeWord)
{
    return FindConnectedObject<DataModel::ConstParamObject>(connector, id, log, typeWord);
}

[[nodiscard]] inline DataModel::StringObject*
FindStringObject(IAppModelConnect& connector, const char* id, Core::IMessageLog* log,
                 const char* typeWord)
{
    return FindConnectedObject<DataModel::StringObject>(connector, id, log, typeWord);
}

[[nodiscard]] inline DataModel::CustomPropertyObject*
FindCustomPropertyObject(IAppModelConnect& connector, const char* id, Core::IMessageLog* log,
                         const char* typeWord)
{
    return FindConnectedObject<DataModel::CustomPropertyObject>(connector, id, log, typeWord);
}

// The collection under id (DataModel::ICollection).
[[nodiscard]] DataModel::ICollection* FindCollectionObject(IAppModelConnect& connector,
                                                           const char* id, Core::IMessageLog* log,
                                                           const char* typeWord);

} // namespace Mirren::AppEngine
