// The skin action "LoadPresetFile": attributes, root folders, the string object that names the
// file, binding messages.
#include "Mirren/AppEngine/AppModelConnect.h"
#include "Mirren/AppEngine/SkinModelImpl.h"
#include "Mirren/Audio/PluginGUI/LoadPresetAction.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/CoreUtilities/MemMessageLog.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/CaptureString.h"
#include "Mirren/System/ThreadInvoker.h"

#include "tests/Mirren/System/InvokerTestSupport.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace Mirren::Audio::Plugin
{
namespace
{

using System::Testing::CQueueInvoker;

// The editor's preset loads, recorded.
class CPresetLoaderH150 final : public IPresetFileLoader
{
public:
    // Loads nothing and reports success. Path and context are joined with a bar, so one string
    // comparison checks both, as in "/p.preset|Preset".
    bool LoadPresetFile(const char* path, const char* context) override
    {
        loads.emplace_back(std::string(path) + "|" + context);
        return true;
    }
    // In order of arrival. Tests that run several cases on the same loader clear it before each
    // one.
    std::vector<std::string> loads;
};

// What the action is bound to: objects are looked up in the skin model, and work is posted to the
// given invoker. It keeps only references, so model and invoker must outlive it.
class CPresetConnectorH150 final : public AppEngine::IAppModelConnect
{
public:
    CPresetConnectorH150(AppEngine::CSkinModel& model, System::IThreadInvoker& invoker)
        : model(model), invoker(invoker)
    {
    }
    Runtime::IDynamicObject* GetObject(const char* id) override
    {
        return model.GetObjects().GetObject(id);
    }
    System::IThreadInvoker* GetThreadInvoker() override { return &invoker; }
    System::ITimerProvider* GetTimerProvider() override { return nullptr; }

private:
    AppEngine::CSkinModel& model;
    System::IThreadInvoker& invoker;
};

class LoadPresetActionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Process id and test name keep the folders of tests running at the same time apart.
        root = (std::filesystem::temp_directory_path() /
                ("h150-presets-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                   .string();
        // A process id can come back, so leftovers of an earlier run are removed first.
        std::filesystem::remove_all(root);
        // "Shared.preset" lies in both folders, so the order of the root folders decides which is
        // found. "Only.preset" lies in the second alone, so finding it means going past the first.
        for (const char* file : {"first/Shared.preset", "second/Shared.preset",
                                 "second/Only.preset"})
        {
            const std::filesystem::path path = std::filesystem::path(root) / file;
            // An ofstream does not create folders, so they have to exist before the file is
            // written.
            std::filesystem::create_directories(path.parent_path());
            std::ofstream(path) << "<preset/>";
        }
        path = new DataModel::Objects::CCaptureString("second/Only.preset");
        ASSERT_TRUE(model.AddString("preset_path", path, nullptr, true));
        // An object that exists but is not a string, for the wrong type message in the binding
        // test.
        ASSERT_TRUE(model.AddCaptureParam("gain", new DataModel::Objects::CCaptureParam(), nullptr,
                                          true));
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    // Builds an action the way the factory does for a skin and takes ownership of it. The
    // attributes are gone when this returns, so the action has to have read what it needs by then.
    std::unique_ptr<AppEngine::ICustomAction>
    Create(const std::vector<std::pair<const char*, std::string>>& values)
    {
        Containers::CNamedAttributes attributes;
        for (const auto& [name, value] : values)
            attributes.SetValue(name, value.c_str());
        return std::unique_ptr<AppEngine::ICustomAction>(factory.CreateAction(attributes));
    }
    // Takes an action all the way to the loader. The log goes in before Bind so that binding
    // messages reach it; Execute only posts, and RunAll then performs the load. The result holds
    // every load since the list was last cleared.
    std::vector<std::string> RunBound(AppEngine::ICustomAction& action)
    {
        CPresetConnectorH150 connector(model, invoker);
        static_cast<void>(action.SwapStoredPointer(&log));
        static_cast<void>(action.Bind(&connector));
        action.Execute();
        invoker.RunAll();
        return loader.loads;
    }

    std::string root;
    CPresetLoaderH150 loader;
    CLoadPresetActionFactory factory{&loader};
    CQueueInvoker invoker;
    // Takes the invoker's address, so the invoker is declared before it and destroyed after it.
    AppEngine::CSkinModel model{nullptr, &invoker, nullptr, nullptr};
    DataModel::Objects::CCaptureString* path = nullptr;
    CoreUtilities::CMemMessageLog log;
};

TEST_F(LoadPresetActionTest, PathsResolveAgainstTheRootFolders)
{
    // The doubled separator leaves an empty entry between the two folders, which must not count as
    // a folder or stop the search.
    const std::string roots = root + "/first;;" + root + "/second";
    struct Case
    {
        std::vector<std::pair<const char*, std::string>> attributes;
        std::string load;
    };
    const Case cases[] = {
        // No context: "Preset".
        {{{"file_path", root + "/first/Shared.preset"}}, root + "/first/Shared.preset|Preset"},
        {{{"file_path", "Only.preset"}, {"root_path", roots}, {"load_context", "Init"}},
         root + "/second/Only.preset|Init"},
        // The first root folder holding the file wins.
        {{{"file_path", "Shared.preset"}, {"root_path", roots}},
         root + "/first/Shared.preset|Preset"},
        // An absolute path is used as is, even when a root folder holds its name.
        {{{"file_path", "/elsewhere/Shared.preset"}, {"root_path", roots}},
         "/elsewhere/Shared.preset|Preset"},
        // Found in no folder: passed on unchanged.
        {{{"file_path", "Missing.preset"}, {"root_path", roots}}, "Missing.preset|Preset"},
        // The string object's value replaces file_path.
        {{{"file_path", "Shared.preset"}, {"file_path_string_id", "preset_path"},
          {"root_path", root}},
         root + "/second/Only.preset|Preset"},
    };
    for (const Case& c : cases)
    {
        loader.loads.clear();
        const std::unique_ptr<AppEngine::ICustomAction> action = Create(c.attributes);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(RunBound(*action), std::vector<std::string>{c.load});
    }
    // The log is not cleared between the cases, so this covers all of them: a file found in no
    // folder gives no message either.
    EXPECT_TRUE(log.GetEntries().empty());
}

// Shows how the attributes are cleaned up: the empty entry is dropped, "/a/b/" loses its last
// slash, "/c/./d" becomes "/c/d", and the backslash in the file path becomes a slash.
TEST_F(LoadPresetActionTest, AnEmptyTokenBetweenSeparatorsGivesTwoRootFolders)
{
    Containers::CNamedAttributes attributes;
    attributes.SetValue("root_path", "/a/b/;;/c/./d");
    attributes.SetValue("file_path", "x\\y.preset");
    CLoadPresetAction action(&loader, attributes);
    // An ASSERT, because the next lines index both entries.
    ASSERT_EQ(action.GetRootFolders().size(), 2u);
    EXPECT_STREQ(action.GetRootFolders()[0].c_str(), "/a/b");
    EXPECT_STREQ(action.GetRootFolders()[1].c_str(), "/c/d");
    EXPECT_STREQ(action.GetFilePath(), "x/y.preset");
    EXPECT_STREQ(action.GetLoadContext(), "Preset");
}

TEST_F(LoadPresetActionTest, NothingRunsBeforeBindingOrAfterUnbinding)
{
    const std::unique_ptr<AppEngine::ICustomAction> action =
        Create({{"file_path", root + "/first/Shared.preset"}});
    action->Execute();
    // An unbound action does not even post. After binding the count rises to 1, and the Execute
    // after Unbind must leave it there.
    EXPECT_EQ(invoker.numPosts, 0);
    RunBound(*action);
    ASSERT_EQ(loader.loads.size(), 1u);
    action->Unbind();
    action->Execute();
    EXPECT_EQ(invoker.numPosts, 1);
}

// One id that names nothing and one that names a parameter. In both cases Bind returns false with
// exactly one message that begins with the id.
TEST_F(LoadPresetActionTest, BindMessagesNameTheStringObject)
{
    struct Case
    {
        const char* id;
        std::string message;
    };
    const Case cases[] = {
        {"absent", "absent: Unknown identifier (object does not exist)."},
        {"gain", "gain: Unknown object identifier (wrong object type)."},
    };
    for (const Case& c : cases)
    {
        log.Clear();
        loader.loads.clear();
        const std::unique_ptr<AppEngine::ICustomAction> action =
            Create({{"file_path", root + "/first/Shared.preset"}, {"file_path_string_id", c.id}});
        CPresetConnectorH150 connector(model, invoker);
        static_cast<void>(action->SwapStoredPointer(&log));
        EXPECT_FALSE(action->Bind(&connector));
        ASSERT_EQ(log.GetEntries().size(), 1u);
        EXPECT_EQ(log.GetEntries()[0].message.c_str(), c.message);
        // The action still loads its file_path.
        action->Execute();
        // The failed binding concerns only the string object: the post still reaches the invoker,
        // and the path from the attributes is used.
        invoker.RunAll();
        EXPECT_EQ(loader.loads, std::vector<std::string>{root + "/first/Shared.preset|Preset"});
    }
}

// The clone has to pass on the same loader: an action made by the clone records its load in the
// loader given to the original factory.
TEST(LoadPresetActionFactoryTest, CloneMakesActionsForTheSameEditor)
{
    CPresetLoaderH150 loader;
    CLoadPresetActionFactory factory(&loader);
    const std::unique_ptr<AppEngine::ICustomActionFactory> clone(factory.Clone());
    ASSERT_NE(clone, nullptr);
    Containers::CNamedAttributes attributes;
    // An absolute path is passed on without a search, so the file need not exist.
    attributes.SetValue("file_path", "/p.preset");
    const std::unique_ptr<AppEngine::ICustomAction> action(clone->CreateAction(attributes));
    CQueueInvoker invoker;
    AppEngine::CSkinModel model(nullptr, &invoker, nullptr, nullptr);
    CPresetConnectorH150 connector(model, invoker);
    // Without a string object to look up, binding has nothing to complain about and succeeds.
    EXPECT_TRUE(action->Bind(&connector));
    action->Execute();
    invoker.RunAll();
    EXPECT_EQ(loader.loads, std::vector<std::string>{"/p.preset|Preset"});
}

} // namespace
} // namespace Mirren::Audio::Plugin
