// The script engine: creation and configuration, the add-ons and modules, the message and
// exception callbacks, and the global functions of scripts.
#include "Mirren/AngelScriptEngine/ASEngine.h"

#include "Mirren/AngelScriptEngine/ASRegistration.h"
#include "Mirren/AngelScriptEngine/ASScript.h"
#include "Mirren/AngelScriptEngine/JIT/JITCompiler.h"
#include "Mirren/AngelScriptEngine/JIT/JITLayoutCheck.h"
#include "Mirren/AngelScriptEngine/NativeGuard.h"
#include "Mirren/AngelScriptEngine/RunTimeLimit.h"
#include "Mirren/AngelScriptEngine/ScriptModules.h"
#include "Mirren/AngelScriptEngine/SystemCommand.h"
#include "Mirren/Core/MessageLog.h"
#include "Mirren/Core/RefCountItem.h"
#include "Mirren/Runtime/ModuleExit.h"

#include <angelscript.h>
#include <angelscript/datetime.h>
#include <angelscript/scriptany.h>
#include <angelscript/scriptarray.h>
#include <angelscript/scriptbuilder.h>
#include <angelscript/scriptdictionary.h>
#include <angelscript/scriptfile.h>
#include <angelscript/scriptfilesystem.h>
#include <angelscript/scripthandle.h>
#include <angelscript/scripthelper.h>
#include <angelscript/scriptmath.h>
#include <angelscript/scriptstdstring.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <mutex>
#include <random>

namespace Mirren::AngelScriptEngine
{
namespace
{

using CBytecode = Core::IRefCountItem<IASScript*>;

// Endless recursion must end in the library's stack-overflow exception: the script stack is
// bounded in bytes, and the call depth too, since the library grows its record of nested calls
// by a fixed step (copying it each time), which makes a deep recursion slow long before 16 MB.
constexpr asPWORD kMaxScriptStackBytes = 16 * 1024 * 1024;
constexpr asPWORD kMaxScriptCallDepth = 10000;
// 4294967295 is the largest value of the 32-bit generator, so scaling maps its output onto 0 to 1
// with both ends included.
constexpr double kRandScale = 1.0 / 4294967295.0;

void PrepareLibraryForThreads()
{
    // The library's thread support is shared by the whole process, so it is set up once however
    // many engines are made, and is taken down at module exit rather than with an engine.
    static std::once_flag once;
    std::call_once(once, [] {
        asPrepareMultithread();
        static_cast<void>(Runtime::AtModuleExit([] { asUnprepareMultithread(); }));
    });
}

void* NewBytecode(IASScript* script)
{
    // A failed compilation arrives as a null script and becomes a null bytecode handle in the
    // calling script.
    if (script == nullptr)
        return nullptr;
    return Core::RefCountItem<IASScript*>::Create(script);
}

} // namespace

struct CASEngine::CRandom
{
    std::mt19937 generator;
};

// The generic forms of the global functions: each reads the engine object from the auxiliary
// pointer and its arguments from the call record, and behaves as the native form.
struct CASEngine::CGlobals
{
    static CASEngine& Self(asIScriptGeneric* call)
    {
        return *static_cast<CASEngine*>(call->GetAuxiliary());
    }

    static const std::string& Text(asIScriptGeneric* call, asUINT index)
    {
        // No copy is made: the reference points at the call's argument and must not be kept after
        // the call returns.
        return *static_cast<const std::string*>(call->GetArgObject(index));
    }

    static void Print(asIScriptGeneric* call) { Self(call).Print(Text(call, 0)); }

    static void Rand(asIScriptGeneric* call)
    {
        call->SetReturnDouble(Self(call).Rand(call->GetArgDouble(0), call->GetArgDouble(1)));
    }

    static void System(asIScriptGeneric* call)
    {
        call->SetReturnDWord(static_cast<asDWORD>(Self(call).System(Text(call, 0))));
    }

    static void SystemWithOutput(asIScriptGeneric* call)
    {
        // An out reference is fetched as an address; writing through it fills the string that the
        // library hands back to the script.
        auto* out = static_cast<std::string*>(call->GetArgAddress(1));
        call->SetReturnDWord(static_cast<asDWORD>(Self(call).SystemWithOutput(Text(call, 0), *out)));
    }

    static void ExecText(asIScriptGeneric* call)
    {
        call->SetReturnByte(Self(call).ExecText(Text(call, 0)) ? 1 : 0);
    }

    static void ExecScript(asIScriptGeneric* call)
    {
        call->SetReturnByte(Self(call).ExecScript(call->GetArgObject(0)) ? 1 : 0);
    }

    static void Compile(asIScriptGeneric* call)
    {
        // SetReturnAddress passes the handle on without adding a reference, so the reference
        // created by the call becomes the script's. SetReturnObject would add another one that
        // nothing releases. The other functions returning handles rely on the same rule.
        call->SetReturnAddress(Self(call).Compile(Text(call, 0)));
    }

    static void EvalText(asIScriptGeneric* call)
    {
        call->SetReturnAddress(Self(call).EvalText(Text(call, 0)));
    }

    static void EvalScript(asIScriptGeneric* call)
    {
        call->SetReturnAddress(Self(call).EvalScript(call->GetArgObject(0)));
    }

    static void CompileEval(asIScriptGeneric* call)
    {
        call->SetReturnAddress(Self(call).CompileEval(Text(call, 0)));
    }

    static void AddRef(asIScriptGeneric* call) { static_cast<CBytecode*>(call->GetObject())->AddRef(); }

    static void Release(asIScriptGeneric* call)
    {
        static_cast<CBytecode*>(call->GetObject())->Release();
    }
};

// A null log keeps the log already in force, so nested scopes inherit the outer one. Scopes must
// end in reverse order of their creation, since each restores what it found.
CASEngine::CLogScope::CLogScope(CASEngine& owner, Core::IMessageLog* log)
    : owner(owner), previous(owner.currentLog)
{
    if (log != nullptr)
        owner.currentLog = log;
}

CASEngine::CLogScope::~CLogScope()
{
    owner.currentLog = previous;
}

CASEngine::CASEngine()
    : random(std::make_unique<CRandom>()), timeLimit(std::make_unique<CRunTimeLimit>())
{
    // The seed has a resolution of one second, so engines constructed within the same second draw
    // the same sequence.
    const auto now = static_cast<uint64_t>(std::time(nullptr));
    random->generator.seed(static_cast<uint32_t>(now % 4294967295ULL));
}

CASEngine::~CASEngine()
{
    // Runs before the members are destroyed, so the time limit and the JIT compiler still exist
    // while the script engine shuts down.
    Clear();
}

// Asked again by each registration step, including RegisterModule long after the start, so the
// answer should not change while an engine is alive.
bool CASEngine::UsesGenericCalls() const
{
    return isGenericForced || IsLibraryGenericOnly();
}

// The limit object is created in the constructor and survives Clear, so a limit can be set before
// Initialize and is kept when the engine is created anew.
void CASEngine::SetTimeLimitMs(int64_t limitMs)
{
    timeLimit->SetLimitMs(limitMs);
}

int64_t CASEngine::GetTimeLimitMs() const
{
    return timeLimit->GetLimitMs();
}

// Builds a fresh engine in a fixed order: message callback, properties, JIT, time limit,
// registrations, then the context. A false answer leaves what was built so far in place; the next
// Initialize or the destructor removes it. A refused JIT does not fail the start, but a failed
// registration does.
bool CASEngine::Initialize(Core::IMessageLog* log, bool isGcEnabled, bool isJitEnabled)
{
    CLogScope scope(*this, log);
    // Drops any previous engine first, so repeated calls do not pile up engines or contexts.
    Clear();
    PrepareLibraryForThreads();
    engine = asCreateScriptEngine(ANGELSCRIPT_VERSION);
    if (engine == nullptr)
        return false;
    // Installed before anything is registered, because RegisterAddOns detects failures by counting
    // the errors this callback receives.
    if (engine->SetMessageCallback(asFUNCTION(OnMessage), this, asCALL_CDECL) < 0)
        return false;
    engine->SetEngineProperty(asEP_AUTO_GARBAGE_COLLECT, isGcEnabled);
    engine->SetEngineProperty(asEP_ALLOW_UNSAFE_REFERENCES, true);
    engine->SetEngineProperty(asEP_BUILD_WITHOUT_LINE_CUES, true);
    engine->SetEngineProperty(asEP_OPTIMIZE_BYTECODE, true);
    engine->SetEngineProperty(asEP_USE_CHARACTER_LITERALS, true);
    // The one property whose refusal fails the start; the result is kept and tested after the JIT
    // setup.
    const int accessorResult = engine->SetEngineProperty(asEP_PROPERTY_ACCESSOR_MODE, 2);
    // Global initialisers run on our context after each build, under the time limit.
    engine->SetEngineProperty(asEP_INIT_GLOBAL_VARS_AFTER_BUILD, false);
    engine->SetEngineProperty(asEP_MAX_STACK_SIZE, kMaxScriptStackBytes);
    engine->SetEngineProperty(asEP_MAX_CALL_STACK_SIZE, kMaxScriptCallDepth);
    if (isJitEnabled)
        StartJit();
    if (accessorResult < 0)
        return false;
    timeLimit->Attach(engine);

    // RegisterGlobals declares functions returning any@ and taking strings, so it needs the add-on
    // types and is skipped when they failed. The type ids below can be looked up only after this
    // too.
    const bool isRegistered = RegisterAddOns() && RegisterGlobals();
    anyHandleTypeId = engine->GetTypeIdByDecl("any@");
    stringTypeId = engine->GetTypeIdByDecl("string");

    context = engine->CreateContext();
    if (context == nullptr)
        return false;
    // Exceptions are reported for this context; the callback receives this object rather than the
    // script engine.
    context->SetExceptionCallback(asFUNCTION(OnException), this, asCALL_CDECL);
    builder = std::make_unique<CScriptBuilder>();
    return isRegistered;
}

// The compiler's option word 0: compiled code tests the suspend request, so a run stopped by the
// time limit stops in compiled code too.
void CASEngine::StartJit()
{
    engine->SetEngineProperty(asEP_INCLUDE_JIT_INSTRUCTIONS, true);
    // A returned text describes why the native structure layout does not match what the JIT
    // compiler relies on; generated code would then read wrong offsets, so scripts stay
    // interpreted and a warning is logged.
    if (const char* mismatch = JIT::CheckEngineLayout(engine, jitLayoutShift))
    {
        if (currentLog != nullptr)
            currentLog->Log(Core::kMessageTypeWarning,
                            (std::string("Warning: script JIT off: ") + mismatch).c_str(),
                            Core::kMessageLevelEssential);
        return;
    }
    jitCompiler = std::make_unique<JIT::asCJITCompiler>(0);
    // When the engine refuses the compiler it holds no pointer to it, so the object can be deleted
    // at once.
    if (engine->SetJITCompiler(jitCompiler.get()) < 0)
        jitCompiler.reset();
}

bool CASEngine::RegisterAddOns()
{
    // The stock add-ons return nothing, so success is judged by whether the error count moved. It
    // is compared with its earlier value because the count is not reset between engines.
    const int errorsBefore = errorCount;
    RegisterStdString(engine);
    RegisterScriptArray(engine, true);
    // The order follows the types used in declarations: the string utilities need both string and
    // array, the file system functions also need datetime, and the dictionary returns its keys as
    // an array of strings.
    RegisterStdStringUtils(engine);
    RegisterScriptMath(engine);
    RegisterScriptDateTime(engine);
    RegisterScriptFile(engine);
    RegisterScriptFileSystem(engine);
    RegisterScriptHandle(engine);
    RegisterScriptAny(engine);
    RegisterScriptDictionary(engine);
    RegisterExceptionRoutines(engine);
    const bool isGeneric = UsesGenericCalls();
    bool isOk = errorCount == errorsBefore;
    // The call stands before "&& isOk" so that a failure does not skip the remaining modules and
    // each one's errors still reach the log.
    isOk = RegisterXmlModule(engine, isGeneric) && isOk;
    isOk = RegisterUtf8Module(engine, isGeneric) && isOk;
    isOk = RegisterStopWatchModule(engine, isGeneric) && isOk;
    isOk = RegisterScriptThread(engine, isGeneric) && isOk;
    return isOk;
}

// Registers in three steps because the library resolves type names while parsing a declaration:
// functions without bytecode, then the bytecode type with its reference counting, then the
// functions that mention it.
bool CASEngine::RegisterGlobals()
{
    CASRegistration registration(engine, UsesGenericCalls());
    const bool isGeneric = registration.IsGeneric();
    const CASFunction kBeforeType[] = {
        {"void print(const string &in)", asMETHOD(CASEngine, Print), asFUNCTION(CGlobals::Print)},
        {"double rand(double min=0,double max=1)", asMETHOD(CASEngine, Rand),
         asFUNCTION(CGlobals::Rand)},
        {"int system(const string &in)", asMETHOD(CASEngine, System), asFUNCTION(CGlobals::System)},
        {"int system(const string &in,string& out)", asMETHOD(CASEngine, SystemWithOutput),
         asFUNCTION(CGlobals::SystemWithOutput)},
    };
    const CASFunction kAfterType[] = {
        {"bool exec(const string &in)", asMETHOD(CASEngine, ExecText),
         asFUNCTION(CGlobals::ExecText)},
        {"bool exec(const bytecode &in)", asMETHOD(CASEngine, ExecScript),
         asFUNCTION(CGlobals::ExecScript)},
        {"bytecode@ compile(const string &in)", asMETHOD(CASEngine, Compile),
         asFUNCTION(CGlobals::Compile)},
        {"any@ eval(const string &in)", asMETHOD(CASEngine, EvalText),
         asFUNCTION(CGlobals::EvalText)},
        {"any@ eval(const bytecode &in)", asMETHOD(CASEngine, EvalScript),
         asFUNCTION(CGlobals::EvalScript)},
        {"bytecode@ compileEval(const string &in)", asMETHOD(CASEngine, CompileEval),
         asFUNCTION(CGlobals::CompileEval)},
    };
    registration.RegisterGlobalFunctions(kBeforeType, asCALL_THISCALL_ASGLOBAL, this);

    // A reference type of size 0 without a factory: scripts cannot construct one and get their
    // handles from compile and compileEval.
    registration.Check(engine->RegisterObjectType("bytecode", 0, asOBJ_REF), "bytecode");
    const char* const kAddRef = "bytecode ADDREF void f()";
    const char* const kRelease = "bytecode RELEASE void f()";
    // Both branches lead to the same AddRef and Release of the holder; only the calling convention
    // differs, and it must match the one used for the functions.
    if (isGeneric)
    {
        registration.Check(engine->RegisterObjectBehaviour("bytecode", asBEHAVE_ADDREF, "void f()",
                                                           asFUNCTION(CGlobals::AddRef),
                                                           asCALL_GENERIC),
                           kAddRef);
        registration.Check(engine->RegisterObjectBehaviour("bytecode", asBEHAVE_RELEASE,
                                                           "void f()",
                                                           asFUNCTION(CGlobals::Release),
                                                           asCALL_GENERIC),
                           kRelease);
    }
    else
    {
        registration.Check(engine->RegisterObjectBehaviour("bytecode", asBEHAVE_ADDREF, "void f()",
                                                           asMETHOD(CBytecode, AddRef),
                                                           asCALL_THISCALL),
                           kAddRef);
        registration.Check(engine->RegisterObjectBehaviour("bytecode", asBEHAVE_RELEASE,
                                                           "void f()", asMETHOD(CBytecode, Release),
                                                           asCALL_THISCALL),
                           kRelease);
    }
    registration.RegisterGlobalFunctions(kAfterType, asCALL_THISCALL_ASGLOBAL, this);
    return registration.IsOk();
}

// Can be called at any stage, even with nothing built, and leaves the object ready for another
// Initialize. The order matters, since each step removes something that still uses what a later
// step destroys.
void CASEngine::Clear()
{
    // Script threads execute code belonging to this engine, so they are stopped before their
    // engine goes away.
    if (engine != nullptr)
        StopScriptThreads(engine);
    if (context != nullptr)
    {
        // The context refers to the engine and is given up first, so that the engine's shutdown is
        // not held back by it.
        context->Release();
        context = nullptr;
    }
    if (engine != nullptr)
    {
        engine->ShutDownAndRelease();
        engine = nullptr;
    }
    builder.reset();
    // Only after the engine is gone: during shutdown it hands compiled functions back to the JIT
    // compiler.
    jitCompiler.reset();
    // The engine's shutdown has already discarded the module, so the pointer is just forgotten.
    module = nullptr;
    // A new engine knows none of the optional modules, so each must be registered again on
    // request.
    registeredModules = 0;
    // Frees the library's data for the calling thread only.
    asThreadCleanup();
}

// Adds an optional module by exact, case-sensitive name. A second request for the same engine
// registers nothing and still answers true, because registering a type twice is an error in the
// library. True means the name is known; the outcome of the registration itself is not reported
// here.
bool CASEngine::RegisterModule(const char* name)
{
    struct CModule
    {
        const char* name;
        void (*registerModule)(asIScriptEngine*, bool);
    };
    static const CModule kModules[] = {
        {"OpenGL", RegisterOpenGLModule},
        {"Mn::GUI", RegisterGUIModule},
        {"Mn::Graphics", RegisterGraphicsModule},
    };
    if (engine == nullptr || name == nullptr)
        return false;
    for (size_t index = 0; index < std::size(kModules); ++index)
    {
        if (std::strcmp(kModules[index].name, name) != 0)
            continue;
        // The table position is the bit number: "Mn::GUI" at index 1 uses the value 2. The 32-bit
        // mask limits the table to 32 modules.
        const uint32_t bit = uint32_t{1} << index;
        if ((registeredModules & bit) == 0)
        {
            registeredModules |= bit;
            kModules[index].registerModule(engine, UsesGenericCalls());
        }
        return true;
    }
    return false;
}

void CASEngine::GarbageCollectStep()
{
    // One step of one iteration does a small part of the work, which suits frequent calls;
    // GarbageCollectFull runs a complete cycle in a single call.
    if (engine != nullptr)
        engine->GarbageCollect(asGC_ONE_STEP, 1);
}

void CASEngine::GarbageCollectFull()
{
    if (engine != nullptr)
        engine->GarbageCollect(asGC_FULL_CYCLE, 1);
}

void CASEngine::OnMessage(const asSMessageInfo* message, void* engine)
{
    auto* self = static_cast<CASEngine*>(engine);
    if (self == nullptr || message == nullptr)
        return;
    // Counted before the log is tested, so that failed registrations are noticed even when there
    // is no log.
    if (message->type == asMSGTYPE_ERROR)
        ++self->errorCount;
    if (self->currentLog == nullptr)
        return;
    std::string text;
    int32_t type = Core::kMessageTypeInformation;
    if (message->type == asMSGTYPE_WARNING)
    {
        text = "Warning: ";
        type = Core::kMessageTypeWarning;
    }
    else if (message->type == asMSGTYPE_ERROR)
    {
        text = "Error: ";
        type = Core::kMessageTypeError;
    }
    text += message->message != nullptr ? message->message : "";
    // A message with a position becomes, for example, "Error: text in main(3:5)" for row 3, column
    // 5; without a section name the position is left out.
    if (message->section != nullptr && message->section[0] != '\0')
    {
        text += std::string(" in ") + message->section + "(" + std::to_string(message->row) + ":"
                + std::to_string(message->col) + ")";
    }
    self->currentLog->Log(type, text.c_str(), Core::kMessageLevelEssential);
}

void CASEngine::OnException(asIScriptContext* context, void* engine)
{
    auto* self = static_cast<CASEngine*>(engine);
    if (self == nullptr || context == nullptr || self->currentLog == nullptr)
        return;
    const char* exception = context->GetExceptionString();
    std::string text = std::string("Exception: ") + (exception != nullptr ? exception : "");
    const char* section = nullptr;
    int column = 0;
    // Supplies the column and section through its arguments along with the line, so one call gives
    // the whole position.
    const int line = context->GetExceptionLineNumber(&column, &section);
    if (section != nullptr && section[0] != '\0')
    {
        text += std::string(" in ") + section + "(" + std::to_string(line) + ":"
                + std::to_string(column) + ")";
    }
    self->currentLog->Log(Core::kMessageTypeError, text.c_str(), Core::kMessageLevelEssential);
}

// With a log, the text becomes one information message, empty or not, and ends at its first zero
// character. Without one, the bytes go to standard output exactly as given, with no line break
// added.
void CASEngine::Print(const std::string& text)
{
    if (currentLog != nullptr)
    {
        CallGuarded(0, [&] {
            currentLog->Log(Core::kMessageTypeInformation, text.c_str(),
                            Core::kMessageLevelEssential);
            return 0;
        });
        return;
    }
    if (text.empty())
        return;
    std::fwrite(text.data(), 1, text.size(), stdout);
    // Flushed at once so that script output keeps its order relative to programs started by
    // system().
    std::fflush(stdout);
}

// Maps a draw linearly onto min to max, both ends included: for rand(2, 6) a draw of 0 gives 2 and
// the largest draw gives 6. With min above max the same formula runs downwards.
double CASEngine::Rand(double min, double max)
{
    const double u = static_cast<double>(random->generator());
    return min + (max - min) * u * kRandScale;
}

int CASEngine::System(const std::string& command)
{
    return CallGuarded(-1, [&] {
        // An empty command is passed as a null pointer, not as an empty text. The wait goes
        // through the running script's time limit, which is checked again once the command has
        // returned.
        const int result = RunSystemCommand(command.empty() ? nullptr : command.c_str(), nullptr,
                                            CRunTimeLimit::BoundWaitMs(-1));
        CRunTimeLimit::StopIfSpent();
        return result;
    });
}

int CASEngine::SystemWithOutput(const std::string& command, std::string& out)
{
    return CallGuarded(-1, [&] {
        // Output is gathered in a local string, and the script's own string is assigned only after
        // the command has returned and the time limit has been checked.
        std::string output;
        const int result = RunSystemCommand(command.empty() ? nullptr : command.c_str(), &output,
                                            CRunTimeLimit::BoundWaitMs(-1));
        CRunTimeLimit::StopIfSpent();
        AssignScriptString(out, output);
        return result;
    });
}

bool CASEngine::ExecText(const std::string& code)
{
    return CallGuarded(false, [&] {
        // The code runs on the engine's shared module and context. The null result and type id 0
        // ask for no return value, and ExecuteCode reports success as 0.
        return EnsureModule()
               && ExecuteCode(engine, code.c_str(), nullptr, 0, module, context) == 0;
    });
}

bool CASEngine::ExecScript(const void* bytecode)
{
    const auto* holder = static_cast<const CBytecode*>(bytecode);
    // Covers both a null handle and a holder without a script; either answers false without
    // running anything.
    return holder != nullptr && holder->Get() != nullptr && holder->Get()->Run(nullptr);
}

void* CASEngine::Compile(const std::string& code)
{
    // The result type is spelled out because a bare nullptr would be deduced as std::nullptr_t
    // instead of void*.
    return CallGuarded<void*>(nullptr, [&] {
        return NewBytecode(CompileFunction(code.c_str(), nullptr, nullptr, 0));
    });
}

// Compiles and runs in one call, unlike compileEval followed by eval. The any handle produced by
// the run passes to the calling script; a failure gives a null handle.
void* CASEngine::EvalText(const std::string& code)
{
    // The return type has to be stated because the lambda returns both nullptr and a void*
    // variable, which deduction would reject.
    return CallGuarded<void*>(nullptr, [&]() -> void* {
        const std::string wrapped = WrapEvalCode(code);
        if (!EnsureModule())
            return nullptr;
        void* result = nullptr;
        if (ExecuteCode(engine, wrapped.c_str(), &result, anyHandleTypeId, module, context) != 0)
            return nullptr;
        return result;
    });
}

// The counterpart of CompileEval: it asks for the result under the same any@ type id with which
// that function compiles its code.
void* CASEngine::EvalScript(const void* bytecode)
{
    const auto* holder = static_cast<const CBytecode*>(bytecode);
    if (holder == nullptr || holder->Get() == nullptr)
        return nullptr;
    void* result = nullptr;
    if (!holder->Get()->RunWithResult(&result, anyHandleTypeId, nullptr))
        return nullptr;
    return result;
}

void* CASEngine::CompileEval(const std::string& code)
{
    return CallGuarded<void*>(nullptr, [&] {
        const std::string wrapped = WrapEvalCode(code);
        return NewBytecode(CompileTypedFunction(wrapped.c_str(), anyHandleTypeId, nullptr));
    });
}

// Turns an expression into a function body that returns an any: "1 + 2;" loses its semicolon and
// becomes "return any(1 + 2);". Empty code becomes "return any();", an any holding nothing.
std::string WrapEvalCode(const std::string& code)
{
    // A plain text search: code containing the word anywhere is passed on unchanged and must
    // itself return an any handle.
    if (code.find("return") != std::string::npos)
        return code;
    std::string body = code;
    // Removes a single semicolon, and only when it is the very last character, since it would
    // otherwise end up inside the parentheses.
    if (!body.empty() && body.back() == ';')
        body.pop_back();
    return "return any(" + body + ");";
}

} // namespace Mirren::AngelScriptEngine
