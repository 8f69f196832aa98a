// Registering our types and functions with a script engine: every result is checked, since one
// failed registration makes every later build of the engine fail.
#pragma once

namespace AngelScript
{
class asIScriptEngine;
} // namespace AngelScript

namespace Mirren::AngelScriptEngine
{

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
