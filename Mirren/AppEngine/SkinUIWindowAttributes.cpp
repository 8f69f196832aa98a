// The window attributes of skin elements: the controller that shows, hides and places a skin
// window, its values, the style flags of its frame, and the attributes of its content. Not RT:
// skin build time only.
#include "Mirren/AppEngine/SkinUIElementsHandler.h"
#include "Mirren/AppEngine/WindowContentAttributes.h"
#include "Mirren/AppEngine/WindowController.h"
#include "Mirren/AppEngine/WindowExposure.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/GUI/GenericWindow.h"
#include "Mirren/GUI/TopLevelWindowKinds.h"

#include <cstdint>

namespace Mirren::AppEngine
{

bool CSkinUIElementsHandler::ApplyWindowAttributes(
    GUI::IWindow& window, const Containers::IConstNamedAttributes& attributes)
{
    CWindowController* controller = nullptr;
    const bool isExposed =
        ExposeWindowValues(modelFactory, window, attributes, GetCurrentOpenList(), controller);
    // A worker model builds no windows of its own: what follows goes to the enclosing list.
    if (!modelFactory.IsWorkerModel())
        PushOpenList(&controller->GetOpenList());
    return isExposed;
}

bool CSkinUIElementsHandler::ApplyWindowFlags(GUI::CGenericWindow& window,
                                              const Containers::IConstNamedAttributes& attributes)
{
    namespace Option = GUI::GenericWindowOption;
    struct CFlagRule
    {
        std::uint32_t flag;
        const char* name;
        bool isOnByDefault;
    };
    static constexpr CFlagRule kRules[] = {
        {Option::kCloseButton, "enable_close", true},
        {Option::kMinimizeBox, "enable_minimize", true},
        {Option::kMaximizeBox, "enable_maximize", true},
        {Option::kNotPopup, "enable_titlebar", true},
        {Option::kSystemMenu, "enable_sys_menu", true},
        {Option::kResizableBorder, "enable_resize", false},
        {Option::kNoBorder, "borderless", false},
        {Option::kToolWindow, "floating", false},
    };
    std::uint32_t options = 0;
    for (const CFlagRule& rule : kRules)
    {
        const bool isOn =
            rule.isOnByDefault ? !attributes.IsFalse(rule.name) : attributes.IsTrue(rule.name);
        if (isOn)
            options |= rule.flag;
    }
    window.SetGenericOptions(options);
    return true;
}

void MakeWindowContentAttributes(Containers::CNamedAttributes& content,
                                 const Containers::IConstNamedAttributes& element)
{
    content.CopyFrom(element);
    if (const char* const id = element.GetValue("id"); id != nullptr && *id != 0)
    {
        Core::CCharString contentId(id);
        contentId.Append(".content");
        content.SetValue("id", contentId.c_str());
    }
    for (const char* name : {"display", "visible", "opacity", "h_position", "v_position"})
        content.RemoveValue(name);
    content.SetValue("mouse_sensitive", "true");
}

} // namespace Mirren::AppEngine
