// A host's parameter changes of one block, as the offline host and the adapter's tests hand
// them to a plug-in: one queue per parameter, points in time order. Not reference counted: its
// owner keeps it alive across the process call.
#pragma once

#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <deque>
#include <utility>
#include <vector>

namespace Corvex::VST3Host
{

// Holds a block's parameter changes in memory and serves them through the VST3 queue interfaces.
// Add finds or creates the queue of a parameter and appends a point to it; a reader then walks the
// queues by index and the points within each. The queues are stored by value in their container,
// so a pointer to one is good only until Clear or the container's end.
class CHostParamValueQueue final : public Steinberg::Vst::IParamValueQueue
{
public:
    explicit CHostParamValueQueue(Steinberg::Vst::ParamID id) : id(id) {}

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    // The constant count means release never deletes anything.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    Steinberg::int32 PLUGIN_API getPointCount() override
    {
        return static_cast<Steinberg::int32>(points.size());
    }
    Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& offset,
                                           Steinberg::Vst::ParamValue& value) override
    {
        // An index out of range leaves offset and value as the caller had them.
        if (index < 0 || index >= getPointCount())
            return Steinberg::kResultFalse;
        offset = points[static_cast<size_t>(index)].first;
        value = points[static_cast<size_t>(index)].second;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32 offset,
                                           Steinberg::Vst::ParamValue value,
                                           Steinberg::int32& index) override
    {
        // Taken before the append, so it is the new point's position. Points are neither sorted
        // nor merged: the caller must add them by rising offset, and offsets 0, 64, 64 stay three
        // points.
        index = getPointCount();
        points.emplace_back(offset, value);
        return Steinberg::kResultOk;
    }

private:
    Steinberg::Vst::ParamID id;
    std::vector<std::pair<Steinberg::int32, Steinberg::Vst::ParamValue>> points;
};

class CHostParameterChanges final : public Steinberg::Vst::IParameterChanges
{
public:
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    Steinberg::int32 PLUGIN_API getParameterCount() override
    {
        return static_cast<Steinberg::int32>(queues.size());
    }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) override
    {
        return index >= 0 && index < getParameterCount() ? &queues[static_cast<size_t>(index)]
                                                         : nullptr;
    }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(
        const Steinberg::Vst::ParamID& id, Steinberg::int32& index) override
    {
        // Searching first keeps one queue per parameter: adding ids 7, 9, 7 gives two queues, and
        // the third call returns index 0 again.
        for (size_t existing = 0; existing < queues.size(); ++existing)
        {
            if (queues[existing].getParameterId() == id)
            {
                index = static_cast<Steinberg::int32>(existing);
                return &queues[existing];
            }
        }
        // The count before the append is the index of the queue about to be created.
        index = getParameterCount();
        return &queues.emplace_back(id);
    }

    // One point, in a queue of its own parameter.
    void Add(Steinberg::Vst::ParamID id, Steinberg::int32 offset, double value)
    {
        // Receives the queue's index and then the point's; neither is used. The returned pointer
        // needs no null test, as addParameterData returns an existing queue or a new one.
        Steinberg::int32 index = 0;
        addParameterData(id, index)->addPoint(offset, value, index);
    }
    // Destroys the queues, so no pointer from getParameterData or addParameterData may be used
    // afterwards.
    void Clear() { queues.clear(); }

private:
    // A deque keeps the queues handed out in place while more are added.
    std::deque<CHostParamValueQueue> queues;
};

} // namespace Corvex::VST3Host
