// The system's automatic check box ("Button"), optionally with a push-button look, as a widget;
// a subclass supplies the handler of its clicks.
#pragma once

#include "Mirren/GUI/ButtonEventsHandler.h"
#include "Mirren/GUI/Widgets/ButtonControlBase.h"

namespace Mirren::GUI::Widgets
{

// GUI thread only. The checked state lives in the control: without a window the box is unchecked.
class CCheckBoxBase : public CButtonControlBase
{
public:
    CCheckBoxBase();

    // Creates the control (an existing one is replaced) with the stored look, font and label,
    // then brings the mark up to date through InvalidateAll; whether a window exists afterwards.
    bool CreateInParent(IWidget* parent) override;
    void HandleMessage(INativeEvent& event) override;

    [[nodiscard]] bool IsChecked();
    // Changes the mark without a click notification; nothing without a window.
    void SetChecked(bool isChecked);
    // The push-button look: at once on a created control, otherwise at creation.
    void SetPushLike(bool isPushLike);
    [[nodiscard]] bool IsPushLike() const { return flag; }

protected:
    // Told of each click, after the control toggled its mark.
    [[nodiscard]] virtual IButtonEventsHandler* GetEventsHandler() = 0;
};

} // namespace Mirren::GUI::Widgets
