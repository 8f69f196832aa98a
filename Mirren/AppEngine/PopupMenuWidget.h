// A skin's context menu: a popup menu that knows where it will be shown (the window, windowed
// widget or light widget its element sits in) and brackets each showing as a user gesture.
#pragma once

#include "Mirren/Core/Capture.h"
#include "Mirren/Core/Disconnect.h"
#include "Mirren/GUI/ChildCreate.h"
#include "Mirren/GUI/Menu.h"

namespace Mirren::GUI
{
class IObject;
} // namespace Mirren::GUI

namespace Mirren::AppEngine
{

// The open commands of the skin hand it its parent: at most one of the three is kept. GUI
// thread only.
class CPopupMenuWidget final : public virtual GUI::IChildCreate, public virtual Core::IDisconnect
{
public:
    CPopupMenuWidget() = default;
    CPopupMenuWidget(const CPopupMenuWidget&) = delete;
    CPopupMenuWidget& operator=(const CPopupMenuWidget&) = delete;
    ~CPopupMenuWidget() override = default;

    // Each keeps its parent and forgets the other two; true.
    bool CreateInWindow(GUI::IWindow* window) override;
    bool CreateInParent(GUI::IWidget* parent) override;
    bool CreateInHost(GUI::IWidgetBase* host) override;

    // Begins the gesture; with a parent that lives in a native window, shows the menu at the
    // mouse cursor and waits until it closes; ends the gesture. The chosen item's position in
    // its menu, -1 for none.
    int Popup();

    // The menu stops following the actions and sub-menus of its items, which may go first.
    void Disconnect() override;

    [[nodiscard]] GUI::CPopupMenu& GetMenu() noexcept { return menu; }
    [[nodiscard]] Core::CCapture& GetCapture() noexcept { return capture; }
    // The parent kept, null for none.
    [[nodiscard]] GUI::IObject* GetParentObject() const noexcept;

private:
    GUI::CPopupMenu menu;
    Core::CCapture capture;
    GUI::IWindow* parentWindow = nullptr;
    GUI::IWidget* parentWidget = nullptr;
    GUI::IWidgetBase* parentLightWidget = nullptr;
};

} // namespace Mirren::AppEngine
