// The proxies of model object groups: members reached by alias, the aliases listed, members
// added and removed, and the group's content copied, saved and loaded as one value.
#pragma once

#include "Mirren/AppEngineAngelScript/ASProxyBase.h"

#include <string>

namespace AngelScript
{
class asIScriptEngine;
class asITypeInfo;
class CScriptArray;
class CScriptDictionary;
class CScriptHandle;
} // namespace AngelScript

namespace Mirren::Runtime
{
class IDynamicObject;
} // namespace Mirren::Runtime

namespace Mirren::AppEngineAngelScript
{

class CASAppScriptEngine;

// "ConstGroup". Members are handed out as the skin script engine's handles of their objects;
// the engine (borrowed) outlives the proxies it builds.
class CASConstObjectsGroupProxy : public CASProxyBase
{
public:
    static constexpr ProxyKind kKind = ProxyKind::ConstGroup;

    CASConstObjectsGroupProxy(CASProxyPool& pool, Runtime::IDynamicObject* group,
                              CASAppScriptEngine* engine);

    void Detach() override { readGroup = nullptr; }
    // Null (after raising "Dead object access") when detached.
    [[nodiscard]] Runtime::IDynamicObject* ReachGroup() const;

    // False without a value serializer or a running script.
    [[nodiscard]] bool SaveTo(AngelScript::CScriptDictionary& dictionary) const;
    // The member under alias; an empty handle for an empty or unknown alias.
    [[nodiscard]] AngelScript::CScriptHandle GetMember(const std::string& alias) const;
    // The aliases in the group's order, in a new array; null without a group.
    [[nodiscard]] AngelScript::CScriptArray* GetKeys() const;

protected:
    CASConstObjectsGroupProxy(CASProxyPool& pool, ProxyKind kind, Runtime::IDynamicObject* group,
                              CASAppScriptEngine* engine);

    [[nodiscard]] CASAppScriptEngine* GetScriptEngine() const { return scriptEngine; }

private:
    Runtime::IDynamicObject* readGroup;
    CASAppScriptEngine* scriptEngine;
    AngelScript::asITypeInfo* arrayType;
};

// "Group": the members and the content can be changed.
class CASObjectsGroupProxy : public CASConstObjectsGroupProxy
{
public:
    static constexpr ProxyKind kKind = ProxyKind::Group;

    CASObjectsGroupProxy(CASProxyPool& pool, Runtime::IDynamicObject* group,
                         CASAppScriptEngine* engine);

    void Detach() override;

    // False without a value deserializer or a running script.
    [[nodiscard]] bool LoadFrom(const AngelScript::CScriptDictionary& dictionary);
    // Copies other's content through a memory record; raises "Dead object access" when other
    // has no serializer or this group no deserializer.
    CASObjectsGroupProxy& Assign(const CASConstObjectsGroupProxy& other);
    // The object of the attached dictionary with id, under alias (the id when empty). False for
    // an empty or unknown id.
    [[nodiscard]] bool Add(const std::string& id, const std::string& alias);
    void Remove(const std::string& alias);

private:
    Runtime::IDynamicObject* writeGroup;
};

// Registration as in ASProxyRegistration.h.
bool RegisterConstGroupProxyType(AngelScript::asIScriptEngine* engine, const char* typeName,
                                 const char* nameSpace, bool isGenericForced = false);
bool RegisterGroupProxyType(AngelScript::asIScriptEngine* engine, const char* typeName,
                            const char* nameSpace, bool isGenericForced = false);

} // namespace Mirren::AppEngineAngelScript
