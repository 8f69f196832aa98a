// The typed lookup of named objects and its two error messages.
#include "Mirren/Runtime/TypedObjectLookup.h"

#include "Mirren/Core/CharString.h"
#include "Mirren/Core/MessageLog.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/Runtime/DynamicObjectsDictionary.h"

namespace Mirren::Runtime
{
namespace
{

// The texts that follow the name in the two messages; users and tests read them as they are.
constexpr const char* kMissingObjectText = ": Unknown identifier (object does not exist).";
// The caller's type word goes between this text and the next, so the name "Gain" with the word
// "param" reads "Gain: Unknown param identifier (wrong object type)."
constexpr const char* kWrongTypeText = ": Unknown ";
constexpr const char* kWrongTypeEnding = " identifier (wrong object type).";

void LogError(Core::IMessageLog& log, const Core::CCharString& message)
{
    log.Log(Core::kMessageTypeError, message.c_str(), Core::kMessageLevelEssential);
}

} // namespace

void* FindObjectInterface(const IConstDynamicObjectsDictionary& dictionary, const char* name,
                          const char* interfaceId, Core::IMessageLog* log, const char* typeWord)
{
    // This must come before the call below, whose argument already asks the dictionary for the
    // name; the check inside GetNamedObjectInterface would run too late to keep a null name from
    // GetObject.
    if (name == nullptr)
        return nullptr;
    return GetNamedObjectInterface(dictionary.GetObject(name), name, interfaceId, log, typeWord);
}

void* GetNamedObjectInterface(IDynamicObject* object, const char* name, const char* interfaceId,
                              Core::IMessageLog* log, const char* typeWord)
{
    if (name == nullptr)
        return nullptr;
    if (object == nullptr)
    {
        // The log decides only whether a message is built; a missing object gives null either way.
        if (log == nullptr)
            return nullptr;
        Core::CCharString message(name);
        message.Append(kMissingObjectText);
        LogError(*log, message);
        return nullptr;
    }
    void* const answer = object->GetInterface(interfaceId);
    // Success and an unlogged failure both leave here, so past this point the object exists, lacks
    // the interface, and log is not null.
    if (answer != nullptr || log == nullptr)
        return answer;
    Core::CCharString message(name);
    message.Append(kWrongTypeText);
    message.Append(typeWord);
    message.Append(kWrongTypeEnding);
    LogError(*log, message);
    return nullptr;
}

} // namespace Mirren::Runtime
