// The message box action: the choice box with the skin's buttons and its close timer, the answer
// written inside a gesture and the button's action run.
#include "Mirren/AppEngine/GUIActions/ShowMessageBoxAction.h"

#include "Mirren/AppEngine/AppModelConnect.h"
#include "Mirren/AppEngine/ModelActions/ModelActionValues.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/DataModel/Action.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/GUI/MessageBoxes.h"
#include "Mirren/GUI/XMessageBox.h"

#include <cstring>
#include <string>

namespace Mirren::AppEngine::GUIActions
{

namespace
{

// The icon code of a "style" text, matched exactly; information for any other.
std::int32_t ReadStyle(const char* text)
{
    // An absent attribute arrives as null, which strcmp must not be given.
    if (text == nullptr)
        return static_cast<std::int32_t>(GUI::EChoiceIcon::kInformation);
    if (std::strcmp(text, "none") == 0)
        return static_cast<std::int32_t>(GUI::EChoiceIcon::kNone);
    if (std::strcmp(text, "error") == 0)
        return static_cast<std::int32_t>(GUI::EChoiceIcon::kError);
    if (std::strcmp(text, "warning") == 0)
        return static_cast<std::int32_t>(GUI::EChoiceIcon::kWarning);
    return static_cast<std::int32_t>(GUI::EChoiceIcon::kInformation);
}

// The index named by a "close_button" text ("button0" to "button3"), matched exactly; -1 for
// any other.
std::int32_t ReadCloseButton(const char* text)
{
    // A null text ends the loop before its first comparison. The index is not checked against the
    // buttons in use, because they have not been counted yet; Execute does that before it runs an
    // action.
    for (int i = 0; text != nullptr && i < CShowMessageBoxAction::kMaxButtons; ++i)
    {
        if (std::strcmp(text, ("button" + std::to_string(i)).c_str()) == 0)
            return i;
    }
    return -1;
}

} // namespace

CShowMessageBoxAction::CShowMessageBoxAction(const Containers::IConstNamedAttributes& attributes)
    : closeButton(ReadCloseButton(attributes.GetValue("close_button"))),
      style(ReadStyle(attributes.GetValue("style"))),
      timeoutSeconds(attributes.GetIntValue("timeout", -1)),
      resultParamId(ModelActions::ReadAttributeText(attributes, "result_param_id")),
      title(ModelActions::ReadAttributeText(attributes, "title")),
      message(ModelActions::ReadAttributeText(attributes, "message"))
{
    // Labels must be numbered without a gap: with "button0" and "button2" but no "button1", the
    // count stays 1 and "button2" is ignored. An empty label still counts as a button, since the
    // test is for null.
    for (; buttonCount < kMaxButtons; ++buttonCount)
    {
        const std::string name = "button" + std::to_string(buttonCount);
        const char* const label = attributes.GetValue(name.c_str());
        if (label == nullptr)
            break;
        buttonLabels[buttonCount] = label;
        buttonActionIds[buttonCount] =
            ModelActions::ReadAttributeText(attributes, (name + "_action_id").c_str());
    }
}

bool CShowMessageBoxAction::Bind(IAppModelConnect* connector)
{
    // Clearing first keeps pointers from an earlier model from surviving for buttons whose id is
    // empty.
    Unbind();
    bool isBound = true;
    for (int i = 0; i < buttonCount; ++i)
    {
        // A button without an action id is valid: its pointer stays null, the bind result is
        // unaffected, and Execute just skips the action.
        if (buttonActionIds[i].IsEmpty())
            continue;
        buttonActions[i] = FindConnectedObject<DataModel::Objects::IConstAction>(
            *connector, buttonActionIds[i].c_str(), GetLog(), "action");
        // A miss does not end the loop, so the remaining actions and the result parameter are
        // still looked up. What was found stays set even when the method returns false, and
        // Execute copes with the null ones.
        isBound = isBound && buttonActions[i] != nullptr;
    }
    if (!resultParamId.IsEmpty())
    {
        resultParam =
            FindParamObject(*connector, resultParamId.c_str(), GetLog(), "writable parameter");
        isBound = isBound && resultParam != nullptr;
    }
    return isBound;
}

void CShowMessageBoxAction::Unbind()
{
    for (DataModel::Objects::IConstAction*& action : buttonActions)
        action = nullptr;
    resultParam = nullptr;
}

void CShowMessageBoxAction::Execute()
{
    GUI::CChoiceBoxRequest request;
    request.message = message.c_str();
    request.title = title.c_str();
    for (int i = 0; i < buttonCount; ++i)
        request.buttons[i] = buttonLabels[i].c_str();
    request.buttonCount = buttonCount;
    request.icon = style;
    request.closeAfterSeconds = timeoutSeconds;
    int answer = GUI::ShowChoiceBox(request);
    // A negative answer stands for no button chosen and is replaced by the configured one. With
    // "close_button" set to "button1", it becomes 1, which is written and runs the second button's
    // action; without that attribute it stays -1.
    if (answer < 0)
        answer = closeButton;
    // Written before the action runs, so that an action reading this parameter finds the new
    // answer. A -1 is written too.
    if (resultParam != nullptr)
        ModelActions::SetCaptured(*resultParam, answer);
    // The range test must come first, as it guards the array access: -1, or a close button of 3 in
    // a box with two buttons, runs nothing.
    if (answer >= 0 && answer < buttonCount && buttonActions[answer] != nullptr)
        buttonActions[answer]->Execute();
}

} // namespace Mirren::AppEngine::GUIActions
