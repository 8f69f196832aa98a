// The script engine: one AngelScript engine with its add-ons, the framework's modules and the
// global functions of scripts, its execution context, the one module built from every script
// section, and the routing of compiler messages, exceptions and print output to a message log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace AngelScript
{
class asIScriptContext;
class asIScriptEngine;
class asIScriptFunction;
class asIScriptGeneric;
class asIScriptModule;
class CScriptBuilder;
struct asSMessageInfo;
} // namespace AngelScript

namespace Mirren::Core
{
class IMessageLog;
} // namespace Mirren::Core

namespace Mirren::AngelScriptEngine::JIT
{
class asCJITCompiler;
} // namespace Mirren::AngelScriptEngine::JIT

namespace Mirren::AngelScriptEngine
{

class IASScript;
class CRunTimeLimit;

// Owned by the skin reader (build-time scripts) or a skin's script engine, and used on one
// thread: the one that initialises it. Every operation that takes a log (may be null) sends its
// messages there for the duration of the call and puts the previous log back on every path.
// Every outermost run on the engine's context runs under a time limit (10 s unless set).
class CASEngine
{
public:
    CASEngine();
    virtual ~CASEngine();
    CASEngine(const CASEngine&) = delete;
    CASEngine& operator=(const CASEngine&) = delete;

    // A fresh engine, from whatever state: add-ons, modules and global functions registered, a
    // context and a script builder made. False when any of it failed (a failed registration is
    // logged with its declaration); what was made stays until Clear.
    bool Initialize(Core::IMessageLog* log, bool isGcEnabled, bool isJitEnabled);
    // Stops the script threads, releases the context, shuts the engine down, forgets the module. Safe on a cleared engine; the random generator keeps its state.
    void Clear();

    // Registers the named module on demand, once per engine: true once it is registered, false
    // for an unknown name, null, or an engine not initialised. Names: "OpenGL", "Mn::GUI", "Mn::Graphics".
    bool RegisterModule(const char* name);

    virtual void GarbageCollectStep();
    virtual void GarbageCollectFull();

    // The registrations of our own use the generic calling convention when the library asks for
    // it ("AS_MAX_PORTABILITY"), or when this is set before Initialize.
    void SetGenericCalls(bool isGeneric) { isGenericForced = isGeneric; }
    [[nodiscard]] bool UsesGenericCalls() const;

    // True when Initialize with the JIT asked for handed a compiler to the engine: the library's
    // field positions matched the JIT's (else a warning was logged and scripts are interpreted).
    [[nodiscard]] bool IsJitRunning() const { return jitCompiler != nullptr; }
    // Tests: shifts the positions the JIT's layout check reads, forcing a mismatch.
    void SetJitLayoutShiftForTesting(size_t shift) { jitLayoutShift = shift; }

    // The time limit of outermost runs in milliseconds, 0 for none.
    void SetTimeLimitMs(int64_t limitMs);
    [[nodiscard]] int64_t GetTimeLimitMs() const;

    // Sections and compilation. The module is started on demand (EnsureModule).
    bool EnsureModule();
    // Adds a file through the script builder (include directives, conditional sections); a file
    // already added is skipped and counts as success.
    bool AddScriptFile(const char* path, Core::IMessageLog* log);
    // A section name already added is skipped (success) and keeps its first text.
    bool AddScriptSection(const char* sectionName, const char* code, Core::IMessageLog* log,
                          int lineOffset);
    // Builds the module from its sections, then runs the global initialisers under the limit.
    bool BuildModule(Core::IMessageLog* log);
    // The code as the body of a void local function of the module; null when it did not
    // compile. The caller owns the script, which must not outlive this engine.
    [[nodiscard]] IASScript* CompileFunction(const char* code, Core::IMessageLog* log,
                                             const char* sectionName, int line);
    // The same for a local function returning returnTypeId, in the default section at line 0.
    [[nodiscard]] IASScript* CompileTypedFunction(const char* code, int returnTypeId,
                                                  Core::IMessageLog* log);
    // Runs code that returns a string: true with text set to a new char[] (the caller deletes
    // it); false with text null.
    bool EvaluateToString(const char* code, char*& text, Core::IMessageLog* log);

    [[nodiscard]] AngelScript::asIScriptEngine* GetScriptEngine() const { return engine; }
    [[nodiscard]] AngelScript::asIScriptContext* GetContext() const { return context; }
    [[nodiscard]] AngelScript::asIScriptModule* GetModule() const { return module; }
    [[nodiscard]] int GetAnyHandleTypeId() const { return anyHandleTypeId; }
    [[nodiscard]] int GetStringTypeId() const { return stringTypeId; }
    [[nodiscard]] Core::IMessageLog* GetMessageLog() const { return currentLog; }

    // The two callbacks, installed with the engine as parameter; they do nothing without it.
    static void OnMessage(const AngelScript::asSMessageInfo* message, void* engine);
    static void OnException(AngelScript::asIScriptContext* context, void* engine);

    // Installs a log (when not null) for one scope and puts the previous one back.
    class CLogScope
    {
    public:
        CLogScope(CASEngine& owner, Core::IMessageLog* log);
        ~CLogScope();
        CLogScope(const CLogScope&) = delete;
        CLogScope& operator=(const CLogScope&) = delete;

    private:
        CASEngine& owner;
        Core::IMessageLog* previous;
    };

private:
    class CASScript;
    friend class CASScript;
    struct CGlobals;
    friend struct CGlobals;

    bool RegisterAddOns();
    void StartJit();
    bool RegisterGlobals();

    // The global functions of scripts.
    void Print(const std::string& text);
    double Rand(double min, double max);
    int System(const std::string& command);
    int SystemWithOutput(const std::string& command, std::string& out);
    bool ExecText(const std::string& code);
    bool ExecScript(const void* bytecode);
    void* Compile(const std::string& code);
    void* EvalText(const std::string& code);
    void* EvalScript(const void* bytecode);
    void* CompileEval(const std::string& code);

    AngelScript::asIScriptEngine* engine = nullptr;
    AngelScript::asIScriptContext* context = nullptr;
    AngelScript::asIScriptModule* module = nullptr;
    std::unique_ptr<AngelScript::CScriptBuilder> builder;
    Core::IMessageLog* currentLog = nullptr;
    bool isGenericForced = false;
    int anyHandleTypeId = 0;
    int stringTypeId = 0;
    // Errors the message callback saw; registrations of the add-ons answer nothing else.
    int errorCount = 0;
    // One bit per module registered by name since Initialize.
    uint32_t registeredModules = 0;
    struct CRandom;
    std::unique_ptr<CRandom> random;
    std::unique_ptr<CRunTimeLimit> timeLimit;
    std::unique_ptr<JIT::asCJITCompiler> jitCompiler;
    size_t jitLayoutShift = 0;
};

// The wrapping eval and compileEval give to code: unchanged when it contains "return"
// anywhere, else "return any(" + code without one last ";" + ");".
[[nodiscard]] std::string WrapEvalCode(const std::string& code);

// Compiles code as the body of a local function "T _LocalScript_()" of module (the engine's
// "_LocalScript_" module when null), not added to it; line is that of the body's first line
// minus one. Null when it did not compile.
[[nodiscard]] AngelScript::asIScriptFunction* CompileLocalFunction(
    AngelScript::asIScriptEngine* engine, const char* code, int returnTypeId,
    AngelScript::asIScriptModule* module, const char* sectionName, int line);

// Compiles and runs code: 0 when it compiled and finished (the return value copied to result
// as IASScript::RunWithResult does), -1 when it did not compile or had no context, else the
// context's code. A context running on this thread has its state pushed around the run.
int ExecuteCode(AngelScript::asIScriptEngine* engine, const char* code, void* result,
                int returnTypeId, AngelScript::asIScriptModule* module,
                AngelScript::asIScriptContext* context);

} // namespace Mirren::AngelScriptEngine
