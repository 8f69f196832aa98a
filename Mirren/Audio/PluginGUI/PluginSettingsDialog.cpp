// The plug-in settings dialog: its pages and the rule that chooses them, its layout, its buttons,
// its modal run and the selected tab it saves. Not RT: GUI thread only.
#include "Mirren/Audio/PluginGUI/PluginSettingsDialog.h"

#include "Mirren/Audio/PluginGUI/SettingsPaneParts.h"
#include "Mirren/Core/Command.h"
#include "Mirren/GUI/Cursors.h"
#include "Mirren/GUI/SharedCursor.h"
#include "Mirren/GUI/TopLevelWindowKinds.h"
#include "Mirren/GUI/WidgetLayoutCell.h"
#include "Mirren/Layout/GroupLayoutCell.h"
#include "Mirren/Layout/LayoutOptions.h"
#include "Mirren/Serialization/DataStream.h"

#include <cstdint>
#include <memory>

namespace Mirren::Audio::Plugin
{
namespace
{
constexpr int kSettingsRootMargin = 4;
constexpr int kSettingsRootSpacing = 4;
constexpr int kSettingsButtonMargin = 2;
constexpr int kSettingsButtonSpacing = 5;
// Every page's size and place inside the tab control (under the tab headers), and the control's
// size.
constexpr Core::C2DSize kSettingsPageSize{695, 510};
constexpr Core::C2DPoint kSettingsPagePosition{5, 24};
constexpr Core::C2DSize kSettingsTabsSize{710, 540};
constexpr std::int32_t kSettingsRecordVersion = 0;

// Shows the application-starting cursor until it goes, then the cursor shown before.
class CSettingsBusyCursor
{
public:
    CSettingsBusyCursor()
        : cursor(GUI::CreateSystemCursor(static_cast<int>(GUI::ECursorType::kAppStarting))),
          previous(GUI::SetCursorTo(cursor->GetHandle()))
    {
    }
    CSettingsBusyCursor(const CSettingsBusyCursor&) = delete;
    CSettingsBusyCursor& operator=(const CSettingsBusyCursor&) = delete;
    ~CSettingsBusyCursor() { GUI::SetCursorTo(previous); }

private:
    const std::unique_ptr<GUI::ICursor> cursor;
    const Platform::CursorHandle previous;
};
} // namespace

CPluginSettingsDialog::CPluginSettingsDialog(IConstMIDICCMessage* lastMessage,
                                             DataModel::TICaptureValue<const char*>& skinFile,
                                             const CMIDICCPaneParams& inputParams,
                                             Containers::IVector<IMIDICCSetting>& inputSettings,
                                             const CMIDICCPaneParams& outputParams,
                                             Containers::IVector<IMIDICCSetting>& outputSettings,
                                             DataModel::CSettingNumberValue* refreshRate,
                                             DataModel::CSettingSwitchValue* useGlobalSkin,
                                             DataModel::CSettingSwitchValue* useGlobalInput,
                                             DataModel::CSettingSwitchValue* useGlobalOutput,
                                             DataModel::CSettingSwitchValue* sendMIDIForInputs)
    : CWidgetEventsTarget(CWindow::GetWidgetEventsTarget()),
      generalPage(skinFile, useGlobalSkin, refreshRate),
      inputPage(*lastMessage, inputParams, inputSettings, useGlobalInput),
      outputPage(*lastMessage, outputParams, outputSettings, useGlobalOutput)
{
    inputPage.SetSendMIDI(sendMIDIForInputs);
    outputPage.SetOutput(true);
    SetCloseOnEscape(true);
}

CPluginSettingsDialog::~CPluginSettingsDialog()
{
    if (IsCreated())
        Destroy();
    okButton.GetClickedEvent().RemoveListener(okCommand, true);
    cancelButton.GetClickedEvent().RemoveListener(cancelCommand, true);
}

void CPluginSettingsDialog::SetSkinChoiceEnabled(bool isEnabled)
{
    generalPage.SetSkinChoiceEnabled(isEnabled);
}

bool CPluginSettingsDialog::HasGeneralTab() const
{
    return generalPage.HasRefreshRate() || generalPage.IsSkinChoiceEnabled();
}

void CPluginSettingsDialog::SelectPage(int index)
{
    if (index < 0)
        return;
    // Only a missing "General" tab moves the places; the openers ask for the Control pages
    // only where they exist.
    if (!HasGeneralTab() && index > kGeneralPage)
        --index;
    tabs.SelectTab(index);
}

bool CPluginSettingsDialog::Run()
{
    // A run that "Ok" does not end reports false, whatever an earlier run ended with.
    accepted = false;
    RunModal(true);
    return accepted;
}

bool CPluginSettingsDialog::Serialize(Serialization::IWriteDataStream& stream) const
{
    // Reading the selection asks the control and changes nothing.
    const std::int32_t tab = const_cast<GUI::Widgets::CTabWidget&>(tabs).GetSelectedTab();
    return stream.WriteInt32("v", kSettingsRecordVersion) && stream.WriteInt32("tab", tab);
}

bool CPluginSettingsDialog::DeSerialize(Serialization::IReadDataStream& stream)
{
    std::int32_t version = 0;
    std::int32_t tab = 0;
    if (!stream.ReadInt32("v", version) || !stream.ReadInt32("tab", tab))
        return false;
    tabs.SelectTab(tab);
    return true;
}

bool CPluginSettingsDialog::Create(Platform::WindowHandle owner)
{
    return CreateNativeWindow(owner, GUI::GetDialogWindowKind(0));
}

GUI::IWidget* CPluginSettingsDialog::GetRootObject()
{
    return GetContentWidget();
}

bool CPluginSettingsDialog::OnCreate(const GUI::IWindowCreateEvent& event)
{
    const CSettingsBusyCursor busy;
    CWidgetEventsTarget::OnCreate(event);
    GUI::IWidget* const root = GetRootObject();
    if (root == nullptr)
        return false;
    BuildContent(*root);
    if (okCommand == nullptr)
    {
        okCommand = new Core::TCommand<CPluginSettingsDialog>(this, &CPluginSettingsDialog::OnOk);
        okButton.GetClickedEvent().AddListener(okCommand);
    }
    if (cancelCommand == nullptr)
    {
        cancelCommand =
            new Core::TCommand<CPluginSettingsDialog>(this, &CPluginSettingsDialog::OnCancel);
        cancelButton.GetClickedEvent().AddListener(cancelCommand);
    }
    return true;
}

// The layout cells only place and size the controls once: nothing follows later size changes.
void CPluginSettingsDialog::BuildContent(GUI::IWidget& root)
{
    GUI::CWidgetLayoutCell rootCell(&root, kSettingsRootMargin, kSettingsRootMargin,
                                    kSettingsRootSpacing, Layout::kVertical);
    rootCell.SetPlacesWidget(false);
    rootCell.SetAutoSize(true);

    // The root cell's width holds the window's frame as well as its content, which an alignment
    // across it would reach into: the lines go from the left margin, and the buttons line up at
    // the right end of a line as wide as the tabs.
    Layout::CLayoutOptions left;
    left.SetHAlign(Core::Align::kLeft);
    tabs.CreateInParent(&root);
    rootCell.AddCell(MakeSettingsWidgetCell(tabs), left, 1);
    const auto addPage = [this](GUI::Widgets::CScrollablePane& page, const char* title)
    {
        page.SetSize(kSettingsPageSize);
        page.SetPosition(kSettingsPagePosition);
        tabs.AddTab(&page, title, 0, nullptr);
    };
    if (HasGeneralTab())
        addPage(generalPage, "General");
    if (inputPage.GetSettingCount() > 0)
        addPage(inputPage, "Control Input");
    if (outputPage.GetSettingCount() > 0)
        addPage(outputPage, "Control Output");
    tabs.SetSize(kSettingsTabsSize);

    okButton.CreateInParent(&root);
    okButton.SetText("Ok");
    cancelButton.CreateInParent(&root);
    cancelButton.SetText("Cancel");
    auto* const buttons = new Layout::CGroupLayoutCell(0, 0, kSettingsButtonMargin,
                                                       kSettingsButtonMargin,
                                                       kSettingsButtonSpacing, Layout::kHorizontal);
    buttons->AddCell(MakeSettingsWidgetCell(okButton), Layout::CLayoutOptions(), 1);
    buttons->AddCell(MakeSettingsWidgetCell(cancelButton), Layout::CLayoutOptions(), 1);
    auto* const buttonsLine =
        new Layout::CGroupLayoutCell(kSettingsTabsSize.width, 0, 0, 0, 0, Layout::kHorizontal);
    buttonsLine->SetAutoWidth(false);
    buttonsLine->SetInternalHAlign(Core::Align::kRight);
    buttonsLine->AddCell(buttons, Layout::CLayoutOptions(), 1);
    rootCell.AddCell(buttonsLine, left, 1);
    rootCell.PlaceAt({0.0, 0.0});
}

void CPluginSettingsDialog::OnDestroy(const GUI::IEvent& event)
{
    tabs.RemoveAllTabs();
    CWidgetEventsTarget::OnDestroy(event);
}

void CPluginSettingsDialog::OnOk()
{
    accepted = true;
    Destroy();
}

void CPluginSettingsDialog::OnCancel()
{
    accepted = false;
    Destroy();
}

} // namespace Mirren::Audio::Plugin
