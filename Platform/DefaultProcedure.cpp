// The default window procedure.
#include "Platform/DefaultProcedure.h"

#include "Platform/Desktop.h"
#include "Platform/Frame.h"
#include "Platform/Messages.h"
#include "Platform/MessageQueue.h"
#include "Platform/Paint.h"
#include "Platform/PaintState.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowTree.h"

#include <cstring>
#include <string>

namespace Platform
{

namespace
{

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
        if ((wParam & 0xFFF0u) == SysCommand::Close)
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
        return HitTest::Client;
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
