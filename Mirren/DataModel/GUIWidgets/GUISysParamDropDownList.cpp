// The parameter drop-down list's items, its selection and the gestures of the user's picks.
#include "Mirren/DataModel/GUIWidgets/GUISysParamDropDownList.h"

#include "Mirren/DataModel/CaptureParam.h"

namespace Mirren::DataModel::GUIWidgets
{

namespace ParamDropDownDetail
{
// Text bytes reserved per item.
constexpr int kItemTextBytes = 128;
} // namespace ParamDropDownDetail

// The fill flag is fixed here for the list's life, and the destructor tests the same flag to take
// off the listeners added below.
CGUISysParamDropDownList::CGUISysParamDropDownList(Controls::Param* param, bool fill)
    : paramControl(param), textViewer(param), fillFromParameter(fill)
{
    // A position change runs InvalidateAll, which selects the matching item before it redraws.
    selectListener = std::make_unique<Core::TCommand<CGUISysParamDropDownList>>(
        this, &CGUISysParamDropDownList::InvalidateAll);
    paramControl.GetPositionChangedEvent().AddListener(*selectListener);
    if (fillFromParameter)
    {
        // The item count comes from the configuration and the labels from the converter, so a
        // change of either fills the list again.
        paramControl.GetConfigChangedEvent().AddListener(fillListener);
        textViewer.GetConverter().GetChangedEvent().AddListener(fillListener);
    }
}

CGUISysParamDropDownList::~CGUISysParamDropDownList()
{
    // The listeners are members of this object, so they leave the events before they are
    // destroyed.
    paramControl.GetPositionChangedEvent().RemoveListener(*selectListener);
    if (fillFromParameter)
    {
        paramControl.GetConfigChangedEvent().RemoveListener(fillListener);
        textViewer.GetConverter().GetChangedEvent().RemoveListener(fillListener);
    }
}

bool CGUISysParamDropDownList::CreateInParent(GUI::IWidget* parent)
{
    // The fill needs the native window, so it comes after the base has created it.
    const bool isCreated = CDropDownListWidgetBase::CreateInParent(parent);
    if (fillFromParameter)
        FillFromParameter();
    return isCreated;
}

// Rounds to the nearest item by adding a half and truncating: with 5 items, position 0.65 gives
// 2.6 + 0.5 = 3.1, so item 3. With one item or none the result is 0.
int CGUISysParamDropDownList::ItemForPosition(double position)
{
    const int count = GetItemCount();
    if (count <= 1)
        return 0;
    return static_cast<int>(position * (count - 1) + 0.5);
}

void CGUISysParamDropDownList::InvalidateAll()
{
    if (GetNativeHandle() != Platform::kNoWindow && GetItemCount() > 0)
        SetSelectedIndex(ItemForPosition(paramControl.GetPosition()));
    CDropDownListWidgetBase::InvalidateAll();
}

void CGUISysParamDropDownList::FillFromParameter()
{
    if (!fillFromParameter || GetNativeHandle() == Platform::kNoWindow)
        return;
    // Selection reports during the refill must not move the parameter. The earlier state is put
    // back at the end, not simply true, so a fill inside a disabled stretch leaves the handler
    // disabled.
    const bool wasEnabled = eventsHandler.isEnabled;
    eventsHandler.isEnabled = false;
    const int count = static_cast<int>(paramControl.GetVisiblePositionsCount());
    if (count > 0)
    {
        ClearItems();
        ReserveItems(count, ParamDropDownDetail::kItemTextBytes);
        const Controls::ConstParam* param = textViewer.GetParam();
        if (param != nullptr)
        {
            // A scratch parameter with the bound one's info carries each step's value to the
            // converter, so the bound parameter is not touched.
            Objects::CCaptureParam stepValue;
            stepValue.GetWritableInfo().CopyFrom(&param->GetInfo());
            for (int i = 0; i < count; ++i)
            {
                // Five items stand for 0, 0.25, 0.5, 0.75 and 1. A single item takes 0, which
                // avoids dividing by zero.
                const double position = count > 1 ? i * (1.0 / (count - 1)) : 0.0;
                stepValue.SetValue(paramControl.PositionToValue(position));
                char* text = nullptr;
                textViewer.GetConverter().Format(stepValue, &text);
                AddItem(text);
                // The text that Format returns belongs to this loop and is freed once per item.
                delete[] text;
            }
            SetSelectedIndex(ItemForPosition(paramControl.GetPosition()));
        }
    }
    eventsHandler.isEnabled = wasEnabled;
}

// Opens the gesture that OnSelectionChanged or OnSelectionCancelled closes.
void CGUISysParamDropDownList::CGUISysParamDropDownListEventsHandler::OnSelectionAccepted()
{
    if (isEnabled)
        list.paramControl.BeginCapture();
}

void CGUISysParamDropDownList::CGUISysParamDropDownListEventsHandler::OnSelectionChanged(int index)
{
    if (!isEnabled)
        return;
    // A change by an arrow key comes without an acceptance: the gesture opens here then, and a
    // begin after the acceptance's changes nothing.
    list.paramControl.BeginCapture();
    // The inverse of ItemForPosition: item 3 of 5 sets 0.75, which maps back to item 3.
    const int count = list.GetItemCount();
    if (count > 0)
        list.paramControl.SetPosition(count > 1 ? index / static_cast<double>(count - 1) : 0.0);
    list.paramControl.EndCapture();
}

void CGUISysParamDropDownList::CGUISysParamDropDownListEventsHandler::OnSelectionCancelled()
{
    // Closes the gesture without setting a position.
    if (isEnabled)
        list.paramControl.EndCapture();
}

} // namespace Mirren::DataModel::GUIWidgets
