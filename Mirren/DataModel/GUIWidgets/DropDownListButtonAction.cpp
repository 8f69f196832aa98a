/*
 * Lets the user pick a parameter's value from a popup menu. Execute reads the count of visible
 * positions, has FillMenu build one item for each, tracks the menu and turns the chosen index back
 * into a position. Both directions go through DropDownItemPosition with the same count, so an
 * index means the same position when listed and when set. The item texts are made by writing each
 * value into a local parameter that the text viewer reads, which leaves the real parameter
 * untouched until a choice is made.
 */
#include "Mirren/DataModel/GUIWidgets/DropDownListButtonAction.h"

#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/GUI/LightWidget.h"
#include "Mirren/GUI/Menu.h"

#include <memory>

namespace Mirren::DataModel::GUIWidgets
{
namespace
{

// How far above the largest value an item's value may lie and still be offered: the rounding
// of a position's value.
constexpr double kOfferedSlack = 1e-9;

// The position of item i of count items; a single item stands for position 0.
double DropDownItemPosition(int item, double count)
{
    // With 5 items, item 2 stands for 2 * 0.25 = 0.5; the test keeps a single item from dividing
    // by zero.
    return count > 1.0 ? item * (1.0 / (count - 1.0)) : 0.0;
}

} // namespace

CDropDownListButtonAction::CDropDownListButtonAction(GUI::ILightWidget* widget,
    Controls::Param* param)
    : widget(widget), paramControl(param), textViewer(&localParam)
{
}

CDropDownListButtonAction::~CDropDownListButtonAction() = default;

void CDropDownListButtonAction::SetEnabled(bool enabled)
{
    if (enabled == isEnabled)
        return;
    isEnabled = enabled;
    enabledChanged.Notify();
}

bool CDropDownListButtonAction::FillMenu(GUI::IMenu& menu, double count)
{
    const int items = static_cast<int>(count);
    if (items <= 0)
        return false;
    const Controls::IParamViewerConfig* converter = &paramControl;
    if (const Objects::IConstParamInfo* display = displayConfig.GetParamInfo())
    {
        localParam.GetWritableInfo().CopyFrom(display);
        // The display configuration takes over the parameter's offset, direction, count and zoom,
        // so that a given position means the same item in both.
        displayConfig.SetOffset(paramControl.GetOffset());
        displayConfig.SetReverse(paramControl.IsReversed());
        displayConfig.SetPositionsCount(paramControl.GetPositionsCount());
        displayConfig.SetZoom(paramControl.GetZoom());
        displayConfig.EnablePositionsZoom(paramControl.IsPositionsZoomEnabled());
        converter = &displayConfig;
    }
    else if (const Objects::IConstParamInfo* own = paramControl.GetParamInfo())
    {
        localParam.GetWritableInfo().CopyFrom(own);
    }
    const Controls::ConstParam* const max = maxViewer.GetParam();
    for (int i = 0; i < items; ++i)
    {
        // The comparison with the maximum uses the parameter's own value, even when the text comes
        // from the display description.
        const double value = paramControl.PositionToValue(DropDownItemPosition(i, count));
        localParam.SetValue(converter->PositionToValue(DropDownItemPosition(i, count)));
        auto item = std::make_unique<Objects::CAction>(nullptr, false);
        item->GetWritableInfo().SetName(textViewer.GetValue());
        if (max != nullptr && value > max->GetValue() + kOfferedSlack)
            item->SetEnabled(false);
        (void)menu.AddItem(item.release(), true, nullptr);
    }
    if (!paramControl.IsOutOfRange() && paramControl.IsInView())
    {
        // Rounds to the nearest item: position 0.5 of 5 items gives 2.5, cut to item 2.
        const int current = count > 1.0
            ? static_cast<int>(paramControl.GetPosition() * (count - 1.0) + 0.5)
            : 0;
        (void)menu.SetItemState(current, true);
    }
    return true;
}

void CDropDownListButtonAction::Execute()
{
    if (!isEnabled)
        return;
    // The count lets listeners hear only the first start and the last end if executions nest.
    if (++runningCount == 1)
        runningChanged.Notify();
    if (widget != nullptr && widget->GetParentWidget() != nullptr)
    {
        GUI::CPopupMenu menu;
        const double count = paramControl.GetVisiblePositionsCount();
        if (FillMenu(menu, count))
        {
            paramControl.BeginCapture();
            Core::C2DPoint at;
            widget->GetScreenPosition(at);
            const Core::C2DSize size = widget->GetSize();
            at.x += size.width / 2;
            at.y += size.height / 2;
            const int chosen = menu.Track(*widget, at);
            // A negative result means that nothing was chosen, and the position stays as it was.
            if (chosen >= 0)
                paramControl.SetPosition(DropDownItemPosition(chosen, count));
            paramControl.EndCapture();
        }
    }
    if (--runningCount == 0)
        runningChanged.Notify();
}

} // namespace Mirren::DataModel::GUIWidgets
