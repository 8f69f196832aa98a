// Registering our types and functions with a script engine: every result is checked, since one
// failed registration makes every later build of the engine fail.
#pragma once

#include <angelscript.h>

#include <span>

namespace Mirren::AngelScriptEngine
{

// One registration in its two bindings.
struct CASFunction
{
    const char* declaration;
    AngelScript::asSFuncPtr native;
    AngelScript::asSFuncPtr generic;
};

// Collects the results of one module's registrations. A failure is written to the engine's
// message callback with its declaration; IsOk then answers false for good.
class CASRegistration
{
public:
    CASRegistration(AngelScript::asIScriptEngine* engine, bool isGeneric)
        : engine(engine), isGeneric(isGeneric)
    {
    }

    // Answers whether result (the library's return code) is a success.
    bool Check(int result, const char* declaration);

    // Global functions in the current namespace; natively with nativeConvention, with auxiliary
    // handed to either binding.
    void RegisterGlobalFunctions(std::span<const CASFunction> functions,
                                 AngelScript::asECallConvTypes nativeConvention =
                                     AngelScript::asCALL_CDECL,
                                 void* auxiliary = nullptr);
    // Methods of type; natively with nativeConvention.
    void RegisterMethods(const char* type, std::span<const CASFunction> functions,
                         AngelScript::asECallConvTypes nativeConvention);

    [[nodiscard]] AngelScript::asIScriptEngine* GetEngine() const { return engine; }
    // True when registrations use the generic calling convention.
    [[nodiscard]] bool IsGeneric() const { return isGeneric; }
    [[nodiscard]] bool IsOk() const { return isOk; }

private:
    AngelScript::asIScriptEngine* engine;
    bool isGeneric;
    bool isOk = true;
};

// True when the script library was built for the generic calling convention only.
[[nodiscard]] bool IsLibraryGenericOnly();

} // namespace Mirren::AngelScriptEngine
