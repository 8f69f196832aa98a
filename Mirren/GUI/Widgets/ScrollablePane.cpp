// The scrollable pane: its content, its bars, and scrolling by keys, wheel and bar clicks.
#include "Mirren/GUI/Widgets/ScrollablePane.h"

#include "Mirren/Core/EventProvider.h"
#include "Mirren/GUI/DpiSupport.h"
#include "Mirren/GUI/Events.h"
#include "Mirren/GUI/NativeWindowFunctions.h"
#include "Mirren/GUI/WindowAttributes.h"

#include "Platform/Messages.h"
#include "Platform/Paint.h"
#include "Platform/ScrollBar.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"

#include <algorithm>

namespace Mirren::GUI::Widgets
{

namespace ScrollablePaneDetail
{
// The system's window background (GetSystemColor kinds 1 to 3).
constexpr int kWindowColorKind = 1;
} // namespace ScrollablePaneDetail

// The qualified calls fetch the base widget's own targets to chain to. The overrides in this class
// return mouseTarget and keyboardTarget themselves, so an unqualified call would link each target
// to itself.
CScrollablePane::CScrollablePane()
    : mouseTarget(*this, CWidget::GetMouseTarget()),
      keyboardTarget(*this, CWidget::GetKeyboardTarget()),
      background(GetSystemColor(ScrollablePaneDetail::kWindowColorKind), true),
      content(nullptr, false), contentSizeListener(this, &CScrollablePane::UpdateScrollRanges)
{
}

CScrollablePane::~CScrollablePane()
{
    // Must run before the members go: contentSizeListener is declared after content and is
    // therefore destroyed first, which would leave the content holding a registration for a dead
    // listener.
    SetContent(nullptr, false);
}

void CScrollablePane::SetContent(IWidget* newContent, bool takeOwnership)
{
    // The listener comes off before Reset, which may delete the old content. Setting the same
    // widget again removes and re-adds it, so it stays registered once.
    if (content.GetObject() != nullptr)
        content->GetSizeEvents().RemoveListener(contentSizeListener);
    content.Reset(newContent, takeOwnership);
    if (newContent != nullptr)
    {
        newContent->GetSizeEvents().AddListener(contentSizeListener);
        // Reparenting needs a window on both sides; otherwise the content is only stored, listened
        // to and positioned.
        if (newContent->GetNativeHandle() != Platform::kNoWindow && window != Platform::kNoWindow)
            newContent->SetParent(*this);
        newContent->SetPosition({0, 0});
    }
    // Attaching a widget need not raise a size event, so its present size is taken here.
    UpdateScrollRanges();
}

void CScrollablePane::ShowHorizontalScrollBar(bool show)
{
    Platform::ShowScrollBar(window, Platform::SbBar::Horizontal, show);
}

void CScrollablePane::ShowVerticalScrollBar(bool show)
{
    Platform::ShowScrollBar(window, Platform::SbBar::Vertical, show);
}

void CScrollablePane::ScrollHorizontally(int lines)
{
    if (lines == 0)
        return;
    const Platform::CScrollInfo before = ReadBar(Platform::SbBar::Horizontal);
    // With a line step of 10 and the bar at 30, -2 lines ask for position 10. Values outside the
    // range may be requested, as the bar clamps them.
    ScrollTo(Platform::SbBar::Horizontal, before, before.pos + lines * horizontalLineStep);
}

void CScrollablePane::ScrollVertically(int lines)
{
    if (lines == 0)
        return;
    const Platform::CScrollInfo before = ReadBar(Platform::SbBar::Vertical);
    ScrollTo(Platform::SbBar::Vertical, before, before.pos + lines * verticalLineStep);
}

void CScrollablePane::UpdateScrollRanges()
{
    const Core::C2DSize newSize =
        content.GetObject() != nullptr ? content->GetSize() : Core::C2DSize{};
    // Only the content's size is compared. A change of the pane's own size reaches SetScrollRanges
    // through the Size message instead.
    if (newSize.width == contentSize.width && newSize.height == contentSize.height)
        return;
    contentSize = newSize;
    SetScrollRanges();
}

bool CScrollablePane::CreateInParent(IWidget* parent)
{
    // Zero switches off the size conversion in HandleNativeEvent for Size messages that arrive
    // while the window is being created; the real DPI is known only afterwards.
    dpi = 0;
    if (!CreateChildWindow(parent, true, false, 0))
        return false;
    dpi = GetWindowDpi(window);
    return true;
}

void CScrollablePane::HandleMessage(INativeEvent& event)
{
    switch (event.GetMessageId())
    {
    case Platform::Msg::Size:
        CWidget::HandleMessage(event);
        // The base class takes in the new size first, then both pages are recomputed from the
        // client area.
        SetScrollRanges();
        event.SetResult(0);
        return;
    case Platform::Msg::HScroll:
        // The low word carries the request code. The high word's 16-bit thumb position is ignored,
        // because ReadBar supplies the full tracking position.
        HandleScrollRequest(Platform::SbBar::Horizontal,
            static_cast<unsigned>(event.GetWParam() & 0xFFFFu));
        event.SetResult(0);
        return;
    case Platform::Msg::VScroll:
        HandleScrollRequest(Platform::SbBar::Vertical,
            static_cast<unsigned>(event.GetWParam() & 0xFFFFu));
        event.SetResult(0);
        return;
    case Platform::Msg::DpiChangedAfterParent:
        CWidget::HandleMessage(event);
        // Paints at once instead of waiting for the next Paint message.
        Platform::UpdateWindow(window);
        return;
    default:
        CWidget::HandleMessage(event);
        return;
    }
}

void CScrollablePane::HandleNativeEvent(INativeEvent& event)
{
    const std::uint32_t message = event.GetMessageId();
    // Refreshed before the event is passed on, so that a Size message arriving during that call is
    // converted with the new DPI.
    if (message == Platform::Msg::DpiChangedAfterParent)
        dpi = GetWindowDpi(window);
    CWidget::HandleNativeEvent(event);
    // A system-aware thread sees pixels of the system DPI: the stored size goes back to
    // logical units.
    if (message == Platform::Msg::Size && IsDpiAware() && !IsPerMonitorV2() && dpi != 0 &&
        window != Platform::kNoWindow)
    {
        // Takes the place of the size the base class stored. With a kLogicalDpi of 96 and a dpi of
        // 144, 300 physical pixels become 200 logical ones.
        const Core::C2DSize physical = GetWindowSizePhysical(window);
        const double toLogical = static_cast<double>(kLogicalDpi) / dpi;
        size = {RoundHalfAway(physical.width * toLogical),
            RoundHalfAway(physical.height * toLogical)};
    }
}

Graphics::I2DGraphics* CScrollablePane::GetGraphics() const
{
    // In a const method the member is const, while the interface hands out a mutable pointer. The
    // drawer belongs to the pane and lives as long as it does.
    return const_cast<Graphics::CColorDrawer*>(&background);
}

bool CScrollablePane::HasStyle(std::uint32_t bits) const
{
    // True when at least one of the given bits is set. The style is read from the window on each
    // call, so showing or hiding a bar takes effect for the wheel and the keys without further
    // bookkeeping.
    return (static_cast<std::uint32_t>(Platform::GetWindowLongPtr(window, Platform::Gwlp::Style)) &
               bits) != 0;
}

void CScrollablePane::SetScrollRanges()
{
    const Core::C2DSize client = GetClientSize();
    Platform::CScrollInfo info;
    // The position is left out of the mask, so this call does not request a new one.
    info.mask = Platform::Sif::Range | Platform::Sif::Page;
    info.max = contentSize.height;
    // The page is unsigned: a negative client height would turn into a huge page without the lower
    // limit of 0.
    info.page = static_cast<unsigned>(std::max(0, client.height));
    Platform::SetScrollInfo(window, Platform::SbBar::Vertical, info, true);
    info.max = contentSize.width;
    info.page = static_cast<unsigned>(std::max(0, client.width));
    Platform::SetScrollInfo(window, Platform::SbBar::Horizontal, info, true);
}

Platform::CScrollInfo CScrollablePane::ReadBar(int bar) const
{
    Platform::CScrollInfo info;
    // The full mask includes the tracking position, which HandleScrollRequest needs while the
    // thumb is dragged.
    info.mask = Platform::Sif::All;
    Platform::GetScrollInfo(window, bar, info);
    return info;
}

void CScrollablePane::ScrollTo(int bar, const Platform::CScrollInfo& before, int position)
{
    Platform::CScrollInfo request;
    request.mask = Platform::Sif::Pos;
    request.pos = position;
    Platform::SetScrollInfo(window, bar, request, true);
    // The bar may have clamped the request, so the distance is taken from where it really stands.
    // At 290 with a request for 310 and a highest position of 300, the content moves by 10, not
    // 20; at the end of the range nothing moves.
    const Platform::CScrollInfo after = ReadBar(bar);
    if (after.pos == before.pos)
        return;
    // Before minus after gives the direction of the pixels: going from 290 to 300 yields -10,
    // which shifts the content up or left. The bar counts logical pixels while ScrollWindow needs
    // physical ones.
    const int amount = LogicalToPhysical(window, before.pos - after.pos);
    const bool isHorizontal = bar == Platform::SbBar::Horizontal;
    Platform::ScrollWindow(window, isHorizontal ? amount : 0, isHorizontal ? 0 : amount, nullptr,
        nullptr);
    // Paints the uncovered strip at once, so that the picture keeps up with a dragged thumb.
    Platform::UpdateWindow(window);
}

void CScrollablePane::HandleScrollRequest(int bar, unsigned code)
{
    const Platform::CScrollInfo before = ReadBar(bar);
    const bool isVertical = bar == Platform::SbBar::Vertical;
    const int lineStep = isVertical ? verticalLineStep : horizontalLineStep;
    const int page = static_cast<int>(before.page);
    int position = before.pos;
    switch (code)
    {
    case Platform::Sb::LineUp:
        position -= lineStep;
        break;
    case Platform::Sb::LineDown:
        position += lineStep;
        break;
    case Platform::Sb::PageUp:
        position -= page;
        break;
    case Platform::Sb::PageDown:
        position += page;
        break;
    case Platform::Sb::ThumbTrack:
        // While the thumb is held, pos still has the last position set; only trackPos follows the
        // mouse.
        position = before.trackPos;
        break;
    case Platform::Sb::Top:
        // The horizontal bar leaves its left and right ends to the user.
        if (isVertical)
            position = before.min;
        break;
    case Platform::Sb::Bottom:
        if (isVertical)
            position = before.max;
        break;
    // Other codes, such as the end of a scroll, keep the position, and ScrollTo then finds nothing
    // to move.
    default:
        break;
    }
    ScrollTo(bar, before, position);
}

void CScrollablePane::CPaneMouseTarget::OnMouseWheel(const IMouseWheelEvent& event)
{
    // Positive steps lower the position: 2 steps with a line step of 20 take the bar from 100 to
    // 60. The style test lets the next target have the wheel when there is no vertical bar.
    if (pane.HasStyle(Platform::Style::VScroll))
        pane.ScrollVertically(-event.GetWheelSteps());
    else
        CMouseTarget::OnMouseWheel(event);
}

void CScrollablePane::CPaneKeyboardTarget::OnKeyDown(const IKeyEvent& event)
{
    // One key message can stand for several repeats of a held key, so the count multiplies the
    // distance.
    const int repeats = event.GetRepeatCount();
    switch (event.GetKey())
    {
    case Keys::kUp:
        pane.ScrollVertically(-repeats);
        break;
    case Keys::kDown:
        pane.ScrollVertically(repeats);
        break;
    case Keys::kLeft:
        pane.ScrollHorizontally(-repeats);
        break;
    case Keys::kRight:
        pane.ScrollHorizontally(repeats);
        break;
    case Keys::kPageUp:
        pane.ScrollVertically(-static_cast<int>(pane.ReadBar(Platform::SbBar::Vertical).page));
        break;
    case Keys::kPageDown:
        pane.ScrollVertically(static_cast<int>(pane.ReadBar(Platform::SbBar::Vertical).page));
        break;
    default:
        CKeyboardTarget::OnKeyDown(event);
        break;
    }
}

bool CScrollablePane::CPaneKeyboardTarget::WantsKey(const IKeyEvent& event)
{
    // Keys for a bar the pane lacks are declined here. OnKeyDown makes no such test itself, so it
    // relies on this answer to keep them away.
    switch (event.GetKey())
    {
    case Keys::kLeft:
    case Keys::kRight:
        return pane.HasStyle(Platform::Style::HScroll);
    case Keys::kUp:
    case Keys::kDown:
    case Keys::kPageUp:
    case Keys::kPageDown:
        return pane.HasStyle(Platform::Style::VScroll);
    default:
        return CKeyboardTarget::WantsKey(event);
    }
}

} // namespace Mirren::GUI::Widgets
