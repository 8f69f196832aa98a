// The registry entry of one type of code action, and the two passes of its ACTION elements.
#include "Mirren/AppEngine/CustomActionType.h"

#include "Mirren/AppEngine/AppModelConnectors.h"
#include "Mirren/AppEngine/CustomAction.h"
#include "Mirren/AppEngine/CustomActionWrapper.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/AppEngine/SkinModelFactory.h"
#include "Mirren/Core/MessageLog.h"

#include <memory>

namespace Mirren::AppEngine
{

CCustomActionType::CCustomActionType(CSkinModelFactory* owner, const char* typeName,
                                     ICustomActionFactory* factory, bool isOwned)
    : typeName(typeName), factory(factory, isOwned), owner(owner)
{
}

CCustomActionType::~CCustomActionType() = default;

bool CCustomActionType::PreProcess(const Containers::IConstNamedAttributes& attributes)
{
    if (owner == nullptr || factory.GetObject() == nullptr)
        return false;
    const std::unique_ptr<ICustomAction> action(factory.GetObject()->CreateAction(attributes));
    if (action == nullptr)
        return false;
    CPreProAppModel connector(*owner);
    Core::IMessageLog* const previous = action->SwapStoredPointer(nullptr);
    (void)action->Bind(&connector);
    action->Unbind();
    (void)action->SwapStoredPointer(previous);
    return true;
}

bool CCustomActionType::CreateAction(const Containers::IConstNamedAttributes& attributes)
{
    if (owner == nullptr || factory.GetObject() == nullptr)
        return false;
    std::unique_ptr<ICustomAction> action(factory.GetObject()->CreateAction(attributes));
    if (action == nullptr)
        return false;
    const char* const id = attributes.GetValue("id");
    if (id == nullptr || *id == '\0')
    {
        if (Core::IMessageLog* const log = owner->GetMessageLog(); log != nullptr)
        {
            Core::CCharString message("Cannot create action of type ");
            message.Append(typeName.c_str());
            message.Append(": id field is empty.");
            log->Log(Core::kMessageTypeError, message.c_str(), Core::kMessageLevelEssential);
        }
        return false;
    }
    ISkinModelExposure* const required = owner->GetRequiredIds();
    if (required == nullptr || !required->IsExposed(id))
        return true;
    ICustomAction& bound = *action;
    auto* const wrapper = new CCustomActionWrapper(action.release());
    owner->AddLinkCommand(new CCustomActionConnect(*owner, bound));
    // The element succeeds whatever the description and the registration answer, as a script
    // action does: their messages are logged, and a taken id (reported by the model's
    // dictionary) leaves the wrapper owned by the model, unreachable by the id.
    (void)owner->SetupEnabledState(*wrapper, attributes, nullptr);
    (void)owner->ReadObjectInfo(wrapper->GetWritableInfo(), attributes, nullptr);
    (void)owner->GetModel()->AddConstActionDisconnect(id, wrapper, required, true);
    return true;
}

} // namespace Mirren::AppEngine
