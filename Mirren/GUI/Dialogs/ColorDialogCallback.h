// What the colour dialog tells its caller: each colour while the user picks, and the outcome.
#pragma once

namespace Mirren::Core
{
struct CColor;
}

namespace Mirren::GUI::Dialogs
{

// Called on the GUI thread during CColorDialog::Run.
class IColorDialogCallback
{
public:
    // A colour the user tried, the colour chosen, or after a cancel the initial colour again.
    virtual void OnColor(const Core::CColor& color) = 0;
    virtual ~IColorDialogCallback() {}
};

} // namespace Mirren::GUI::Dialogs
