// The "Static" class: a text, left-aligned or centred and word-wrapped (or a path on one line), in
// the colours the parent gives through Msg::CtlColorStatic, or an image it is given.
#include "Platform/ControlSupport.h"

#include "Platform/Controls.h"
#include "Platform/DefaultProcedure.h"
#include "Platform/DeviceContext.h"
#include "Platform/Drawing.h"
#include "Platform/Gdi.h"
#include "Platform/GdiFlags.h"
#include "Platform/Messages.h"
#include "Platform/Paint.h"
#include "Platform/Styles.h"
#include "Platform/Text.h"
#include "Platform/Window.h"
#include "Platform/WindowTree.h"

#include <string>

namespace Platform
{

namespace
{

// Shows a label's text or one image, repainting whenever its text, image or enabled state changes.
// Messages enter through StaticProcedure, where EnterControl either supplies the state or has
// already settled the answer, and handlers that change something only invalidate the window,
// leaving the drawing to Paint. The state holds just the image handle; the text stays with the
// window and is read anew at each paint. The type bits of the style choose between DrawImage and
// text, and Ss::PathEllipsis sends the text through FitPath first.
struct CStaticState : CControlState
{
    GdiHandle image{};
};

std::uint32_t GetStyle(WindowHandle control)
{
    return static_cast<std::uint32_t>(GetWindowLongPtr(control, Gwlp::Style));
}

// Copies the image unscaled to the client's top left corner; a handle that GetObject cannot
// describe draws nothing.
void DrawImage(DcHandle dc, GdiHandle image)
{
    CBitmapDescription description;
    if (GetObject(image, sizeof description, &description) == 0)
        return;
    const DcHandle source = CreateCompatibleDC(dc);
    const GdiHandle former = SelectObject(source, image);
    // When the image cannot be selected the copy is skipped, but the memory context is still
    // deleted. Otherwise the former object goes back first, so the image is no longer selected
    // when the context goes.
    if (former != kNoGdiObject)
    {
        BitBlt(dc, 0, 0, description.width, description.height, source, 0, 0, Rop::SrcCopy);
        SelectObject(source, former);
    }
    DeleteDC(source);
}

int MeasureLineWidth(DcHandle dc, const std::string& text)
{
    // Dt::CalcRect moves the right edge to fit the text, so an empty rectangle at 0 ends up as
    // wide as the line.
    CRect rect{0, 0, 0, 0};
    DrawText(dc, text.c_str(), -1, rect, Dt::CalcRect | Dt::SingleLine | Dt::NoPrefix);
    return rect.GetWidth();
}

// A path on one line: whole where it fits, else "…" and as much of its end as fits, from a
// separator where one lets it.
std::string FitPath(DcHandle dc, const std::string& path, int width)
{
    if (MeasureLineWidth(dc, path) <= width)
        return path;
    static const std::string kEllipsis = "\u2026";
    // Stays the answer when not even the last character fits beside the ellipsis.
    std::string fitted = kEllipsis;
    for (std::size_t start = 1; start < path.size(); ++start)
    {
        // Only at a character's first byte.
        if ((static_cast<unsigned char>(path[start]) & 0xC0) == 0x80)
            continue;
        const std::string candidate = kEllipsis + path.substr(start);
        if (MeasureLineWidth(dc, candidate) > width)
            continue;
        fitted = candidate;
        // The first tail that fits is the longest; it is then cut to its next separator. For
        // "/home/data/file.txt" with a fit at "me/data/file.txt" the result is "…/data/file.txt".
        // A separator that ends the path is passed over, as it would leave only "…/".
        const std::size_t separator = path.find('/', start);
        if (separator != std::string::npos && separator + 1 < path.size())
            fitted = kEllipsis + path.substr(separator);
        break;
    }
    return fitted;
}

void Paint(WindowHandle control, const CStaticState& state)
{
    CPaintStruct paint;
    const DcHandle dc = BeginPaint(control, paint);
    if (dc == kNoDc)
        return;
    CRect client;
    GetClientRect(control, client);
    // Asked before the text is drawn, because the parent sets its colours in this same context.
    const std::uintptr_t brush =
        AskParentColors(control, dc, Msg::CtlColorStatic, SysColor::ButtonFace);
    FillRect(dc, client, brush);
    const std::uint32_t kind = GetStyle(control) & Ss::TypeMask;
    if (kind == Ss::Icon)
    {
        DrawImage(dc, state.image);
    }
    else
    {
        std::string text = GetWindowText(control);
        const GdiHandle former = SelectObject(dc, GetControlFont(control));
        // Keeps DrawText from filling a box behind each line over the parent's brush.
        SetBkMode(dc, BackgroundMode::Transparent);
        const std::uint32_t style = GetStyle(control);
        unsigned format = Dt::WordBreak | (kind == Ss::Center ? Dt::Center : Dt::Left) |
                          ((style & Ss::EditControl) != 0 ? Dt::EditControl : 0);
        if ((style & Ss::PathEllipsis) != 0)
        {
            text = FitPath(dc, text, client.GetWidth());
            // Replaces the wrapping format with the flags FitPath measured with, so the fitted
            // text stays on one line and an '&' in a path is shown.
            format = (kind == Ss::Center ? Dt::Center : Dt::Left) | Dt::SingleLine | Dt::NoPrefix;
        }
        DrawText(dc, text.c_str(), -1, client, format);
        SelectObject(dc, former);
    }
    EndPaint(control, paint);
}

} // namespace

LResult StaticProcedure(WindowHandle window, MessageId id, WParam wParam, LParam lParam)
{
    LResult result = 0;
    CStaticState* const state = EnterControl<CStaticState>(window, id, wParam, lParam, result);
    if (state == nullptr)
        return result;
    switch (id)
    {
    case Msg::GetDlgCode:
        return Dlgc::Static;
    case Msg::NcHitTest:
        // Without Ss::Notify the label reports itself transparent to the mouse.
        if ((GetStyle(window) & Ss::Notify) == 0)
            return HitTest::Transparent;
        return DefWindowProc(window, id, wParam, lParam);
    case Msg::EraseBackground:
        // Paint fills the whole client area, so erasing first would only add flicker.
        return 1;
    case Msg::Paint:
        Paint(window, *state);
        return 0;
    case Msg::SetText:
        // The default procedure must handle the new text first, since Paint reads it back with
        // GetWindowText.
        result = DefWindowProc(window, id, wParam, lParam);
        InvalidateRect(window, nullptr, true);
        return result;
    case Msg::Enable:
        InvalidateRect(window, nullptr, true);
        return 0;
    case Stm::SetIcon:
        // The former handle goes back to the sender; nothing here deletes either image.
        result = static_cast<LResult>(state->image);
        state->image = GdiHandle{wParam};
        InvalidateRect(window, nullptr, true);
        return result;
    case Stm::GetIcon:
        return static_cast<LResult>(state->image);
    default:
        return DefWindowProc(window, id, wParam, lParam);
    }
}

} // namespace Platform
