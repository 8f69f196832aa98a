// What the button family's controls share: showing a gesture on the pushable state, and the keys
// that press a button.
#pragma once

#include "Mirren/DataModel/GUIWidgets/PushableWidgetState.h"
#include "Mirren/GUI/Events.h"
#include "Mirren/GUI/Keys.h"

namespace Mirren::DataModel::GUIWidgets
{

// The pushed flag written, the state brought up to date, then the pushed-changed event; nothing
// when the flag already has the value.
inline void SetPushedFlag(CPushableWidgetState& state, bool isPushed)
{
    if (state.IsPushed() == isPushed)
        return;
    state.GetPushedFlag() = isPushed;
    state.Update();
    state.GetPushedChangedEvent().Notify();
}

// Enter, the arrows, PgUp and PgDn.
[[nodiscard]] inline bool IsButtonPressKey(const GUI::IKeyEvent& event)
{
    const GUI::Keys::EVirtualKey key = event.GetKey();
    return key == GUI::Keys::kReturn || (key >= GUI::Keys::kUp && key <= GUI::Keys::kPageDown);
}

} // namespace Mirren::DataModel::GUIWidgets
