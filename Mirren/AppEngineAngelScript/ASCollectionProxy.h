// The proxy of a skin collection: one pool of proxies per element, indexed by scripts, grown by
// the skin script engine when a change ends and shrunk as soon as a change begins.
#pragma once

#include "Mirren/AppEngineAngelScript/ASProxyBase.h"
#include "Mirren/Core/Command.h"

#include <cstdint>
#include <vector>

namespace AngelScript
{
class asIScriptEngine;
} // namespace AngelScript

namespace Mirren::DataModel
{
class IConstCollection;
} // namespace Mirren::DataModel

namespace Mirren::AppEngineAngelScript
{

// Registered only under a script class name. Listens to its collection's two change events from
// construction to Detach. The two engine commands are borrowed from the skin script engine,
// which outlives its proxies' model side (it detaches them before it goes).
class CASCollectionProxy : public CASProxyBase
{
public:
    static constexpr ProxyKind kKind = ProxyKind::Collection;

    CASCollectionProxy(CASProxyPool& pool, DataModel::IConstCollection* collection,
                       int blockCapacity, Core::ICommand* endChange, Core::ICommand* beginChange);
    ~CASCollectionProxy() override;

    void Detach() override;

    // The root proxy of element index; raises "Index out of bounds" or "Uninitialized element at
    // Index" and answers null.
    [[nodiscard]] CASProxyBase* GetElement(uint32_t index) const;

    // Detaches and releases the pools from count on; adds empty, uninitialised pools up to count.
    void SetElementCount(int count);
    // The pool of element index; null outside 0 to GetElementCount() - 1.
    [[nodiscard]] CASProxyPool* GetElementPool(int index) const;
    [[nodiscard]] int GetElementCount() const { return static_cast<int>(elementPools.size()); }

    void OnBeginChange(int count);
    void OnEndChange();

private:
    void StopListening();

    DataModel::IConstCollection* collection;
    int blockCapacity;
    std::vector<CASProxyPool*> elementPools;
    Core::ICommand* endChange;
    Core::ICommand* beginChange;
    Core::TArgCommand<CASCollectionProxy, int> beginListener;
    Core::TCommand<CASCollectionProxy> endListener;
};

// Registration as in ASProxyRegistration.h, on typeName (a script class); with an elementType,
// "<elementType>& opIndex(uint)" and its const form.
bool RegisterCollectionProxyType(AngelScript::asIScriptEngine* engine, const char* typeName,
                                 const char* nameSpace, const char* elementType,
                                 bool isGenericForced = false);

} // namespace Mirren::AppEngineAngelScript
