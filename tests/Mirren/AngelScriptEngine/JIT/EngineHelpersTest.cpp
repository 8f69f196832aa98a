// The runtime helpers that work on a real script engine: returns, suspension checks, handle
// casts, calls of unbound imports, and the instruction tables used at compile time.
#include "Mirren/AngelScriptEngine/JIT/JITHelpers.h"

#include "Mirren/AngelScriptEngine/JIT/JITEngineFields.h"

#include <angelscript.h>
#include <as_context.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace Mirren::AngelScriptEngine::JIT
{
namespace
{

using namespace AngelScript;

// A bare engine with one module built from source; fails the test when it does not build.
class EngineHelpersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The engine starts bare: no add-ons and no message callback, so scripts can use only the
        // language itself and the function registered next.
        engine = asCreateScriptEngine(ANGELSCRIPT_VERSION);
        ASSERT_NE(engine, nullptr);
        // Registered before any module is built, because a script that names callUnbound compiles
        // only if the engine already knows it.
        ASSERT_GE(engine->RegisterGlobalFunction("void callUnbound()", asFUNCTION(CallUnbound),
                                                 asCALL_CDECL),
                  0);
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even after a fatal failure in SetUp, so engine may still be
        // null here.
        if (engine)
            engine->ShutDownAndRelease();
    }

    // Returns null when the source does not compile, which callers assert on before use. The
    // module belongs to the engine, and a second call discards the earlier "test" module, so
    // pointers taken from that one must not be kept.
    asIScriptModule* Build(const char* source)
    {
        asIScriptModule* const module = engine->GetModule("test", asGM_ALWAYS_CREATE);
        module->AddScriptSection("test", source);
        return module->Build() >= 0 ? module : nullptr;
    }

    // Called by a script: runs the helper on the context that runs the script.
    static void CallUnbound() { jitCallBound(asGetActiveContext(), 0); }

    // AddRef returns the count including the reference just added, so an object held twice gives 3
    // and the result is 2. The paired Release leaves the count as it was found.
    static int ReferencesOf(asIScriptObject* object)
    {
        const int count = object->AddRef();
        object->Release();
        return count - 1;
    }

    asIScriptEngine* engine = nullptr;
};

// The context is prepared but not executed, so jitReturn finds no calling frame to go back to and
// has to end the run instead.
TEST_F(EngineHelpersTest, ReturnWithAnEmptyCallStackFinishesTheContext)
{
    asIScriptModule* const module = Build("int f() { return 1; }");
    ASSERT_NE(module, nullptr);
    asIScriptContext* const context = engine->CreateContext();
    ASSERT_GE(context->Prepare(module->GetFunctionByName("f")), 0);
    jitReturn(context);
    EXPECT_EQ(context->GetState(), asEXECUTION_FINISHED);
    context->Release();
}

// Has the signature of a line callback; the second parameter is the user pointer, null at both
// places that install it.
void RequestSuspend(asIScriptContext* context, void*)
{
    context->Suspend();
}

// Works on a context that is prepared but not run, in three rounds: no request, a request made
// beforehand, and a request made by the line callback. Between rounds the internal fields are put
// back by hand.
TEST_F(EngineHelpersTest, SuspendCheck)
{
    asIScriptModule* const module = Build("void f() {}");
    ASSERT_NE(module, nullptr);
    asIScriptContext* const context = engine->CreateContext();
    ASSERT_GE(context->Prepare(module->GetFunctionByName("f")), 0);
    asCContext* const internal = static_cast<asCContext*>(context);
    asDWORD* const programPointer = internal->m_regs.programPointer;

    // Without a request or callback the check must leave no trace: same state, same program
    // pointer.
    EXPECT_FALSE(jitSuspendCheck(context));
    EXPECT_EQ(context->GetState(), asEXECUTION_PREPARED);
    EXPECT_EQ(internal->m_regs.programPointer, programPointer);

    context->Suspend();
    EXPECT_TRUE(jitSuspendCheck(context));
    EXPECT_EQ(context->GetState(), asEXECUTION_SUSPENDED);
    // The pointer moves on by one asDWORD, so a resumed run continues after the suspend
    // instruction and does not repeat it.
    EXPECT_EQ(internal->m_regs.programPointer, programPointer + 1);

    // The line callback runs first, and may itself ask for the suspension.
    internal->m_status = asEXECUTION_PREPARED;
    // With the earlier request cleared, only the callback can make the next check return true.
    internal->m_doSuspend = false;
    internal->m_regs.programPointer = programPointer;
    ASSERT_GE(context->SetLineCallback(asFUNCTION(RequestSuspend), nullptr, asCALL_CDECL), 0);
    EXPECT_TRUE(jitSuspendCheck(context));
    EXPECT_EQ(context->GetState(), asEXECUTION_SUSPENDED);

    internal->m_status = asEXECUTION_PREPARED; // never ran: let it be released as prepared
    internal->m_doSuspend = false;
    internal->m_regs.programPointer = programPointer;
    context->Release();
}

TEST_F(EngineHelpersTest, CastHandleAddsOneReferenceOnlyForAMatchingType)
{
    asIScriptModule* const module =
        Build("interface I {} interface J {} class Base {} class C : Base, I {}");
    ASSERT_NE(module, nullptr);
    asITypeInfo* const typeC = module->GetTypeInfoByName("C");
    auto* const object = static_cast<asIScriptObject*>(engine->CreateScriptObject(typeC));
    ASSERT_NE(object, nullptr);
    // Later counts are compared with this baseline, so the test does not depend on how many
    // references a new object starts with.
    const int before = ReferencesOf(object);

    EXPECT_EQ(jitCastHandle(object, module->GetTypeInfoByName("I")), object);
    EXPECT_EQ(ReferencesOf(object), before + 1);
    EXPECT_EQ(jitCastHandle(object, module->GetTypeInfoByName("Base")), object);
    EXPECT_EQ(ReferencesOf(object), before + 2);
    // C does not implement J, so the cast gives null and must not take a reference, or the object
    // would leak.
    EXPECT_EQ(jitCastHandle(object, module->GetTypeInfoByName("J")), nullptr);
    EXPECT_EQ(ReferencesOf(object), before + 2);
    EXPECT_EQ(jitCastHandle(nullptr, module->GetTypeInfoByName("I")), nullptr);

    // One release for the creation and one for each of the two successful casts.
    object->Release();
    object->Release();
    object->Release();
}

// The import is declared but not bound. Script function run calls CallUnbound, which calls the
// helper on the active context, so the exception surfaces as the result of Execute.
TEST_F(EngineHelpersTest, CallOfAnUnboundImportRaisesTheScriptException)
{
    asIScriptModule* const module = Build("import void missing() from \"elsewhere\";\n"
                                          "void run() { callUnbound(); }");
    ASSERT_NE(module, nullptr);
    ASSERT_EQ(module->GetImportedFunctionCount(), 1u);
    asIScriptContext* const context = engine->CreateContext();
    ASSERT_GE(context->Prepare(module->GetFunctionByName("run")), 0);
    EXPECT_EQ(context->Execute(), asEXECUTION_EXCEPTION);
    EXPECT_EQ(std::string(context->GetExceptionString()), "Unbound function called");
    context->Release();
}

// Copies the bytes found at a byte offset, which avoids alignment and aliasing trouble; T must be
// trivially copyable.
template<typename T>
T ReadAt(const void* object, size_t offset)
{
    T value;
    std::memcpy(&value, static_cast<const char*>(object) + offset, sizeof value);
    return value;
}

// The positions generated code uses agree with what the library's own interface reports.
TEST_F(EngineHelpersTest, FieldPositionsMatchTheLibrary)
{
    asIScriptModule* const module = Build("int f() { return 1; }");
    ASSERT_NE(module, nullptr);
    asIScriptFunction* const function = module->GetFunctionByName("f");
    asIScriptContext* const context = engine->CreateContext();
    ASSERT_GE(context->Prepare(function), 0);
    // Register offsets count from the register block inside the context, not from the context
    // itself.
    const void* const registers =
        static_cast<const char*>(static_cast<void*>(context)) + fields::kContextRegisters;
    EXPECT_EQ(ReadAt<int>(context, fields::kContextStatus), asEXECUTION_PREPARED);
    EXPECT_EQ(ReadAt<asIScriptFunction*>(context, fields::kContextCurrentFunction), function);
    EXPECT_EQ(ReadAt<asUINT>(context, fields::kContextCallStackLength), 0u);
    EXPECT_FALSE(ReadAt<bool>(context, fields::kContextDoSuspend));
    context->Suspend();
    EXPECT_TRUE(ReadAt<bool>(context, fields::kContextDoSuspend));
    // One Suspend call raises two flags, one in the context and one in the registers, and both
    // positions are checked.
    EXPECT_TRUE(ReadAt<bool>(registers, fields::kRegistersDoProcessSuspend));
    ASSERT_GE(context->SetLineCallback(asFUNCTION(RequestSuspend), nullptr, asCALL_CDECL), 0);
    EXPECT_TRUE(ReadAt<bool>(context, fields::kContextLineCallback));
    EXPECT_EQ(context->Execute(), asEXECUTION_SUSPENDED);
    EXPECT_EQ(ReadAt<int>(context, fields::kContextStatus), asEXECUTION_SUSPENDED);
    EXPECT_EQ(ReadAt<asIScriptContext*>(registers, fields::kRegistersContext), context);
    // Suspended inside f: the program pointer lies in f's byte code.
    asUINT byteCodeLength = 0;
    asDWORD* const byteCode = function->GetByteCode(&byteCodeLength);
    asDWORD* const programPointer = ReadAt<asDWORD*>(registers, fields::kRegistersProgramPointer);
    EXPECT_GE(programPointer, byteCode);
    EXPECT_LT(programPointer, byteCode + byteCodeLength);
    // The run stopped midway, so it is ended before the context is released.
    context->Abort();
    context->Release();
}

// Lengths are in asDWORD words, opcode word included: PshC8 takes 1 + 2 for its 64-bit constant,
// and ALLOC takes 1 + 2 for a 64-bit pointer + 1 for a function id.
TEST(JITCompileHelpersTest, InstructionLengthsAndPushRuns)
{
    EXPECT_EQ(jitInstructionLength(asBC_PopPtr), 1);
    EXPECT_EQ(jitInstructionLength(asBC_CALL), 2);
    EXPECT_EQ(jitInstructionLength(asBC_PshC8), 3);
    EXPECT_EQ(jitInstructionLength(asBC_ALLOC), 4);

    // Instructions start at words 0, 2, 3, 4, 6 and 7. PshV8 keeps its variable number, 1, in the
    // upper half of its only word, while 5 and 9 are arguments that must be skipped and not read
    // as opcodes.
    const asDWORD code[] = {asBC_PshC4,   5,           asBC_PshV8 | (1u << 16),
                            asBC_PshNull, asBC_TYPEID, 9,
                            asBC_RET,     asBC_PshNull};
    const asDWORD* const end = code + sizeof code / sizeof code[0];
    EXPECT_EQ(jitPushRunBytes(code, end), 4 + 8 + 8 + 4); // stops at RET
    // A run that begins at a non-push instruction is empty, even though a PshNull follows the RET.
    EXPECT_EQ(jitPushRunBytes(code + 6, end), 0);
    // The range holds only the PshNull at word 3, whose null pointer takes 8 bytes; the TYPEID at
    // word 4 lies outside it.
    EXPECT_EQ(jitPushRunBytes(code + 3, code + 4), 8); // stops at the end
}

} // namespace
} // namespace Mirren::AngelScriptEngine::JIT
