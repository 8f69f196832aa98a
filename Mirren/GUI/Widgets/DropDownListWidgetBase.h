// The system's drop-down list ("ComboBox" without an edit field) as a widget: its items, its
// selection, and the user's picks routed to an events handler.
#pragma once

#include "Mirren/GUI/ChildWindowWidget.h"
#include "Mirren/GUI/Widgets/DropDownListEventsHandler.h"
#include "Mirren/GUI/Widgets/NativeControlFont.h"

namespace Mirren::GUI::Widgets
{

// GUI thread only. The items live in the control: they are added after its creation.
class CDropDownListWidgetBase : public CWidget
{
public:
    CDropDownListWidgetBase();
    CDropDownListWidgetBase(const CDropDownListWidgetBase&) = delete;
    CDropDownListWidgetBase& operator=(const CDropDownListWidgetBase&) = delete;

    // Creates the control (an existing one is replaced) with the stored font; a hidden widget's
    // control draws nothing until shown. Whether a window exists afterwards.
    bool CreateInParent(IWidget* parent) override;
    void HandleMessage(INativeEvent& event) override;
    void SetVisible(bool visible) override;
    [[nodiscard]] bool IsTranslucent() const override { return true; }

    // The new item's index, or the control's negative error.
    int AddItem(const char* utf8Text);
    [[nodiscard]] int GetItemCount();
    // -1 for none.
    [[nodiscard]] int GetSelectedIndex();
    void ReserveItems(int count, int bytes);
    void ClearItems();
    // Tells no one.
    void SetSelectedIndex(int index);
    // Null sets the default font.
    void SetFont(const Graphics::IFont* font);
    [[nodiscard]] Graphics::IFont* GetFont();

protected:
    [[nodiscard]] virtual IDropDownListEventsHandler& GetEventsHandler() = 0;

private:
    CNativeControlFont font;
};

} // namespace Mirren::GUI::Widgets
