// The timer serializer: a list of timers on a 10 ms grid, ticked by one underlying timer.
#include "Mirren/System/TimerSerializer.h"

#include <limits>
#include <numeric>

namespace Mirren::System
{
namespace
{

constexpr int kNoBasePeriod = -1;
// The longest period that rounds up onto the grid without overflowing.
constexpr int kMaxPeriodMs =
    std::numeric_limits<int>::max() / CTimerSerializer::kGridMs * CTimerSerializer::kGridMs;

int RoundUpToGrid(int periodMs)
{
    if (periodMs >= kMaxPeriodMs)
        return kMaxPeriodMs;
    const int atLeastOneStep =
        periodMs < CTimerSerializer::kGridMs ? CTimerSerializer::kGridMs : periodMs;
    return (atLeastOneStep + CTimerSerializer::kGridMs - 1) / CTimerSerializer::kGridMs *
           CTimerSerializer::kGridMs;
}

} // namespace

CTimerSerializer::CTimerSerializer(ITimerProvider* provider, bool isEnabled)
    : cursor(entries.end()), provider(provider), isEnabled(isEnabled)
{
}

CTimerSerializer::~CTimerSerializer() = default;

void CTimerSerializer::Execute()
{
    cursor = entries.begin();
    while (cursor != entries.end())
    {
        // The cursor moves on before the command runs, so the command may remove any entry,
        // its own included: RemoveTimer moves the cursor past an entry it unlinks.
        CEntry& entry = *cursor;
        ++cursor;
        entry.elapsedMs += basePeriodMs;
        if (entry.elapsedMs < entry.periodMs)
            continue;
        entry.elapsedMs = 0;
        entry.command->Execute();
    }
}

bool CTimerSerializer::AddTimer(int periodMs, Core::ICommand* command)
{
    if (command == nullptr)
        return false;
    const int roundedMs = RoundUpToGrid(periodMs);
    entries.push_back(CEntry{command, 0, roundedMs});
    const int newBaseMs =
        basePeriodMs == kNoBasePeriod ? roundedMs : std::gcd(basePeriodMs, roundedMs);
    ChangeBasePeriod(newBaseMs == 0 ? kGridMs : newBaseMs);
    return true;
}

void CTimerSerializer::RemoveTimer(Core::ICommand* command, bool destroy)
{
    if (command == nullptr)
        return;
    for (auto entry = entries.begin(); entry != entries.end(); ++entry)
    {
        if (entry->command != command)
            continue;
        if (entry == cursor)
            ++cursor;
        entries.erase(entry);
        break;
    }
    if (destroy)
        delete command;
    if (!entries.empty())
    {
        ChangeBasePeriod(ComputeBasePeriod());
        return;
    }
    // Unregistered also when disabled: nothing is left to tick.
    if (provider != nullptr)
        provider->RemoveTimer(this, false);
    basePeriodMs = kNoBasePeriod;
}

void CTimerSerializer::SetEnabled(bool enable)
{
    if (enable == isEnabled)
        return;
    isEnabled = enable;
    if (provider != nullptr)
    {
        if (isEnabled && basePeriodMs != kNoBasePeriod)
            provider->AddTimer(basePeriodMs, this);
        else
            provider->RemoveTimer(this, false);
    }
    enabledChanged.Notify();
}

void CTimerSerializer::SetTimerProvider(ITimerProvider* newProvider)
{
    const bool wasEnabled = isEnabled;
    SetEnabled(false);
    provider = newProvider;
    SetEnabled(wasEnabled);
}

void CTimerSerializer::ResetPhases()
{
    for (CEntry& entry : entries)
        entry.elapsedMs = 0;
}

void CTimerSerializer::ChangeBasePeriod(int newBaseMs)
{
    if (newBaseMs == basePeriodMs)
        return;
    basePeriodMs = newBaseMs;
    if (!isEnabled)
        return;
    SetEnabled(false);
    SetEnabled(true);
}

int CTimerSerializer::ComputeBasePeriod() const
{
    int baseMs = 0;
    for (const CEntry& entry : entries)
        baseMs = std::gcd(baseMs, entry.periodMs);
    return baseMs < kGridMs ? kGridMs : baseMs;
}

} // namespace Mirren::System
