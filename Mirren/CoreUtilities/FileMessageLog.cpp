// A message log written to a text file.
#include "Mirren/CoreUtilities/FileMessageLog.h"

namespace Mirren::CoreUtilities
{

// Each message updates the state in memory first and then, if the constructor could open a file,
// goes out as one flushed line; severity flags are set either way.
CFileMessageLog::CFileMessageLog(const char* filePath) : path(filePath)
{
    if (filePath != nullptr)
        file.reset(std::fopen(filePath, "w"));
}

void CFileMessageLog::Log(int32_t type, const char* message, uint32_t /*level*/)
{
    hasMessages = true;
    lastMessage = message;
    if (file)
    {
        // Prints the stored copy, so a null message, held as empty text, never reaches %s.
        std::fprintf(file.get(), "%s\n", lastMessage.c_str());
        std::fflush(file.get());
        hasBeenWritten = true;
    }
    switch (type)
    {
    case Core::kMessageTypeError:
        hasError = true;
        break;
    case Core::kMessageTypeWarning:
        hasWarning = true;
        break;
    case Core::kMessageTypeInformation:
        hasInformation = true;
        break;
    default:
        break;
    }
}

} // namespace Mirren::CoreUtilities
