// Native calls written by the system call emitter, run for real: each row's script calls one
// registered function; while the interpreter is inside that call, a probe of compiled code
// (compiled frame, the emitted call, exits to the interpreter) calls the same function again on
// a copy of the same script stack words, in the same context. What the native received, the
// value or object register, the return memory, the script stack popped, the running-function
// record and the way the probe left are compared with the interpreter's call. Every convention
// and return kind, the generic and engine-call paths, ?&in, auxiliary and null objects,
// exceptions and suspension.
#include "Mirren/AngelScriptEngine/JIT/NativeCall.h"

#include "tests/Mirren/AngelScriptEngine/JIT/JITTestSupport.h"

#include <as_context.h>
// as_callfunc.h needs the configuration that as_context.h brings.
#include <as_callfunc.h>
#include <as_scriptfunction.h>

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>

namespace Mirren::AngelScriptEngine::JIT
{
namespace nativecalltest
{

using namespace AngelScript;
using namespace assembler;
using testing::TestPage;

// ---- What the natives saw ------------------------------------------------------------------

std::string sRecord;
bool sProbeMode = false; // the interpreted call of the row's function runs the probe first
bool sReplaying = false; // the probe is running
// Natives note when the context does not name them as running, and their x87 control word.
bool sCheckBookkeeping = true;
uint16_t sFpuAfter = 0; // the probe's x87 control word after the call
// The x87 control word the rows run under: 64-bit precision, rounding toward zero, all masked,
// unlike the process's default, so that a native reached through compiled code shows whether
// it saw its caller's word.
constexpr uint16_t kRowFpuWord = 0x0F7F;
// The function the current row tests, looked up by RunRow in that run's engine. Enter and Record
// compare it with the function the context names as running, and BuildProbe emits the call to it.
asIScriptFunction* sTarget = nullptr;
// Counts VD destructor runs and is not reset between rows, so RunProbe takes the difference around
// its own call.
int sDestructs = 0;

// Declared here because Enter must start the probe, while the probe needs the registered types,
// the row and the emitter set up further down.
void RunProbe(asCContext* context);

// Called first by every native under test: in probe mode the interpreter's call runs the probe.
void Enter()
{
    auto* const context = static_cast<asCContext*>(asGetActiveContext());
    // The replaying test stops recursion: the probe calls the same native, which comes through
    // Enter again and would otherwise start another probe. Comparing with the row's function keeps
    // other natives from starting one.
    if (sProbeMode && !sReplaying && context && context->m_callingSystemFunction == sTarget)
        RunProbe(context);
}

// Appends one entry to sRecord, for example "neg8 -100 fpu=3967;" when the native sees
// kRowFpuWord. Values are noted inside the native, so the text shows how the arguments arrived and
// not how they were sent.
void Record(const std::string& text)
{
    // In probe mode the interpreter's own pass through the native stays silent. Its record comes
    // from the separate run without a probe, so the two texts can be compared whole.
    if (sProbeMode && !sReplaying)
        return;
    asIScriptContext* const context = asGetActiveContext();
    const bool running = context && context->GetSystemFunction() == sTarget;
    uint16_t fpuWord = 0;
    // The no-wait form stores the control word without first raising pending x87 exceptions. It
    // reads the word the native was entered with, as nothing before it in this function changes
    // it.
    asm volatile("fnstcw %0" : "=m"(fpuWord));
    std::string bookkeeping;
    if (sCheckBookkeeping)
        bookkeeping = (running ? " fpu=" : " (not running) fpu=") + std::to_string(fpuWord);
    sRecord += text + bookkeeping + ";";
}

// Prints six digits after the point, so 1.5f becomes "1.500000". Values that differ only beyond
// those digits record alike, so row arguments should differ by more than that.
std::string S(double v)
{
    return std::to_string(v);
}

// Callers write S(int64_t{x}) for narrower integers because a plain int converts equally well to
// double and to int64_t, which makes the call ambiguous. The braces also reject any narrowing
// conversion.
std::string S(int64_t v)
{
    return std::to_string(v);
}

// ---- Registered types ----------------------------------------------------------------------

struct Counted
{
    // Starts at one for the static instance itself. Release only counts down and frees nothing, so
    // an unbalanced call shows up as a wrong number and not as a freed object.
    int refs = 1;
    int value = 40;
    void AddRef() { ++refs; }
    void Release() { --refs; }
};

struct V1
{
    int32_t x;
};
struct V2f
{
    float x, y;
};
struct V3i
{
    int32_t x, y, z;
};
struct V3f
{
    float x, y, z;
};
// Two 64-bit fields fill four 32-bit script words. At 16 bytes this is the largest size System V
// still returns in registers, here RAX and RDX; V4d comes back in XMM0 and XMM1.
struct V4i
{
    int64_t a, b;
};
struct V4d
{
    double a, b;
};
// The user-written destructor makes the type non-trivial for calls, so System V returns it through
// a hidden pointer to caller memory although its 8 bytes would fit in a register. Removing the
// destructor would change the convention under test as well as the counting.
struct VD
{
    VD() = default;
    VD(int32_t a, int32_t b) : a(a), b(b) {}
    VD(const VD&) = default;
    VD& operator=(const VD&) = default;
    ~VD() { ++sDestructs; }
    int32_t a = 0, b = 0;
};
// An integer and a float share one eightbyte, so neither the all-integers nor the all-floats
// registration flag is true of it.
struct VM
{
    int32_t i;
    float f;
};

// Its virtual table pointer and the pad field push the BaseB part of Both away from offset zero.
// Without this first base, calls to BaseB's methods would need no adjustment of the object
// pointer.
struct BaseA
{
    virtual ~BaseA() = default;
    virtual int A(int x) { return x; }
    int pad = 1;
};
// B2 and Pair record q, so a call that arrives with an unadjusted object pointer reads some other
// memory and prints something other than 7. B stands before them, so neither has the first slot
// among the ordinary virtual functions.
struct BaseB
{
    virtual ~BaseB() = default;
    virtual int B(int x) { return -x; }
    virtual int B2(int x, double y)
    {
        Enter();
        Record("B2 this=" + std::to_string(q) + " " + S(int64_t{x}) + " " + S(y));
        return x * 3 + q;
    }
    virtual VD Pair(int x);
    int q = 7;
};
struct Both : BaseA, BaseB
{
    int A(int x) override
    {
        Enter();
        Record("A " + S(int64_t{x}));
        return x + 100;
    }
};

VD BaseB::Pair(int x)
{
    Enter();
    Record("B::Pair this=" + std::to_string(q) + " " + S(int64_t{x}));
    return VD(q, x);
}

// One static object serves as the script global counted in each engine, so handles to it have the
// same address in both runs of a row and can be compared as bytes. The test resets it before each
// run.
Counted sCounted;
// Bound to auxAdd at registration and never passed by the script. The test gives it the value 900,
// unlike sCounted's 40, so auxAdd(9) answers 909 only when it reached this object.
Counted sAuxiliary;
Both sBoth;
int32_t sReferenced = 1234;

// ---- Natives -------------------------------------------------------------------------------

int Add5(int a, int b, int c, int d, int e)
{
    Enter();
    Record("add5 " + S(int64_t{a}) + " " + S(int64_t{b}) + " " + S(int64_t{c}) + " " +
           S(int64_t{d}) + " " + S(int64_t{e}));
    // Each argument has its own weight, so swapped arguments change the result. The row gives 1 -
    // 4 + 9 + 160 + 2500 = 2666.
    return a + 2 * b + 3 * c + 4 * d + 5 * e;
}

// Eight integer and nine floating-point arguments overrun the six integer and eight vector
// registers of System V. So l, p and q travel on the native stack, in that order, while the others
// arrive in registers.
double Mixed(int8_t a, float b, double c, int64_t d, uint16_t e, float f, double g, double h,
             float i, double j, double k, double l, int m, int n, int o, int p, int q)
{
    Enter();
    Record("mixed " + S(int64_t{a}) + " " + S(b) + " " + S(c) + " " + S(d) + " " + S(int64_t{e}) +
           " " + S(f) + " " + S(g) + " " + S(h) + " " + S(i) + " " + S(j) + " " + S(k) + " " +
           S(l) + " " + S(int64_t{m}) + " " + S(int64_t{n}) + " " + S(int64_t{o}) + " " +
           S(int64_t{p}) + " " + S(int64_t{q}));
    return a + b + c + static_cast<double>(d) + e + f + g + h + i + j + k + l + m + n + o + p + q;
}

int8_t Neg8(int8_t x)
{
    Enter();
    Record("neg8 " + S(int64_t{x}));
    // System V does not define the register bits above a returned int8, so the row reads only the
    // low eight: neg8(-100) compares as 100.
    return static_cast<int8_t>(-x);
}

int16_t Neg16(int16_t x)
{
    Enter();
    Record("neg16 " + S(int64_t{x}));
    return static_cast<int16_t>(-x);
}

uint32_t Flip32(uint32_t x)
{
    Enter();
    Record("flip32 " + S(int64_t{x}));
    return ~x;
}

int TwiceStd(int x)
{
    Enter();
    Record("twiceStd " + S(int64_t{x}));
    return 2 * x;
}

int64_t Mul64(int64_t a, int64_t b)
{
    Enter();
    Record("mul64 " + S(a) + " " + S(b));
    // The row's product, -21000000000, needs more than 32 bits, so a result cut to half the
    // register would differ.
    return a * b;
}

float Half(float x)
{
    Enter();
    Record("half " + S(x));
    return x / 2;
}

double Twice(double x)
{
    Enter();
    Record("twice " + S(x));
    return x * 2;
}

void Note(int x)
{
    Enter();
    Record("note " + S(int64_t{x}));
}

int32_t& Referenced()
{
    Enter();
    Record("referenced");
    return sReferenced;
}

// A ?&in parameter reaches the native as two arguments, the address of the value and its type id.
// The reference is read only when the id says int32, as other types could be shorter or laid out
// differently.
int64_t TypeOf(void* reference, int typeId)
{
    Enter();
    const std::string value =
        typeId == asTYPEID_INT32 ? S(int64_t{*static_cast<int32_t*>(reference)}) : "?";
    Record("typeOf " + S(int64_t{typeId}) + " " + value);
    // Packs both arguments into one number: the thousands hold the type id and the last three
    // digits the value, 031 for the row's v = 31.
    return typeId * 1000 + (typeId == asTYPEID_INT32 ? *static_cast<int32_t*>(reference) : 0);
}

int FailWith(int x)
{
    Enter();
    Record("failWith " + S(int64_t{x}));
    // SetException only marks the context; control comes back here and the native returns
    // normally. The emitted code therefore has to look at the context after the call to find out
    // that it must leave.
    asGetActiveContext()->SetException(("failed " + std::to_string(x)).c_str());
    return x;
}

int Pause(int x)
{
    Enter();
    Record("pause " + S(int64_t{x}));
    // Suspend is a request noted in the context, not a jump. The function still returns x + 1, and
    // the emitted code leaves with kAfterCurrent unless the row sets kNoSuspendTest.
    asGetActiveContext()->Suspend();
    return x + 1;
}

Counted* GetCounted()
{
    Enter();
    Record("getCounted");
    // A plain returned handle carries a reference owned by the receiver, so the native takes it
    // here. GetCountedAuto takes none, because its @+ declaration leaves that to the engine; both
    // rows must end with the same count in the probe and the interpreter.
    sCounted.AddRef();
    return &sCounted;
}

Counted* GetCountedAuto()
{
    Enter();
    Record("getCountedAuto");
    return &sCounted;
}

Counted* GetNullAuto()
{
    Enter();
    Record("getNullAuto");
    // Covers the case where there is nothing to count: the null result must pass through the
    // auto-handle handling without a call to AddRef.
    return nullptr;
}

int TakeAuto(Counted* counted)
{
    Enter();
    Record("takeAuto " + S(int64_t{counted ? counted->value : -1}));
    // Answering the count makes the result depend on how many references are held while the native
    // runs, so a release done too early would show.
    return counted ? counted->refs : -1;
}

// Registered for its signature only: the path test looks it up, and no row calls it.
int TakeV4i(V4i v)
{
    Enter();
    Record("takeV4i " + S(v.a) + " " + S(v.b));
    return static_cast<int>(v.a - v.b);
}

V1 MakeV1(int x)
{
    Enter();
    Record("makeV1 " + S(int64_t{x}));
    return {x * 2};
}

V2f MakeV2f(float x, float y)
{
    Enter();
    Record("makeV2f " + S(x) + " " + S(y));
    return {x + 1, y - 1};
}

// Three 32-bit fields come back as two in RAX and one in RDX. Returning them reversed, {3, 2, 1}
// for the row's 1, 2, 3, tells a correct store from one that merely left the arguments in place.
V3i MakeV3i(int x, int y, int z)
{
    Enter();
    Record("makeV3i " + S(int64_t{x}) + " " + S(int64_t{y}) + " " + S(int64_t{z}));
    return {z, y, x};
}

V3f MakeV3f(float x, float y, float z)
{
    Enter();
    Record("makeV3f " + S(x) + " " + S(y) + " " + S(z));
    return {z, y, x};
}

V4i MakeV4i(int64_t a, int64_t b)
{
    Enter();
    Record("makeV4i " + S(a) + " " + S(b));
    return {b, a};
}

V4d MakeV4d(double a, double b)
{
    Enter();
    Record("makeV4d " + S(a) + " " + S(b));
    return {b, a};
}

VD MakeVD(int a, int b)
{
    Enter();
    Record("makeVD " + S(int64_t{a}) + " " + S(int64_t{b}));
    // The temporary is built straight in the caller's return memory, so no copy is made and no
    // destructor runs here. The row can therefore expect zero destructor runs during the probe.
    return VD(a, b);
}

VD MakeVDFail(int a)
{
    Enter();
    Record("makeVDFail " + S(int64_t{a}));
    asGetActiveContext()->SetException("no VD");
    // The object is constructed even though an exception is already set, so whoever handles the
    // exception has to destroy it. The row expects exactly one destructor run inside the probe.
    return VD(a, a);
}

void MakeMixed(asIScriptGeneric* generic)
{
    Enter();
    const int i = static_cast<int>(generic->GetArgDWord(0));
    const float f = generic->GetArgFloat(1);
    Record("makeMixed " + S(int64_t{i}) + " " + S(f));
    VM result{i + 1, f * 2};
    // The result is copied out before the local goes away. For the row's 4 and 0.75 it is {5,
    // 1.5}.
    generic->SetReturnObject(&result);
}

void TouchGeneric(asIScriptGeneric* generic)
{
    // Enter must come before the object is read or changed. The probe then sees the same value,
    // 40, as the run without a probe, and the interpreter's later pass adds its own 2 without
    // being recorded.
    Enter();
    auto* const self = static_cast<Counted*>(generic->GetObject());
    Record("touchGeneric this=" + S(int64_t{self->value}));
    self->value += 2;
}

// Methods of Counted, by convention.
int CountedAdd(Counted* self, int x) // registered as a method through a member-function shim
{
    Enter();
    Record("add this=" + S(int64_t{self->value}) + " " + S(int64_t{x}));
    return self->value + x;
}

// Gives Counted member functions with the native signatures the rows need. The objects behind the
// calls are plain Counted, so this type must add no fields and no virtual functions.
struct CountedMethods : Counted
{
    int Add(int x) { return CountedAdd(this, x); }
    VD Pair(int x)
    {
        Enter();
        Record("pair this=" + S(int64_t{value}) + " " + S(int64_t{x}));
        return VD(value, x);
    }
    void Touch()
    {
        Enter();
        Record("touch this=" + S(int64_t{value}));
        value += 1;
    }
    int TakeAutoMethod(Counted* other)
    {
        Enter();
        Record("takeAutoMethod this=" + S(int64_t{value}) + " " +
               S(int64_t{other ? other->value : -1}));
        return value;
    }
};

// The object is the first integer argument, so it belongs in RDI, with x in RSI and y in XMM0.
int ObjFirst(Counted* self, int x, double y)
{
    Enter();
    Record("objFirst this=" + S(int64_t{self->value}) + " " + S(int64_t{x}) + " " + S(y));
    return self->value - x;
}

// Integer arguments fill registers in order, so y goes to RDI and the object to RSI, with x in
// XMM0. The row whose object arrives in RDI thus makes the emitter move the object away before it
// loads y.
double ObjLast(float x, int64_t y, Counted* self)
{
    Enter();
    Record("objLast " + S(x) + " " + S(y) + " this=" + S(int64_t{self->value}));
    return x + static_cast<double>(y) + self->value;
}

// A native returning bool whose register holds garbage above bit 7, as System V allows: machine
// code that records through GarbageBoolBody, then answers EAX = 0x5A5A5A01.
void GarbageBoolBody()
{
    Enter();
    Record("garbageBool");
}

// Owns the page that holds the code, so entry is valid only as long as this object lives.
struct GarbageBoolCode
{
    GarbageBoolCode()
    {
        Emitter e(*page, 32);
        entry = e.cur;
        // At entry the return address leaves RSP eight bytes off a 16-byte boundary. Eight more
        // bytes restore the alignment System V demands at the call below.
        Reg(e, RSP, 64).SubImm(8);
        e.Call(reinterpret_cast<const void*>(&GarbageBoolBody));
        Reg(e, RSP, 64).AddImm(8);
        // Only the low byte, 01, is the bool. Code that stored or tested the whole of EAX would
        // see 0x5A5A5A01 instead of 1. It comes after the call because the call may overwrite RAX.
        Reg(e, RAX, 32).MovImm(0x5A5A5A01);
        e.Ret();
    }
    TestPage page;
    const uint8_t* entry = nullptr;
};

// Built on first use and kept until the process ends, because each engine the tests create
// registers the same entry address.
const GarbageBoolCode& GarbageBool()
{
    static const GarbageBoolCode code;
    return code;
}

void Construct(void* memory)
{
    new (memory) VD();
}

// Runs the destructor without freeing, since the memory belongs to the caller. Each run is counted
// in sDestructs.
void Destruct(VD* vd)
{
    vd->~VD();
}

void IgnoreMessage(const asSMessageInfo*, void*) {}

// AngelScript reports errors as negative numbers. ASSERT_GE returns from the function it stands
// in, so the macro fits only functions returning void, and a failure ends just that function, not
// its caller.
#define NC_CHECK(x) ASSERT_GE((x), 0) << #x

void RegisterPod(asIScriptEngine* engine, const char* name, int size, asDWORD flags)
{
    ASSERT_GE(engine->RegisterObjectType(name, size, asOBJ_VALUE | asOBJ_POD | flags), 0) << name;
}

// Types are registered before the functions and methods whose declarations name them, since a
// declaration is parsed when it is registered. Both tables of native addresses and script
// declarations must agree by hand: the library cannot check a C++ signature against the script
// one.
void RegisterAll(asIScriptEngine* engine)
{
    engine->SetMessageCallback(asFUNCTION(IgnoreMessage), nullptr, asCALL_CDECL);
    NC_CHECK(engine->RegisterObjectType("Counted", 0, asOBJ_REF));
    NC_CHECK(engine->RegisterObjectBehaviour("Counted", asBEHAVE_ADDREF, "void f()",
                                             asMETHOD(Counted, AddRef), asCALL_THISCALL));
    NC_CHECK(engine->RegisterObjectBehaviour("Counted", asBEHAVE_RELEASE, "void f()",
                                             asMETHOD(Counted, Release), asCALL_THISCALL));
    NC_CHECK(engine->RegisterObjectProperty("Counted", "int value", asOFFSET(Counted, value)));
    NC_CHECK(engine->RegisterGlobalProperty("Counted counted", &sCounted));
    // Without reference counting the type needs no AddRef or Release behaviours, and the static
    // object outlives each engine.
    NC_CHECK(engine->RegisterObjectType("Both", 0, asOBJ_REF | asOBJ_NOCOUNT));
    NC_CHECK(engine->RegisterGlobalProperty("Both both", &sBoth));
    NC_CHECK(engine->RegisterGlobalProperty("int referenced", &sReferenced));

    // The library cannot see the fields of a C++ class. These flags tell it whether they are all
    // integers or all floats, which decides the registers a small object is returned in.
    RegisterPod(engine, "V1", sizeof(V1), asOBJ_APP_CLASS | asOBJ_APP_CLASS_ALLINTS);
    RegisterPod(engine, "V2f", sizeof(V2f), asOBJ_APP_CLASS | asOBJ_APP_CLASS_ALLFLOATS);
    RegisterPod(engine, "V3i", sizeof(V3i), asOBJ_APP_CLASS | asOBJ_APP_CLASS_ALLINTS);
    RegisterPod(engine, "V3f", sizeof(V3f), asOBJ_APP_CLASS | asOBJ_APP_CLASS_ALLFLOATS);
    RegisterPod(engine, "V4i", sizeof(V4i), asOBJ_APP_CLASS | asOBJ_APP_CLASS_ALLINTS);
    RegisterPod(engine, "V4d", sizeof(V4d), asOBJ_APP_CLASS | asOBJ_APP_CLASS_ALLFLOATS);
    RegisterPod(engine, "VM", sizeof(VM), asOBJ_APP_CLASS);
    // The flags declare a constructor, destructor, assignment and copy constructor, matching the
    // C++ type. The path test checks that such a result is marked as returned in memory.
    NC_CHECK(engine->RegisterObjectType("VD", sizeof(VD), asOBJ_VALUE | asOBJ_APP_CLASS_CDAK));
    NC_CHECK(engine->RegisterObjectBehaviour("VD", asBEHAVE_CONSTRUCT, "void f()",
                                             asFUNCTION(Construct), asCALL_CDECL_OBJLAST));
    NC_CHECK(engine->RegisterObjectBehaviour("VD", asBEHAVE_DESTRUCT, "void f()",
                                             asFUNCTION(Destruct), asCALL_CDECL_OBJLAST));
    NC_CHECK(engine->RegisterObjectMethod("VD", "VD& opAssign(const VD&in)",
                                          asMETHODPR(VD, operator=, (const VD&), VD&),
                                          asCALL_THISCALL));
    NC_CHECK(engine->RegisterObjectProperty("VD", "int a", asOFFSET(VD, a)));

    const struct
    {
        const char* declaration;
        asSFuncPtr function;
    } globals[] = {
        {"int add5(int, int, int, int, int)", asFUNCTION(Add5)},
        {"double mixed(int8, float, double, int64, uint16, float, double, double, float, double, "
         "double, double, int, int, int, int, int)",
         asFUNCTION(Mixed)},
        {"int8 neg8(int8)", asFUNCTION(Neg8)},
        {"int16 neg16(int16)", asFUNCTION(Neg16)},
        {"uint flip32(uint)", asFUNCTION(Flip32)},
        {"int64 mul64(int64, int64)", asFUNCTION(Mul64)},
        {"float half(float)", asFUNCTION(Half)},
        {"double twice(double)", asFUNCTION(Twice)},
        {"void note(int)", asFUNCTION(Note)},
        {"int& referencedRef()", asFUNCTION(Referenced)},
        {"int64 typeOf(?&in)", asFUNCTION(TypeOf)},
        {"int failWith(int)", asFUNCTION(FailWith)},
        {"int pause(int)", asFUNCTION(Pause)},
        {"Counted@ getCounted()", asFUNCTION(GetCounted)},
        {"Counted@+ getCountedAuto()", asFUNCTION(GetCountedAuto)},
        {"Counted@+ getNullAuto()", asFUNCTION(GetNullAuto)},
        {"int takeAuto(Counted@+)", asFUNCTION(TakeAuto)},
        {"int takeV4i(V4i)", asFUNCTION(TakeV4i)},
        {"V1 makeV1(int)", asFUNCTION(MakeV1)},
        {"V2f makeV2f(float, float)", asFUNCTION(MakeV2f)},
        {"V3i makeV3i(int, int, int)", asFUNCTION(MakeV3i)},
        {"V3f makeV3f(float, float, float)", asFUNCTION(MakeV3f)},
        {"V4i makeV4i(int64, int64)", asFUNCTION(MakeV4i)},
        {"V4d makeV4d(double, double)", asFUNCTION(MakeV4d)},
        {"VD makeVD(int, int)", asFUNCTION(MakeVD)},
        {"VD makeVDFail(int)", asFUNCTION(MakeVDFail)},
        {"bool garbageBool()",
         asFunctionPtr(reinterpret_cast<bool (*)()>(const_cast<uint8_t*>(GarbageBool().entry)))},
    };
    for (const auto& g : globals)
        NC_CHECK(engine->RegisterGlobalFunction(g.declaration, g.function, asCALL_CDECL));
    // System V x86-64 has no separate stdcall, so an ordinary function can be registered this way.
    // What differs is the convention the library records, which the path test checks.
    NC_CHECK(
        engine->RegisterGlobalFunction("int twiceStd(int)", asFUNCTION(TwiceStd), asCALL_STDCALL));
    NC_CHECK(engine->RegisterGlobalFunction("VM makeMixed(int, float)", asFUNCTION(MakeMixed),
                                            asCALL_GENERIC));
    // The object is given once, at registration, so script calls push no object pointer. RunProbe
    // excludes such functions when it works out whether the stack holds one.
    NC_CHECK(engine->RegisterGlobalFunction("int auxAdd(int)", asMETHOD(CountedMethods, Add),
                                            asCALL_THISCALL_ASGLOBAL, &sAuxiliary));

    NC_CHECK(engine->RegisterObjectMethod("Counted", "int add(int)", asMETHOD(CountedMethods, Add),
                                          asCALL_THISCALL));
    NC_CHECK(engine->RegisterObjectMethod("Counted", "VD pair(int)", asMETHOD(CountedMethods, Pair),
                                          asCALL_THISCALL));
    NC_CHECK(engine->RegisterObjectMethod("Counted", "void touch()",
                                          asMETHOD(CountedMethods, Touch), asCALL_THISCALL));
    NC_CHECK(engine->RegisterObjectMethod("Counted", "void touchGeneric()",
                                          asFUNCTION(TouchGeneric), asCALL_GENERIC));
    NC_CHECK(engine->RegisterObjectMethod("Counted", "int takeAutoMethod(Counted@+)",
                                          asMETHOD(CountedMethods, TakeAutoMethod),
                                          asCALL_THISCALL));
    NC_CHECK(engine->RegisterObjectMethod("Counted", "int objFirst(int, double)",
                                          asFUNCTION(ObjFirst), asCALL_CDECL_OBJFIRST));
    NC_CHECK(engine->RegisterObjectMethod("Counted", "double objLast(float, int64)",
                                          asFUNCTION(ObjLast), asCALL_CDECL_OBJLAST));
    NC_CHECK(engine->RegisterObjectMethod("Both", "int a(int)", asMETHODPR(Both, A, (int), int),
                                          asCALL_THISCALL));
    // Pair and B2 belong to BaseB but are named through Both. Converting them to member pointers
    // of Both adds the distance between the two to the pointer, and that becomes the base offset
    // the path test expects to be non-zero.
    NC_CHECK(engine->RegisterObjectMethod("Both", "VD pair(int)", asMETHODPR(Both, Pair, (int), VD),
                                          asCALL_THISCALL));
    NC_CHECK(engine->RegisterObjectMethod(
        "Both", "int b2(int, double)", asMETHODPR(Both, B2, (int, double), int), asCALL_THISCALL));
}

// ---- The probe -----------------------------------------------------------------------------

constexpr int32_t kFrameSlots = 56;
// Marks a row whose object pointer, if it has one, is taken from the script stack words and not
// from a register.
constexpr uint8_t kNoRegister = 0xFF;

// How the probe left: kFinished when the emitted call ran through to the code after it, kAtCurrent
// when the interpreter must still carry out the instruction, kAfterCurrent when the call is done
// and the interpreter goes on behind it. The value is 64 bits wide because it travels in a whole
// register.
enum ExitCode : int64_t
{
    kFinished = 0,
    kAtCurrent = 1,
    kAfterCurrent = 2
};

struct Row
{
    // The rows are written as positional lists, so the order of these fields matters and a new one
    // belongs at the end, with a default.
    const char* name;
    const char* type; // null: a global function
    const char* declaration;
    const char* main;
    char kind;                      // how the result is read, see ResultOf
    uint8_t objectIn = kNoRegister; // the object arrives in this register
    // Option bits handed to EmitCall. With kEngineObjectCall or kNoNativeTracking, RunRow also
    // turns off the notes on the running function and the control word.
    uint32_t extraOptions = 0;
    // The answer expected from TakesDirectPath for this function. It does not steer the probe;
    // only the path test reads it.
    bool direct = true;
    ExitCode exit = kFinished;
    bool nullObject = false; // the probe's object pointer is null
    int destructsInProbe = 0;
};

struct ProbeOutcome
{
    bool ran = false;
    int64_t exit = -1;
    // Script stack words the emitted code removed, compared with expectedPop, which is worked out
    // from the function's interface.
    int64_t popped = -1;
    int64_t expectedPop = -1;
    uint64_t value = 0;
    void* objectRegister = nullptr;
    void* objectType = nullptr;
    int refsAdded = 0;
    int statusAfter = 0;
    bool runningCleared = false;
    int destructs = 0;
    std::string record;
    // Return memory for the probe's object, kept apart from the interpreter's. The largest
    // registered value type takes 16 of its 32 bytes.
    alignas(16) uint8_t memory[32] = {};
};

const Row* sRow = nullptr;
ProbeOutcome sOutcome;
// Holds the copied call words from index 16 up, which leaves 16 words below and 48 for the call.
// The longest row, mixed, passes 24.
alignas(16) uint32_t sScriptStack[64];

struct ExitTarget
{
    Emitter* emitter;
    const uint8_t* exitCode;
};

// The emitter calls this back wherever its code has to leave. It writes a jump to the shared exit
// code with the reason in R10; resumeAfter tells whether the call has already been made.
void ProbeExit(void* owner, JumpType type, bool resumeAfter)
{
    auto& target = *static_cast<ExitTarget*>(owner);
    Emitter& e = *target.emitter;
    uint8_t* skip = nullptr;
    // For a conditional exit the opposite condition jumps over the exit sequence. x86 condition
    // codes come in pairs that differ in the lowest bit, so flipping it negates the test. The
    // sequence must stay short enough for an 8-bit displacement.
    if (type != Jump)
        skip = e.PrepJumpShort(static_cast<JumpType>(type ^ 1));
    Reg(e, R10, 64).MovImm(resumeAfter ? kAfterCurrent : kAtCurrent);
    e.JumpTo(Jump, target.exitCode);
    if (skip)
        e.EndJumpShort(skip);
}

// A 64-bit field of the asSVMRegisters that RBP points to. The probe uses displacement 16 for
// stackPointer and 24 for valueRegister, so these must follow the layout of that struct.
Mem Field(Emitter& e, int32_t displacement)
{
    Mem m(e, RBP, displacement);
    m.width = 64;
    return m;
}

using ProbeEntry = int64_t (*)(asSVMRegisters*);

// The compiled frame around one emitted call; answers how it left (ExitCode).
ProbeEntry BuildProbe(Emitter& e, const uint32_t* const* current, void* object)
{
    // The exit code is written first so that its address is known when ProbeExit and the normal
    // end jump back to it. It stores the script stack pointer from R13 and the value register from
    // RBX, which is where RunProbe then reads them.
    const uint8_t* const exitCode = e.cur;
    Field(e, 16).Store(Reg(e, R13, 64));
    Field(e, 24).Store(Reg(e, RBX, 64));
    Reg(e, RAX, 64).Copy(Reg(e, R10, 64));
    Reg(e, RSP, 64).AddImm(kFrameSlots);
    // The reverse of the push order at the entry; both lists must change together, and with them
    // the 32 in stackOffset.
    for (const uint8_t code : {RBP, RBX, R12, R13})
        e.Pop(Reg(e, code, 64));
    e.Ret();

    const auto entry = reinterpret_cast<ProbeEntry>(e.cur);
    for (const uint8_t code : {R13, R12, RBX, RBP})
        e.Push(Reg(e, code, 64));
    Reg(e, RSP, 64).SubImm(kFrameSlots);
    // Return address, four pushed registers and the frame: 8 + 32 + 56 = 96, a multiple of 16. The
    // emitter needs the true distance to keep native calls aligned.
    e.stackOffset = 8 + 32 + kFrameSlots;
    Reg(e, RBP, 64).Copy(Reg(e, RDI, 64));
    Reg(e, R13, 64).Load(Field(e, 16));
    Reg(e, RBX, 64).Load(Field(e, 24));
    // Loaded last, because the register may be RDI, which until the copy above still holds the
    // probe's argument.
    if (sRow->objectIn != kNoRegister)
        Reg(e, sRow->objectIn, 64).MovImm(reinterpret_cast<uintptr_t>(object));

    ExitTarget target{&e, exitCode};
    SystemCallEmitter calls(e, current, 0, &ProbeExit, &target);
    std::optional<Reg> objectRegister;
    if (sRow->objectIn != kNoRegister)
        objectRegister = Reg(e, sRow->objectIn, 64);
    calls.EmitCall(sTarget, objectRegister, sRow->extraOptions);
    // RAX can serve as the address here because a result the emitter keeps is already in RBX. Only
    // a call that runs through gets this far; the exits jump past it, so sFpuAfter is checked for
    // kFinished alone.
    Reg(e, RAX, 64).MovImm(reinterpret_cast<uintptr_t>(&sFpuAfter));
    Mem fpuAfter(e, RAX, 0);
    e.BeginMem(fpuAfter);
    e.MemOp(fpuAfter, 0, true, 7, {0xD9}); // fnstcw
    Reg(e, R10, 64).MovImm(kFinished);
    e.JumpTo(Jump, exitCode);
    return entry;
}

// Inside the interpreter's call of the row's function: the same call again through the probe,
// on a copy of the script stack words the interpreter is passing.
void RunProbe(asCContext* context)
{
    ProbeOutcome& out = sOutcome;
    out.ran = true;
    asSVMRegisters& regs = context->m_regs;
    // A copy of the interpreter's registers, taken before any are changed. It supplies the stack
    // words and program pointer for the probe and the values put back at the end.
    const asSVMRegisters saved = regs;
    auto* const function = static_cast<asCScriptFunction*>(sTarget);
    const asSSystemFunctionInterface& callInterface = *function->sysFuncIntf;
    // Tells whether the script stack starts with an object pointer: the function must be a method,
    // and its object must not be one bound at registration.
    const bool stackObject = (callInterface.callConv >= ICC_THISCALL && !callInterface.auxiliary) ||
                             callInterface.callConv == ICC_GENERIC_METHOD;
    const bool returnsOnStack = function->DoesReturnOnStack();
    // Pointers take two 32-bit words each. For "VD pair(int)" that is 1 + 2 + 2 = 5: the object in
    // words 0 and 1, the return address in 2 and 3, the argument in 4.
    int words = callInterface.paramSize + (stackObject ? 2 : 0) + (returnsOnStack ? 2 : 0);
    uint32_t* start = sScriptStack + 16;
    std::memcpy(start, saved.stackPointer, sizeof(uint32_t) * words);
    if (returnsOnStack)
    {
        void* const memory = out.memory;
        // Points the result at the probe's own memory, in the slot behind the object pointer if
        // there is one. Otherwise the probe would build its object where the interpreter's native
        // is about to build one.
        std::memcpy(start + (stackObject ? 2 : 0), &memory, sizeof memory);
    }
    void* object = nullptr;
    if (stackObject)
    {
        // The script itself calls on a real object; only the probe's copy is cleared, so the
        // interpreter's call still goes through.
        if (sRow->nullObject)
            std::memset(start, 0, sizeof(void*));
        std::memcpy(&object, start, sizeof object);
    }
    if (stackObject && sRow->objectIn != kNoRegister)
    {
        // With the object in a register, the emitted code expects only the remaining words on the
        // script stack. For "int add(int)" in RSI one word is left, and one must be popped.
        start += 2;
        words -= 2;
    }
    out.expectedPop = words;
    regs.stackPointer = start;
    // Cleared so that whatever is found afterwards was written by the probe. The running function
    // is cleared too, so Record shows whether the emitted code names it and runningCleared whether
    // it takes the name away again.
    regs.valueRegister = 0;
    regs.objectRegister = nullptr;
    regs.objectType = nullptr;
    context->m_callingSystemFunction = nullptr;

    TestPage page;
    Emitter e(*page, 32);
    const uint32_t* const current = saved.programPointer;
    const ProbeEntry entry = BuildProbe(e, &current, object);
    const int refsBefore = sCounted.refs;
    const int destructsBefore = sDestructs;
    const std::string recordBefore = sRecord;
    // Lets the native record and keeps Enter from starting another probe, for exactly the length
    // of the compiled call.
    sReplaying = true;
    out.exit = entry(&regs);
    sReplaying = false;
    out.record = sRecord.substr(recordBefore.size());
    // Cuts the probe's text out again, so the shared record stays as the interpreter's run left
    // it.
    sRecord = recordBefore;
    out.destructs = sDestructs - destructsBefore;
    out.refsAdded = sCounted.refs - refsBefore;
    out.popped = regs.stackPointer - start;
    out.value = regs.valueRegister;
    out.objectRegister = regs.objectRegister;
    out.objectType = regs.objectType;
    out.statusAfter = context->m_status;
    out.runningCleared = context->m_callingSystemFunction == nullptr;

    // Puts back what the interpreter needs to finish its own call. The context's status is not
    // restored: the interpreter's pass through the same native then makes the same exception or
    // suspend request itself.
    regs.programPointer = saved.programPointer;
    regs.stackFramePointer = saved.stackFramePointer;
    regs.stackPointer = saved.stackPointer;
    regs.valueRegister = saved.valueRegister;
    regs.objectRegister = saved.objectRegister;
    regs.objectType = saved.objectType;
    context->m_callingSystemFunction = function;
}

// ---- Running a row -------------------------------------------------------------------------

struct RunOutcome
{
    int status = -1;
    std::string exception;
    std::string result;
    std::string record;
    int refsAdded = 0;
    size_t size = 0; // of the returned object
};

// Two lowercase digits per byte in memory order, so the int 5 reads "05000000". Objects of
// different types can thus be compared without knowing their fields.
std::string Hex(const void* bytes, size_t size)
{
    std::string text;
    char pair[4];
    for (size_t i = 0; i < size; ++i)
    {
        std::snprintf(pair, sizeof pair, "%02x", static_cast<const uint8_t*>(bytes)[i]);
        text += pair;
    }
    return text;
}

// The result as kind reads it: b, w, d, q the low 8, 16, 32, 64 bits of the value register; f
// and D float and double bits; r the int a returned reference points to; h the object register;
// o the bytes of the returned object; v nothing.
std::string ResultOf(char kind, uint64_t value, void* object, const void* memory, size_t size)
{
    // Masking matters on the probe's side, where the value register may hold other bits above a
    // narrow result; neg16(30000) reads as 35536 in both runs. Floats are compared by bits, not by
    // printed text. Kind r reads through the value as an address, so it must not be null.
    switch (kind)
    {
    case 'b':
        return std::to_string(value & 0xFF);
    case 'w':
        return std::to_string(value & 0xFFFF);
    case 'd':
    case 'f':
        return std::to_string(value & 0xFFFFFFFF);
    case 'q':
    case 'D':
        return std::to_string(value);
    case 'r':
        return std::to_string(*reinterpret_cast<const uint32_t*>(value));
    case 'h':
        return Hex(&object, sizeof object);
    case 'o':
        return Hex(memory, size);
    default:
        return "";
    }
}

// Finds the function by its exact declaration, since several methods may share a name. Answers
// null when the type or the declaration is not registered.
asIScriptFunction* Lookup(asIScriptEngine* engine, const Row& row)
{
    if (!row.type)
        return engine->GetGlobalFunctionByDecl(row.declaration);
    asITypeInfo* const type = engine->GetTypeInfoByName(row.type);
    return type ? type->GetMethodByDecl(row.declaration) : nullptr;
}

// An engine with everything registered and module "m" built from script (the engine completes
// the call interfaces before its first build); null when the build fails.
asIScriptEngine* BuiltEngine(const char* script)
{
    // The caller owns the engine it gets back and must shut it down; a failed build has already
    // done so. Build messages are dropped, so null is the only sign of failure.
    asIScriptEngine* const engine = asCreateScriptEngine();
    RegisterAll(engine);
    asIScriptModule* const module = engine->GetModule("m", asGM_ALWAYS_CREATE);
    module->AddScriptSection("s", script);
    if (module->Build() >= 0)
        return engine;
    engine->ShutDownAndRelease();
    return nullptr;
}

// Runs a row's script in a fresh engine, with or without the probe, and gathers what the
// interpreter's call produced. What the probe saw goes to sOutcome, which the next run overwrites.
RunOutcome RunRow(const Row& row, bool probe)
{
    RunOutcome outcome;
    asIScriptEngine* const engine = BuiltEngine(row.main);
    EXPECT_NE(engine, nullptr) << row.main;
    if (!engine)
        return outcome;
    asIScriptModule* const module = engine->GetModule("m");
    sTarget = Lookup(engine, row);
    EXPECT_NE(sTarget, nullptr) << row.declaration;
    // The row's script holds a single function, so index zero is its main.
    asIScriptFunction* const main = module->GetFunctionByIndex(0);
    if (!sTarget || !main)
    {
        engine->ShutDownAndRelease();
        return outcome;
    }
    sRow = &row;
    sProbeMode = probe;
    sCheckBookkeeping = (row.extraOptions & (SystemCallEmitter::kEngineObjectCall |
                                             SystemCallEmitter::kNoNativeTracking)) == 0;
    sRecord.clear();
    sOutcome = ProbeOutcome{};
    asIScriptContext* const context = engine->CreateContext();
    context->Prepare(main);
    const int refsBefore = sCounted.refs;
    outcome.status = context->Execute();
    outcome.record = sRecord;
    if (outcome.status == asEXECUTION_EXCEPTION)
        outcome.exception = context->GetExceptionString();
    // Only a finished context has a return value; after an exception or suspension the result
    // stays empty.
    if (outcome.status == asEXECUTION_FINISHED)
    {
        void* const returned = context->GetAddressOfReturnValue();
        const int typeId = main->GetReturnTypeId();
        const asITypeInfo* const type = engine->GetTypeInfoById(typeId);
        uint64_t value = 0;
        // The script's main returns a plain int here, so the address of that int stands in for the
        // reference. The probe's value register holds the native's reference, and ResultOf reads
        // both the same way.
        if (row.kind == 'r')
            value = reinterpret_cast<uintptr_t>(returned);
        else if (returned && row.kind != 'h' && row.kind != 'o' && row.kind != 'v')
            std::memcpy(&value, returned, engine->GetSizeOfPrimitiveType(typeId));
        // Measured, like the result, before the context is released, because the context still
        // holds the returned handle or object.
        outcome.refsAdded = sCounted.refs - refsBefore;
        outcome.size = type && row.kind == 'o' ? type->GetSize() : 0;
        outcome.result = ResultOf(row.kind, value, context->GetReturnObject(),
                                  context->GetReturnObject(), outcome.size);
    }
    sProbeMode = false;
    context->Release();
    engine->ShutDownAndRelease();
    return outcome;
}

constexpr uint8_t kRsi = RSI;
constexpr uint8_t kRdi = RDI;
constexpr uint8_t kRcx = RCX;
constexpr uint8_t kR11 = R11; // the scratch register of wide constants

// The arguments differ within a row so that misplaced ones show. Several object registers are
// chosen to collide: RSI is where the first argument of a method goes, RDI where objLast takes y,
// and R11 is used for wide constants. The emitter has to move the object before it overwrites such
// a register.
const Row kRows[] = {
    // Conventions.
    {"cdecl, five ints", nullptr, "int add5(int, int, int, int, int)",
     "int main() { return add5(1, -2, 3, 40, 500); }", 'd'},
    {"cdecl, 8 integer and 9 float arguments", nullptr,
     "double mixed(int8, float, double, int64, uint16, float, double, double, float, double, "
     "double, double, int, int, int, int, int)",
     "double main() { return mixed(-3, 1.5f, 2.25, -40000000000, 65000, 3.5f, 4.75, 5.5, 6.25f, "
     "7.125, 8.5, 9.75, 11, 12, 13, 14, 15); }",
     'D'},
    {"object first", "Counted", "int objFirst(int, double)",
     "int main() { return counted.objFirst(5, 2.5); }", 'd'},
    {"object last", "Counted", "double objLast(float, int64)",
     "double main() { return counted.objLast(1.25f, 70000000000); }", 'D'},
    {"thiscall", "Counted", "int add(int)", "int main() { return counted.add(2); }", 'd'},
    {"thiscall, object in RSI", "Counted", "int add(int)", "int main() { return counted.add(3); }",
     'd', kRsi},
    {"object last, object in RDI", "Counted", "double objLast(float, int64)",
     "double main() { return counted.objLast(2.5f, -9); }", 'D', kRdi},
    {"virtual", "Both", "int a(int)", "int main() { return both.a(8); }", 'd'},
    {"virtual in a second base (base offset)", "Both", "int b2(int, double)",
     "int main() { return both.b2(4, 0.5); }", 'd'},
    {"virtual, object in RCX", "Both", "int b2(int, double)",
     "int main() { return both.b2(6, 1.5); }", 'd', kRcx},
    {"virtual returning in memory, in a second base", "Both", "VD pair(int)",
     "VD main() { return both.pair(17); }", 'o'},
    {"stdcall", nullptr, "int twiceStd(int)", "int main() { return twiceStd(-21); }", 'd'},
    {"auxiliary object", nullptr, "int auxAdd(int)", "int main() { return auxAdd(9); }", 'd'},
    // Return kinds.
    {"void", nullptr, "void note(int)", "void main() { note(77); }", 'v'},
    {"bool with garbage above bit 7", nullptr, "bool garbageBool()",
     "bool main() { return garbageBool(); }", 'b'},
    {"int8", nullptr, "int8 neg8(int8)", "int8 main() { return neg8(-100); }", 'b'},
    {"int16", nullptr, "int16 neg16(int16)", "int16 main() { return neg16(30000); }", 'w'},
    {"uint32", nullptr, "uint flip32(uint)", "uint main() { return flip32(0x12345678); }", 'd'},
    {"int64", nullptr, "int64 mul64(int64, int64)",
     "int64 main() { return mul64(-3000000000, 7); }", 'q'},
    {"float", nullptr, "float half(float)", "float main() { return half(3.5f); }", 'f'},
    {"double", nullptr, "double twice(double)", "double main() { return twice(-1.25); }", 'D'},
    {"reference", nullptr, "int& referencedRef()", "int main() { return referencedRef(); }", 'r'},
    {"handle", nullptr, "Counted@ getCounted()", "Counted@ main() { return getCounted(); }", 'h'},
    {"auto handle", nullptr, "Counted@+ getCountedAuto()",
     "Counted@ main() { return getCountedAuto(); }", 'h'},
    {"null auto handle", nullptr, "Counted@+ getNullAuto()",
     "Counted@ main() { return getNullAuto(); }", 'h'},
    {"object of 1 word", nullptr, "V1 makeV1(int)", "V1 main() { return makeV1(21); }", 'o'},
    {"object of 2 float words", nullptr, "V2f makeV2f(float, float)",
     "V2f main() { return makeV2f(1.5f, -2.5f); }", 'o'},
    {"object of 3 integer words", nullptr, "V3i makeV3i(int, int, int)",
     "V3i main() { return makeV3i(1, 2, 3); }", 'o'},
    {"object of 3 float words", nullptr, "V3f makeV3f(float, float, float)",
     "V3f main() { return makeV3f(1.5f, 2.5f, 3.5f); }", 'o'},
    {"object of 4 integer words", nullptr, "V4i makeV4i(int64, int64)",
     "V4i main() { return makeV4i(-5, 6000000000); }", 'o'},
    {"object of 4 float words", nullptr, "V4d makeV4d(double, double)",
     "V4d main() { return makeV4d(0.125, -7.5); }", 'o'},
    {"object in memory with a destructor", nullptr, "VD makeVD(int, int)",
     "VD main() { return makeVD(3, 4); }", 'o'},
    {"method returning in memory", "Counted", "VD pair(int)",
     "VD main() { return counted.pair(11); }", 'o'},
    {"?&in", nullptr, "int64 typeOf(?&in)", "int64 main() { int v = 31; return typeOf(v); }", 'q'},
    // Generic and engine-call paths.
    {"mixed object through the generic path", nullptr, "VM makeMixed(int, float)",
     "VM main() { return makeMixed(4, 0.75f); }", 'o', kNoRegister, 0, false},
    {"auto-handle parameter through the generic path", nullptr, "int takeAuto(Counted@+)",
     "int main() { return takeAuto(counted); }", 'd', kNoRegister, 0, false},
    {"generic path, object in RSI", "Counted", "int takeAutoMethod(Counted@+)",
     "int main() { return counted.takeAutoMethod(counted); }", 'd', kRsi, 0, false},
    {"engine-call bit on a method the direct path calls", "Counted", "void touch()",
     "void main() { counted.touch(); }", 'v', kRdi, SystemCallEmitter::kEngineObjectCall, true},
    {"engine-call path", "Counted", "void touchGeneric()",
     "void main() { counted.touchGeneric(); }", 'v', kRdi, SystemCallEmitter::kEngineObjectCall,
     false},
    {"engine-call path, object in R11", "Counted", "void touchGeneric()",
     "void main() { counted.touchGeneric(); }", 'v', kR11, SystemCallEmitter::kEngineObjectCall,
     false},
    {"thiscall, object in R11", "Counted", "int add(int)", "int main() { return counted.add(4); }",
     'd', kR11},
    // Leaving to the interpreter.
    {"script exception", nullptr, "int failWith(int)", "int main() { return failWith(12); }", 'd',
     kNoRegister, 0, true, kAfterCurrent},
    {"script exception with a destructible object returned", nullptr, "VD makeVDFail(int)",
     "VD main() { return makeVDFail(2); }", 'o', kNoRegister, 0, true, kAfterCurrent, false, 1},
    {"suspension", nullptr, "int pause(int)", "int main() { return pause(5); }", 'd', kNoRegister,
     0, true, kAfterCurrent},
    // Option bits.
    {"suspend request not tested", nullptr, "int pause(int)", "int main() { return pause(6); }",
     'd', kNoRegister, SystemCallEmitter::kNoSuspendTest},
    {"exception without the running-function record", nullptr, "int failWith(int)",
     "int main() { return failWith(13); }", 'd', kNoRegister, SystemCallEmitter::kNoNativeTracking},
    {"result left where the native put it", nullptr, "int64 mul64(int64, int64)",
     "int64 main() { return mul64(3, 4); }", 'q', kNoRegister, SystemCallEmitter::kNoResult},
    {"null object", "Counted", "int add(int)", "int main() { return counted.add(2); }", 'd',
     kNoRegister, 0, true, kAtCurrent, true},
    {"null object in a register", "Counted", "int add(int)",
     "int main() { return counted.add(2); }", 'd', kRsi, 0, true, kAtCurrent, true},
};

// The x87 control word set for the scope, the previous one restored after it.
class ScopedFpuWord
{
public:
    explicit ScopedFpuWord(uint16_t word)
    {
        // The old word must be saved before the new one is loaded, as the destructor puts it back.
        // The class cannot be copied, so each scope restores once.
        asm volatile("fnstcw %0" : "=m"(previous));
        asm volatile("fldcw %0" : : "m"(word));
    }
    ~ScopedFpuWord() { asm volatile("fldcw %0" : : "m"(previous)); }
    ScopedFpuWord(const ScopedFpuWord&) = delete;
    ScopedFpuWord& operator=(const ScopedFpuWord&) = delete;

private:
    uint16_t previous = 0;
};

TEST(JITNativeCallTest, CompiledCallsMatchTheInterpretersCall)
{
    for (const Row& row : kRows)
    {
        SCOPED_TRACE(row.name);
        // Natives change the reference count and the value, so both runs must start from the same
        // object or their records would differ for reasons that have nothing to do with the call.
        sCounted = Counted{};
        sAuxiliary.value = 900;
        // The lambda limits the special control word to the run itself; the test's own checks work
        // under the previous one.
        const RunOutcome interpreted = [&]
        {
            const ScopedFpuWord fpuWord(kRowFpuWord);
            return RunRow(row, false);
        }();
        sCounted = Counted{};
        sAuxiliary.value = 900;
        sFpuAfter = 0;
        const RunOutcome compiled = [&]
        {
            const ScopedFpuWord fpuWord(kRowFpuWord);
            return RunRow(row, true);
        }();
        // Taken after the second run, the one with the probe, since each run starts by clearing
        // sOutcome.
        const ProbeOutcome probe = sOutcome;
        ASSERT_TRUE(probe.ran) << "the interpreter never called the function";
        EXPECT_EQ(probe.exit, row.exit);
        EXPECT_EQ(compiled.status, interpreted.status);
        EXPECT_EQ(compiled.exception, interpreted.exception);
        EXPECT_EQ(probe.runningCleared, true);
        EXPECT_EQ(probe.destructs, row.destructsInProbe);
        if (row.nullObject)
        {
            // Left before anything was recorded or popped; the interpreter raises the exception.
            EXPECT_EQ(probe.record, "");
            EXPECT_EQ(probe.popped, 0);
            continue;
        }
        EXPECT_EQ(probe.record, interpreted.record);
        EXPECT_EQ(probe.popped, probe.expectedPop);
        if (row.exit == kAfterCurrent && probe.exit == kAfterCurrent)
        {
            EXPECT_EQ(probe.statusAfter, interpreted.status);
        }
        if (row.kind == 'h')
        {
            EXPECT_EQ(probe.refsAdded, interpreted.refsAdded);
            // The type must be set even when the handle is null, so this check stands apart from
            // the release below, which gives back the reference the probe received.
            EXPECT_EQ(probe.objectType != nullptr, true);
            if (probe.objectRegister)
                static_cast<Counted*>(probe.objectRegister)->Release();
        }
        if (probe.exit == kFinished)
        {
            EXPECT_EQ(sFpuAfter, kRowFpuWord) << "the x87 control word changed by the call";
        }
        if (row.extraOptions & SystemCallEmitter::kNoResult)
        {
            // RunProbe set the value register to zero, and with this option the emitter must leave
            // it so; the native's 12 stays in the machine register.
            EXPECT_EQ(probe.value, 0u);
            continue;
        }
        // Both conditions count. The rows that switch off the suspend test or the running-function
        // record leave with kFinished, yet the interpreter's run ended without a result to
        // compare.
        if (interpreted.status != asEXECUTION_FINISHED || row.exit != kFinished)
            continue;
        EXPECT_EQ(
            ResultOf(row.kind, probe.value, probe.objectRegister, probe.memory, interpreted.size),
            interpreted.result);
    }
}

// Which registered functions the direct path takes.
TEST(JITNativeCallTest, PathChoiceFollowsTheCallInterface)
{
    // The script is a placeholder: the build is needed because it completes the call interfaces
    // that the path choice reads.
    asIScriptEngine* const engine = BuiltEngine("void f() {}");
    ASSERT_NE(engine, nullptr);
    for (const Row& row : kRows)
    {
        SCOPED_TRACE(row.name);
        asIScriptFunction* const function = Lookup(engine, row);
        ASSERT_NE(function, nullptr);
        EXPECT_EQ(SystemCallEmitter::TakesDirectPath(function), row.direct);
    }
    // An object by value (which the interpreter's own call frees before the native runs, so no
    // row can call it twice) goes to the generic routine.
    EXPECT_FALSE(
        SystemCallEmitter::TakesDirectPath(engine->GetGlobalFunctionByDecl("int takeV4i(V4i)")));
    // The fixture is what the rows say: a base offset on the second base's virtual method.
    asIScriptFunction* const b2 =
        engine->GetTypeInfoByName("Both")->GetMethodByDecl("int b2(int, double)");
    const asSSystemFunctionInterface& b2Interface =
        *static_cast<asCScriptFunction*>(b2)->sysFuncIntf;
    EXPECT_EQ(b2Interface.callConv, ICC_VIRTUAL_THISCALL);
    // Guards the fixture: with a zero offset the second-base rows would still pass but would no
    // longer test the adjustment.
    EXPECT_NE(b2Interface.baseOffset, 0);
    const asSSystemFunctionInterface& pairInterface =
        *static_cast<asCScriptFunction*>(
             engine->GetTypeInfoByName("Both")->GetMethodByDecl("VD pair(int)"))
             ->sysFuncIntf;
    EXPECT_EQ(pairInterface.callConv, ICC_VIRTUAL_THISCALL);
    EXPECT_TRUE(pairInterface.hostReturnInMemory);
    EXPECT_EQ(static_cast<asCScriptFunction*>(engine->GetGlobalFunctionByDecl("int twiceStd(int)"))
                  ->sysFuncIntf->callConv,
              ICC_STDCALL);
    engine->ShutDownAndRelease();
}

// Calls the emitter refuses end the compilation with the message of what is missing.
TEST(JITNativeCallTest, RefusesWhatItCannotWrite)
{
    // Supplies a script function, which has no native behind it, as one of the refused calls.
    asIScriptEngine* const engine = BuiltEngine("int scripted() { return 1; }");
    ASSERT_NE(engine, nullptr);
    asIScriptModule* const module = engine->GetModule("m");
    const struct
    {
        const char* name;
        asIScriptFunction* function;
        uint32_t options;
        const char* message;
    } cases[] = {
        {"destructible object returned with results left alone",
         engine->GetGlobalFunctionByDecl("VD makeVD(int, int)"), SystemCallEmitter::kNoResult,
         "Destructible returns not permitted here."},
        {"a script function", module->GetFunctionByIndex(0), 0, "Not supported."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestPage page;
        Emitter e(*page, 32);
        e.stackOffset = 8 + 32 + kFrameSlots;
        // Nothing written here is ever run, so any address on the page serves as the exit. The
        // stack offset matches the real probe's, so alignment cannot be the reason for a refusal.
        ExitTarget target{&e, e.cur};
        const uint32_t* const current = nullptr;
        SystemCallEmitter calls(e, &current, 0, &ProbeExit, &target);
        // Stays in place when EmitCall returns normally, so a missing refusal fails the comparison
        // below with a readable text.
        const char* message = "nothing raised";
        try
        {
            calls.EmitCall(c.function, std::nullopt, c.options);
        }
        catch (const EmitError& error)
        {
            message = error.message;
        }
        EXPECT_STREQ(message, c.message);
    }
    engine->ShutDownAndRelease();
}

} // namespace nativecalltest
} // namespace Mirren::AngelScriptEngine::JIT
