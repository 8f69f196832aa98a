// The named-objects dictionary of skin models: a dictionary of model objects that reports an id
// given twice to the skin's loading log, and through which other parts find that log.
#pragma once

#include "Mirren/AppEngine/ObjectKindWords.h"
#include "Mirren/Runtime/DynamicObjectsDictionary.h"
#include "Mirren/Runtime/TypedObjectLookup.h"

#include <type_traits>

namespace Mirren::Core
{
class IMessageLog;
} // namespace Mirren::Core

namespace Mirren::AppEngine
{

// The read side of a skin model's dictionary, and the log that its refusals go to.
class IConstAppObjectsDictionary : public virtual Runtime::IConstDynamicObjectsDictionary
{
public:
    // The log of refused ids; null when refusals are silent. Borrowed.
    [[nodiscard]] virtual Core::IMessageLog* GetMessageLog() const = 0;

    // The object under id as T, or null. With isLogged and a log, a missing id logs
    // "<id>: Unknown identifier (object does not exist)." and an object without T
    // "<id>: Unknown <kind> identifier (wrong object type)." with the kind word of T
    // (ObjectKindWords.h).
    // Runtime::IDynamicObject is the object itself, of any type.
    template<typename T>
    [[nodiscard]] T* GetTypedObject(const char* id, bool isLogged) const
    {
        Core::IMessageLog* const log = isLogged ? GetMessageLog() : nullptr;
        if constexpr (std::is_same_v<T, Runtime::IDynamicObject>)
        {
            if (id != nullptr && GetObject(id) != nullptr)
                return GetObject(id);
        }
        return Runtime::FindTypedObject<T>(*this, id, log, TObjectKindWord<T>::kWord);
    }

    ~IConstAppObjectsDictionary() override {}
};

class IAppObjectsDictionary : public virtual IConstAppObjectsDictionary,
                              public virtual Runtime::IDynamicObjectsDictionary
{
public:
    // Stores log (borrowed, null for none) and returns the previous one, so that a loader can
    // put it back when its load ends.
    virtual Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) = 0;
    ~IAppObjectsDictionary() override {}
};

// Not locked: a dictionary belongs to the thread of the skin model that owns it, and its events
// fire synchronously on that thread.
class CAppObjectsDictionary : public Runtime::CDynamicObjectsDictionary,
                              public virtual IAppObjectsDictionary
{
public:
    // log is borrowed and may be null.
    explicit CAppObjectsDictionary(Core::IMessageLog* log = nullptr) noexcept : log(log) {}

    [[nodiscard]] Core::IMessageLog* GetMessageLog() const override { return log; }
    Core::IMessageLog* SetMessageLog(Core::IMessageLog* newLog) override;

    // As the plain dictionary; when the id is taken, the refusal is also logged as an error
    // ("'<id>' : this object identifier already exists, use another identifier.") when a log is
    // set. An object handed over with ownership is deleted on every refusal.
    bool AddObject(const char* id, Runtime::IDynamicObject* object, bool owned) override;

    // Takes the entry out without deleting its object and returns that object; wasOwned then
    // says whether the caller now owns it. The removed event fires first. Null, wasOwned
    // untouched, when id is absent.
    [[nodiscard]] virtual Runtime::IDynamicObject* Detach(const char* id, bool& wasOwned);

private:
    // Borrowed.
    Core::IMessageLog* log;
};

} // namespace Mirren::AppEngine
