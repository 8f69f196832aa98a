// One registered type of code action: the entry of a model factory's action registries under
// which ACTION elements of that "type" find the factory that makes them.
#pragma once

#include "Mirren/AppEngine/CustomActionFactory.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Ownership.h"

namespace Mirren::AppEngine
{

class CSkinModelFactory;

// Owned by a registry; destroys the factory with itself when it was handed over.
class CCustomActionType
{
public:
    // owner (may be null: a copied entry) is the model factory that registered the type.
    CCustomActionType(CSkinModelFactory* owner, const char* typeName, ICustomActionFactory* factory,
                      bool isOwned);
    CCustomActionType(const CCustomActionType&) = delete;
    CCustomActionType& operator=(const CCustomActionType&) = delete;
    virtual ~CCustomActionType();

    // Never null.
    [[nodiscard]] const char* GetTypeName() const noexcept { return typeName.c_str(); }
    [[nodiscard]] ICustomActionFactory* GetFactory() const noexcept { return factory.GetObject(); }
    [[nodiscard]] bool IsFactoryOwned() const noexcept { return factory.IsOwned(); }
    [[nodiscard]] CSkinModelFactory* GetOwner() const noexcept { return owner; }

    // The pre-parse pass of one ACTION element of this type: an action made from attributes is
    // bound once, without log, to a connector that makes every id it asks for required, then
    // destroyed. False without owner or when the factory makes no action.
    bool PreProcess(const Containers::IConstNamedAttributes& attributes);
    // The full pass: registers the wrapped action under the element's "id" when something
    // refers to it, and queues its binding for the linking step. An empty id is logged and
    // fails; an id nothing refers to creates nothing and succeeds.
    bool CreateAction(const Containers::IConstNamedAttributes& attributes);

private:
    Core::CCharString typeName;
    Core::TOwnership<ICustomActionFactory> factory;
    CSkinModelFactory* owner;
};

} // namespace Mirren::AppEngine
