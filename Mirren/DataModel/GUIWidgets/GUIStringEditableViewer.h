// The light widget that shows a model string as text and edits it: a click opens the string
// fine-edit dialog at the pointer; a right click puts the string back to its default text.
#pragma once

#include "Mirren/DataModel/Controls/StringControl.h"
#include "Mirren/Graphics/TextDrawer.h"
#include "Mirren/GUI/LightWidgetBase.h"
#include "Mirren/GUI/MouseTarget.h"

#include <memory>

namespace Mirren::DataModel::GUIWidgets
{

class CGUISysStringFineEditDialog;

// Built unbound or bound; a builder binds it later through GetStringControl. It keeps at most
// one dialog, deleted at the next opening and with the widget. GUI thread only.
class CGUIStringEditableViewer final : public GUI::CLightWidget
{
public:
    // string may be null. transparent: no background behind the text; fitsText: the widget
    // takes the size of its text at each change.
    CGUIStringEditableViewer(Controls::String* string, bool transparent, bool fitsText);
    ~CGUIStringEditableViewer() override;

    using CLightWidget::GetGraphics;
    [[nodiscard]] Graphics::I2DGraphics* GetGraphics() override { return &textDrawer; }
    [[nodiscard]] GUI::IMouseTarget* GetMouseTarget() override { return &mouseEvents; }

    [[nodiscard]] Controls::CStringControl& GetStringControl() { return stringControl; }
    [[nodiscard]] Graphics::CTextDrawer& GetTextDrawer() { return textDrawer; }
    // The open dialog; null before the first opening.
    [[nodiscard]] CGUISysStringFineEditDialog* GetDialog() const;

    // Opens the editor on a single click, or on a double click when not.
    class CMouseEvents final : public GUI::CMouseTarget
    {
    public:
        explicit CMouseEvents(CGUIStringEditableViewer& viewer);
        ~CMouseEvents() override;

        void OnLeftClick(const GUI::IMouseEvent& event) override;
        void OnLeftDoubleClick(const GUI::IMouseEvent& event) override;
        // Writes the string's default text in one gesture; not passed on.
        void OnRightButtonDown(const GUI::IMouseEvent& event) override;

        [[nodiscard]] CGUISysStringFineEditDialog* GetDialog() const { return dialog.get(); }

    private:
        // Replaces any open dialog with a new one at the pointer, owned by the widget's
        // top-level window, top-most and shown.
        void OpenEditor(const GUI::IMouseEvent& event);

        CGUIStringEditableViewer& viewer;
        std::unique_ptr<CGUISysStringFineEditDialog> dialog;
    };

private:
    Controls::CStringControl stringControl;
    Graphics::CTextDrawer textDrawer;
    CMouseEvents mouseEvents;
    bool editsOnSingleClick = true;
};

} // namespace Mirren::DataModel::GUIWidgets
