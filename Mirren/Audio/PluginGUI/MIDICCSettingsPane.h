// The "Control Input" and "Control Output" pages of the plug-in settings dialog: one table row per
// parameter with its MIDI controller setting (automation and MIDI switches, channel, controller
// number, a Learn switch, response curve and the range the controller covers), a row of controls
// that set one column for every parameter at once, and the page's "use global" and send-MIDI
// switches.
#pragma once

#include "Mirren/Containers/Vector.h"
#include "Mirren/DataModel/PluginSettingWrappers.h"
#include "Mirren/GUI/LightWidgetAdapter.h"
#include "Mirren/GUI/WidgetEventsForwarder.h"
#include "Mirren/GUI/Widgets/ScrollablePane.h"

#include <memory>
#include <vector>

namespace Mirren::DataModel::Objects
{
class CCaptureParamLink;
class CMultipleCaptureParamLink;
} // namespace Mirren::DataModel::Objects

namespace Mirren::Layout
{
class CGroupLayoutCell;
class CTableLayoutCell;
} // namespace Mirren::Layout

namespace Mirren::Audio::Plugin
{

class IConstMIDICCMessage;
class IMIDICCSetting;

// The parameters a page shows, in the order of their settings; not owned.
using CMIDICCPaneParams = std::vector<const DataModel::IConstParamObject*>;

// The page edits the settings and flags it was lent directly (the dialog's opener copies them back
// on "Ok"); all of them, the parameters and the message must outlive the page. The content is
// built each time the page's native window is created and cleared when it is destroyed; building
// changes no setting. GUI thread only: the message's events must fire there.
class CMIDICCSettingsPane : public GUI::Widgets::CScrollablePane, public GUI::CWidgetEventsTarget
{
public:
    // useGlobal may be null: the page then has no "Use global setting" switch.
    CMIDICCSettingsPane(IConstMIDICCMessage& message, const CMIDICCPaneParams& parameters,
                        Containers::IVector<IMIDICCSetting>& settings,
                        DataModel::CSettingSwitchValue* useGlobal);
    CMIDICCSettingsPane(const CMIDICCSettingsPane&) = delete;
    CMIDICCSettingsPane& operator=(const CMIDICCSettingsPane&) = delete;
    ~CMIDICCSettingsPane() override;

    // The "Control Output" page: channels from 1, the automation column, the response names
    // from slow to fast, and no send-MIDI switch. Read at the next build.
    void SetOutput(bool isOutputPage) { isOutput = isOutputPage; }
    [[nodiscard]] bool IsOutput() const { return isOutput; }
    // The flag behind "Send MIDI events when parameters values change" (input page only), or
    // null for none. Read at the next build.
    void SetSendMIDI(DataModel::CSettingSwitchValue* value) { sendMIDI = value; }
    [[nodiscard]] int GetSettingCount() const;

    [[nodiscard]] GUI::IWidgetEventsTarget& GetWidgetEventsTarget() override { return *this; }
    // Builds the page; always lets the creation go on.
    bool OnCreate(const GUI::IWindowCreateEvent& event) override;
    // Clears the page.
    void OnDestroy(const GUI::IEvent& event) override;

private:
    // What one build makes of the whole page, for the rows to use.
    struct SPageValues;

    void BuildSwitchRows(Layout::CGroupLayoutCell& outer, SPageValues& page);
    void BuildHeader(Layout::CTableLayoutCell& table);
    void BuildAllParametersRow(Layout::CTableLayoutCell& table, SPageValues& page);
    void BuildParameterRow(Layout::CTableLayoutCell& table, SPageValues& page, int index);
    // Links and controls go before the values they refer to.
    void Clear();

    // Takes ownership; the returned pointer stays the caller's to use.
    template<typename Value>
    Value* Keep(Value* value);
    template<typename Widget>
    Widget* KeepWidget(Widget* widget);
    DataModel::Objects::CMultipleCaptureParamLink* MakeGroupLink();
    // On the global link, when the page has one.
    void FollowUseGlobal(SPageValues& page, GUI::IObject& control);
    [[nodiscard]] int GetChannelMin() const;

    Containers::IVector<IMIDICCSetting>& settings;
    const CMIDICCPaneParams& parameters;
    IConstMIDICCMessage& message;
    bool isOutput = false;
    DataModel::CSettingSwitchValue* useGlobal;
    DataModel::CSettingSwitchValue* sendMIDI = nullptr;
    GUI::CLightWidgetAdapter content;
    std::vector<std::unique_ptr<GUI::CWidget>> widgets;
    std::vector<std::unique_ptr<DataModel::IConstParamObject>> values;
    std::vector<std::unique_ptr<DataModel::Objects::CCaptureParamLink>> learnLinks;
    std::vector<std::unique_ptr<DataModel::Objects::CMultipleCaptureParamLink>> groupLinks;
};

} // namespace Mirren::Audio::Plugin
