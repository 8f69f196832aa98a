// Script exceptions raised by native functions.
#include "Mirren/AngelScriptEngine/NativeGuard.h"

#include <angelscript.h>

namespace Mirren::AngelScriptEngine
{

// Gives native functions two plain steps: copying text into a script's string, and failing the
// running script, which does nothing when no script context is active.
__attribute__((no_sanitize("alignment"))) void AssignScriptString(std::string& target,
                                                                  const std::string& text)
{
    target = text;
}

void SetScriptException(const char* text)
{
    asIScriptContext* context = asGetActiveContext();
    if (context != nullptr)
        context->SetException(text);
}

} // namespace Mirren::AngelScriptEngine
