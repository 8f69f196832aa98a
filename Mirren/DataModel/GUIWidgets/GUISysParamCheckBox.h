// The system check box bound to a model parameter: checked while the parameter sits in the upper
// half of its travel; a click moves the parameter to its maximum or minimum in one gesture.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/DataModel/Controls/ParamControl.h"
#include "Mirren/GUI/Widgets/CheckBoxBase.h"

namespace Mirren::DataModel::GUIWidgets
{

// Binding later goes through GetParamControl. Without a parameter a click only toggles the mark.
// GUI thread only.
class CGUISysParamCheckBox final : public GUI::Widgets::CCheckBoxBase
{
public:
    // param may be null.
    explicit CGUISysParamCheckBox(Controls::Param* param = nullptr);
    CGUISysParamCheckBox(const CGUISysParamCheckBox&) = delete;
    CGUISysParamCheckBox& operator=(const CGUISysParamCheckBox&) = delete;
    ~CGUISysParamCheckBox() override;

    // Shows the mark of the parameter's position (above 0.5 checked), then redraws.
    void InvalidateAll() override;

    [[nodiscard]] Controls::CParamControl& GetParamControl() { return paramControl; }

private:
    class CGUISysParamCheckBoxEventsHandler final : public GUI::IButtonEventsHandler
    {
    public:
        explicit CGUISysParamCheckBoxEventsHandler(CGUISysParamCheckBox& box) : box(box) {}
        void OnClicked() override;

    private:
        CGUISysParamCheckBox& box;
    };

    GUI::IButtonEventsHandler* GetEventsHandler() override { return &eventsHandler; }

    Controls::CParamControl paramControl;
    Core::TCommand<CGUISysParamCheckBox> refreshListener{this,
        &CGUISysParamCheckBox::InvalidateAll};
    CGUISysParamCheckBoxEventsHandler eventsHandler{*this};
};

} // namespace Mirren::DataModel::GUIWidgets
