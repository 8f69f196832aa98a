// How script code reaches the engine's module and runs: sections built together, pieces of code
// compiled as local functions, compiled scripts run again and again on the engine's context.
#include "Mirren/AngelScriptEngine/ASEngine.h"

#include "Mirren/AngelScriptEngine/ASScript.h"
#include "Mirren/AngelScriptEngine/RunTimeLimit.h"

#include <angelscript.h>
#include <angelscript/scriptbuilder.h>

#include <cstring>

namespace Mirren::AngelScriptEngine
{
namespace
{

// Turns script text into compiled functions and runs them, normally on the engine's one context.
// Sections gather in the script builder's module until BuildModule compiles them together; single
// pieces of code are wrapped by CompileLocalFunction and run once in ExecuteCode or repeatedly
// through a CASScript. Both ways of running keep the same order: push the state of a busy context,
// prepare, execute under the time limit, copy the return value, pop. The copy has to precede the
// pop, because the value lives in the context.
constexpr const char* kLocalScriptName = "_LocalScript_";

// Executes a prepared context under its engine's time limit, when the engine has one.
int ExecuteLimited(asIScriptContext* context)
{
    // The limit is looked up through the engine, so a temporary context made by ExecuteCode is
    // limited like the engine's own.
    CRunTimeLimit* limit = CRunTimeLimit::Of(context->GetEngine());
    return limit != nullptr ? limit->Execute(context) : context->Execute();
}

// Copies the return value of the finished run on context: a handle gets a reference of its own,
// another object is assigned, a primitive is copied. -1 when there is no value to copy.
int CopyReturnValue(asIScriptEngine* engine, asIScriptContext* context, int typeId, void* result)
{
    // Handles and objects have a bit of this mask set in their type id; primitives have none and
    // are handled at the end.
    if ((typeId & asTYPEID_MASK_OBJECT) != 0)
    {
        asITypeInfo* type = engine->GetTypeInfoById(typeId);
        if ((typeId & asTYPEID_OBJHANDLE) != 0)
        {
            // For a handle the return slot holds the pointer itself, hence the extra dereference.
            // Whatever result held before is overwritten without a release, so the caller passes a
            // slot that owns nothing. A null handle is copied as null and counts as success.
            void* handle = *static_cast<void**>(context->GetAddressOfReturnValue());
            *static_cast<void**>(result) = handle;
            if (handle != nullptr)
                engine->AddRefScriptObject(handle, type);
            return 0;
        }
        void* object = context->GetReturnObject();
        if (object == nullptr)
            return -1;
        // Assignment needs a live object of the same type at result, such as the std::string that
        // EvaluateToString passes.
        return engine->AssignScriptObject(result, object, type) < 0 ? -1 : 0;
    }
    void* value = context->GetAddressOfReturnValue();
    // The caller's buffer must have room for this many bytes: 1 for a bool, 4 for an int, 8 for a
    // double.
    const int bytes = engine->GetSizeOfPrimitiveType(typeId);
    if (value == nullptr || bytes <= 0)
        return -1;
    std::memcpy(result, value, static_cast<size_t>(bytes));
    return 0;
}

// Pushes the state of a context that is running on this thread, so that a nested run leaves the
// outer one intact; pops it when the nested run is over.
class CNestedRun
{
public:
    // An idle or newly created context is not the active one of this thread, so it is neither
    // pushed nor popped.
    explicit CNestedRun(asIScriptContext* context)
        : context(context), isPushed(asGetActiveContext() == context)
    {
        // Prepare fails on a context that is still executing, so its state has to be saved first.
        // After a refused push the caller must not go on, and the destructor has nothing to pop.
        if (isPushed)
            isRefused = context->PushState() < 0;
    }
    ~CNestedRun()
    {
        if (isPushed && !isRefused)
            context->PopState();
    }
    CNestedRun(const CNestedRun&) = delete;
    CNestedRun& operator=(const CNestedRun&) = delete;

    [[nodiscard]] bool IsRefused() const { return isRefused; }

private:
    asIScriptContext* context;
    bool isPushed;
    bool isRefused = false;
};

} // namespace

// Holds one reference to the compiled function for its whole life and borrows the engine, whose
// context it reads anew for each run.
class CASEngine::CASScript final : public IASScript
{
public:
    // Takes over the caller's reference to function without adding another.
    CASScript(asIScriptFunction* function, CASEngine& owner) : function(function), owner(owner) {}
    ~CASScript() override
    {
        if (function != nullptr)
            function->Release();
    }
    CASScript(const CASScript&) = delete;
    CASScript& operator=(const CASScript&) = delete;

    // With isTyped false the return type is not compared, so a function that returns a value can
    // be run for its effects alone.
    bool Run(Core::IMessageLog* log) override { return RunWithResult(nullptr, 0, log, false); }

    bool RunWithResult(void* result, int typeId, Core::IMessageLog* log) override
    {
        return RunWithResult(result, typeId, log, true);
    }

private:
    bool RunWithResult(void* result, int typeId, Core::IMessageLog* log, bool isTyped)
    {
        // Declared before the nested run so that it is destroyed after it: the log stays installed
        // until the outer state has been popped.
        CLogScope scope(owner, log);
        asIScriptContext* context = owner.context;
        if (function == nullptr || context == nullptr)
            return false;
        CNestedRun nested(context);
        if (nested.IsRefused())
            return false;
        if (context->Prepare(function) < 0)
            return false;
        if (ExecuteLimited(context) != asEXECUTION_FINISHED)
            return false;
        if (!isTyped)
            return true;
        // The comparison comes after the run, so a mismatch answers false although the script's
        // effects have already happened.
        if (function->GetReturnTypeId() != typeId)
            return false;
        if (typeId != 0 && result != nullptr && owner.engine != nullptr)
            CopyReturnValue(owner.engine, context, typeId, result);
        return true;
    }

    asIScriptFunction* function;
    CASEngine& owner;
};

// Starts the module once and then keeps it: starting it again would drop the sections added so
// far.
bool CASEngine::EnsureModule()
{
    if (module != nullptr)
        return true;
    if (builder == nullptr || engine == nullptr)
        return false;
    if (builder->StartNewModule(engine, nullptr) < 0)
        return false;
    module = builder->GetModule();
    return module != nullptr;
}

bool CASEngine::AddScriptFile(const char* path, Core::IMessageLog* log)
{
    CLogScope scope(*this, log);
    if (path == nullptr || !EnsureModule())
        return false;
    // The builder answers 1 for a file it added, 0 for one it already had and a negative code on
    // failure.
    return builder->AddSectionFromFile(path) >= 0;
}

bool CASEngine::AddScriptSection(const char* sectionName, const char* code,
                                 Core::IMessageLog* log, int lineOffset)
{
    CLogScope scope(*this, log);
    if (sectionName == nullptr || code == nullptr || !EnsureModule())
        return false;
    // A length of 0 makes the builder measure code up to its terminating null.
    return builder->AddSectionFromMemory(sectionName, code, 0, lineOffset) >= 0;
}

bool CASEngine::BuildModule(Core::IMessageLog* log)
{
    CLogScope scope(*this, log);
    if (!EnsureModule() || context == nullptr)
        return false;
    if (builder->BuildModule() < 0)
        return false;
    asIScriptModule* built = module;
    asIScriptContext* runner = context;
    // ResetGlobalVars returns a library code, not an execution state, so it is translated into one
    // for the time limit. An exception in an initialiser gives a negative code, and the build then
    // counts as failed.
    const int result = timeLimit->Run(runner, [built, runner] {
        return built->ResetGlobalVars(runner) < 0 ? asEXECUTION_ERROR : asEXECUTION_FINISHED;
    });
    return result == asEXECUTION_FINISHED;
}

IASScript* CASEngine::CompileFunction(const char* code, Core::IMessageLog* log,
                                      const char* sectionName, int line)
{
    CLogScope scope(*this, log);
    if (code == nullptr || !EnsureModule() || context == nullptr)
        return nullptr;
    // Type id 0 stands for void. The reference that comes back passes to the new CASScript.
    asIScriptFunction* function = CompileLocalFunction(engine, code, 0, module, sectionName, line);
    if (function == nullptr)
        return nullptr;
    return new CASScript(function, *this);
}

IASScript* CASEngine::CompileTypedFunction(const char* code, int returnTypeId,
                                           Core::IMessageLog* log)
{
    CLogScope scope(*this, log);
    if (code == nullptr || !EnsureModule() || context == nullptr)
        return nullptr;
    asIScriptFunction* function =
        CompileLocalFunction(engine, code, returnTypeId, module, nullptr, 0);
    if (function == nullptr)
        return nullptr;
    return new CASScript(function, *this);
}

bool CASEngine::EvaluateToString(const char* code, char*& text, Core::IMessageLog* log)
{
    CLogScope scope(*this, log);
    // Set before the first early return, so the caller may delete text whatever the outcome.
    text = nullptr;
    if (code == nullptr || !EnsureModule())
        return false;
    std::string result;
    // The local string is the live object CopyReturnValue assigns to. A null context is accepted,
    // since ExecuteCode then creates one.
    if (ExecuteCode(engine, code, &result, stringTypeId, module, context) != 0)
        return false;
    text = new char[result.size() + 1];
    // The extra byte is the terminating null: a result of 5 characters takes 6 bytes.
    std::memcpy(text, result.c_str(), result.size() + 1);
    return true;
}

asIScriptFunction* CompileLocalFunction(asIScriptEngine* engine, const char* code,
                                        int returnTypeId, asIScriptModule* module,
                                        const char* sectionName, int line)
{
    if (engine == nullptr || code == nullptr)
        return nullptr;
    const char* declaration = engine->GetTypeDeclaration(returnTypeId, true);
    std::string text = returnTypeId == 0 || declaration == nullptr ? "void" : declaration;
    // The newline after code keeps a trailing // comment from swallowing the closing brace, and
    // the semicolon completes a last statement written without one.
    text += std::string(" ") + kLocalScriptName + "() {\n" + code + "\n;}";

    // Getting a module may discard types nothing holds: hold the return type meanwhile.
    asITypeInfo* heldType = nullptr;
    if ((returnTypeId & asTYPEID_MASK_OBJECT) != 0)
    {
        heldType = engine->GetTypeInfoById(returnTypeId);
        if (heldType != nullptr)
            heldType->AddRef();
    }
    if (module == nullptr)
        module = engine->GetModule(kLocalScriptName, asGM_CREATE_IF_NOT_EXISTS);
    if (sectionName == nullptr || sectionName[0] == '\0')
        sectionName = kLocalScriptName;
    asIScriptFunction* function = nullptr;
    const int r = module != nullptr
                      ? module->CompileFunction(sectionName, text.c_str(), line - 1, 0, &function)
                      : -1;
    if (heldType != nullptr)
        heldType->Release();
    if (r < 0)
    {
        if (function != nullptr)
            function->Release();
        return nullptr;
    }
    return function;
}

int ExecuteCode(asIScriptEngine* engine, const char* code, void* result, int returnTypeId,
                asIScriptModule* module, asIScriptContext* context)
{
    asIScriptFunction* function =
        CompileLocalFunction(engine, code, returnTypeId, module, nullptr, 0);
    if (function == nullptr)
        return -1;
    // A context created here is released at the end; one passed in stays the caller's.
    asIScriptContext* used = context != nullptr ? context : engine->CreateContext();
    int r = -1;
    if (used != nullptr)
    {
        // This block ends, and with it the nested run, before the function and a temporary context
        // are released.
        CNestedRun nested(used);
        if (!nested.IsRefused())
        {
            r = used->Prepare(function);
            if (r >= 0)
            {
                r = ExecuteLimited(used);
                if (r == asEXECUTION_FINISHED)
                {
                    r = 0;
                    // A run that finished still answers -1 when its value could not be copied.
                    if (result != nullptr && returnTypeId != 0)
                        r = CopyReturnValue(engine, used, returnTypeId, result);
                }
            }
        }
    }
    function->Release();
    if (used != nullptr && used != context)
        used->Release();
    return r;
}

} // namespace Mirren::AngelScriptEngine
