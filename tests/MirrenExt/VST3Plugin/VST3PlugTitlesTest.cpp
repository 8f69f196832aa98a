// A parameter's display name changed on any thread reaches the host as one restart for titles,
// asked by the 20 ms tick and made on the host's main thread.
#include "MirrenExt/VST3Plugin/VST3Plug.h"

#include "Mirren/Audio/Plugin/SharedMessageLoopThread.h"
#include "Mirren/Core/Command.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/MTSharedMetadata.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/Runtime/TypeIds.h"
#include "Mirren/System/MessageLoop.h"
#include "tests/MirrenExt/VST3Plugin/VST3PlugFixture.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace MirrenExt::VST3Plugin::Testing
{
namespace
{

using WritableTitle = Mirren::DataModel::TICaptureObject<const char*,
                                                         Mirren::DataModel::Objects::IConstStringInfo>;

// The gain test core whose "Gain" has a display name.
class CTitledVST3Core final : public CVST3TestCore
{
public:
    CTitledVST3Core()
    {
        Mirren::DataModel::Objects::CMTSharedMetadata titled;
        const Mirren::DataModel::Objects::CStringInfo name("Display Name");
        titled.AddString("display_name", &name);
        inputParams.GetInfo(0).SetMetadata(&titled);
    }
};

// Counts the restarts for titles and every other restart apart.
class CTitlesCountingHandler final : public Steinberg::Vst::IComponentHandler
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
        if (flags == Steinberg::Vst::kParamTitlesChanged)
            ++titleRestarts;
        else
            ++otherRestarts;
        return Steinberg::kResultOk;
    }
    int titleRestarts = 0;
    int otherRestarts = 0;
};

class VST3PlugTitlesTest : public VST3PlugFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.IsReady());
        Mirren::Audio::Plugin::CAudioPluginInternalsParams params;
        core = new CTitledVST3Core();
        params.core = core;
        params.packageInfo = &package;
        plug = new CStubStatePlug(params);
        ASSERT_EQ(plug->initialize(nullptr), Steinberg::kResultOk);
    }

    // Every notification the shared thread was asked to run before this call has run.
    void FlushSharedThread()
    {
        Mirren::Core::TCommand<VST3PlugTitlesTest> nothing(this, &VST3PlugTitlesTest::Nothing);
        ASSERT_TRUE(sharedThread.Acquire().InvokeAndWait(&nothing, false));
    }
    void Nothing() {}

    Mirren::Audio::Plugin::CSharedMessageLoopThread sharedThread;
};

TEST_F(VST3PlugTitlesTest, ADisplayNameChangeRestartsForTitlesOnce)
{
    CTitlesCountingHandler handler;
    plug->SetComponentHandler(&handler);
    const auto* metadata = core->GetInputParamsInfo().GetAt(0).GetMetadata();
    ASSERT_NE(metadata, nullptr);
    std::unique_ptr<WritableTitle> title(static_cast<WritableTitle*>(metadata->CreateObject(
        "display_name", Mirren::Runtime::TTypeIds<WritableTitle>::GetInterfaceId(), nullptr)));
    ASSERT_NE(title, nullptr);
    std::thread writer([&title] { title->SetValue("Drive"); });
    writer.join();
    FlushSharedThread();

    plug->OnTimer();
    plug->GetMainThreadInvoker().RunPending();
    EXPECT_EQ(handler.titleRestarts, 1);
    // No change since: the next tick asks nothing.
    plug->OnTimer();
    plug->GetMainThreadInvoker().RunPending();
    EXPECT_EQ(handler.titleRestarts, 1);
    EXPECT_EQ(handler.otherRestarts, 0);
    plug->SetComponentHandler(nullptr);
}

} // namespace
} // namespace MirrenExt::VST3Plugin::Testing
