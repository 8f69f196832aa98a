// The model factory's build pipeline: its steps and progress texts, the queued work of each list
// and what a failure skips, deferred bindings, merging into a parent model, enabling, and the end
// of a collection's recorded content.
#include "Mirren/AppEngine/ParsedTemplate.h"
#include "Mirren/AppEngine/SkinParserContext.h"
#include "Mirren/AppEngine/WorkerModelPostBuildCommand.h"
#include "Mirren/Core/EventProvider.h"

#include "tests/Mirren/AppEngine/ModelFactoryTestSupport.h"

#include <atomic>

namespace Mirren::AppEngine::Testing
{
namespace
{

using CTexts = std::vector<std::string>;

// Counts the notifications of an event, from any thread.
class CCountingListener final : public Core::ICommand
{
public:
    // The increment is atomic because the worker's loop may notify while the test's own thread
    // reads the count.
    void Execute() override { ++count; }
    std::atomic<int> count{0};
};

class SkinModelFactoryBuildTest : public ModelFactoryTestBase
{
protected:
    // Shared by the journal commands and collections of a test, so a single list shows their order
    // across the factory's separate queues.
    CTexts journal;
};

// The rows differ in a few steps only. A script engine adds the pre-compiling, building and
// compiling of the script model. A parent model drops the pre-compiling of collections, and the
// prototype file brings that step back but stores no object information.
TEST_F(SkinModelFactoryBuildTest, ProgressTextsFollowTheKindOfBuild)
{
    const struct
    {
        const char* name;
        const char* file;
        bool hasScriptEngine;
        bool hasParent;
        // Compared as a whole, so an extra, missing or reordered step fails the row.
        CTexts texts;
    } kCases[] = {
        {"plain",
         "plain.xml",
         false,
         false,
         {"Parsing the model...", "Pre-Linking objects (managing dynamic collections)...",
          "Pre-Compiling Collections...", "Storing objects information...",
          "Setting up collections count...", "Linking objects...", "Executing Post Build Commands",
          "Cleaning..."}},
        {"script engine",
         "plain.xml",
         true,
         false,
         {"Parsing the model...", "Pre-Linking objects (managing dynamic collections)...",
          "Pre-Compiling Collections...", "Pre-Compiling Script Model...",
          "Storing objects information...", "Building Script Model...", "Compiling Scripts...",
          "Setting up collections count...", "Linking objects...", "Executing Post Build Commands",
          "Cleaning..."}},
        {"parent model",
         "plain.xml",
         false,
         true,
         {"Parsing the model...", "Pre-Linking objects (managing dynamic collections)...",
          "Storing objects information...", "Setting up collections count...", "Linking objects...",
          "Executing Post Build Commands", "Cleaning..."}},
        {"prototype",
         "prototype.xml",
         false,
         true,
         {"Parsing the model...", "Pre-Linking objects (managing dynamic collections)...",
          "Pre-Compiling Collections...", "Setting up collections count...", "Linking objects...",
          "Executing Post Build Commands", "Cleaning..."}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CRecordingScriptEngineFactory engines;
        // The parent borrows the objects of the built model: it goes first.
        CSkinModel built(&timers, &invoker, nullptr, nullptr);
        CSkinModel parent(&timers, &invoker, nullptr, nullptr);
        CSkinModelFactory factory(&log, &parser, &built, c.hasParent ? &parent : nullptr);
        if (c.hasScriptEngine)
        {
            (void)factory.ExchangeScriptEngineFactory(&engines);
            // The engine has to be on the model as soon as the factory is exchanged, before the
            // parse; without it the build would report the shorter list of the plain row.
            ASSERT_NE(built.GetScriptEngine(), nullptr);
        }
        // Drops whatever the set-up above has logged, so that only the build's own texts are
        // compared.
        log.Clear();
        // With false no pre-parse runs first, which is why the expected lists open with "Parsing
        // the model...".
        EXPECT_TRUE(factory.ParseModel(ModelFixture(c.file).c_str(), false));
        EXPECT_EQ(ProgressTexts(log), c.texts);
    }
}

TEST_F(SkinModelFactoryBuildTest, TheScriptModelSeesExposedIdsAndExposedObjects)
{
    CRecordingScriptEngineFactory engines;
    CSkinModelFactory factory(&log, &parser, &model, nullptr);
    (void)factory.ExchangeScriptEngineFactory(&engines);
    ASSERT_NE(model.GetScriptEngine(), nullptr);
    // With true the pre-parse runs first and settles which ids are required and exposed; the full
    // pass then makes its objects by those sets.
    ASSERT_TRUE(factory.ParseModel(ModelFixture("plain.xml").c_str(), true));
    // A single pre-compile call, for "b", precedes the building and compiling of the script model,
    // so no other id of the file reaches the script engine.
    EXPECT_EQ(engines.calls, (CTexts{"precompile b", "build script model", "compile"}));
    EXPECT_NE(model.GetExposedObjects().GetObject("b"), nullptr);
    EXPECT_NE(model.GetPersistentObjects().GetObject("b"), nullptr);
}

// Both rounds queue the same work and must leave the same journal; they differ only in which of
// the two early steps reports failure.
TEST_F(SkinModelFactoryBuildTest, AFailingPreLinkCommandOrPrototypeSkipsOnlyTheCountCommands)
{
    for (const bool isPrototypeFailing : {false, true})
    {
        SCOPED_TRACE(isPrototypeFailing ? "prototype" : "pre-link command");
        // The journal belongs to the fixture, so the first round's entries would otherwise still
        // be there in the second.
        journal.clear();
        CSkinModel built(&timers, &invoker, nullptr, nullptr);
        // The factory is lent the address of this local. Declared before the factory, the
        // collection is destroyed after it.
        CJournalCollection collection(journal, "c", !isPrototypeFailing);
        CSkinModelFactory factory(&log, &parser, &built, nullptr);
        // The last argument is the result the command reports. In the first round it is false here
        // and true for the collection; in the second round it is the other way round.
        factory.AddPreLinkCommand(new CJournalCommand(journal, "pre-link", isPrototypeFailing));
        factory.AddPendingCollection(&collection);
        factory.AddCountCommand(new CJournalCommand(journal, "count"));
        factory.AddLinkCommand(new CJournalCommand(journal, "link"));
        factory.AddPostBuildCommand(new CJournalCommand(journal, "post-build"));
        EXPECT_FALSE(factory.ParseModel(ModelFixture("plain.xml").c_str(), false));
        // "count" is the one queued item that is absent. The collection is still pre-compiled
        // after a failed pre-link command, and it is disconnected and released before the links
        // run.
        EXPECT_EQ(journal, (CTexts{"pre-link", "c precompile", "c disconnect", "c release", "link",
                                   "post-build"}));
        // A build that returns false still leaves the model enabled, so a caller must go by the
        // result and not by this state.
        EXPECT_TRUE(built.IsEnabled());
    }
}

// The failure here comes from a link in the model file and not from a queued command. It arises
// after the count commands have run, and the post-build commands run in spite of it.
TEST_F(SkinModelFactoryBuildTest, AFailingLinkFailsTheBuildAfterTheCountsAndBeforeThePostBuild)
{
    CSkinModelFactory factory(&log, &parser, &model, nullptr);
    factory.AddCountCommand(new CJournalCommand(journal, "count"));
    factory.AddPostBuildCommand(new CJournalCommand(journal, "post-build"));
    EXPECT_FALSE(factory.ParseModel(ModelFixture("link-missing.xml").c_str(), false));
    EXPECT_EQ(journal, (CTexts{"count", "post-build"}));
    // The first text names the identifier that could not be found, the second closes the failed
    // load.
    EXPECT_EQ(Errors(), (CTexts{"nothing: Unknown identifier (object does not exist).",
                                "Fatal error: model parsing failed"}));
}

// The link names its target before that element has been read, so it can bind only once the whole
// file is parsed. That is why links are queued and run in a later step.
TEST_F(SkinModelFactoryBuildTest, ALinkToAnIdDeclaredLaterBinds)
{
    CSkinModelFactory factory(&log, &parser, &model, nullptr);
    ASSERT_TRUE(factory.ParseModel(ModelFixture("link-forward.xml").c_str(), true));
    EXPECT_TRUE(Errors().empty());
    auto* const a = model.GetObjects().GetTypedObject<ISkinModel::Param>("a", true);
    auto* const b = model.GetObjects().GetTypedObject<ISkinModel::Param>("b", true);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The value is set on one end and read on the other, which proves a working link and not
    // merely that both objects exist.
    a->SetValue(0.75);
    EXPECT_DOUBLE_EQ(b->GetValue(), 0.75);
}

// The fixture's model plays the parent and already holds "dup". Merging goes object by object: the
// clash on "dup" fails the build, while "other" and its event still arrive in the parent.
TEST_F(SkinModelFactoryBuildTest, AnItemWhoseIdExistsInTheParentFailsWhileItsOtherObjectsMerge)
{
    ASSERT_TRUE(
        model.AddCaptureParam("dup", new DataModel::Objects::CCaptureParam(), nullptr, true));
    CSkinModel item(&timers, &invoker, nullptr, nullptr);
    CSkinModelFactory factory(&log, &parser, &item, &model);
    EXPECT_FALSE(factory.ParseModel(ModelFixture("item.xml").c_str(), false));
    EXPECT_NE(model.GetObjects().GetObject("other"), nullptr);
    EXPECT_NE(model.GetObjects().GetObject("other.value_changed"), nullptr);
    const CTexts errors = Errors();
    // Stops the test here when nothing was logged, because back() on an empty vector is undefined.
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(std::find(errors.begin(), errors.end(),
                        "'dup' : this object identifier already exists, use another identifier."),
              errors.end());
    EXPECT_EQ(errors.back(), "Fatal error: model parsing failed");
    // The searched text has an opening quote but no closing one, so it catches complaints about
    // both 'other' and 'other.value_changed'.
    EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                            [](const std::string& error)
                            { return error.find("'other") != std::string::npos; }),
              0);
    // An item build enables its own model.
    EXPECT_TRUE(item.IsEnabled());
    // The parent borrows the item's objects: it lets them go first.
    model.ReleaseObjects();
}

// A plain build enables its model itself. For a worker's model the build leaves that out, and the
// post-build command brings the enabling about once the worker has started.
TEST_F(SkinModelFactoryBuildTest, TheModelIsEnabledAtTheEndUnlessItBelongsToAWorker)
{
    CSkinModelFactory factory(&log, &parser, &model, nullptr);
    ASSERT_TRUE(factory.ParseModel(ModelFixture("plain.xml").c_str(), true));
    EXPECT_TRUE(model.IsEnabled());

    CWorkerSkinModel worker;
    CCountingListener enabledChanges;
    worker.GetModel().GetEnabledChangedEvent().AddListener(enabledChanges);
    {
        // The block ends the factory's life before the worker is started, so building and running
        // do not overlap.
        CSkinModelFactory workerFactory(&log, &parser, &worker.GetModel(), nullptr);
        workerFactory.SetEnableAfterBuild(false);
        ASSERT_TRUE(workerFactory.ParseModel(ModelFixture("plain.xml").c_str(), true));
    }
    EXPECT_FALSE(worker.GetModel().IsEnabled());
    // The state alone would not reveal a model that was enabled and disabled again during the
    // build; the count of notifications does.
    EXPECT_EQ(enabledChanges.count.load(), 0);

    ASSERT_TRUE(worker.Start());
    CWorkerModelPostBuildCommand start(&worker);
    // Reports success without showing that the model is enabled yet, which is why the count is
    // read only after the disconnect.
    EXPECT_TRUE(start.Execute());
    // The loop runs the enable before the disable the disconnect waits for.
    worker.Disconnect();
    // One change comes from the enable and one from the disable.
    EXPECT_EQ(enabledChanges.count.load(), 2);
    // The listener was declared after the worker and is destroyed before it, so it has to be taken
    // off the event while both still exist.
    worker.GetModel().GetEnabledChangedEvent().RemoveListener(enabledChanges);
    // Without a worker there is nothing to start, and the command counts that as success.
    EXPECT_TRUE(CWorkerModelPostBuildCommand(nullptr).Execute());
}

// The collection creator of this test: records the content and declares a journal collection.
CTexts* collectionJournal = nullptr;
// Set by the test, because the creator below is a plain function with no context of its own. The
// elements are pointers, so growing the vector does not move the collections whose addresses the
// factory holds.
std::vector<std::unique_ptr<CJournalCollection>>* declaredCollections = nullptr;

// Starts the recording of the element's content, then makes the collection known twice: as the
// pending one, which receives the builder when its content ends, and in the queue that is later
// pre-compiled, disconnected and released.
bool CreateJournalCollection(CSkinModelFactory& factory,
                             const Containers::IConstNamedAttributes& attributes)
{
    // The element's id becomes the collection's name in the journal, which is how the entries of
    // "empty" and "filled" are told apart.
    declaredCollections->push_back(
        std::make_unique<CJournalCollection>(*collectionJournal, attributes.GetValue("id")));
    factory.GetParser()->StartRecording(nullptr);
    factory.SetPendingCollection(declaredCollections->back().get());
    factory.AddPendingCollection(declaredCollections->back().get());
    return true;
}

// A builder that reports no items and creates none, so the journal shows the attaching alone. What
// matters is that it owns the recorded content and its context.
class CRecordingBuilder final : public ISkinCollectionItemFactory
{
public:
    // Takes both pointers over; either may be null, as in the last test of this file.
    CRecordingBuilder(IParsedTemplate* content, CSkinParserContext* context)
        : content(content), context(context)
    {
    }
    [[nodiscard]] int GetCount() const override { return 0; }
    void BeginUpdate() override {}
    void EndUpdate(bool) override {}
    void Grow(int) override {}
    void Shrink(int) override {}
    bool CreateItem(int, const char*, const Containers::IConstNamedAttributes&) override
    {
        return false;
    }
    bool CreatePrecompiledItem(int, const char*, const Containers::IConstNamedAttributes&) override
    {
        return false;
    }
    [[nodiscard]] DataModel::ICollectionItem* DetachItem(int) override { return nullptr; }
    [[nodiscard]] DataModel::ICollectionItem* GetItem(int) const override { return nullptr; }
    [[nodiscard]] ISkinModel* GetOwner() const override { return nullptr; }
    std::unique_ptr<IParsedTemplate> content;
    std::unique_ptr<CSkinParserContext> context;
};

// Journals before it builds, so "builder made" stands ahead of the collection's own entry for the
// attaching.
ISkinCollectionItemFactory* MakeRecordingBuilder(ISkinModel&, IParsedTemplate* content,
                                                 CSkinParserContext* context, CSkinModelFactory&)
{
    collectionJournal->push_back("builder made");
    return new CRecordingBuilder(content, context);
}

// A collection without content gets a builder too: its items exist, empty, and its changes of
// count are heard.
TEST_F(SkinModelFactoryBuildTest, AnEmptyCollectionRecordingStillAttachesABuilder)
{
    // Declared outside the factory's block, so the collections outlive the factory that was given
    // their addresses.
    std::vector<std::unique_ptr<CJournalCollection>> collections;
    collectionJournal = &journal;
    declaredCollections = &collections;
    CModelElementCreatorRegistration creator("COLLECTION", &CreateJournalCollection);
    // The maker is a process-wide setting, so the previous one is kept and put back for the tests
    // that follow.
    const CollectionItemFactoryMaker previous =
        SetCollectionItemFactoryMaker(&MakeRecordingBuilder);
    {
        CSkinModelFactory factory(&log, &parser, &model, nullptr);
        EXPECT_TRUE(factory.ParseModel(ModelFixture("collections-full.xml").c_str(), false));
    }
    (void)SetCollectionItemFactoryMaker(previous);
    // Both builders are made and attached while the file is being read, in the order of the
    // elements. After that each step runs over both collections before the next step starts, so
    // "filled" is pre-compiled before "empty" is disconnected.
    EXPECT_EQ(journal,
              (CTexts{"builder made", "empty builder", "builder made", "filled builder",
                      "empty precompile", "filled precompile",
                      "empty disconnect", "filled disconnect", "empty release", "filled release"}));
}

TEST_F(SkinModelFactoryBuildTest, ABuilderWithNothingPendingIsDeleted)
{
    CSkinModelFactory factory(&log, &parser, &model, nullptr);
    CJournalCollection collection(journal, "c");
    // Offers one collection for one builder: attaching uses the offer up.
    factory.SetPendingForEach(&collection);
    // Goes to the pending collection and writes the single "c builder" entry.
    EXPECT_TRUE(factory.AttachForEachBuilder(new CRecordingBuilder(nullptr, nullptr)));
    // Nothing is pending any more. The call still succeeds, and as the test keeps no pointer to
    // the builder, disposing of it is the factory's task.
    EXPECT_TRUE(factory.AttachForEachBuilder(new CRecordingBuilder(nullptr, nullptr)));
    // No collection was ever set pending for this call, so the builder meets the same end as the
    // one before.
    EXPECT_TRUE(factory.AttachCollectionBuilder(new CRecordingBuilder(nullptr, nullptr)));
    EXPECT_EQ(journal, (CTexts{"c builder"}));
}

} // namespace
} // namespace Mirren::AppEngine::Testing
