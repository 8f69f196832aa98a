// The runtime helpers that reach into the script engine: allocation and release of objects,
// handle casts, script calls, returns and suspension, and the compile-time instruction tables.
// They use the library's internal classes (AngelScript 2.35.1, checked at compile time).
#include "Mirren/AngelScriptEngine/JIT/JITHelpers.h"

#include "Mirren/AngelScriptEngine/JIT/JITEngineFields.h"

#include <as_context.h>
#include <as_module.h>
#include <as_objecttype.h>
#include <as_scriptengine.h>
#include <as_scriptfunction.h>
#include <as_scriptobject.h>
#include <as_texts.h>

#include <cstring>

// Gives generated code plain functions for what it can't do inline, each turning the public
// interface pointers it receives into the library's internal classes and calling the engine or
// context through them. The call helpers only prepare the callee's frame. Those that answer with a
// function report the one now current, or null when none was entered. The return and suspend
// helpers change the context's status and register record, so the caller's position must be in
// that record before they run.
static_assert(ANGELSCRIPT_VERSION == 23501, "the JIT reads internals of AngelScript 2.35.1");

namespace Mirren::AngelScriptEngine::JIT
{
namespace
{

using namespace AngelScript;

asCContext* Internal(asIScriptContext* context)
{
    return static_cast<asCContext*>(context);
}

asCScriptEngine* Internal(asIScriptEngine* engine)
{
    return static_cast<asCScriptEngine*>(engine);
}

asCScriptFunction* Internal(asIScriptFunction* function)
{
    return static_cast<asCScriptFunction*>(function);
}

asCObjectType* Internal(asITypeInfo* type)
{
    return static_cast<asCObjectType*>(type);
}

// A failed call setup, such as one on a null object, raises a script exception, which moves the
// status away from active. Null therefore tells the caller that there is no callee to enter.
asIScriptFunction* RunningOrNull(asCContext* context)
{
    return context->m_status == asEXECUTION_ACTIVE ? context->m_currentFunction : nullptr;
}

} // namespace

void* jitAllocZeroed(uint32_t bytes)
{
    void* const block = asAllocMem(bytes);
    if (block)
        std::memset(block, 0, bytes);
    return block;
}

// Does the first half of a script object's allocation: the object is created and pushed as the
// constructor's object pointer, and the constructor call itself is left to the caller. The program
// pointer is moved on here, so the constructor returns to the following instruction.
void* jitAllocScriptObject(asITypeInfo* type, asIScriptFunction* constructor,
                           asIScriptEngine* engine, asSVMRegisters* registers)
{
    asCObjectType* const objectType = Internal(type);
    void* const memory = Internal(engine)->CallAlloc(objectType);
    ScriptObject_Construct(objectType, static_cast<asCScriptObject*>(memory));
    // The variable that receives the object sits just above the constructor's arguments.
    asDWORD* const stack = registers->stackPointer;
    void** variable = nullptr;
    // Offsets count 32-bit words: with an int and a double as arguments the variable's address is
    // read at stack + 3. This must happen before the push below moves the stack pointer.
    std::memcpy(&variable, stack + Internal(constructor)->GetSpaceNeededForArguments(),
                sizeof variable);
    if (variable)
        *variable = memory;
    registers->stackPointer = stack - AS_PTR_SIZE;
    std::memcpy(registers->stackPointer, &memory, sizeof memory);
    registers->programPointer += 4; // past the 4-word allocation instruction
    return memory;
}

void* jitAllocObject(asIScriptEngine* engine, asITypeInfo* type)
{
    return Internal(engine)->CallAlloc(Internal(type));
}

void jitCallObjectMethod(asIScriptEngine* engine, void* object, asIScriptFunction* method)
{
    asCScriptFunction* const function = Internal(method);
    Internal(engine)->CallObjectMethod(object, function->sysFuncIntf, function);
}

// The destructor needs the memory intact, so the free comes second.
void jitDestroyAndFree(asIScriptEngine* engine, void* object, asIScriptFunction* destructor)
{
    jitCallObjectMethod(engine, object, destructor);
    Internal(engine)->CallFree(object);
}

void jitFree(asIScriptEngine* engine, void* object)
{
    Internal(engine)->CallFree(object);
}

void jitFreeList(asIScriptEngine* engine, asITypeInfo* listPatternType, void* buffer)
{
    // Elements are released by walking the buffer with its pattern type, so this must precede
    // freeing the buffer.
    Internal(engine)->DestroyList(static_cast<asBYTE*>(buffer), Internal(listPatternType));
    asFreeMem(buffer);
}

void jitCallMethodThroughInterface(asIScriptEngine* engine, void* object,
                                   asSSystemFunctionInterface* callInterface,
                                   asIScriptFunction* method)
{
    Internal(engine)->CallObjectMethod(object, callInterface, Internal(method));
}

// Tests the object's runtime type. A successful cast adds a reference that the result's holder
// must release; a null or unrelated object gives null and no reference.
asIScriptObject* jitCastHandle(asIScriptObject* object, asITypeInfo* target)
{
    if (object == nullptr)
        return nullptr;
    const asITypeInfo* const type = object->GetObjectType();
    if (!type->DerivesFrom(target) && !type->Implements(target))
        return nullptr;
    object->AddRef();
    return object;
}

void jitCallScriptFunction(asIScriptContext* context, asIScriptFunction* function)
{
    Internal(context)->CallScriptFunction(Internal(function));
}

// The implementation depends on the object on the script stack, so it is known only after the call
// is set up and is read back as the current function.
asIScriptFunction* jitCallInterfaceMethod(asIScriptContext* context, asIScriptFunction* method)
{
    asCContext* const internal = Internal(context);
    internal->CallInterfaceMethod(Internal(method));
    return RunningOrNull(internal);
}

asIScriptFunction* jitCallBound(asIScriptContext* context, uint32_t importIndex)
{
    asCContext* const internal = Internal(context);
    asCScriptEngine* const engine = internal->m_engine;
    // Only the low 16 bits are the index: 0x40000003 selects import 3.
    const asUINT index = importIndex & 0xFFFF;
    if (index >= engine->importedFunctions.GetLength() || !engine->importedFunctions[index])
        return nullptr;
    const int boundId = engine->importedFunctions[index]->boundFunctionId;
    if (boundId == -1)
    {
        // As the interpreter does: the exception handler releases the arguments pushed for it.
        internal->m_needToCleanupArgs = true;
        internal->SetInternalException(TXT_UNBOUND_FUNCTION);
        return nullptr;
    }
    // The unsigned cast also rejects other negative ids, since -2 becomes 4294967294.
    if (static_cast<asUINT>(boundId) >= engine->scriptFunctions.GetLength())
        return nullptr;
    asCScriptFunction* const function = engine->scriptFunctions[boundId];
    // Null here raises no exception and leaves the call stack as it was, unlike the unbound case
    // above.
    if (function == nullptr || function->funcType != asFUNC_SCRIPT)
        return nullptr;
    internal->CallScriptFunction(function);
    return RunningOrNull(internal);
}

void jitReturn(asIScriptContext* context)
{
    asCContext* const internal = Internal(context);
    const asUINT length = internal->m_callStack.GetLength();
    // An empty call stack, or a null first entry (a nested run started by the application):
    // the execution is finished.
    constexpr asUINT kEntries = fields::kCallStateEntries;
    // The length test must come first, as the unsigned subtraction would wrap. With 18 entries,
    // entry 9 starts the newest saved state.
    if (length < kEntries || internal->m_callStack[length - kEntries] == 0)
    {
        internal->m_status = asEXECUTION_FINISHED;
        return;
    }
    internal->PopCallState();
}

bool jitSuspendCheck(asIScriptContext* context)
{
    asCContext* const internal = Internal(context);
    // The callback runs before the flag is read, so a suspension it requests takes effect at this
    // same instruction.
    if (internal->m_lineCallback)
        internal->CallLineCallback();
    if (!internal->m_doSuspend)
        return false;
    // Without this step, resuming would execute the same suspend instruction again.
    internal->m_regs.programPointer += 1; // past the one-word suspend instruction
    internal->m_status = asEXECUTION_SUSPENDED;
    return true;
}

int jitInstructionLength(uint32_t instruction)
{
    if (instruction > 255)
        return 0;
    return asBCTypeSize[asBCInfo[instruction].type];
}

// Adds up the script stack bytes taken by the unbroken run of pushes starting at first. PshV4,
// PSF, PshC4 and then a call give 4 + 8 + 4 = 16; the first other instruction ends the count.
int jitPushRunBytes(const uint32_t* first, const uint32_t* end)
{
    int bytes = 0;
    for (const uint32_t* at = first; at < end;)
    {
        const asBYTE op = *reinterpret_cast<const asBYTE*>(at);
        switch (op)
        {
        case asBC_PshGPtr:
        case asBC_PSF:
        case asBC_PshC8:
        case asBC_PshVPtr:
        case asBC_PshRPtr:
        case asBC_PshNull:
        case asBC_OBJTYPE:
        case asBC_PGA:
        case asBC_VAR:
        case asBC_FuncPtr:
        case asBC_PshV8:
            bytes += 8;
            break;
        case asBC_PshC4:
        case asBC_PshV4:
        case asBC_PshG4:
        case asBC_TYPEID:
            bytes += 4;
            break;
        default:
            return bytes;
        }
        const int length = jitInstructionLength(op);
        // A length of 0 would never advance the loop.
        if (length <= 0)
            return bytes;
        at += length;
    }
    return bytes;
}

} // namespace Mirren::AngelScriptEngine::JIT
