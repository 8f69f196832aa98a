// Deferred bindings of skin model objects: an element that names another object by id queues one
// of these commands, and the factory's linking step runs it once every element has been read,
// so that a reference may name an object declared further down the file.
#pragma once

#include "Mirren/AppEngine/AppObjectsDictionary.h"
#include "Mirren/Core/Command.h"

#include <cstring>
#include <memory>

namespace Mirren::AppEngine
{

namespace ConnectDetails
{

// A heap copy of a NUL-terminated text, or null for null.
[[nodiscard]] inline std::unique_ptr<char[]> CopyText(const char* text)
{
    if (text == nullptr)
        return nullptr;
    const std::size_t length = std::strlen(text);
    auto copy = std::make_unique<char[]>(length + 1);
    std::memcpy(copy.get(), text, length + 1);
    return copy;
}

} // namespace ConnectDetails

// Looks id up as TInterface and hands it to target->setter(found). A required binding logs a
// missing or mistyped object and fails; one that is not required finds nothing silently and
// succeeds. The dictionary, the target and the found object are borrowed; the id is copied.
template<typename TTarget, typename TInterface>
class TConnectCommand : public virtual Core::TIReturnCommand<bool>
{
public:
    using Setter = void (TTarget::*)(TInterface*);

    TConnectCommand(const IConstAppObjectsDictionary* dictionary, TTarget* target, Setter setter,
                    const char* id, bool isRequired)
        : dictionary(dictionary), target(target), setter(setter), id(ConnectDetails::CopyText(id)),
          isRequired(isRequired)
    {
    }

    bool Execute() override
    {
        TInterface* const found = dictionary->GetTypedObject<TInterface>(id.get(), isRequired);
        if (found != nullptr)
            (target->*setter)(found);
        return found != nullptr || !isRequired;
    }

private:
    const IConstAppObjectsDictionary* dictionary;
    TTarget* target;
    Setter setter;
    std::unique_ptr<char[]> id;
    bool isRequired;
};

// Looks id up as TInterface, always logging a failure, and hands the object by reference to
// target->setter(found). True when it was found.
template<typename TTarget, typename TInterface>
class TConnectByRefCommand : public virtual Core::TIReturnCommand<bool>
{
public:
    using Setter = void (TTarget::*)(TInterface&);

    TConnectByRefCommand(const IConstAppObjectsDictionary* dictionary, TTarget* target,
                         Setter setter, const char* id)
        : dictionary(dictionary), target(target), setter(setter), id(ConnectDetails::CopyText(id))
    {
    }

    bool Execute() override
    {
        TInterface* const found = dictionary->GetTypedObject<TInterface>(id.get(), true);
        if (found == nullptr)
            return false;
        (target->*setter)(*found);
        return true;
    }

private:
    const IConstAppObjectsDictionary* dictionary;
    TTarget* target;
    Setter setter;
    std::unique_ptr<char[]> id;
};

// As TConnectByRefCommand, with a name handed over with the object: the alias when one is set,
// else the id (a group names its member by it, a formula its free name).
template<typename TTarget, typename TInterface>
class TConnectByRefWithIdCommand : public virtual Core::TIReturnCommand<bool>
{
public:
    using Setter = void (TTarget::*)(const char*, TInterface&);

    TConnectByRefWithIdCommand(const IConstAppObjectsDictionary* dictionary, TTarget* target,
                               Setter setter, const char* id, const char* alias = nullptr)
        : dictionary(dictionary), target(target), setter(setter), id(ConnectDetails::CopyText(id)),
          alias(ConnectDetails::CopyText(alias))
    {
    }

    bool Execute() override
    {
        TInterface* const found = dictionary->GetTypedObject<TInterface>(id.get(), true);
        if (found == nullptr)
            return false;
        (target->*setter)(alias != nullptr ? alias.get() : id.get(), *found);
        return true;
    }

private:
    const IConstAppObjectsDictionary* dictionary;
    TTarget* target;
    Setter setter;
    std::unique_ptr<char[]> id;
    std::unique_ptr<char[]> alias;
};

} // namespace Mirren::AppEngine
