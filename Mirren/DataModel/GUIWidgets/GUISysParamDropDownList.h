// The system drop-down list bound to a model parameter: with the fill flag, one item per step of
// the parameter, labelled with the step's text; the selection follows the parameter and each pick
// by the user moves it in one gesture.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/DataModel/Controls/ParamControl.h"
#include "Mirren/DataModel/Controls/ParamTextViewer.h"
#include "Mirren/GUI/Widgets/DropDownListWidgetBase.h"

#include <memory>

namespace Mirren::DataModel::GUIWidgets
{

// With count items, item i stands for the position i / (count - 1); a single item stands for
// position 0. The caller binds the parameter control and the text viewer (both to the same
// parameter). GUI thread only.
class CGUISysParamDropDownList final : public GUI::Widgets::CDropDownListWidgetBase
{
public:
    // param may be null. Without the fill flag the caller adds its own items after creation.
    CGUISysParamDropDownList(Controls::Param* param, bool fillFromParameter);
    CGUISysParamDropDownList(const CGUISysParamDropDownList&) = delete;
    CGUISysParamDropDownList& operator=(const CGUISysParamDropDownList&) = delete;
    ~CGUISysParamDropDownList() override;

    bool CreateInParent(GUI::IWidget* parent) override;
    // Selects the item of the parameter's position when there are items, then redraws.
    void InvalidateAll() override;
    // With the fill flag and a control: the items again from the parameter's steps; a parameter
    // without steps leaves the items as they are.
    void FillFromParameter();

    [[nodiscard]] Controls::CParamControl& GetParamControl() { return paramControl; }
    [[nodiscard]] Controls::CParamTextViewer& GetTextViewer() { return textViewer; }

private:
    class CGUISysParamDropDownListEventsHandler final : public IDropDownListEventsHandler
    {
    public:
        explicit CGUISysParamDropDownListEventsHandler(CGUISysParamDropDownList& list) : list(list)
        {
        }
        void OnSelectionAccepted() override;
        void OnSelectionChanged(int index) override;
        void OnSelectionCancelled() override;

        bool isEnabled = true;

    private:
        CGUISysParamDropDownList& list;
    };

    IDropDownListEventsHandler& GetEventsHandler() override { return eventsHandler; }
    [[nodiscard]] int ItemForPosition(double position);

    Controls::CParamControl paramControl;
    Controls::CParamTextViewer textViewer;
    Core::TCommand<CGUISysParamDropDownList> fillListener{this,
        &CGUISysParamDropDownList::FillFromParameter};
    CGUISysParamDropDownListEventsHandler eventsHandler{*this};
    std::unique_ptr<Core::TCommand<CGUISysParamDropDownList>> selectListener;
    bool fillFromParameter;
};

} // namespace Mirren::DataModel::GUIWidgets
