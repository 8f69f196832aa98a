// Groups of model objects in scripts, and the registration of "ConstGroup" and "Group".
#include "Mirren/AppEngineAngelScript/ASGroupProxies.h"

#include "Mirren/AngelScriptEngine/ASEngine.h"
#include "Mirren/AngelScriptEngine/ASDictionaryDataStream.h"
#include "Mirren/AngelScriptEngine/NativeGuard.h"
#include "Mirren/AppEngineAngelScript/ASAppScriptEngine.h"
#include "Mirren/AppEngineAngelScript/ASCaptureProxies.h"
#include "Mirren/AppEngineAngelScript/ASObjectDictionary.h"
#include "Mirren/AppEngineAngelScript/ASProxyRegistration.h"
#include "Mirren/AppEngineAngelScript/ASProxyTypeRegistration.h"
#include "Mirren/Containers/ValueIterator.h"
#include "Mirren/DataModel/ObjectsGroup.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/Runtime/DynamicObjectsDictionary.h"
#include "Mirren/Serialization/DataStreamAttribute.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "Mirren/Serialization/ValueSerialize.h"

#include <angelscript.h>
#include <angelscript/aswrappedcall.h>
#include <angelscript/scriptarray.h>
#include <angelscript/scripthandle.h>

#include <memory>

namespace Mirren::AppEngineAngelScript
{

using AngelScriptEngine::CASFunction;
using namespace AngelScript;

namespace ASGroupProxies
{

// Lets scripts look up, list, add and remove the members of a group of model objects, copy one
// group's value into another, and save or load it through a dictionary. Both proxies hold the
// group as a plain dynamic object; a call first reaches it through ReachModel, which raises the
// script exception if it can't, and then asks it for the interface it needs. The array type for
// the key list is looked up once, when a proxy is constructed, so "array<string>" must be
// registered by then or GetKeys answers null.
asITypeInfo* FindArrayType(CASAppScriptEngine* engine)
{
    asIScriptEngine* const scriptEngine =
        engine != nullptr ? engine->GetEngine().GetScriptEngine() : nullptr;
    return scriptEngine != nullptr ? scriptEngine->GetTypeInfoByDecl("array<string>") : nullptr;
}

} // namespace ASGroupProxies

CASConstObjectsGroupProxy::CASConstObjectsGroupProxy(CASProxyPool& pool,
                                                     Runtime::IDynamicObject* group,
                                                     CASAppScriptEngine* engine)
    : CASConstObjectsGroupProxy(pool, kKind, group, engine)
{
}

// Both classes construct through here, the writable one passing its own kind. GetTypeInfoByDecl
// adds no reference, so arrayType is borrowed and must not be used after the script engine is
// gone.
CASConstObjectsGroupProxy::CASConstObjectsGroupProxy(CASProxyPool& pool, ProxyKind kind,
                                                     Runtime::IDynamicObject* group,
                                                     CASAppScriptEngine* engine)
    : CASProxyBase(pool, kind), readGroup(group), scriptEngine(engine),
      arrayType(ASGroupProxies::FindArrayType(engine))
{
}

Runtime::IDynamicObject* CASConstObjectsGroupProxy::ReachGroup() const
{
    return ReachModel(readGroup);
}

bool CASConstObjectsGroupProxy::SaveTo(CScriptDictionary& dictionary) const
{
    return SaveObjectToDictionary(ReachGroup(), dictionary);
}

CScriptHandle CASConstObjectsGroupProxy::GetMember(const std::string& alias) const
{
    Runtime::IDynamicObject* const object = ReachGroup();
    const auto* const group = Runtime::QueryInterface<DataModel::IConstObjectsGroup>(object);
    // An unreachable group has already raised by now. An empty alias, or an alias not in the
    // group, raises nothing here and gives an empty handle, which the script has to test for.
    if (group == nullptr || alias.empty() || scriptEngine == nullptr)
        return {};
    Runtime::IDynamicObject* const member = group->GetObjects().GetObject(alias.c_str());
    if (member == nullptr)
        return {};
    return scriptEngine->GetObjectRef(member);
}

CScriptArray* CASConstObjectsGroupProxy::GetKeys() const
{
    Runtime::IDynamicObject* const object = ReachGroup();
    const auto* const group = Runtime::QueryInterface<DataModel::IConstObjectsGroup>(object);
    if (group == nullptr || arrayType == nullptr)
        return nullptr;
    // The caller owns the iterator; the unique_ptr frees it on the early return below as well.
    const std::unique_ptr<Containers::IConstValueIterator<const char*>> names(
        group->GetObjects().CreateNamesIterator());
    // The names are walked twice because the array is created at its final length: three names
    // give a count of 3, then fill indexes 0 to 2.
    asUINT count = 0;
    for (names->First(); !names->IsDone(); names->Next())
        ++count;
    // Create returns the array with one reference, which passes to the script with the returned
    // handle, so nothing is released here.
    CScriptArray* const keys = CScriptArray::Create(arrayType, count);
    if (keys == nullptr)
        return nullptr;
    asUINT index = 0;
    // The bound on index keeps At within the array; past its end At answers null, which the line
    // below would dereference.
    for (names->First(); !names->IsDone() && index < count; names->Next(), ++index)
    {
        const char* const name = names->GetCurrent();
        *static_cast<std::string*>(keys->At(index)) = name != nullptr ? name : "";
    }
    return keys;
}

CASObjectsGroupProxy::CASObjectsGroupProxy(CASProxyPool& pool, Runtime::IDynamicObject* group,
                                           CASAppScriptEngine* engine)
    : CASConstObjectsGroupProxy(pool, kKind, group, engine), writeGroup(group)
{
}

void CASObjectsGroupProxy::Detach()
{
    // The base clears its read pointer and this class its write pointer to the same group. Both
    // must go, or one half of the methods would still reach a group that was detached.
    CASConstObjectsGroupProxy::Detach();
    writeGroup = nullptr;
}

bool CASObjectsGroupProxy::LoadFrom(const CScriptDictionary& dictionary)
{
    return LoadObjectFromDictionary(ReachModel(writeGroup), dictionary);
}

CASObjectsGroupProxy& CASObjectsGroupProxy::Assign(const CASConstObjectsGroupProxy& other)
{
    Runtime::IDynamicObject* const target = ReachModel(writeGroup);
    // The source is reached only once the target has been, so a failed assignment raises for one
    // side and not for both. Either way the target keeps its value.
    Runtime::IDynamicObject* const source = target != nullptr ? other.ReachGroup() : nullptr;
    if (source == nullptr)
        return *this;
    const auto* const serializer = Runtime::QueryInterface<Serialization::IValueSerialize>(source);
    auto* const deserializer = Runtime::QueryInterface<Serialization::IValueDeSerialize>(target);
    // A reachable object that lacks the needed interface raises the same exception as a detached
    // one.
    if (serializer == nullptr || deserializer == nullptr)
    {
        RaiseDeadObject();
        return *this;
    }
    // The value travels through a record in memory, so the target is not touched until the source
    // has been written completely; if Serialize fails, the target stays as it was. The outcome is
    // not passed on: the proxy is returned in either case.
    AngelScriptEngine::CallGuarded(false, [&] {
        Serialization::CMemDataObject record;
        Serialization::CWriteDataStreamAttribute writer(&record, "");
        if (!serializer->Serialize(writer))
            return false;
        Serialization::CReadDataStreamAttribute reader(&record, "");
        return deserializer->DeSerialize(reader);
    });
    return *this;
}

bool CASObjectsGroupProxy::Add(const std::string& id, const std::string& alias)
{
    Runtime::IDynamicObject* const object = ReachModel(writeGroup);
    auto* const group = Runtime::QueryInterface<DataModel::IObjectsGroup>(object);
    if (group == nullptr || id.empty())
        return false;
    // The id is looked up among all objects of the script engine, not in this group. Without an
    // engine or its dictionary, or with an unknown id, Add answers false.
    const Runtime::IConstDynamicObjectsDictionary* const objects =
        GetScriptEngine() != nullptr ? GetScriptEngine()->GetObjects() : nullptr;
    Runtime::IDynamicObject* const member =
        objects != nullptr ? objects->GetObject(id.c_str()) : nullptr;
    if (member == nullptr)
        return false;
    // Add("gain7", "main") stores the object under "main", while Add("gain7", "") stores it under
    // "gain7". GetMember and Remove must then be given that same name.
    const std::string& name = alias.empty() ? id : alias;
    static_cast<void>(group->GetObjectsDictionary().AddObject(name.c_str(), member, false));
    // True means that the id was found and handed to the group; the answer of AddObject plays no
    // part in it.
    return true;
}

void CASObjectsGroupProxy::Remove(const std::string& alias)
{
    Runtime::IDynamicObject* const object = ReachModel(writeGroup);
    auto* const group = Runtime::QueryInterface<DataModel::IObjectsGroup>(object);
    // An empty alias is ignored without an exception, as is an object that is no writable group.
    if (group != nullptr && !alias.empty())
        group->GetObjectsDictionary().RemoveObject(alias.c_str());
}

bool RegisterConstGroupProxyType(asIScriptEngine* engine, const char* typeName,
                                 const char* nameSpace, bool isGenericForced)
{
    if (engine == nullptr)
        return false;
    CASProxyTypeRegistration r(engine, typeName, "ConstGroup", nameSpace, isGenericForced);
    const bool isChainOk =
        RegisterObjectProxyType(engine, r.GetTypeName(), nameSpace, isGenericForced);
    using P = CASConstObjectsGroupProxy;
    // The index operator makes group["main"] call GetMember, which yields a generic ref that the
    // script casts to the type it expects. The types dictionary, ref and array must be registered
    // before these rows.
    const CASFunction kMethods[] = {
        {"bool SaveTo(dictionary&)const", asMETHOD(P, SaveTo), WRAP_MFN(P, SaveTo)},
        {"ref@ opIndex(const string &in)const", asMETHOD(P, GetMember), WRAP_MFN(P, GetMember)},
        {"array<string> @getKeys() const", asMETHOD(P, GetKeys), WRAP_MFN(P, GetKeys)},
    };
    r.Get().RegisterMethods(r.GetTypeName(), kMethods, asCALL_THISCALL);
    r.RegisterOwnCast();
    return r.Finish(isChainOk);
}

bool RegisterGroupProxyType(asIScriptEngine* engine, const char* typeName, const char* nameSpace,
                            bool isGenericForced)
{
    if (engine == nullptr)
        return false;
    CASProxyTypeRegistration r(engine, typeName, "Group", nameSpace, isGenericForced);
    // Running the read-only registration on this name gives Group the methods SaveTo, opIndex and
    // getKeys without listing them again below.
    const bool isChainOk =
        RegisterConstGroupProxyType(engine, r.GetTypeName(), nameSpace, isGenericForced);
    using P = CASObjectsGroupProxy;
    // The alias has no default in the declaration, so a script that wants the id as the name
    // passes an empty string.
    const CASFunction kMethods[] = {
        {"bool LoadFrom(const dictionary&)", asMETHOD(P, LoadFrom), WRAP_MFN(P, LoadFrom)},
        {"Mn::Group &opAssign(const Mn::ConstGroup & )", asMETHOD(P, Assign),
         WRAP_MFN(P, Assign)},
        {"bool add(const string &in id,const string &in alias)", asMETHOD(P, Add),
         WRAP_MFN(P, Add)},
        {"void remove(const string &in alias)", asMETHOD(P, Remove), WRAP_MFN(P, Remove)},
    };
    r.Get().RegisterMethods(r.GetTypeName(), kMethods, asCALL_THISCALL);
    r.RegisterOwnCast();
    return r.Finish(isChainOk);
}

} // namespace Mirren::AppEngineAngelScript
