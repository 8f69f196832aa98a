// "DisplayMessageBox": asks the user to pick one of up to four buttons of the skin's choosing,
// reports the button in a parameter and runs the model action attached to it.
#pragma once

#include "Mirren/AppEngine/CustomAction.h"
#include "Mirren/AppEngine/ModelActions/ModelActionFactory.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/DataModel/ModelObjectLookup.h"

#include <cstdint>

namespace Mirren::DataModel::Objects
{
class IConstAction;
} // namespace Mirren::DataModel::Objects

namespace Mirren::AppEngine::GUIActions
{

// Attributes: "title", "message", "style" ("info", "warning", "error", "none"), "timeout"
// (seconds, used when above 0), "button0" to "button3" (read up to the first absent one),
// "button0_action_id" to "button3_action_id", "close_button" ("button0" to "button3": the
// button reported when the box is closed without one), "result_param_id". Runs on the model's
// (GUI) thread, blocking it in the modal box.
class CShowMessageBoxAction final : public CBaseCustomAction
{
public:
    static constexpr int kMaxButtons = 4;

    explicit CShowMessageBoxAction(const Containers::IConstNamedAttributes& attributes);

    // Looks up the actions of the buttons shown and the result parameter; true when every id
    // given was found.
    bool Bind(IAppModelConnect* connector) override;
    void Unbind() override;
    void Execute() override;

private:
    Core::CCharString buttonLabels[kMaxButtons];
    Core::CCharString buttonActionIds[kMaxButtons];
    std::int32_t buttonCount = 0;
    std::int32_t closeButton = -1;
    // 0 none, 1 information, 2 error, 3 warning.
    std::int32_t style = 1;
    std::int32_t timeoutSeconds = -1;
    Core::CCharString resultParamId;
    DataModel::Objects::IConstAction* buttonActions[kMaxButtons] = {};
    DataModel::ParamObject* resultParam = nullptr;
    Core::CCharString title;
    Core::CCharString message;
};

using CShowMessageBoxActionFactory = ModelActions::TModelActionFactory<CShowMessageBoxAction>;

} // namespace Mirren::AppEngine::GUIActions
