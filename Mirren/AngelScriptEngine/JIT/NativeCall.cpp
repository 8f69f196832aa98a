// Native calls from compiled script code under System V x86-64. The direct path builds the
// argument list of the registered function's native interface (return pointer, object, the
// parameters read off the script stack) and places it with the described-call builder, so
// integer and float positions are counted apart and no source register is overwritten before it
// is read. Functions the direct path does not cover go through the engine's generic routine.
#include "Mirren/AngelScriptEngine/JIT/NativeCall.h"

#include "Mirren/AngelScriptEngine/JIT/JITEngineFields.h"
#include "Mirren/AngelScriptEngine/JIT/JITHelpers.h"

#include <as_context.h>
// as_callfunc.h needs the configuration that as_context.h brings.
#include <as_callfunc.h>
#include <as_objecttype.h>
#include <as_scriptengine.h>
#include <as_scriptfunction.h>

#include <cstddef>
#include <string>
#include <vector>

// Field offsets and members such as sysFuncIntf are used straight from the engine's internal
// headers, so another library version has to be checked against this code before the number is
// changed.
static_assert(ANGELSCRIPT_VERSION == 23501, "the JIT reads internals of AngelScript 2.35.1");

namespace Mirren::AngelScriptEngine::JIT
{
namespace nativecall
{

using namespace assembler;
using namespace AngelScript;

// Positions in the register record and the context, as generated code uses them.
using namespace displacements;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr auto kContextRunningNative =
    static_cast<int32_t>(offsetof(asCContext, m_callingSystemFunction));
#pragma GCC diagnostic pop

// Sets the width explicitly, since a fresh Mem takes the emitter's default width.
Mem At(Emitter& e, uint8_t base, int32_t displacement, int32_t width)
{
    Mem m(e, base, displacement);
    m.width = width;
    return m;
}

Reg R64(Emitter& e, uint8_t code)
{
    return Reg(e, code, 64);
}

asCScriptFunction* Internal(asIScriptFunction* function)
{
    // A null function stays null through the cast; TakesDirectPath and EmitCall rely on that for
    // their checks.
    return static_cast<asCScriptFunction*>(function);
}

// The object type of a registered type, null for funcdefs and other type records.
asCObjectType* ObjectTypeOf(const asCDataType& type)
{
    asCTypeInfo* const info = type.GetTypeInfo();
    // The funcdef flag is tested on its own because a funcdef may also carry asOBJ_REF, and would
    // then be cast to an object type it is not.
    if (!info || (info->flags & asOBJ_FUNCDEF) || !(info->flags & (asOBJ_VALUE | asOBJ_REF)))
        return nullptr;
    return static_cast<asCObjectType*>(info);
}

bool ReturnsObjectByValue(const asCScriptFunction& function)
{
    const asCDataType& type = function.returnType;
    // Handles and references are excluded because they come back as one pointer, not as the bytes
    // of an object.
    return (type.IsObject() || type.IsFuncdef()) && !type.IsReference() && !type.IsObjectHandle();
}

bool IsVirtual(int convention)
{
    // For these conventions the interface's func holds an encoded vtable slot rather than a code
    // address, so EmitFastCall must look the target up through the object.
    return convention == ICC_VIRTUAL_THISCALL || convention == ICC_VIRTUAL_THISCALL_RETURNINMEM;
}

// Whether an object returned in registers comes back in one class of registers: all integer
// (RAX, RDX) or all float (XMM0, XMM1). An object mixing the two is left to the generic routine.
bool ReturnRegistersKnown(const asCScriptFunction& function)
{
    const asCTypeInfo* const info = function.returnType.GetTypeInfo();
    if (!info)
        return false;
    const asDWORD flags = info->flags;
    if (flags & (asOBJ_APP_PRIMITIVE | asOBJ_APP_FLOAT))
        return true;
    const bool allInts = (flags & asOBJ_APP_CLASS_ALLINTS) != 0;
    const bool allFloats = (flags & asOBJ_APP_CLASS_ALLFLOATS) != 0;
    // Exactly one of the two flags must be set. With neither, or with both, the class of the
    // return registers is not settled and the answer is false.
    return allInts != allFloats;
}

// Where the direct path places the object pointer; false for conventions it does not call.
bool PlacementOf(int convention, bool& hasObject, bool& objectLast)
{
    // Both outputs are reset first, so they are defined even when the answer is false.
    hasObject = false;
    objectLast = false;
    switch (convention)
    {
    // System V x86-64 has a single calling convention for plain functions, so cdecl and stdcall
    // are treated alike.
    case ICC_CDECL:
    case ICC_STDCALL:
        return true;
    case ICC_THISCALL:
    case ICC_THISCALL_RETURNINMEM:
    case ICC_VIRTUAL_THISCALL:
    case ICC_VIRTUAL_THISCALL_RETURNINMEM:
    case ICC_CDECL_OBJFIRST:
        hasObject = true;
        return true;
    case ICC_CDECL_OBJLAST:
        hasObject = true;
        objectLast = true;
        return true;
    default:
        return false;
    }
}

// A native argument read off the script stack, or the object pointer in R10.
struct ArgumentList
{
    // One letter for each entry of arguments, in the same order: 'm' for a memory operand, 'r' for
    // a register. Add extends both together; PrepareCdeclCall receives them as a pair, so they
    // must not drift apart.
    std::string format;
    std::vector<CallArgument> arguments;

    void Add(char letter, CallArgument argument)
    {
        format += letter;
        arguments.push_back(argument);
    }
};

// The parameters from first to last at [R13 + offset] on; answers the offset past the last.
int32_t AddParameters(Emitter& e, const asCScriptFunction& function, int32_t offset,
                      ArgumentList& list)
{
    // Offsets advance by script stack sizes, not native ones. For (int, double, T&) starting at
    // offset 8, the int is read at 8, the double at 12 and the reference at 20, and the answer is
    // 28.
    for (asUINT i = 0; i < function.parameterTypes.GetLength(); ++i)
    {
        const asCDataType& type = function.parameterTypes[i];
        // Tested before the reference case: a variable type is passed by reference as well, and
        // taking that branch would drop the type id and shift the later parameters by 4 bytes.
        if (type.GetTokenType() == ttQuestion)
        {
            // A variable type: the reference, then the 32-bit type id.
            list.Add('m', At(e, R13, offset, 64));
            list.Add('m', At(e, R13, offset + 8, 32));
            offset += 12;
        }
        else if (type.IsReference() || type.IsObjectHandle())
        {
            // Comes before the float and primitive cases so that a float& travels as a 64-bit
            // pointer and not as a float value.
            list.Add('m', At(e, R13, offset, 64));
            offset += 8;
        }
        else if (type.IsFloatType())
        {
            // Marking the operand as floating point is what lets the call builder give it an XMM
            // position instead of an integer one.
            list.Add('m', Mem(e, R13, offset).AsFloat());
            offset += 4;
        }
        else if (type.IsDoubleType())
        {
            list.Add('m', Mem(e, R13, offset).AsDouble());
            offset += 8;
        }
        else if (type.IsPrimitive() && type.GetSizeOnStackDWords() <= 2)
        {
            // Primitives smaller than a word still occupy a whole 32-bit stack word and are read
            // as one. An object passed by value matches no branch and ends in the throw below.
            const int32_t words = type.GetSizeOnStackDWords();
            list.Add('m', At(e, R13, offset, words == 2 ? 64 : 32));
            offset += 4 * words;
        }
        else
            throw EmitError{"Unsupported argument type in system call."};
    }
    return offset;
}

} // namespace nativecall

// The file's helpers are named with their namespace: library sources may be compiled together.
using namespace assembler;
using namespace AngelScript;

// Decides without emitting anything. Its refusals must stay in step with EmitFastCall,
// AddParameters and EmitResult, which throw or misbehave on some of the shapes refused here.
bool SystemCallEmitter::TakesDirectPath(asIScriptFunction* function)
{
    const asCScriptFunction* const f = nativecall::Internal(function);
    const asSSystemFunctionInterface* const callInterface = f ? f->sysFuncIntf : nullptr;
    if (!callInterface)
        return false;
    bool hasObject = false;
    bool objectLast = false;
    if (!nativecall::PlacementOf(callInterface->callConv, hasObject, objectLast))
        return false;
    // hostReturnSize counts 32-bit words. Four of them, 16 bytes, are the most that the two return
    // registers can hold.
    if (callInterface->takesObjByVal || callInterface->hostReturnSize > 4)
        return false;
    // The direct path emits no reference counting for arguments, so one auto-handle parameter is
    // enough to refuse the function.
    for (asUINT i = 0; i < callInterface->paramAutoHandles.GetLength(); ++i)
        if (callInterface->paramAutoHandles[i])
            return false;
    // EmitFastCall pops 4 * paramSize bytes. A zero here would leave the parameters on the script
    // stack after the call.
    if (f->parameterTypes.GetLength() != 0 && callInterface->paramSize == 0)
        return false;
    // Members reached through a composite object are the generic routine's.
    if (callInterface->compositeOffset != 0 || callInterface->isCompositeIndirect)
        return false;
    // EmitResult reads the addref behaviour through this object type, so the type must exist when
    // an auto handle is returned.
    if (callInterface->returnAutoHandle && !nativecall::ObjectTypeOf(f->returnType))
        return false;
    if (nativecall::ReturnsObjectByValue(*f) && !callInterface->hostReturnInMemory &&
        !nativecall::ReturnRegistersKnown(*f))
        return false;
    return true;
}

// Three routes, tried in order: the direct call, the engine's object call when that option is set
// and the object is in a register, and the generic routine for the rest. A function without a
// system interface is an error.
void SystemCallEmitter::EmitCall(asIScriptFunction* function, std::optional<Reg> objectRegister,
                                 uint32_t extraOptions)
{
    asCScriptFunction* const f = nativecall::Internal(function);
    if (!f || !f->sysFuncIntf)
        throw EmitError{"Not supported."};
    // Rebuilt for each call, so extra options do not leak into the next one. The helpers below
    // read callOptions, not options.
    callOptions = options | extraOptions;
    const asSSystemFunctionInterface& callInterface = *f->sysFuncIntf;
    if (TakesDirectPath(function))
    {
        bool hasObject = false;
        bool objectLast = false;
        // The result can be ignored, because TakesDirectPath has already accepted this convention.
        nativecall::PlacementOf(callInterface.callConv, hasObject, objectLast);
        const ObjectPlacement placement = !hasObject   ? ObjectPlacement::None
                                          : objectLast ? ObjectPlacement::Last
                                                       : ObjectPlacement::First;
        EmitFastCall(callInterface, f, objectRegister, placement);
    }
    else if ((callOptions & kEngineObjectCall) && objectRegister)
        EmitEngineObjectCall(*objectRegister, f);
    else
        EmitGenericCall(f, objectRegister);
}

// Writes the script position into the register record at RBP: the program pointer as a constant
// read from currentInstruction while emitting, and the live stack pointer from R13. Without it,
// the engine would see a stale position while the native runs.
void SystemCallEmitter::StoreCurrentPosition()
{
    Emitter& e = emitter;
    nativecall::At(e, RBP, nativecall::kProgramPointer, 64)
        .StoreImm64(static_cast<int64_t>(reinterpret_cast<uintptr_t>(*currentInstruction)));
    nativecall::At(e, RBP, nativecall::kStackPointer, 64).Store(nativecall::R64(e, R13));
}

// Overwrites RAX, and R11 may be taken for a large constant, so a value that has to survive, such
// as the object, must wait elsewhere. R13 is recorded before the arguments are popped.
void SystemCallEmitter::EmitEnterNative(asCScriptFunction* function)
{
    Emitter& e = emitter;
    StoreCurrentPosition();
    if (callOptions & kNoNativeTracking)
        return;
    nativecall::R64(e, RAX).Load(nativecall::At(e, RBP, nativecall::kContext, 64));
    // From here RAX is the address of the field itself, not of the context.
    nativecall::R64(e, RAX).AddImm(nativecall::kContextRunningNative);
    nativecall::At(e, RAX, 0, 64)
        .StoreImm64(static_cast<int64_t>(reinterpret_cast<uintptr_t>(function)));
    // RAX does not survive the native call, so the address is kept in the frame for
    // EmitLeaveNative to clear the field. Both halves test kNoNativeTracking and must see the same
    // callOptions, or the slot would be read without having been written.
    nativecall::At(e, RSP, kRunningNativeSlot, 64).Store(nativecall::R64(e, RAX));
}

// Clears the running mark, then checks whether compiled code may go on. It overwrites RAX, RCX and
// RDX, so the call's result must already be in its final place.
void SystemCallEmitter::EmitLeaveNative()
{
    Emitter& e = emitter;
    if (!(callOptions & kNoNativeTracking))
    {
        nativecall::R64(e, RAX).Load(nativecall::At(e, RSP, kRunningNativeSlot, 64));
        nativecall::At(e, RAX, 0, 64).StoreImm64(0);
    }
    // With both options set there is neither a status test nor a suspend test left to emit.
    if ((callOptions & kNoNativeTracking) && (callOptions & kNoSuspendTest))
        return;
    Reg(e, RCX, 8).Load(nativecall::At(e, RBP, nativecall::kDoProcessSuspend, 8));
    // ANDing the register with itself leaves its value alone and sets the zero flag. A zero byte
    // skips all context checks, so the usual cost is one load and one jump.
    Reg(e, RCX, 8).AndReg(Reg(e, RCX, 8));
    uint8_t* const nothingAsked = e.PrepJumpLong(Zero);
    nativecall::R64(e, RAX).Load(nativecall::At(e, RBP, nativecall::kContext, 64));
    if (!(callOptions & kNoNativeTracking))
    {
        // A status other than active, for instance after an exception raised by the native, leaves
        // the compiled code here.
        Reg(e, RDX, 32).Load(nativecall::At(e, RAX, nativecall::kContextStatus, 32));
        Reg(e, RDX, 32).CmpImm(asEXECUTION_ACTIVE);
        exit(exitOwner, NotZero, true);
    }
    if (!(callOptions & kNoSuspendTest))
    {
        Reg(e, RCX, 8).Load(nativecall::At(e, RAX, nativecall::kContextDoSuspend, 8));
        Reg(e, RCX, 8).AndReg(Reg(e, RCX, 8));
        uint8_t* const noSuspend = e.PrepJumpLong(Zero);
        // The status must be written before the exit, so that whoever takes over finds the context
        // suspended.
        nativecall::At(e, RAX, nativecall::kContextStatus, 32).StoreImm(asEXECUTION_SUSPENDED);
        exit(exitOwner, Jump, true);
        e.EndJumpLong(noSuspend);
    }
    e.EndJumpLong(nothingAsked);
}

// Emits the whole direct call. R10 holds the object, R13 the script stack, RBP the register record
// and RSP the frame with its saved slots. Offsets from R13 are tracked while emitting, and R13
// itself moves after the call has returned.
void SystemCallEmitter::EmitFastCall(const asSSystemFunctionInterface& callInterface,
                                     asCScriptFunction* function, std::optional<Reg> objectRegister,
                                     ObjectPlacement placement)
{
    Emitter& e = emitter;
    Reg object = nativecall::R64(e, R10);
    int32_t offset = 0;
    // The object, tested and adjusted before anything is recorded, so that a null object leaves
    // to the interpreter (which raises the exception) with no native marked as running.
    if (placement != ObjectPlacement::None)
    {
        // The auxiliary object is known while emitting, so its address and base offset become one
        // constant. It takes nothing from the script stack and needs no null test. Widening
        // baseOffset through int64_t keeps a negative offset negative.
        if (callInterface.auxiliary)
            object.MovImm(reinterpret_cast<uintptr_t>(callInterface.auxiliary) +
                          static_cast<uint64_t>(static_cast<int64_t>(callInterface.baseOffset)));
        else
        {
            if (objectRegister)
                nativecall::R64(e, R10).Copy(nativecall::R64(e, objectRegister->code));
            else
            {
                // Without an object register the pointer is on top of the script stack, and the
                // remaining arguments start 8 bytes further on.
                nativecall::R64(e, R10).Load(nativecall::At(e, R13, 0, 64));
                offset = 8;
            }
            if (!(callOptions & kNoNullTest))
            {
                // The test has to precede the base offset: a null object with an offset of 16
                // would become 16 and pass as valid.
                nativecall::R64(e, R10).AndReg(nativecall::R64(e, R10));
                exit(exitOwner, Zero, false);
            }
            if (callInterface.baseOffset != 0)
                nativecall::R64(e, R10).AddImm(callInterface.baseOffset);
        }
    }
    else if (nativecall::IsVirtual(callInterface.callConv))
        throw EmitError{"Virtual function resolver doesn't know object register."};
    // Keeps the bytes the object took, 0 or 8, because offset moves on past the return pointer
    // below.
    const int32_t objectBytes = offset;

    EmitEnterNative(function);

    nativecall::ArgumentList list;
    const bool returnsOnStack = function->DoesReturnOnStack();
    // A native that writes its result to memory needs an address to write to, and that address
    // comes from the script stack.
    if (callInterface.hostReturnInMemory && !returnsOnStack)
        throw EmitError{"Not supported."};
    if (returnsOnStack)
    {
        const Mem returnMemory = nativecall::At(e, R13, offset, 64);
        if (!(callOptions & kNoResult))
        {
            // The script stack is popped and the scratch registers are lost before EmitResult
            // runs, so the return address is saved in the frame.
            nativecall::R64(e, RAX).Load(returnMemory);
            nativecall::At(e, RSP, kReturnMemorySlot, 64).Store(nativecall::R64(e, RAX));
        }
        // The hidden return pointer is the first integer argument under System V, ahead of the
        // object pointer. A native that returns in registers does not get it, and EmitResult
        // stores the bytes instead.
        if (callInterface.hostReturnInMemory)
            list.Add('m', returnMemory);
        // The pointer takes up script stack space whether or not the native receives it.
        offset += 8;
    }
    if (placement == ObjectPlacement::First)
        list.Add('r', object);
    nativecall::AddParameters(e, *function, offset, list);
    if (placement == ObjectPlacement::Last)
        list.Add('r', object);

    const int32_t area =
        e.PrepareCdeclCall(list.format.c_str(), list.arguments.data(), list.arguments.size());
    if (nativecall::IsVirtual(callInterface.callConv))
    {
        // GCC keeps 1 + the slot's byte offset in the method pointer. R10 is an argument's
        // source, so the argument placement left it alone.
        const auto value = reinterpret_cast<uintptr_t>(callInterface.func);
        // The vtable pointer is read from the object after its base offset was added, so it
        // belongs to the base class that declares the method. For a value of 17, 17 >> 3 is 2 and
        // the slot lies at byte 16.
        nativecall::R64(e, RAX).Load(nativecall::At(e, R10, 0, 64));
        nativecall::R64(e, RAX).Load(
            nativecall::At(e, RAX, static_cast<int32_t>((value >> 3) * 8), 64));
        e.CallReg(nativecall::R64(e, RAX));
    }
    else
        e.Call(reinterpret_cast<const void*>(callInterface.func));
    e.ReleaseCallStack(area);

    // Counts the same bytes that were read: an object from the stack, a return pointer, and an int
    // plus a double (paramSize 3) give 8 + 8 + 12 = 28. R13 is preserved by the callee, so it can
    // be adjusted now.
    const int32_t popped = objectBytes + (returnsOnStack ? 8 : 0) + 4 * callInterface.paramSize;
    if (popped != 0)
        nativecall::R64(e, R13).AddImm(popped);
    // Must come before EmitLeaveNative, which overwrites the return registers and may leave the
    // compiled code.
    EmitResult(callInterface, function);
    EmitLeaveNative();
}

// Puts the native's result where compiled code expects it: handles in the record's object
// register, objects by value in the script's return memory, primitives and references in RBX.
void SystemCallEmitter::EmitResult(const asSSystemFunctionInterface& callInterface,
                                   asCScriptFunction* function)
{
    Emitter& e = emitter;
    const asCDataType& type = function->returnType;
    const bool isObject = (type.IsObject() || type.IsFuncdef()) && !type.IsReference();
    if (callOptions & kNoResult)
    {
        // When the result is dropped, no code would run the destructor of an object returned by
        // value, so such a type is refused.
        const asCObjectType* const objectType = nativecall::ObjectTypeOf(type);
        if (isObject && !type.IsObjectHandle() && objectType && objectType->beh.destruct)
            throw EmitError{"Destructible returns not permitted here."};
        return;
    }
    asIScriptEngine* const engine = function->GetEngine();
    if (isObject && type.IsObjectHandle())
    {
        // Stored before the addref call, which overwrites RAX. The type goes next to the handle in
        // the record.
        nativecall::At(e, RBP, nativecall::kObjectRegister, 64).Store(nativecall::R64(e, RAX));
        nativecall::At(e, RBP, nativecall::kObjectType, 64)
            .StoreImm64(static_cast<int64_t>(reinterpret_cast<uintptr_t>(type.GetTypeInfo())));
        if (callInterface.returnAutoHandle)
        {
            // A null handle has no object to count, so the reference is added for a non-null one
            // alone.
            nativecall::R64(e, RAX).AndReg(nativecall::R64(e, RAX));
            uint8_t* const isNull = e.PrepJumpLong(Zero);
            e.CallCdecl(reinterpret_cast<const void*>(&jitCallObjectMethod), "prp",
                        {engine, nativecall::R64(e, RAX),
                         engine->GetFunctionById(nativecall::ObjectTypeOf(type)->beh.addref)});
            e.EndJumpLong(isNull);
        }
        return;
    }
    if (isObject)
    {
        Reg memory = nativecall::R64(e, R10);
        // R10 does not survive the native call; the address comes back from the slot that
        // EmitFastCall filled.
        memory.Load(nativecall::At(e, RSP, kReturnMemorySlot, 64));
        if (!callInterface.hostReturnInMemory)
        {
            // Float results use XMM0 and XMM1, integer ones RAX and RDX. TakesDirectPath has
            // refused objects that mix the two.
            const bool isFloat = callInterface.hostReturnFloat;
            const uint8_t first = isFloat ? XMM0 : RAX;
            const uint8_t second = isFloat ? XMM1 : RDX;
            switch (callInterface.hostReturnSize)
            {
            case 1:
                nativecall::At(e, R10, 0, 32).Store(Reg(e, first, 32));
                break;
            case 2:
                nativecall::At(e, R10, 0, 64).Store(Reg(e, first, 64));
                break;
            // Stores are cut to the object's exact size so that nothing past its end is
            // overwritten. Three floats are 12 bytes: two of them from XMM0 in one 64-bit store,
            // the third from XMM1.
            case 3:
                nativecall::At(e, R10, 0, 64).Store(Reg(e, first, 64));
                nativecall::At(e, R10, 8, 32).Store(Reg(e, second, 32));
                break;
            case 4:
                nativecall::At(e, R10, 0, 64).Store(Reg(e, first, 64));
                nativecall::At(e, R10, 8, 64).Store(Reg(e, second, 64));
                break;
            default:
                throw EmitError{"Not supported."};
            }
        }
        const asCObjectType* const objectType = nativecall::ObjectTypeOf(type);
        if (objectType && objectType->beh.destruct)
        {
            // A native that raised an exception has not really made the object: destroy it.
            nativecall::R64(e, RCX).Load(nativecall::At(e, RBP, nativecall::kContext, 64));
            // The test uses RCX and RAX, so R10 still holds the object's address for the
            // destructor call. The result has already been stored by now.
            Reg(e, RAX, 32).Load(nativecall::At(e, RCX, nativecall::kContextStatus, 32));
            Reg(e, RAX, 32).CmpImm(asEXECUTION_EXCEPTION);
            uint8_t* const noException = e.PrepJumpLong(NotZero);
            e.CallCdecl(reinterpret_cast<const void*>(&jitCallObjectMethod), "prp",
                        {engine, memory, engine->GetFunctionById(objectType->beh.destruct)});
            e.EndJumpLong(noException);
        }
        return;
    }
    const int32_t size = callInterface.hostReturnSize;
    // A size of zero means there is no value to fetch, and RBX keeps what it had.
    if (size == 0)
        return;
    if (size != 1 && size != 2)
        throw EmitError{"Not supported."};
    // One word is 32 bits, two are 64, which also covers a returned reference. A 32-bit write to
    // RBX clears its upper half.
    const int32_t width = size == 1 ? 32 : 64;
    if (callInterface.hostReturnFloat)
    {
        // Through a slot of the frame: the encoder has no XMM-to-general move.
        nativecall::At(e, RSP, 0, width).Store(Reg(e, XMM0, width));
        // RSP is back at the frame after ReleaseCallStack, so this uses, and overwrites, the slot
        // at its bottom.
        Reg(e, RBX, width).Load(nativecall::At(e, RSP, 0, width));
    }
    else
        Reg(e, RBX, width).Copy(Reg(e, RAX, width));
}

void SystemCallEmitter::EmitGenericCall(asCScriptFunction* function,
                                        std::optional<Reg> objectRegister)
{
    Emitter& e = emitter;
    if (objectRegister)
    {
        // The engine's routine takes the object from the script stack, so one held in a register
        // is pushed first. This has to precede EmitEnterNative, which records R13 as the stack
        // pointer.
        nativecall::R64(e, R13).SubImm(8);
        nativecall::At(e, R13, 0, 64).Store(nativecall::R64(e, objectRegister->code));
    }
    // The routine receives just the function id and the context; it finds the arguments through
    // the position recorded here.
    EmitEnterNative(function);
    e.CallCdecl(reinterpret_cast<const void*>(&AngelScript::CallSystemFunction), "cm",
                {function->GetId(), nativecall::At(e, RBP, nativecall::kContext, 64)});
    // The routine answers the 32-bit words it popped; the upper half of RAX is undefined.
    Reg(e, R10, 32).Copy(Reg(e, RAX, 32));
    // Converts words to bytes: an answer of 3 moves R13 up by 12. The 32-bit copy before it
    // cleared the upper half of R10, which the 64-bit address calculation depends on. A pushed
    // object is part of the count.
    nativecall::R64(e, R13).Lea(Mem(e, R13, 0).Indexed(Reg(e, R10).Scaled(4)));
    const asSSystemFunctionInterface& callInterface = *function->sysFuncIntf;
    const int convention = callInterface.callConv;
    // These are the cases in which the routine may leave a primitive or a reference in the
    // record's value register: a result returned in registers, or one of the generic conventions.
    const bool inValueRegister =
        (callInterface.hostReturnSize > 0 && !callInterface.hostReturnInMemory) ||
        convention == ICC_GENERIC_FUNC || convention == ICC_GENERIC_FUNC_RETURNINMEM ||
        convention == ICC_GENERIC_METHOD || convention == ICC_GENERIC_METHOD_RETURNINMEM;
    const asCDataType& type = function->returnType;
    const bool isObject = type.IsObject() || type.IsFuncdef();
    // RBX carries the value register in compiled code and has to be reloaded from the record.
    // Objects and handles are left out, since their result does not travel through it.
    if (!(callOptions & kNoResult) && inValueRegister && (!isObject || type.IsReference()))
        nativecall::R64(e, RBX).Load(nativecall::At(e, RBP, nativecall::kValueRegister, 64));
    // Comes after the reload of RBX, as it may leave the compiled code.
    EmitLeaveNative();
}

void SystemCallEmitter::EmitEngineObjectCall(Reg objectRegister, asCScriptFunction* function)
{
    Emitter& e = emitter;
    // Storing the position may take R11 for the constant: the object waits in R10.
    nativecall::R64(e, R10).Copy(nativecall::R64(e, objectRegister.code));
    // Records the position but does not mark a running native, and no suspend or status test
    // follows. Nothing is popped from R13 and no result is fetched either, unlike on the other two
    // routes.
    StoreCurrentPosition();
    e.CallCdecl(reinterpret_cast<const void*>(&jitCallMethodThroughInterface), "prpp",
                {function->GetEngine(), nativecall::R64(e, R10), function->sysFuncIntf,
                 static_cast<asIScriptFunction*>(function)});
}

} // namespace Mirren::AngelScriptEngine::JIT
