// The small frame window in which the user edits one model string in a system edit box: the
// whole time its window is open is one gesture on the string; Enter, or the focus leaving the box
// or the window, closes it.
#pragma once

#include "Mirren/DataModel/GUIWidgets/GUISysStringEditBox.h"
#include "Mirren/DataModel/GUIWidgets/SysFineEditDialogBase.h"

namespace Mirren::DataModel::GUIWidgets
{

// Deleting it while its window is open ends the gesture first. The string is not owned and must
// outlive the dialog. GUI thread only.
class CGUISysStringFineEditDialog final : public CSysFineEditDialogBase
{
public:
    // string may be null: the box then edits nothing.
    explicit CGUISysStringFineEditDialog(Controls::String* string);
    ~CGUISysStringFineEditDialog() override;

    [[nodiscard]] CGUISysStringEditBox& GetEditBox() { return editBox; }

    // Begins the gesture, titles the window with the string's name and builds the box in the
    // window's content, focused, its text selected. False without a content widget.
    bool OnCreate(const GUI::IWindowCreateEvent& event) override;
    // Ends the gesture.
    void OnDestroy(const GUI::IEvent& event) override;

private:
    CGUISysStringEditBox editBox;
    Controls::String* string;
    bool isGestureOpen = false;
};

} // namespace Mirren::DataModel::GUIWidgets
