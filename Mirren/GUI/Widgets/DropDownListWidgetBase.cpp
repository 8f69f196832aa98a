// The drop-down list's creation, items, visibility and notifications.
#include "Mirren/GUI/Widgets/DropDownListWidgetBase.h"

#include "Mirren/GUI/Events.h"

#include "Platform/Controls.h"
#include "Platform/GdiFlags.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/Paint.h"
#include "Platform/Styles.h"
#include "Platform/Types.h"

namespace Mirren::GUI::Widgets
{

namespace DropDownListDetail
{
// Has the same value as the constant used for the buttons; both must match the offset at which the
// parent sends commands back.
constexpr std::uint32_t kReflectedCommand = 0xBC00 + Platform::Msg::Command;
constexpr int kDefaultWidth = 75;
constexpr int kDefaultHeight = 23;
} // namespace DropDownListDetail

CDropDownListWidgetBase::CDropDownListWidgetBase()
{
    CWidget::SetSize({DropDownListDetail::kDefaultWidth, DropDownListDetail::kDefaultHeight});
}

bool CDropDownListWidgetBase::CreateInParent(IWidget* parent)
{
    Platform::InitCommonControls();
    CreateControl(Platform::ExStyle::ClientEdge, "ComboBox", nullptr,
        Platform::Style::Child | Platform::Style::VScroll | Platform::Style::TabStop |
            Platform::Cbs::DropDownList,
        parent);
    if (window == Platform::kNoWindow)
        return false;
    // SetVisible(false) before creation could only store the flag, so drawing is switched off
    // here, once there is a control to tell.
    if (!IsVisible())
        Platform::SendMessage(window, Platform::Msg::SetRedraw, 0, 0);
    font.ApplyToWindow(window);
    return true;
}

void CDropDownListWidgetBase::HandleMessage(INativeEvent& event)
{
    // Each case ends in a break, so the base sees every message, after the font has been renewed
    // or the handler told. The buttons' shared handler instead calls the base itself.
    switch (event.GetMessageId())
    {
    case Platform::Msg::DpiChanged:
    case Platform::Msg::DpiChangedAfterParent:
        font.ApplyToWindow(window);
        break;
    case DropDownListDetail::kReflectedCommand:
        // The notification code is the high word of wParam; the low word, the control's
        // identifier, is shifted out.
        switch ((static_cast<std::uint64_t>(event.GetWParam()) >> 16) & 0xFFFFu)
        {
        case Platform::Cbn::SelChange:
            // The control has already updated its selection when it sends this, so the index read
            // back is the new one.
            GetEventsHandler().OnSelectionChanged(GetSelectedIndex());
            break;
        case Platform::Cbn::SelEndOk:
            GetEventsHandler().OnSelectionAccepted();
            break;
        case Platform::Cbn::SelEndCancel:
            GetEventsHandler().OnSelectionCancelled();
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
    CWidget::HandleMessage(event);
}

void CDropDownListWidgetBase::SetVisible(bool visible)
{
    if (window != Platform::kNoWindow)
    {
        // Redraw must be on before the repaint is requested, or the control would still draw
        // nothing. The explicit repaint makes up for whatever changed while drawing was off; frame
        // and children are included because they missed it too.
        Platform::SendMessage(window, Platform::Msg::SetRedraw, visible ? 1 : 0, 0);
        if (visible)
            Platform::RedrawWindow(window, nullptr, Platform::GdiHandle{},
                Platform::Rdw::Frame | Platform::Rdw::AllChildren | Platform::Rdw::Erase |
                    Platform::Rdw::Invalidate);
    }
    CWidget::SetVisible(visible);
}

int CDropDownListWidgetBase::AddItem(const char* utf8Text)
{
    // Null adds an item with empty text. The result can be negative, so check it before using it
    // as an index.
    return static_cast<int>(Platform::SendMessage(window, Platform::Cb::AddString, 0,
        reinterpret_cast<Platform::LParam>(utf8Text != nullptr ? utf8Text : "")));
}

int CDropDownListWidgetBase::GetItemCount()
{
    return static_cast<int>(Platform::SendMessage(window, Platform::Cb::GetCount, 0, 0));
}

int CDropDownListWidgetBase::GetSelectedIndex()
{
    return static_cast<int>(Platform::SendMessage(window, Platform::Cb::GetCurSel, 0, 0));
}

void CDropDownListWidgetBase::ReserveItems(int count, int bytes)
{
    // Only preallocates memory for count more items with bytes of text in total; the item count
    // stays the same.
    Platform::SendMessage(window, Platform::Cb::InitStorage, static_cast<Platform::WParam>(count),
        static_cast<Platform::LParam>(bytes));
}

void CDropDownListWidgetBase::ClearItems()
{
    // Removes the selection along with the items, so GetSelectedIndex gives -1 afterwards.
    Platform::SendMessage(window, Platform::Cb::ResetContent, 0, 0);
    CWidget::InvalidateAll();
}

void CDropDownListWidgetBase::SetSelectedIndex(int index)
{
    // An index of -1 clears the selection, as does one past the last item. The control sends no
    // selection change for this message, so OnSelectionChanged isn't called.
    Platform::SendMessage(window, Platform::Cb::SetCurSel, static_cast<Platform::WParam>(index), 0);
    CWidget::InvalidateAll();
}

void CDropDownListWidgetBase::SetFont(const Graphics::IFont* newFont)
{
    font.SetFont(newFont, window);
}

Graphics::IFont* CDropDownListWidgetBase::GetFont()
{
    return font.GetFont(window);
}

} // namespace Mirren::GUI::Widgets
