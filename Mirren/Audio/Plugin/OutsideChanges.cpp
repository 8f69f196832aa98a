// Notes of the values the host or a learned MIDI controller set, taken by the undo history.
#include "Mirren/Audio/Plugin/OutsideChanges.h"

#include <algorithm>

namespace Mirren::Audio::Plugin
{

COutsideChanges::COutsideChanges(int count)
    : count(std::max(count, 0)), notes(std::make_unique<CNote[]>(static_cast<size_t>(this->count)))
{
}

COutsideChanges::~COutsideChanges() = default;

void COutsideChanges::Note(int index, double value) noexcept
{
    if (index < 0 || index >= count)
        return;
    CNote& note = notes[static_cast<size_t>(index)];
    // The value before the flag: a reader who sees the flag reads this value or a later one.
    note.value.store(value, std::memory_order_relaxed);
    note.isNoted.store(true, std::memory_order_release);
}

std::vector<int> COutsideChanges::Take(const InputParamValues& values)
{
    std::vector<int> taken;
    const int shared = std::min(count, values.GetCount());
    for (int index = 0; index < count; ++index)
    {
        CNote& note = notes[static_cast<size_t>(index)];
        if (!note.isNoted.exchange(false, std::memory_order_acquire) || index >= shared)
            continue;
        if (values.GetAt(index).GetValue() == note.value.load(std::memory_order_relaxed))
            taken.push_back(index);
    }
    return taken;
}

void COutsideChanges::Forget() noexcept
{
    for (int index = 0; index < count; ++index)
        notes[static_cast<size_t>(index)].isNoted.store(false, std::memory_order_relaxed);
}

} // namespace Mirren::Audio::Plugin
