// The default keyboard target of windowed widgets and top-level windows: key, hot-key and focus
// messages go back to the native window's default processing, and the native window decides
// which keys it takes.
#pragma once

#include "Mirren/GUI/KeyboardTarget.h"

namespace Mirren::GUI
{

class IWindowProc;

// GUI thread only.
class CNativeKeyboardTarget final : public IKeyboardTarget
{
public:
    // The window procedure is not owned and must outlive the target.
    explicit CNativeKeyboardTarget(IWindowProc& windowProc) : windowProc(windowProc) {}

    void OnKeyDown(const IKeyEvent& event) override;
    void OnKeyUp(const IKeyEvent& event) override;
    void OnHotKey(const IHotKeyEvent& event) override;
    // Asks the native window for its dialog code with the key message's virtual key and decides
    // from those flags and the key's code; false for an event without a message.
    bool WantsKey(const IKeyEvent& event) override;
    void OnSetFocus(const IEvent& event) override;
    void OnKillFocus(const IEvent& event) override;

private:
    IWindowProc& windowProc;
};

} // namespace Mirren::GUI
