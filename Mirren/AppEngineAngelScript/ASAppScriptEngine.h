// The script engine of a running skin model: the skin's scripts in one module, its script
// attributes as commands, and its model objects as script globals of generated classes.
#pragma once

#include "Mirren/AppEngine/AppScriptEngine.h"
#include "Mirren/AppEngineAngelScript/ASProxyKind.h"
#include "Mirren/Core/Command.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace AngelScript
{
class CScriptHandle;
class asIScriptGeneric;
} // namespace AngelScript

namespace Mirren::AngelScriptEngine
{
class CASCommand;
class CASEngine;
} // namespace Mirren::AngelScriptEngine

namespace Mirren::AppEngineAngelScript
{

class CASProxyPool;
struct CScriptObjectNode;

// The two settings of the skin's MODEL element; both on when a skin sets nothing.
struct ScriptEngineSettings
{
    bool jitEnabled = true;
    bool gcEnabled = true;
};

// Owned by its skin model and used on the model's thread only (no lock). The model factory drives
// it: scripts and commands gathered, PreCompileModel declares the classes of the objects'
// shapes, BuildScriptModel makes the proxies and the globals, CompileScripts builds the module
// and compiles the commands. A skin's model is built again once its user interface is read: a
// later build keeps what an earlier one made known to scripts and adds the objects that are new.
// Commands handed out stay the caller's; they must stay alive until the next CompileScripts or
// Disconnect.
class CASAppScriptEngine : public virtual AppEngine::IAppScriptEngine,
                           public AppEngine::IScriptLoader,
                           public AppEngine::IScriptCommandCompiler,
                           public AppEngine::IScriptSectionLoader,
                           public AppEngine::IScriptModuleProvider
{
public:
    CASAppScriptEngine();
    ~CASAppScriptEngine() override;
    CASAppScriptEngine(const CASAppScriptEngine&) = delete;
    CASAppScriptEngine& operator=(const CASAppScriptEngine&) = delete;

    // A fresh engine with the proxy types and getObjectById registered. False when the script
    // engine could not start or a proxy type was refused (logged through the engine's callback).
    bool Initialize(const ScriptEngineSettings& settings);

    // IScriptSectionLoader
    bool LoadScriptFile(const char* path, Core::IMessageLog* log) override;
    bool LoadScript(const char* sectionName, const char* text, Core::IMessageLog* log,
                    int lineOffset) override;
    // Keeps the first class given for a path ("list[]" for every element of list).
    bool SetObjectClass(const char* objectId, const char* className) override;

    // IScriptModuleProvider: registers a script module by name once; false for a name the
    // engine does not offer.
    bool RequireModule(const char* name) override;

    // IScriptCommandCompiler: a command compiled by the next CompileScripts; every whole-word
    // "this" of script is replaced by objectId first (when it is not empty). Never null.
    [[nodiscard]] Core::ICommand* CreateScriptCommand(const char* script, const char* objectId,
                                                      const char* file, int line) override;
    // IScriptLoader
    bool CompileScripts(Core::IMessageLog* log) override;

    // IAppScriptEngine: always true; problems go to log. The globals of an earlier build keep
    // their classes and proxies (the script library takes no registration back, and compiled
    // scripts hold them): an object new below one of them stays out of the scripts' reach, with a
    // warning.
    bool PreCompileModel(const Runtime::IConstDynamicObjectsDictionary& objects,
                         Core::IMessageLog* log) override;
    bool BuildScriptModel(const Runtime::IConstDynamicObjectsDictionary& exposedObjects,
                          int flags) override;

    // Drops the model side: proxies detached, tables emptied, commands not yet compiled left
    // without a script. The module and the commands already compiled stay.
    void Disconnect() override;

    // What "ref@ getObjectById(const string &in)" answers: the object reached from a global
    // through the members named by id; an empty ref when there is none, for element names
    // ("[2]") and without an engine.
    [[nodiscard]] AngelScript::CScriptHandle GetObjectById(const std::string& id) const;
    // The ref of the first entry of the attached dictionary holding object; empty without one.
    [[nodiscard]] AngelScript::CScriptHandle
    GetObjectRef(const Runtime::IDynamicObject* object) const;

    [[nodiscard]] AngelScriptEngine::CASEngine& GetEngine() { return *engine; }
    [[nodiscard]] const Runtime::IConstDynamicObjectsDictionary* GetObjects() const
    {
        return objects;
    }

private:
    struct CPendingCommand
    {
        std::string thisName;
        std::string code;
        std::string sectionName;
        int line = 0;
        AngelScriptEngine::CASCommand* command = nullptr;
    };
    struct CClassMember
    {
        std::string typeName;
        std::string name;
    };

    using TextTable = std::unordered_map<std::string, std::string>;

    static void GetObjectByIdGeneric(AngelScript::asIScriptGeneric* generic);

    int DeclareClass(const CScriptObjectNode& node, std::string& typeName, Core::IMessageLog* log);
    std::string MakeClassKey(const std::string& baseType, const std::string& elementType,
                             const std::vector<CClassMember>& members) const;
    bool RegisterClass(ProxyKind kind, const std::string& className, const char* nameSpace,
                       const std::vector<CClassMember>& members, const std::string& elementType);
    std::string DeclareNamedClass(const CScriptObjectNode& node, ProxyKind kind,
                                  const std::string& key, const std::string& generatedType,
                                  const std::vector<CClassMember>& members,
                                  const std::string& elementType, Core::IMessageLog* log);
    void* CreateProxies(const CScriptObjectNode& node, CASProxyPool& pool, Core::IMessageLog* log);
    CASProxyBase* CreateCollectionProxy(const CScriptObjectNode& node, CASProxyPool& pool,
                                        Core::IMessageLog* log);
    void UpdateProxies(const CScriptObjectNode& node, CASProxyPool& pool, void* proxy);
    void UpdateElements(const CScriptObjectNode& node, CASProxyBase& proxy);
    void OnCollectionBeginChange();
    void OnCollectionEndChange();
    void CreateGlobals(const CScriptObjectNode& root, CASProxyPool& pool, Core::IMessageLog* log);
    // Drops from the subtrees of the registered globals every named child their classes were not
    // declared with, so that a proxy's member slots are always read in its class's order; each
    // one dropped is a warning in log (may be null).
    void KeepDeclaredShapes(CScriptObjectNode& root, Core::IMessageLog* log) const;
    void KeepDeclaredShape(CScriptObjectNode& node, Core::IMessageLog* log) const;
    void ReleasePool();
    void ClearTables();
    void ForgetRegistrations();

    int classCounter = 0;
    TextTable globalDeclarations;
    std::unordered_map<std::string, int> elementCounts;
    TextTable classAssignments;
    TextTable classKeys;
    TextTable namedClasses;
    std::unique_ptr<AngelScriptEngine::CASEngine> engine;
    CASProxyPool* pool = nullptr;
    int capacityHint = 0;
    const Runtime::IConstDynamicObjectsDictionary* objects = nullptr;
    // Handed to every collection proxy: a change of an element count is resynchronised once,
    // when the outermost change ends.
    Core::TCommand<CASAppScriptEngine> beginChangeCommand{
        this, &CASAppScriptEngine::OnCollectionBeginChange};
    Core::TCommand<CASAppScriptEngine> endChangeCommand{this,
                                                        &CASAppScriptEngine::OnCollectionEndChange};
    int changeNesting = 0;
    // The log of the last PreCompileModel (borrowed), for the build that follows it.
    Core::IMessageLog* modelLog = nullptr;
    // What the script library holds since Initialize: the globals by name with the proxy each was
    // registered at (in the pool, which stays while there are any), and the path of every node
    // whose class was declared.
    std::unordered_map<std::string, CASProxyBase*> registeredGlobals;
    std::unordered_set<std::string> declaredPaths;
    std::vector<CPendingCommand> pendingCommands;
    bool isCompiled = false;
};

// Creates skin script engines; the instance in ASAppScriptEngine.cpp becomes the model factory's
// script engine factory when the library loads.
class CASAppScriptEngineFactory : public AppEngine::IAppScriptEngineFactory
{
public:
    // An initialised engine that asked for the module "Mn::GUI"; null when it failed to start.
    [[nodiscard]] AppEngine::IAppScriptEngine* CreateScriptEngine(bool isJitEnabled,
                                                                  bool isGarbageCollected) override;
};

} // namespace Mirren::AppEngineAngelScript
