// The string fine-edit dialog: its gesture and its title.
#include "Mirren/DataModel/GUIWidgets/GUISysStringFineEditDialog.h"

#include "Mirren/DataModel/StringInfo.h"

namespace Mirren::DataModel::GUIWidgets
{

namespace StringFineEditDetail
{
constexpr int kEditBoxWidth = 110;
} // namespace StringFineEditDetail

CGUISysStringFineEditDialog::CGUISysStringFineEditDialog(Controls::String* editedString)
    : CSysFineEditDialogBase(editBox), editBox(editedString), string(editedString)
{
    SetWidth(StringFineEditDetail::kEditBoxWidth);
}

CGUISysStringFineEditDialog::~CGUISysStringFineEditDialog()
{
    // Runs while this class is still whole, so that OnDestroy can end an open gesture with the
    // string and flag intact.
    DestroyWhileWhole();
}

bool CGUISysStringFineEditDialog::OnCreate(const GUI::IWindowCreateEvent& event)
{
    // The flag keeps begin and end paired: a second call opens no second gesture, and a null
    // string opens none.
    if (string != nullptr && !isGestureOpen)
    {
        string->BeginCapture();
        isGestureOpen = true;
    }
    return OpenEditBox(event, editBox.GetStringControl().GetInfo().GetName());
}

void CGUISysStringFineEditDialog::OnDestroy(const GUI::IEvent& event)
{
    if (string != nullptr && isGestureOpen)
    {
        // Cleared before EndCapture, so a call that comes back here during it cannot end the
        // gesture twice.
        isGestureOpen = false;
        string->EndCapture();
    }
    CloseEditBox(event);
}

} // namespace Mirren::DataModel::GUIWidgets
