// The top-level window base: takes its native window over by replacing its procedure, processes
// each message in three steps (bookkeeping, the handler, notifications), keeps the content
// widget fitted, and adds the modal loop, the owner link, timers and the thread invoker.
#pragma once

#include "Mirren/GUI/Win32WindowThreadInvoker.h"
#include "Mirren/GUI/WindowRoot.h"
#include "Mirren/GUI/WindowTimers.h"

#include <cstdint>

namespace Mirren::GUI
{

// The window's thread only, except SetVisible and SetEnabled: from another thread, while a native
// window exists, the whole operation is posted to the window's thread, so that its listeners
// always hear it there. The object is found from its native window through the window property
// (WindowProperties.h).
class CWindowBase : public CWindowRoot
{
public:
    CWindowBase();
    // Ends a modal loop, gives a disabled owner back its input, destroys a remaining native
    // window and deletes an owned content.
    ~CWindowBase() override;

    // The procedure installed on every attached window: a window whose property names an
    // attached window object goes to its ProcessMessage, any other to the default procedure.
    static Platform::LResult FrameworkProcedure(Platform::WindowHandle window,
        Platform::MessageId message, Platform::WParam wParam, Platform::LParam lParam);

    // The step between the bookkeeping and the notifications; here the default processing, which
    // detaches at the final message and keeps the logical client size across DPI changes.
    virtual void HandleMessage(INativeEvent& event);
    // The three steps of processing one message.
    virtual void ProcessMessage(INativeEvent& event);

    void SetContentWidget(IWidget* widget, bool owned) override;
    void SetOwner(Platform::WindowHandle owner) override;
    void RunModal(bool disableOwner) override;
    void EndModal() override { isModal = false; }
    void SetOwnerLinked(bool isLinked) override;
    void SetOptionFlag(bool isSet) override { optionFlag = isSet ? 1 : 0; }
    void SetVisible(bool isVisible) override;
    void SetEnabled(bool isEnabled) override;
    [[nodiscard]] System::ITimerProvider& GetTimerProvider() override { return timers; }
    [[nodiscard]] System::IThreadInvoker& GetThreadInvoker() override { return invoker; }
    void WindowProc(INativeEvent& event) override;

    // Whether a modal loop of this window is running.
    [[nodiscard]] bool IsModal() const { return isModal; }

protected:
    // Makes the window's widget (found or wrapped) the content when there is none, installs the
    // framework procedure and the window property, stores the handle and binds the invoker.
    void AttachWindow(Platform::WindowHandle newWindow);
    // Releases a content that is the window's own native window, gives the window its former
    // procedure back, removes the property, forgets the handle and unbinds the invoker, dropping
    // its pending commands unrun; nothing of the window part without a window.
    void DetachWindow();

private:
    // Bookkeeping before the handler; after may name a provider notified after it. False skips
    // the handler (the event's result then stands).
    bool PreprocessMessage(INativeEvent& event, Core::CEventProvider*& after);
    void NotifyAfterHandler(INativeEvent& event);
    // Return presses the default button and Escape closes when the window closes on Escape; false
    // when the key was used so.
    bool PreprocessKeyDown(INativeEvent& event);
    // After the default processing of a DPI change: keeps the logical client size at the new DPI
    // (moved first to the suggested rectangle when the window system does not scale the frame).
    void HandleDpiChanged(INativeEvent& event);
    // Answers the outer size that keeps the logical client size at the DPI in wParam.
    void AnswerDpiScaledSize(INativeEvent& event);
    // Stops following the content's size and drops a content that is the window itself.
    void ReleaseOwnContent();
    // SetVisible (isVisibility) or SetEnabled: from another thread while a native window
    // exists, posted whole to the window's thread; there, stores the flag, posts the native
    // change and notifies.
    void ChangeState(bool isVisibility, bool value);

    // Null stands for the default procedure.
    Platform::WindowProcedure previousProcedure = nullptr;
    TGUIWin32TimerProvider<IWindow> timers;
    CWin32WindowThreadInvoker invoker;
    bool isContentListenerRegistered = false;
    bool isModal = false;
    bool isOwnerDisabled = false;
    // DPI changes being handled, nested through the resizing they cause.
    int dpiChangeDepth = 0;
    std::uint8_t optionFlag = 0;
};

} // namespace Mirren::GUI
