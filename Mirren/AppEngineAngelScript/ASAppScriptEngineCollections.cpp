// The element trees of skin collections in the skin script engine: built with the collection's
// proxy, and brought up to date once the outermost change of an element count has ended.
#include "Mirren/AppEngineAngelScript/ASAppScriptEngine.h"

#include "Mirren/AngelScriptEngine/ASEngine.h"
#include "Mirren/AppEngineAngelScript/ASCollectionProxy.h"
#include "Mirren/AppEngineAngelScript/ASProxyPool.h"
#include "Mirren/AppEngineAngelScript/ASScriptObjectTree.h"
#include "Mirren/DataModel/Collection.h"
#include "Mirren/Runtime/DynamicObject.h"

namespace Mirren::AppEngineAngelScript
{

// Keeps the element proxies of collections in step with the model, giving each element a pool of
// its own inside the collection's proxy. A new collection proxy is sized from its node, and its
// element pools are filled through CreateProxies. Change notifications only count nesting; once
// the count is back at zero, the object tree is rebuilt and walked alongside the existing proxies,
// which keeps the element proxies already there and makes the missing ones. That walk finds
// members by position, so the rebuilt tree must first be cut down to the shapes declared to
// scripts.
CASProxyBase* CASAppScriptEngine::CreateCollectionProxy(const CScriptObjectNode& node,
                                                        CASProxyPool& pool, Core::IMessageLog* log)
{
    const auto hint = elementCounts.find(node.path);
    auto* const proxy = pool.CreateProxy<CASCollectionProxy>(
        static_cast<int>(node.namedChildren.size()),
        Runtime::QueryInterface<DataModel::IConstCollection>(node.object),
        hint != elementCounts.end() ? hint->second : 0, &endChangeCommand, &beginChangeCommand);
    if (proxy == nullptr)
        return nullptr;
    proxy->SetElementCount(static_cast<int>(node.elementChildren.size()));
    for (const auto& [name, child] : node.elementChildren)
    {
        const int index = ReadScriptElementIndex(name);
        if (index < 0)
            continue;
        if (index >= proxy->GetElementCount())
            proxy->SetElementCount(index + 1);
        CASProxyPool* const element = proxy->GetElementPool(index);
        element->SetInitialized(true);
        element->SetRoot(static_cast<CASProxyBase*>(CreateProxies(*child, *element, log)));
    }
    return proxy;
}

void CASAppScriptEngine::OnCollectionBeginChange()
{
    ++changeNesting;
}

void CASAppScriptEngine::OnCollectionEndChange()
{
    // An end without a matching begin leaves the count at zero instead of going negative, and
    // still goes on to the update below.
    if (changeNesting > 0)
        --changeNesting;
    if (changeNesting != 0 || objects == nullptr || pool == nullptr)
        return;
    const std::unique_ptr<CScriptObjectNode> root =
        BuildScriptObjectTree(*objects, classAssignments);
    // Named children that were never declared have to go before the walk, since UpdateProxies
    // counts slots by position. With a null log nothing is reported here.
    KeepDeclaredShapes(*root, nullptr);
    UpdateProxies(*root, *pool, pool->GetRoot());
}

void CASAppScriptEngine::UpdateProxies(const CScriptObjectNode& node, CASProxyPool& nodePool,
                                       void* proxy)
{
    if (proxy == nullptr)
        return;
    if (node.isRoot)
    {
        // Only the globals registered when the model was built are reached by scripts.
        for (const auto& [name, child] : node.namedChildren)
        {
            if (const auto registered = registeredGlobals.find(name);
                registered != registeredGlobals.end())
                UpdateProxies(*child, nodePool, registered->second);
        }
        return;
    }
    // The cast holds only below the root branch: for the root, the pointer is the array made by
    // CreateGlobals, not a proxy.
    auto* const nodeProxy = static_cast<CASProxyBase*>(proxy);
    if (nodeProxy->GetKind() == ProxyKind::Collection)
        UpdateElements(node, *nodeProxy);
    int slot = 0;
    for (const auto& [name, child] : node.namedChildren)
        UpdateProxies(*child, nodePool, *CASProxyPool::GetMemberSlot(nodeProxy, slot++));
}

void CASAppScriptEngine::UpdateElements(const CScriptObjectNode& node, CASProxyBase& proxy)
{
    auto& collection = static_cast<CASCollectionProxy&>(proxy);
    const int oldCount = collection.GetElementCount();
    collection.SetElementCount(static_cast<int>(node.elementChildren.size()));
    for (const auto& [name, child] : node.elementChildren)
    {
        const int index = ReadScriptElementIndex(name);
        if (index < 0)
            continue;
        // Gaps in the indices can put one past the number of elements: with 0 and 5 the count
        // starts at 2 and grows to 6 here.
        if (index >= collection.GetElementCount())
            collection.SetElementCount(index + 1);
        CASProxyPool* const element = collection.GetElementPool(index);
        // When three initialized elements become five, indices 0 to 2 are walked with the proxies
        // they have, while 3 and 4 get new ones below.
        if (index < oldCount && element->IsInitialized())
        {
            UpdateProxies(*child, *element, element->GetRoot());
            continue;
        }
        element->SetInitialized(true);
        element->SetRoot(static_cast<CASProxyBase*>(
            CreateProxies(*child, *element, engine->GetMessageLog())));
    }
}

} // namespace Mirren::AppEngineAngelScript
