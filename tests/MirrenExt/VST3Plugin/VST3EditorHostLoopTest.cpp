// The plug-in's editor view with a host whose run loop is offered both by its context (to the
// processor's main-thread invoker) and by the view's frame, on the headless window system: the
// handlers the view registers return at once when their descriptors have nothing to read, and
// removed takes back exactly the view's registrations, leaving the invoker's timer running.
#include "MirrenExt/VST3Plugin/VST3PlugEditor.h"

#include "Mirren/Audio/Plugin/AudioPluginInternalsParams.h"
#include "Mirren/Audio/Plugin/PackageInfo.h"
#include "MirrenExt/VST3Plugin/VST3Plug.h"

#include "Platform/Styles.h"

#include "tests/Mirren/Audio/Plugin/PluginTestHome.h"
#include "tests/MirrenExt/VST3Plugin/RecordingHostRunLoop.h"
#include "tests/MirrenExt/VST3Plugin/VST3TestCore.h"
#include "tests/Platform/WindowTestSupport.h"
#include "tests/Support/PluginGUIDouble.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <cstdint>

namespace MirrenExt::VST3Plugin::Testing
{
namespace
{

// A host's context and frame: each answers only for the host's run loop.
class CHostLoopOffer final : public Steinberg::IPlugFrame
{
public:
    explicit CHostLoopOffer(CRecordingHostRunLoop& loop) : loop(loop) {}
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::Linux::IRunLoop::iid))
            return loop.queryInterface(iid, obj);
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView*, Steinberg::ViewRect*) override
    {
        return Steinberg::kResultOk;
    }

private:
    CRecordingHostRunLoop& loop;
};

// On the headless window system the host's window id is one of our own windows.
Platform::WindowHandle WrapHostLoopTestParent(unsigned long hostWindow)
{
    return static_cast<Platform::WindowHandle>(hostWindow);
}

using VST3EditorHostLoopTest = Platform::Testing::CWindowTest;

TEST_F(VST3EditorHostLoopTest, RemovedLeavesOnlyTheInvokersTimerAndHandlersNeverWait)
{
    const Mirren::Audio::Plugin::Testing::CPluginTestHome home;
    ASSERT_TRUE(home.IsReady());
    const Mirren::Audio::Plugin::CPackageInfo package("Halvern Audio", "VX Corvex Test", "Loop");
    Mirren::Audio::Plugin::CAudioPluginInternalsParams params;
    params.core = new CVST3TestCore(ETestLayouts::kChoice);
    params.packageInfo = &package;
    params.gui = new Mirren::Audio::Plugin::Testing::CPluginGUIDouble();
    auto* const plug = new CVST3Plug(params);
    CRecordingHostRunLoop loop;
    CHostLoopOffer host(loop);
    ASSERT_EQ(plug->initialize(&host), Steinberg::kResultOk);
    // The invoker's timer, from the host's context.
    ASSERT_EQ(loop.timers.size(), 1u);
    Steinberg::Linux::ITimerHandler* const invokerTimer = loop.timers.front().first;
    ASSERT_TRUE(loop.events.empty());

    auto* const view = new CVST3PlugEditor(
        plug->GetGUI(), static_cast<Steinberg::Vst::IComponent*>(plug), &WrapHostLoopTestParent);
    view->setFrame(&host);
    const Platform::WindowHandle parent =
        MakeWindow(Platform::Style::Popup, Platform::kNoWindow);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(static_cast<std::uintptr_t>(parent)),
                             "X11EmbedWindowID"),
              Steinberg::kResultOk);
    ASSERT_FALSE(loop.events.empty()) << "the view registered no descriptor";

    // What the attach left to read is served first, as the host's loop serves it.
    const auto isReadable = [](int fd)
    {
        pollfd polled{fd, POLLIN, 0};
        return poll(&polled, 1, 0) > 0;
    };
    for (int round = 0; round < 10; ++round)
        for (const auto& [handler, fd] : std::vector(loop.events))
            if (isReadable(fd))
                handler->onFDIsSet(fd);
    // Then every registered descriptor with nothing to read: its handler returns (a wait would
    // hang the test).
    int idleDescriptors = 0;
    for (const auto& [handler, fd] : std::vector(loop.events))
    {
        if (isReadable(fd))
            continue;
        handler->onFDIsSet(fd);
        ++idleDescriptors;
    }
    EXPECT_GT(idleDescriptors, 0);
    loop.FireTimers();

    ASSERT_EQ(view->removed(), Steinberg::kResultOk);
    EXPECT_TRUE(loop.events.empty());
    ASSERT_EQ(loop.timers.size(), 1u);
    EXPECT_EQ(loop.timers.front().first, invokerTimer);
    view->setFrame(nullptr);
    EXPECT_EQ(view->release(), 0u);
    plug->terminate();
    EXPECT_TRUE(loop.timers.empty());
    EXPECT_EQ(plug->release(), 0u);
}

} // namespace
} // namespace MirrenExt::VST3Plugin::Testing
