// The action behind a parameter menu button: it lists every position of the parameter in a popup
// menu at the widget's centre, by the text of its value, with the current one checked, and sets
// the position the user chooses, all in one gesture on the parameter.
#pragma once

#include "Mirren/Core/EventProvider.h"
#include "Mirren/DataModel/Action.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/Controls/ParamControl.h"
#include "Mirren/DataModel/Controls/ParamTextViewer.h"
#include "Mirren/DataModel/Controls/ParamViewer.h"
#include "Mirren/DataModel/Controls/ParamViewerConfig.h"

namespace Mirren::GUI
{
class ILightWidget;
class IMenu;
} // namespace Mirren::GUI

namespace Mirren::DataModel::GUIWidgets
{

// Item i stands for the position i / (count - 1) of the parameter's visible positions; a
// parameter with a single position lists one item standing for position 0, and a continuous one
// opens no menu. The texts come from the text viewer, over the parameter's description or, when
// the display configuration has one, over that description at the same positions. Without a
// widget or a host window nothing opens. Bound to a largest value (GetMaxViewer), the items
// whose value lies above that parameter's value are greyed (they cannot be chosen). The widget
// is not owned. GUI thread only.
class CDropDownListButtonAction final : public virtual Objects::IAction
{
public:
    // widget and param may be null; the widget is usually set once the widget exists.
    CDropDownListButtonAction(GUI::ILightWidget* widget, Controls::Param* param);
    CDropDownListButtonAction(const CDropDownListButtonAction&) = delete;
    CDropDownListButtonAction& operator=(const CDropDownListButtonAction&) = delete;
    ~CDropDownListButtonAction() override;

    // Builds the menu, shows it and waits for the choice, then sets the chosen position; the
    // parameter is captured while the menu is open, chosen or not. Nothing while disabled.
    void Execute() override;

    [[nodiscard]] bool IsEnabled() const override { return isEnabled; }
    [[nodiscard]] Core::IEventProvider& GetEnabledChangedEvent() override
    {
        return enabledChanged;
    }
    void SetEnabled(bool enabled) override;
    // True while a menu is open.
    [[nodiscard]] bool IsExecuting() const override { return runningCount > 0; }
    [[nodiscard]] Core::IEventProvider& GetExecutionEvent() override { return runningChanged; }
    [[nodiscard]] const Objects::IConstActionInfo* GetInfo() const override { return &info; }

    void SetWidget(GUI::ILightWidget* newWidget) { widget = newWidget; }
    [[nodiscard]] Controls::CParamControl& GetParamControl() { return paramControl; }
    // Renders each item's value; its text settings are the builder's.
    [[nodiscard]] Controls::CParamTextViewer& GetTextViewer() { return textViewer; }
    // Given a description ("display_param_info_id"), the items show its texts.
    [[nodiscard]] Controls::CParamViewerConfig& GetDisplayConfig() { return displayConfig; }
    // The largest value offered ("max_param_id"); unbound, every item is offered.
    [[nodiscard]] Controls::CParamViewer& GetMaxViewer() { return maxViewer; }

private:
    // Fills the menu with one item per position; false for a parameter without positions.
    bool FillMenu(GUI::IMenu& menu, double count);

    bool isEnabled = true;
    Core::CEventProvider enabledChanged;
    Objects::CActionInfo info;
    Objects::CCaptureParam localParam;
    int runningCount = 0;
    Core::CEventProvider runningChanged;
    GUI::ILightWidget* widget;
    Controls::CParamControl paramControl;
    Controls::CParamTextViewer textViewer;
    Controls::CParamViewerConfig displayConfig;
    Controls::CParamViewer maxViewer;
};

// The first base of the menu buttons: it holds their action, so that the action exists before
// the action button base that runs it and goes after it.
class CDropDownListButtonActionHolder
{
protected:
    explicit CDropDownListButtonActionHolder(Controls::Param* param) : heldAction(nullptr, param)
    {
    }

    CDropDownListButtonAction heldAction;
};

} // namespace Mirren::DataModel::GUIWidgets
