// Script exceptions raised by native functions.
#include "Mirren/AngelScriptEngine/NativeGuard.h"

#include <angelscript.h>

namespace Mirren::AngelScriptEngine
{

void SetScriptException(const char* text)
{
    asIScriptContext* context = asGetActiveContext();
    if (context != nullptr)
        context->SetException(text);
}

} // namespace Mirren::AngelScriptEngine
