// Fetching a named object of a dictionary as one expected interface, with a readable error in a
// message log when the name or the type is wrong: how skin loaders and model connectors bind to
// the objects that the skin names.
#pragma once

#include "Mirren/Runtime/NamedObjectsFactory.h"
#include "Mirren/Runtime/TypeIds.h"

namespace Mirren::Core
{
class IMessageLog;
}

namespace Mirren::GUI
{
class IWidget;
}

namespace Mirren::Runtime
{

class IConstDynamicObjectsDictionary;
class IDynamicObject;

// The object registered under name, as the interface interfaceId (cast the answer back to that
// interface); null when it is missing or does not provide the interface. With a log, each failure
// writes one error at the essential level:
//     "<name>: Unknown identifier (object does not exist)."
//     "<name>: Unknown <typeWord> identifier (wrong object type)."
// typeWord is the caller's word for the kind it wants ("object", "param", "string"...). A null
// name finds nothing and is ignored: nothing is logged for it.
[[nodiscard]] void* FindObjectInterface(const IConstDynamicObjectsDictionary& dictionary,
                                        const char* name, const char* interfaceId,
                                        Core::IMessageLog* log, const char* typeWord);

// The same for an object already looked up under name (null: missing), for lookups that go
// through something other than a dictionary; the same messages with the same log.
[[nodiscard]] void* GetNamedObjectInterface(IDynamicObject* object, const char* name,
                                            const char* interfaceId, Core::IMessageLog* log,
                                            const char* typeWord);

// The same for the interface T, asked for with T's interface id.
template<class T>
[[nodiscard]] T* FindTypedObject(const IConstDynamicObjectsDictionary& dictionary, const char* name,
                                 Core::IMessageLog* log, const char* typeWord)
{
    return static_cast<T*>(
        FindObjectInterface(dictionary, name, TTypeIds<T>::GetInterfaceId(), log, typeWord));
}

// The named-objects factory registered under name (a metadata set, for instance).
[[nodiscard]] inline INamedObjectsFactory*
FindNamedObjectsFactory(const IConstDynamicObjectsDictionary& dictionary, const char* name,
                        Core::IMessageLog* log, const char* typeWord)
{
    return FindTypedObject<INamedObjectsFactory>(dictionary, name, log, typeWord);
}

// The id under which dynamic objects answer a widget. The widget interface belongs to the GUI,
// above this layer: it carries this id as its own.
inline constexpr char kWidgetInterfaceId[] = "{38101C8C-BF9A-4DC9-A467-2ED34D14D7CB}";

// The widget registered under name.
[[nodiscard]] inline GUI::IWidget*
FindWidgetObject(const IConstDynamicObjectsDictionary& dictionary, const char* name,
                 Core::IMessageLog* log, const char* typeWord)
{
    return static_cast<GUI::IWidget*>(
        FindObjectInterface(dictionary, name, kWidgetInterfaceId, log, typeWord));
}

} // namespace Mirren::Runtime
