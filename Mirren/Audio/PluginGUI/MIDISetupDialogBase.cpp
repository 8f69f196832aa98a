// The MIDI set-up windows' shared life: their values, the gesture reports of their controls, and
// the content built from the values when the window opens and torn down when it closes.
#include "Mirren/Audio/PluginGUI/MIDISetupDialogBase.h"

#include "Mirren/AppEngine/SkinModelImpl.h"
#include "Mirren/Audio/PluginGUI/MIDICurveDisplayNames.h"
#include "Mirren/Audio/PluginGUI/SettingsPaneParts.h"
#include "Mirren/Core/Capture.h"
#include "Mirren/Core/Enable.h"
#include "Mirren/DataModel/GUIWidgets/GUIParamTextControl.h"
#include "Mirren/DataModel/GUIWidgets/GUISysParamCheckBox.h"
#include "Mirren/DataModel/GUIWidgets/GUISysParamDropDownList.h"
#include "Mirren/DataModel/GUIWidgets/GUISysParamTextEditBox.h"
#include "Mirren/GUI/LightWidgetAdapter.h"
#include "Mirren/GUI/LightWidgets/TextLightWidget.h"
#include "Mirren/GUI/Cursors.h"
#include "Mirren/GUI/SharedCursor.h"
#include "Mirren/GUI/WidgetLayoutCell.h"
#include "Mirren/Layout/GroupLayoutCell.h"
#include "Mirren/Layout/LayoutOptions.h"
#include "Mirren/Layout/TableLayoutCell.h"

#include <cstring>

namespace Mirren::Audio::Plugin
{

namespace
{

using namespace DataModel::GUIWidgets;

// Mouse travel in pixels that covers a range control's whole parameter.
constexpr int kRangeTextPixelRange = 100;
// Around the content, and between the table's columns and rows.
constexpr std::int32_t kContentMargin = 10;
constexpr std::int32_t kColumnSpacing = 10;
constexpr std::int32_t kRowSpacing = 5;
constexpr const char* kLearnCaption = "Learn";

// A cell with nothing in it: it only keeps its column.
Layout::CGroupLayoutCell* MakeEmptyMIDISetupCell()
{
    // The table takes the cell over when it is added. AddHeaderCell also uses one as a plain
    // vertical stack, filling it with two labels.
    return new Layout::CGroupLayoutCell(0, 0, 0, 0, 0, Layout::kVertical);
}

} // namespace

// The events target is chained to the frame window's own target, named with its class because
// GetWidgetEventsTarget is overridden here to return this object. The three commands are made once
// and serve the controls of each opening; they hold plain pointers to the owner's capture and to
// changedEvent, so the owner's capture must outlive the dialog.
CGUIMIDISetupDialogBase::CGUIMIDISetupDialogBase(Core::ICapture& capture,
                                                 std::unique_ptr<Core::IEnable> learner)
    : CWidgetEventsTarget(CToolFrameWindow::GetWidgetEventsTarget()), capture(capture),
      model(std::make_unique<AppEngine::CSkinModel>(&GetTimerProvider(), &GetThreadInvoker(),
                                                    nullptr, nullptr)),
      learner(std::move(learner)),
      beginCaptureCommand(&capture, &Core::ICapture::BeginCapture),
      endCaptureCommand(&capture, &Core::ICapture::EndCapture),
      notifyCommand(&changedEvent, &Core::CEventProvider::Notify)
{
    // Only the object is made here. Its native window is created anew in BuildContent at each
    // opening, and the same host serves them all.
    contentHost = std::make_unique<GUI::CLightWidgetAdapter>(CreateSettingsPaneBackground(), 1);
}

CGUIMIDISetupDialogBase::~CGUIMIDISetupDialogBase()
{
    // An open window is taken down first, so that the teardown is the one of a closing window
    // (OnDestroy), which also ends a gesture still open.
    if (IsCreated())
        Destroy();
    // Covers a dialog that was never opened, and finds nothing left to do after Destroy. It has to
    // come before the values go, because the controls are bound to them.
    ClearContent();
    // The "learn" value refers to the learner, and the learner, declared after the model, is
    // deleted before it. Releasing the values here lets them go while the learner still exists.
    model->ReleaseObjects();
}

void CGUIMIDISetupDialogBase::AddValue(const char* id, ParamObject* value)
{
    // The id is what a control cell names in valueId, so a value has to be registered before the
    // window first opens.
    model->AddParam(id, value, nullptr, true);
}

void CGUIMIDISetupDialogBase::AddLearnValue()
{
    AddValue("learn", CreateEnabledStateParam(*learner));
}

const char* CGUIMIDISetupDialogBase::GetCurveItemName(int) const
{
    // Enough only for a dialog without a kCurveList cell: MakeNativeControl measures the names
    // with strlen, so a dialog with such a cell must return a name for each curve from 0 to 12.
    return nullptr;
}

bool CGUIMIDISetupDialogBase::OnCreate(const GUI::IWindowCreateEvent& event)
{
    SetCloseOnEscape(true);
    CWidgetEventsTarget::OnCreate(event);
    // Asked for at each opening, so a title made from changing state is up to date whenever the
    // window is shown again.
    SetTitle(MakeTitle().c_str());
    GUI::IWidget* const root = GetContentWidget();
    if (root == nullptr)
        return false;
    BuildContent(*root);
    return true;
}

void CGUIMIDISetupDialogBase::OnDestroy(const GUI::IEvent& event)
{
    CWidgetEventsTarget::OnDestroy(event);
    ClearContent();
}

// Cells nest as root, host, table. The header row and the control row are filled independently,
// left to right, so both lists must describe the same columns in the same order, with empty cells
// where a column has no header or no control.
void CGUIMIDISetupDialogBase::BuildContent(GUI::IWidget& root)
{
    // The root cell is the window itself: the layout sizes it and leaves it where it is.
    GUI::CWidgetLayoutCell rootCell(&root, 0, 0, 0, Layout::kVertical);
    rootCell.SetAutoSize(true);
    rootCell.SetPlacesWidget(false);
    // Needed before the rows are filled, since the native controls are created as children of this
    // host.
    contentHost->CreateInParent(&root);
    auto* const hostCell = new GUI::CWidgetLayoutCell(contentHost.get(), kContentMargin,
                                                      kContentMargin, 0, Layout::kVertical);
    hostCell->SetAutoSize(true);
    // The root cell's width holds the window's frame as well as the content: centred across it,
    // the content would stand half the frame to the right, under the frame's right edge.
    Layout::CLayoutOptions left;
    left.SetHAlign(Core::Align::kLeft);
    rootCell.AddCell(hostCell, left, 1);
    auto* const table = new Layout::CTableLayoutCell(0, 0, 0, 0, kColumnSpacing, kRowSpacing);
    hostCell->AddCell(table, Layout::CLayoutOptions(), 1);

    table->AddRow(Layout::CTableRowOptions());
    for (const CHeaderCell& cell : GetHeaderCells())
        AddHeaderCell(*table, cell);
    table->AddRow(Layout::CTableRowOptions());
    for (const CControlCell& cell : GetControlCells())
        AddControlCell(*table, cell);

    // Comes last, when the whole tree of cells is known: this one call sizes and places everything
    // in it.
    rootCell.PlaceAt({0.0, 0.0});
}

void CGUIMIDISetupDialogBase::AddHeaderCell(Layout::CTableLayoutCell& table,
                                            const CHeaderCell& cell)
{
    // The upper label alone decides; lowerLabel is not read for an empty cell and may be null.
    if (cell.upperLabel == nullptr)
    {
        table.AddCell(MakeEmptyMIDISetupCell(), Layout::CLayoutOptions(), 1);
        return;
    }
    auto* const group = MakeEmptyMIDISetupCell();
    table.AddCell(group, Layout::CLayoutOptions(), 1);
    AddLabel(*group, cell.upperLabel, kSettingsLabelBold);
    AddLabel(*group, cell.lowerLabel,
             cell.isLowerBold ? kSettingsLabelBold : kSettingsLabelNormal);
}

void CGUIMIDISetupDialogBase::AddLabel(Layout::CGroupLayoutCell& group, const char* text,
                                       int weight)
{
    GUI::LightWidgets::CTextLightWidget* const label = CreateSettingsLabel(text, weight);
    // The host's root widget holds the label until ClearContent removes the light widgets; the
    // layout cell only places it.
    contentHost->GetRootLightWidget()->AddChild(label, 1, nullptr);
    group.AddCell(MakeSettingsLightCell(*label), Layout::CLayoutOptions(), 1);
}

void CGUIMIDISetupDialogBase::AddControlCell(Layout::CTableLayoutCell& table,
                                             const CControlCell& cell)
{
    // Tested before the lookup, so an empty cell needs no valid valueId.
    if (cell.kind == EControlKind::kEmpty)
    {
        table.AddCell(MakeEmptyMIDISetupCell(), Layout::CLayoutOptions(), 1);
        return;
    }
    // The id must have been registered with AddValue. An unknown one adds no cell, which moves the
    // controls after it one column to the left of their headers.
    ParamObject* const value =
        model->GetObjects().GetTypedObject<ParamObject>(cell.valueId, true);
    if (value == nullptr)
        return;
    if (cell.kind == EControlKind::kRangeText)
    {
        AddRangeText(table, cell, *value);
        return;
    }
    // Set in each branch of MakeNativeControl, and points into the control itself, so it is valid
    // only as long as the control is.
    Core::IConstCapture* gesture = nullptr;
    std::unique_ptr<GUI::IWidget> control = MakeNativeControl(cell, *value, gesture);
    table.AddCell(MakeSettingsWidgetCell(*control), Layout::CLayoutOptions(), 1);
    widgets.push_back(std::move(control));
    TrackControl(*gesture);
}

// Edit boxes and curve lists have their own branches, and what remains is a check box, either
// plain or as the "Learn" button. Empty cells and range texts do not get here, as AddControlCell
// deals with them first.
std::unique_ptr<GUI::IWidget> CGUIMIDISetupDialogBase::MakeNativeControl(
    const CControlCell& cell, ParamObject& value, Core::IConstCapture*& gesture)
{
    if (cell.kind == EControlKind::kEditBox)
    {
        auto box = std::make_unique<CGUISysParamTextEditBox>(&value);
        box->GetParamControl().GetConverter().SetTemplate("{value}");
        box->SetSize(cell.size);
        box->CreateInParent(contentHost.get());
        gesture = &box->GetParamControl();
        return box;
    }
    if (cell.kind == EControlKind::kCurveList)
    {
        auto list = std::make_unique<CGUISysParamDropDownList>(&value, false);
        list->SetSize(cell.size);
        list->CreateInParent(contentHost.get());
        // The default font.
        list->SetFont(nullptr);
        // Total text length for the reservation, without terminators. With the names of
        // GetMIDICurveDisplayName it is 74 for 13 items: ten of 6 characters, "Fast" and "Slow" of
        // 4, and "Linear" of 6.
        int bytes = 0;
        for (int curve = 0; curve < kMIDICurveCount; ++curve)
            bytes += static_cast<int>(std::strlen(GetCurveItemName(curve)));
        list->ReserveItems(kMIDICurveCount, bytes);
        // Items are added in curve order, so an item's position is its curve number.
        for (int curve = 0; curve < kMIDICurveCount; ++curve)
            list->AddItem(GetCurveItemName(curve));
        list->InvalidateAll();
        gesture = &list->GetParamControl();
        return list;
    }
    auto box = std::make_unique<CGUISysParamCheckBox>(&value);
    if (cell.kind == EControlKind::kLearnButton)
    {
        // The button is a check box drawn as a push button: it stays down while its value, the
        // learner's enabled state, is on.
        box->SetPushLike(true);
        box->SetText(kLearnCaption);
    }
    // Both dimensions must be positive: kLearnButtonSize (60 x 25) is applied, kOwnSize is not.
    if (cell.size.width > 0 && cell.size.height > 0)
        box->SetSize(cell.size);
    box->CreateInParent(contentHost.get());
    gesture = &box->GetParamControl();
    return box;
}

void CGUIMIDISetupDialogBase::AddRangeText(Layout::CTableLayoutCell& table,
                                           const CControlCell& cell, ParamObject& value)
{
    auto* const text = new CGUIParamTextControl(&value, &GetTimerProvider(), true, false);
    const char* const unit = value.GetInfo().GetUnit();
    // The null test has to precede the look at the first character. A value shown as 50 with the
    // unit "%" reads "50 %", and without a unit just "50", with no trailing space.
    text->GetTextViewer().GetConverter().SetTemplate(
        unit != nullptr && unit[0] != '\0' ? "{text_value} {unit}" : "{text_value}");
    ApplySettingsFont(text->GetDrawer().GetTextDrawer(), kSettingsLabelNormal);
    const std::unique_ptr<GUI::ICursor> cursor(
        GUI::CreateSystemCursor(static_cast<int>(GUI::ECursorType::kSizeNS)));
    text->SetCursor(cursor.get());
    text->SetPixelRange(kRangeTextPixelRange);
    text->SetSize(cell.size);
    contentHost->GetRootLightWidget()->AddChild(text, 1, nullptr);
    table.AddCell(MakeSettingsLightCell(*text), Layout::CLayoutOptions(), 1);
    TrackControl(text->GetBinding());
}

void CGUIMIDISetupDialogBase::TrackControl(Core::IConstCapture& control)
{
    // Remembered so that ClearContent can take the listeners off again.
    trackedControls.push_back(&control);
    control.GetBeginCaptureEvent().AddListener(beginCaptureCommand);
    control.GetEndCaptureEvent().AddListener(endCaptureCommand);
    // Added after beginCaptureCommand so that listeners of the changed event find the owner's
    // capture already open.
    control.GetBeginCaptureEvent().AddListener(notifyCommand);
}

void CGUIMIDISetupDialogBase::ClearContent()
{
    // Learning may still be on if no message came before the window closed; left on, the next
    // controller message would change the setting with no window showing it.
    learner->SetEnabled(false);
    for (Core::IConstCapture* const control : trackedControls)
    {
        // A window closed in the middle of a gesture (an edit box keeps one while it has the
        // focus) must not leave the owner's capture open.
        if (control->IsCaptured())
            capture.EndCapture();
        // The listeners go before the controls are deleted, so that a control ending its gesture
        // while it is torn down cannot call the owner's EndCapture a second time.
        control->GetBeginCaptureEvent().RemoveListener(beginCaptureCommand);
        control->GetBeginCaptureEvent().RemoveListener(notifyCommand);
        control->GetEndCaptureEvent().RemoveListener(endCaptureCommand);
    }
    // These pointers lead into the controls deleted by the next two steps.
    trackedControls.clear();
    contentHost->RemoveAllLightWidgets();
    widgets.clear();
}

} // namespace Mirren::Audio::Plugin
