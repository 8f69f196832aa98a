// A message log held in memory.
#include "Mirren/CoreUtilities/MemMessageLog.h"

#include <algorithm>

namespace Mirren::CoreUtilities
{

// Appends messages that pass the level filter in order of arrival; counting and removal by type
// scan the kept entries.
void CMemMessageLog::Log(int32_t type, const char* message, uint32_t level)
{
    // The limit is inclusive: with levelFilter 2, level 2 is stored and level 3 is dropped.
    if (level > levelFilter)
        return;
    entries.push_back(CEntry{type, Core::CCharString(message), level});
}

void CMemMessageLog::RemoveType(int32_t type)
{
    std::erase_if(entries, [type](const CEntry& entry) { return entry.type == type; });
}

uint32_t CMemMessageLog::GetCount(int32_t type) const noexcept
{
    // Counted afresh at each call, so RemoveType has no counters to adjust.
    return static_cast<uint32_t>(std::count_if(entries.begin(), entries.end(),
                                               [type](const CEntry& entry)
                                               { return entry.type == type; }));
}

uint32_t CMemMessageLog::GetTotalCount() const noexcept
{
    return static_cast<uint32_t>(entries.size());
}

} // namespace Mirren::CoreUtilities
