// Where a widget's keyboard input goes: the handler interface, and the chaining base that
// concrete keyboard controls derive from to handle some calls and pass the rest down their chain.
#pragma once

namespace Mirren::GUI
{

class IEvent;
class IHotKeyEvent;
class IKeyEvent;

// Called on the GUI thread.
class IKeyboardTarget
{
public:
    // A key or a character went down and WantsKey took it.
    virtual void OnKeyDown(const IKeyEvent& event) = 0;
    // A key went up and WantsKey took it.
    virtual void OnKeyUp(const IKeyEvent& event) = 0;
    virtual void OnHotKey(const IHotKeyEvent& event) = 0;
    // Asked before OnKeyDown and OnKeyUp. A key not taken goes to the widget's key event
    // managers and then to the parent window.
    virtual bool WantsKey(const IKeyEvent& event) = 0;
    virtual void OnSetFocus(const IEvent& event) = 0;
    virtual void OnKillFocus(const IEvent& event) = 0;
    virtual ~IKeyboardTarget() {}
};

// Forwards every call to the next target, when there is one. Without a next target every event
// is ignored and WantsKey answers false.
class CKeyboardTarget : public IKeyboardTarget
{
public:
    // The next target is not owned and must outlive this one; null ends the chain.
    explicit CKeyboardTarget(IKeyboardTarget* next = nullptr) : next(next) {}

    void OnKeyDown(const IKeyEvent& event) override;
    void OnKeyUp(const IKeyEvent& event) override;
    void OnHotKey(const IHotKeyEvent& event) override;
    bool WantsKey(const IKeyEvent& event) override;
    void OnSetFocus(const IEvent& event) override;
    void OnKillFocus(const IEvent& event) override;

private:
    IKeyboardTarget* const next;
};

} // namespace Mirren::GUI
