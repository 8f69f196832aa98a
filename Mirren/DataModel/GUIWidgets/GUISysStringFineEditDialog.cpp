// The string fine-edit dialog: its gesture, its content and its closing.
#include "Mirren/DataModel/GUIWidgets/GUISysStringFineEditDialog.h"

#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/GUI/DpiSupport.h"
#include "Mirren/System/ThreadInvoker.h"

#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowTree.h"

namespace Mirren::DataModel::GUIWidgets
{

namespace StringFineEditDetail
{
constexpr int kEditBoxWidth = 110;
} // namespace StringFineEditDetail

CGUISysStringFineEditDialog::CGUISysStringFineEditDialog(Controls::String* editedString)
    : editBox(editedString), string(editedString)
{
    SetWidth(StringFineEditDetail::kEditBoxWidth);
    GetVisibilityEvents().AddListener(shownCommand);
}

CGUISysStringFineEditDialog::~CGUISysStringFineEditDialog()
{
    // Destroyed here, not by the base, so that the gesture ends while the dialog is whole.
    if (GetNativeHandle() != Platform::kNoWindow)
        Destroy();
    RemoveCloseListeners();
    GetVisibilityEvents().RemoveListener(shownCommand);
}

void CGUISysStringFineEditDialog::FocusEditBoxWhenShown()
{
    if (!IsVisible() || editBox.GetNativeHandle() == Platform::kNoWindow || editBox.HasFocus())
        return;
    // Dropped unrun when the window goes away first.
    auto* const focus = new Core::TCommand<CGUISysStringFineEditDialog>(this,
        &CGUISysStringFineEditDialog::FocusEditBoxNow);
    if (!GetThreadInvoker().Post(focus, true))
        delete focus;
}

void CGUISysStringFineEditDialog::FocusEditBoxNow()
{
    if (editBox.GetNativeHandle() != Platform::kNoWindow && !editBox.HasFocus())
        editBox.SetFocus(true);
}

void CGUISysStringFineEditDialog::SetWidth(int width)
{
    editBox.SetSize({width, editBox.GetSize().height});
}

void CGUISysStringFineEditDialog::RemoveCloseListeners()
{
    editBox.GetFocusEvents().RemoveListener(boxFocusCommand);
    editBox.enterEvent.RemoveListener(closeCommand);
    GetFocusEvents().RemoveListener(focusLeaveCommand);
}

bool CGUISysStringFineEditDialog::OnCreate(const GUI::IWindowCreateEvent& event)
{
    if (string != nullptr && !isGestureOpen)
    {
        string->BeginCapture();
        isGestureOpen = true;
    }
    SetOptionFlag(true);
    windowEvents.OnCreate(event);
    RemoveCloseListeners();
    SetTitle(editBox.GetStringControl().GetInfo().GetName());
    GUI::IWidget* const content = GetContentWidget();
    if (content == nullptr)
        return false;
    editBox.SetPosition({0, 0});
    editBox.CreateInParent(content);
    FitToEditBox();
    editBox.SelectAll();
    editBox.SetFocus(true);
    editBox.GetFocusEvents().AddListener(boxFocusCommand);
    editBox.enterEvent.AddListener(closeCommand);
    GetFocusEvents().AddListener(focusLeaveCommand);
    return true;
}

void CGUISysStringFineEditDialog::FitToEditBox()
{
    const Platform::WindowHandle window = GetNativeHandle();
    const Core::C2DSize boxSize = GUI::LogicalToPhysical(window, editBox.GetSize());
    Platform::CRect outer{0, 0, boxSize.width, boxSize.height};
    if (!GUI::AdjustRectForFrame(window, outer, 0))
        return;
    Platform::SetWindowPos(window, Platform::kNoWindow, 0, 0, outer.GetWidth(), outer.GetHeight(),
        Platform::Swp::NoMove | Platform::Swp::NoZOrder | Platform::Swp::NoActivate);
}

void CGUISysStringFineEditDialog::OnDestroy(const GUI::IEvent& event)
{
    RemoveCloseListeners();
    if (string != nullptr && isGestureOpen)
    {
        isGestureOpen = false;
        string->EndCapture();
    }
    windowEvents.OnDestroy(event);
}

void CGUISysStringFineEditDialog::CloseNow()
{
    Destroy();
}

void CGUISysStringFineEditDialog::CloseWhenBoxLosesFocus()
{
    if (!editBox.HasFocus())
        Destroy();
}

void CGUISysStringFineEditDialog::CloseWhenFocusLeaves()
{
    if (HasFocus() || editBox.HasFocus())
        return;
    auto* const close =
        new Core::TCommand<GUI::ISystemObjectDestroy>(this, &GUI::ISystemObjectDestroy::Destroy);
    if (!GetThreadInvoker().Post(close, true))
        delete close;
}

} // namespace Mirren::DataModel::GUIWidgets
