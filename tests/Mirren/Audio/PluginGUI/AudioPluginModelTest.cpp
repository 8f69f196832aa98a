// The plug-in model over the real shared message-loop thread: two instances sharing the shared
// and global models, the global state file, lifetimes, reconnection, the instance model's state,
// the enabled state and the thread every model operation runs on.
#include "Mirren/Audio/PluginGUI/AudioPluginModel.h"

#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/Audio/PluginGUI/SharedModelRegistry.h"
#include "Mirren/Core/Destroy.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/Serialization/EmptyDataObject.h"
#include "Mirren/Serialization/XmlDataObject.h"

#include "tests/Mirren/Audio/PluginGUI/PluginModelTestSupport.h"
#include "tests/Mirren/System/FileTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Mirren::Audio::Plugin::Testing
{
namespace
{

// What the recording hook saw: the files in the order read, and the threads it ran on.
struct CHookJournal
{
    std::vector<std::string> paths;
    // Gets one entry per hook call, as paths does, so the two vectors have the same length.
    std::vector<std::thread::id> threads;
};
// RecordingHook gets no context argument, so it writes to this shared object. A test that passes
// the hook has to reset it first, or entries from an earlier run stay in front.
CHookJournal hookJournal;

void RecordingHook(AppEngine::ICustomAppModel* appModel, const char* path)
{
    EXPECT_NE(appModel, nullptr);
    // Copies the characters, so the journal does not depend on how long the caller's path lives.
    hookJournal.paths.emplace_back(path);
    hookJournal.threads.push_back(std::this_thread::get_id());
}

// Counts its destruction: attached to a model, it goes when the model does.
class CDestructionCounter final : public Core::IDestroy
{
public:
    // The counter keeps a reference, so the int has to outlive the model that owns the counter.
    explicit CDestructionCounter(int& count) : count(count) {}
    ~CDestructionCounter() override { ++count; }

private:
    int& count;
};

// The state file of a global model whose one parameter "g" holds value, under entry.
std::string GlobalStateFileText(const std::string& entry, const std::string& value)
{
    // Compared with the whole file, so indentation and the final newline count too. For entry
    // "prefs" and value "4" the parameter line is <p0 name="g" value="4"/> inside <prefs>.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<Global>\n"
           "    <" + entry + ">\n"
           "        <state version=\"5\">\n"
           "            <params pCount=\"1\">\n"
           "                <p0 name=\"g\" value=\"" + value + "\"/>\n"
           "            </params>\n"
           "        </state>\n"
           "    </" + entry + ">\n"
           "</Global>\n";
}

// GoogleTest builds a new fixture object for each test, so each starts with its own preferences
// folder and no state file left by another.
class AudioPluginModelTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running. With an empty path the preferences
    // prefix would be just "/", the root of the file system.
    void SetUp() override { ASSERT_FALSE(preferences.Path().empty()); }

    // A connected plug-in model over the fixture folder data.
    std::unique_ptr<CAudioPluginModel> Connect(const CGUIConnections& record,
                                               PluginModelHook hook = nullptr)
    {
        auto model = std::make_unique<CAudioPluginModel>(hook);
        model->SetConnections(&record);
        return model;
    }

    // The order of these members matters: twoPaths reads preferences.Path() and two is built from
    // twoPaths. Destruction runs backwards, so the thread object goes before the folder. The
    // models are locals of the test bodies and are gone before either.
    System::Testing::CTempFolder preferences;
    CModelThread thread;
    CFolderDataPath twoPaths{PluginModelFixture("two"), preferences.Path() + "/"};
    CGUIConnections two = ConnectionsWithPaths(twoPaths);
};

TEST_F(AudioPluginModelTest, TwoInstancesShareTheSharedAndGlobalModelsAndTheStateFile)
{
    // Both instances get the same record, so they name the same three files.
    auto first = Connect(two);
    auto second = Connect(two);
    ASSERT_NE(first->GetGlobalModel(), nullptr);
    ASSERT_NE(first->GetSharedModel(), nullptr);
    ASSERT_NE(first->GetModel(), nullptr);
    EXPECT_EQ(first->GetGlobalModel(), second->GetGlobalModel());
    EXPECT_EQ(first->GetSharedModel(), second->GetSharedModel());
    EXPECT_NE(first->GetModel(), second->GetModel());
    // The registry counts by file path: two connected instances give 2 for the global file and 2
    // for the shared one.
    EXPECT_EQ(CSharedModelRegistry::GetReferenceCount(twoPaths.global.c_str()), 2);
    EXPECT_EQ(CSharedModelRegistry::GetReferenceCount(twoPaths.shared.c_str()), 2);

    // Set through the first instance and read through the second, which works because both hold
    // the same object. The number 7.0 is expected in the file as "7".
    ASSERT_TRUE(thread.SetValue(first->GetGlobalModel(), "g", 7.0));
    EXPECT_EQ(thread.GetValue(second->GetGlobalModel(), "g"), 7.0);
    // Written at once, under the model file's name and entry.
    EXPECT_EQ(ReadWholeFile(preferences / "global.model.xml"),
              GlobalStateFileText("global.model", "7"));
}

TEST_F(AudioPluginModelTest, AGlobalModelWithAnIdWritesAFileNamedAfterIt)
{
    const CFolderDataPath paths(PluginModelFixture("named"), preferences.Path() + "/");
    const CGUIConnections record = ConnectionsWithPaths(paths);
    auto model = Connect(record);
    ASSERT_TRUE(thread.SetValue(model->GetGlobalModel(), "g", 4.0));
    EXPECT_EQ(ReadWholeFile(preferences / "prefs.xml"), GlobalStateFileText("prefs", "4"));
    // Shows that the id replaces the model file's name, rather than a second file being written
    // beside it.
    EXPECT_FALSE(std::filesystem::exists(preferences / "global.model.xml"));
}

TEST_F(AudioPluginModelTest, TheLastInstanceDestroysTheSharedModelsAndANewOneReadsTheFile)
{
    // Declared before the models, so the counters' reference is still valid when the models delete
    // them.
    int destroyed = 0;
    auto first = Connect(two);
    auto second = Connect(two);
    // The models are touched on the message-loop thread, as in the other tests. Each takes
    // ownership of its counter, so the raw new needs no delete here.
    thread.Run([&] {
        first->GetSharedModel()->AddOwnedObject(new CDestructionCounter(destroyed));
        first->GetGlobalModel()->AddOwnedObject(new CDestructionCounter(destroyed));
    });
    ASSERT_TRUE(thread.SetValue(first->GetGlobalModel(), "g", 6.0));

    // The second instance still holds a reference to both models, so neither counter may go yet.
    first.reset();
    EXPECT_EQ(destroyed, 0);
    EXPECT_NE(second->GetSharedModel(), nullptr);
    EXPECT_EQ(thread.GetValue(second->GetGlobalModel(), "g"), 6.0);
    second.reset();
    // One counter from the shared model and one from the global model. The value is read right
    // after reset, so the models have to be destroyed by the time it returns.
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(CSharedModelRegistry::GetReferenceCount(twoPaths.global.c_str()), 0);

    // With the count back at 0 this instance loads everything afresh: g returns as 6 from the
    // state file, while s, which this test does not set, has its starting value 3.
    auto third = Connect(two);
    EXPECT_EQ(thread.GetValue(third->GetGlobalModel(), "g"), 6.0);
    EXPECT_EQ(thread.GetValue(third->GetSharedModel(), "s"), 3.0);
}

TEST_F(AudioPluginModelTest, ConnectingAgainKeepsTheSharedModelsAndRebuildsTheInstanceModel)
{
    auto model = Connect(two);
    AppEngine::ISkinModel* const shared = model->GetSharedModel();
    AppEngine::ISkinModel* const global = model->GetGlobalModel();
    // Differs from the starting value 0.25, so the check after reconnecting can tell a rebuilt
    // model from a kept one. Comparing pointers would not do, since a new object may get the old
    // one's address.
    ASSERT_TRUE(thread.SetValue(model->GetModel(), "p", 0.75));
    const int registered = CSharedModelRegistry::GetModelCount();

    model->SetConnections(&two);
    EXPECT_EQ(model->GetSharedModel(), shared);
    EXPECT_EQ(model->GetGlobalModel(), global);
    EXPECT_EQ(CSharedModelRegistry::GetModelCount(), registered);
    // Connecting again must not leave an extra reference behind, or the shared model would outlive
    // its last user.
    EXPECT_EQ(CSharedModelRegistry::GetReferenceCount(twoPaths.shared.c_str()), 1);
    EXPECT_EQ(thread.GetValue(model->GetModel(), "p"), 0.25);

    // A null record disconnects: the three models are gone and the shared file's count falls from
    // 1 to 0.
    model->SetConnections(nullptr);
    EXPECT_EQ(model->GetModel(), nullptr);
    EXPECT_EQ(model->GetSharedModel(), nullptr);
    EXPECT_EQ(model->GetGlobalModel(), nullptr);
    EXPECT_EQ(CSharedModelRegistry::GetReferenceCount(twoPaths.shared.c_str()), 0);
}

TEST_F(AudioPluginModelTest, TheHookSeesEachFileOnTheModelThreadGlobalFirst)
{
    hookJournal = CHookJournal();
    std::thread::id modelThread;
    // Learns the id of the model thread by running a lambda on it, for comparison with the ids the
    // hook records.
    thread.Run([&] { modelThread = std::this_thread::get_id(); });
    auto model = Connect(two, &RecordingHook);
    EXPECT_EQ(hookJournal.paths,
              (std::vector<std::string>{twoPaths.global, twoPaths.shared, twoPaths.model}));
    // The hook stores one id per path, so when the paths above match, three ids are compared.
    for (const std::thread::id& id : hookJournal.threads)
        EXPECT_EQ(id, modelThread);
}

TEST_F(AudioPluginModelTest, TheInstanceModelsValuesRoundTripInItsEntry)
{
    const CFolderDataPath named(PluginModelFixture("named"), preferences.Path() + "/");
    const CGUIConnections namedRecord = ConnectionsWithPaths(named);
    // The entry is "model", after the model file, for the first fixture and "inst" for the named
    // one.
    const struct
    {
        const CGUIConnections* record;
        const char* entry;
    } kCases[] = {{&two, "model"}, {&namedRecord, "inst"}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.entry);
        auto model = Connect(*c.record);
        ASSERT_TRUE(thread.SetValue(model->GetModel(), "p", 0.5));
        Serialization::CXmlDataObject state("State");
        ASSERT_TRUE(model->Serialize(state));
        char* text = nullptr;
        // The text comes back through the pointer as an array the caller frees, hence the delete[]
        // below.
        state.ToText(text);
        // The tag is sought without its closing bracket, so attributes may follow the name.
        EXPECT_NE(std::string(text).find(std::string("<") + c.entry), std::string::npos) << text;
        delete[] text;

        // Moves the value away from the saved 0.5, so that finding 0.5 again proves the state was
        // applied.
        ASSERT_TRUE(thread.SetValue(model->GetModel(), "p", 0.9));
        EXPECT_TRUE(model->DeSerialize(state));
        EXPECT_EQ(thread.GetValue(model->GetModel(), "p"), 0.5);
    }
}

TEST_F(AudioPluginModelTest, AStateWithoutTheEntryResetsTheModelUnlessIncremental)
{
    auto model = Connect(two);
    // Neither state below has an entry for the model. The incremental one leaves this 0.5 alone,
    // the complete one puts back the starting value 0.25.
    ASSERT_TRUE(thread.SetValue(model->GetModel(), "p", 0.5));
    Serialization::CEmptyDataObject incremental(nullptr, true);
    EXPECT_TRUE(model->DeSerialize(incremental));
    EXPECT_EQ(thread.GetValue(model->GetModel(), "p"), 0.5);
    Serialization::CEmptyDataObject complete(nullptr, false);
    EXPECT_TRUE(model->DeSerialize(complete));
    EXPECT_EQ(thread.GetValue(model->GetModel(), "p"), 0.25);
}

TEST_F(AudioPluginModelTest, EnabledStateReachesTheInstanceModel)
{
    CAudioPluginModel unconnected(nullptr);
    EXPECT_TRUE(unconnected.IsEnabled());
    // Without an instance model there is nothing to switch off, so the call has no effect and the
    // model still reports enabled.
    unconnected.SetEnabled(false);
    EXPECT_TRUE(unconnected.IsEnabled());

    auto model = Connect(two);
    CCountingListener enabledChanges;
    model->GetEnabledChangedEvent().AddListener(enabledChanges);
    EXPECT_TRUE(model->IsEnabled());
    model->SetEnabled(false);
    EXPECT_FALSE(model->IsEnabled());
    // Starts as true, so the check fails if the lambda does not store the instance model's own
    // state.
    bool isInstanceEnabled = true;
    thread.Run([&] { isInstanceEnabled = model->GetModel()->IsEnabled(); });
    EXPECT_FALSE(isInstanceEnabled);
    EXPECT_EQ(enabledChanges.count, 1);
    // The listener is declared after the model and destroyed before it, so it is taken off the
    // event while both exist.
    model->GetEnabledChangedEvent().RemoveListener(enabledChanges);
}

TEST_F(AudioPluginModelTest, CustomPropertiesSeeTheInstanceModelAsTheirContext)
{
    CAudioPluginModel model(nullptr);
    EXPECT_EQ(model.GetCustomPropertyContext(), nullptr);
    model.SetConnections(&two);
    Runtime::IDynamicObject* context = model.GetCustomPropertyContext();
    ASSERT_NE(context, nullptr);
    // Both sides are plain addresses, so this holds when the context hands out the very ISkinModel
    // pointer that GetModel returns.
    EXPECT_EQ(context->GetInterface(AppEngine::ISkinModel::kInterfaceId),
              static_cast<void*>(model.GetModel()));
    model.SetConnections(nullptr);
    EXPECT_EQ(model.GetCustomPropertyContext(), nullptr);
}

TEST_F(AudioPluginModelTest, ChangesOfTheInstanceAndSharedModelsAreRepeated)
{
    auto model = Connect(two);
    CCountingListener stateChanges;
    model->GetStateChangedEvents().AddListener(stateChanges);
    ASSERT_TRUE(thread.SetValue(model->GetModel(), "p", 0.5));
    // One change gives one notification, so the count goes to 1 here, to 2 with the shared model,
    // and stays at 2 for the global one.
    EXPECT_EQ(stateChanges.count, 1);
    ASSERT_TRUE(thread.SetValue(model->GetSharedModel(), "s", 5.0));
    EXPECT_EQ(stateChanges.count, 2);
    // The global model's changes go to its state file only.
    ASSERT_TRUE(thread.SetValue(model->GetGlobalModel(), "g", 5.0));
    EXPECT_EQ(stateChanges.count, 2);
    model->GetStateChangedEvents().RemoveListener(stateChanges);
}

} // namespace
} // namespace Mirren::Audio::Plugin::Testing
