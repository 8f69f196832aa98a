// What the MIDI set-up windows of a control and of an action trigger share: the values they edit,
// kept by id in a model of their own, the learner behind their "Learn" button, and the window
// content, built from those values each time the window opens and torn down each time it closes.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Core/Geometry.h"
#include "Mirren/GUI/FrameWindow.h"
#include "Mirren/GUI/WidgetEventsForwarder.h"

#include <memory>
#include <string>
#include <vector>

namespace Mirren::AppEngine
{
class CSkinModel;
}

namespace Mirren::Core
{
class ICapture;
class IConstCapture;
class IEnable;
} // namespace Mirren::Core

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
class CLightWidgetAdapter;
class IWidget;
} // namespace Mirren::GUI

namespace Mirren::Layout
{
class CGroupLayoutCell;
class CTableLayoutCell;
} // namespace Mirren::Layout

namespace Mirren::Audio::Plugin
{

// A set-up window is not modal and has no Ok or Cancel: its controls write straight into the
// live setting, and each gesture on one of them is reported to the owner twice, as a capture
// bracket of the owner's capture object and as a notification of GetChangedEvent at its start.
// The owner makes the dialog once and shows it again on later requests: when IsCreated is false,
// SetVisible(false) and Create (owned by the editor's window), then place it and show it. Every
// opening rebuilds the content; closing (close box or Escape) tears it down and stops learning.
// The values live from construction to destruction, so the controls are always deleted before
// the values they are bound to. GUI thread only.
class CGUIMIDISetupDialogBase : public GUI::CToolFrameWindow, public GUI::CWidgetEventsTarget
{
public:
    CGUIMIDISetupDialogBase(const CGUIMIDISetupDialogBase&) = delete;
    CGUIMIDISetupDialogBase& operator=(const CGUIMIDISetupDialogBase&) = delete;
    // Takes an open window down first (OnDestroy tears the content down), then deletes the
    // values, then the learner.
    ~CGUIMIDISetupDialogBase() override;

    [[nodiscard]] GUI::IWidgetEventsTarget& GetWidgetEventsTarget() override { return *this; }
    // Titles the window and builds the content in its content widget; false, with the title
    // alone, when the window has no content widget.
    bool OnCreate(const GUI::IWindowCreateEvent& event) override;
    // Passes the event on, then tears the content down and stops learning.
    void OnDestroy(const GUI::IEvent& event) override;

    // Notified at the start of every gesture on a control, after the owner's BeginCapture. The
    // owner adds its listener before showing the dialog and removes it before deleting it.
    [[nodiscard]] Core::IEventProvider& GetChangedEvent() { return changedEvent; }
    // The values by id ("midiEnabled", "channel", "number", "learn", ...).
    [[nodiscard]] AppEngine::CSkinModel& GetModel() { return *model; }

protected:
    using ParamObject = DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>;

    // What a control cell holds; an empty cell holds nothing.
    enum class EControlKind
    {
        kEmpty,
        kCheckBox,
        kEditBox,
        kLearnButton,
        kCurveList,
        kRangeText,
    };
    // A header cell: an upper bold label over a lower label; an upper label of null is an empty
    // cell.
    struct CHeaderCell
    {
        const char* upperLabel;
        const char* lowerLabel;
        bool isLowerBold;
    };
    // A control cell: the control, the id of the value it is bound to and its size (a check
    // box keeps its own size when the size is 0 x 0).
    struct CControlCell
    {
        EControlKind kind;
        const char* valueId;
        Core::C2DSize size;
    };

    // The sizes both windows give their channel and controller boxes and their "Learn" button.
    static constexpr Core::C2DSize kEditBoxSize{30, 20};
    static constexpr Core::C2DSize kLearnButtonSize{60, 25};
    // A check box keeps its own size.
    static constexpr Core::C2DSize kOwnSize{0, 0};

    // learner (not null) is the learner on the owner's last-message view and the edited setting;
    // it stays disabled until "Learn" is pressed.
    CGUIMIDISetupDialogBase(Core::ICapture& capture, std::unique_ptr<Core::IEnable> learner);

    // Registers value (owned by the model from here on) under id.
    void AddValue(const char* id, ParamObject* value);
    // Registers "learn": the learner's enabled state, boolean 0 to 1, default 0.
    void AddLearnValue();

    [[nodiscard]] virtual std::string MakeTitle() const = 0;
    [[nodiscard]] virtual std::vector<CHeaderCell> GetHeaderCells() const = 0;
    [[nodiscard]] virtual std::vector<CControlCell> GetControlCells() const = 0;
    // The item of a response curve in the curve list; null when the dialog has no curve list.
    [[nodiscard]] virtual const char* GetCurveItemName(int curve) const;

private:
    // The content host, the table and both rows, laid out once into the window; the layout
    // cells are gone afterwards, the controls keep their places.
    void BuildContent(GUI::IWidget& root);
    void AddHeaderCell(Layout::CTableLayoutCell& table, const CHeaderCell& cell);
    // A label in the default font at weight (400 normal, 700 bold).
    void AddLabel(Layout::CGroupLayoutCell& group, const char* text, int weight);
    // A value the model does not know gets no control and no cell (the model's log hears of it).
    void AddControlCell(Layout::CTableLayoutCell& table, const CControlCell& cell);
    // A check box, push button, edit box or curve list bound to value, created in the content
    // host; gesture receives its capture face.
    [[nodiscard]] std::unique_ptr<GUI::IWidget> MakeNativeControl(const CControlCell& cell,
                                                                  ParamObject& value,
                                                                  Core::IConstCapture*& gesture);
    // The text of a range value, dragged up and down: value and unit, or the value alone for a
    // value without unit.
    void AddRangeText(Layout::CTableLayoutCell& table, const CControlCell& cell,
                      ParamObject& value);
    // Listens to the gesture of a control: the owner's BeginCapture first, then changedEvent,
    // and the owner's EndCapture at its end.
    void TrackControl(Core::IConstCapture& control);
    // Stops learning, stops listening to the controls and deletes them; nothing is left after
    // it, so it may run twice.
    void ClearContent();

    Core::ICapture& capture;
    std::unique_ptr<AppEngine::CSkinModel> model;
    std::unique_ptr<Core::IEnable> learner;
    std::unique_ptr<GUI::CLightWidgetAdapter> contentHost;
    std::vector<std::unique_ptr<GUI::IWidget>> widgets;
    Core::TCommand<Core::ICapture> beginCaptureCommand;
    Core::TCommand<Core::ICapture> endCaptureCommand;
    std::vector<Core::IConstCapture*> trackedControls;
    Core::CEventProvider changedEvent;
    Core::TCommand<Core::CEventProvider> notifyCommand;
};

} // namespace Mirren::Audio::Plugin
