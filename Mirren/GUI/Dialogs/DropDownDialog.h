// A small modal window that asks the user to pick one entry of a list: a text line on top, a
// drop-down list below it and the buttons "Ok" and "Cancel" at the bottom right.
#pragma once

#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Command.h"
#include "Mirren/GUI/LightWidgetAdapter.h"
#include "Mirren/GUI/LightWidgets/TextLightWidget.h"
#include "Mirren/GUI/TopLevelWindow.h"
#include "Mirren/GUI/WidgetEventsForwarder.h"
#include "Mirren/GUI/Widgets/DropDownList.h"
#include "Mirren/GUI/Widgets/PushButton.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Mirren::GUI::Dialogs
{

// The caller sets the title (SetTitle), the text line and the entries, creates the native window
// (CreateInWindow with an owner, or CreateInParent), then runs the dialog and reads the result.
// The entries are UTF-8 and shown as they are. The window's thread only.
class CDropDownDialog final : public CWindow, public CWidgetEventsTarget
{
public:
    // Closes on Escape; both buttons follow the window's default button.
    CDropDownDialog();
    CDropDownDialog(const CDropDownDialog&) = delete;
    CDropDownDialog& operator=(const CDropDownDialog&) = delete;
    // Takes the native window down while the widgets in it are still whole.
    ~CDropDownDialog() override;

    // The text line above the list.
    void SetLabel(const char* text);
    // Appends a copy of the text; null adds an empty entry.
    void AddItem(const char* text);
    // Runs the modal loop with the owner disabled until "Ok", "Cancel", Escape or the close box
    // ends it. Returns true only when "Ok" ended this run; *selectionOut (when not null) gets the
    // entry selected at that moment, or -1 (no entries, Escape, the close box, no window). A
    // negative index is no choice.
    bool RunModal(int* selectionOut);
    using CWindowBase::RunModal;

    // Makes the native window of the dialog class and builds the content in it; false, with no
    // content, when no native window was made.
    bool Create(Platform::WindowHandle owner) override;
    [[nodiscard]] IWidgetEventsTarget& GetWidgetEventsTarget() override { return *this; }

private:
    // Creates the list with the entries, the text line and the buttons in the new window, lays
    // them out (which sizes the window), centres the window and focuses the list.
    void BuildContent(IWidget& content);
    // Lays the content out and gives the client area its size.
    void LayOut();
    void OnOk();
    void OnCancel();
    // Takes the result from the list and destroys the window, which ends the modal loop.
    void End(bool isConfirmed);

    LightWidgets::CTextLightWidget label;
    CLightWidgetAdapter labelHost;
    Widgets::CDropDownList list;
    Widgets::CButton okButton;
    Widgets::CButton cancelButton;
    bool confirmed = false;
    std::vector<Core::CCharString> items;
    std::int32_t itemCount = 0;
    // In bytes.
    std::int32_t maxItemLength = 0;
    std::int32_t selection = -1;
    // Made and registered on the buttons at the first creation.
    std::unique_ptr<Core::TCommand<CDropDownDialog>> okHandler;
    std::unique_ptr<Core::TCommand<CDropDownDialog>> cancelHandler;
};

} // namespace Mirren::GUI::Dialogs
