// Object and handle instructions in compiled script code: scripts with script classes,
// registered reference and value types, handles, casts and initialisation lists run interpreted
// and compiled with the same outcome and the same reference counts, and hand-written byte code
// shows the edge cases of each instruction.
#include "Mirren/AngelScriptEngine/JIT/JITCompiler.h"
#include "tests/Mirren/AngelScriptEngine/JIT/JITByteCodeMachine.h"
#include "tests/Mirren/AngelScriptEngine/JIT/JITScriptHarness.h"

#include <angelscript/scriptarray.h>
#include <angelscript/scriptdictionary.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <set>
#include <string>

namespace Mirren::AngelScriptEngine::JIT
{
namespace jitobjecttest
{

using namespace scriptharness;

// What the registered types saw during one run.
struct ObjectCounts
{
    // Creations and destructions are tallied apart from the reference counts, because a run may
    // balance add-references and releases and still leave an object behind; the tests compare the
    // two tallies for that.
    int created = 0;
    int destroyed = 0;
    int addRefs = 0;
    int releases = 0;
    // Add-reference and release calls whose caller is compiled script code.
    int fromCompiledCode = 0;
    // A balance, not a total: constructors of Tracked add one and its destructor takes one away,
    // so a finished run has to end at 0. A negative value would mean a destructor ran on memory
    // whose constructor had not finished.
    int trackedLive = 0;
    int closed = 0;
    // A request for one suspension: Counted::Grab clears it before acting on it, so a single
    // script call to suspendOnNextAddRef() affects one add-reference.
    bool suspendOnAddRef = false;

    // Compares what has to be equal between an interpreted and a compiled run. fromCompiledCode is
    // left out on purpose of the comparison, since it is 0 for the interpreter and positive when
    // compiled code makes the calls itself; suspendOnAddRef is a request, not a result.
    bool operator==(const ObjectCounts& other) const
    {
        return created == other.created && destroyed == other.destroyed &&
               addRefs == other.addRefs && releases == other.releases &&
               trackedLive == other.trackedLive && closed == other.closed;
    }
};

// Shared by every registered type and overwritten by the next registration. A test that needs the
// numbers of two runs has to copy them out between the runs.
ObjectCounts sCounts;

// True when the code at returnAddress lies outside every loaded object (compiled script code).
bool IsCompiledCode(void* returnAddress)
{
    // dladdr returns 0 when no loaded executable or library contains the address. Code generated
    // at run time lies in memory that the dynamic loader doesn't know, while a call made by the
    // interpreter comes from the AngelScript library or the test binary.
    Dl_info info{};
    return dladdr(returnAddress, &info) == 0;
}

// A counted reference type. "Counted" has native add-reference and release methods;
// "GenericCounted" reaches the same object through generic ones.
class Counted
{
public:
    // Counts the creation here rather than in the factory, so objects that the byte code tests
    // make with new are included too.
    explicit Counted(int value) : value(value) { ++sCounts.created; }
    // Has to stay out of line: if it were inlined, __builtin_return_address(0) would give the
    // return address of the enclosing function and the caller would be classified wrongly.
    __attribute__((noinline)) void AddRef()
    {
        if (IsCompiledCode(__builtin_return_address(0)))
            ++sCounts.fromCompiledCode;
        Grab();
    }
    // Looks at its caller before Drop, because Drop may delete the object. The counting itself
    // lives in Drop so that the generic behaviour gives the same release totals.
    __attribute__((noinline)) void Release()
    {
        if (IsCompiledCode(__builtin_return_address(0)))
            ++sCounts.fromCompiledCode;
        Drop();
    }
    // The part shared by the native and generic behaviours. It needs an active context only when a
    // suspension was requested, so the byte code tests, which run without a script context, can
    // call it with the flag clear.
    void Grab()
    {
        ++references;
        ++sCounts.addRefs;
        if (sCounts.suspendOnAddRef)
        {
            // Cleared first so that the request is used up by this call; otherwise each later
            // add-reference in the script would suspend the context again.
            sCounts.suspendOnAddRef = false;
            asGetActiveContext()->Suspend();
        }
    }
    // Gives up one reference. The final release is counted as well, so an object made with its
    // single initial reference and dropped once shows 1 release and 1 destruction. The object must
    // not be touched after a call that may have been the last.
    void Drop()
    {
        ++sCounts.releases;
        if (--references > 0)
            return;
        ++sCounts.destroyed;
        delete this;
    }
    int References() const { return references; }

    int value;
    // The creator owns this first reference. The factory passes it on to the script, and a byte
    // code test that calls new either places it in a variable for the instruction to release or
    // drops it itself.
    int references = 1;
};

// Serves as factory for both registered names, which therefore differ in how their references are
// counted but not in the object behind them.
Counted* MakeCounted(int value)
{
    return new Counted(value);
}

// Calls Grab and not AddRef: the immediate caller of a generic function is the library's calling
// code, so looking for compiled code there would tell nothing. GenericCounted thus adds to addRefs
// but not to fromCompiledCode.
void GenericGrab(asIScriptGeneric* generic)
{
    static_cast<Counted*>(generic->GetObject())->Grab();
}

void GenericDrop(asIScriptGeneric* generic)
{
    static_cast<Counted*>(generic->GetObject())->Drop();
}

// An uncounted reference type with one instance.
struct Single
{
    int Bump() { return ++bumps; }
    int bumps = 0;
};

// Static storage, so a handle to it must not lead to a delete or a free. Clearing a handle to it
// has to leave the object as it was.
Single sSingle;

Single* GetSingle()
{
    return &sSingle;
}

// A value type with constructors and a destructor; its constructor raises a script exception
// for a negative value and asks for a suspension for 7777.
struct Tracked
{
    int value;
};

// Takes the object after any arguments, as asCALL_CDECL_OBJLAST requires. The memory is already
// allocated by the caller; this fills it in and counts the value as live.
void ConstructTracked(Tracked* tracked)
{
    tracked->value = 1;
    ++sCounts.trackedLive;
}

// Has three outcomes: a negative value raises an exception and constructs nothing, 7777 constructs
// the value and also requests a suspension, and other values just construct. The argument precedes
// the object pointer because of asCALL_CDECL_OBJLAST.
void ConstructTrackedWith(int value, Tracked* tracked)
{
    if (value < 0)
    {
        // SetException doesn't unwind the C++ stack, so the function has to return by itself. It
        // does so before counting the value as live: the destructor must not run for it, or
        // trackedLive would end below 0.
        asGetActiveContext()->SetException("negative value");
        return;
    }
    // Suspend merely asks the context to stop at a later point, so the construction below still
    // completes and the value has to be destroyed like any other.
    if (value == 7777)
        asGetActiveContext()->Suspend();
    tracked->value = value;
    ++sCounts.trackedLive;
}

void DestroyTracked(Tracked*)
{
    --sCounts.trackedLive;
}

int GetTracked(Tracked* tracked)
{
    return tracked->value;
}

// Lets a script put the number of live values into its own result, so a destructor that runs too
// early or too late changes the outcome even if the final balance is right.
int TrackedLive()
{
    return sCounts.trackedLive;
}

// A plain value type with only a destructor.
void CloseCloser(int*)
{
    ++sCounts.closed;
}

void SuspendOnNextAddRef()
{
    sCounts.suspendOnAddRef = true;
}

// Registers the types on a fresh engine and resets the shared state, so the counts read afterwards
// belong to the run that used this engine. Objects of an earlier engine have to be gone by then,
// or their later releases would be charged to the new run.
void RegisterObjectTypes(asIScriptEngine* engine)
{
    sCounts = ObjectCounts{};
    sSingle = Single{};
    // Arrays come before dictionaries because the dictionary add-on declares a method returning an
    // array of strings. The string type has to be registered before this function is called for
    // the same reason.
    RegisterScriptArray(engine, true);
    RegisterScriptDictionary(engine);
    engine->RegisterObjectType("Counted", 0, asOBJ_REF);
    engine->RegisterObjectBehaviour("Counted", asBEHAVE_FACTORY, "Counted@ f(int)",
                                    asFUNCTION(MakeCounted), asCALL_CDECL);
    engine->RegisterObjectBehaviour("Counted", asBEHAVE_ADDREF, "void f()",
                                    asMETHOD(Counted, AddRef), asCALL_THISCALL);
    engine->RegisterObjectBehaviour("Counted", asBEHAVE_RELEASE, "void f()",
                                    asMETHOD(Counted, Release), asCALL_THISCALL);
    engine->RegisterObjectMethod("Counted", "int refs() const", asMETHOD(Counted, References),
                                 asCALL_THISCALL);
    engine->RegisterObjectProperty("Counted", "int value", asOFFSET(Counted, value));
    // The same C++ class under a second name, so the factory and the property offset are reused;
    // only the two reference behaviours go through the generic convention, which compiled code
    // can't call like a plain method.
    engine->RegisterObjectType("GenericCounted", 0, asOBJ_REF);
    engine->RegisterObjectBehaviour("GenericCounted", asBEHAVE_FACTORY, "GenericCounted@ f(int)",
                                    asFUNCTION(MakeCounted), asCALL_CDECL);
    engine->RegisterObjectBehaviour("GenericCounted", asBEHAVE_ADDREF, "void f()",
                                    asFUNCTION(GenericGrab), asCALL_GENERIC);
    engine->RegisterObjectBehaviour("GenericCounted", asBEHAVE_RELEASE, "void f()",
                                    asFUNCTION(GenericDrop), asCALL_GENERIC);
    engine->RegisterObjectProperty("GenericCounted", "int value", asOFFSET(Counted, value));
    // asOBJ_NOCOUNT means that no add-reference or release behaviour exists. Handle copies of this
    // type have to move the pointer and nothing else.
    engine->RegisterObjectType("Single", 0, asOBJ_REF | asOBJ_NOCOUNT);
    engine->RegisterObjectMethod("Single", "int bump()", asMETHOD(Single, Bump), asCALL_THISCALL);
    engine->RegisterGlobalFunction("Single@ single()", asFUNCTION(GetSingle), asCALL_CDECL);
    engine->RegisterObjectType("Tracked", sizeof(Tracked), asOBJ_VALUE | asOBJ_APP_CLASS_CD);
    engine->RegisterObjectBehaviour("Tracked", asBEHAVE_CONSTRUCT, "void f()",
                                    asFUNCTION(ConstructTracked), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour("Tracked", asBEHAVE_CONSTRUCT, "void f(int)",
                                    asFUNCTION(ConstructTrackedWith), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour("Tracked", asBEHAVE_DESTRUCT, "void f()",
                                    asFUNCTION(DestroyTracked), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod("Tracked", "int get() const", asFUNCTION(GetTracked),
                                 asCALL_CDECL_OBJLAST);
    engine->RegisterGlobalFunction("int trackedLive()", asFUNCTION(TrackedLive), asCALL_CDECL);
    // asOBJ_POD allows a value type without a constructor. The destructor registered next still
    // has to run, so this type shows cleanup that has no matching constructor call.
    engine->RegisterObjectType("Closer", sizeof(int), asOBJ_VALUE | asOBJ_POD | asOBJ_APP_PRIMITIVE);
    engine->RegisterObjectBehaviour("Closer", asBEHAVE_DESTRUCT, "void f()",
                                    asFUNCTION(CloseCloser), asCALL_CDECL_OBJLAST);
    engine->RegisterGlobalFunction("void suspendOnNextAddRef()", asFUNCTION(SuspendOnNextAddRef),
                                   asCALL_CDECL);
}

// Results are weighted so that a wrong path shows in its own digits. In the casts script the
// square adds 9, the failed cast 100, the interface 90, the failed interface cast 1000, the null
// cast 10000 and the id 2 times 100000, which makes 211199. In the script with caught null handles
// the five catches add up to 11111 and the two good reads add 5 each, giving 11121. A cleanup
// error can show in the counts even where the result stays right.
constexpr ScriptCase kObjectScripts[] = {
    {"handles copied, swapped and cleared",
     "int64 main() { Counted@ a = Counted(1); Counted@ b = Counted(2); Counted@ c;\n"
     "@c = a; @a = b; @b = c; @c = null; @a = @c; @c = @c;\n"
     "print(a.refs()); print(b.refs());\n"
     "GenericCounted@ g = GenericCounted(5); GenericCounted@ h = g; @g = h; @h = null;\n"
     "return a.value * 100 + b.value * 10 + g.value; }"},
    {"handles in a loop, in a global and through functions",
     "Counted@ kept; Counted@ pass(Counted@ x) { return x; }\n"
     "int64 main() { int64 s = 0; for (int i = 0; i < 50; i++) { Counted@ t = Counted(i);\n"
     "if (i % 3 == 0) @kept = t; @t = pass(t); s += t.value + kept.refs(); }\n"
     "@kept = null; return s; }"},
    {"handles checked when passed by reference and read through references",
     "int valueOf(const Counted &in c) { return c.value; }\n"
     "void bump(Counted &inout c) { c.value += 1; }\n"
     "Tracked gt(5); Counted gc(9); V8 gv;\n"
     "class Holder { Counted@ h; }\n"
     "int64 main() { array<Counted@> list = {Counted(2)}; Counted@ h = Counted(7);\n"
     "int s = valueOf(h) + valueOf(list[0]) + gt.get() + list[0].value + gc.value;\n"
     "Holder k; @k.h = h; s += k.h.value + valueOf(k.h);\n"
     "gv.fill(3); V8 local = gv; local.fill(4); gv = local; s += gv.checksum();\n"
     "bump(list[0]); bump(k.h); s += list[0].value * 100 + h.value * 1000;\n"
     "Counted@ none; try { s += valueOf(none); } catch { s += 1000; }\n"
     "return s; }"},
    {"uncounted references",
     "int64 main() { Single@ s = single(); Single@ t = s; @s = null; int r = t.bump();\n"
     "Single@ u; @u = t; @t = null; return r * 10 + u.bump(); }"},
    {"script classes with constructors, destructors and handle members",
     "int g = 0;\n"
     "class Node { int v; Node@ next; Node(int x) { v = x; g += x; } ~Node() { g += 1000; } }\n"
     "int64 main() { Node@ head; for (int i = 1; i <= 20; i++) { Node n(i);\n"
     "Node@ m = Node(i * 2); @m.next = head; @head = m; }\n"
     "int64 s = 0; for (Node@ p = head; p !is null; @p = p.next) s += p.v; return s; }"},
    {"casts up, down, to an interface and of null",
     "interface IShape { int area(); }\n"
     "class Base { int id = 1; }\n"
     "class Square : Base, IShape { int side; Square(int s) { side = s; id = 2; }\n"
     "int area() { return side * side; } }\n"
     "class Circle : Base { Circle() { id = 3; } }\n"
     "int64 main() { int64 s = 0; Base@ a = Square(3); Base@ b = Circle(); Base@ n;\n"
     "Square@ sq = cast<Square>(a); if (sq !is null) s += sq.area();\n"
     "Square@ none = cast<Square>(b); if (none is null) s += 100;\n"
     "IShape@ shape = cast<IShape>(a); if (shape !is null) s += shape.area() * 10;\n"
     "IShape@ other = cast<IShape>(b); if (other is null) s += 1000;\n"
     "Square@ fromNull = cast<Square>(n); if (fromNull is null) s += 10000;\n"
     "Base@ up = sq; s += up.id * 100000; return s; }"},
    {"null handles caught on every form",
     "class Box { int v = 5; int get() { return v; } }\n"
     "int use(Box@ b) { return b.v; }\n"
     "int g = 0;\n"
     "int64 main() { Box@ none; Box@ some = Box(); Counted@ c;\n"
     "try { g += none.v; } catch { g += 1; }\n"
     "try { g += none.get(); } catch { g += 10; }\n"
     "try { g += use(none); } catch { g += 100; }\n"
     "try { g += c.value; } catch { g += 1000; }\n"
     "try { g += c.refs(); } catch { g += 10000; }\n"
     "return g + some.get() + use(some); }"},
    {"a null handle not caught",
     "class Box { int v = 5; }\n"
     "int64 main() { Box@ b = Box(); int s = b.v; @b = null;\n"
     "s += b.v; return s; }"},
    {"value types with and without constructors",
     "class Pair { Tracked a; Tracked b(5); V4 plain; Closer c; }\n"
     "int64 main() { int64 s = 0; for (int i = 0; i < 10; i++) { Tracked t(i); Pair p;\n"
     "s += t.get() * 10 + p.a.get() + p.b.get() + trackedLive(); p.plain.fill(i);\n"
     "s += p.plain.checksum(); Closer c; }\n"
     "return s * 100 + trackedLive(); }"},
    {"a value constructor raising an exception, caught",
     "int next = 0; int g = 0;\n"
     "class Checked { Tracked t(next); }\n"
     "int64 main() { for (int i = -2; i < 3; i++) { next = i * 10 - 5;\n"
     "try { Checked c; g += c.t.get(); } catch { g += 100 + trackedLive(); } }\n"
     "return g + trackedLive(); }"},
    {"a value constructor raising an exception, not caught",
     "class Checked { Tracked a(3); Tracked b(-1); }\n"
     "int64 main() { Checked c; return c.a.get(); }"},
    {"suspensions asked for inside an add-reference and a constructor",
     "int next = 0;\n"
     "class Checked { Tracked t(next); }\n"
     "int64 main() { Counted@ a = Counted(4); Counted@ b; int64 s = 0;\n"
     "for (int i = 0; i < 6; i++) { if (i == 2) suspendOnNextAddRef(); @b = a;\n"
     "s += b.refs(); next = i == 4 ? 7777 : i; Checked c; s += c.t.get(); @b = null; }\n"
     "return s; }"},
    {"initialisation lists of arrays and dictionaries",
     "int64 main() { array<int> a = {1, 2, 3, 4};\n"
     "array<Counted@> h = {Counted(1), null, Counted(3)};\n"
     "array<array<int>> nested = {{1}, {2, 3}, {}};\n"
     "dictionary d = {{'one', 1}, {'two', 2}};\n"
     "int64 s = 0; for (uint i = 0; i < a.length(); i++) s += a[i];\n"
     "for (uint i = 0; i < h.length(); i++) if (h[i] !is null) s += h[i].value * 10 + h[i].refs();\n"
     "s += nested[1][1] * 100; int two = int(d['two']);\n"
     "return s + two * 1000 + d.getSize(); }"},
};

// The instructions of this family that occur in the table's scripts (the script compiler turns
// its ChkRefS into CHKREF wherever a read of the handle follows; hand-written byte code shows it).
constexpr uint8_t kObjectOpcodes[] = {
    asBC_ALLOC,   asBC_FREE,     asBC_REFCPY,      asBC_RefCpyV,     asBC_CHKREF,
    asBC_ChkNullV, asBC_ChkNullS, asBC_Cast,        asBC_AllocMem,    asBC_SetListSize,
    asBC_SetListType, asBC_PshListElmnt,
};

// Runs each script interpreted and then compiled, under three sets of compiler options, and
// compares the outcome and the counts. Afterwards it checks that the table as a whole reached the
// listed instructions and that compiled code called reference behaviours directly, so the
// comparison can't pass by avoiding the code under test.
TEST(JITObjectTest, ObjectScriptsMatchTheInterpreter)
{
    // Collected over all scripts and options, because no single script has to contain every
    // instruction of the list.
    std::set<uint8_t> seen;
    int fromCompiledCode = 0;
    for (const int32_t options :
         {0, int32_t{asCJITCompiler::kOptionInterpretScriptCalls},
          int32_t{asCJITCompiler::kOptionLightRefCalls | asCJITCompiler::kOptionBareFree}})
    {
        for (const ScriptCase& c : kObjectScripts)
        {
            SCOPED_TRACE(std::string(c.name) + " options " + std::to_string(options));
            const Outcome interpreted = RunMain(c.script, nullptr, RegisterObjectTypes);
            // Copied before the second run, whose registration sets sCounts back to zero.
            const ObjectCounts interpretedCounts = sCounts;
            OpcodeRecordingCompiler compiler(options);
            const Outcome compiled = RunMain(c.script, &compiler, RegisterObjectTypes);
            const ObjectCounts compiledCounts = sCounts;
            // Guards against an empty comparison: if nothing had been compiled, both runs would be
            // interpreted and would agree trivially. The next check rules out functions that the
            // compiler turned down and left to the interpreter.
            EXPECT_GT(compiler.compiled, 0);
            EXPECT_EQ(compiler.refused, 0);
            ExpectSame(interpreted, compiled);
            // Also tests IsCompiledCode itself, as any hit in an interpreted run would be a false
            // positive.
            EXPECT_EQ(interpretedCounts.fromCompiledCode, 0);
            EXPECT_TRUE(compiledCounts == interpretedCounts)
                << "created " << compiledCounts.created << "/" << interpretedCounts.created
                << ", destroyed " << compiledCounts.destroyed << "/"
                << interpretedCounts.destroyed << ", add-refs " << compiledCounts.addRefs << "/"
                << interpretedCounts.addRefs << ", releases " << compiledCounts.releases << "/"
                << interpretedCounts.releases << ", live values " << compiledCounts.trackedLive
                << "/" << interpretedCounts.trackedLive;
            // Equal counts in both runs could still hide the same leak in both. Some scripts keep
            // objects in globals, such as gc, so this balance can hold only once the run has let
            // go of its globals too.
            EXPECT_EQ(compiledCounts.created, compiledCounts.destroyed);
            EXPECT_EQ(compiledCounts.trackedLive, 0);
            seen.insert(compiler.opcodes.begin(), compiler.opcodes.end());
            // Summed instead of checked per script, because several scripts use no Counted object
            // and rightly contribute 0.
            fromCompiledCode += compiledCounts.fromCompiledCode;
        }
    }
    for (const uint8_t opcode : kObjectOpcodes)
        EXPECT_EQ(seen.count(opcode), 1u) << asBCInfo[opcode].name;
    EXPECT_GT(fromCompiledCode, 0) << "no add-reference or release called by compiled code";
}

// A script class constructor is entered straight from the compiled ALLOC: it runs one compiled
// frame deeper than the code that allocates, where the interpreter would run it at the same depth.
uintptr_t sMainDepth = 0;
uintptr_t sConstructorDepth = 0;

// Records the address of its own stack frame as a measure of native call depth. Inlining would
// yield the caller's frame instead, so it is kept out of line, and its twin below has the same
// simple shape to make the two addresses comparable.
__attribute__((noinline)) void NoteMainDepth()
{
    sMainDepth = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
}

// Each constructor call overwrites the value, so after a script that makes two objects it holds
// the depth of the second construction.
__attribute__((noinline)) void NoteConstructorDepth()
{
    sConstructorDepth = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
}

void RegisterDepthNotes(asIScriptEngine* engine)
{
    engine->RegisterGlobalFunction("void noteMain()", asFUNCTION(NoteMainDepth), asCALL_CDECL);
    engine->RegisterGlobalFunction("void noteConstructor()", asFUNCTION(NoteConstructorDepth),
                                   asCALL_CDECL);
}

// Tells a direct native call from an interpreted one by comparing frame addresses, which the
// script's result can't reveal. With script calls left to the interpreter the constructor runs at
// main's native depth; otherwise it must be deeper.
TEST(JITObjectTest, CompiledConstructorIsCalledDirectlyFromTheAllocation)
{
    const char* const script =
        "class Point { int x; Point(int v) { noteConstructor(); x = v * 3; } }\n"
        "int64 main() { noteMain(); Point p(7); Point@ q = Point(p.x); return q.x + p.x; }";
    for (const int32_t options : {0, int32_t{asCJITCompiler::kOptionInterpretScriptCalls}})
    {
        SCOPED_TRACE(options);
        CountingCompiler compiler(options);
        const Outcome compiled = RunMain(script, &compiler, RegisterDepthNotes);
        EXPECT_EQ(compiled.status, asEXECUTION_FINISHED);
        // p.x is 7 * 3 = 21, q.x is 21 * 3 = 63, and their sum is 84. Both constructors have to
        // finish before the values are read.
        EXPECT_EQ(compiled.value, 84);
        if (options == 0)
            EXPECT_LT(sConstructorDepth, sMainDepth);
        else
            EXPECT_EQ(sConstructorDepth, sMainDepth);
    }
}

using bytecodemachine::ByteCode;
using bytecodemachine::Machine;

// Hand-written byte code on the test's own register record, with the registered types of an
// engine.
class JITObjectByteCodeTest : public bytecodemachine::InstructionFixture
{
protected:
    // Strings are registered ahead of the object types because the dictionary registration in
    // RegisterObjectTypes depends on them. That call also clears the counts for each test.
    void SetUp() override
    {
        engine = asCreateScriptEngine();
        engine->SetMessageCallback(asFUNCTION(IgnoreMessage), nullptr, asCALL_CDECL);
        RegisterStdString(engine);
        RegisterValueTypes(engine);
        RegisterObjectTypes(engine);
    }
    // The engine goes last, since the type pointers written into the byte code are borrowed from
    // it and hold no reference of their own.
    void TearDown() override
    {
        InstructionFixture::TearDown();
        engine->ShutDownAndRelease();
    }
    // The result is borrowed: it stays valid as long as the engine and must not be released. An
    // unregistered name gives null.
    asITypeInfo* Type(const char* name) const { return engine->GetTypeInfoByName(name); }
    // Compiles code (as the code of function, when given), runs it on m from its first
    // instruction and releases it.
    void RunOn(ByteCode& code, bytecodemachine::Machine& m, asIScriptFunction* function = nullptr)
    {
        asJITFunction compiledCode = nullptr;
        ASSERT_EQ(compiler.CompileByteCode(function, code.words.data(),
                                           static_cast<uint32_t>(code.words.size()),
                                           &compiledCode),
                  0);
        // The first instruction has to be a JitEntry. The compiler writes the entry value into its
        // pointer-sized argument, which starts one 32-bit word after the opcode; memcpy is used
        // because that position need not be aligned for 8 bytes.
        asPWORD start = 0;
        std::memcpy(&start, code.At(0) + 1, sizeof start);
        compiledCode(&m.registers, start);
        // The generated code can go once it has returned. What the caller checks afterwards lives
        // in the machine's registers and stack and in the byte code words.
        compiler.ReleaseJITFunction(compiledCode);
    }

    asIScriptEngine* engine = nullptr;
};

// Variable offsets count 32-bit stack words, and a 64-bit pointer takes two of them.
constexpr int16_t kObjectVariable = 2;

// Runs FREE once per kind of type and expects the variable to be null afterwards in each case, so
// that a later cleanup of the same variable finds nothing to free. The counts tell which way of
// disposal was taken: a release, no action for the uncounted type, or a destructor before the
// memory is freed.
TEST_F(JITObjectByteCodeTest, FreeReleasesDestroysOrFreesAndClearsTheVariable)
{
    struct Row
    {
        const char* type;
        // The object the variable holds (null for none) and the counts expected after.
        void* (*make)();
        int releases;
        int trackedLive;
    };
    const Row rows[] = {
        {"Counted", [] { return static_cast<void*>(nullptr); }, 0, 0},
        {"Counted", [] { return static_cast<void*>(new Counted(1)); }, 1, 0},
        {"GenericCounted", [] { return static_cast<void*>(new Counted(1)); }, 1, 0},
        {"Single", [] { return static_cast<void*>(&sSingle); }, 0, 0},
        {"Tracked",
         [] {
             void* const memory = asAllocMem(sizeof(Tracked));
             ConstructTracked(static_cast<Tracked*>(memory));
             return memory;
         },
         0, 0},
        {"V4", [] { return asAllocMem(4); }, 0, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.type);
        // Reset before make() runs, because building the object already changes the counts: the
        // Tracked row starts at 1 live value and FREE has to bring it to 0.
        sCounts = ObjectCounts{};
        Machine machine;
        ByteCode code;
        // Operand positions are byte offsets from the start of the instruction, so the type
        // pointer begins right after the first 32-bit word.
        code.Op(asBC_JitEntry).Op(asBC_FREE).W(kObjectVariable).Arg(4, Type(row.type));
        void* const object = row.make();
        machine.SetPointerVariable(kObjectVariable, object);
        RunOn(code, machine);
        EXPECT_EQ(machine.registers.programPointer, code.End());
        EXPECT_EQ(machine.PointerVariable(kObjectVariable), nullptr);
        EXPECT_EQ(sCounts.releases, row.releases);
        EXPECT_EQ(sCounts.trackedLive, row.trackedLive);
        // Every counted object here starts with one reference, so its one release is also its
        // destruction and the same expected number serves both.
        EXPECT_EQ(sCounts.destroyed, row.releases);
        EXPECT_EQ(sSingle.bumps, 0);
    }
}

// Covers both copy instructions with native and generic counting. The new handle must gain its
// reference before the old one loses its own: with one object on both sides, releasing first would
// take the count from 1 to 0 and delete it while it is still being copied.
TEST_F(JITObjectByteCodeTest, HandleCopiesCountReferencesAndSurviveCopiesOntoThemselves)
{
    enum Kind
    {
        SameHandle,
        NullHandle,
        OtherHandle
    };
    for (const asEBCInstr opcode : {asBC_REFCPY, asBC_RefCpyV})
    {
        for (const char* const type : {"Counted", "GenericCounted"})
        {
            for (const Kind kind : {SameHandle, NullHandle, OtherHandle})
            {
                SCOPED_TRACE(std::string(asBCInfo[opcode].name) + " " + type + " case " +
                             std::to_string(kind));
                sCounts = ObjectCounts{};
                Machine machine;
                // The variable takes over the initial reference of this object, while that of the
                // other object stays with the test, whatever case is run.
                auto* const old = new Counted(1);
                auto* const other = new Counted(2);
                Counted* const handle = kind == SameHandle   ? old
                                        : kind == NullHandle ? nullptr
                                                             : other;
                machine.SetPointerVariable(kObjectVariable, old);
                machine.Push(handle);
                // Where the stack has to end for both instructions. REFCPY pops the destination
                // address pushed next and leaves the handle; RefCpyV names its destination in the
                // instruction, so nothing further is pushed.
                asDWORD* const handleEntry = machine.Top();
                if (opcode == asBC_REFCPY)
                    machine.Push(&machine.Variable(kObjectVariable));
                ByteCode code;
                code.Op(asBC_JitEntry).Op(opcode).W(kObjectVariable).Arg(4, Type(type));
                RunOn(code, machine);
                EXPECT_EQ(machine.registers.programPointer, code.End());
                EXPECT_EQ(machine.registers.stackPointer, handleEntry);
                EXPECT_EQ(machine.PointerAt(handleEntry), handle);
                EXPECT_EQ(machine.PointerVariable(kObjectVariable), handle);
                // The old object is released unless the handle copied is its own.
                EXPECT_EQ(sCounts.destroyed, kind == SameHandle ? 0 : 1);
                if (handle)
                {
                    // Same handle: 1 + 1 - 1 = 1. Other handle: the test's own reference plus the
                    // one added for the variable make 2.
                    EXPECT_EQ(handle->references, kind == SameHandle ? 1 : 2);
                }
                // A null handle has nothing to count, but the old object still has to be released.
                // Copying a handle onto itself is not skipped: it counts one add-reference,
                // matched by a release.
                EXPECT_EQ(sCounts.addRefs, kind == NullHandle ? 0 : 1);
                // Settles the references the test still holds. If the other object was copied,
                // this takes it from 2 to 1 and the drop of the handle below destroys it;
                // otherwise it is destroyed here, and a non-null handle is the old object with its
                // last reference.
                other->Drop();
                if (handle)
                    handle->Drop();
            }
        }
    }
}

// On null the compiled code raises no exception itself. It returns with the program pointer at the
// testing instruction and the stack unchanged, so the interpreter can execute that instruction
// again and raise the exception with the right position.
TEST_F(JITObjectByteCodeTest, NullTestsResumeTheInterpreterAtTheInstructionOnlyForNull)
{
    for (const asEBCInstr opcode : {asBC_CHKREF, asBC_ChkRefS, asBC_ChkNullV, asBC_ChkNullS})
    {
        for (const bool isNull : {true, false})
        {
            SCOPED_TRACE(std::string(asBCInfo[opcode].name) + (isNull ? " null" : " not null"));
            Machine machine;
            int object = 0;
            void* const pointer = isNull ? nullptr : &object;
            machine.SetPointerVariable(kObjectVariable, pointer);
            // ChkNullS tests the entry two words above the top; CHKREF the top; ChkRefS the
            // handle the top refers to.
            machine.Push(pointer);
            machine.Push(opcode == asBC_ChkRefS ? &machine.Variable(kObjectVariable) : pointer);
            asDWORD* const top = machine.Top();
            ByteCode code;
            code.Op(asBC_JitEntry).Op(opcode).W(kObjectVariable);
            if (opcode == asBC_ChkNullS)
                code.Arg<uint16_t>(2, 2);
            RunOn(code, machine);
            // The instruction at index 1 is the null test after the JitEntry. Pointing past it
            // would lose the exception, and pointing before it would repeat work already done.
            EXPECT_EQ(machine.registers.programPointer, isNull ? code.At(1) : code.End());
            EXPECT_EQ(machine.registers.stackPointer, top);
        }
    }
}

// A pointer push that lands on the top leaves the top in RAX: ChkNullS 0 right after it tests
// RAX without reading the stack again, and still finds null. The code between the two entries
// is shorter than the same push followed by ChkNullS 1, which must read its entry.
TEST_F(JITObjectByteCodeTest, NullTestOfTheTopRightAfterAPushUsesTheCachedTop)
{
    // Returns the size of the code generated for the push and the null test, measured as the
    // difference between the entry values of the JitEntry instructions around them. It also runs
    // the code, so the caller can check registers and stack of m.
    const auto codeBytes = [this](uint16_t words, void* pointer, Machine& m, ByteCode& code)
    {
        m.SetPointerVariable(kObjectVariable, pointer);
        code.Op(asBC_JitEntry).Op(asBC_PshVPtr).W(kObjectVariable).Op(asBC_ChkNullS);
        code.Arg<uint16_t>(2, words).Op(asBC_JitEntry);
        RunOn(code, m);
        asPWORD first = 0;
        asPWORD second = 0;
        std::memcpy(&first, code.At(0) + 1, sizeof first);
        std::memcpy(&second, code.At(3) + 1, sizeof second);
        return static_cast<int64_t>(second) - static_cast<int64_t>(first);
    };
    int object = 0;
    int64_t topBytes = 0;
    for (void* const pointer : {static_cast<void*>(nullptr), static_cast<void*>(&object)})
    {
        SCOPED_TRACE(pointer ? "not null" : "null");
        Machine machine;
        machine.Push(&object); // the entry ChkNullS 1 would read
        ByteCode code;
        topBytes = codeBytes(0, pointer, machine, code);
        // Index 2 is the ChkNullS. The push before it has already taken effect, so resuming at
        // index 1 would push the pointer a second time.
        EXPECT_EQ(machine.registers.programPointer, pointer ? code.End() : code.At(2));
        // Read from stack memory, not from the register: the interpreter that takes over knows
        // nothing of a cached top, so the push must have stored its value there too.
        void* pushed = nullptr;
        std::memcpy(&pushed, machine.Top(), sizeof pushed);
        EXPECT_EQ(pushed, pointer);
    }
    Machine machine;
    ByteCode code;
    const int64_t entryBytes = codeBytes(1, &object, machine, code);
    // Needed for the comparison below to mean anything. If the second entry value had been left at
    // 0, the difference would be negative and would pass as shorter code.
    EXPECT_GT(topBytes, 0);
    EXPECT_LT(topBytes, entryBytes) << "ChkNullS 0 read the top that the push left in RAX";
}

// Cast finds on the stack the address of a handle, not the handle, so there are two kinds of null
// to survive: no address, and an address holding a null handle. Neither is an error, and the entry
// is popped in every case.
TEST_F(JITObjectByteCodeTest, CastPopsTheHandleAndSetsTheObjectRegisterOnlyWhenItFits)
{
    asIScriptModule* const module = engine->GetModule("casts", asGM_ALWAYS_CREATE);
    module->AddScriptSection("casts", "class Base {} class Derived : Base {} void f() {}");
    ASSERT_GE(module->Build(), 0);
    // A type id has meaning only within its engine. Passing a function of that engine to the
    // compiler ties the byte code to it, unlike the other tests here, whose instructions carry
    // type pointers.
    asIScriptFunction* const function = module->GetFunctionByName("f");
    asITypeInfo* const base = module->GetTypeInfoByName("Base");
    asITypeInfo* const derived = module->GetTypeInfoByName("Derived");
    auto* const baseObject = static_cast<asIScriptObject*>(engine->CreateScriptObject(base));
    auto* const derivedObject =
        static_cast<asIScriptObject*>(engine->CreateScriptObject(derived));
    int untouched = 0;
    // A recognisable non-null value, so that a failed cast which wrote null to the object register
    // would be noticed as well as one which wrote the object.
    void* const kUntouched = &untouched;
    struct Row
    {
        const char* name;
        asIScriptObject* object;
        bool nullReference;
        void* objectRegister;
    };
    const Row rows[] = {
        {"a null reference", nullptr, true, kUntouched},
        {"a null handle", nullptr, false, kUntouched},
        {"a base object", baseObject, false, kUntouched},
        {"a derived object", derivedObject, false, derivedObject},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Machine machine;
        machine.registers.objectRegister = kUntouched;
        machine.SetPointerVariable(kObjectVariable, row.object);
        machine.Push(row.nullReference ? nullptr : &machine.Variable(kObjectVariable));
        asDWORD* const top = machine.Top();
        ByteCode code;
        code.Op(asBC_JitEntry).Op(asBC_Cast).Arg<asDWORD>(4, derived->GetTypeId());
        RunOn(code, machine, function);
        EXPECT_EQ(machine.registers.programPointer, code.End());
        // Two 32-bit words are one popped pointer; the stack grows down, so popping raises the
        // stack pointer.
        EXPECT_EQ(machine.registers.stackPointer, top + 2);
        EXPECT_EQ(machine.registers.objectRegister, row.objectRegister);
    }
    // The cast added a reference to the object it put in the object register.
    EXPECT_EQ(derivedObject->Release(), 1);
    derivedObject->Release();
    EXPECT_EQ(baseObject->Release(), 0);
}

// Builds a list buffer of 24 bytes, six 32-bit words, by hand. The sizes and the type go to byte
// offsets 0, 4 and 20, which are words 0, 1 and 5, while the push yields the address of offset 8
// without reading or changing what is there.
TEST_F(JITObjectByteCodeTest, ListBufferIsAllocatedZeroedFilledAndItsElementsPushed)
{
    ByteCode code;
    code.Op(asBC_JitEntry).Op(asBC_AllocMem).W(kObjectVariable).Arg<asDWORD>(4, 24);
    code.Op(asBC_SetListSize).W(kObjectVariable).Arg<asDWORD>(4, 0).Arg<asDWORD>(8, 3);
    code.Op(asBC_SetListType).W(kObjectVariable).Arg<asDWORD>(4, 4).Arg<asDWORD>(8, 77);
    code.Op(asBC_PshListElmnt).W(kObjectVariable).Arg<asDWORD>(4, 8);
    // Written after the push to show that the buffer is still found through its variable and that
    // its last word can be reached.
    code.Op(asBC_SetListSize).W(kObjectVariable).Arg<asDWORD>(4, 20).Arg<asDWORD>(8, 9);
    asDWORD* const top = machine.Top();
    Run(code);
    auto* const buffer = static_cast<asDWORD*>(machine.PointerVariable(kObjectVariable));
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(machine.registers.programPointer, code.End());
    EXPECT_EQ(machine.registers.stackPointer, top - 2);
    EXPECT_EQ(machine.PointerAt(machine.registers.stackPointer),
              reinterpret_cast<uint8_t*>(buffer) + 8);
    // Words 2 to 4 are written by no instruction, so their zeros come from the allocation. Cleanup
    // of a partly filled list depends on that, since an unset handle then reads as null.
    const asDWORD expected[] = {3, 77, 0, 0, 0, 9};
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(buffer[i], expected[i]) << i;
    // The plain free is enough, as the buffer holds just numbers and no FREE instruction took
    // charge of it.
    asFreeMem(buffer);
}

// ALLOC takes the destination address from the stack and has to pop it even when there is no
// constructor to call. The variable starts out null, so a non-null value afterwards can come only
// from the instruction.
TEST_F(JITObjectByteCodeTest, AllocationWithoutConstructorStoresTheMemoryInItsVariable)
{
    machine.SetPointerVariable(kObjectVariable, nullptr);
    // Taken before the push, so the later comparison shows that the pushed address is gone again.
    asDWORD* const top = machine.Top();
    machine.Push(&machine.Variable(kObjectVariable));
    ByteCode code;
    // The type pointer fills bytes 4 to 11 and the constructor's function id follows at 12; an id
    // of 0 stands for no constructor.
    code.Op(asBC_JitEntry).Op(asBC_ALLOC).Arg(4, Type("V4")).Arg<int32_t>(12, 0);
    Run(code);
    EXPECT_EQ(machine.registers.programPointer, code.End());
    EXPECT_EQ(machine.registers.stackPointer, top);
    void* const memory = machine.PointerVariable(kObjectVariable);
    EXPECT_NE(memory, nullptr);
    asFreeMem(memory);
}

} // namespace jitobjecttest
} // namespace Mirren::AngelScriptEngine::JIT
