// A host that never opens the plug-in's editor and offers no run loop, as many Linux hosts run a
// plug-in whose editor is closed: it calls the edit controller only where the VST3 contract
// makes it (the blocks' output changes handed on with setParamNormalized on its main thread,
// and the values and the latency read again when the plug-in asks for a restart), and keeps its
// own copy of every value, which the output changes do not reach.
#pragma once

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace MirrenExt::VST3Plugin::Testing
{

// Made on the host's main thread, which every call but TakeBlockOutputs comes from. The output
// changes go from the audio thread to the main thread as the last value per parameter; the main
// thread hands on only values that differ from the one it handed on last, as hosts that keep a
// cache of them do.
class CViewlessHost final : public Steinberg::Vst::IComponentHandler
{
public:
    using Clock = std::chrono::steady_clock;

    CViewlessHost(Steinberg::Vst::IAudioProcessor& processor,
                  Steinberg::Vst::IEditController& controller)
        : processor(processor), controller(controller)
    {
        for (Steinberg::int32 index = 0; index < controller.getParameterCount(); ++index)
        {
            Steinberg::Vst::ParameterInfo info{};
            if (controller.getParameterInfo(index, info) == Steinberg::kResultOk)
                values[info.id] = controller.getParamNormalized(info.id);
        }
    }

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID) override
    {
        NoteThread();
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id,
                                              Steinberg::Vst::ParamValue value) override
    {
        NoteThread();
        values[id] = value;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID) override
    {
        NoteThread();
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override
    {
        NoteThread();
        if ((flags & Steinberg::Vst::kLatencyChanged) != 0)
        {
            latencyRestarts.fetch_add(1);
            ReadLatency();
        }
        if ((flags & Steinberg::Vst::kParamValuesChanged) != 0)
        {
            valuesRestarts.fetch_add(1);
            for (auto& [id, value] : values)
                value = controller.getParamNormalized(id);
        }
        return Steinberg::kResultOk;
    }

    // Main thread: what a host asks at activation and after a latency restart.
    void ReadLatency()
    {
        latency.store(static_cast<int32_t>(processor.getLatencySamples()));
        latencyReadAt = Clock::now();
    }
    // Audio thread, after a block: the last point of each of its output changes.
    void TakeBlockOutputs(Steinberg::Vst::IParameterChanges& outputs)
    {
        const std::lock_guard<std::mutex> guard(receivedLock);
        for (Steinberg::int32 index = 0; index < outputs.getParameterCount(); ++index)
        {
            Steinberg::Vst::IParamValueQueue* queue = outputs.getParameterData(index);
            Steinberg::int32 offset = 0;
            Steinberg::Vst::ParamValue value = 0.0;
            if (queue != nullptr &&
                queue->getPoint(queue->getPointCount() - 1, offset, value) == Steinberg::kResultOk)
                received[queue->getParameterId()] = value;
        }
    }
    // Main thread, on the host's own timer: the output changes received since the last call
    // that differ from what was handed on last go to the edit controller. The number handed on.
    int HandOnOutputs()
    {
        std::map<Steinberg::Vst::ParamID, double> taken;
        {
            const std::lock_guard<std::mutex> guard(receivedLock);
            taken.swap(received);
        }
        int handedOn = 0;
        for (const auto& [id, value] : taken)
        {
            const auto found = handedOnValues.find(id);
            if (found != handedOnValues.end() && found->second == value)
                continue;
            handedOnValues[id] = value;
            static_cast<void>(controller.setParamNormalized(id, value));
            ++handedOn;
        }
        return handedOn;
    }

    // The host's copy; main thread.
    std::map<Steinberg::Vst::ParamID, double> values;
    // The latency the host holds, and when it last read it.
    std::atomic<int32_t> latency{0};
    Clock::time_point latencyReadAt{};
    std::atomic<int> latencyRestarts{0};
    std::atomic<int> valuesRestarts{0};
    std::atomic<bool> isOnMainThreadOnly{true};

private:
    void NoteThread()
    {
        if (std::this_thread::get_id() != mainThread)
            isOnMainThreadOnly.store(false);
    }

    Steinberg::Vst::IAudioProcessor& processor;
    Steinberg::Vst::IEditController& controller;
    const std::thread::id mainThread = std::this_thread::get_id();
    std::mutex receivedLock;
    std::map<Steinberg::Vst::ParamID, double> received;
    std::map<Steinberg::Vst::ParamID, double> handedOnValues;
};

} // namespace MirrenExt::VST3Plugin::Testing
