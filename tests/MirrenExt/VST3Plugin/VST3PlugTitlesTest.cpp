// A parameter's display name is its title for the host; a change made on any thread reaches the
// host as one restart for titles, asked by the 20 ms tick and made on the host's main thread,
// after which the host reads the new title.
#include "MirrenExt/VST3Plugin/VST3Plug.h"

#include "Mirren/Audio/Plugin/SharedMessageLoopThread.h"
#include "Mirren/Core/Command.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/MTSharedMetadata.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/Runtime/TypeIds.h"
#include "Mirren/System/MessageLoop.h"
#include "MirrenExt/VST3Plugin/VST3Controller.h"
#include "MirrenExt/VST3Plugin/VST3ParamsAdapter.h"
#include "tests/MirrenExt/VST3Plugin/RecordingComponentHandler.h"
#include "tests/MirrenExt/VST3Plugin/VST3PlugFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace MirrenExt::VST3Plugin::Testing
{
namespace
{

using WritableTitle = Mirren::DataModel::TICaptureObject<const char*,
                                                         Mirren::DataModel::Objects::IConstStringInfo>;

// The gain test core whose "Gain" and "Level" have display names.
class CTitledVST3Core final : public CVST3TestCore
{
public:
    CTitledVST3Core()
    {
        Mirren::DataModel::Objects::CMTSharedMetadata titled;
        const Mirren::DataModel::Objects::CStringInfo name("Display Name", nullptr, "Gain Shown");
        titled.AddString("display_name", &name);
        inputParams.GetInfo(0).SetMetadata(&titled);
        Mirren::DataModel::Objects::CMTSharedMetadata outputTitled;
        const Mirren::DataModel::Objects::CStringInfo outputName("Display Name", nullptr,
                                                                 "Level Shown");
        outputTitled.AddString("display_name", &outputName);
        outputParams.GetInfo(0).SetMetadata(&outputTitled);
    }
};

// A host that writes down every call of the plug-in, in order.
class CCallsHandler final : public CRecordingHandler
{
public:
    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override
    {
        return Note("begin " + std::to_string(id));
    }
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id,
                                              Steinberg::Vst::ParamValue) override
    {
        return Note("edit " + std::to_string(id));
    }
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override
    {
        return Note("end " + std::to_string(id));
    }
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override
    {
        return Note("restart " + std::to_string(flags));
    }
    std::vector<std::string> Calls()
    {
        const std::lock_guard<std::mutex> guard(lock);
        return calls;
    }

private:
    Steinberg::tresult Note(std::string call)
    {
        const std::lock_guard<std::mutex> guard(lock);
        calls.push_back(std::move(call));
        return Steinberg::kResultOk;
    }
    std::mutex lock;
    std::vector<std::string> calls;
};

// The title and short title the host reads for parameter index, as UTF-8.
std::pair<std::string, std::string> ReadTitles(CVST3Plug& plug, int index)
{
    Steinberg::Vst::ParameterInfo info{};
    EXPECT_EQ(plug.GetController().getParameterInfo(index, info), Steinberg::kResultOk);
    auto text = [](const Steinberg::Vst::String128 units) {
        std::string result;
        for (int unit = 0; unit < 128 && units[unit] != 0; ++unit)
            result.push_back(static_cast<char>(units[unit]));
        return result;
    };
    return {text(info.title), text(info.shortTitle)};
}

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

TEST_F(VST3PlugTitlesTest, DisplayNamesAreTheTitles)
{
    // Index 0 is "Bypass", 1 the core's "Gain", 2 its output "Level"; the short titles keep the
    // parameters' own names.
    EXPECT_EQ(ReadTitles(*plug, 0), std::make_pair(std::string("Bypass"), std::string("Bypass")));
    EXPECT_EQ(ReadTitles(*plug, 1),
              std::make_pair(std::string("Gain Shown"), std::string("Gain")));
    EXPECT_EQ(ReadTitles(*plug, 2),
              std::make_pair(std::string("OUT:Level Shown"), std::string("Level")));
}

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
    EXPECT_EQ(ReadTitles(*plug, 1).first, "Drive");
    // No change since: the next tick asks nothing.
    plug->OnTimer();
    plug->GetMainThreadInvoker().RunPending();
    EXPECT_EQ(handler.restarts.load(), 1);
    plug->SetComponentHandler(nullptr);
}

TEST_F(VST3PlugTitlesTest, ATickTellsTheNewTitlesBeforeTheValues)
{
    CCallsHandler handler;
    plug->SetComponentHandler(&handler);
    const auto* metadata = core->GetInputParamsInfo().GetAt(0).GetMetadata();
    ASSERT_NE(metadata, nullptr);
    std::unique_ptr<WritableTitle> title(static_cast<WritableTitle*>(metadata->CreateObject(
        "display_name", Mirren::Runtime::TTypeIds<WritableTitle>::GetInterfaceId(), nullptr)));
    ASSERT_NE(title, nullptr);
    // Off the host's main thread, as a preset loaded by a worker: both are owed to the host.
    // The title goes first: the shared thread's own 20 ms ticks then find the two in that
    // order too.
    std::thread titleWriter([&title] { title->SetValue("Drive"); });
    titleWriter.join();
    FlushSharedThread();
    std::thread valueWriter(
        [this] { plug->GetController().GetInputAdapters().GetAdapter(1).SetValue(1.5); });
    valueWriter.join();
    EXPECT_TRUE(handler.Calls().empty());

    plug->OnTimer();
    plug->GetMainThreadInvoker().RunPending();
    EXPECT_EQ(handler.Calls(),
              (std::vector<std::string>{
                  "restart " + std::to_string(Steinberg::Vst::kParamTitlesChanged), "begin 1",
                  "edit 1", "end 1"}));
    plug->SetComponentHandler(nullptr);
}

} // namespace
} // namespace MirrenExt::VST3Plugin::Testing
