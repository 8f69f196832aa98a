// The host side's parameter changes and value queues with their room built in.
#include "Mirren/Audio/VST3Boundary/ParameterChanges.h"

#include "Mirren/Audio/VST3Boundary/HostInterfaceQuery.h"

namespace Mirren::Audio::VST3Boundary
{

// Collects a block's parameter changes in a fixed pool of queues, each with its room for points
// reserved up front. Adding a change looks for the queue that already carries the id among the
// first usedCount, else resets the next free one, then appends the point there. Clearing only sets
// usedCount back to zero, so old ids and points stay in the pool until a queue is taken again. The
// pool never grows after construction, which keeps the queue pointers handed out valid.
CParamValueQueue::CParamValueQueue(int capacity)
    : capacity(capacity > 0 ? static_cast<size_t>(capacity) : 0)
{
    points.reserve(this->capacity);
}

Steinberg::tresult PLUGIN_API CParamValueQueue::queryInterface(const Steinberg::TUID iid,
                                                               void** obj)
{
    return AnswerHostInterface<Steinberg::Vst::IParamValueQueue>(this, iid, obj);
}

Steinberg::int32 PLUGIN_API CParamValueQueue::getPointCount()
{
    return static_cast<Steinberg::int32>(points.size());
}

Steinberg::tresult PLUGIN_API CParamValueQueue::getPoint(Steinberg::int32 index,
                                                         Steinberg::int32& offset,
                                                         Steinberg::Vst::ParamValue& value)
{
    if (index < 0 || index >= getPointCount())
        return Steinberg::kResultFalse;
    offset = points[static_cast<size_t>(index)].offset;
    value = points[static_cast<size_t>(index)].value;
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API CParamValueQueue::addPoint(Steinberg::int32 offset,
                                                         Steinberg::Vst::ParamValue value,
                                                         Steinberg::int32& index)
{
    if (points.size() >= capacity)
        return Steinberg::kResultFalse;
    // Points are appended, not sorted by offset, so index is the insertion position: the third
    // point added gets 2. A refused point leaves index unwritten.
    index = getPointCount();
    points.push_back({offset, value});
    return Steinberg::kResultOk;
}

void CParamValueQueue::Reset(Steinberg::Vst::ParamID parameterId) noexcept
{
    id = parameterId;
    // Clearing keeps the vector's reserved room, so a reused queue fills again without allocating.
    points.clear();
}

CParameterChanges::CParameterChanges(int queuesCount, int pointsPerQueue)
{
    // Reserved first so that emplace_back never relocates queues already built; a negative count
    // builds none.
    queues.reserve(queuesCount > 0 ? static_cast<size_t>(queuesCount) : 0);
    for (int index = 0; index < queuesCount; ++index)
        queues.emplace_back(pointsPerQueue);
}

Steinberg::tresult PLUGIN_API CParameterChanges::queryInterface(const Steinberg::TUID iid,
                                                                void** obj)
{
    return AnswerHostInterface<Steinberg::Vst::IParameterChanges>(this, iid, obj);
}

Steinberg::int32 PLUGIN_API CParameterChanges::getParameterCount()
{
    return static_cast<Steinberg::int32>(usedCount);
}

Steinberg::Vst::IParamValueQueue* PLUGIN_API CParameterChanges::getParameterData(
    Steinberg::int32 index)
{
    return index >= 0 && index < getParameterCount() ? &queues[static_cast<size_t>(index)]
                                                     : nullptr;
}

Steinberg::Vst::IParamValueQueue* PLUGIN_API CParameterChanges::addParameterData(
    const Steinberg::Vst::ParamID& id, Steinberg::int32& index)
{
    // Later queues are left out because they may still carry an id from before Clear. With ids 7
    // and 9 taken, asking for 9 gives index 1, while 12 resets queue 2 and raises usedCount to 3.
    for (size_t existing = 0; existing < usedCount; ++existing)
    {
        if (queues[existing].getParameterId() == id)
        {
            index = static_cast<Steinberg::int32>(existing);
            return &queues[existing];
        }
    }
    if (usedCount >= queues.size())
        return nullptr;
    index = static_cast<Steinberg::int32>(usedCount);
    queues[usedCount].Reset(id);
    return &queues[usedCount++];
}

bool CParameterChanges::Add(Steinberg::Vst::ParamID id, Steinberg::int32 offset,
                            double value) noexcept
{
    Steinberg::int32 index = 0;
    // index receives the queue's position here and is then overwritten with the point's; neither
    // is passed on.
    Steinberg::Vst::IParamValueQueue* queue = addParameterData(id, index);
    return queue != nullptr && queue->addPoint(offset, value, index) == Steinberg::kResultOk;
}

} // namespace Mirren::Audio::VST3Boundary
