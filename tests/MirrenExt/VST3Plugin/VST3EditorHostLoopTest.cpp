// The plug-in's editor view with a host whose run loop is offered both by its context (to the
// processor's main-thread invoker) and by the view's frame, on the headless window system: the
// handlers the view registers return at once when their descriptors have nothing to read, and
// removed takes back exactly the view's registrations, leaving the invoker's timer running. With
// a host that offers its run loop only through the view's frame, as most do, what the processor
// owes the host on its main thread is delivered from the frame's loop while the view is attached,
// and the rest as the view is removed.
#include "MirrenExt/VST3Plugin/VST3PlugEditor.h"

#include "MirrenExt/VST3Plugin/VST3Controller.h"
#include "MirrenExt/VST3Plugin/VST3ParamsAdapter.h"

#include "Mirren/Audio/Plugin/AudioPluginInternalsParams.h"
#include "Mirren/Audio/Plugin/PackageInfo.h"
#include "MirrenExt/VST3Plugin/VST3Plug.h"

#include "Platform/Styles.h"

#include "tests/Mirren/Audio/Plugin/PluginTestHome.h"
#include "tests/MirrenExt/VST3Plugin/RecordingHostRunLoop.h"
#include "tests/MirrenExt/VST3Plugin/VST3HostRecorder.h"
#include "tests/MirrenExt/VST3Plugin/VST3TestCore.h"
#include "tests/Platform/WindowTestSupport.h"
#include "tests/Support/PluginGUIDouble.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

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

class VST3EditorHostLoopTest : public Platform::Testing::CWindowTest
{
protected:
    // An instance of the test module's processor with a GUI double, in the test's own home.
    CVST3Plug* CreatePlug()
    {
        Mirren::Audio::Plugin::CAudioPluginInternalsParams params;
        params.core = new CVST3TestCore(ETestLayouts::kChoice);
        params.packageInfo = &package;
        params.gui = new Mirren::Audio::Plugin::Testing::CPluginGUIDouble();
        return new CVST3Plug(params);
    }

    const Mirren::Audio::Plugin::Testing::CPluginTestHome home;
    const Mirren::Audio::Plugin::CPackageInfo package{"Halvern Audio", "VX Corvex Test", "Loop"};
};

TEST_F(VST3EditorHostLoopTest, RemovedLeavesOnlyTheInvokersTimerAndHandlersNeverWait)
{
    ASSERT_TRUE(home.IsReady());
    auto* const plug = CreatePlug();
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
    const Platform::WindowHandle parent = MakeWindow(Platform::Style::Popup, Platform::kNoWindow);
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

TEST_F(VST3EditorHostLoopTest, AHostWhoseLoopOnlyTheFrameOffersHearsFromItWhileTheViewIsThere)
{
    ASSERT_TRUE(home.IsReady());
    auto* const plug = CreatePlug();
    // The host's context offers no run loop.
    ASSERT_EQ(plug->initialize(nullptr), Steinberg::kResultOk);
    CEditRecorder host;
    ASSERT_EQ(plug->GetController().setComponentHandler(&host), Steinberg::kResultOk);
    CRecordingHostRunLoop loop;
    CHostLoopOffer frame(loop);
    auto* const view =
        new CVST3PlugEditor(plug->GetGUI(), static_cast<Steinberg::Vst::IComponent*>(plug),
                            &WrapHostLoopTestParent, &plug->GetMainThreadInvoker());
    view->setFrame(&frame);
    const Platform::WindowHandle parent = MakeWindow(Platform::Style::Popup, Platform::kNoWindow);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(static_cast<std::uintptr_t>(parent)),
                             "X11EmbedWindowID"),
              Steinberg::kResultOk);

    // A gesture on the audio thread, as MIDI control makes one, then the processor's tick.
    CVST3ParamAdapter& gain = plug->GetController().GetInputAdapters().GetAdapter(1);
    const auto moveElsewhere = [&](double value)
    {
        std::thread audio(
            [&]
            {
                gain.BeginCapture();
                gain.SetValue(value);
                gain.EndCapture();
            });
        audio.join();
        std::thread tick([&] { plug->OnTimer(); });
        tick.join();
    };
    moveElsewhere(1.5);
    EXPECT_TRUE(host.Take().empty());
    loop.FireTimers();
    EXPECT_EQ(host.Take(), (std::vector<std::string>{"begin 1", "perform 1 0.750000", "end 1"}));

    // What is still owed when the view goes reaches the host as it goes, and the loop is given
    // back.
    moveElsewhere(0.5);
    ASSERT_EQ(view->removed(), Steinberg::kResultOk);
    EXPECT_EQ(host.Take(), (std::vector<std::string>{"begin 1", "perform 1 0.250000", "end 1"}));
    EXPECT_TRUE(loop.timers.empty());
    EXPECT_TRUE(loop.events.empty());
    EXPECT_TRUE(host.AllFrom(std::this_thread::get_id()));
    view->setFrame(nullptr);
    EXPECT_EQ(view->release(), 0u);
    ASSERT_EQ(plug->GetController().setComponentHandler(nullptr), Steinberg::kResultOk);
    plug->terminate();
    EXPECT_EQ(plug->release(), 0u);
}

} // namespace
} // namespace MirrenExt::VST3Plugin::Testing
