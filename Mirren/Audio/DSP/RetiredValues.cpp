// Keeping the shared input values that a merge replaces, and letting them go off the audio
// thread.
#include "Mirren/Audio/DSP/RetiredValues.h"

#include "Mirren/Audio/DSP/FilterProperties.h"

#include <algorithm>
#include <utility>

namespace Mirren::Audio::DSP
{
namespace
{

template<class Item>
void ReleaseRetired(void* item) noexcept
{
    static_cast<Item*>(item)->Release();
}

// The entries that pending, source and its flags all have.
template<class Item>
[[nodiscard]] int CountCommon(const Containers::IConstValueVector<Item*>& pending,
                              const Containers::IConstValueVector<Item*>& source,
                              const IConstDirtyFlags& sourceFlags) noexcept
{
    return std::min({pending.GetCount(), source.GetCount(), sourceFlags.GetCount()});
}

// The value waiting in entry index that merging the flagged entry of source would replace; null
// for none.
template<class Item>
[[nodiscard]] Item* FindReplaced(const Containers::IConstValueVector<Item*>& pending,
                                 const Containers::IConstValueVector<Item*>& source,
                                 const IConstDirtyFlags& sourceFlags, int index) noexcept
{
    Item* waiting = pending.GetAt(index);
    if (waiting == nullptr || !sourceFlags.GetAt(index).IsDirty() || waiting == source.GetAt(index))
        return nullptr;
    return waiting;
}

// Calls keep(item) for every value of one kind that the merge would replace.
template<class Item, class Keep>
void ForEachReplaced(const Containers::IConstValueVector<Item*>& pending,
                     const Containers::IConstValueVector<Item*>& source,
                     const IConstDirtyFlags& sourceFlags, Keep&& keep) noexcept
{
    for (int index = 0; index < CountCommon(pending, source, sourceFlags); ++index)
    {
        if (Item* const replaced = FindReplaced(pending, source, sourceFlags, index))
            keep(replaced);
    }
}

// Calls keep(item) for every shared value of pending that merging source would replace.
template<class Keep>
void ForEachReplaced(const IConstFilterProperties& pending, const IConstFilterProperties& source,
                     Keep&& keep) noexcept
{
    ForEachReplaced(pending.GetStringsValues(), source.GetStringsValues(),
                    source.GetDirty(kInputKindStrings), keep);
    ForEachReplaced(pending.GetCurvesValues(), source.GetCurvesValues(),
                    source.GetDirty(kInputKindCurves), keep);
    ForEachReplaced(pending.GetSurfacesValues(), source.GetSurfacesValues(),
                    source.GetDirty(kInputKindSurfaces), keep);
    ForEachReplaced(pending.GetCustomPropertiesValues(), source.GetCustomPropertiesValues(),
                    source.GetDirty(kInputKindCustomProperties), keep);
}

} // namespace

CRetiredValues::~CRetiredValues()
{
    ReleaseAll();
}

void CRetiredValues::ReserveFor(const IConstFilterProperties& properties)
{
    const int sharedInputs =
        properties.GetStringsValues().GetCount() + properties.GetCurvesValues().GetCount() +
        properties.GetSurfacesValues().GetCount() +
        properties.GetCustomPropertiesValues().GetCount();
    const int room = kRoomPerSharedInput * sharedInputs;
    if (values.GetCapacity() >= room)
        return;
    // Growing the count reserves the room.
    const int count = values.GetSize();
    values.SetCount(room);
    values.SetCount(count);
}

template<class Item>
void CRetiredValues::Keep(Item* item) noexcept
{
    item->AddRef();
    // Within the capacity, which the caller checked: no allocation.
    const int index = values.GetSize();
    values.SetCount(index + 1);
    values[index] = {item, &ReleaseRetired<Item>};
}

bool CRetiredValues::KeepReplaced(const IConstFilterProperties& pending,
                                  const IConstFilterProperties& source) noexcept
{
    int replaced = 0;
    ForEachReplaced(pending, source, [&replaced](auto*) { ++replaced; });
    if (replaced > GetRoomLeft())
        return false;
    ForEachReplaced(pending, source, [this](auto* item) { Keep(item); });
    return true;
}

bool CRetiredValues::TakeOver(CRetiredValues& other) noexcept
{
    const int count = other.values.GetSize();
    if (count > GetRoomLeft())
        return false;
    const int first = values.GetSize();
    values.SetCount(first + count);
    std::copy_n(other.values.GetData(), count, values.GetData() + first);
    other.values.SetCount(0);
    return true;
}

void CRetiredValues::Swap(CRetiredValues& other) noexcept
{
    std::swap(values, other.values);
}

void CRetiredValues::ReleaseAll() noexcept
{
    for (int index = 0; index < values.GetSize(); ++index)
        values[index].release(values[index].item);
    values.SetCount(0);
}

} // namespace Mirren::Audio::DSP
