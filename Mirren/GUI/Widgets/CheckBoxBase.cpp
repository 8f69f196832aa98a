// The check box's creation, its mark and its clicks.
#include "Mirren/GUI/Widgets/CheckBoxBase.h"

#include "Mirren/GUI/Events.h"

#include "Platform/Controls.h"
#include "Platform/MessageQueue.h"
#include "Platform/Types.h"

namespace Mirren::GUI::Widgets
{

namespace CheckBoxDetail
{
constexpr int kDefaultSize = 13;
} // namespace CheckBoxDetail

CCheckBoxBase::CCheckBoxBase()
{
    CWidget::SetSize({CheckBoxDetail::kDefaultSize, CheckBoxDetail::kDefaultSize});
}

bool CCheckBoxBase::CreateInParent(IWidget* parent)
{
    Platform::InitCommonControls();
    CreateButtonControl(Platform::Bs::AutoCheckBox, parent);
    // SetPushLike without a window only stores the flag, so the look is applied here; false clears
    // the bit.
    ChangeStyle(Platform::Bs::PushLike, flag);
    InvalidateAll();
    return window != Platform::kNoWindow;
}

bool CCheckBoxBase::IsChecked()
{
    if (window == Platform::kNoWindow)
        return false;
    // Only the checked state counts: an indeterminate mark would also give false.
    return Platform::SendMessage(window, Platform::Bm::GetCheck, 0, 0) == Platform::Bst::Checked;
}

void CCheckBoxBase::SetChecked(bool isChecked)
{
    if (window == Platform::kNoWindow)
        return;
    Platform::SendMessage(window, Platform::Bm::SetCheck,
        isChecked ? Platform::Bst::Checked : Platform::Bst::Unchecked, 0);
}

void CCheckBoxBase::SetPushLike(bool isPushLike)
{
    flag = isPushLike;
    ChangeStyle(Platform::Bs::PushLike, isPushLike);
    // The control keeps its picture until told to paint again.
    if (window != Platform::kNoWindow)
        InvalidateAll();
}

void CCheckBoxBase::HandleMessage(INativeEvent& event)
{
    // Paint and DPI messages have already been through the base when this returns true; going on
    // would handle them twice.
    if (HandleSharedMessage(event))
        return;
    CWidget::HandleMessage(event);
    // An automatic check box toggles itself before it reports the click, so IsChecked already
    // gives the new state to the handler, which is told first, and to the event's listeners.
    if (ReflectedCommandCode(event) == static_cast<int>(Platform::Bn::Clicked))
    {
        IButtonEventsHandler* handler = GetEventsHandler();
        if (handler != nullptr)
            handler->OnClicked();
        clickedEvent.Notify();
    }
}

} // namespace Mirren::GUI::Widgets
