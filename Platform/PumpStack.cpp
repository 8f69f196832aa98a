// The pump's own stack: a context of ucontext's over a mapped stack with a guard page, switched
// to and from with the address or thread sanitizer told of each switch when one watches.
#include "Platform/PumpStack.h"

#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstddef>
#include <exception>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#define PLATFORM_PUMP_STACK_ASAN 1
#elif defined(__SANITIZE_THREAD__)
#define PLATFORM_PUMP_STACK_TSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLATFORM_PUMP_STACK_ASAN 1
#elif __has_feature(thread_sanitizer)
#define PLATFORM_PUMP_STACK_TSAN 1
#endif
#endif
#ifdef PLATFORM_PUMP_STACK_ASAN
#include <sanitizer/common_interface_defs.h>
#endif
#ifdef PLATFORM_PUMP_STACK_TSAN
#include <sanitizer/tsan_interface.h>
#endif

namespace Platform
{

namespace
{

// Room for what a message's handling may need: skins parsed, scripts compiled, dialogs run.
// Mapped without reserving: only the pages touched take memory.
constexpr std::size_t kPumpStackBytes = std::size_t{8} << 20;

} // namespace

struct CPumpStack::CState
{
    ucontext_t caller{};
    ucontext_t own{};
    void* memory = nullptr;
    std::size_t pageBytes = 0;
    std::function<void()> body;
    std::exception_ptr failure;
    bool isStarted = false;
    bool isInside = false;
    // The stack the switches come from, for the sanitizer.
    const void* callerBottom = nullptr;
    std::size_t callerBytes = 0;
    void* fakeStack = nullptr;
    // The thread sanitizer's fibers: the stack's own and the one it came from.
    void* threadFiber = nullptr;
    void* callerFiber = nullptr;

    [[nodiscard]] char* GetUsable() const { return static_cast<char*>(memory) + pageBytes; }
    [[nodiscard]] std::size_t GetUsableBytes() const { return kPumpStackBytes - pageBytes; }
};

namespace
{

// The stack whose body starts next, for the entry that makecontext gives no argument.
thread_local CPumpStack* startingPumpStack = nullptr;

} // namespace

CPumpStack::CPumpStack() : state(std::make_unique<CState>()) {}

CPumpStack::~CPumpStack()
{
    if (state->memory != nullptr && !state->isStarted)
        munmap(state->memory, kPumpStackBytes);
#ifdef PLATFORM_PUMP_STACK_TSAN
    if (state->threadFiber != nullptr && !state->isStarted)
        __tsan_destroy_fiber(state->threadFiber);
#endif
}

bool CPumpStack::IsInside() const
{
    return state->isInside;
}

bool CPumpStack::IsSuspended() const
{
    return state->isStarted && !state->isInside;
}

void CPumpStack::Enter()
{
    CState& current = *startingPumpStack->state;
#ifdef PLATFORM_PUMP_STACK_ASAN
    __sanitizer_finish_switch_fiber(nullptr, &current.callerBottom, &current.callerBytes);
#endif
    try
    {
        current.body();
    }
    catch (...)
    {
        current.failure = std::current_exception();
    }
    current.body = nullptr;
    current.isStarted = false;
    current.isInside = false;
#ifdef PLATFORM_PUMP_STACK_ASAN
    // Returning ends the context: the switch to the caller is its last.
    __sanitizer_start_switch_fiber(nullptr, current.callerBottom, current.callerBytes);
#endif
#ifdef PLATFORM_PUMP_STACK_TSAN
    // Straight to the caller: returning from here would leave this function on the caller's
    // fiber, whose record of the calls made would then lose a frame it never had.
    __tsan_switch_to_fiber(current.callerFiber, 0);
    setcontext(&current.caller);
#endif
}

bool CPumpStack::Run(const std::function<void()>& body)
{
    CState& current = *state;
    if (current.isInside)
        return false;
    if (!current.isStarted)
    {
        if (current.memory == nullptr)
        {
            current.pageBytes = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
            void* const memory =
                mmap(nullptr, kPumpStackBytes, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
            if (memory == MAP_FAILED)
                return false;
            // The lowest page stays untouchable: an overflow faults instead of writing below.
            mprotect(memory, current.pageBytes, PROT_NONE);
            current.memory = memory;
        }
        if (getcontext(&current.own) != 0)
            return false;
        current.own.uc_stack.ss_sp = current.GetUsable();
        current.own.uc_stack.ss_size = current.GetUsableBytes();
        current.own.uc_link = &current.caller;
        makecontext(&current.own, &CPumpStack::Enter, 0);
        current.body = body;
        current.isStarted = true;
        startingPumpStack = this;
    }
    current.isInside = true;
#ifdef PLATFORM_PUMP_STACK_TSAN
    if (current.threadFiber == nullptr)
        current.threadFiber = __tsan_create_fiber(0);
    current.callerFiber = __tsan_get_current_fiber();
    __tsan_switch_to_fiber(current.threadFiber, 0);
#endif
#ifdef PLATFORM_PUMP_STACK_ASAN
    void* callerFake = nullptr;
    __sanitizer_start_switch_fiber(&callerFake, current.GetUsable(), current.GetUsableBytes());
#endif
    swapcontext(&current.caller, &current.own);
#ifdef PLATFORM_PUMP_STACK_ASAN
    __sanitizer_finish_switch_fiber(callerFake, nullptr, nullptr);
#endif
#ifdef PLATFORM_PUMP_STACK_TSAN
    // A body that ended leaves its fiber behind: the next run starts on a new one.
    if (!current.isStarted && current.threadFiber != nullptr)
    {
        __tsan_destroy_fiber(current.threadFiber);
        current.threadFiber = nullptr;
    }
#endif
    current.isInside = false;
    if (current.failure != nullptr)
        std::rethrow_exception(std::exchange(current.failure, nullptr));
    return true;
}

void CPumpStack::Suspend()
{
    CState& current = *state;
    if (!current.isInside)
        return;
    current.isInside = false;
#ifdef PLATFORM_PUMP_STACK_TSAN
    __tsan_switch_to_fiber(current.callerFiber, 0);
#endif
#ifdef PLATFORM_PUMP_STACK_ASAN
    __sanitizer_start_switch_fiber(&current.fakeStack, current.callerBottom, current.callerBytes);
#endif
    swapcontext(&current.own, &current.caller);
#ifdef PLATFORM_PUMP_STACK_ASAN
    __sanitizer_finish_switch_fiber(current.fakeStack, &current.callerBottom, &current.callerBytes);
#endif
    current.isInside = true;
}

} // namespace Platform
