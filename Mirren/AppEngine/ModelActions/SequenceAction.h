// The "Sequence" model action: runs a list of the model's actions in order, so that one control
// can start several actions.
#pragma once

#include "Mirren/AppEngine/CustomAction.h"
#include "Mirren/Core/CharString.h"

#include <vector>

namespace Mirren::DataModel::Objects
{
class IConstAction;
} // namespace Mirren::DataModel::Objects

namespace Mirren::AppEngine::ModelActions
{

// "action_ids" lists the actions by id (";" between them). Lives on the model's thread.
class CSequenceAction final : public CBaseCustomAction
{
public:
    explicit CSequenceAction(const char* actionIds);

    // Finds every listed action, logging each id that names none; true only when all were
    // found. The missing ones stay in the list as null entries and are skipped when run.
    bool Bind(IAppModelConnect* connector) override;
    void Unbind() override;
    // Runs each found action in list order; a run that goes on after its Execute returns (a
    // threaded one) is not waited for.
    void Execute() override;

private:
    Core::CCharString actionIds;
    std::vector<DataModel::Objects::IConstAction*> actions;
};

// Registered with every model factory as "Sequence". CreateAction fails, with an error in the
// factory's log, when "action_ids" is absent or empty.
class CSequenceActionFactory final : public CBaseCustomActionFactory
{
public:
    [[nodiscard]] ICustomActionFactory* Clone() const override;
    [[nodiscard]] ICustomAction*
    CreateAction(const Containers::IConstNamedAttributes& attributes) override;
};

} // namespace Mirren::AppEngine::ModelActions
