// The skin model's derived actions: opening and closing a gesture on a writable value or group,
// and putting it back to its default, each an action entered under the object's id and a suffix.
#include "Mirren/AppEngine/SkinModelImpl.h"

#include "Mirren/Core/Capture.h"
#include "Mirren/CoreUtilities/DestroyAdapter.h"
#include "Mirren/DataModel/Action.h"
#include "Mirren/DataModel/ActionInfo.h"
#include "Mirren/DataModel/CaptureDynamicObjectBuilder.h"

#include <memory>
#include <string>

namespace Mirren::AppEngine
{

bool CSkinModel::AddDerivedAction(const std::string& name, std::unique_ptr<Core::ICommand> command,
                                  const char* actionName, const char* comment)
{
    auto* const action = new DataModel::Objects::CAction(command.release(), true);
    action->GetWritableInfo().SetName(actionName);
    action->GetWritableInfo().SetComment(comment);
    Runtime::IDynamicObject* const entry = MakeBuilder().CreateCaptureDynamicObject(
        static_cast<DataModel::Objects::IConstAction*>(action), false, 0);
    // A refused entry is destroyed by the dictionary; the action and its command go here.
    if (!objects.AddObject(name.c_str(), entry, true))
    {
        delete action;
        return false;
    }
    AddOwnedObject(new CoreUtilities::TDestroyAdapter<DataModel::Objects::CAction>(action));
    return true;
}

bool CSkinModel::RegisterCaptureActions(const char* id, Core::ICapture& capture,
                                        const Filter* filter)
{
    struct CCaptureAction
    {
        const char* suffix;
        const char* name;
        void (Core::ICapture::*member)();
    };
    static constexpr CCaptureAction kActions[] = {
        {".BeginCapture", "Begin Capture", &Core::ICapture::BeginCapture},
        {".EndCapture", "End Capture", &Core::ICapture::EndCapture},
    };
    bool result = true;
    for (const CCaptureAction& action : kActions)
    {
        const std::string name = std::string(id) + action.suffix;
        if (filter != nullptr && !filter->IsExposed(name.c_str()))
            continue;
        result = AddDerivedAction(name,
                                  std::make_unique<Core::TCommand<Core::ICapture>>(&capture,
                                                                                   action.member),
                                  action.name, nullptr) &&
                 result;
    }
    return result;
}

} // namespace Mirren::AppEngine
