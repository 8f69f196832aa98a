// The factory of a model action whose CreateAction never fails: the action reads its attributes
// itself, and the factory only makes it. Registered with every model factory by type name.
#pragma once

#include "Mirren/AppEngine/CustomAction.h"

namespace Mirren::AppEngine::ModelActions
{

// Action has a constructor taking the element's attributes.
template<class Action>
class TModelActionFactory final : public CBaseCustomActionFactory
{
public:
    [[nodiscard]] ICustomActionFactory* Clone() const override { return new TModelActionFactory(); }
    [[nodiscard]] ICustomAction*
    CreateAction(const Containers::IConstNamedAttributes& attributes) override
    {
        return new Action(attributes);
    }
};

// The maker a CModelActionRegistration takes.
template<class Action>
[[nodiscard]] ICustomActionFactory* MakeModelActionFactory()
{
    return new TModelActionFactory<Action>();
}

} // namespace Mirren::AppEngine::ModelActions
