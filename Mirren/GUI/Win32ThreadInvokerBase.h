// The GUI-thread invoker's mechanism: a command reaches the thread of a target window as a
// private window message carrying a pending record, and runs there when the window's procedure
// hands the message back.
#pragma once

#include "Mirren/System/ThreadInvoker.h"
#include "Platform/Messages.h"
#include "Platform/Types.h"

#include <cstdint>
#include <memory>

namespace Mirren::GUI
{

// The message of every invoker: wParam the pending record's address, lParam the cookie.
inline constexpr Platform::MessageId kInvokeMessage = Platform::Msg::App + 1;
// Marks a live pending record and the messages that carry one.
inline constexpr std::int32_t kInvokeCookie = 1234567;

// Bound to a target window (SetWindow) it carries commands to the window's thread; unbound it
// refuses them. Every record given to the target ends exactly once: run by HandleInvokeMessage
// or RunPendingAndDetach, dropped unrun by DiscardPending (also from the destructor), or
// withdrawn by the call that made it when its message was not taken. A refused or withdrawn
// command stays with the caller, owned or not.
//
// Threads: InvokeAndWait, Post and IsInvokerThread from any thread; HandleInvokeMessage,
// RunPendingAndDetach and DiscardPending on the target's thread, which owns the invoker. The
// state that calls in flight use is shared with them, so a call that returns after the invoker
// was destroyed touches nothing freed.
//
// Lock order: the execution lock (recursive, held while records are run or dropped, so that
// none is dropped while its command runs elsewhere), then the pending lock, a leaf held only for
// bookkeeping, never while a command runs or is deleted, nor across a send or a post.
class CWin32ThreadInvokerBase : public virtual System::IThreadInvoker
{
public:
    CWin32ThreadInvokerBase();
    CWin32ThreadInvokerBase(const CWin32ThreadInvokerBase&) = delete;
    CWin32ThreadInvokerBase& operator=(const CWin32ThreadInvokerBase&) = delete;

    // Sends the record to the target and returns true once the command has run: at once on the
    // target's thread, else when the target's thread has run it (the caller's thread keeps
    // serving what is sent to it meanwhile). False when the command did not run: unbound, a dead
    // target, a send that was not delivered or that a procedure answered without handing it
    // over, or a record dropped unrun; the caller then keeps the command.
    [[nodiscard]] bool InvokeAndWait(Core::ICommand* command, bool takeOwnership) override;
    // Posts the record to the target. False when unbound, for a dead target, or when the post
    // fails; the caller then keeps the command.
    [[nodiscard]] bool Post(Core::ICommand* command, bool takeOwnership) override;
    // Whether the calling thread made the target; false when unbound.
    [[nodiscard]] bool IsInvokerThread() const override;

    // For the target's procedure, with the message's wParam and the low 32 bits of its lParam.
    // True when it ran a command; a message with another cookie, or whose record is not pending
    // here (already run, dropped or withdrawn), touches nothing.
    bool HandleInvokeMessage(Platform::WParam record, std::int32_t cookie);
    // Binds to the window, or unbinds with null.
    void SetWindow(Platform::WindowHandle window);
    [[nodiscard]] Platform::WindowHandle GetWindow() const;
    // Unbinds, then runs every pending command on the calling thread in the order they were
    // given. The owner calls it while its window is being destroyed; commands given meanwhile
    // are refused.
    void RunPendingAndDetach();
    // Drops every pending record unrun: owned posted commands are deleted, waiting callers are
    // released with false.
    void DiscardPending();

    // Drops what is still pending.
    ~CWin32ThreadInvokerBase() override;

    struct CState;

private:
    const std::shared_ptr<CState> state;
};

} // namespace Mirren::GUI
