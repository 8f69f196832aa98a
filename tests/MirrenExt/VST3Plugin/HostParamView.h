// A host's record of the plug-in's values for the tests that judge what a host reads of them,
// and the comparison of that record with what the plug-in itself plays.
#pragma once

#include "MirrenExt/VST3Plugin/VST3Controller.h"
#include "MirrenExt/VST3Plugin/VST3ParamsAdapter.h"
#include "Mirren/Audio/VST3Boundary/ParameterChanges.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace MirrenExt::VST3Plugin::Testing
{

// A host's record of the plug-in's values, which it shows and saves with a session. It starts
// from the declared defaults, as a host that never asks does, takes each edit the plug-in
// reports and the output changes of its blocks (TakeOutputs), and reads every value again when
// asked to; every call it gets is written down with the thread it came on. The read-only
// parameters, the plug-in's read-outs, are recorded too.
class CHostView final : public Steinberg::Vst::IComponentHandler
{
public:
    explicit CHostView(Steinberg::Vst::IEditController& controller) : controller(controller)
    {
        for (Steinberg::int32 index = 0; index < controller.getParameterCount(); ++index)
        {
            Steinberg::Vst::ParameterInfo info{};
            if (controller.getParameterInfo(index, info) == Steinberg::kResultOk &&
                (info.flags & (Steinberg::Vst::ParameterInfo::kCanAutomate |
                               Steinberg::Vst::ParameterInfo::kIsReadOnly)) != 0 &&
                (info.flags & Steinberg::Vst::ParameterInfo::kIsProgramChange) == 0)
                values[info.id] = info.defaultNormalizedValue;
        }
    }

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override
    {
        Record("begin " + std::to_string(id));
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id,
                                              Steinberg::Vst::ParamValue value) override
    {
        values[id] = value;
        Record("perform " + std::to_string(id));
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override
    {
        Record("end " + std::to_string(id));
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override
    {
        if ((flags & Steinberg::Vst::kParamValuesChanged) != 0)
        {
            for (auto& [id, value] : values)
                value = controller.getParamNormalized(id);
        }
        Record("restart " + std::to_string(flags));
        return Steinberg::kResultOk;
    }

    // The user's edit in the host: recorded, given to the controller and to the next block.
    void Edit(Steinberg::Vst::ParamID id, double value,
              Mirren::Audio::VST3Boundary::CParameterChanges& block)
    {
        values[id] = value;
        ASSERT_EQ(controller.setParamNormalized(id, value), Steinberg::kResultOk);
        block.Add(id, 0, value);
    }
    // After a block: the last point of every output queue becomes the host's value, and is
    // handed on to the edit controller (setParamNormalized), as hosts do on their main thread.
    // The number of queues.
    int TakeOutputs(Steinberg::Vst::IParameterChanges& outputs)
    {
        const Steinberg::int32 count = outputs.getParameterCount();
        for (Steinberg::int32 index = 0; index < count; ++index)
        {
            Steinberg::Vst::IParamValueQueue* queue = outputs.getParameterData(index);
            Steinberg::int32 offset = 0;
            Steinberg::Vst::ParamValue value = 0.0;
            if (queue == nullptr ||
                queue->getPoint(queue->getPointCount() - 1, offset, value) != Steinberg::kResultOk)
                continue;
            const Steinberg::Vst::ParamID id = queue->getParameterId();
            if (values.count(id) != 0)
                values[id] = value;
            EXPECT_EQ(controller.setParamNormalized(id, value), Steinberg::kResultOk);
        }
        return count;
    }
    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(calls);
        return taken;
    }

    std::map<Steinberg::Vst::ParamID, double> values;
    std::thread::id mainThread = std::this_thread::get_id();
    bool isOnMainThreadOnly = true;

private:
    void Record(std::string call)
    {
        calls.push_back(std::move(call));
        isOnMainThreadOnly = isOnMainThreadOnly && std::this_thread::get_id() == mainThread;
    }

    Steinberg::Vst::IEditController& controller;
    std::vector<std::string> calls;
};

// Every input parameter whose value the host holds differs from the plug-in's own value, one
// "title: host value, plug-in value" line each; empty when the host shows what the plug-in plays.
inline std::string FindMisreadValues(const CHostView& host, CVST3Controller& controller)
{
    std::ostringstream misread;
    CVST3ParamsAdapter& inputs = controller.GetInputAdapters();
    for (int index = 0; index < inputs.GetAdaptersCount(); ++index)
    {
        const CVST3ParamAdapter& adapter = inputs.GetAdapter(index);
        const auto found = host.values.find(static_cast<Steinberg::Vst::ParamID>(adapter.GetId()));
        // A parameter the host may not automate (hidden, read-only) is not the host's to hold.
        if (found == host.values.end())
            continue;
        const double own = adapter.ToNormalized(adapter.GetValue());
        if (std::abs(found->second - own) > 1e-9)
            misread << adapter.GetInfo().GetName() << ": " << found->second << ", " << own << "\n";
    }
    return misread.str();
}

} // namespace MirrenExt::VST3Plugin::Testing
