// The parameter check box's mark and its clicks.
#include "Mirren/DataModel/GUIWidgets/GUISysParamCheckBox.h"

namespace Mirren::DataModel::GUIWidgets
{

namespace ParamCheckBoxDetail
{
// Positions above this show checked.
constexpr double kCheckedAbove = 0.5;
} // namespace ParamCheckBoxDetail

CGUISysParamCheckBox::CGUISysParamCheckBox(Controls::Param* param) : paramControl(param)
{
    paramControl.GetPositionChangedEvent().AddListener(refreshListener);
}

CGUISysParamCheckBox::~CGUISysParamCheckBox()
{
    paramControl.GetPositionChangedEvent().RemoveListener(refreshListener);
}

// Also the listener for position changes, so a move of the parameter from elsewhere updates the
// mark through this same path. A position of exactly 0.5 shows unchecked, 0.51 checked.
void CGUISysParamCheckBox::InvalidateAll()
{
    const bool isChecked = paramControl.GetPosition() > ParamCheckBoxDetail::kCheckedAbove;
    // The mark is written only when it differs, while the redraw below happens every time.
    if (isChecked != IsChecked())
        SetChecked(isChecked);
    CCheckBoxBase::InvalidateAll();
}

void CGUISysParamCheckBox::CGUISysParamCheckBoxEventsHandler::OnClicked()
{
    Controls::CParamControl& binding = box.paramControl;
    binding.BeginCapture();
    // Follows the mark as it stands at this call. The ends 1.0 and 0.0 lie on either side of the
    // 0.5 threshold, so a refresh from the new position gives the same mark.
    binding.SetPosition(box.IsChecked() ? 1.0 : 0.0);
    binding.EndCapture();
}

} // namespace Mirren::DataModel::GUIWidgets
