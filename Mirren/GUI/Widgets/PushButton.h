// The system's push button ("Button") as a widget that can be its window's default button.
#pragma once

#include "Mirren/GUI/Button.h"
#include "Mirren/GUI/Widgets/ButtonControlBase.h"

namespace Mirren::GUI::Widgets
{

// GUI thread only. The focused button shows itself as the default one; the window's default
// button manager, told through the focus events, gives the default back on focus loss.
class CButton : public CButtonControlBase, public virtual IButton
{
public:
    CButton();

    // Creates the control (an existing one is replaced) with the stored font, label and default
    // flag; whether a window exists afterwards.
    bool CreateInParent(IWidget* parent) override;
    void HandleMessage(INativeEvent& event) override;

    // Stored, and shown on the control when there is one.
    void SetDefault(bool isDefault) override;
    [[nodiscard]] bool IsDefault() const { return flag; }
    void Click() override;
    [[nodiscard]] bool IsTranslucent() const override { return true; }

protected:
    // Runs on each click before the clicked event fires.
    virtual void OnClick() {}
};

} // namespace Mirren::GUI::Widgets
