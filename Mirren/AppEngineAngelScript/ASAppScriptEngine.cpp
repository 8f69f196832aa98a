// The life of a skin script engine: start, scripts and commands, compilation, disconnection, and
// the factory the model factory takes its engines from.
#include "Mirren/AppEngineAngelScript/ASAppScriptEngine.h"

#include "Mirren/AngelScriptEngine/ASCommand.h"
#include "Mirren/AngelScriptEngine/ASEngine.h"
#include "Mirren/AngelScriptEngine/ASRegistration.h"
#include "Mirren/AppEngine/SkinModelFactoryHooks.h"
#include "Mirren/AppEngineAngelScript/ASActionEventProxies.h"
#include "Mirren/AppEngineAngelScript/ASGroupProxies.h"
#include "Mirren/AppEngineAngelScript/ASProxyPool.h"
#include "Mirren/AppEngineAngelScript/ASProxyRegistration.h"
#include "Mirren/AppEngineAngelScript/ASScriptObjectTree.h"

#include <angelscript.h>
#include <angelscript/scripthandle.h>

namespace Mirren::AppEngineAngelScript
{
namespace ASAppScriptEngineParts
{

// The method declarations of the proxies spell this namespace out, as in "Mn::Event&", so the two
// must change together.
constexpr const char* kFrameworkNamespace = "Mn";
constexpr const char* kGuiModule = "Mn::GUI";
constexpr const char* kGetObjectById = "ref@ getObjectById(const string &in)";

using RegisterFunction = bool (*)(AngelScript::asIScriptEngine*, const char*, const char*, bool);

// The proxy types, each after the types its declarations name.
constexpr RegisterFunction kProxyTypes[] = {
    RegisterObjectProxyType,        RegisterEventProxyType,         RegisterConstParamProxyType,
    RegisterParamProxyType,         RegisterConstCurveProxyType,    RegisterCurveProxyType,
    RegisterConstSurfaceProxyType,  RegisterSurfaceProxyType,       RegisterConstPropertyProxyType,
    RegisterPropertyProxyType,      RegisterConstGroupProxyType,    RegisterGroupProxyType,
    RegisterConstStringProxyType,   RegisterStringProxyType,        RegisterActionProxyType,
};

// Has static lifetime because the registration below hands out its address, not a copy.
CASAppScriptEngineFactory factoryInstance;

// The one load-time registration of this library: skin models take their engines from here.
struct CFactoryRegistration
{
    CFactoryRegistration()
    {
        static_cast<void>(AppEngine::SetAppScriptEngineFactory(&factoryInstance));
    }
};
// Nothing reads this object; constructing it when the library loads is what registers the factory.
const CFactoryRegistration factoryRegistration;

} // namespace ASAppScriptEngineParts

CASAppScriptEngine::CASAppScriptEngine() : engine(std::make_unique<AngelScriptEngine::CASEngine>())
{
}

CASAppScriptEngine::~CASAppScriptEngine()
{
    // Detaches the proxies through the pool, so it must run before ReleasePool drops the pool.
    Disconnect();
    ReleasePool();
    engine->Clear();
}

bool CASAppScriptEngine::Initialize(const ScriptEngineSettings& settings)
{
    // The same teardown as in the destructor lets Initialize run again on a used object. The
    // registrations are forgotten too: the new script engine knows none of the old classes, and
    // the globals' proxies went with the pool.
    Disconnect();
    ReleasePool();
    engine->Clear();
    ForgetRegistrations();
    if (!engine->Initialize(nullptr, settings.gcEnabled, settings.jitEnabled))
        return false;
    AngelScript::asIScriptEngine* const scriptEngine = engine->GetScriptEngine();
    const bool isGeneric = engine->UsesGenericCalls();
    bool isOk = true;
    for (const auto registerType : ASAppScriptEngineParts::kProxyTypes)
    {
        // The call stands before isOk on purpose: after a refused type the rest are still
        // registered, and each gets the chance to report its own problem.
        isOk = registerType(scriptEngine, nullptr, ASAppScriptEngineParts::kFrameworkNamespace,
                            isGeneric)
               && isOk;
    }
    // The generic binding in every build: the auxiliary pointer carries this engine.
    AngelScriptEngine::CASRegistration registration(scriptEngine, true);
    // The function is generic already, so it fills both the native and the generic place.
    const AngelScriptEngine::CASFunction kGlobals[] = {
        {ASAppScriptEngineParts::kGetObjectById, AngelScript::asFUNCTION(GetObjectByIdGeneric),
         AngelScript::asFUNCTION(GetObjectByIdGeneric)},
    };
    // The address of this object is stored with the function and read back in
    // GetObjectByIdGeneric, so the object must stay where it is while the script engine lives.
    registration.RegisterGlobalFunctions(kGlobals, AngelScript::asCALL_GENERIC, this);
    return isOk && registration.IsOk();
}

bool CASAppScriptEngine::LoadScriptFile(const char* path, Core::IMessageLog* log)
{
    return engine->AddScriptFile(path, log);
}

bool CASAppScriptEngine::LoadScript(const char* sectionName, const char* text,
                                    Core::IMessageLog* log, int lineOffset)
{
    return engine->AddScriptSection(sectionName, text, log, lineOffset);
}

bool CASAppScriptEngine::SetObjectClass(const char* objectId, const char* className)
{
    if (objectId == nullptr || className == nullptr)
        return false;
    // An existing entry is not overwritten: giving "list[]" the class A and then B keeps A and
    // answers false the second time.
    return classAssignments.emplace(objectId, className).second;
}

bool CASAppScriptEngine::RequireModule(const char* name)
{
    return engine->RegisterModule(name);
}

Core::ICommand* CASAppScriptEngine::CreateScriptCommand(const char* script, const char* objectId,
                                                        const char* file, int line)
{
    auto* const command = new AngelScriptEngine::CASCommand();
    CPendingCommand pending;
    pending.thisName = objectId != nullptr ? objectId : "";
    pending.code = script != nullptr ? script : "";
    // With the object "knob", the code "this.value = 1" is compiled as "knob.value = 1".
    if (!pending.thisName.empty())
        pending.code = ReplaceScriptThis(pending.code, pending.thisName);
    pending.sectionName = file != nullptr ? file : "";
    pending.line = line;
    pending.command = command;
    // The entry keeps a bare pointer to the command the caller receives, which is why the command
    // must live until the list is cleared.
    pendingCommands.push_back(std::move(pending));
    return command;
}

bool CASAppScriptEngine::CompileScripts(Core::IMessageLog* log)
{
    // The module is built once and comes first, since the commands are compiled against it. Later
    // calls compile only the commands added since, until Disconnect clears the flag. When the
    // build fails, the pending commands are kept for the next call.
    if (!isCompiled)
    {
        if (!engine->BuildModule(log))
            return false;
        isCompiled = true;
    }
    bool isOk = true;
    for (const CPendingCommand& pending : pendingCommands)
    {
        if (pending.command->GetScript() != nullptr)
            continue;
        AngelScriptEngine::IASScript* const script = engine->CompileFunction(
            pending.code.c_str(), log, pending.sectionName.c_str(), pending.line);
        if (script == nullptr)
            isOk = false;
        // A command that does not compile gets a null script, and the loop goes on, so one bad
        // command does not cost the others theirs.
        pending.command->SetScript(script, true);
    }
    // From here on the engine holds no pointer to these commands, and their owner may delete them.
    pendingCommands.clear();
    return isOk;
}

void CASAppScriptEngine::Disconnect()
{
    // Makes the next CompileScripts build the module again.
    isCompiled = false;
    for (const CPendingCommand& pending : pendingCommands)
        pending.command->SetScript(nullptr, true);
    pendingCommands.clear();
    // The proxies are only detached, not freed: the registered globals still point into the pool,
    // and a script that reaches one finds a dead object instead of a freed one.
    if (pool != nullptr)
        pool->DetachAll();
    objects = nullptr;
    modelLog = nullptr;
    ClearTables();
    elementCounts.clear();
}

void CASAppScriptEngine::ReleasePool()
{
    if (pool == nullptr)
        return;
    pool->Release();
    pool = nullptr;
}

// The inputs of one build; the classes registered stay known for the next.
void CASAppScriptEngine::ClearTables()
{
    // The class assignments go as well, so SetObjectClass has to be called again before the next
    // build.
    globalDeclarations.clear();
    classAssignments.clear();
}

void CASAppScriptEngine::ForgetRegistrations()
{
    classKeys.clear();
    namedClasses.clear();
    // These entries point to proxies in the pool, so they must not be used once it is released;
    // Initialize clears them right after.
    registeredGlobals.clear();
    declaredPaths.clear();
}

void CASAppScriptEngine::GetObjectByIdGeneric(AngelScript::asIScriptGeneric* generic)
{
    const auto* const self = static_cast<const CASAppScriptEngine*>(generic->GetAuxiliary());
    // The argument is a reference, so it arrives as the address of the string; a null one is
    // looked up as an empty id.
    const auto* const id = static_cast<const std::string*>(generic->GetArgObject(0));
    AngelScript::CScriptHandle handle = self->GetObjectById(id != nullptr ? *id : std::string());
    generic->SetReturnObject(&handle);
}

AppEngine::IAppScriptEngine* CASAppScriptEngineFactory::CreateScriptEngine(bool isJitEnabled,
                                                                          bool isGarbageCollected)
{
    auto engine = std::make_unique<CASAppScriptEngine>();
    // The braces fill ScriptEngineSettings in the order of its fields, JIT first. Both are bool,
    // so a swap would compile unnoticed.
    if (!engine->Initialize({isJitEnabled, isGarbageCollected}))
        return nullptr;
    // Every engine offers the GUI input module; canvases and 3D objects ask for theirs themselves.
    static_cast<void>(engine->RequireModule(ASAppScriptEngineParts::kGuiModule));
    // Ownership passes to the caller; on the failure path above the unique_ptr destroys the engine
    // instead.
    return engine.release();
}

} // namespace Mirren::AppEngineAngelScript
