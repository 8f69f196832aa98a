// The default window procedure.
#include "Platform/DefaultProcedure.h"

#include "Platform/Backend.h"
#include "Platform/Cursor.h"
#include "Platform/Desktop.h"
#include "Platform/Focus.h"
#include "Platform/InputState.h"
#include "Platform/Menu.h"
#include "Platform/Frame.h"
#include "Platform/Messages.h"
#include "Platform/MessageQueue.h"
#include "Platform/Paint.h"
#include "Platform/PaintState.h"
#include "Platform/ScrollBar.h"
#include "Platform/ScrollBarParts.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowClass.h"
#include "Platform/WindowTree.h"

#include <cstring>
#include <string>

namespace Platform
{

namespace
{
// The window whose close box the left button went down on; input is the GUI thread's alone.
WindowHandle closeBoxPressed = kNoWindow;


void StoreText(WindowHandle window, const char* text)
{
    CDesktop& desktop = CDesktop::Get();
    const std::lock_guard lock(desktop.mutex);
    if (CWindowRecord* const record = desktop.Find(window))
        record->text = text != nullptr ? text : "";
}

std::string ReadText(WindowHandle window)
{
    CDesktop& desktop = CDesktop::Get();
    const std::lock_guard lock(desktop.mutex);
    const CWindowRecord* const record = desktop.Find(window);
    return record != nullptr ? record->text : std::string();
}

// How many bytes of text fit in room bytes with the terminator, without cutting a UTF-8
// sequence.
std::size_t FittingBytes(const std::string& text, std::size_t room)
{
    if (room == 0)
        return 0;
    std::size_t count = std::min(text.size(), room - 1);
    // Back up over continuation bytes to the start of a whole sequence.
    while (count > 0 && count < text.size() &&
        (static_cast<unsigned char>(text[count]) & 0xC0u) == 0x80u)
        --count;
    return count;
}

LResult CopyText(WindowHandle window, WParam room, LParam buffer)
{
    auto* const destination = reinterpret_cast<char*>(buffer);
    if (destination == nullptr || room == 0)
        return 0;
    const std::string text = ReadText(window);
    const std::size_t count = FittingBytes(text, static_cast<std::size_t>(room));
    std::memcpy(destination, text.data(), count);
    destination[count] = '\0';
    return static_cast<LResult>(count);
}

// Both carry the client area: its size, and its position in the parent's client area. A changed
// frame changes the client area's size.
void SendPlacementMessages(WindowHandle window, const CWindowPlacement& placement)
{
    const CRect area = GetClientAreaOf(window);
    if ((placement.flags & Swp::NoSize) == 0 || (placement.flags & Swp::FrameChanged) != 0)
        SendMessage(window, Msg::Size, 0, MakeLParam(area.GetWidth(), area.GetHeight()));
    if ((placement.flags & Swp::NoMove) == 0)
        SendMessage(window, Msg::Move, 0,
            MakeLParam(placement.x + area.left, placement.y + area.top));
}

// The part of the window the screen point (physical pixels) is over.
long HitTestFrame(WindowHandle window, CPoint point)
{
    CRect windowRect;
    CPoint clientOrigin;
    CRect client;
    if (!ReadPlacement(window, windowRect, clientOrigin, client))
        return HitTest::Nowhere;
    const CPoint inWindow{point.x - windowRect.left, point.y - windowRect.top};
    const CRect bounds{0, 0, windowRect.GetWidth(), windowRect.GetHeight()};
    const CRect area = OffsetRect(client, clientOrigin.x - windowRect.left,
        clientOrigin.y - windowRect.top);
    const auto contains = [](const CRect& r, CPoint p)
    { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; };
    if (!contains(bounds, inWindow))
        return HitTest::Nowhere;
    if (contains(area, inWindow))
        return HitTest::Client;
    if (const long bar = HitTestScrollBars(window, inWindow); bar != HitTest::Nowhere)
        return bar;
    const auto style = static_cast<std::uint32_t>(GetWindowLongPtr(window, Gwlp::Style));
    const auto exStyle = static_cast<std::uint32_t>(GetWindowLongPtr(window, Gwlp::ExStyle));
    const CFrameInsets insets = GetFrameInsets(style, exStyle);
    // The resizing edges are the border line and the band around a resizable window.
    const bool isResizable = (style & Style::ThickFrame) != 0;
    const bool isLeft = isResizable && inWindow.x < insets.left;
    const bool isRight = isResizable && inWindow.x >= bounds.right - insets.right;
    const bool isTop = isResizable && inWindow.y < insets.left;
    const bool isBottom = isResizable && inWindow.y >= bounds.bottom - insets.bottom;
    if (isTop)
        return isLeft ? HitTest::TopLeft : isRight ? HitTest::TopRight : HitTest::Top;
    if (isBottom)
        return isLeft ? HitTest::BottomLeft : isRight ? HitTest::BottomRight : HitTest::Bottom;
    if (isLeft || isRight)
        return isLeft ? HitTest::Left : HitTest::Right;
    // Between the side insets, above the client area's top, lies the caption bar.
    const bool isInCaption = (style & Style::Caption) == Style::Caption &&
        inWindow.y >= insets.left && inWindow.y < area.top && inWindow.x >= insets.left &&
        inWindow.x < bounds.right - insets.right;
    if (isInCaption && contains(GetCloseBox(style, exStyle, bounds), inWindow))
        return HitTest::Close;
    return isInCaption ? HitTest::Caption : HitTest::Border;
}

// The cursor over a part of the frame.
std::uintptr_t GetFrameCursorId(long hitCode)
{
    switch (hitCode)
    {
    case HitTest::Left:
    case HitTest::Right:
        return Idc::SizeWe;
    case HitTest::Top:
    case HitTest::Bottom:
        return Idc::SizeNs;
    case HitTest::TopLeft:
    case HitTest::BottomRight:
        return Idc::SizeNwse;
    case HitTest::TopRight:
    case HitTest::BottomLeft:
        return Idc::SizeNesw;
    default:
        return Idc::Arrow;
    }
}

// A child asks its parent first, which may take the choice over by answering non-zero; a window
// then shows its class cursor over its client area (when it has one), or the frame's cursor.
// Asked on behalf of a child, a window leaves the choice to it.
LResult SetCursorDefault(WindowHandle window, WParam wParam, LParam lParam)
{
    if ((GetWindowLongPtr(window, Gwlp::Style) & Style::Child) != 0)
        if (const LResult taken = SendMessage(GetParent(window), Msg::SetCursor, wParam, lParam))
            return taken;
    if (static_cast<WindowHandle>(wParam) != window)
        return 0;
    const long hitCode = static_cast<std::int16_t>(LowWord(lParam));
    if (hitCode != HitTest::Client)
    {
        SetCursor(LoadCursor(nullptr, GetFrameCursorId(hitCode)));
        return 1;
    }
    const CursorHandle cursor = GetClassCursor(window);
    if (cursor == kNoCursor)
        return 0;
    SetCursor(cursor);
    return 1;
}

// An activated window takes the focus unless it is, or is about to be, inside it.
void ActivateDefault(WindowHandle window, WParam wParam)
{
    if ((wParam & 0xFFFFu) == Wa::Inactive)
        return;
    WindowHandle pending = kNoWindow;
    {
        CInputState& state = GetInputState();
        const std::lock_guard lock(state.mutex);
        pending = state.pendingFocus;
    }
    if (IsSelfOrChildOf(pending, window) || IsSelfOrChildOf(GetFocus(), window))
        return;
    SetFocus(window);
}

} // namespace

LResult DefWindowProc(WindowHandle window, MessageId id, WParam wParam, LParam lParam)
{
    switch (id)
    {
    case Msg::NcCreate:
        if (lParam != 0)
            StoreText(window, reinterpret_cast<const CCreateRecord*>(lParam)->name);
        return 1;
    case Msg::Close:
        DestroyWindow(window);
        return 0;
    case Msg::SysCommand:
        if ((wParam & 0xFFF0u) == SysCommand::Close && IsCloseCommandEnabled(window))
            SendMessage(window, Msg::Close, 0, 0);
        return 0;
    case Msg::SetText:
        StoreText(window, reinterpret_cast<const char*>(lParam));
        InvalidateFrame(window);
        return 1;
    case Msg::GetText:
        return CopyText(window, wParam, lParam);
    case Msg::GetTextLength:
        return static_cast<LResult>(ReadText(window).size());
    case Msg::NcHitTest:
        return HitTestFrame(window, {SignedLowWord(lParam), SignedHighWord(lParam)});
    case Msg::SetCursor:
        return SetCursorDefault(window, wParam, lParam);
    case Msg::Activate:
        ActivateDefault(window, wParam);
        return 0;
    case Msg::MouseWheel:
        if ((GetWindowLongPtr(window, Gwlp::Style) & Style::Child) == 0)
            return 0;
        return SendMessage(GetParent(window), id, wParam, lParam);
    case Msg::WindowPosChanged:
        SendPlacementMessages(window, *reinterpret_cast<const CWindowPlacement*>(lParam));
        return 0;
    case Msg::Paint:
    {
        CPaintStruct paint;
        BeginPaint(window, paint);
        EndPaint(window, paint);
        return 0;
    }
    case Msg::NcPaint:
        PaintFrameDefault(window);
        return 0;
    case Msg::LButtonDown - Msg::NcMouseOffset:
    case Msg::LButtonDblClk - Msg::NcMouseOffset:
        closeBoxPressed = static_cast<long>(wParam) == HitTest::Close ? window : kNoWindow;
        // A top-level window is moved by its caption where the desktop moves windows.
        if (id == Msg::LButtonDown - Msg::NcMouseOffset &&
            static_cast<long>(wParam) == HitTest::Caption &&
            (GetWindowLongPtr(window, Gwlp::Style) & Style::Child) == 0)
            GetBackend().OnCaptionPressed(window, {SignedLowWord(lParam), SignedHighWord(lParam)});
        if (static_cast<long>(wParam) == ScrollHit::HScroll ||
            static_cast<long>(wParam) == ScrollHit::VScroll)
            TrackScrollBar(window, static_cast<long>(wParam) == ScrollHit::VScroll,
                {SignedLowWord(lParam), SignedHighWord(lParam)});
        return 0;
    case Msg::LButtonUp - Msg::NcMouseOffset:
    {
        // A click on the close box is a press and a release over it.
        const bool isClick = static_cast<long>(wParam) == HitTest::Close && closeBoxPressed == window;
        closeBoxPressed = kNoWindow;
        if (isClick)
            SendMessage(window, Msg::SysCommand, SysCommand::Close, lParam);
        return 0;
    }
    case Msg::EraseBackground:
        return EraseBackgroundDefault(window, static_cast<DcHandle>(wParam));
    case Msg::SetRedraw:
        SetRedrawState(window, wParam != 0);
        return 0;
    case Msg::Print:
        PrintWindowDefault(window, static_cast<DcHandle>(wParam), static_cast<unsigned>(lParam));
        return 0;
    default:
        return 0;
    }
}

LResult CallWindowProc(WindowProcedure procedure, WindowHandle window, MessageId id,
    WParam wParam, LParam lParam)
{
    return procedure != nullptr ? procedure(window, id, wParam, lParam)
                                : DefWindowProc(window, id, wParam, lParam);
}

} // namespace Platform
