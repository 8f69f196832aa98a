// The "General" settings page: its rows, the link that disables the skin file row while the
// global skin is used, and the skin file dialog. Not RT: GUI thread only.
#include "Mirren/Audio/PluginGUI/GeneralSettingsPane.h"

#include "Mirren/Audio/PluginGUI/SettingsPaneParts.h"
#include "Mirren/Core/Command.h"
#include "Mirren/DataModel/GUIWidgets/GUISysParamCheckBox.h"
#include "Mirren/DataModel/GUIWidgets/GUISysParamTextEditBox.h"
#include "Mirren/DataModel/MultipleCaptureParamLink.h"
#include "Mirren/GUI/Dialogs/FileOpenDialog.h"
#include "Mirren/GUI/LightWidget.h"
#include "Mirren/Layout/GroupLayoutCell.h"
#include "Mirren/Layout/LayoutOptions.h"
#include "Mirren/System/FileSystem.h"

namespace Mirren::Audio::Plugin
{
namespace
{
constexpr int kGeneralPaneHMargin = 15;
constexpr int kGeneralPaneVMargin = 5;
constexpr int kGeneralPaneRowSpacing = 5;
constexpr int kSkinFileRowSpacing = 10;
constexpr int kSkinFileBoxWidth = 500;
constexpr int kSkinFileBoxHeight = 20;
constexpr int kRefreshRateBoxWidth = 35;

// The row is allocated with new and not deleted in this code; the caller fills it and passes it on
// to the root cell through AddGeneralPaneRow.
Layout::CGroupLayoutCell* MakeGeneralPaneRow(int spacing)
{
    return new Layout::CGroupLayoutCell(0, 0, 0, 0, spacing, Layout::kHorizontal);
}

void AddGeneralPaneWidget(Layout::CGroupLayoutCell& row, GUI::IWidget& widget)
{
    row.AddCell(MakeSettingsWidgetCell(widget), Layout::CLayoutOptions(), 1);
}

void AddGeneralPaneLabel(Layout::CGroupLayoutCell& row, GUI::ILightWidget& label)
{
    row.AddCell(MakeSettingsLightCell(label), Layout::CLayoutOptions(), 1);
}

// Every row sits at the left of the page.
void AddGeneralPaneRow(Layout::CGroupLayoutCell& root, Layout::ILayoutCell* row)
{
    Layout::CLayoutOptions left;
    left.SetHAlign(Core::Align::kLeft);
    root.AddCell(row, left, 1);
}
} // namespace

// Prepares labels, parameters and optional controls once; OnCreate gives them windows and
// positions. The base's GetWidgetEventsTarget is called by its qualified name because the override
// returns this object itself, which would make the target forward to itself. The skinFile given to
// the box is the argument, not the member, which is declared later and is not yet bound at that
// point.
CGeneralSettingsPane::CGeneralSettingsPane(DataModel::TICaptureValue<const char*>& skinFile,
                                           DataModel::CSettingSwitchValue* useGlobalSkin,
                                           DataModel::CSettingNumberValue* refreshRate)
    : CWidgetEventsTarget(CScrollablePane::GetWidgetEventsTarget()),
      content(CreateSettingsPaneBackground(), 1), skinFileBox(&skinFile), skinFile(skinFile)
{
    SetUpSettingsLabel(skinFileLabel, "Skin file path:", kSettingsLabelNormal);
    browseButton.SetText("Browse...");
    SetUpSettingsLabel(useGlobalSkinLabel, "Use global skin", kSettingsLabelNormal);
    SetUpSettingsLabel(refreshRateLabel, "Output data refresh rate:", kSettingsLabelNormal);
    SetUpSettingsLabel(unitLabel, "Hz", kSettingsLabelNormal);
    // The pointer is kept because the destructor needs the same command to unregister it from the
    // button.
    browseCommand = new Core::TCommand<CGeneralSettingsPane>(this, &CGeneralSettingsPane::OnBrowse);
    browseButton.GetClickedEvent().AddListener(browseCommand);
    if (useGlobalSkin != nullptr)
    {
        useGlobalLink = std::make_unique<DataModel::Objects::CMultipleCaptureParamLink>();
        useGlobalLink->SetEnabled(true);
        // Reversed, so that a ticked switch turns its targets off: switch on gives enabled false,
        // switch off gives enabled true.
        useGlobalLink->SetReverse(true);
        useGlobalSkinParam.reset(DataModel::CreateSettingSwitchWrapper(*useGlobalSkin));
        useGlobalLink->AddSource(useGlobalSkinParam.get());
        // The check box edits the same parameter object that is the link's source, so a tick and
        // the enabled state of the bound widgets share one value.
        useGlobalSkinBox = std::make_unique<DataModel::GUIWidgets::CGUISysParamCheckBox>(
            useGlobalSkinParam.get());
    }
    if (refreshRate != nullptr)
    {
        refreshRateParam.reset(DataModel::CreateRefreshRateWrapper(*refreshRate));
        refreshRateBox = std::make_unique<DataModel::GUIWidgets::CGUISysParamTextEditBox>(
            refreshRateParam.get());
    }
}

// Takes things apart from the users down to what they use. The link goes before its source
// parameter, and each box goes before the parameter it was built on.
CGeneralSettingsPane::~CGeneralSettingsPane()
{
    // The content is a member and is destroyed before the scrollable pane base, so the base has to
    // let go of it first.
    SetContent(nullptr, false);
    browseButton.GetClickedEvent().RemoveListener(browseCommand, true);
    DropEnableBindings();
    content.RemoveAllLightWidgets();
    useGlobalLink.reset();
    useGlobalSkinBox.reset();
    useGlobalSkinParam.reset();
    refreshRateBox.reset();
    refreshRateParam.reset();
}

void CGeneralSettingsPane::BindEnabledToUseGlobal(GUI::IObject& widget)
{
    if (useGlobalLink == nullptr)
        return;
    // Held through unique_ptr, so the parameter objects stay at the same address when the vector
    // grows; the link is given their raw pointers.
    enableBindings.emplace_back(CreateEnabledStateParam(widget));
    useGlobalLink->AddTarget(enableBindings.back().get());
}

// The link is disconnected before the parameters are freed, since it would otherwise be left with
// pointers to deleted targets.
void CGeneralSettingsPane::DropEnableBindings()
{
    // The link forgets its source with its targets: the next build gives it back.
    if (useGlobalLink != nullptr)
        useGlobalLink->Disconnect();
    enableBindings.clear();
}

// Builds the page anew for each native window: content first, as the parent of every control, then
// the rows from top to bottom, and last the placement. A row whose control was not made in the
// constructor is skipped.
bool CGeneralSettingsPane::OnCreate(const GUI::IWindowCreateEvent& event)
{
    CWidgetEventsTarget::OnCreate(event);
    content.CreateInParent(this);
    SetContent(&content, false);
    GUI::ILightWidget& labels = *content.GetRootLightWidget();

    // On the first build the source added by the constructor is normally still there. After
    // OnDestroy the count is 0 and the source must be added again, or the new bindings would have
    // nothing to follow.
    if (useGlobalLink != nullptr && useGlobalLink->GetSourceCount() == 0)
        useGlobalLink->AddSource(useGlobalSkinParam.get());

    // The root cell is a local that serves this one layout pass; it is gone when the method
    // returns, so later size changes do not move the rows.
    Layout::CGroupLayoutCell root(0, 0, kGeneralPaneHMargin, kGeneralPaneVMargin,
                                  kGeneralPaneRowSpacing, Layout::kVertical);
    if (useGlobalSkinBox != nullptr)
    {
        Layout::CGroupLayoutCell* const row = MakeGeneralPaneRow(kGeneralPaneRowSpacing);
        useGlobalSkinBox->CreateInParent(&content);
        AddGeneralPaneWidget(*row, *useGlobalSkinBox);
        labels.AddChild(&useGlobalSkinLabel, 0, nullptr);
        AddGeneralPaneLabel(*row, useGlobalSkinLabel);
        AddGeneralPaneRow(root, row);
    }
    if (skinChoice)
    {
        // One more gap above the skin file block.
        root.AddCell(new Layout::CGroupLayoutCell(0, 0, 0, 0, 0, Layout::kVertical),
                     Layout::CLayoutOptions(), 1);
        Layout::CGroupLayoutCell* const labelRow = MakeGeneralPaneRow(0);
        labels.AddChild(&skinFileLabel, 0, nullptr);
        AddGeneralPaneLabel(*labelRow, skinFileLabel);
        AddGeneralPaneRow(root, labelRow);

        Layout::CGroupLayoutCell* const row = MakeGeneralPaneRow(kSkinFileRowSpacing);
        skinFileBox.SetSize({kSkinFileBoxWidth, kSkinFileBoxHeight});
        skinFileBox.CreateInParent(&content);
        AddGeneralPaneWidget(*row, skinFileBox);
        browseButton.CreateInParent(&content);
        AddGeneralPaneWidget(*row, browseButton);
        AddGeneralPaneRow(root, row);
        // Bound on each build, because OnDestroy throws the previous bindings away.
        BindEnabledToUseGlobal(skinFileBox);
        BindEnabledToUseGlobal(browseButton);
    }
    if (refreshRateBox != nullptr)
    {
        Layout::CGroupLayoutCell* const row = MakeGeneralPaneRow(kGeneralPaneRowSpacing);
        labels.AddChild(&refreshRateLabel, 0, nullptr);
        AddGeneralPaneLabel(*row, refreshRateLabel);
        refreshRateBox->CreateInParent(&content);
        // Only the width is fixed; the height is the one the box already has.
        refreshRateBox->SetSize({kRefreshRateBoxWidth, refreshRateBox->GetSize().height});
        DataModel::Objects::CParamDataToText& format =
            refreshRateBox->GetParamControl().GetConverter();
        // Shows the rate without decimals, so 29.97 reads as 30. The template holds the bare
        // number because the unit stands in a label of its own.
        format.GetNumberFormat().SetPrintfFormat("%.0f");
        format.SetTemplate("{value}");
        AddGeneralPaneWidget(*row, *refreshRateBox);
        labels.AddChild(&unitLabel, 0, nullptr);
        AddGeneralPaneLabel(*row, unitLabel);
        AddGeneralPaneRow(root, row);
    }
    // The rows are placed before the root's size is read, and the content takes that size so that
    // it covers all of them.
    root.PlaceAt({0.0, 0.0});
    content.SetSize(root.GetSize());
    return true;
}

// Undoes what OnCreate added to the link and the label root, so that the next build does not add
// the same labels and targets twice. The base handler runs last.
void CGeneralSettingsPane::OnDestroy(const GUI::IEvent& event)
{
    DropEnableBindings();
    content.RemoveAllLightWidgets();
    CWidgetEventsTarget::OnDestroy(event);
}

// Writes the chosen path into the same value that the skin file box was built on. If the dialog
// returns false, the value stays as it was.
void CGeneralSettingsPane::OnBrowse()
{
    GUI::Dialogs::CFileOpenDialog dialog;
    dialog.AddFilter("Skin Files (*.xml)", "*.xml");
    const char* const current = skinFile.GetValue();
    // A path that names a folder is not preset as the file name, nor is one that does not exist.
    if (System::FileExists(current) && !System::DirectoryExists(current))
        dialog.SetFileName(current);
    char* chosen = nullptr;
    if (!dialog.Run(this, &chosen))
        return;
    // The value is set before the buffer is freed, because chosen is an array that this method has
    // to delete itself.
    skinFile.SetValue(chosen);
    delete[] chosen;
}

} // namespace Mirren::Audio::Plugin
