// The compiled-against-interpreted harness of the JIT tests: a script built into a fresh engine,
// run interpreted or with a compiler, and everything it leaves (value, every global bit for bit,
// printed output, exception text and line) compared between the two runs. Compiled runs check
// that every function got code, and scripts can call x87Empty() to note whether the x87 register
// stack was empty there.
#pragma once

#include "Mirren/AngelScriptEngine/JIT/JITCompiler.h"
#include "Mirren/AngelScriptEngine/JIT/JITHelpers.h"

#include <angelscript/scriptstdstring.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Mirren::AngelScriptEngine::JIT::scriptharness
{

using namespace AngelScript;

inline std::string sPrinted;

inline void Print(int value)
{
    sPrinted += std::to_string(value) + ";";
}

// x87Empty() calls that found registers in use.
inline int sX87Busy = 0;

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
        ++sX87Busy;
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

// Also records every instruction of the byte code it is given.
class OpcodeRecordingCompiler : public CountingCompiler
{
public:
    using CountingCompiler::CountingCompiler;
    int CompileFunction(asIScriptFunction* function, asJITFunction* output) override
    {
        asUINT length = 0;
        const asDWORD* const code = function->GetByteCode(&length);
        for (asUINT at = 0; code && at < length;)
        {
            const auto opcode = static_cast<uint8_t>(code[at]);
            opcodes.insert(opcode);
            at += static_cast<asUINT>(std::max(1, jitInstructionLength(opcode)));
        }
        return CountingCompiler::CompileFunction(function, output);
    }
    std::set<uint8_t> opcodes;
};

struct Outcome
{
    int status = 0;
    int64_t value = 0;
    // Each global's name and value as text (integers by value, float and double every bit), in
    // declaration order.
    std::vector<std::pair<std::string, std::string>> globalValues;
    std::string printed;
    std::string exception;
    int line = 0;
    int x87Busy = 0;

    // The globals' values, each followed by ';'.
    [[nodiscard]] std::string Globals() const
    {
        std::string text;
        for (const auto& [name, value] : globalValues)
            text += value + ";";
        return text;
    }
};

inline void IgnoreMessage(const asSMessageInfo*, void*) {}

inline std::string GlobalText(int typeId, const void* address)
{
    char text[64] = "?";
    switch (typeId)
    {
    case asTYPEID_BOOL:
    case asTYPEID_UINT8:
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

// What a run adds to the harness's engine: registrations, a second module "lib" built before the
// script, whose functions the script's imports are bound to (those it lacks stay unbound), and
// what is set on the context before the run.
struct RunSetup
{
    void (*registerMore)(asIScriptEngine*) = nullptr;
    const char* library = nullptr;
    void (*prepareContext)(asIScriptContext*) = nullptr;
};

// Builds script into a fresh engine (with the compiler when given) and runs int64 main(),
// resuming it each time it is suspended ("suspended;" is printed then).
inline Outcome RunMain(const std::string& script, asIJITCompiler* compiler, RunSetup setup)
{
    asIScriptEngine* const engine = asCreateScriptEngine();
    engine->SetMessageCallback(asFUNCTION(IgnoreMessage), nullptr, asCALL_CDECL);
    engine->SetEngineProperty(asEP_INCLUDE_JIT_INSTRUCTIONS, true);
    if (compiler)
        engine->SetJITCompiler(compiler);
    engine->RegisterGlobalFunction("void print(int)", asFUNCTION(Print), asCALL_CDECL);
    engine->RegisterGlobalFunction("void x87Empty()", asFUNCTION(X87Empty), asCALL_CDECL);
    RegisterStdString(engine);
    RegisterValueTypes(engine);
    if (setup.registerMore)
        setup.registerMore(engine);
    if (setup.library)
    {
        asIScriptModule* const library = engine->GetModule("lib", asGM_ALWAYS_CREATE);
        library->AddScriptSection("lib", setup.library);
        EXPECT_GE(library->Build(), 0) << setup.library;
    }
    asIScriptModule* const module = engine->GetModule("m", asGM_ALWAYS_CREATE);
    module->AddScriptSection("s", script.c_str());
    Outcome outcome;
    EXPECT_GE(module->Build(), 0) << script;
    if (setup.library)
        module->BindAllImportedFunctions();
    sPrinted.clear();
    sX87Busy = 0;
    asIScriptContext* const context = engine->CreateContext();
    context->Prepare(module->GetFunctionByDecl("int64 main()"));
    if (setup.prepareContext)
        setup.prepareContext(context);
    for (outcome.status = context->Execute(); outcome.status == asEXECUTION_SUSPENDED;
         outcome.status = context->Execute())
        sPrinted += "suspended;";
    X87Empty();
    outcome.x87Busy = sX87Busy;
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
        const char* name = nullptr;
        int typeId = 0;
        module->GetGlobalVar(i, &name, nullptr, &typeId);
        outcome.globalValues.emplace_back(name,
                                          GlobalText(typeId, module->GetAddressOfGlobalVar(i)));
    }
    context->Release();
    engine->ShutDownAndRelease();
    return outcome;
}

inline Outcome RunMain(const std::string& script, asIJITCompiler* compiler,
                       void (*registerMore)(asIScriptEngine*) = nullptr)
{
    return RunMain(script, compiler, RunSetup{registerMore, nullptr, nullptr});
}

// A named script of a compared-with-interpreter table.
struct ScriptCase
{
    const char* name;
    const char* script;
};

// describe(name) says what computed a global, for the failure text.
template <typename Describe>
void ExpectSame(const Outcome& interpreted, const Outcome& compiled, Describe describe)
{
    EXPECT_EQ(compiled.status, interpreted.status);
    EXPECT_EQ(compiled.value, interpreted.value);
    EXPECT_EQ(compiled.printed, interpreted.printed);
    EXPECT_EQ(compiled.exception, interpreted.exception);
    EXPECT_EQ(compiled.line, interpreted.line);
    EXPECT_EQ(compiled.x87Busy, 0) << "x87 registers left in use";
    EXPECT_EQ(compiled.globalValues.size(), interpreted.globalValues.size());
    for (size_t i = 0; i < compiled.globalValues.size() && i < interpreted.globalValues.size(); ++i)
        EXPECT_EQ(compiled.globalValues[i].second, interpreted.globalValues[i].second)
            << compiled.globalValues[i].first << ": " << describe(compiled.globalValues[i].first);
}

inline void ExpectSame(const Outcome& interpreted, const Outcome& compiled)
{
    ExpectSame(interpreted, compiled, [](const std::string&) { return std::string(); });
}

// Runs script interpreted and compiled with jitOptions and expects the same outcome, with every
// function compiled; answers the interpreted run.
template <typename Describe>
Outcome ExpectSameOutcome(const std::string& script, int32_t jitOptions, Describe describe)
{
    SCOPED_TRACE(script);
    const Outcome interpreted = RunMain(script, nullptr);
    CountingCompiler compiler(jitOptions);
    const Outcome compiled = RunMain(script, &compiler);
    EXPECT_GT(compiler.compiled, 0);
    EXPECT_EQ(compiler.refused, 0);
    ExpectSame(interpreted, compiled, describe);
    return interpreted;
}

inline Outcome ExpectSameOutcome(const std::string& script, int32_t jitOptions = 0)
{
    return ExpectSameOutcome(script, jitOptions, [](const std::string&) { return std::string(); });
}

} // namespace Mirren::AngelScriptEngine::JIT::scriptharness
