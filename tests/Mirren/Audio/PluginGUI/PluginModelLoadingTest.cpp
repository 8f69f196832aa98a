// Reading a plug-in's instance model file with the plug-in's objects: the file knows the plug-in's
// constants in both passes, only the plug-in objects and the objects of the shared and global
// models it names are entered, and a file that fails to pre-parse builds nothing.
#include "Mirren/Audio/PluginGUI/PluginModelFile.h"

#include "Mirren/AppEngine/AppObjectsDictionary.h"
#include "Mirren/AppEngine/SkinModelImpl.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/Plugin/AudioPluginModelFactory.h"
#include "Mirren/Audio/Plugin/GUIConnections.h"
#include "Mirren/Containers/Vector.h"
#include "Mirren/Core/MessageLog.h"
#include "Mirren/CoreUtilities/MemMessageLog.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/System/MutexThreadInvoker.h"

#include "tests/Mirren/Audio/PluginGUI/PluginModelTestSupport.h"
#include "tests/Mirren/Audio/PluginGUI/PluginParamsTestSupport.h"
#include "tests/Mirren/DataModel/TimerProxySteppedTimer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::Audio::Plugin
{
namespace
{

using CModelLoadingParams = Testing::CPluginTestParams;

// A plug-in named "Box" with three input parameters, a shared model without id holding "s" and
// "unused", and a global model "prefs" holding "g", all on the test's thread.
struct ModelLoadingFixture
{
    ModelLoadingFixture()
    {
        connections.productInfo = &product;
        connections.inputParameters = &inputs;
        shared.SetId("");
        global.SetId("prefs");
        for (const char* id : {"s", "unused"})
            static_cast<void>(
                shared.AddCaptureParam(id, new DataModel::Objects::CCaptureParam(), nullptr, true));
        static_cast<void>(
            global.AddCaptureParam("g", new DataModel::Objects::CCaptureParam(), nullptr, true));
    }

    bool Load(const std::string& folder)
    {
        const std::string path = Testing::PluginModelFixture(folder + "/Model/model.model");
        return LoadPluginModelFromSkin(path.c_str(), model, connections, &log, nullptr, nullptr,
                                       &shared, &global, nullptr);
    }

    [[nodiscard]] bool Has(const char* id) const
    {
        return model.GetObjects().GetObject(id) != nullptr;
    }

    std::vector<std::string> Messages() const
    {
        std::vector<std::string> messages;
        for (const auto& entry : log.GetEntries())
            messages.emplace_back(entry.message.c_str());
        return messages;
    }

    DataModel::Testing::CSteppedTimerProvider timers;
    System::CMutexThreadInvoker invoker;
    CoreUtilities::CMemMessageLog log;
    CoreUtilities::CMemMessageLog otherLog;
    const DSP::CFilterProductInfo product{"Vendor", "Box", "1.0", "(c) Maker", "", 13};
    CModelLoadingParams inputs{3};
    CGUIConnections connections;
    AppEngine::CSkinModel shared{&timers, &invoker, nullptr, &otherLog};
    AppEngine::CSkinModel global{&timers, &invoker, nullptr, &otherLog};
    AppEngine::CSkinModel model{&timers, &invoker, nullptr, &log};
};

TEST(PluginModelLoadingTest, OnlyWhatTheFileNamesIsEntered)
{
    ModelLoadingFixture fixture;
    ASSERT_TRUE(fixture.Load("skin-objects"));
    EXPECT_EQ(fixture.log.GetCount(Core::kMessageTypeError), 0U);
    const struct
    {
        const char* id;
        bool isEntered;
    } cases[] = {
        // The constant reached both passes.
        {"gain.Box", true},
        {"dsp.input0", true},
        {"dsp.input0.paused", false},
        {"dsp.input1", false},
        {"dsp.latency", false},
        // The shared model has no id: its objects keep their bare names.
        {"s", true},
        {"unused", false},
        {"prefs.g", true},
        {"g", false},
    };
    for (const auto& expected : cases)
        EXPECT_EQ(fixture.Has(expected.id), expected.isEntered) << expected.id;
    // The shared objects are borrowed, not copied.
    EXPECT_EQ(fixture.model.GetObjects().GetObject("s"), fixture.shared.GetObjects().GetObject("s"));
    const std::vector<std::string> messages = fixture.Messages();
    const auto preParse = std::find(messages.begin(), messages.end(), "Pre-Parsing the model...");
    const auto parse = std::find(messages.begin(), messages.end(), "Parsing the model...");
    ASSERT_NE(preParse, messages.end());
    ASSERT_NE(parse, messages.end());
    EXPECT_LT(preParse, parse);
}

TEST(PluginModelLoadingTest, AFileThatFailsToPreParseBuildsNothing)
{
    ModelLoadingFixture fixture;
    EXPECT_FALSE(fixture.Load("parse-error"));
    EXPECT_FALSE(fixture.Has("dsp.input0"));
    EXPECT_FALSE(fixture.Has("s"));
    for (const std::string& message : fixture.Messages())
        EXPECT_NE(message, "Parsing the model...");
}

TEST(PluginModelLoadingTest, TheLoaderIsRegisteredForThePluginModel)
{
    EXPECT_EQ(GetPluginModelFileLoader(), &LoadPluginModelFromSkin);
}

} // namespace
} // namespace Mirren::Audio::Plugin
