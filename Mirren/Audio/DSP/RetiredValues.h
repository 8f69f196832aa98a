// Shared input values that the audio thread replaced, kept for another thread to let go: whatever
// a value's count reads, its other holders may drop theirs right after, and the audio thread's
// release must never be the last.
#pragma once

#include "Mirren/Core/Array.h"

namespace Mirren::Audio::DSP
{

class IConstFilterProperties;

// One reference per value kept. Filled on the audio thread within the room reserved beforehand,
// let go elsewhere; its owner guards it (not thread-safe).
class CRetiredValues
{
public:
    // Room for the replaced values of each shared input between two hand-overs to the worker.
    static constexpr int kRoomPerSharedInput = 4;

    CRetiredValues() = default;
    CRetiredValues(const CRetiredValues&) = delete;
    CRetiredValues& operator=(const CRetiredValues&) = delete;
    // Lets every value go.
    ~CRetiredValues();

    // Not RT: room for kRoomPerSharedInput values per shared input of properties (its strings,
    // curves, surfaces and custom properties); the values kept stay.
    void ReserveFor(const IConstFilterProperties& properties);
    // RT: keeps a reference to every value of pending that merging the flagged entries of source
    // would replace. False, keeping none, when the room left is too small.
    [[nodiscard]] bool KeepReplaced(const IConstFilterProperties& pending,
                                    const IConstFilterProperties& source) noexcept;
    // RT: takes the references of other over, emptying it. False, taking none, when the room
    // left is too small.
    [[nodiscard]] bool TakeOver(CRetiredValues& other) noexcept;
    // RT: exchanges the values and the room of both.
    void Swap(CRetiredValues& other) noexcept;
    // Not RT: lets every value go (a release may free one); the room stays.
    void ReleaseAll() noexcept;
    [[nodiscard]] bool IsEmpty() const noexcept { return values.GetSize() == 0; }

private:
    // A reference to a replaced value, and how to let it go.
    struct CRetiredValue
    {
        void* item = nullptr;
        void (*release)(void* item) = nullptr;
    };

    template<class Item>
    void Keep(Item* item) noexcept;
    [[nodiscard]] int GetRoomLeft() const noexcept
    {
        return values.GetCapacity() - values.GetSize();
    }

    Core::Array<CRetiredValue> values;
};

} // namespace Mirren::Audio::DSP
