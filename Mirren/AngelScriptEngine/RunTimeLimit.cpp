// The time limit of script runs and its watchdog thread.
#include "Mirren/AngelScriptEngine/RunTimeLimit.h"

#include <angelscript.h>

#include <algorithm>
#include <string>

namespace Mirren::AngelScriptEngine
{
namespace
{

// The engine's user data under which its limit is found by native functions.
constexpr asPWORD kRunTimeLimitUserData = 1550;
// Once the budget is spent, the suspension is asked again at this period: a nested run prepared
// after the first request clears it.
constexpr auto kResuspendPeriod = std::chrono::milliseconds(20);

} // namespace

CRunTimeLimit::~CRunTimeLimit()
{
    {
        std::lock_guard<std::mutex> guard(lock);
        isStopping = true;
    }
    wake.notify_all();
    if (watchdog.joinable())
        watchdog.join();
}

void CRunTimeLimit::Attach(asIScriptEngine* engine)
{
    engine->SetUserData(this, kRunTimeLimitUserData);
}

CRunTimeLimit* CRunTimeLimit::Of(asIScriptEngine* engine)
{
    if (engine == nullptr)
        return nullptr;
    return static_cast<CRunTimeLimit*>(engine->GetUserData(kRunTimeLimitUserData));
}

int64_t CRunTimeLimit::BoundWaitMs(int64_t timeoutMs)
{
    asIScriptContext* context = asGetActiveContext();
    const CRunTimeLimit* limit = context != nullptr ? Of(context->GetEngine()) : nullptr;
    const int64_t leftMs = limit != nullptr ? limit->GetLeftMs(context) : -1;
    if (leftMs < 0)
        return timeoutMs;
    if (timeoutMs < 0)
        return leftMs;
    return std::min(timeoutMs, leftMs);
}

void CRunTimeLimit::StopIfSpent()
{
    asIScriptContext* context = asGetActiveContext();
    CRunTimeLimit* limit = context != nullptr ? Of(context->GetEngine()) : nullptr;
    if (limit == nullptr)
        return;
    {
        std::lock_guard<std::mutex> guard(limit->lock);
        const std::vector<asIScriptContext*>& contexts = limit->contexts;
        if (!limit->isArmed || Clock::now() < limit->deadline ||
            std::find(contexts.begin(), contexts.end(), context) == contexts.end())
            return;
        limit->hasExpired = true;
    }
    // Asked from inside a native function, the suspension takes effect as it returns.
    context->Suspend();
}

int64_t CRunTimeLimit::GetLeftMs(const asIScriptContext* context) const
{
    std::lock_guard<std::mutex> guard(lock);
    if (!isArmed || std::find(contexts.begin(), contexts.end(), context) == contexts.end())
        return -1;
    // Rounded up: a wait bounded by it ends at the deadline or after it, never a fraction of a
    // millisecond before, so that StopIfSpent then finds the budget spent.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : left;
}

int CRunTimeLimit::Execute(asIScriptContext* context)
{
    return Run(context, [context] { return context->Execute(); });
}

int CRunTimeLimit::Run(asIScriptContext* context, const std::function<int()>& run)
{
    if (depth == 0)
    {
        isReported = false;
        Arm();
    }
    ++depth;
    bool isSpent = false;
    {
        std::lock_guard<std::mutex> guard(lock);
        isSpent = hasExpired;
        contexts.push_back(context);
    }
    int result = asEXECUTION_ABORTED;
    if (isSpent)
        context->Abort();
    else
        result = run();
    {
        std::lock_guard<std::mutex> guard(lock);
        isSpent = hasExpired;
        contexts.pop_back();
    }
    // Only the watchdog suspends; the library may also have given up on a suspended global
    // initialiser by itself, which a spent budget still tells.
    const bool isSuspended = context->GetState() == asEXECUTION_SUSPENDED;
    if (isSuspended || (isSpent && result != asEXECUTION_FINISHED))
    {
        ReportStop(context);
        if (isSuspended)
            context->Abort();
        result = asEXECUTION_ABORTED;
    }
    --depth;
    if (depth == 0)
        Disarm();
    return result;
}

void CRunTimeLimit::ReportStop(asIScriptContext* context)
{
    if (isReported)
        return;
    isReported = true;
    const char* section = nullptr;
    int column = 0;
    const int row = context->GetLineNumber(0, &column, &section);
    const std::string text = "script stopped after " + std::to_string(limitMs) + " ms";
    context->GetEngine()->WriteMessage(section != nullptr ? section : "", row, column,
                                       asMSGTYPE_ERROR, text.c_str());
}

void CRunTimeLimit::Arm()
{
    {
        std::lock_guard<std::mutex> guard(lock);
        hasExpired = false;
        if (limitMs <= 0)
            return;
        isArmed = true;
        deadline = Clock::now() + std::chrono::milliseconds(limitMs);
    }
    if (!watchdog.joinable())
        watchdog = std::thread([this] { Watch(); });
    wake.notify_all();
}

void CRunTimeLimit::Disarm()
{
    std::lock_guard<std::mutex> guard(lock);
    isArmed = false;
    hasExpired = false;
}

void CRunTimeLimit::Watch()
{
    std::unique_lock<std::mutex> guard(lock);
    while (!isStopping)
    {
        if (!isArmed)
        {
            wake.wait(guard);
            continue;
        }
        if (Clock::now() < deadline)
        {
            wake.wait_until(guard, deadline);
            continue;
        }
        hasExpired = true;
        if (!contexts.empty())
            contexts.back()->Suspend();
        wake.wait_for(guard, kResuspendPeriod);
    }
}

} // namespace Mirren::AngelScriptEngine
