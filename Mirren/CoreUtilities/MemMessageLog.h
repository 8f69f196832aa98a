// A message log held in memory, so that its owner can show, count or discard the problems that
// a load or a build reported.
#pragma once

#include "Mirren/Core/CharString.h"
#include "Mirren/Core/MessageLog.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace Mirren::CoreUtilities
{

// Keeps every message whose level is at most its level filter, in the order logged. Owned by
// whoever loads or builds with it; not locked: used by one thread at a time.
class CMemMessageLog : public Core::IMessageLog
{
public:
    // A level filter that lets every level through.
    static constexpr uint32_t kAllLevels = std::numeric_limits<uint32_t>::max();

    struct CEntry
    {
        int32_t type;
        Core::CCharString message;
        uint32_t level;
    };

    // maxLevel is the highest level kept; it never changes afterwards.
    explicit CMemMessageLog(uint32_t maxLevel = kAllLevels) noexcept : levelFilter(maxLevel) {}

    // A message above the level filter is ignored.
    void Log(int32_t type, const char* message, uint32_t level) override;

    // Removes every message of that type and keeps the others in their order.
    void RemoveType(int32_t type);
    void Clear() noexcept { entries.clear(); }
    [[nodiscard]] uint32_t GetCount(int32_t type) const noexcept;
    [[nodiscard]] uint32_t GetTotalCount() const noexcept;

    // The messages in the order logged.
    [[nodiscard]] const std::vector<CEntry>& GetEntries() const noexcept { return entries; }
    [[nodiscard]] uint32_t GetLevelFilter() const noexcept { return levelFilter; }

private:
    const uint32_t levelFilter;
    std::vector<CEntry> entries;
};

} // namespace Mirren::CoreUtilities
