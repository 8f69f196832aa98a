// Running model actions and attaching script functions to model events, and the registration of
// the script types "Action" and "Event".
#include "Mirren/AppEngineAngelScript/ASActionEventProxies.h"

#include "Mirren/AngelScriptEngine/NativeGuard.h"
#include "Mirren/AppEngineAngelScript/ASCaptureProxies.h"
#include "Mirren/AppEngineAngelScript/ASProxyRegistration.h"
#include "Mirren/AppEngineAngelScript/ASProxyTypeRegistration.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/DataModel/Action.h"

#include <angelscript.h>
#include <angelscript/aswrappedcall.h>

#include <string>

namespace Mirren::AppEngineAngelScript
{

using AngelScriptEngine::CASFunction;
using namespace AngelScript;

namespace ASActionEventProxies
{

// What identifies an attached function: a delegate by its method and object.
struct CCallbackKey
{
    // Borrowed for the comparison only: no reference is taken, so a key must not outlive the
    // function it was made from.
    asIScriptFunction* function;
    void* object;
};

CCallbackKey KeyOf(asIScriptFunction* function)
{
    // A script makes a new delegate object each time it writes one, so the delegate's own address
    // would not match on removal; its method and object do.
    if (function->GetFuncType() == asFUNC_DELEGATE)
        return {function->GetDelegateFunction(), function->GetDelegateObject()};
    return {function, nullptr};
}

std::string DeclarationOf(const asIScriptFunction* function)
{
    // The three flags include the object type, the namespace and the parameter names. The text
    // lies in a buffer the script library reuses, so it is copied before the next declaration is
    // asked for.
    const char* const declaration = function->GetDeclaration(true, true, true);
    return declaration != nullptr ? declaration : "";
}

} // namespace ASActionEventProxies

void CASConstActionProxy::Call()
{
    DataModel::Objects::IConstAction* const target = ReachModel(action);
    if (target == nullptr)
        return;
    AngelScriptEngine::CallGuarded(false, [&] {
        target->Execute();
        return true;
    });
}

CASEventProviderProxy::CCallback::~CCallback()
{
    // Gives back the reference AddCallback took for this attachment. The last holder may be a
    // snapshot in OnEvent, which keeps a function alive while it removes itself.
    function->Release();
}

CASEventProviderProxy::CASEventProviderProxy(CASProxyPool& pool, Core::IEventProvider* provider)
    : CASProxyBase(pool, kKind), provider(provider), listener(this, &CASEventProviderProxy::OnEvent)
{
}

CASEventProviderProxy::~CASEventProviderProxy()
{
    // The provider must let go of the listener before this member is destroyed. After an earlier
    // Detach this does nothing.
    Detach();
}

void CASEventProviderProxy::Detach()
{
    // The listener is registered just while callbacks is not empty, so this test has to come
    // before the list is cleared.
    if (provider != nullptr && !callbacks.empty())
        provider->RemoveListener(listener);
    ReleaseCallbacks();
    provider = nullptr;
}

void CASEventProviderProxy::ReleaseCallbacks()
{
    // Clearing the list does not reach the snapshots of a running OnEvent; the flag they share
    // does.
    for (const auto& callback : callbacks)
        callback->isAttached = false;
    callbacks.clear();
}

CASEventProviderProxy& CASEventProviderProxy::AddCallback(asIScriptFunction* callback)
{
    Core::IEventProvider* const target = ReachModel(provider);
    if (callback == nullptr)
        return *this;
    if (target != nullptr)
    {
        const bool wasEmpty = callbacks.empty();
        // This reference belongs to the attachment; the one that came with the argument is
        // released below on either path. Duplicates are not filtered: a function attached twice
        // runs twice and takes two removals.
        callback->AddRef();
        callbacks.push_back(std::make_shared<CCallback>(callback));
        if (wasEmpty)
            target->AddListener(listener);
    }
    callback->Release();
    return *this;
}

CASEventProviderProxy& CASEventProviderProxy::RemoveCallback(asIScriptFunction* callback)
{
    if (callback == nullptr)
        return *this;
    Core::IEventProvider* const target = ReachModel(provider);
    if (target != nullptr)
    {
        const ASActionEventProxies::CCallbackKey key = ASActionEventProxies::KeyOf(callback);
        const std::string declaration = ASActionEventProxies::DeclarationOf(key.function);
        // Searched from the end: with A, B, A attached, removing A leaves A, B.
        for (auto entry = callbacks.rbegin(); entry != callbacks.rend(); ++entry)
        {
            const ASActionEventProxies::CCallbackKey attached =
                ASActionEventProxies::KeyOf((*entry)->function);
            if (attached.object != key.object
                || ASActionEventProxies::DeclarationOf(attached.function) != declaration)
                continue;
            (*entry)->isAttached = false;
            // A reverse iterator's base lies one past its element, hence the step: for the last of
            // 3 entries base() is index 3 and the next one's is 2, the entry itself. Erasing
            // invalidates the iterators, so the loop ends here.
            callbacks.erase(std::next(entry).base());
            break;
        }
        if (callbacks.empty())
            target->RemoveListener(listener);
    }
    callback->Release();
    return *this;
}

void CASEventProviderProxy::OnEvent()
{
    // A snapshot: functions attached during the walk run from the next notification on.
    const std::vector<std::shared_ptr<CCallback>> snapshot = callbacks;
    for (const auto& callback : snapshot)
    {
        // Tested at each step, because a function run earlier in this walk may have removed this
        // one.
        if (!callback->isAttached)
            continue;
        asIScriptContext* const context = asGetActiveContext();
        // Saves the running script's call so that the same context can run the function; if that
        // fails, this function is skipped.
        if (context == nullptr || context->PushState() < 0)
            continue;
        if (context->Prepare(callback->function) >= 0)
            static_cast<void>(context->Execute());
        // Needed after every successful PushState, even when Prepare failed, or the outer script
        // could not go on. A function that fails does not keep the later ones from running.
        static_cast<void>(context->PopState());
    }
}

bool RegisterActionProxyType(asIScriptEngine* engine, const char* typeName, const char* nameSpace,
                             bool isGenericForced)
{
    if (engine == nullptr)
        return false;
    CASProxyTypeRegistration r(engine, typeName, "Action", nameSpace, isGenericForced);
    const bool isChainOk =
        RegisterObjectProxyType(engine, r.GetTypeName(), nameSpace, isGenericForced);
    using P = CASConstActionProxy;
    const CASFunction kMethods[] = {
        {"void opCall()", asMETHOD(P, Call), WRAP_MFN(P, Call)},
    };
    r.Get().RegisterMethods(r.GetTypeName(), kMethods, asCALL_THISCALL);
    r.RegisterOwnCast();
    return r.Finish(isChainOk);
}

bool RegisterEventProxyType(asIScriptEngine* engine, const char* typeName, const char* nameSpace,
                            bool isGenericForced)
{
    if (engine == nullptr)
        return false;
    CASProxyTypeRegistration r(engine, typeName, "Event", nameSpace, isGenericForced);
    // Comes before the methods, whose declarations name this function type.
    if (typeName == nullptr)
        r.Get().Check(engine->RegisterFuncdef("void CallbackFunc()"), "void CallbackFunc()");
    const bool isChainOk =
        RegisterObjectProxyType(engine, r.GetTypeName(), nameSpace, isGenericForced);
    using P = CASEventProviderProxy;
    // Each method is given in a native and a generic form. The plain handle "@" passes a reference
    // to the callee, which is why AddCallback and RemoveCallback release their argument.
    const CASFunction kMethods[] = {
        {"Mn::Event& opAddAssign(Mn::CallbackFunc@ cb)", asMETHOD(P, AddCallback),
         WRAP_MFN(P, AddCallback)},
        {"Mn::Event& opSubAssign(Mn::CallbackFunc@ cb)", asMETHOD(P, RemoveCallback),
         WRAP_MFN(P, RemoveCallback)},
    };
    r.Get().RegisterMethods(r.GetTypeName(), kMethods, asCALL_THISCALL);
    r.RegisterOwnCast();
    return r.Finish(isChainOk);
}

} // namespace Mirren::AppEngineAngelScript
