// The chaining keyboard target: each call goes on to the next target, or nowhere at the chain's
// end.
#include "Mirren/GUI/KeyboardTarget.h"

namespace Mirren::GUI
{

void CKeyboardTarget::OnKeyDown(const IKeyEvent& event)
{
    if (next != nullptr)
        next->OnKeyDown(event);
}

void CKeyboardTarget::OnKeyUp(const IKeyEvent& event)
{
    if (next != nullptr)
        next->OnKeyUp(event);
}

void CKeyboardTarget::OnHotKey(const IHotKeyEvent& event)
{
    if (next != nullptr)
        next->OnHotKey(event);
}

bool CKeyboardTarget::WantsKey(const IKeyEvent& event)
{
    return next != nullptr && next->WantsKey(event);
}

void CKeyboardTarget::OnSetFocus(const IEvent& event)
{
    if (next != nullptr)
        next->OnSetFocus(event);
}

void CKeyboardTarget::OnKillFocus(const IEvent& event)
{
    if (next != nullptr)
        next->OnKillFocus(event);
}

} // namespace Mirren::GUI
