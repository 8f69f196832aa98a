// The colour dialog's run over the window system's colour chooser, whose hook reports each colour
// the user tries.
#include "Mirren/GUI/Dialogs/ColorDialog.h"

#include "Mirren/GUI/Dialogs/ColorDialogCallback.h"
#include "Mirren/GUI/DpiSupport.h"
#include "Mirren/GUI/NativeWindowFunctions.h"
#include "Mirren/GUI/Object.h"

#include "Platform/CommonDialogs.h"
#include "Platform/Dpi.h"
#include "Platform/GdiTypes.h"
#include "Platform/Messages.h"

#include <cstdint>

namespace Mirren::GUI::Dialogs
{

namespace ColorDialogDetail
{

// Run fills the chooser's record, publishes the callback and a last-heard colour in the variables
// below, then blocks in the system call. Meanwhile ReportTriedColor reads the chooser's current
// colour and passes on changes. Both must be set before the call, and the final report goes
// straight from Run to the callback.
constexpr int kCustomColorCount = 16;

// The running dialog's callback and the colour it heard last, for the hook, which the chooser
// calls with no way to reach the dialog object.
IColorDialogCallback* currentCallback = nullptr;
Platform::ColorRef lastReportedColor = 0;

Platform::ColorRef ToColorRef(const Core::CColor& color)
{
    return Platform::MakeRgb(color.red, color.green, color.blue);
}

Core::CColor ToColor(Platform::ColorRef color)
{
    return Core::CColor(static_cast<std::uint8_t>(Platform::GetRedValue(color)),
        static_cast<std::uint8_t>(Platform::GetGreenValue(color)),
        static_cast<std::uint8_t>(Platform::GetBlueValue(color)));
}

std::uintptr_t ReportTriedColor(Platform::WindowHandle chooser, Platform::MessageId message,
    Platform::WParam, Platform::LParam)
{
    Platform::ColorRef tried = 0;
    // Command messages also arrive when the colour has not changed, so a repeat of the last one
    // heard is dropped here.
    if (message != Platform::Msg::Command || currentCallback == nullptr ||
        !Platform::GetChooserColor(chooser, tried) || tried == lastReportedColor)
        return 0;
    // Stored before the call, so a message handled while the callback runs does not report the
    // same colour again.
    lastReportedColor = tried;
    currentCallback->OnColor(ToColor(tried));
    // Zero leaves the message to the chooser's own handling.
    return 0;
}

} // namespace ColorDialogDetail

void CColorDialog::SetInitialColor(const Core::CColor* initialColor)
{
    hasColor = initialColor != nullptr;
    if (hasColor)
        color = Core::CColor(initialColor->red, initialColor->green, initialColor->blue);
}

bool CColorDialog::Run(IObject* owner, IColorDialogCallback* callback)
{
    using namespace ColorDialogDetail;
    if (callback == nullptr)
        return false;
    Platform::ColorRef customColors[kCustomColorCount] = {};
    Platform::CChooseColor record;
    record.owner = owner != nullptr ? owner->GetOwnerWindowHandle() : Platform::kNoWindow;
    // Filled in either case, but the chooser starts from it only with RgbInit below.
    record.result = ToColorRef(color);
    record.customColors = customColors;
    record.flags = Platform::Cc::FullOpen | Platform::Cc::EnableHook | Platform::Cc::AnyColor;
    if (hasColor)
        record.flags |= Platform::Cc::RgbInit;
    record.hook = &ReportTriedColor;
    currentCallback = callback;
    lastReportedColor = hasColor ? ToColorRef(color) : 0;
    bool isChosen = false;
    {
        const CThreadDpiScope dpiScope(
            SetThreadDpiContext(Platform::DpiContext::PerMonitorAwareV2));
        isChosen = Platform::ChooseColor(record);
    }
    // From here on the hook finds no callback and reports nothing.
    currentCallback = nullptr;
    if (isChosen)
    {
        // Not compared with the last colour heard, so a colour tried and then chosen is reported
        // twice.
        callback->OnColor(ToColor(record.result));
        return true;
    }
    // Undoes the preview; without an initial colour the caller keeps the last one tried.
    if (hasColor)
        callback->OnColor(color);
    return false;
}

} // namespace Mirren::GUI::Dialogs
