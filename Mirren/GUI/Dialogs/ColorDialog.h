// The dialog that lets the user pick a colour, reporting it live so that the caller can preview.
#pragma once

#include "Mirren/Core/Color.h"

namespace Mirren::GUI
{
class IObject;
}

namespace Mirren::GUI::Dialogs
{

class IColorDialogCallback;

// Short-lived: configured, run once from the GUI thread, destroyed. One colour dialog at a time
// in the process: the preview is routed through process-wide state while a dialog runs.
class CColorDialog
{
public:
    CColorDialog() = default;
    CColorDialog(const CColorDialog&) = delete;
    CColorDialog& operator=(const CColorDialog&) = delete;
    virtual ~CColorDialog() {}

    // The colour shown first (its alpha is not used); null leaves the dialog's own.
    void SetInitialColor(const Core::CColor* initialColor);

    // Shows the dialog, modal to the owner's window (none for a null owner). The callback hears
    // each colour tried that differs from the last it heard (the initial colour counts as heard;
    // black without one), then the chosen colour and true; after a cancel or a failure, the
    // initial colour again when there is one, and false. False at once for a null callback.
    bool Run(IObject* owner, IColorDialogCallback* callback);

private:
    // Opaque, as the dialog deals in red, green and blue only.
    Core::CColor color;
    bool hasColor = false;
};

} // namespace Mirren::GUI::Dialogs
