// Registering our types and functions with a script engine.
#include "Mirren/AngelScriptEngine/ASRegistration.h"

#include <angelscript.h>

#include <cstring>
#include <string>

namespace Mirren::AngelScriptEngine
{

// Hands tables of declarations and function pointers to the script engine and passes each return
// code through Check. A negative code clears isOk, which nothing sets back, and is reported as
// text such as "registration failed (-10): bool run()".
bool CASRegistration::Check(int result, const char* declaration)
{
    if (result >= 0)
        return true;
    isOk = false;
    const std::string text = std::string("registration failed (") + std::to_string(result)
                             + "): " + (declaration != nullptr ? declaration : "");
    engine->WriteMessage("", 0, 0, asMSGTYPE_ERROR, text.c_str());
    return false;
}

// A failure does not end the loop, so one pass reports every declaration the engine rejects. The
// same auxiliary pointer goes to all functions of the table.
void CASRegistration::RegisterGlobalFunctions(std::span<const CASFunction> functions,
                                              asECallConvTypes nativeConvention, void* auxiliary)
{
    for (const CASFunction& function : functions)
    {
        Check(engine->RegisterGlobalFunction(function.declaration,
                                             isGeneric ? function.generic : function.native,
                                             isGeneric ? asCALL_GENERIC : nativeConvention,
                                             auxiliary),
              function.declaration);
    }
}

// The type must already be registered under this name, or the engine rejects its methods.
void CASRegistration::RegisterMethods(const char* type, std::span<const CASFunction> functions,
                                      asECallConvTypes nativeConvention)
{
    for (const CASFunction& function : functions)
    {
        Check(engine->RegisterObjectMethod(type, function.declaration,
                                           isGeneric ? function.generic : function.native,
                                           isGeneric ? asCALL_GENERIC : nativeConvention),
              function.declaration);
    }
}

// Searches the option text the library reports about its own build; no text counts as no
// restriction.
bool IsLibraryGenericOnly()
{
    const char* options = asGetLibraryOptions();
    return options != nullptr && std::strstr(options, "AS_MAX_PORTABILITY") != nullptr;
}

} // namespace Mirren::AngelScriptEngine
