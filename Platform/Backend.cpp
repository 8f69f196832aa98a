// The installed backend, and the default one that stands for a desktop of real time.
#include "Platform/Backend.h"

#include "Mirren/System/PerformanceCounter.h"

#include <atomic>

namespace Platform
{

namespace
{

// Supplies the process-wide backend and the time read from it. GetBackend answers the installed
// pointer, or this stateless default while that pointer is null. GetClock and GetClockMs ask it
// anew on each call, so a backend set later changes the time they report.
class CRealTimeBackend : public IBackend
{
public:
    const Mirren::System::IPerformanceCounter& GetClock() const override
    {
        return Mirren::System::GetSystemPerformanceCounter();
    }
    bool IsClockVirtual() const override { return false; }
    bool OnIdle(std::int64_t) override { return false; }
    int GetStallLimitMs() const override { return -1; }
    void OnStall(const char*) override {}
    void OnDeliver(WindowHandle, MessageId, WParam, LParam) override {}
};

CRealTimeBackend& GetRealTimeBackend() noexcept
{
    static CRealTimeBackend backend;
    return backend;
}

std::atomic<IBackend*>& GetInstalled() noexcept
{
    static std::atomic<IBackend*> installed{nullptr};
    return installed;
}

} // namespace

IBackend& GetBackend() noexcept
{
    // The acquire pairs with the release in SetBackend: a thread that sees the pointer also sees
    // the finished object behind it.
    IBackend* const installed = GetInstalled().load(std::memory_order_acquire);
    return installed != nullptr ? *installed : GetRealTimeBackend();
}

void SetBackend(IBackend* backend) noexcept
{
    GetInstalled().store(backend, std::memory_order_release);
}

const Mirren::System::IPerformanceCounter& GetClock() noexcept
{
    return GetBackend().GetClock();
}

std::int64_t GetClockMs() noexcept
{
    constexpr std::int64_t kCountsPerMs = Mirren::System::kPerformanceCountsPerSecond / 1000;
    // Whole milliseconds, the rest cut off: at 1000000 counts each, 2500000 counts give 2.
    return GetClock().GetCount() / kCountsPerMs;
}

} // namespace Platform
