// The proxies of model actions, which scripts run by calling them, and of events, to which
// scripts attach their functions.
#pragma once

#include "Mirren/AppEngineAngelScript/ASProxyBase.h"
#include "Mirren/Core/Command.h"

#include <memory>
#include <vector>

namespace AngelScript
{
class asIScriptEngine;
class asIScriptFunction;
} // namespace AngelScript

namespace Mirren::Core
{
class IEventProvider;
} // namespace Mirren::Core

namespace Mirren::DataModel::Objects
{
class IConstAction;
} // namespace Mirren::DataModel::Objects

namespace Mirren::AppEngineAngelScript
{

// "Action": opCall runs the action on the calling thread.
class CASConstActionProxy : public CASProxyBase
{
public:
    static constexpr ProxyKind kKind = ProxyKind::Action;

    CASConstActionProxy(CASProxyPool& pool, DataModel::Objects::IConstAction* action)
        : CASProxyBase(pool, kKind), action(action)
    {
    }

    void Detach() override { action = nullptr; }
    // Raises "Dead object access" when detached.
    void Call();

private:
    DataModel::Objects::IConstAction* action;
};

// "Event": script functions attached with += run, nested in the running script, each time the
// provider notifies while a script runs on the notifying thread. Listens to the provider only
// while a function is attached.
class CASEventProviderProxy : public CASProxyBase
{
public:
    static constexpr ProxyKind kKind = ProxyKind::Event;

    CASEventProviderProxy(CASProxyPool& pool, Core::IEventProvider* provider);
    ~CASEventProviderProxy() override;

    void Detach() override;
    // Both take the reference of callback (null does nothing) and answer the proxy.
    CASEventProviderProxy& AddCallback(AngelScript::asIScriptFunction* callback);
    // Removes the latest attachment of the same function on the same object.
    CASEventProviderProxy& RemoveCallback(AngelScript::asIScriptFunction* callback);
    // The provider's notification: every attached function in attachment order.
    void OnEvent();

private:
    // One attachment; shared with the walks of OnEvent that are under way, so that an
    // attachment removed during a walk is skipped and its function released after it.
    struct CCallback
    {
        explicit CCallback(AngelScript::asIScriptFunction* function) : function(function) {}
        ~CCallback();
        CCallback(const CCallback&) = delete;
        CCallback& operator=(const CCallback&) = delete;

        AngelScript::asIScriptFunction* function;
        bool isAttached = true;
    };

    void ReleaseCallbacks();

    Core::IEventProvider* provider;
    Core::TCommand<CASEventProviderProxy> listener;
    std::vector<std::shared_ptr<CCallback>> callbacks;
};

// Registration as in ASProxyRegistration.h. The event type also registers the function type
// "void CallbackFunc()" in nameSpace when typeName is null.
bool RegisterActionProxyType(AngelScript::asIScriptEngine* engine, const char* typeName,
                             const char* nameSpace, bool isGenericForced = false);
bool RegisterEventProxyType(AngelScript::asIScriptEngine* engine, const char* typeName,
                            const char* nameSpace, bool isGenericForced = false);

} // namespace Mirren::AppEngineAngelScript
