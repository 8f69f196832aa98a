// The display names of the plug-in's parameters: an object for each description whose metadata
// has a "display_name" entry, a change on any thread taken once by the format adapter's timer,
// and every object let go by the teardown.
#include "Mirren/Audio/Plugin/AudioPluginDisplayNames.h"

#include "Mirren/Audio/Plugin/AudioPluginInternals.h"
#include "Mirren/Audio/Plugin/AudioPluginStaticSettings.h"
#include "Mirren/Audio/Plugin/PackageInfo.h"
#include "Mirren/Audio/Plugin/SharedAudioPluginInternals.h"
#include "Mirren/Audio/Plugin/SharedMessageLoopThread.h"
#include "Mirren/Core/Command.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/MTSharedMetadata.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/Runtime/TypeIds.h"
#include "Mirren/System/MessageLoop.h"

#include "tests/Mirren/Audio/Plugin/PluginTestHome.h"
#include "tests/Mirren/Audio/Plugin/TestCoreFilter.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace Mirren::Audio::Plugin::Testing
{
namespace
{

using WritableName =
    DataModel::TICaptureObject<const char*, DataModel::Objects::IConstStringInfo>;

// "Gain" has a display name, "Mute" no metadata, "Level" metadata without a display name.
class CTitledCoreFilter final : public CTestCoreFilter
{
public:
    // Covers the three cases a description can be in. The locked default gives the output real
    // metadata, so a lookup must search for the entry and not merely ask whether metadata exists.
    CTitledCoreFilter()
    {
        DataModel::Objects::CMTSharedMetadata titled;
        const DataModel::Objects::CStringInfo name("Display Name");
        titled.AddString("display_name", &name);
        inputParams.GetInfo(0).SetMetadata(&titled);
        DataModel::Objects::CMTSharedMetadata untitled;
        untitled.SetLockedDefault(false);
        outputParams.GetInfo(0).SetMetadata(&untitled);
    }
};

class AudioPluginDisplayNamesTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(home.IsReady()); }

    // Every notification the shared thread was asked to run before this call has run.
    void FlushSharedThread()
    {
        // An empty command is queued behind the notifications already waiting, and the call
        // returns once it has run. As the thread takes commands in order, the earlier ones are
        // then done.
        Core::TCommand<AudioPluginDisplayNamesTest> nothing(this,
                                                           &AudioPluginDisplayNamesTest::Nothing);
        ASSERT_TRUE(sharedThread.Acquire().InvokeAndWait(&nothing, false));
    }
    // Does nothing; TCommand just needs a method to call.
    void Nothing() {}

    // Keeps a plain pointer to the filter so that a test can reach the descriptions behind the
    // internals. Each call replaces it.
    std::unique_ptr<CSharedAudioPluginInternals> Make()
    {
        CAudioPluginInternalsParams params;
        core = new CTitledCoreFilter();
        params.core = core;
        params.packageInfo = &package;
        return std::make_unique<CSharedAudioPluginInternals>(params, "VST3", kSharedConfigNoCreate);
    }

    CPluginTestHome home;
    const CPackageInfo package{"Halvern Audio", "Display Name Tests", "Core"};
    CSharedMessageLoopThread sharedThread;
    CTitledCoreFilter* core = nullptr;
};

// Covers an entry, no metadata and metadata without the entry. After the teardown the container
// can still be asked, because the internals live on, but it gives null even for the input that had
// a name.
TEST_F(AudioPluginDisplayNamesTest, OnlyDescriptionsWithADisplayNameEntryGetAnObject)
{
    const auto internals = Make();
    const CAudioPluginDisplayNames& names = internals->GetDisplayNames();
    EXPECT_NE(names.GetInput(0), nullptr);
    EXPECT_EQ(names.GetInput(1), nullptr);
    EXPECT_EQ(names.GetOutput(0), nullptr);
    internals->TearDown();
    EXPECT_EQ(names.GetInput(0), nullptr);
}

// The name is written through a second object over the same shared metadata, and the internals'
// own object must show it. The order matters: write, join, flush, then ask.
TEST_F(AudioPluginDisplayNamesTest, AChangeOnAnotherThreadIsTakenOnce)
{
    const auto internals = Make();
    // Creating the name objects does not count as a change.
    EXPECT_FALSE(internals->TakeDisplayNamesChanged());
    const auto* metadata = core->GetInputParamsInfo().GetAt(0).GetMetadata();
    ASSERT_NE(metadata, nullptr);
    // The interface id must belong to the type of the cast, since the result is cast without a
    // check. The caller owns the object.
    std::unique_ptr<WritableName> name(static_cast<WritableName*>(metadata->CreateObject(
        "display_name", Runtime::TTypeIds<WritableName>::GetInterfaceId(), nullptr)));
    ASSERT_NE(name, nullptr);
    std::thread writer([&name] { name->SetValue("Drive"); });
    // The write must be over before the flush is queued, or its notification could land behind the
    // empty command and be missed.
    writer.join();
    FlushSharedThread();
    EXPECT_STREQ(internals->GetDisplayNames().GetInput(0)->GetValue(), "Drive");
    EXPECT_TRUE(internals->TakeDisplayNamesChanged());
    // The first call cleared the mark, so a timer asking again does not refresh the names twice.
    EXPECT_FALSE(internals->TakeDisplayNamesChanged());
}

} // namespace
} // namespace Mirren::Audio::Plugin::Testing
