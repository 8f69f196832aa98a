// The channel through which skin loading, model building and object look-ups report problems to
// the user, each message with its severity.
#pragma once

#include <cstdint>

namespace Mirren::Core
{

// Severities of a logged message.
constexpr int32_t kMessageTypeError = 0;
constexpr int32_t kMessageTypeWarning = 1;
constexpr int32_t kMessageTypeInformation = 2;

// Level of detail for messages that every log keeps; higher levels may be filtered out.
constexpr uint32_t kMessageLevelEssential = 0;

class IMessageLog
{
public:
    // Records one message of the given type (see kMessageType...). level is the detail level
    // used for filtering: 0 is always wanted. A null message is recorded as an empty text.
    virtual void Log(int32_t type, const char* message, uint32_t level) = 0;
    virtual ~IMessageLog() {}
};

} // namespace Mirren::Core
