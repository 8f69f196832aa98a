// The modal window in which the user routes a slot's channels to its hosted plug-in: how many
// plug-in inputs and outputs are used (or automatic), the slot channel of each plug-in channel and
// whether unused slot outputs are muted.
#pragma once

#include "Mirren/GUI/TopLevelWindow.h"
#include "Mirren/GUI/WidgetEventsForwarder.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Mirren::Core
{
class ICommand;
}

namespace Mirren::DataModel
{
template<typename T, typename Info>
class TICaptureObject;
namespace Objects
{
class IConstParamInfo;
}
} // namespace Mirren::DataModel

namespace Mirren::GUI
{
class CWidgetLayoutCell;
class IObject;
namespace Widgets
{
class CDropDownList;
class CButton;
} // namespace Widgets
} // namespace Mirren::GUI

namespace Mirren::Layout
{
class ILayoutCell;
}

namespace Mirren::Audio::Plugin
{
class IAudioProcessor;
}

namespace Mirren::Audio::DSP
{
class CProcessorIOMap;
}

namespace Mirren::Audio::PluginHost
{

// Edits the map in place: every control writes at once, so the caller runs it on a copy and
// decides afterwards, from RunModal's answer and a comparison with the slot's map, whether to
// apply the copy. The native window and its content exist only during RunModal. GUI thread only.
class CAudioPluginIOWindow final : public GUI::CWindow, public GUI::CWidgetEventsTarget
{
public:
    // map and processor are borrowed and must outlive the window; the slot channel counts are
    // the slot channels offered to plug-in inputs and outputs.
    CAudioPluginIOWindow(DSP::CProcessorIOMap* map, Plugin::IAudioProcessor* processor,
                         int32_t slotInputChannels, int32_t slotOutputChannels);
    CAudioPluginIOWindow(const CAudioPluginIOWindow&) = delete;
    CAudioPluginIOWindow& operator=(const CAudioPluginIOWindow&) = delete;
    ~CAudioPluginIOWindow() override;

    // Shows the window modally over owner (null: over the screen) and answers true exactly when
    // "Ok" ended the run.
    bool RunModal(GUI::IObject* owner);
    using CWindowBase::RunModal;

    bool Create(Platform::WindowHandle owner) override;
    [[nodiscard]] GUI::IWidgetEventsTarget& GetWidgetEventsTarget() override { return *this; }
    // Builds the content in the content widget; nothing without one.
    bool OnCreate(const GUI::IWindowCreateEvent& event) override;
    // Passes the event on, then tears the content down.
    void OnDestroy(const GUI::IEvent& event) override;

private:
    using ParamObject = DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>;
    class CChannelSelection;

    void BuildContent(GUI::IWidget& root);
    // A row of a text label of at least labelWidth and a widget.
    Layout::ILayoutCell* MakeRow(const char* text, int32_t labelWidth, GUI::IWidget& widget,
                                 float widgetWeight);
    // The channel list of one plug-in channel, its row and its command.
    void AddChannelRow(Layout::ILayoutCell& group, bool isInput, int32_t channel);
    // Shows the titles and rows of the used channels, fills the lists and lays the content out.
    void OnCountChanged();
    void ShowChannelRows();
    void FillChannelLists();
    void OnChannelSelected(bool isInput, int32_t channel);
    // The buttons' clicks post the end of the run.
    void PostOk();
    void PostCancel();
    void End(bool isConfirmed);
    void ClearContent();

    DSP::CProcessorIOMap* map;
    Plugin::IAudioProcessor* processor;
    int32_t slotInputChannels;
    int32_t slotOutputChannels;
    int32_t maxInputs = 0;
    int32_t maxOutputs = 0;
    std::unique_ptr<ParamObject> inputsCountParam;
    std::unique_ptr<ParamObject> outputsCountParam;
    std::unique_ptr<ParamObject> muteParam;
    std::unique_ptr<Core::ICommand> countChanged;
    std::vector<std::unique_ptr<GUI::Widgets::CDropDownList>> inputLists;
    std::vector<std::unique_ptr<GUI::Widgets::CDropDownList>> outputLists;
    std::vector<std::unique_ptr<CChannelSelection>> selectionCommands;
    std::unique_ptr<GUI::Widgets::CButton> okButton;
    std::unique_ptr<GUI::Widgets::CButton> cancelButton;
    std::unique_ptr<Core::ICommand> okCommand;
    std::unique_ptr<Core::ICommand> cancelCommand;
    std::unique_ptr<Core::ICommand> okClicked;
    std::unique_ptr<Core::ICommand> cancelClicked;

    // Only while the native window exists.
    std::unique_ptr<GUI::CWidgetLayoutCell> rootCell;
    std::vector<std::unique_ptr<GUI::IWidget>> contentWidgets;
    Layout::ILayoutCell* inputTitle = nullptr;
    Layout::ILayoutCell* outputTitle = nullptr;
    std::vector<Layout::ILayoutCell*> inputRows;
    std::vector<Layout::ILayoutCell*> outputRows;

    bool isRefreshing = false;
    bool result = false;
};

} // namespace Mirren::Audio::PluginHost
