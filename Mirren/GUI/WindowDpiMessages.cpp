// How a top-level window keeps its logical client size when the DPI it is shown at changes: the
// answer to the window system's question about the new outer size, and the resizing after the
// change.
#include "Mirren/GUI/WindowBase.h"

#include "Mirren/GUI/DpiSupport.h"
#include "Mirren/GUI/Events.h"
#include "Mirren/GUI/WindowGeometry.h"

#include "Platform/Styles.h"
#include "Platform/Types.h"
#include "Platform/WindowTree.h"

namespace Mirren::GUI
{

namespace WindowDpiMessagesDetail
{
// Changes handled at once, counting those that the resizing of an outer one causes; deeper ones
// get the default processing only, which bounds that recursion.
constexpr int kMaxDpiChangeDepth = 2;

// The frame around the client area at 96 DPI, as a size.
Core::C2DSize GetLogicalFrame(Platform::WindowHandle window)
{
    Platform::CRect frame;
    AdjustRectForFrame(window, frame, kLogicalDpi);
    return {frame.GetWidth(), frame.GetHeight()};
}
} // namespace WindowDpiMessagesDetail

void CWindowBase::HandleDpiChanged(INativeEvent& event)
{
    if (window == Platform::kNoWindow ||
        dpiChangeDepth >= WindowDpiMessagesDetail::kMaxDpiChangeDepth)
        return;
    ++dpiChangeDepth;
    const Core::C2DSize outer = size;
    // A thread that scales on its own (unaware, or per-monitor version 2 whose frame the window
    // system scales) takes the suggested placement as it is.
    const auto* const suggested = reinterpret_cast<const Platform::CRect*>(event.GetLParam());
    if ((GetDpiAwarenessFunctions() == nullptr || !IsDpiAware() || IsPerMonitorV2()) &&
        suggested != nullptr)
        Platform::SetWindowPos(window, Platform::kPlaceTop, suggested->left, suggested->top,
            suggested->GetWidth(), suggested->GetHeight(),
            Platform::Swp::NoZOrder | Platform::Swp::NoActivate);
    if (window != Platform::kNoWindow)
    {
        const Core::C2DSize client = GetClientSizeFromOuterSize(window, outer);
        SetClientSize(window, client);
        if (window != Platform::kNoWindow)
        {
            const Core::C2DSize frame = WindowDpiMessagesDetail::GetLogicalFrame(window);
            size = {client.width + frame.width, client.height + frame.height};
        }
    }
    --dpiChangeDepth;
}

void CWindowBase::AnswerDpiScaledSize(INativeEvent& event)
{
    auto* const answer = reinterpret_cast<Platform::CSize*>(event.GetLParam());
    if (window == Platform::kNoWindow || answer == nullptr ||
        GetDpiAwarenessFunctions() == nullptr || !IsDpiAware())
        return;
    const unsigned dpi = static_cast<unsigned>(event.GetWParam() & 0xFFFFu);
    const Core::C2DSize client = GetClientSizeFromOuterSize(window, size);
    const double scale = static_cast<double>(dpi) / kLogicalDpi;
    Platform::CRect rect{0, 0, RoundHalfAway(client.width * scale),
        RoundHalfAway(client.height * scale)};
    AdjustRectForFrame(window, rect, dpi);
    *answer = {rect.GetWidth(), rect.GetHeight()};
    event.SetResult(1);
}

} // namespace Mirren::GUI
