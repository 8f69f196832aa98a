// A host's frame as the editor view tests stand in for it: it offers its run loop when it has
// one and records the sizes the view asks it for.
#pragma once

#include "tests/MirrenExt/VST3Plugin/RecordingHostRunLoop.h"

#include "pluginterfaces/gui/iplugview.h"

#include <vector>

namespace MirrenExt::VST3Plugin::Testing
{

// Lives on the test's stack: counted by nobody.
class CRecordingPlugFrame : public Steinberg::IPlugFrame
{
public:
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override
    {
        if (hasRunLoop &&
            Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::Linux::IRunLoop::iid))
            return runLoop.queryInterface(iid, obj);
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView*,
                                             Steinberg::ViewRect* newSize) override
    {
        resizes.push_back(*newSize);
        return Steinberg::kResultOk;
    }

    bool hasRunLoop = true;
    CRecordingHostRunLoop runLoop;
    std::vector<Steinberg::ViewRect> resizes;
};

} // namespace MirrenExt::VST3Plugin::Testing
