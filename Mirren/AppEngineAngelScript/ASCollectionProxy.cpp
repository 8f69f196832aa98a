// Skin collections in scripts: element access, the element pools and their resizing, and the
// registration of collection classes.
#include "Mirren/AppEngineAngelScript/ASCollectionProxy.h"

#include "Mirren/AngelScriptEngine/NativeGuard.h"
#include "Mirren/AppEngineAngelScript/ASProxyPool.h"
#include "Mirren/AppEngineAngelScript/ASProxyRegistration.h"
#include "Mirren/AppEngineAngelScript/ASProxyTypeRegistration.h"
#include "Mirren/Core/ArgEventProvider.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/DataModel/Collection.h"

#include <angelscript.h>
#include <angelscript/aswrappedcall.h>

#include <string>

namespace Mirren::AppEngineAngelScript
{

using AngelScriptEngine::CASFunction;
using namespace AngelScript;

namespace ASCollectionProxy
{

// Keeps one proxy pool for each element of a model collection and gives scripts the root proxy of
// the pool they index. The constructor subscribes to the collection's two change events: the begin
// event runs one engine command and drops the pools past the new count, the end event only runs
// the other command, so new pools come from whoever calls SetElementCount. Detach and the
// destructor both unsubscribe and then empty the pool list, and both may run on one proxy.
// RegisterCollectionProxyType exposes GetElement as the script index operator.
constexpr const char* kOutOfBounds = "Index out of bounds";
constexpr const char* kUninitialized = "Uninitialized element at Index";

// Raised like "Dead object access": only while a script runs.
void Raise(const char* text)
{
    if (asGetActiveContext() != nullptr)
        AngelScriptEngine::SetScriptException(text);
}

} // namespace ASCollectionProxy

CASCollectionProxy::CASCollectionProxy(CASProxyPool& pool, DataModel::IConstCollection* collection,
                                       int blockCapacity, Core::ICommand* endChange,
                                       Core::ICommand* beginChange)
    : CASProxyBase(pool, kKind), collection(collection), blockCapacity(blockCapacity),
      endChange(endChange), beginChange(beginChange),
      beginListener(this, &CASCollectionProxy::OnBeginChange),
      endListener(this, &CASCollectionProxy::OnEndChange)
{
    if (collection == nullptr)
        return;
    collection->GetCountChangedEvent().AddListener(beginListener);
    collection->GetItemsChangedEvent().AddListener(endListener);
}

CASCollectionProxy::~CASCollectionProxy()
{
    StopListening();
    SetElementCount(0);
}

void CASCollectionProxy::Detach()
{
    StopListening();
    SetElementCount(0);
}

void CASCollectionProxy::StopListening()
{
    // The collection pointer also tells whether the listeners are attached. It is cleared below,
    // so the destructor after a Detach returns here and removes nothing twice.
    if (collection == nullptr)
        return;
    collection->GetCountChangedEvent().RemoveListener(beginListener);
    collection->GetItemsChangedEvent().RemoveListener(endListener);
    collection = nullptr;
}

CASProxyBase* CASCollectionProxy::GetElement(uint32_t index) const
{
    // The index is unsigned, so a script's -1 arrives as 4294967295 and this one test catches it
    // too.
    if (index >= elementPools.size())
    {
        ASCollectionProxy::Raise(ASCollectionProxy::kOutOfBounds);
        return nullptr;
    }
    // A pool added by SetElementCount has no root until it is initialised, so an index within
    // range can still fail here.
    const CASProxyPool* const element = elementPools[index];
    if (element == nullptr || !element->IsInitialized())
    {
        ASCollectionProxy::Raise(ASCollectionProxy::kUninitialized);
        return nullptr;
    }
    return element->GetRoot();
}

void CASCollectionProxy::SetElementCount(int count)
{
    // A negative count means 0. Going from 5 to 2 tears down pools 2, 3 and 4 before the vector
    // shrinks; going from 2 to 4 skips that loop and fills slots 2 and 3 with new pools.
    const int newCount = count > 0 ? count : 0;
    for (int index = newCount; index < GetElementCount(); ++index)
    {
        CASProxyPool* const element = elementPools[index];
        // The slot is emptied first, so anything that looks up this index during DetachAll finds
        // null and not a pool being torn down.
        elementPools[index] = nullptr;
        if (element == nullptr)
            continue;
        // Release gives up only this list's reference. Detaching comes first so that proxies a
        // script still holds no longer point at the model.
        element->DetachAll();
        element->Release();
    }
    const int oldCount = GetElementCount();
    elementPools.resize(static_cast<std::size_t>(newCount), nullptr);
    for (int index = oldCount; index < newCount; ++index)
        elementPools[index] = new CASProxyPool(blockCapacity);
}

CASProxyPool* CASCollectionProxy::GetElementPool(int index) const
{
    return index >= 0 && index < GetElementCount() ? elementPools[index] : nullptr;
}

void CASCollectionProxy::OnBeginChange(int count)
{
    if (beginChange != nullptr)
        beginChange->Execute();
    // The elements that go are detached before the model removes their objects.
    if (count < GetElementCount())
        SetElementCount(count);
}

void CASCollectionProxy::OnEndChange()
{
    if (endChange != nullptr)
        endChange->Execute();
}

bool RegisterCollectionProxyType(asIScriptEngine* engine, const char* typeName,
                                 const char* nameSpace, const char* elementType,
                                 bool isGenericForced)
{
    if (engine == nullptr || typeName == nullptr)
        return false;
    CASProxyTypeRegistration r(engine, typeName, "Collection", nameSpace, isGenericForced);
    const bool isChainOk =
        RegisterObjectProxyType(engine, r.GetTypeName(), nameSpace, isGenericForced);
    if (elementType == nullptr || *elementType == 0)
        return r.Finish(isChainOk);
    // The method table keeps bare pointers into these strings, so they must live until
    // RegisterMethods has returned. With "Knob" the getter reads "Knob& opIndex(uint)".
    const std::string element = elementType;
    const std::string getter = element + "& opIndex(uint)";
    const std::string constGetter = "const " + element + "& opIndex(uint)const";
    using P = CASCollectionProxy;
    const CASFunction kMethods[] = {
        {getter.c_str(), asMETHOD(P, GetElement), WRAP_MFN(P, GetElement)},
        {constGetter.c_str(), asMETHOD(P, GetElement), WRAP_MFN(P, GetElement)},
    };
    r.Get().RegisterMethods(r.GetTypeName(), kMethods, asCALL_THISCALL);
    return r.Finish(isChainOk);
}

} // namespace Mirren::AppEngineAngelScript
