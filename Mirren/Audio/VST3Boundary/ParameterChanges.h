// The host side's parameter changes of one block: one value queue per parameter, points in the
// order added. Every queue and its room for points are built with the object, so taking a queue,
// adding points and clearing on the audio thread never allocate; beyond that room a queue or a
// point is refused. Not reference counted: the owner keeps it alive across the process call.
#pragma once

#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <vector>

namespace Mirren::Audio::VST3Boundary
{

class CParamValueQueue final : public Steinberg::Vst::IParamValueQueue
{
public:
    // Not RT: reserves room for capacity points.
    explicit CParamValueQueue(int capacity);

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    // RT: these four; addPoint answers kResultFalse once the queue is full.
    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    Steinberg::int32 PLUGIN_API getPointCount() override;
    Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& offset,
                                           Steinberg::Vst::ParamValue& value) override;
    Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32 offset,
                                           Steinberg::Vst::ParamValue value,
                                           Steinberg::int32& index) override;

    // RT: the queue of parameterId, without points.
    void Reset(Steinberg::Vst::ParamID parameterId) noexcept;

private:
    struct SPoint
    {
        Steinberg::int32 offset;
        Steinberg::Vst::ParamValue value;
    };
    Steinberg::Vst::ParamID id = 0;
    std::vector<SPoint> points;
    size_t capacity;
};

class CParameterChanges final : public Steinberg::Vst::IParameterChanges
{
public:
    static constexpr int kDefaultQueuesCount = 1024;
    static constexpr int kDefaultPointsPerQueue = 16;

    // Not RT: builds queuesCount queues of pointsPerQueue points each.
    explicit CParameterChanges(int queuesCount = kDefaultQueuesCount,
                               int pointsPerQueue = kDefaultPointsPerQueue);

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    // RT: these three; addParameterData hands out the parameter's queue when it has one, and
    // null once every queue is taken.
    Steinberg::int32 PLUGIN_API getParameterCount() override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(
        const Steinberg::Vst::ParamID& id, Steinberg::int32& index) override;

    // RT: one point in the parameter's queue; false when there is no room for it.
    bool Add(Steinberg::Vst::ParamID id, Steinberg::int32 offset, double value) noexcept;
    // RT: every queue free again.
    void Clear() noexcept { usedCount = 0; }

private:
    std::vector<CParamValueQueue> queues;
    size_t usedCount = 0;
};

} // namespace Mirren::Audio::VST3Boundary
