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
#include "tests/MirrenExt/VST3Plugin/RecordingComponentHandler.h"
#include "tests/MirrenExt/VST3Plugin/VST3PlugFixture.h"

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
        plug = new CGainStatePlug(params);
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
    CRecordingHandler handler;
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
    EXPECT_EQ(handler.restarts.load(), 1);
    EXPECT_EQ(handler.lastFlags, Steinberg::Vst::kParamTitlesChanged);
    // No change since: the next tick asks nothing.
    plug->OnTimer();
    plug->GetMainThreadInvoker().RunPending();
    EXPECT_EQ(handler.restarts.load(), 1);
    plug->SetComponentHandler(nullptr);
}

} // namespace
} // namespace MirrenExt::VST3Plugin::Testing
