// The action list: bound by id, run in order.
#include "Mirren/AppEngine/ModelActions/SequenceAction.h"

#include "Mirren/AppEngine/AppModelConnect.h"
#include "Mirren/AppEngine/ModelActions/ModelActionValues.h"
#include "Mirren/AppEngine/SkinModelFactoryHooks.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/MessageLog.h"
#include "Mirren/DataModel/Action.h"

namespace Mirren::AppEngine::ModelActions
{

namespace SequenceActionFile
{

// The room the list is given at bind: sequences are short, so one allocation serves them.
constexpr std::size_t kInitialActionsRoom = 100;

// Unlike the other actions here, this one has a factory of its own, whose CreateAction refuses
// attributes without ids.
ICustomActionFactory* MakeSequenceFactory()
{
    return new CSequenceActionFactory();
}

const CModelActionRegistration kRegistration("Sequence", &MakeSequenceFactory);

} // namespace SequenceActionFile

CSequenceAction::CSequenceAction(const char* actionIds) : actionIds(actionIds) {}

// Looks the ids up in their order and keeps a null entry for each one not found. For three ids
// with the second missing it returns false, yet the list still holds the first and the third. An
// empty list counts as complete.
bool CSequenceAction::Bind(IAppModelConnect* connector)
{
    actions.clear();
    actions.reserve(SequenceActionFile::kInitialActionsRoom);
    bool isComplete = true;
    for (const std::string& id : SplitActionList(actionIds.c_str()))
    {
        auto* const action = FindConnectedObject<DataModel::Objects::IConstAction>(
            *connector, id.c_str(), GetLog(), "action");
        // Once false it stays false, but the loop goes on, so that every id is looked up.
        isComplete = isComplete && action != nullptr;
        actions.push_back(action);
    }
    actions.shrink_to_fit();
    return isComplete;
}

// The list holds plain pointers to the model's actions; they are forgotten here, not deleted.
void CSequenceAction::Unbind()
{
    actions.clear();
}

void CSequenceAction::Execute()
{
    // Each action's Execute returns before the next one is called, so a later action finds what an
    // earlier one did before returning.
    for (DataModel::Objects::IConstAction* const action : actions)
    {
        if (action != nullptr)
            action->Execute();
    }
}

ICustomActionFactory* CSequenceActionFactory::Clone() const
{
    return new CSequenceActionFactory();
}

ICustomAction*
CSequenceActionFactory::CreateAction(const Containers::IConstNamedAttributes& attributes)
{
    const char* const ids = attributes.GetValue("action_ids");
    // A missing attribute and an empty one are refused alike, with null as the result whether or
    // not there is a log.
    if (ids == nullptr || *ids == 0)
    {
        if (Core::IMessageLog* const log = GetLog())
            log->Log(Core::kMessageTypeError,
                     "cannot create action: action_ids attribute should be a valid list of "
                     "actions identifiers",
                     0);
        return nullptr;
    }
    return new CSequenceAction(ids);
}

} // namespace Mirren::AppEngine::ModelActions
