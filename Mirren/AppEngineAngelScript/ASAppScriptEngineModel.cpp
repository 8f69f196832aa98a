// The script side of a skin's model: classes declared for the shapes of its object tree, proxies
// and global variables built over its objects, and ids resolved at run time.
#include "Mirren/AppEngineAngelScript/ASAppScriptEngine.h"

#include "Mirren/AngelScriptEngine/ASEngine.h"
#include "Mirren/AppEngineAngelScript/ASActionEventProxies.h"
#include "Mirren/AppEngineAngelScript/ASCaptureProxies.h"
#include "Mirren/AppEngineAngelScript/ASCollectionProxy.h"
#include "Mirren/AppEngineAngelScript/ASGroupProxies.h"
#include "Mirren/AppEngineAngelScript/ASProxyPool.h"
#include "Mirren/AppEngineAngelScript/ASProxyRegistration.h"
#include "Mirren/AppEngineAngelScript/ASScriptObjectTree.h"
#include "Mirren/Containers/Iterator.h"
#include "Mirren/Containers/ValueIterator.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Core/MessageLog.h"
#include "Mirren/DataModel/Action.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/Collection.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/Runtime/DynamicObjectsDictionary.h"

#include <angelscript.h>
#include <angelscript/scripthandle.h>

#include <cstring>

namespace Mirren::AppEngineAngelScript
{
namespace ASAppScriptEngineModel
{

// Turns the tree of skin objects into AngelScript types and global variables in two passes.
// PreCompileModel walks the tree from the leaves up and registers classes for shapes with members
// or elements, leaving behind the globals' types, the declared paths and a proxy count.
// BuildScriptModel then makes the proxies, links them through member slots and registers the
// top-level ones as globals. Both passes must see named children in the same order, because a
// script reads a member at a fixed offset in its parent's proxy. Globals that scripts already know
// survive later builds, and ids are resolved by following the registered properties.
constexpr const char* kFrameworkPrefix = "Mn::";
constexpr const char* kFrameworkNamespace = "Mn";
// Must equal the spacing of the slots that CASProxyPool::GetMemberSlot hands out: RegisterClass
// computes property offsets from it, and scripts read the slots directly at those offsets.
constexpr int kMemberSlotBytes = 8;
constexpr int kLogError = Core::kMessageTypeError;
constexpr int kLogWarning = Core::kMessageTypeWarning;

using RegisterFunction = bool (*)(AngelScript::asIScriptEngine*, const char*, const char*, bool);

// The registration of a class of kind; the kinds whose proxies have no operations of their own
// yet are registered as plain objects.
RegisterFunction GetRegisterFunction(ProxyKind kind)
{
    // Collections do not come through here; RegisterClass sends them to
    // RegisterCollectionProxyType, which also needs the element type.
    switch (kind)
    {
    case ProxyKind::Param: return RegisterParamProxyType;
    case ProxyKind::ConstParam: return RegisterConstParamProxyType;
    case ProxyKind::String: return RegisterStringProxyType;
    case ProxyKind::ConstString: return RegisterConstStringProxyType;
    case ProxyKind::Curve: return RegisterCurveProxyType;
    case ProxyKind::ConstCurve: return RegisterConstCurveProxyType;
    case ProxyKind::Surface: return RegisterSurfaceProxyType;
    case ProxyKind::ConstSurface: return RegisterConstSurfaceProxyType;
    case ProxyKind::Property: return RegisterPropertyProxyType;
    case ProxyKind::ConstProperty: return RegisterConstPropertyProxyType;
    case ProxyKind::Group: return RegisterGroupProxyType;
    case ProxyKind::ConstGroup: return RegisterConstGroupProxyType;
    case ProxyKind::Action: return RegisterActionProxyType;
    case ProxyKind::Event: return RegisterEventProxyType;
    default: return RegisterObjectProxyType;
    }
}

// Asks object for its T interface by id. The static cast is right only because the id requested
// belongs to the same T, and object must not be null.
template<class T>
T* ViewOf(Runtime::IDynamicObject* object)
{
    return static_cast<T*>(object->GetInterface(Runtime::TTypeIds<T>::GetInterfaceId()));
}

// The proxy of the node's kind in pool with memberCount member slots; null when none was made.
CASProxyBase* CreateNodeProxy(CASProxyPool& pool, Runtime::IDynamicObject* object,
                              int memberCount, CASAppScriptEngine& engine)
{
    // The kind is worked out from the object just as DeclareClass does it. The two must agree,
    // because the registered class fixes both the operations scripts call on the proxy and the
    // offset where its member slots begin.
    switch (GetProxyKind(object))
    {
    case ProxyKind::Param:
        return pool.CreateProxy<CASCaptureParamProxy>(memberCount, ViewOf<ParamCapture>(object));
    case ProxyKind::ConstParam:
        return pool.CreateProxy<CASConstCaptureParamProxy>(
            memberCount, ViewOf<ConstParamCapture>(object));
    case ProxyKind::String:
        return pool.CreateProxy<CASCaptureStringProxy>(memberCount, ViewOf<StringCapture>(object));
    case ProxyKind::ConstString:
        return pool.CreateProxy<CASConstCaptureStringProxy>(
            memberCount, ViewOf<ConstStringCapture>(object));
    case ProxyKind::Curve:
        return pool.CreateProxy<CASCaptureCurveProxy>(memberCount, ViewOf<CurveCapture>(object));
    case ProxyKind::ConstCurve:
        return pool.CreateProxy<CASConstCaptureCurveProxy>(
            memberCount, ViewOf<ConstCurveCapture>(object));
    case ProxyKind::Surface:
        return pool.CreateProxy<CASCaptureSurfaceProxy>(memberCount,
                                                        ViewOf<SurfaceCapture>(object));
    case ProxyKind::ConstSurface:
        return pool.CreateProxy<CASConstCaptureSurfaceProxy>(
            memberCount, ViewOf<ConstSurfaceCapture>(object));
    case ProxyKind::Property:
        return pool.CreateProxy<CASCaptureCustomPropertyProxy>(memberCount, object);
    case ProxyKind::ConstProperty:
        return pool.CreateProxy<CASConstCaptureCustomPropertyProxy>(memberCount, object);
    // Groups are also given the engine, and like the property proxies they take the object itself
    // rather than one typed view of it.
    case ProxyKind::Group:
        return pool.CreateProxy<CASObjectsGroupProxy>(memberCount, object, &engine);
    case ProxyKind::ConstGroup:
        return pool.CreateProxy<CASConstObjectsGroupProxy>(memberCount, object, &engine);
    case ProxyKind::Action:
        return pool.CreateProxy<CASConstActionProxy>(
            memberCount, ViewOf<DataModel::Objects::IConstAction>(object));
    case ProxyKind::Event:
        return pool.CreateProxy<CASEventProviderProxy>(memberCount,
                                                       ViewOf<Core::IEventProvider>(object));
    default:
        return pool.CreateProxy<CASProxyBase>(memberCount);
    }
}

void LogMessage(Core::IMessageLog* log, int type, const std::string& text)
{
    if (log != nullptr)
        log->Log(type, text.c_str(), Core::kMessageLevelEssential);
}

} // namespace ASAppScriptEngineModel

// Has to run before BuildScriptModel, which takes its log, its pool capacity and the types of its
// globals from here. The log is kept as a plain pointer and must therefore live until that build
// is over. A class that could not be registered shows up in the log, not in the result.
bool CASAppScriptEngine::PreCompileModel(const Runtime::IConstDynamicObjectsDictionary& objects,
                                         Core::IMessageLog* log)
{
    // A refused declaration is written to the engine's message callback: into log, which the
    // build of the proxies uses too (it is given none).
    modelLog = log;
    const AngelScriptEngine::CASEngine::CLogScope logScope(*engine, log);
    const std::unique_ptr<CScriptObjectNode> root =
        BuildScriptObjectTree(objects, classAssignments);
    // The root gets no class, so this stays empty; its members go to globalDeclarations instead.
    std::string rootType;
    capacityHint = DeclareClass(*root, rootType, log);
    return true;
}

// Spells out a shape as text, so that nodes with equal text can share one class. Base type B with
// element type E and one member x of type M gives "B{E[];M x;}". Member order is part of the key
// because it decides the offsets: the same members in another order need another class.
std::string CASAppScriptEngine::MakeClassKey(const std::string& baseType,
                                             const std::string& elementType,
                                             const std::vector<CClassMember>& members) const
{
    std::string key = baseType + "{";
    if (!elementType.empty())
        key += elementType + "[];";
    for (const CClassMember& member : members)
        key += member.typeName + " " + member.name + ";";
    return key + "}";
}

// Declares the children before the node itself, since a class can only be registered once its
// members' types exist. Sets typeName to the type a parent should use and returns the number of
// proxies the node needs in its own pool: 1 for a leaf, 3 for a node with two leaves. Elements are
// left out of that number, because they live in pools of their own.
int CASAppScriptEngine::DeclareClass(const CScriptObjectNode& node, std::string& typeName,
                                     Core::IMessageLog* log)
{
    int count = 0;
    std::vector<CClassMember> members;
    // KeepDeclaredShape later uses these paths to tell members the scripts know from ones that
    // appeared afterwards.
    if (!node.isRoot)
        declaredPaths.insert(node.path);
    for (const auto& [name, child] : node.namedChildren)
    {
        // A global of an earlier build keeps the class it was registered with.
        if (node.isRoot && registeredGlobals.count(name) != 0)
            continue;
        std::string childType;
        const int childCount = DeclareClass(*child, childType, log);
        count += childCount;
        if (!childType.empty() && !name.empty())
            members.push_back({childType, name});
    }
    std::string elementType;
    int elementProxyCount = 0;
    // The first element stands for all of them: its class becomes the element type of the whole
    // collection.
    if (!node.elementChildren.empty())
        elementProxyCount = DeclareClass(*node.elementChildren.begin()->second, elementType, log);
    if (node.isRoot)
    {
        for (const CClassMember& member : members)
            globalDeclarations[member.name] = member.typeName;
        return count;
    }
    const ProxyKind kind = GetProxyKind(node.object);
    const std::string baseType = GetProxyTypeName(kind);
    // A collection has no script type of its own: even without exposed elements it gets a class.
    if (members.empty() && elementType.empty() && kind != ProxyKind::Collection)
    {
        // A leaf needs no class of its own, as the framework type for its kind already has every
        // operation and there are no slots to describe.
        typeName = ASAppScriptEngineModel::kFrameworkPrefix + baseType;
        return 1;
    }
    // CreateCollectionProxy looks this up by path and passes it on as the size hint for the
    // element pools.
    if (kind == ProxyKind::Collection && !elementType.empty())
        elementCounts[node.path] = elementProxyCount;
    const std::string key = MakeClassKey(baseType, elementType, members);
    // The reference points into the table, so filling it in records the class. An empty name means
    // the shape is new. The counter is shared by all base types: if B is first and C second, they
    // become _BClass1 and _CClass2. The name stays recorded even if registration fails, so an
    // equal shape does not try again.
    std::string& className = classKeys[key];
    if (className.empty())
    {
        className = "_" + baseType + "Class" + std::to_string(++classCounter);
        if (!RegisterClass(kind, className, ASAppScriptEngineModel::kFrameworkNamespace, members,
                           elementType))
        {
            ASAppScriptEngineModel::LogMessage(log, ASAppScriptEngineModel::kLogError,
                                               node.path + ": cannot register script class "
                                                   + className + ";");
        }
    }
    typeName = ASAppScriptEngineModel::kFrameworkPrefix + className;
    // The skin's own class name is an addition to the generated class, which is registered first
    // and serves as the fallback.
    if (!node.className.empty())
        typeName = DeclareNamedClass(node, kind, key, typeName, members, elementType, log);
    return 1 + count;
}

// Returns the type the node is to use. The first node to register a class name fixes its shape by
// recording the key; later nodes get the name only if their key is equal. Otherwise they keep
// generatedType, since one script class cannot have two member layouts. These classes go into the
// global namespace, so their names are returned without a prefix.
std::string CASAppScriptEngine::DeclareNamedClass(const CScriptObjectNode& node, ProxyKind kind,
                                                  const std::string& key,
                                                  const std::string& generatedType,
                                                  const std::vector<CClassMember>& members,
                                                  const std::string& elementType,
                                                  Core::IMessageLog* log)
{
    const auto recorded = namedClasses.find(node.className);
    if (recorded == namedClasses.end())
    {
        if (!RegisterClass(kind, node.className, "", members, elementType))
        {
            // The name stays unrecorded: the node, and any later one, keeps its generated class.
            ASAppScriptEngineModel::LogMessage(log, ASAppScriptEngineModel::kLogError,
                                               node.path + ": cannot register script class "
                                                   + node.className + ";");
            return generatedType;
        }
        namedClasses.emplace(node.className, key);
        return node.className;
    }
    if (recorded->second == key)
        return node.className;
    ASAppScriptEngineModel::LogMessage(log, ASAppScriptEngineModel::kLogWarning,
                                       node.path + " is incompatible with previous definition of "
                                           + node.className + ":\n" + key + "\nvs\n"
                                           + recorded->second);
    return generatedType;
}

// Registers the class and then one property for each member. A failure does not stop the remaining
// steps: each call comes before "&& isOk", so it runs whatever happened earlier, and the first
// refusal still makes the result false.
bool CASAppScriptEngine::RegisterClass(ProxyKind kind, const std::string& className,
                                       const char* nameSpace,
                                       const std::vector<CClassMember>& members,
                                       const std::string& elementType)
{
    AngelScript::asIScriptEngine* const scriptEngine = engine->GetScriptEngine();
    if (scriptEngine == nullptr)
        return false;
    const bool isGeneric = engine->UsesGenericCalls();
    bool isOk = kind == ProxyKind::Collection
                    ? RegisterCollectionProxyType(scriptEngine, className.c_str(), nameSpace,
                                                  elementType.c_str(), isGeneric)
                    : ASAppScriptEngineModel::GetRegisterFunction(kind)(
                          scriptEngine, className.c_str(), nameSpace, isGeneric);
    // The default namespace is a setting of the whole script engine. It has to be the class's
    // namespace while properties are added by bare class name, and is put back afterwards so that
    // later registrations are not affected.
    const std::string savedNameSpace = scriptEngine->GetDefaultNamespace();
    isOk = scriptEngine->SetDefaultNamespace(nameSpace) >= 0 && isOk;
    const int recordBytes = GetProxyRecordSize(kind);
    for (std::size_t index = 0; index < members.size(); ++index)
    {
        // The "@" declares a handle, because a slot holds a pointer to the child's proxy, not the
        // proxy itself. Slots follow the record of the kind: with a record of 24 bytes, the third
        // member lies at 24 + 8 * 2 = 40.
        const std::string declaration = members[index].typeName + "@ " + members[index].name;
        const int offset =
            recordBytes + ASAppScriptEngineModel::kMemberSlotBytes * static_cast<int>(index);
        isOk = scriptEngine->RegisterObjectProperty(className.c_str(), declaration.c_str(), offset)
                   >= 0
               && isOk;
    }
    scriptEngine->SetDefaultNamespace(savedNameSpace.c_str());
    return isOk;
}

// Keeps a pointer to exposedObjects, which must stay alive as long as collection updates or
// GetObjectRef may read it. Messages go to the log given to PreCompileModel.
bool CASAppScriptEngine::BuildScriptModel(
    const Runtime::IConstDynamicObjectsDictionary& exposedObjects, int flags)
{
    static_cast<void>(flags);
    objects = &exposedObjects;
    const std::unique_ptr<CScriptObjectNode> root =
        BuildScriptObjectTree(exposedObjects, classAssignments);
    Core::IMessageLog* const log = modelLog;
    // Must come before any proxy is made, so that the slots filled match the classes declared.
    KeepDeclaredShapes(*root, log);
    // The globals of an earlier build point into its pool: it stays, and the new proxies join it.
    if (pool == nullptr || registeredGlobals.empty())
    {
        ReleasePool();
        pool = new CASProxyPool(capacityHint);
        pool->SetInitialized(true);
    }
    const AngelScriptEngine::CASEngine::CLogScope logScope(*engine, log);
    pool->SetRoot(static_cast<CASProxyBase*>(CreateProxies(*root, *pool, log)));
    ClearTables();
    return true;
}

// Only globals already registered with the script engine are cut down. A new global may keep all
// its children, because its class was declared from its present shape.
void CASAppScriptEngine::KeepDeclaredShapes(CScriptObjectNode& root, Core::IMessageLog* log) const
{
    for (const auto& [name, child] : root.namedChildren)
    {
        if (registeredGlobals.count(name) != 0)
            KeepDeclaredShape(*child, log);
    }
}

// Removes named children, at every depth, whose paths were never declared. Slots are counted by
// position: if a class knows a and c, a new b between them would push c from slot 1 to slot 2, and
// scripts reading c would get b.
void CASAppScriptEngine::KeepDeclaredShape(CScriptObjectNode& node, Core::IMessageLog* log) const
{
    for (auto child = node.namedChildren.begin(); child != node.namedChildren.end();)
    {
        if (declaredPaths.count(child->second->path) != 0)
        {
            KeepDeclaredShape(*child->second, log);
            ++child;
            continue;
        }
        ASAppScriptEngineModel::LogMessage(
            log, ASAppScriptEngineModel::kLogWarning,
            child->second->path
                + ": out of the scripts' reach, its parent was made known to them before");
        // The erase returns the next child, which is why the loop header does not advance.
        child = node.namedChildren.erase(child);
    }
    // Elements themselves are never removed, since a collection may grow; only the members inside
    // them are checked.
    for (const auto& [name, element] : node.elementChildren)
        KeepDeclaredShape(*element, log);
}

// Makes the proxies of a whole subtree in pool, parent first, and returns the top one. For the
// root the result is not a proxy but the array of globals, hence the untyped pointer. When a node
// gets no proxy, its children are skipped and the parent's slot is set to null.
void* CASAppScriptEngine::CreateProxies(const CScriptObjectNode& node, CASProxyPool& pool,
                                        Core::IMessageLog* log)
{
    if (node.isRoot)
    {
        CreateGlobals(node, pool, log);
        return pool.GetRoot();
    }
    CASProxyBase* const proxy =
        GetProxyKind(node.object) == ProxyKind::Collection
            ? CreateCollectionProxy(node, pool, log)
            : ASAppScriptEngineModel::CreateNodeProxy(
                  pool, node.object, static_cast<int>(node.namedChildren.size()), *this);
    if (proxy == nullptr)
        return nullptr;
    // Slots are filled in the order in which DeclareClass collected the members, so each lands at
    // the offset RegisterClass gave it.
    int slot = 0;
    for (const auto& [name, child] : node.namedChildren)
    {
        *CASProxyPool::GetMemberSlot(proxy, slot++) =
            static_cast<CASProxyBase*>(CreateProxies(*child, pool, log));
    }
    return proxy;
}

// Makes an array with one proxy pointer for each global, sets it as the pool's root and registers
// the new proxies as script variables. With no globals the root stays null.
void CASAppScriptEngine::CreateGlobals(const CScriptObjectNode& root, CASProxyPool& pool,
                                       Core::IMessageLog* log)
{
    pool.SetRoot(nullptr);
    if (root.namedChildren.empty())
        return;
    const std::size_t count = root.namedChildren.size();
    auto** const globals =
        static_cast<CASProxyBase**>(CASProxyPool::AllocateBlock(count * sizeof(CASProxyBase*)));
    pool.AddBlock(globals);
    // Entries not reached yet read as null while the proxies are still being made.
    std::memset(globals, 0, count * sizeof(CASProxyBase*));
    pool.SetRoot(reinterpret_cast<CASProxyBase*>(globals));
    AngelScript::asIScriptEngine* const scriptEngine = engine->GetScriptEngine();
    std::size_t index = 0;
    for (const auto& [name, child] : root.namedChildren)
    {
        if (const auto registered = registeredGlobals.find(name);
            registered != registeredGlobals.end())
        {
            // The script engine holds this proxy's address from the earlier registration, so the
            // same proxy is entered again instead of a new one.
            globals[index++] = registered->second;
            continue;
        }
        CASProxyBase* const proxy = static_cast<CASProxyBase*>(CreateProxies(*child, pool, log));
        globals[index++] = proxy;
        if (proxy == nullptr)
            continue;
        // Gives "type name", such as "T g". Unlike a member there is no "@": the address
        // registered is that of the proxy itself, not of a slot pointing to it.
        const auto declared = globalDeclarations.find(name);
        const std::string declaration =
            (declared != globalDeclarations.end() ? declared->second : std::string()) + " "
            + name;
        if (scriptEngine == nullptr
            || scriptEngine->RegisterGlobalProperty(declaration.c_str(), proxy) < 0)
        {
            ASAppScriptEngineModel::LogMessage(log, ASAppScriptEngineModel::kLogError,
                                               declaration + ": cannot create script object;");
            continue;
        }
        // Only globals the script engine accepted are recorded. A refused one stays in the array,
        // but updates pass it over and the next build tries it again.
        registeredGlobals.emplace(name, proxy);
    }
}

// Finds the proxy for an id by following its names: the first among the global variables, each
// further one among the properties of the type reached so far. For the names a, b and c it starts
// at global a, follows its member b, then that one's member c. The handle is empty if a name is
// unknown or a slot on the way is null.
AngelScript::CScriptHandle CASAppScriptEngine::GetObjectById(const std::string& id) const
{
    AngelScript::asIScriptEngine* const scriptEngine = engine->GetScriptEngine();
    if (scriptEngine == nullptr)
        return {};
    const std::vector<std::string> names = SplitScriptObjectId(id);
    void* current = nullptr;
    int typeId = 0;
    bool isFound = false;
    const AngelScript::asUINT globalCount = scriptEngine->GetGlobalPropertyCount();
    for (AngelScript::asUINT index = 0; index < globalCount && !isFound; ++index)
    {
        const char* name = nullptr;
        scriptEngine->GetGlobalPropertyByIndex(index, &name, nullptr, &typeId, nullptr, nullptr,
                                               &current);
        // The loop stops at the match, so current and typeId still describe that global.
        isFound = name != nullptr && names.front() == name;
    }
    for (std::size_t step = 1; step < names.size() && isFound && current != nullptr; ++step)
    {
        const AngelScript::asITypeInfo* const type = scriptEngine->GetTypeInfoById(typeId);
        isFound = false;
        const AngelScript::asUINT propertyCount = type != nullptr ? type->GetPropertyCount() : 0;
        for (AngelScript::asUINT index = 0; index < propertyCount && !isFound; ++index)
        {
            const char* name = nullptr;
            int offset = 0;
            int memberTypeId = 0;
            type->GetProperty(index, &name, &memberTypeId, nullptr, nullptr, &offset);
            if (name == nullptr || names[step] != name)
                continue;
            isFound = true;
            typeId = memberTypeId;
            // Members are handles, so the slot at this offset is read to get the child's proxy;
            // the address of the slot would be one level short.
            current = *reinterpret_cast<void**>(static_cast<char*>(current) + offset);
        }
    }
    // Primitive types carry none of these bits and cannot be put in a script handle.
    const bool isObject =
        (typeId & (AngelScript::asTYPEID_OBJHANDLE | AngelScript::asTYPEID_MASK_OBJECT)) != 0;
    if (!isFound || current == nullptr || !isObject)
        return {};
    return AngelScript::CScriptHandle(current, scriptEngine->GetTypeInfoById(typeId));
}

// Compares object by address with the top-level entries and looks up the name found there. Objects
// deeper in the tree are not searched.
AngelScript::CScriptHandle
CASAppScriptEngine::GetObjectRef(const Runtime::IDynamicObject* object) const
{
    std::string id;
    if (objects != nullptr)
    {
        const std::unique_ptr<Containers::IConstValueIterator<const char*>> names(
            objects->CreateNamesIterator());
        const std::unique_ptr<Containers::IIterator<Runtime::IDynamicObject>> entries(
            objects->CreateIterator());
        // Names and objects come from separate iterators moved in step, which relies on both
        // running in the same order.
        for (; names != nullptr && entries != nullptr && !names->IsDone() && !entries->IsDone();
             names->Next(), entries->Next())
        {
            if (entries->GetCurrent() == object && names->GetCurrent() != nullptr)
            {
                id = names->GetCurrent();
                break;
            }
        }
    }
    return GetObjectById(id);
}

} // namespace Mirren::AppEngineAngelScript
