// The time limit of script runs: skins come from outside, and a script that never ends must not
// hang the thread that runs it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace AngelScript
{
class asIScriptContext;
class asIScriptEngine;
} // namespace AngelScript

namespace Mirren::AngelScriptEngine
{

// One per script engine, used on the engine's thread (the watchdog thread inside only suspends).
// The outermost run on an engine context starts a budget of GetLimitMs; runs nested in it share
// that budget. When it passes, a watchdog thread suspends the innermost context (a request the
// script library takes from any thread, repeated until the run has stopped); the run is then
// aborted, answers that it did not finish, and the message "script stopped after N ms" goes to
// the engine's message callback with the position, once per outermost run. Script threads run on
// contexts of their own, which no limit applies to.
class CRunTimeLimit
{
public:
    static constexpr int64_t kDefaultLimitMs = 10000;

    CRunTimeLimit() = default;
    ~CRunTimeLimit();
    CRunTimeLimit(const CRunTimeLimit&) = delete;
    CRunTimeLimit& operator=(const CRunTimeLimit&) = delete;

    // 0 for no limit; applies from the next outermost run.
    void SetLimitMs(int64_t limitMs) { this->limitMs = limitMs < 0 ? 0 : limitMs; }
    [[nodiscard]] int64_t GetLimitMs() const { return limitMs; }

    // Runs run (which executes the prepared context, or lets the library do so) under the
    // budget. Answers run's result, or asEXECUTION_ABORTED when the budget stopped it; a budget
    // already spent by an outer run aborts the context without running it.
    int Run(AngelScript::asIScriptContext* context, const std::function<int()>& run);
    // Executes a prepared context under the budget.
    int Execute(AngelScript::asIScriptContext* context);

    // Milliseconds left to a wait made by a native function running on context: -1 when no
    // limit applies to it (no limit set, or a context of a script thread).
    [[nodiscard]] int64_t GetLeftMs(const AngelScript::asIScriptContext* context) const;

    // The limit that applies to runs of engine, or null for an engine without one.
    [[nodiscard]] static CRunTimeLimit* Of(AngelScript::asIScriptEngine* engine);
    // Binds this limit to engine so that Of finds it.
    void Attach(AngelScript::asIScriptEngine* engine);
    // Milliseconds a native wait on the active context may last: the smaller of timeoutMs
    // (negative for none) and what its run has left; negative for no bound.
    [[nodiscard]] static int64_t BoundWaitMs(int64_t timeoutMs);
    // For a native wait on the active context, once it returned: when the run's budget has
    // passed, the run stops as the native function returns, as the watchdog would stop it. A
    // wait that the budget ended thus always stops its run, however late a busy machine
    // schedules the watchdog, rather than letting the script go on past its limit until then.
    static void StopIfSpent();

private:
    using Clock = std::chrono::steady_clock;

    void Arm();
    void Disarm();
    void Watch();
    void ReportStop(AngelScript::asIScriptContext* context);

    int64_t limitMs = kDefaultLimitMs;
    int depth = 0;
    bool isReported = false;

    mutable std::mutex lock;
    std::condition_variable wake;
    bool isArmed = false;
    bool hasExpired = false;
    bool isStopping = false;
    Clock::time_point deadline;
    std::vector<AngelScript::asIScriptContext*> contexts;
    std::thread watchdog;
};

} // namespace Mirren::AngelScriptEngine
