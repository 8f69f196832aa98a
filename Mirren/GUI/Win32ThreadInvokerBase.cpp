// The GUI-thread invoker's mechanism: pending records looked up by address, run in the order they
// were given, and the outcome of a synchronous call decided by whether its command ran.
#include "Mirren/GUI/Win32ThreadInvokerBase.h"

#include "Mirren/Core/Command.h"
#include "Mirren/Core/Ownership.h"
#include "Mirren/System/ThreadWaiter.h"
#include "Platform/MessageQueue.h"
#include "Platform/Window.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Mirren::GUI
{

namespace Win32InvokerRecords
{

enum ECallState : int
{
    kWaiting = 0,
    kRan = 1,
    kDropped = 2,
};

// How a synchronous call ended; shared by the caller and the record, so that whichever ends the
// record tells the caller, which may be waiting on another thread.
struct CCallOutcome
{
    explicit CCallOutcome(std::shared_ptr<System::CThreadWaiter> caller) : caller(std::move(caller))
    {
    }

    void Finish(ECallState finalState)
    {
        const std::shared_ptr<System::CThreadWaiter> waiter = caller;
        state.store(finalState, std::memory_order_release);
        waiter->Signal();
    }

    [[nodiscard]] bool IsFinished() const
    {
        return state.load(std::memory_order_acquire) != kWaiting;
    }

    [[nodiscard]] bool HasRun() const { return state.load(std::memory_order_acquire) == kRan; }

    // The waiter of the calling thread.
    const std::shared_ptr<System::CThreadWaiter> caller;
    std::atomic<int> state{kWaiting};
};

struct CPendingRecord
{
    CPendingRecord(Core::ICommand* command, bool takeOwnership, std::uint64_t sequence,
        std::shared_ptr<CCallOutcome> call)
        : command(command, takeOwnership), sequence(sequence), call(std::move(call))
    {
    }

    // Gives the command back to its caller: the record no longer deletes it.
    void ReleaseCommand() { command.Reset(command.GetObject(), false); }

    // What the invoker's message carries.
    [[nodiscard]] Platform::WParam GetMessageParam() const
    {
        return reinterpret_cast<Platform::WParam>(this);
    }

    const std::int32_t cookie = kInvokeCookie;
    Core::TOwnership<Core::ICommand> command;
    // The order in which the commands were given.
    const std::uint64_t sequence;
    // Null for a posted command.
    const std::shared_ptr<CCallOutcome> call;
};

// The target and the pending records, shared by the invoker and the calls in flight.
struct CPendingSet
{
    using RecordPtr = std::unique_ptr<CPendingRecord>;

    // Makes the record of a command (a synchronous call's with its outcome) and puts it in the
    // set; answers the address that the invoker's message carries.
    [[nodiscard]] Platform::WParam Enqueue(Core::ICommand* command, bool takeOwnership,
        std::shared_ptr<CCallOutcome> call)
    {
        auto record = std::make_unique<CPendingRecord>(command, takeOwnership,
            nextSequence.fetch_add(1), std::move(call));
        const CPendingRecord* const key = record.get();
        const std::lock_guard lock(pendingLock);
        pending.emplace(key, std::move(record));
        return key->GetMessageParam();
    }

    // Takes the record out when it is pending here; null otherwise.
    [[nodiscard]] RecordPtr Withdraw(Platform::WParam address)
    {
        const std::lock_guard lock(pendingLock);
        const auto found = pending.find(reinterpret_cast<const CPendingRecord*>(address));
        if (found == pending.end() || found->second->cookie != kInvokeCookie)
            return nullptr;
        RecordPtr record = std::move(found->second);
        pending.erase(found);
        return record;
    }

    // Takes every record out, in the order the commands were given.
    [[nodiscard]] std::vector<RecordPtr> TakeAll()
    {
        std::vector<RecordPtr> records;
        {
            const std::lock_guard lock(pendingLock);
            records.reserve(pending.size());
            for (auto& entry : pending)
                records.push_back(std::move(entry.second));
            pending.clear();
        }
        std::sort(records.begin(), records.end(),
            [](const RecordPtr& a, const RecordPtr& b) { return a->sequence < b->sequence; });
        return records;
    }

    [[nodiscard]] Platform::WindowHandle GetTarget()
    {
        const std::lock_guard lock(pendingLock);
        return target;
    }

    void SetTarget(Platform::WindowHandle window)
    {
        const std::lock_guard lock(pendingLock);
        target = window;
    }

    // The target when it is a live window; null otherwise.
    [[nodiscard]] Platform::WindowHandle GetLiveTarget()
    {
        const Platform::WindowHandle window = GetTarget();
        if (window == Platform::kNoWindow || !Platform::IsWindow(window))
            return Platform::kNoWindow;
        return window;
    }

    // Runs the command, deletes the record (and with it an owned command), then tells a waiting
    // caller: a caller that kept its command must find it untouched from then on.
    static void Run(RecordPtr record)
    {
        const std::shared_ptr<CCallOutcome> call = record->call;
        if (Core::ICommand* const command = record->command.GetObject())
            command->Execute();
        record.reset();
        if (call != nullptr)
            call->Finish(kRan);
    }

    // A synchronous caller keeps its command when it was not run; an accepted posted command is
    // deleted unrun when owned.
    static void Drop(RecordPtr record)
    {
        const std::shared_ptr<CCallOutcome> call = record->call;
        if (call != nullptr)
            record->ReleaseCommand();
        record.reset();
        if (call != nullptr)
            call->Finish(kDropped);
    }

    std::recursive_mutex executionLock;
    std::mutex pendingLock;
    std::atomic<std::uint64_t> nextSequence{0};
    // Guarded by pendingLock, as is pending.
    Platform::WindowHandle target = Platform::kNoWindow;
    std::unordered_map<const CPendingRecord*, RecordPtr> pending;
};

} // namespace Win32InvokerRecords

struct CWin32ThreadInvokerBase::CState : Win32InvokerRecords::CPendingSet
{
};

CWin32ThreadInvokerBase::CWin32ThreadInvokerBase() : state(std::make_shared<CState>()) {}

CWin32ThreadInvokerBase::~CWin32ThreadInvokerBase()
{
    DiscardPending();
}

bool CWin32ThreadInvokerBase::InvokeAndWait(Core::ICommand* command, bool takeOwnership)
{
    // Held for the whole call: the invoker may go while the command runs.
    const std::shared_ptr<CState> shared = state;
    const Platform::WindowHandle target = shared->GetLiveTarget();
    if (target == Platform::kNoWindow)
        return false;
    const auto call =
        std::make_shared<Win32InvokerRecords::CCallOutcome>(System::GetThreadWaiter());
    const Platform::WParam address = shared->Enqueue(command, takeOwnership, call);

    Platform::LResult answer = 0;
    // Whether or not the send was delivered, the record tells what happened to the command.
    (void)Platform::TrySendMessage(target, kInvokeMessage, address, kInvokeCookie, answer);
    if (const auto withdrawn = shared->Withdraw(address))
    {
        withdrawn->ReleaseCommand();
        return false;
    }
    // Taken by the target's thread, which may still be running the commands given before it.
    if (!call->IsFinished())
        (void)call->caller->Wait([&call] { return call->IsFinished(); });
    return call->HasRun();
}

bool CWin32ThreadInvokerBase::Post(Core::ICommand* command, bool takeOwnership)
{
    const std::shared_ptr<CState> shared = state;
    const Platform::WindowHandle target = shared->GetLiveTarget();
    if (target == Platform::kNoWindow)
        return false;
    const Platform::WParam address = shared->Enqueue(command, takeOwnership, nullptr);
    if (Platform::PostMessage(target, kInvokeMessage, address, kInvokeCookie))
        return true;
    const auto withdrawn = shared->Withdraw(address);
    // Not found: the target's thread took it meanwhile and ran or dropped it as accepted.
    if (withdrawn == nullptr)
        return true;
    withdrawn->ReleaseCommand();
    return false;
}

bool CWin32ThreadInvokerBase::IsInvokerThread() const
{
    const Platform::WindowHandle target = state->GetTarget();
    if (target == Platform::kNoWindow)
        return false;
    return Platform::GetWindowThreadProcessId(target, nullptr) == Platform::GetCurrentThreadId();
}

bool CWin32ThreadInvokerBase::HandleInvokeMessage(Platform::WParam record, std::int32_t cookie)
{
    if (cookie != kInvokeCookie || record == 0)
        return false;
    const std::lock_guard execution(state->executionLock);
    auto found = state->Withdraw(record);
    if (found == nullptr)
        return false;
    CState::Run(std::move(found));
    return true;
}

void CWin32ThreadInvokerBase::SetWindow(Platform::WindowHandle window)
{
    state->SetTarget(window);
}

Platform::WindowHandle CWin32ThreadInvokerBase::GetWindow() const
{
    return state->GetTarget();
}

void CWin32ThreadInvokerBase::RunPendingAndDetach()
{
    state->SetTarget(Platform::kNoWindow);
    const std::lock_guard execution(state->executionLock);
    for (auto& record : state->TakeAll())
        CState::Run(std::move(record));
}

void CWin32ThreadInvokerBase::DiscardPending()
{
    const std::lock_guard execution(state->executionLock);
    for (auto& record : state->TakeAll())
        CState::Drop(std::move(record));
}

} // namespace Mirren::GUI
