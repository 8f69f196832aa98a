// What writing parameters and variables into attribute values may produce during one parse: a
// skin is outside input, and references that repeat a long value could otherwise fill memory.
#pragma once

#include "Mirren/Core/CharString.h"

#include <cstdint>

namespace Mirren::Containers
{
class IConstNamedAttributes;
class INamedAttributes;
} // namespace Mirren::Containers

namespace Mirren::AppEngine
{

// One expanded value may hold at most kMaxValueBytes, and all values expanded in one parse
// together at most kMaxTotalBytes. Owned by a parser and used on its thread.
class CExpansionBudget
{
public:
    static constexpr int64_t kMaxValueBytes = int64_t{1} << 20;
    static constexpr int64_t kMaxTotalBytes = int64_t{64} << 20;

    // Writes the values of lookup into text wherever their names stand between two '$'. When
    // the result would pass a limit, text stays as it was, a refusal is noted (see
    // TakeRefusal) and the answer is false; true otherwise, also when nothing was replaced.
    bool Expand(const Containers::IConstNamedAttributes& lookup, Core::CCharString& text);
    // Expand on every value of attributes (names untouched); false at the first refusal, the
    // values before it expanded, the others as they were.
    bool ExpandAll(const Containers::IConstNamedAttributes& lookup,
                   Containers::INamedAttributes& attributes);

    // The reason of the refusal noted since the last call (empty when none), which it clears.
    [[nodiscard]] bool TakeRefusal(Core::CCharString& reason);
    // True once the total has been passed: the rest of the parse is skipped.
    [[nodiscard]] bool IsExhausted() const noexcept { return isExhausted; }
    // For a new parse.
    void Reset() noexcept;

private:
    int64_t totalBytes = 0;
    bool isExhausted = false;
    Core::CCharString refusal;
    // Where a value is expanded before it replaces the text.
    Core::CCharString scratch;
};

} // namespace Mirren::AppEngine
