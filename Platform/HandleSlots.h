// Inside the window system: the slots behind every kind of handle (windows, drawing objects,
// cursors). A handle is the slot's index in its low half and the slot's generation in its high
// half, so that the handle of a removed object stays dead when its slot is reused. Not for use
// outside Platform.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace Platform
{

// Holds one owning pointer (unique_ptr or shared_ptr) per live handle. Not locked: its owner
// guards it.
template <typename TPointer>
class THandleSlots
{
public:
    // Generations run from 1 to this and start again at 1: 0xFFFFFFFF in the high half would
    // make handles that collide with the special places of SetWindowPos.
    static constexpr std::uint32_t kLastGeneration = 0xFFFFFFFEu;

    std::uint64_t Add(TPointer object)
    {
        std::uint32_t slot = 0;
        if (freeSlots.empty())
        {
            slot = static_cast<std::uint32_t>(slots.size());
            slots.emplace_back();
        }
        else
        {
            slot = freeSlots.back();
            freeSlots.pop_back();
        }
        slots[slot].object = std::move(object);
        return (static_cast<std::uint64_t>(slots[slot].generation) << 32) | slot;
    }

    // The object's pointer; null for a handle that is not, or no longer, live.
    [[nodiscard]] const TPointer* Find(std::uint64_t value) const
    {
        const auto slot = static_cast<std::uint32_t>(value);
        const auto generation = static_cast<std::uint32_t>(value >> 32);
        if (slot >= slots.size() || slots[slot].generation != generation ||
            slots[slot].object == nullptr)
            return nullptr;
        return &slots[slot].object;
    }

    // Takes the object out and kills the handle; an empty pointer for a dead handle.
    TPointer Remove(std::uint64_t value)
    {
        if (Find(value) == nullptr)
            return TPointer();
        const auto slot = static_cast<std::uint32_t>(value);
        TPointer removed = std::move(slots[slot].object);
        slots[slot].object = TPointer();
        slots[slot].generation =
            slots[slot].generation >= kLastGeneration ? 1 : slots[slot].generation + 1;
        freeSlots.push_back(slot);
        return removed;
    }

    // Calls visit with each live object's pointer, in slot order.
    template <typename TVisit>
    void ForEach(TVisit&& visit) const
    {
        for (const CSlot& slot : slots)
            if (slot.object != nullptr)
                visit(slot.object);
    }

private:
    struct CSlot
    {
        std::uint32_t generation = 1;
        TPointer object;
    };
    std::vector<CSlot> slots;
    std::vector<std::uint32_t> freeSlots;
};

} // namespace Platform
