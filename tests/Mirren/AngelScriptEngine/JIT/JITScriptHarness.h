// The compiled-against-interpreted harness of the JIT tests: a script built into a fresh engine,
// run interpreted or with a compiler, and everything it leaves (value, globals bit for bit,
// printed output, exception text and line) compared between the two runs.
#pragma once

#include "Mirren/AngelScriptEngine/JIT/JITCompiler.h"

#include <angelscript/scriptstdstring.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace Mirren::AngelScriptEngine::JIT::scriptharness
{

using namespace AngelScript;

inline std::string sPrinted;

inline void Print(int value)
{
    sPrinted += std::to_string(value) + ";";
}

// Counts the functions the engine had compiled.
class CountingCompiler : public asCJITCompiler
{
public:
    using asCJITCompiler::asCJITCompiler;
    int CompileFunction(asIScriptFunction* function, asJITFunction* output) override
    {
        const int result = asCJITCompiler::CompileFunction(function, output);
        ++(result == 0 ? compiled : refused);
        if (result == 0)
            mostPages = std::max(mostPages, PagesHeldBy(*output));
        return result;
    }
    int compiled = 0;
    int refused = 0;
    size_t mostPages = 0;
};

struct Outcome
{
    int status = 0;
    int64_t value = 0;
    std::string globals;
    std::string printed;
    std::string exception;
    int line = 0;
};

inline void IgnoreMessage(const asSMessageInfo*, void*) {}

// Plain value types of these sizes, copied by the script's COPY instruction: fill(seed) writes
// every word, checksum() weighs every word by its position, and nullRefN() answers a null
// reference to one.
inline constexpr int kValueSizes[] = {4, 8, 12, 40, 128, 132, 200};

inline int ValueWords(asIScriptGeneric* generic)
{
    return generic->GetEngine()->GetTypeInfoById(generic->GetObjectTypeId())->GetSize() / 4;
}

inline void FillValue(asIScriptGeneric* generic)
{
    auto* const words = static_cast<int32_t*>(generic->GetObject());
    const int32_t seed = static_cast<int32_t>(generic->GetArgDWord(0));
    for (int i = 0; i < ValueWords(generic); ++i)
        words[i] = seed * 1000 + i;
}

inline void ValueChecksum(asIScriptGeneric* generic)
{
    const auto* const words = static_cast<const int32_t*>(generic->GetObject());
    int32_t sum = 0;
    for (int i = 0; i < ValueWords(generic); ++i)
        sum += (i + 1) * words[i];
    generic->SetReturnDWord(static_cast<asDWORD>(sum));
}

inline void NullReference(asIScriptGeneric* generic)
{
    generic->SetReturnAddress(nullptr);
}

inline void RegisterValueTypes(asIScriptEngine* engine)
{
    for (const int size : kValueSizes)
    {
        const std::string type = "V" + std::to_string(size);
        engine->RegisterObjectType(type.c_str(), size, asOBJ_VALUE | asOBJ_POD);
        engine->RegisterObjectMethod(type.c_str(), "void fill(int)", asFUNCTION(FillValue),
                                     asCALL_GENERIC);
        engine->RegisterObjectMethod(type.c_str(), "int checksum() const",
                                     asFUNCTION(ValueChecksum), asCALL_GENERIC);
        engine->RegisterGlobalFunction((type + "& nullRef" + std::to_string(size) + "()").c_str(),
                                       asFUNCTION(NullReference), asCALL_GENERIC);
    }
}

// Builds script into a fresh engine (with the compiler when given, and what registerMore adds to
// the engine) and runs int64 main(), resuming it each time it is suspended ("suspended;" is
// printed then).
inline Outcome RunMain(const std::string& script, asIJITCompiler* compiler,
                       void (*registerMore)(asIScriptEngine*) = nullptr)
{
    asIScriptEngine* const engine = asCreateScriptEngine();
    engine->SetMessageCallback(asFUNCTION(IgnoreMessage), nullptr, asCALL_CDECL);
    engine->SetEngineProperty(asEP_INCLUDE_JIT_INSTRUCTIONS, true);
    if (compiler)
        engine->SetJITCompiler(compiler);
    engine->RegisterGlobalFunction("void print(int)", asFUNCTION(Print), asCALL_CDECL);
    RegisterStdString(engine);
    RegisterValueTypes(engine);
    if (registerMore)
        registerMore(engine);
    asIScriptModule* const module = engine->GetModule("m", asGM_ALWAYS_CREATE);
    module->AddScriptSection("s", script.c_str());
    Outcome outcome;
    EXPECT_GE(module->Build(), 0) << script;
    sPrinted.clear();
    asIScriptContext* const context = engine->CreateContext();
    context->Prepare(module->GetFunctionByDecl("int64 main()"));
    for (outcome.status = context->Execute(); outcome.status == asEXECUTION_SUSPENDED;
         outcome.status = context->Execute())
        sPrinted += "suspended;";
    if (outcome.status == asEXECUTION_FINISHED)
        outcome.value = static_cast<int64_t>(context->GetReturnQWord());
    if (outcome.status == asEXECUTION_EXCEPTION)
    {
        outcome.exception = context->GetExceptionString();
        outcome.line = context->GetExceptionLineNumber();
    }
    outcome.printed = sPrinted;
    for (asUINT i = 0; i < module->GetGlobalVarCount(); ++i)
    {
        int typeId = 0;
        module->GetGlobalVar(i, nullptr, nullptr, &typeId);
        const void* const address = module->GetAddressOfGlobalVar(i);
        char text[64] = "";
        if (typeId == asTYPEID_INT32)
            std::snprintf(text, sizeof text, "%d;", *static_cast<const int32_t*>(address));
        else if (typeId == asTYPEID_DOUBLE) // every bit compared
            std::snprintf(text, sizeof text, "%a;", *static_cast<const double*>(address));
        else if (typeId == asTYPEID_FLOAT)
            std::snprintf(text, sizeof text, "%a;", *static_cast<const float*>(address));
        outcome.globals += text;
    }
    context->Release();
    engine->ShutDownAndRelease();
    return outcome;
}

// A named script of a compared-with-interpreter table.
struct ScriptCase
{
    const char* name;
    const char* script;
};

inline void ExpectSame(const Outcome& interpreted, const Outcome& compiled)
{
    EXPECT_EQ(compiled.status, interpreted.status);
    EXPECT_EQ(compiled.value, interpreted.value);
    EXPECT_EQ(compiled.globals, interpreted.globals);
    EXPECT_EQ(compiled.printed, interpreted.printed);
    EXPECT_EQ(compiled.exception, interpreted.exception);
    EXPECT_EQ(compiled.line, interpreted.line);
}

} // namespace Mirren::AngelScriptEngine::JIT::scriptharness
