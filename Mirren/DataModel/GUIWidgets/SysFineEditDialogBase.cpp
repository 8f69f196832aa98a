// The fine-edit dialogs' window: its box, its size and its closing.
#include "Mirren/DataModel/GUIWidgets/SysFineEditDialogBase.h"

#include "Mirren/GUI/DpiSupport.h"
#include "Mirren/GUI/Widgets/TextEditBoxBase.h"
#include "Mirren/System/ThreadInvoker.h"

#include "Platform/Metrics.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowTree.h"

#include <algorithm>
#include <vector>

namespace Mirren::DataModel::GUIWidgets
{

namespace
{
// The dialogs whose box is open, on the GUI thread.
std::vector<CSysFineEditDialogBase*>& GetOpenDialogs()
{
    static std::vector<CSysFineEditDialogBase*> dialogs;
    return dialogs;
}

// Does nothing when the dialog is not in the list, so CloseEditBox and the destructor can both
// call it for the same dialog.
void ForgetOpenDialog(CSysFineEditDialogBase* dialog)
{
    auto& dialogs = GetOpenDialogs();
    dialogs.erase(std::remove(dialogs.begin(), dialogs.end(), dialog), dialogs.end());
}
} // namespace

void CSysFineEditDialogBase::CloseDialogsAnchoredIn(Platform::WindowHandle window)
{
    if (window == Platform::kNoWindow)
        return;
    // Walks a copy: Destroy leads to the dialog's OnDestroy, which ends in CloseEditBox and erases
    // the dialog from the list itself. Iterating over the original would be invalidated by that
    // erase.
    const std::vector<CSysFineEditDialogBase*> open = GetOpenDialogs();
    for (CSysFineEditDialogBase* const dialog : open)
    {
        const Platform::WindowHandle anchor = dialog->anchorWindow;
        const bool isInside = anchor != Platform::kNoWindow &&
                              (anchor == window || Platform::IsChild(window, anchor));
        if (isInside && dialog->GetNativeHandle() != Platform::kNoWindow)
            dialog->Destroy();
    }
}

CSysFineEditDialogBase::CSysFineEditDialogBase(GUI::Widgets::CTextEditBoxBase& box) : box(box)
{
    // Stays registered for the dialog's whole life, unlike the closing listeners, which
    // OpenEditBox attaches for each window and RemoveCloseListeners takes off.
    GetVisibilityEvents().AddListener(shownCommand);
}

CSysFineEditDialogBase::~CSysFineEditDialogBase()
{
    // The box is gone by now: DestroyWhileWhole has stopped watching it.
    GetFocusEvents().RemoveListener(focusLeaveCommand);
    GetVisibilityEvents().RemoveListener(shownCommand);
    ForgetOpenDialog(this);
}

void CSysFineEditDialogBase::DestroyWhileWhole()
{
    if (GetNativeHandle() != Platform::kNoWindow)
        Destroy();
    // Also runs when no window was open, so the box holds none of this object's commands once the
    // derived part, and the box with it, is destroyed.
    RemoveCloseListeners();
}

void CSysFineEditDialogBase::FocusEditBoxWhenShown()
{
    if (!IsVisible() || box.GetNativeHandle() == Platform::kNoWindow || box.HasFocus())
        return;
    // Dropped unrun when the window goes away first.
    auto* const focus = new Core::TCommand<CSysFineEditDialogBase>(this,
        &CSysFineEditDialogBase::FocusEditBoxNow);
    // A command that Post refuses still belongs to this method and is deleted here; after a
    // successful Post it must not be touched.
    if (!GetThreadInvoker().Post(focus, true))
        delete focus;
}

void CSysFineEditDialogBase::FocusEditBoxNow()
{
    // Tested again because this runs later than the check in FocusEditBoxWhenShown: the box may
    // have lost its window or taken the focus in between.
    if (box.GetNativeHandle() != Platform::kNoWindow && !box.HasFocus())
        box.SetFocus(true);
}

void CSysFineEditDialogBase::SetWidth(int width)
{
    box.SetSize({width, box.GetSize().height});
}

void CSysFineEditDialogBase::RemoveCloseListeners()
{
    box.GetFocusEvents().RemoveListener(boxFocusCommand);
    box.enterEvent.RemoveListener(closeCommand);
    box.escapeEvent.RemoveListener(closeCommand);
    GetFocusEvents().RemoveListener(focusLeaveCommand);
}

bool CSysFineEditDialogBase::OpenEditBox(const GUI::IWindowCreateEvent& event, const char* title)
{
    SetOptionFlag(true);
    windowEvents.OnCreate(event);
    // Clears registrations left from an earlier opening, so each listener is attached once per
    // window.
    RemoveCloseListeners();
    SetTitle(title);
    GUI::IWidget* const content = GetContentWidget();
    if (content == nullptr)
        return false;
    box.SetPosition({0, 0});
    // Escape takes the edit back and closes the dialog.
    box.SetCancelOnEscape(true);
    box.CreateInParent(content);
    FitToEditBox();
    box.SelectAll();
    box.SetFocus(true);
    // The listeners come after SetFocus, so focus changes made while the box is being built do not
    // run the closing handlers. The dialog joins the open list last, and a failed opening never
    // enters it.
    box.GetFocusEvents().AddListener(boxFocusCommand);
    box.enterEvent.AddListener(closeCommand);
    box.escapeEvent.AddListener(closeCommand);
    GetFocusEvents().AddListener(focusLeaveCommand);
    GetOpenDialogs().push_back(this);
    return true;
}

void CSysFineEditDialogBase::FitToEditBox()
{
    const Platform::WindowHandle window = GetNativeHandle();
    const Core::C2DSize boxSize = GUI::LogicalToPhysical(window, box.GetSize());
    Platform::CRect outer{0, 0, boxSize.width, boxSize.height};
    if (!GUI::AdjustRectForFrame(window, outer, 0))
        return;
    // A box narrower than its title widens to show all of it: the title names the field.
    const int titleWidth = Platform::GetWindowWidthForTitle(window);
    if (titleWidth > outer.GetWidth())
    {
        // For example, a box 100 wide in an outer width of 116 has a frame of 16; a title needing
        // 150 widens the box to 134 and the window to 150, all in physical pixels.
        const int frameWidth = outer.GetWidth() - boxSize.width;
        const Core::C2DSize wider =
            GUI::PhysicalToLogical(window, Core::C2DSize{titleWidth - frameWidth, boxSize.height});
        // The maximum keeps rounding in the conversion to logical pixels from making the box
        // narrower than it was.
        box.SetSize({std::max(wider.width, box.GetSize().width), box.GetSize().height});
        outer.right = outer.left + titleWidth;
    }
    Platform::SetWindowPos(window, Platform::kNoWindow, 0, 0, outer.GetWidth(), outer.GetHeight(),
        Platform::Swp::NoMove | Platform::Swp::NoZOrder | Platform::Swp::NoActivate);
}

void CSysFineEditDialogBase::CloseEditBox(const GUI::IEvent& event)
{
    // Leaving the list and detaching the listeners come before the base handler, so focus changes
    // during the teardown cannot ask for a second Destroy.
    ForgetOpenDialog(this);
    RemoveCloseListeners();
    windowEvents.OnDestroy(event);
}

void CSysFineEditDialogBase::CloseNow()
{
    Destroy();
}

void CSysFineEditDialogBase::CloseWhenBoxLosesFocus()
{
    if (!box.HasFocus())
        Destroy();
}

void CSysFineEditDialogBase::CloseWhenFocusLeaves()
{
    if (HasFocus() || box.HasFocus())
        return;
    // Destroy is posted so that the window does not go away inside its own focus notification. The
    // focus is not tested again when the command runs: once posted, the close goes ahead even if
    // the focus has come back.
    auto* const close =
        new Core::TCommand<GUI::ISystemObjectDestroy>(this, &GUI::ISystemObjectDestroy::Destroy);
    if (!GetThreadInvoker().Post(close, true))
        delete close;
}

} // namespace Mirren::DataModel::GUIWidgets
