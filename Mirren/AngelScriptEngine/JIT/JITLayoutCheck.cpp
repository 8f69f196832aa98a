// Reads live library objects at the JIT's field positions and compares with the library's own
// answers, so a library whose layout differs from the headers the JIT was built with leaves the
// JIT off instead of running code that writes into the wrong fields.
#include "Mirren/AngelScriptEngine/JIT/JITLayoutCheck.h"

#include "Mirren/AngelScriptEngine/JIT/JITEngineFields.h"

#include <as_scriptfunction.h>

#include <cstring>

namespace Mirren::AngelScriptEngine::JIT
{

using namespace AngelScript;

namespace
{

template <typename T>
T ReadAt(const void* object, size_t position)
{
    T value;
    std::memcpy(&value, static_cast<const uint8_t*>(object) + position, sizeof value);
    return value;
}

bool StatusMatches(asIScriptContext* context, size_t shift)
{
    return ReadAt<int>(context, fields::kContextStatus + shift) == context->GetState();
}

// The context's status first: it is read without following any pointer, so a shifted layout is
// normally caught there before the byte-code check follows the function's data pointer.
const char* CheckFunction(asIScriptEngine* engine, asIScriptFunction* function, size_t shift)
{
    asIScriptContext* const context = engine->CreateContext();
    if (context == nullptr)
        return "no context for the check";
    const char* failure = nullptr;
    if (context->Prepare(function) < 0 || !StatusMatches(context, shift))
        failure = "the status of a prepared context is not where the JIT expects it";
    else if (context->Suspend() >= 0 && context->Execute() == asEXECUTION_SUSPENDED &&
             !StatusMatches(context, shift))
        failure = "the status of a suspended context is not where the JIT expects it";
    context->Release();
    if (failure)
        return failure;

    asUINT length = 0;
    const asDWORD* const byteCode = function->GetByteCode(&length);
    const auto* const internal = static_cast<asCScriptFunction*>(function);
    // Calls through function handles test the type before anything else.
    if (ReadAt<int>(internal, fields::kFunctionType + shift) != function->GetFuncType())
        return "the type of a function is not where the JIT expects it";
    const auto* const data = ReadAt<const asCScriptFunction::ScriptFunctionData*>(
        internal, fields::kFunctionScriptData + shift);
    if (data == nullptr || data->byteCode.AddressOf() != byteCode ||
        data->byteCode.GetLength() != length)
        return "the byte code of a function is not where the JIT expects it";
    return nullptr;
}

} // namespace

const char* CheckEngineLayout(asIScriptEngine* engine, size_t shift)
{
    asIScriptModule* const module = engine->GetModule("jit-layout-check", asGM_ALWAYS_CREATE);
    const char* failure = "the check's script could not be built";
    if (module->AddScriptSection("check", "int jitLayoutCheck(int a) { return a * 3 + 1; }") >= 0 &&
        module->Build() >= 0)
    {
        asIScriptFunction* const function = module->GetFunctionByName("jitLayoutCheck");
        failure = function ? CheckFunction(engine, function, shift) : failure;
    }
    module->Discard();
    return failure;
}

} // namespace Mirren::AngelScriptEngine::JIT
