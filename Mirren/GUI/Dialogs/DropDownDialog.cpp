// The drop-down dialog: its entries, its content laid out by widget cells, its buttons and its
// modal run.
#include "Mirren/GUI/Dialogs/DropDownDialog.h"

#include "Mirren/GUI/DpiSupport.h"
#include "Mirren/GUI/NativeWindowFunctions.h"
#include "Mirren/GUI/TopLevelWindowKinds.h"
#include "Mirren/GUI/WidgetLayoutCell.h"
#include "Mirren/GUI/WindowGeometry.h"
#include "Mirren/Layout/GroupLayoutCell.h"
#include "Mirren/Layout/LayoutOptions.h"

#include "Platform/DeviceContext.h"
#include "Platform/GdiFlags.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/Text.h"

#include <algorithm>
#include <cstring>

namespace Mirren::GUI::Dialogs
{

namespace DropDownDialogDetail
{
// The window's margins around the content, and the gap between its rows.
constexpr std::int32_t kHMargin = 20;
constexpr std::int32_t kVMargin = 10;
constexpr std::int32_t kRowSpacing = 5;
// Between "Ok" and "Cancel".
constexpr std::int32_t kButtonSpacing = 10;
// What the closed list shows besides its text: the edge, the text margins and the arrow.
constexpr std::int32_t kListChromeWidth = 30;

// The width (physical pixels) of the widest text in the list's font.
int MeasureWidestEntry(Platform::WindowHandle list, const std::vector<Core::CCharString>& texts)
{
    const Platform::DcHandle dc = Platform::GetDC(list);
    if (dc == Platform::DcHandle{})
        return 0;
    const auto font =
        static_cast<Platform::GdiHandle>(Platform::SendMessage(list, Platform::Msg::GetFont, 0, 0));
    const Platform::GdiHandle previous =
        font != Platform::kNoGdiObject ? Platform::SelectObject(dc, font) : Platform::kNoGdiObject;
    int widest = 0;
    for (const Core::CCharString& text : texts)
    {
        Platform::CRect rect{};
        Platform::DrawText(dc, text.c_str(), -1, rect,
            Platform::Dt::CalcRect | Platform::Dt::SingleLine | Platform::Dt::NoPrefix);
        widest = std::max(widest, rect.GetWidth());
    }
    if (previous != Platform::kNoGdiObject)
        Platform::SelectObject(dc, previous);
    Platform::ReleaseDC(list, dc);
    return widest;
}

// An empty group of no size and no margins.
Layout::CGroupLayoutCell* MakeEmptyGroup(std::int32_t spacing, Layout::ELayoutType layoutType)
{
    return new Layout::CGroupLayoutCell(0, 0, 0, 0, spacing, layoutType);
}

Layout::ILayoutCell* MakeWidgetCell(IWidget& widget)
{
    return new CWidgetLayoutCell(&widget, 0, 0, 0, Layout::kHorizontal);
}
} // namespace DropDownDialogDetail

// The text line is transparent: the dialog's own background shows behind its text.
CDropDownDialog::CDropDownDialog()
    : CWidgetEventsTarget(CWindow::GetWidgetEventsTarget()), label(true, true),
      labelHost(&label, 0)
{
    GetDefaultButtonManager().RegisterButton(&okButton);
    GetDefaultButtonManager().RegisterButton(&cancelButton);
    SetCloseOnEscape(true);
}

CDropDownDialog::~CDropDownDialog()
{
    if (IsCreated())
        Destroy();
    if (okHandler != nullptr)
        okButton.GetClickedEvent().RemoveListener(*okHandler);
    if (cancelHandler != nullptr)
        cancelButton.GetClickedEvent().RemoveListener(*cancelHandler);
}

void CDropDownDialog::SetLabel(const char* text)
{
    label.GetText().SetValue(text != nullptr ? text : "");
}

void CDropDownDialog::AddItem(const char* text)
{
    items.emplace_back(text != nullptr ? text : "");
    if (text != nullptr)
        maxItemLength = std::max(maxItemLength, static_cast<std::int32_t>(std::strlen(text)));
    ++itemCount;
}

bool CDropDownDialog::RunModal(int* selectionOut)
{
    // A run that does not end with a button reports no choice, whatever an earlier run ended
    // with.
    selection = -1;
    confirmed = false;
    CWindowBase::RunModal(true);
    if (selectionOut != nullptr)
        *selectionOut = selection;
    return confirmed;
}

bool CDropDownDialog::Create(Platform::WindowHandle owner)
{
    if (!CreateNativeWindow(owner, GetDialogWindowKind(0)))
        return false;
    if (IWidget* const content = GetContentWidget())
        BuildContent(*content);
    return true;
}

void CDropDownDialog::BuildContent(IWidget& content)
{
    list.CreateInParent(&content);
    list.ReserveItems(itemCount, maxItemLength);
    for (const Core::CCharString& item : items)
        list.AddItem(item.c_str());
    list.SetSelectedIndex(0);

    labelHost.CreateInParent(&content);
    okButton.CreateInParent(&content);
    okButton.SetText("Ok");
    cancelButton.CreateInParent(&content);
    cancelButton.SetText("Cancel");
    GetDefaultButtonManager().SetDefaultButton(&okButton);

    LayOut();
    CenterWindow(*this);

    if (okHandler == nullptr)
    {
        okHandler = std::make_unique<Core::TCommand<CDropDownDialog>>(this,
            &CDropDownDialog::OnOk);
        cancelHandler = std::make_unique<Core::TCommand<CDropDownDialog>>(this,
            &CDropDownDialog::OnCancel);
        okButton.GetClickedEvent().AddListener(*okHandler);
        cancelButton.GetClickedEvent().AddListener(*cancelHandler);
    }
    list.SetFocus(true);
}

// The tree only places and sizes the widgets once: it is not kept, so nothing follows later size
// changes. Its root is measured as the client area, which then takes its size: the frame stays
// out of the layout, so that the full-width list and the buttons on the right end inside it.
void CDropDownDialog::LayOut()
{
    using namespace DropDownDialogDetail;
    Layout::CGroupLayoutCell root(0, 0, kHMargin, kVMargin, kRowSpacing, Layout::kVertical);
    root.AddCell(MakeWidgetCell(labelHost), Layout::CLayoutOptions(), 1);
    Layout::CLayoutOptions fullWidth;
    fullWidth.SetWidthFraction(1.0F);
    Layout::ILayoutCell* const listCell = MakeWidgetCell(list);
    // A list taking the inner width would not widen the window by itself: its entries set its
    // least width.
    const Core::C2DSize widest = PhysicalToLogical(list.GetNativeHandle(),
        Core::C2DSize(MeasureWidestEntry(list.GetNativeHandle(), items), 0));
    listCell->SetMinSize({std::max(list.GetSize().width, widest.width + kListChromeWidth), -1});
    root.AddCell(listCell, fullWidth, 1);
    // One more gap above the buttons.
    root.AddCell(MakeEmptyGroup(0, Layout::kVertical), Layout::CLayoutOptions(), 1);
    Layout::CGroupLayoutCell* const buttons = MakeEmptyGroup(kButtonSpacing, Layout::kHorizontal);
    buttons->AddCell(MakeWidgetCell(okButton), Layout::CLayoutOptions(), 1);
    buttons->AddCell(MakeWidgetCell(cancelButton), Layout::CLayoutOptions(), 1);
    Layout::CLayoutOptions right;
    right.SetHAlign(Core::Align::kRight);
    right.SetVAlign(Core::Align::kVCenter);
    root.AddCell(buttons, right, 1);
    root.PlaceAt({0.0, 0.0});
    SetClientSize(GetNativeHandle(), root.GetSize());
}

void CDropDownDialog::OnOk()
{
    End(true);
}

void CDropDownDialog::OnCancel()
{
    End(false);
}

void CDropDownDialog::End(bool isConfirmed)
{
    confirmed = isConfirmed;
    selection = list.GetSelectedIndex();
    Destroy();
}

} // namespace Mirren::GUI::Dialogs
