// A host's component handler for the VST3 plug-in tests: it records the restart requests and
// the thread they came on, and accepts every edit.
#pragma once

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <atomic>
#include <thread>

namespace MirrenExt::VST3Plugin::Testing
{

// Records the restart requests and the thread they came on.
class CRecordingHandler : public Steinberg::Vst::IComponentHandler
{
public:
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID) override
    {
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID,
                                              Steinberg::Vst::ParamValue) override
    {
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID) override
    {
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override
    {
        ++restarts;
        lastFlags = flags;
        lastThread = std::this_thread::get_id();
        return Steinberg::kResultOk;
    }
    std::atomic<int> restarts{0};
    Steinberg::int32 lastFlags = 0;
    std::thread::id lastThread;
};

} // namespace MirrenExt::VST3Plugin::Testing
