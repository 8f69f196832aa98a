// The "SysTabControl32" class: a row of tabs with texts and images along the top; a click on
// another tab asks the parent through Msg::Notify (Tcn::SelChanging, which may refuse) and then
// tells it (Tcn::SelChange).
#include "Platform/ControlSupport.h"

#include "Platform/Brush.h"
#include "Platform/Controls.h"
#include "Platform/DefaultProcedure.h"
#include "Platform/DeviceContext.h"
#include "Platform/Drawing.h"
#include "Platform/Focus.h"
#include "Platform/Font.h"
#include "Platform/GdiFlags.h"
#include "Platform/ImageList.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/Paint.h"
#include "Platform/Styles.h"
#include "Platform/Text.h"
#include "Platform/Window.h"
#include "Platform/WindowTree.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Platform
{

namespace
{

// Keeps a row of tabs with one selected and paints them above a framed body. No rectangles are
// stored: LayOut measures the tabs anew for each paint and each click, so drawing and hit testing
// share one geometry. A click goes through TabAt to ClickTab, which asks the parent, changes the
// selection and then tells the parent; Tcm::SetCurSel changes it without notifying. The selection
// is -1 exactly while there are no tabs and otherwise a valid index, which each handler that
// changes the tabs or the selection must preserve.
constexpr int kTabPadding = 6;
constexpr int kImageSide = 16;
constexpr int kImageGap = 3;
// Tabs beyond this are refused, so that a caller cannot grow the row without bound.
constexpr std::size_t kMaxTabs = 4096;

// The image is an index into the control's image list; a negative one means the tab has none.
struct CTab
{
    std::string text;
    int image = -1;
};

struct CTabState : CControlState
{
    std::vector<CTab> tabs;
    int selection = -1;
    ImageListHandle images = kNoImageList;
};

int Count(const CTabState& state)
{
    return static_cast<int>(state.tabs.size());
}

int RowHeight(WindowHandle control)
{
    const DcHandle dc = GetDC(control);
    const GdiHandle former = SelectObject(dc, GetControlFont(control));
    CTextMetrics metrics;
    GetTextMetrics(dc, metrics);
    SelectObject(dc, former);
    ReleaseDC(control, dc);
    // Three pixels of room above and below the taller of image and font: a font 13 high gives 16 +
    // 6 = 22, one 20 high gives 26.
    return std::max(kImageSide, metrics.height) + 2 * 3;
}

// The rectangles of the tabs, left to right.
std::vector<CRect> LayOut(WindowHandle control, const CTabState& state)
{
    std::vector<CRect> rects;
    const DcHandle dc = GetDC(control);
    const GdiHandle former = SelectObject(dc, GetControlFont(control));
    const int height = RowHeight(control);
    // The margin of 2 at the left and top leaves room for Paint to raise the selected tab by 2
    // pixels.
    int left = 2;
    for (const CTab& tab : state.tabs)
    {
        CRect measured{0, 0, 0, 0};
        DrawText(dc, tab.text.c_str(), -1, measured, Dt::SingleLine | Dt::CalcRect);
        int width = measured.GetWidth() + 2 * kTabPadding;
        // Paint reserves image space under the same condition; the two must stay alike or texts
        // would not fit their tabs. A text 30 wide takes 30 + 12 = 42, or 61 with an image, so a
        // first tab with an image spans 2 to 63 and the next starts at 63.
        if (tab.image >= 0 && state.images != kNoImageList)
            width += kImageSide + kImageGap;
        rects.push_back({left, 2, left + width, 2 + height});
        left += width;
    }
    SelectObject(dc, former);
    ReleaseDC(control, dc);
    return rects;
}

// Sends the parent a notification and returns its answer. The header lives on this stack frame,
// which is enough because SendMessage returns only after the parent has handled it.
LResult Notify(WindowHandle control, int code)
{
    CNotifyHeader header;
    header.from = control;
    header.id = static_cast<std::uintptr_t>(GetWindowLongPtr(control, Gwlp::Id));
    header.code = code;
    return SendMessage(GetParent(control), Msg::Notify, header.id,
        reinterpret_cast<LParam>(&header));
}

void ClickTab(WindowHandle control, CTabState& state, int index)
{
    SetFocus(control);
    // A click beside the tabs (-1) or on the selected one only takes the focus.
    if (index < 0 || index == state.selection)
        return;
    if (Notify(control, Tcn::SelChanging) != 0)
        return;
    // The parent's handler may have destroyed the control or removed tabs while it was asked, so
    // the state is looked up again and the index checked against the current count.
    CTabState* const current = FindControlStateOf<CTabState>(control);
    if (current == nullptr || index >= Count(*current))
        return;
    current->selection = index;
    InvalidateRect(control, nullptr, true);
    // Sent last, so that a parent asking for Tcm::GetCurSel in its handler already gets the new
    // tab.
    Notify(control, Tcn::SelChange);
}

int TabAt(WindowHandle control, const CTabState& state, LParam lParam)
{
    const std::vector<CRect> rects = LayOut(control, state);
    const int x = SignedLowWord(lParam);
    const int y = SignedHighWord(lParam);
    // The right edge is exclusive, so a shared edge belongs to the tab on its right. The top
    // reaches 2 pixels higher to take in the strip into which the selected tab is raised.
    for (std::size_t i = 0; i < rects.size(); ++i)
        if (x >= rects[i].left && x < rects[i].right && y >= rects[i].top - 2 &&
            y < rects[i].bottom)
            return static_cast<int>(i);
    return -1;
}

LResult InsertItem(WindowHandle control, CTabState& state, WParam wParam, LParam lParam)
{
    const auto* const item = reinterpret_cast<const CTabItem*>(lParam);
    if (item == nullptr || state.tabs.size() >= kMaxTabs)
        return -1;
    CTab tab;
    // The mask tells which fields the caller filled in; the others keep the defaults of CTab.
    if ((item->mask & Tcif::Text) != 0 && item->text != nullptr)
        tab.text = item->text;
    if ((item->mask & Tcif::Image) != 0)
        tab.image = item->image;
    // Limited to kMaxTabs before the cast, so that a huge wParam cannot turn negative, then to the
    // count, so that a position past the end appends. With 3 tabs a wParam of -1 becomes 4096 and
    // then 3.
    const int index = std::min(static_cast<int>(std::min<WParam>(wParam, kMaxTabs)), Count(state));
    state.tabs.insert(state.tabs.begin() + index, tab);
    // The first tab becomes the selected one. A later insertion at or before the selection moves
    // the index along with its tab: with 1 selected, inserting at 0 makes it 2.
    if (state.selection < 0)
        state.selection = 0;
    else if (index <= state.selection && Count(state) > 1)
        ++state.selection;
    InvalidateRect(control, nullptr, true);
    return index;
}

void Paint(WindowHandle control, const CTabState& state)
{
    CPaintStruct paint;
    const DcHandle dc = BeginPaint(control, paint);
    if (dc == kNoDc)
        return;
    CRect client;
    GetClientRect(control, client);
    // A system colour passed as a brush is its index plus one, so that index 0 is not taken for no
    // brush.
    FillRect(dc, client, SysColor::ButtonFace + 1);
    const std::vector<CRect> rects = LayOut(control, state);
    const int bodyTop = 2 + RowHeight(control);
    const ColorRef edge = GetSysColor(SysColor::ButtonShadow);
    // Starts one pixel above the body, on the bottom pixel row of the tabs, so the frame and the
    // tabs share one line.
    DrawOutline(dc, {client.left, bodyTop - 1, client.right, client.bottom}, edge);
    const bool isEnabled = IsWindowEnabled(control);
    SetTextColor(dc, GetSysColor(isEnabled ? SysColor::ButtonText : SysColor::GrayText));
    SetBkMode(dc, BackgroundMode::Transparent);
    const GdiHandle former = SelectObject(dc, GetControlFont(control));
    for (std::size_t i = 0; i < rects.size(); ++i)
    {
        const bool isSelected = static_cast<int>(i) == state.selection;
        CRect rect = rects[i];
        if (isSelected)
            rect.top -= 2;
        FillRect(dc, rect, (isSelected ? SysColor::Window : SysColor::ButtonFace) + 1);
        DrawOutline(dc, rect, edge);
        // Paints over the shared line between the tab's side edges, so the selected tab opens into
        // the body.
        if (isSelected)
            FillRect(dc, {rect.left + 1, rect.bottom - 1, rect.right - 1, rect.bottom},
                SysColor::Window + 1);
        CRect textRect{rect.left + kTabPadding, rect.top, rect.right, rect.bottom};
        const CTab& tab = state.tabs[i];
        if (tab.image >= 0 && state.images != kNoImageList)
        {
            ImageListDraw(state.images, tab.image, dc, textRect.left,
                rect.top + (rect.GetHeight() - kImageSide) / 2, 0);
            textRect.left += kImageSide + kImageGap;
        }
        DrawText(dc, tab.text.c_str(), -1, textRect, Dt::Left | Dt::VCenter | Dt::SingleLine);
        // The focus mark depends on the focus, which is why Msg::SetFocus and Msg::KillFocus
        // repaint.
        if (isSelected && GetFocus() == control)
            DrawFocusRectangle(dc, {rect.left + 2, rect.top + 2, rect.right - 2,
                rect.bottom - 2});
    }
    SelectObject(dc, former);
    EndPaint(control, paint);
}

} // namespace

LResult TabControlProcedure(WindowHandle window, MessageId id, WParam wParam, LParam lParam)
{
    LResult result = 0;
    CTabState* const state = EnterControl<CTabState>(window, id, wParam, lParam, result);
    if (state == nullptr)
        return result;
    switch (id)
    {
    case Msg::EraseBackground:
        return 1;
    case Msg::Paint:
        Paint(window, *state);
        return 0;
    case Msg::Enable:
    case Msg::SetFocus:
    case Msg::KillFocus:
        InvalidateRect(window, nullptr, true);
        return 0;
    case Msg::LButtonDown:
        ClickTab(window, *state, TabAt(window, *state, lParam));
        return 0;
    case Tcm::InsertItem:
        return InsertItem(window, *state, wParam, lParam);
    case Tcm::DeleteAllItems:
        state->tabs.clear();
        state->selection = -1;
        InvalidateRect(window, nullptr, true);
        return 1;
    case Tcm::GetItemCount:
        return Count(*state);
    case Tcm::GetCurSel:
        return state->selection;
    case Tcm::SetCurSel:
    {
        // Compared as a signed 64-bit value before narrowing, so -1 and oversized indexes are
        // refused rather than wrapped into range.
        const auto index = static_cast<std::int64_t>(wParam);
        if (index < 0 || index >= Count(*state))
            return -1;
        result = state->selection;
        state->selection = static_cast<int>(index);
        InvalidateRect(window, nullptr, true);
        return result;
    }
    case Tcm::SetImageList:
        result = static_cast<LResult>(state->images);
        // The next LayOut already counts the new list, so setting or removing one can change the
        // widths of tabs with images.
        state->images = ImageListHandle{static_cast<std::uintptr_t>(lParam)};
        InvalidateRect(window, nullptr, true);
        return result;
    default:
        return DefWindowProc(window, id, wParam, lParam);
    }
}

} // namespace Platform
