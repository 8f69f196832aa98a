// The plug-in's modal settings window, "Global Settings" or "Current Preset Settings": a tab
// control with up to three pages ("General", "Control Input", "Control Output") above "Ok" and
// "Cancel". It edits the values its opener lent it; the opener copies them back into the plug-in
// only when Run reports "Ok".
#pragma once

#include "Mirren/Audio/PluginGUI/GeneralSettingsPane.h"
#include "Mirren/Audio/PluginGUI/MIDICCSettingsPane.h"
#include "Mirren/GUI/TopLevelWindow.h"
#include "Mirren/GUI/WidgetEventsForwarder.h"
#include "Mirren/GUI/Widgets/PushButton.h"
#include "Mirren/GUI/Widgets/TabWidget.h"
#include "Mirren/Serialization/Serialize.h"

namespace Mirren::Core
{
class ICommand;
}

namespace Mirren::Audio::Plugin
{

// The opener constructs the dialog, sets the skin choice, hides it, creates it owned by the
// editor's window, titles and centres it, restores the selected tab (DeSerialize), may select a
// page, shows it and runs it; afterwards it saves the tab (Serialize) and destroys the dialog.
// Every value is borrowed and must outlive the dialog. The window's thread only.
class CPluginSettingsDialog : public GUI::CWindow,
                              public GUI::CWidgetEventsTarget,
                              public virtual Serialization::ISerialize,
                              public virtual Serialization::IDeSerialize
{
public:
    // The pages' fixed places, as SelectPage counts them.
    static constexpr int kGeneralPage = 0;
    static constexpr int kControlInputPage = 1;
    static constexpr int kControlOutputPage = 2;

    // lastMessage must not be null; refreshRate, useGlobalSkin, useGlobalInput, useGlobalOutput
    // and sendMIDIForInputs may be null, which leaves out their rows. An empty settings
    // collection leaves out its page.
    CPluginSettingsDialog(IConstMIDICCMessage* lastMessage,
                          DataModel::TICaptureValue<const char*>& skinFile,
                          const CMIDICCPaneParams& inputParams,
                          Containers::IVector<IMIDICCSetting>& inputSettings,
                          const CMIDICCPaneParams& outputParams,
                          Containers::IVector<IMIDICCSetting>& outputSettings,
                          DataModel::CSettingNumberValue* refreshRate,
                          DataModel::CSettingSwitchValue* useGlobalSkin,
                          DataModel::CSettingSwitchValue* useGlobalInput,
                          DataModel::CSettingSwitchValue* useGlobalOutput,
                          DataModel::CSettingSwitchValue* sendMIDIForInputs);
    CPluginSettingsDialog(const CPluginSettingsDialog&) = delete;
    CPluginSettingsDialog& operator=(const CPluginSettingsDialog&) = delete;
    // Takes the native window down while the pages are whole, then unbinds the buttons.
    ~CPluginSettingsDialog() override;

    // Whether the "General" page offers the skin file (initially true).
    void SetSkinChoiceEnabled(bool isEnabled);
    // Selects the page at its fixed place (kGeneralPage...): without a "General" tab the places
    // above it move down by one. A negative index does nothing.
    void SelectPage(int index);
    [[nodiscard]] GUI::Widgets::CTabWidget& GetTabWidget() { return tabs; }

    // Runs the modal loop with the owner disabled until "Ok", "Cancel", Escape or the close box
    // ends it; true only when "Ok" ended it. False at once without a native window.
    virtual bool Run();

    // "v" (0) and "tab", the selected tab's index.
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // Selects the tab read under "tab" when both "v" and "tab" could be read; otherwise changes
    // nothing and returns false.
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override;

    // A window of the dialog class.
    bool Create(Platform::WindowHandle owner) override;
    [[nodiscard]] GUI::IWidgetEventsTarget& GetWidgetEventsTarget() override { return *this; }
    // Builds the tabs and buttons under the busy cursor; false, building nothing, without a root
    // object, which refuses the window.
    bool OnCreate(const GUI::IWindowCreateEvent& event) override;
    // Removes the tabs; the pages stay for another creation.
    void OnDestroy(const GUI::IEvent& event) override;

protected:
    // The widget the content is built in: the window's content widget.
    [[nodiscard]] virtual GUI::IWidget* GetRootObject();

private:
    void OnOk();
    void OnCancel();
    // Builds the content in root.
    void BuildContent(GUI::IWidget& root);
    [[nodiscard]] bool HasGeneralTab() const;

    Core::ICommand* okCommand = nullptr;
    Core::ICommand* cancelCommand = nullptr;
    GUI::Widgets::CTabWidget tabs;
    CGeneralSettingsPane generalPage;
    CMIDICCSettingsPane inputPage;
    CMIDICCSettingsPane outputPage;
    GUI::Widgets::CButton okButton;
    GUI::Widgets::CButton cancelButton;
    bool accepted = false;
};

} // namespace Mirren::Audio::Plugin
