// The output parameter values of the blocks: one slot per declared parameter, found by id.
#include "tools/vst3-host/OutputParameterValues.h"

#include <algorithm>

namespace Corvex::VST3Host
{

// Keeps the newest value the blocks give each declared parameter in a table of atomic slots sorted
// by id, so that one thread can write while another reads without a lock. Prepare builds the table
// from the controller and comes first: until then Take finds no slot and drops what it is given.
// Take stores a value and then raises two flags; Get reads under the one that stays up, while
// Deliver lowers the other to hand each change on once.
void COutputParameterValues::Prepare(Steinberg::Vst::IEditController& controller)
{
    std::vector<Steinberg::Vst::ParamID> ids;
    const Steinberg::int32 count = controller.getParameterCount();
    for (Steinberg::int32 index = 0; index < count; ++index)
    {
        Steinberg::Vst::ParameterInfo info{};
        if (controller.getParameterInfo(index, info) == Steinberg::kResultOk)
            ids.push_back(info.id);
    }
    // FindSlot's search needs this order, and unique drops only neighbouring equals: ids 7, 3, 7
    // become 3, 7.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    // The slots hold atomics, which do not move: the table is built at its size and swapped in.
    std::vector<SSlot> prepared(ids.size());
    for (size_t index = 0; index < ids.size(); ++index)
        prepared[index].id = ids[index];
    slots.swap(prepared);
}

void COutputParameterValues::Clear() noexcept
{
    slots.clear();
}

size_t COutputParameterValues::FindSlot(Steinberg::Vst::ParamID id) const noexcept
{
    const auto found = std::lower_bound(slots.begin(), slots.end(), id,
                                        [](const SSlot& slot, Steinberg::Vst::ParamID wanted)
                                        { return slot.id < wanted; });
    // The search stops at the first id not below the wanted one, so with slots 3 and 7 a search
    // for 5 lands on 7 and must be turned down here.
    return found != slots.end() && found->id == id ? static_cast<size_t>(found - slots.begin())
                                                   : slots.size();
}

void COutputParameterValues::Take(Steinberg::Vst::IParameterChanges& changes) noexcept
{
    const Steinberg::int32 count = changes.getParameterCount();
    for (Steinberg::int32 index = 0; index < count; ++index)
    {
        Steinberg::Vst::IParamValueQueue* queue = changes.getParameterData(index);
        if (queue == nullptr)
            continue;
        Steinberg::int32 offset = 0;
        Steinberg::Vst::ParamValue value = 0.0;
        const size_t found = FindSlot(queue->getParameterId());
        // An empty queue asks for point -1 and is passed over when getPoint refuses it.
        if (found == slots.size() ||
            queue->getPoint(queue->getPointCount() - 1, offset, value) != Steinberg::kResultOk)
            continue;
        SSlot& slot = slots[found];
        slot.value.store(value, std::memory_order_relaxed);
        // The release order publishes the value stored before it: a reader that sees the flag sees
        // that value or a newer one.
        slot.hasValue.store(true, std::memory_order_release);
        slot.isNew.store(true, std::memory_order_release);
    }
}

std::optional<double> COutputParameterValues::Get(Steinberg::Vst::ParamID id) const noexcept
{
    const size_t found = FindSlot(id);
    if (found == slots.size() || !slots[found].hasValue.load(std::memory_order_acquire))
        return std::nullopt;
    return slots[found].value.load(std::memory_order_relaxed);
}

int COutputParameterValues::Deliver(Steinberg::Vst::IEditController& controller)
{
    int delivered = 0;
    for (SSlot& slot : slots)
    {
        // A value taken again meanwhile is newer still, and given again on the next call.
        if (!slot.isNew.exchange(false, std::memory_order_acquire))
            continue;
        controller.setParamNormalized(slot.id, slot.value.load(std::memory_order_relaxed));
        ++delivered;
    }
    return delivered;
}

} // namespace Corvex::VST3Host
