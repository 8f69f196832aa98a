// What every proxy type registration does around its own operations: the namespace it works in,
// its binding, the type name it registers on, and the implicit cast to its own script type.
#pragma once

#include "Mirren/AngelScriptEngine/ASRegistration.h"

#include <string>

namespace Mirren::AppEngineAngelScript
{

// One registration function's span: sets nameSpace as the default namespace and puts the
// previous one back; registers on typeName, or on ownTypeName when that is null.
class CASProxyTypeRegistration
{
public:
    CASProxyTypeRegistration(AngelScript::asIScriptEngine* engine, const char* typeName,
                             const char* ownTypeName, const char* nameSpace, bool isGenericForced);
    ~CASProxyTypeRegistration();
    CASProxyTypeRegistration(const CASProxyTypeRegistration&) = delete;
    CASProxyTypeRegistration& operator=(const CASProxyTypeRegistration&) = delete;

    // The name the operations are registered on.
    [[nodiscard]] const char* GetTypeName() const { return typeName.c_str(); }
    [[nodiscard]] AngelScriptEngine::CASRegistration& Get() { return registration; }

    // Only for a given type name: "<nameSpace>::<ownTypeName>@ opImplCast()" on it ("Mn" for the
    // global namespace), answering the same proxy with one more reference to its pool.
    void RegisterOwnCast();
    // True when every registration of the span succeeded, and isChainOk.
    [[nodiscard]] bool Finish(bool isChainOk) const { return isChainOk && registration.IsOk(); }

private:
    AngelScriptEngine::CASRegistration registration;
    std::string typeName;
    std::string ownTypeName;
    std::string nameSpace;
    std::string savedNameSpace;
    bool isNamed;
};

} // namespace Mirren::AppEngineAngelScript
