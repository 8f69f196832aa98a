// Runs a script interpreted and compiled in two engines and compares what each left: status,
// returned value, every global (integers by value, float and double bit for bit), exception text
// and line. Compiled runs check that every function got code, and scripts can call x87Empty()
// to note whether the x87 register stack was empty there.
#pragma once

#include "Mirren/AngelScriptEngine/JIT/JITCompiler.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace Mirren::AngelScriptEngine::JIT::scriptcomparison
{

using namespace AngelScript;

// Each global's name and value as text, in declaration order.
struct ScriptRun
{
    int status = 0;
    int64_t value = 0;
    std::vector<std::pair<std::string, std::string>> globals;
    std::string exception;
    int line = 0;
    int functionsCompiled = 0;
    int functionsRefused = 0;
    // x87Empty() calls that found registers in use.
    int x87Busy = 0;
};

inline int& X87BusyCount()
{
    static int count = 0;
    return count;
}

// The x87 tag word (from fnstenv, which also masks exceptions: the control word is restored):
// all pairs 11 when no register holds a value.
inline void X87Empty()
{
    struct
    {
        uint16_t control, r0, status, r1, tag, r2;
        uint32_t rest[4];
    } environment{};
    asm volatile("fnstenv %0\n\tfldcw %0" : "+m"(environment));
    if (environment.tag != 0xFFFF)
        ++X87BusyCount();
}

class CountingJit : public asCJITCompiler
{
public:
    using asCJITCompiler::asCJITCompiler;
    int CompileFunction(asIScriptFunction* function, asJITFunction* output) override
    {
        const int result = asCJITCompiler::CompileFunction(function, output);
        ++(result == 0 ? compiled : refused);
        return result;
    }
    int compiled = 0;
    int refused = 0;
};

inline void IgnoreScriptMessage(const asSMessageInfo*, void*) {}

inline std::string GlobalText(int typeId, const void* address)
{
    char text[64] = "?";
    switch (typeId)
    {
    case asTYPEID_BOOL:
        std::snprintf(text, sizeof text, "%u", *static_cast<const uint8_t*>(address));
        break;
    case asTYPEID_INT8:
        std::snprintf(text, sizeof text, "%d", *static_cast<const int8_t*>(address));
        break;
    case asTYPEID_INT16:
        std::snprintf(text, sizeof text, "%d", *static_cast<const int16_t*>(address));
        break;
    case asTYPEID_INT32:
        std::snprintf(text, sizeof text, "%d", *static_cast<const int32_t*>(address));
        break;
    case asTYPEID_INT64:
        std::snprintf(text, sizeof text, "%lld",
                      static_cast<long long>(*static_cast<const int64_t*>(address)));
        break;
    case asTYPEID_UINT8:
        std::snprintf(text, sizeof text, "%u", *static_cast<const uint8_t*>(address));
        break;
    case asTYPEID_UINT16:
        std::snprintf(text, sizeof text, "%u", *static_cast<const uint16_t*>(address));
        break;
    case asTYPEID_UINT32:
        std::snprintf(text, sizeof text, "%u", *static_cast<const uint32_t*>(address));
        break;
    case asTYPEID_UINT64:
        std::snprintf(text, sizeof text, "%llu",
                      static_cast<unsigned long long>(*static_cast<const uint64_t*>(address)));
        break;
    case asTYPEID_FLOAT:
        std::snprintf(text, sizeof text, "%a", *static_cast<const float*>(address));
        break;
    case asTYPEID_DOUBLE:
        std::snprintf(text, sizeof text, "%a", *static_cast<const double*>(address));
        break;
    default:
        break;
    }
    return text;
}

// Builds script into a fresh engine (with the JIT when jitOptions >= 0) and runs int64 main().
inline ScriptRun RunScript(const std::string& script, int jitOptions)
{
    CountingJit jit(jitOptions < 0 ? 0 : jitOptions);
    asIScriptEngine* const engine = asCreateScriptEngine();
    engine->SetMessageCallback(asFUNCTION(IgnoreScriptMessage), nullptr, asCALL_CDECL);
    engine->SetEngineProperty(asEP_INCLUDE_JIT_INSTRUCTIONS, true);
    if (jitOptions >= 0)
        engine->SetJITCompiler(&jit);
    engine->RegisterGlobalFunction("void x87Empty()", asFUNCTION(X87Empty), asCALL_CDECL);
    asIScriptModule* const module = engine->GetModule("m", asGM_ALWAYS_CREATE);
    module->AddScriptSection("s", script.c_str());
    ScriptRun run;
    EXPECT_GE(module->Build(), 0) << script;
    X87BusyCount() = 0;
    asIScriptContext* const context = engine->CreateContext();
    context->Prepare(module->GetFunctionByDecl("int64 main()"));
    run.status = context->Execute();
    X87Empty();
    run.x87Busy = X87BusyCount();
    if (run.status == asEXECUTION_FINISHED)
        run.value = static_cast<int64_t>(context->GetReturnQWord());
    if (run.status == asEXECUTION_EXCEPTION)
    {
        run.exception = context->GetExceptionString();
        run.line = context->GetExceptionLineNumber();
    }
    for (asUINT i = 0; i < module->GetGlobalVarCount(); ++i)
    {
        const char* name = nullptr;
        int typeId = 0;
        module->GetGlobalVar(i, &name, nullptr, &typeId);
        run.globals.emplace_back(name, GlobalText(typeId, module->GetAddressOfGlobalVar(i)));
    }
    context->Release();
    engine->ShutDownAndRelease();
    run.functionsCompiled = jit.compiled;
    run.functionsRefused = jit.refused;
    return run;
}

// Runs script both ways and expects the same outcome; describe names a global for the failure
// text (the expression that computed it, say). Answers the interpreted run.
template <typename Describe>
ScriptRun ExpectSameOutcome(const std::string& script, int jitOptions, Describe describe)
{
    const ScriptRun interpreted = RunScript(script, -1);
    const ScriptRun compiled = RunScript(script, jitOptions);
    EXPECT_EQ(compiled.status, interpreted.status) << script;
    EXPECT_EQ(compiled.value, interpreted.value) << script;
    EXPECT_EQ(compiled.exception, interpreted.exception) << script;
    EXPECT_EQ(compiled.line, interpreted.line) << script;
    EXPECT_GT(compiled.functionsCompiled, 0);
    EXPECT_EQ(compiled.functionsRefused, 0) << script;
    EXPECT_EQ(compiled.x87Busy, 0) << "x87 registers left in use\n" << script;
    EXPECT_EQ(compiled.globals.size(), interpreted.globals.size());
    for (size_t i = 0; i < compiled.globals.size() && i < interpreted.globals.size(); ++i)
        EXPECT_EQ(compiled.globals[i].second, interpreted.globals[i].second)
            << compiled.globals[i].first << ": " << describe(compiled.globals[i].first);
    return interpreted;
}

inline ScriptRun ExpectSameOutcome(const std::string& script, int jitOptions = 0)
{
    return ExpectSameOutcome(script, jitOptions, [&](const std::string&) { return script; });
}

} // namespace Mirren::AngelScriptEngine::JIT::scriptcomparison
