// The skin model's dictionary of named objects and its report of ids given twice.
#include "Mirren/AppEngine/AppObjectsDictionary.h"

#include "Mirren/Core/MessageLog.h"
#include "Mirren/Core/StringFunctions.h"

#include <string>

namespace Mirren::AppEngine
{

Core::IMessageLog* CAppObjectsDictionary::SetMessageLog(Core::IMessageLog* newLog)
{
    Core::IMessageLog* const previous = log;
    log = newLog;
    return previous;
}

bool CAppObjectsDictionary::AddObject(const char* id, Runtime::IDynamicObject* object, bool owned)
{
    // Asked before the add: the plain dictionary refuses a null object or an empty id as well,
    // and only a taken id is a clash that the skin's author must hear about.
    const bool isTaken = object != nullptr && !Core::IsNullOrEmpty(id) && GetObject(id) != nullptr;
    const bool isAdded = CDynamicObjectsDictionary::AddObject(id, object, owned);
    if (!isAdded && isTaken && log != nullptr)
    {
        const std::string message =
            "'" + std::string(id) + "' : this object identifier already exists, use another "
                                    "identifier.";
        log->Log(Core::kMessageTypeError, message.c_str(), Core::kMessageLevelEssential);
    }
    return isAdded;
}

Runtime::IDynamicObject* CAppObjectsDictionary::Detach(const char* id, bool& wasOwned)
{
    return DetachObject(id, &wasOwned);
}

} // namespace Mirren::AppEngine
