// COLLECTION and FOREACH read from fixtures by the real parser, factory and element creators:
// items and their objects, counts and the count parameter, nested collections, item errors,
// what item parsers import, the prototype seen by a script engine, FOREACHs over their sources,
// and models released with collections in every state.
#include "Mirren/AppEngine/ModelFactoryOperations.h"
#include "Mirren/AppEngine/ModelState.h"
#include "Mirren/AppEngine/ParsedTemplate.h"
#include "Mirren/AppEngine/SkinParserContext.h"
#include "Mirren/AppEngine/SkinCollection.h"
#include "Mirren/AppEngine/SkinModelCollectionItem.h"
#include "Mirren/DataModel/Collection.h"
#include "Mirren/DataModel/MetadataKeys.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/Runtime/TypeIds.h"

#include "tests/Mirren/AppEngine/ParsedModelTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Mirren::AppEngine::Testing
{
namespace
{

using CountParam = ISkinModel::Param;

// Looks the id up in the model's own dictionary, where items and nested collections stand under
// their full ids. The result is borrowed: no test deletes it, and it is good only until the
// collection or the item that holds it goes away.
[[nodiscard]] DataModel::ICollection* FindCollection(CParsedModel& parsed, const std::string& id)
{
    return Runtime::QueryInterface<DataModel::ICollection>(
        parsed.model.GetObjects().GetObject(id.c_str()));
}

// Tells whether the model's dictionary has an entry under this full id, whatever its type. After a
// change of count it shows whether the objects of an item were taken out of the owner's dictionary
// as well as out of the collection.
[[nodiscard]] bool Has(CParsedModel& parsed, const std::string& id)
{
    return parsed.model.GetObjects().GetObject(id.c_str()) != nullptr;
}

TEST(ModelCollectionElementsTest, ItemsAreNamedByTheCollectionIdAndIndex)
{
    // The same fixture is read with and without the pre-parse pass, and the expectations must hold
    // in both modes.
    for (const bool isPreParsing : kPreParseModes)
    {
        SCOPED_TRACE(isPreParsing ? "pre-parsed" : "full pass only");
        CParsedModel parsed("collection-items.xml", isPreParsing);
        ASSERT_TRUE(parsed.isParsed);
        EXPECT_TRUE(parsed.Messages().empty());
        DataModel::ICollection* const coll = FindCollection(parsed, "coll");
        ASSERT_NE(coll, nullptr);
        EXPECT_EQ(coll->GetCount(), 3);
        for (int index = 0; index < 3; ++index)
        {
            const std::string id = "coll[" + std::to_string(index) + "].x";
            // The content takes its value from the index, so coll[2].x must hold 2. A wrong or
            // shared index would show up here even if the names were right.
            EXPECT_EQ(parsed.P(id).GetValue(), index) << "item_index reaches the content";
            ASSERT_NE(coll->GetItem(index), nullptr);
            // The item is asked by the short id "x" and the model by the full id "coll[0].x".
            // Comparing addresses proves there is one object with two entries, not two equal
            // copies.
            EXPECT_EQ(coll->GetItem(index)->GetObject("x"),
                      parsed.model.GetObjects().GetObject(id.c_str()))
                << "the item and the owner's dictionary hold the same object";
        }
        // Three items take the indexes 0 to 2, so index 3 is the first that must be free.
        EXPECT_FALSE(Has(parsed, "coll[3].x"));
        EXPECT_EQ(coll->GetItem(0)->GetObject("missing"), nullptr);
        // This collection hands its content the id and index under other names than coll does, and
        // item 1 still gets the value 1.
        EXPECT_EQ(parsed.P("rows[1].y").GetValue(), 1.0) << "row_id and row_index";
        // Empty brackets mark the prototype's ids. It is built during parsing and must have left
        // the dictionary by the end of it.
        EXPECT_FALSE(Has(parsed, "coll[].x")) << "the prototype is gone";
    }
}

TEST(ModelCollectionElementsTest, InitialCountsKeepTheirBoundsAndAMissingIdDropsTheContent)
{
    // The parse fails as a whole, yet the collections with valid ids stay in the model and are
    // examined below. That is why a false result is expected here instead of ending the test.
    CParsedModel parsed("collection-counts.xml", false);
    EXPECT_FALSE(parsed.isParsed) << "the COLLECTION without id fails";
    // The list is compared as a whole, so both the order of the messages and the absence of
    // further ones are checked.
    EXPECT_EQ(parsed.Messages(),
              (std::vector<std::string>{
                  "1|Collection 'huge': a count of 5000 is above the limit of 4096 items, 4096 "
                  "used.",
                  "0|Cannot create collection, id field is empty.",
                  "0|Fatal error: model parsing failed"}));
    struct CCase
    {
        const char* id;
        int count;
    };
    // These are the counts after the bounds were applied. For "huge" the fixture asks for 5000,
    // which is cut to the ceiling, with the first message above as the notice.
    const CCase cases[] = {{"plain", 3},     {"capped", 3},    {"raised", 2},
                           {"crossed", 3},   {"unbounded", 1}, {"huge", kMaxCollectionItems}};
    for (const CCase& c : cases)
    {
        DataModel::ICollection* const collection = FindCollection(parsed, c.id);
        ASSERT_NE(collection, nullptr) << c.id;
        EXPECT_EQ(collection->GetCount(), c.count) << c.id;
    }
    // With 2 items the last index of "raised" is 1, and with 3 items index 3 of "capped" is one
    // past the end.
    EXPECT_TRUE(Has(parsed, "raised[1].x"));
    EXPECT_FALSE(Has(parsed, "capped[3].x"));
    // With an empty id the content would be named from the brackets alone. Neither a first item
    // nor a prototype of that form may be left behind.
    EXPECT_FALSE(Has(parsed, "[0].lost"));
    EXPECT_FALSE(Has(parsed, "[].lost"));

    // Without upper bound the count goes as far as the ceiling; the lower bound stays.
    DataModel::ICollection& unbounded = *FindCollection(parsed, "unbounded");
    // Items are built within the call: nine of them end at index 8, which can be looked up at
    // once.
    unbounded.SetCount(9);
    EXPECT_EQ(unbounded.GetCount(), 9);
    EXPECT_TRUE(Has(parsed, "unbounded[8].x"));
    // A count below the lower bound is no error. It is raised to the bound, here from 0 to 1.
    unbounded.SetCount(0);
    EXPECT_EQ(unbounded.GetCount(), 1);
    // The count of this collection was 3 after parsing and asking for none leaves it at 3, so its
    // lower bound won.
    FindCollection(parsed, "crossed")->SetCount(0);
    EXPECT_EQ(FindCollection(parsed, "crossed")->GetCount(), 3);
}

// A model, its parser and its log, for tests that drive the factory themselves.
struct CBareModel
{
    // The order of the members matters. The parser and the model are given the addresses of the
    // log, the timers and the invoker, and members are destroyed in reverse order, so the model
    // goes before what it points to.
    CoreUtilities::CMemMessageLog log;
    CSkinParser parser{&log};
    DataModel::Testing::CManualClock clock;
    DataModel::Testing::CManualTimerProvider timers{clock};
    System::CMutexThreadInvoker invoker;
    CSkinModel model{&timers, &invoker, nullptr, &log};
};

// Writes the count parameter's and the collection's events, with what they see of the items.
class COrderProbe
{
public:
    // The listeners are added in the body, when the two command members are already constructed.
    // Adding them earlier would hand out commands that do not exist yet.
    COrderProbe(CParsedModel& parsed, DataModel::ICollection& collection)
        : parsed(parsed), collection(collection)
    {
        collection.GetCountChangedEvent().AddListener(changing);
        collection.GetItemsChangedEvent().AddListener(changed);
    }
    // The collection outlives the probe, so both listeners are taken off before the commands are
    // destroyed. Otherwise the next change of count would call into a dead object.
    ~COrderProbe()
    {
        collection.GetCountChangedEvent().RemoveListener(changing);
        collection.GetItemsChangedEvent().RemoveListener(changed);
    }

    std::vector<std::string> lines;

private:
    // Looks at item 2 at the moment of the event. The text thus records on which side of the
    // removal the event was sent.
    [[nodiscard]] std::string Seen() const
    {
        return std::string(Has(parsed, "coll[2].x") ? " item 2 present" : " item 2 absent");
    }
    // The argument is the count being changed to: going from 3 to 1 writes "changing 1".
    void OnChanging(int count) { lines.push_back("changing " + std::to_string(count) + Seen()); }
    void OnChanged() { lines.push_back("changed" + Seen()); }

    CParsedModel& parsed;
    DataModel::ICollection& collection;
    // Both commands are bound to this probe's address, so the probe must not be moved or copied
    // while it is registered.
    Core::TArgCommand<COrderProbe, int> changing{this, &COrderProbe::OnChanging};
    Core::TCommand<COrderProbe> changed{this, &COrderProbe::OnChanged};
};

TEST(ModelCollectionElementsTest, TheCountParameterShrinksAndRebuildsItemsBetweenTheEvents)
{
    CParsedModel parsed("collection-count-param.xml", true);
    ASSERT_TRUE(parsed.isParsed);
    DataModel::ICollection& coll = *FindCollection(parsed, "coll");
    CountParam& count = parsed.P("coll.count");
    // The parameter found by id is the collection's own count value, so setting either one changes
    // the same number.
    EXPECT_EQ(coll.GetCountValue(), &count);
    EXPECT_EQ(count.GetValue(), 3.0);
    // The 7 marks the present item 1. If the mark is gone after shrinking and growing again, the
    // item was rebuilt and not just hidden.
    parsed.P("coll[1].x").SetValue(7.0);
    // The address is kept to find out later whether item 0 survived the changes; the pointer
    // itself is compared and not followed.
    DataModel::ICollectionItem* const kept = coll.GetItem(0);

    COrderProbe probe(parsed, coll);
    count.SetValue(1.0);
    // Shrinking from 3 to 1 sends the first event while item 2 can still be reached and the second
    // once it is gone. Listeners that must let go of an item's objects have to do so at the first.
    EXPECT_EQ(probe.lines,
              (std::vector<std::string>{"changing 1 item 2 present", "changed item 2 absent"}));
    EXPECT_EQ(count.GetValue(), 1.0);
    EXPECT_EQ(coll.GetItem(1), nullptr);
    EXPECT_FALSE(Has(parsed, "coll[1].x"));
    // The persistent objects are a second dictionary with entries for the items. An entry left
    // there would point to a destroyed parameter.
    EXPECT_EQ(parsed.model.GetPersistentObjects().GetObject("coll[1].x"), nullptr);

    // Growing back from 1 to 3 adds items 1 and 2 and leaves item 0 alone.
    count.SetValue(3.0);
    EXPECT_EQ(coll.GetItem(0), kept) << "an item is never rebuilt while it exists";
    EXPECT_EQ(parsed.P("coll[1].x").GetValue(), 0.0) << "a new item has no old values";
    EXPECT_NE(parsed.model.GetPersistentObjects().GetObject("coll[2].x"), nullptr);
    // The value is clamped, not refused: 100 becomes 8.
    count.SetValue(100.0);
    EXPECT_EQ(count.GetValue(), 8.0) << "max_count holds";
}

// Counts the notifications it hears.
class CNotifications final : public Core::ICommand
{
public:
    void Execute() override { ++count; }
    int count = 0;
};

// A collection without content has items all the same (empty ones), and its changes of count
// reach its count parameter's listeners and the FOREACHs that follow it.
TEST(ModelCollectionElementsTest, ACollectionWithoutContentStillCountsItsItems)
{
    CParsedModel parsed("collection-counter.xml", false);
    ASSERT_TRUE(parsed.isParsed);
    DataModel::ICollection& lanes = *FindCollection(parsed, "lanes");
    EXPECT_NE(lanes.GetItem(1), nullptr);
    // A FOREACH is looked up through the constant interface, since its count comes from its
    // sources and is not set from outside.
    auto* const strips = parsed.Find<DataModel::IConstCollection>("strips");
    ASSERT_NE(strips, nullptr);
    EXPECT_EQ(strips->GetCount(), 2);
    EXPECT_TRUE(Has(parsed, "strips[1].v"));

    CountParam& count = parsed.P("lanes.count");
    CNotifications heard;
    count.GetValueChangedEvent().AddListener(heard);
    count.SetValue(3.0);
    // The listener is taken off before the checks because it lives on the stack of this test and
    // the parameter lives longer.
    count.GetValueChangedEvent().RemoveListener(heard);
    // One change from 2 to 3 must be heard once. A second notification would mean that the
    // parameter and the collection each reported it.
    EXPECT_EQ(heard.count, 1);
    EXPECT_NE(lanes.GetItem(2), nullptr);
    // Nothing runs between setting the parameter and this check, so the FOREACH must have followed
    // within that call.
    EXPECT_EQ(strips->GetCount(), 3);
    EXPECT_TRUE(Has(parsed, "strips[2].v"));
}

TEST(ModelCollectionElementsTest, TheCountParameterIsDescribed)
{
    CParsedModel parsed("collection-count-param.xml", false);
    const DataModel::Objects::IConstParamInfo& info = parsed.P("coll.count").GetInfo();
    EXPECT_EQ(info.GetType(), DataModel::Objects::kParamTypeInteger);
    EXPECT_STREQ(info.GetName(), "Tracks");
    EXPECT_EQ(info.GetMin(), 0.0);
    EXPECT_EQ(info.GetMax(), 8.0);
    EXPECT_EQ(info.GetDefault(), 3.0);
    // The text comes as an array that the caller has to free, hence the array form of the smart
    // pointer.
    const std::unique_ptr<const char[]> text(parsed.P("coll.count").GetValueAsText());
    EXPECT_STREQ(text.get(), "3");
    ASSERT_NE(info.GetMetadata(), nullptr);
    // The metadata makes a new object that the caller owns. The cast holds only because the
    // interface id passed in is that of the type cast to; the two must be changed together.
    const std::unique_ptr<ISkinModel::ConstParam> priority(
        static_cast<ISkinModel::ConstParam*>(info.GetMetadata()->CreateObject(
            DataModel::kMetadataPersistencePriority,
            Runtime::TTypeIds<ISkinModel::ConstParam>::GetInterfaceId(), nullptr)));
    ASSERT_NE(priority, nullptr);
    EXPECT_STREQ(priority->GetInfo().GetName(), "Priority");
    EXPECT_EQ(priority->GetInfo().GetType(), DataModel::Objects::kParamTypeBoolean);
    // A boolean parameter keeps its state as a number, so 1.0 is what its text form shows as "On".
    EXPECT_EQ(priority->GetValue(), 1.0);
    const std::unique_ptr<const char[]> on(priority->GetValueAsText());
    EXPECT_STREQ(on.get(), "On");

    // Without max_count the ceiling is the maximum, and holds.
    CountParam& empty = parsed.P("empty.count");
    EXPECT_EQ(empty.GetInfo().GetMax(), kMaxCollectionItems);
    // One thousand million is far above the ceiling. The check makes sure that the stated maximum
    // is enforced on setting and not just reported.
    empty.SetValue(1e9);
    EXPECT_EQ(empty.GetValue(), kMaxCollectionItems);
}

TEST(ModelCollectionElementsTest, AModelStateCarryingACountRestoresTheItems)
{
    CParsedModel parsed("collection-count-param.xml", true);
    DataModel::ICollection& coll = *FindCollection(parsed, "coll");
    // The fixture starts with 3 items. Growing to 5 makes a state that cannot be restored by
    // values alone, as items 3 and 4 come from the changed count.
    coll.SetCount(5);
    parsed.P("coll[4].x").SetValue(5.0);
    CModelState state;
    // The result tells whether property callbacks were made; this model has no properties.
    (void)parsed.model.CaptureState(state, nullptr, false);
    // The count is held in a list of its own, apart from the parameter values, so that it can be
    // applied separately from them.
    ASSERT_EQ(state.GetCollectionCounts().size(), 1u);
    EXPECT_STREQ(state.GetCollectionCounts()[0].GetName(), "coll.count");
    EXPECT_EQ(state.GetCollectionCounts()[0].GetValue(), 5);
    std::vector<std::string> saved;
    for (const auto& entry : state.GetParams())
        saved.emplace_back(entry.GetName());
    // Five saved parameters match the five items. The names are printed on failure to show which
    // one is missing or too many.
    EXPECT_EQ(saved.size(), 5u) << ::testing::PrintToString(saved);
    // Shrinking destroys coll[4].x together with its 5.0, so the value found at the end can come
    // from nowhere but the state.
    coll.SetCount(1);
    EXPECT_FALSE(Has(parsed, "coll[4].x"));
    (void)parsed.model.ApplyState(state);
    EXPECT_EQ(coll.GetCount(), 5);
    EXPECT_EQ(parsed.P("coll[4].x").GetValue(), 5.0) << "the count comes before the values";
}

TEST(ModelCollectionElementsTest, ACollectionInAnItemTakesTheSameOwner)
{
    CParsedModel parsed("collection-nested.xml", false);
    ASSERT_TRUE(parsed.isParsed);
    EXPECT_TRUE(parsed.Messages().empty());
    // An inner item's id is made of the full path, and all levels are found in the one dictionary
    // of the model.
    for (const char* id : {"outer[0].x", "outer[1].inner[0].y", "outer[1].inner[1].y"})
        EXPECT_TRUE(Has(parsed, id)) << id;
    DataModel::ICollection* const inner = FindCollection(parsed, "outer[1].inner");
    ASSERT_NE(inner, nullptr);
    // This changes the inner collection of outer item 1 alone; outer[0] has an inner collection of
    // its own.
    inner->SetCount(3);
    EXPECT_TRUE(Has(parsed, "outer[1].inner[2].y"));

    // Removing outer item 1 takes its nested collection and that collection's items with it. The
    // pointer inner must not be used from here on.
    FindCollection(parsed, "outer")->SetCount(1);
    for (const char* id : {"outer[1].x", "outer[1].inner", "outer[1].inner[0].y"})
        EXPECT_FALSE(Has(parsed, id)) << id;
    // The item that stays keeps its nested items, so the removal did not reach beyond the index
    // that was cut off.
    EXPECT_TRUE(Has(parsed, "outer[0].inner[1].y"));
}

TEST(ModelCollectionElementsTest, AnItemWithErrorsKeepsItsSlotAndItsMessages)
{
    CParsedModel parsed("collection-missing-object.xml", false);
    // An error within an item does not make the whole parse fail, and the log stays empty. The
    // checks below look at what the item holds in spite of it.
    EXPECT_TRUE(parsed.isParsed);
    EXPECT_TRUE(parsed.Messages().empty()) << ::testing::PrintToString(parsed.Messages());
    DataModel::ICollection& coll = *FindCollection(parsed, "coll");
    EXPECT_EQ(coll.GetCount(), 2);
    // The slot counts even when its content is incomplete: the item is there, and the object that
    // could be made is in it and in the model.
    ASSERT_NE(coll.GetItem(1), nullptr);
    EXPECT_NE(coll.GetItem(1)->GetObject("x"), nullptr);
    EXPECT_EQ(parsed.model.GetObjects().GetObject("coll[1].x"), coll.GetItem(1)->GetObject("x"));
}

// Records the content of REC elements and saves the reading context at SAVE elements, with
// each set of import flags asked for.
class CContentRecorder
{
public:
    // The handlers call back into this object, so it has to be alive for as long as its parser
    // reads text. The order of the flags is the order of the saved contexts: with one SAVE
    // element, contexts[i] was saved with flags[i].
    CContentRecorder(CSkinParser& parser, std::vector<uint32_t> flags)
        : parser(parser), flags(std::move(flags))
    {
        using CStart = Core::TArgReturnCommand<CContentRecorder, bool,
                                               const Containers::IConstNamedAttributes&>;
        using CEnd = Core::TReturnCommand<CContentRecorder, bool>;
        (void)parser.RegisterElementHandler("REC", new CStart(this, &CContentRecorder::OnRecord));
        (void)parser.RegisterElementEndHandler("REC", new CEnd(this, &CContentRecorder::OnEnd));
        (void)parser.RegisterElementHandler("SAVE", new CStart(this, &CContentRecorder::OnSave));
    }

    // Both lists own their entries until a test releases one to an item factory, after which the
    // entry is null.
    std::vector<std::unique_ptr<IParsedTemplate>> contents;
    std::vector<std::unique_ptr<CSkinParserContext>> contexts;

private:
    // Recording starts at the opening element and stops in OnEnd at the closing one, so the
    // elements between them are captured for later use.
    bool OnRecord(const Containers::IConstNamedAttributes&)
    {
        parser.StartRecording(nullptr);
        return true;
    }
    bool OnEnd()
    {
        contents.emplace_back(parser.StopRecording(nullptr));
        return true;
    }
    // Saves what the parser knows at this point of the text. Declarations that come after the SAVE
    // element are not in it, and with no flags nothing is saved.
    bool OnSave(const Containers::IConstNamedAttributes&)
    {
        for (const uint32_t set : flags)
            contexts.emplace_back(parser.SaveContext(static_cast<int>(set)));
        return true;
    }

    CSkinParser& parser;
    const std::vector<uint32_t> flags;
};

TEST(ModelCollectionElementsTest, ItemsImportVariablesByDefaultAndTheRestWhenAsked)
{
    struct CCase
    {
        const char* name;
        Containers::CNamedAttributes attributes;
        bool hasVariable, hasDefinition, hasTemplate;
    };
    // The columns tell what the items can use: "plain" sets no attribute and gets the variables,
    // "all" adds definitions and templates, and "none" switches the variables off as well.
    CCase cases[] = {{"plain", {}, true, false, false},
                     {"all", {}, true, true, true},
                     {"none", {}, false, false, false}};
    // Two spellings of yes are used on purpose, "true" here and "1" in the next line, so both are
    // covered.
    cases[1].attributes.SetValue("import_defines", "true");
    cases[1].attributes.SetValue("import_templates", "1");
    cases[2].attributes.SetValue("import_variables", "false");
    std::vector<uint32_t> flags;
    for (const CCase& c : cases)
        flags.push_back(ReadImportFlags(c.attributes));

    // The content is recorded where none of v, DEFAULTED_PARAM and T is known, so only the
    // context given to the items can resolve them.
    CoreUtilities::CMemMessageLog log;
    CSkinParser recording(&log);
    CContentRecorder recorder(recording, flags);
    // The same content is recorded three times because an item factory takes its recording away;
    // one per case is needed.
    const std::string content = "<REC><PARAM id='$item_id$.v' max='10' default='$v$'/>"
                                "<DEFAULTED_PARAM id='$item_id$.d'/><T pid='$item_id$.t'/></REC>";
    ASSERT_TRUE(recording.ParseString(("<skin>" + content + content + content + "</skin>").c_str()));
    CSkinParser declaring(&log);
    CContentRecorder saver(declaring, flags);
    // SAVE stands last, behind the variable, the definition and the template. The defaults 7, 2
    // and 3 differ, so a value tells which declaration it came from.
    ASSERT_TRUE(declaring.ParseString(
        "<skin><VARIABLE id='v' value='7'/>"
        "<DEFINE><DEFAULTED_PARAM base_type='PARAM' max='10' default='2'/></DEFINE>"
        "<TEMPLATE id='T'><PARAM id='$pid$' max='10' default='3'/></TEMPLATE><SAVE/></skin>"));
    ASSERT_EQ(recorder.contents.size(), 3u);
    ASSERT_EQ(saver.contexts.size(), 3u);

    CBareModel bare;
    // Every id counts as referenced, as in a model read without a pre-parse pass.
    bare.model.GetRequiredIds().Add("*");
    CSkinModelFactory source(&bare.log, &bare.parser, &bare.model, nullptr);
    for (size_t index = 0; index < std::size(cases); ++index)
    {
        const CCase& c = cases[index];
        SCOPED_TRACE(c.name);
        // Both pointers are released to the item factory, which owns them from then on. The next
        // case has to use its own recording and context.
        CSkinModelCollectionItemFactory items(bare.model, recorder.contents[index].release(),
                                              saver.contexts[index].release(), source);
        // The case's name is part of the id, so the cases cannot meet in the model they share.
        const std::string id = std::string(c.name) + "[0]";
        Containers::CNamedAttributes parameters;
        parameters.SetValue("item_id", id.c_str());
        // Growing makes the empty slot that CreateItem then fills. Index 0 does not exist before
        // this call.
        items.Grow(1);
        (void)items.CreateItem(0, id.c_str(), parameters);
        ASSERT_NE(items.GetItem(0), nullptr);
        auto* const v = Runtime::QueryInterface<CountParam>(items.GetItem(0)->GetObject("v"));
        ASSERT_NE(v, nullptr);
        // An unresolved variable leaves the parameter in place with the value 0, whereas a known
        // one gives its default of 7.
        EXPECT_EQ(v->GetValue(), c.hasVariable ? 7.0 : 0.0);
        // Without the definition or the template their elements are unknown and make nothing.
        auto* const d = Runtime::QueryInterface<CountParam>(items.GetItem(0)->GetObject("d"));
        // A missing object is read as -1, which none of the declared defaults can produce. One
        // comparison thus checks both that the object exists and that its value is right.
        EXPECT_EQ(d != nullptr ? d->GetValue() : -1.0, c.hasDefinition ? 2.0 : -1.0);
        auto* const t = Runtime::QueryInterface<CountParam>(items.GetItem(0)->GetObject("t"));
        EXPECT_EQ(t != nullptr ? t->GetValue() : -1.0, c.hasTemplate ? 3.0 : -1.0);
        EXPECT_EQ(bare.model.GetObjects().GetObject((id + ".v").c_str()),
                  items.GetItem(0)->GetObject("v"));
        // Detaching hands the item to the caller, who deletes it. The next check shows that the
        // item's objects leave the model's dictionary along with it.
        delete items.DetachItem(0);
        EXPECT_EQ(bare.model.GetObjects().GetObject((id + ".v").c_str()), nullptr);
    }
}

// A script engine that takes script sections and notes them.
class CSectionEngine final : public IAppScriptEngine, public IScriptSectionLoader
{
public:
    explicit CSectionEngine(std::vector<std::string>& scripts) : scripts(scripts) {}
    void Disconnect() override {}
    bool PreCompileModel(const Runtime::IConstDynamicObjectsDictionary&,
                         Core::IMessageLog*) override
    {
        return true;
    }
    bool BuildScriptModel(const Runtime::IConstDynamicObjectsDictionary&, int) override
    {
        return true;
    }
    bool LoadScriptFile(const char* path, Core::IMessageLog*) override
    {
        scripts.emplace_back(path);
        return true;
    }
    bool LoadScript(const char*, const char* text, Core::IMessageLog*, int) override
    {
        scripts.emplace_back(text);
        return true;
    }
    bool SetObjectClass(const char*, const char*) override { return true; }

private:
    // The list belongs to the factory, so the test can read it without having access to the
    // engine.
    std::vector<std::string>& scripts;
};

class CSectionEngineFactory final : public IAppScriptEngineFactory
{
public:
    IAppScriptEngine* CreateScriptEngine(bool, bool) override
    {
        return new CSectionEngine(scripts);
    }
    std::vector<std::string> scripts;
};

TEST(ModelCollectionElementsTest, AnItemRefusesScriptsAndKeepsTheRest)
{
    CoreUtilities::CMemMessageLog log;
    CSkinParser recording(&log);
    // No flags are passed, as this test needs the recorded content and no saved context.
    CContentRecorder recorder(recording, {});
    ASSERT_TRUE(recording.ParseString(
        "<skin><REC><PARAM id='$item_id$.x'/><SCRIPT script='int f() { return 1; }'/></REC>"
        "</skin>"));
    ASSERT_EQ(recorder.contents.size(), 1u);

    CBareModel bare;
    bare.model.GetRequiredIds().Add("*");
    CSectionEngineFactory engines;
    (void)bare.model.SetScriptEngineFactory(&engines);
    // Without an engine the script would have nowhere to go, and the empty list below would prove
    // nothing.
    ASSERT_NE(bare.model.GetScriptEngine(), nullptr);
    CSkinModelFactory source(&bare.log, &bare.parser, &bare.model, nullptr);
    // Messages from setting up the model are dropped, so the count of 0 further down speaks for
    // the item alone.
    bare.log.Clear();
    // The context is null, so the items know no outside declarations; the content uses nothing but
    // item_id.
    CSkinModelCollectionItemFactory items(bare.model, recorder.contents[0].release(), nullptr,
                                          source);
    Containers::CNamedAttributes parameters;
    parameters.SetValue("item_id", "coll[0]");
    items.Grow(1);
    // The result is false, but the slot is filled all the same. The script is left out and the
    // parameter before it stays.
    EXPECT_FALSE(items.CreateItem(0, "coll[0]", parameters)) << "the refusal is an item error";
    EXPECT_TRUE(engines.scripts.empty());
    EXPECT_EQ(bare.log.GetTotalCount(), 0u) << "an item's messages are not shown";
    ASSERT_NE(items.GetItem(0), nullptr);
    EXPECT_NE(items.GetItem(0)->GetObject("x"), nullptr);
    delete items.DetachItem(0);
}

// A script engine that notes, when the script model is prepared, which of the prototype's
// objects the model and the objects handed over hold.
class CPrototypeEngine final : public IAppScriptEngine, public IScriptLoader
{
public:
    CPrototypeEngine(std::vector<std::string>& calls, ISkinModel& model)
        : calls(calls), model(model)
    {
    }
    void Disconnect() override {}
    // The prototype is looked for in the objects handed over and the item in the model itself. The
    // line therefore tells both what the engine may compile against and whether items were already
    // built.
    bool PreCompileModel(const Runtime::IConstDynamicObjectsDictionary& objects,
                         Core::IMessageLog*) override
    {
        std::string line = "precompile";
        if (objects.GetObject("coll[].x") != nullptr)
            line += " sees coll[].x";
        if (model.GetObjects().GetObject("coll[0].x") != nullptr)
            line += " and an item";
        calls.push_back(line);
        return true;
    }
    // Writes a different line if the prototype is still among the objects, so a prototype removed
    // too late would change the recorded calls.
    bool BuildScriptModel(const Runtime::IConstDynamicObjectsDictionary& objects, int) override
    {
        calls.push_back(objects.GetObject("coll[].x") != nullptr ? "build with prototype"
                                                                 : "build");
        return true;
    }
    bool CompileScripts(Core::IMessageLog*) override { return true; }

private:
    std::vector<std::string>& calls;
    ISkinModel& model;
};

class CPrototypeEngineFactory final : public IAppScriptEngineFactory
{
public:
    explicit CPrototypeEngineFactory(ISkinModel& model) : model(model) {}
    IAppScriptEngine* CreateScriptEngine(bool, bool) override
    {
        return new CPrototypeEngine(calls, model);
    }
    // The calls are kept here and not in the engine, which is owned by the model and out of the
    // test's reach.
    std::vector<std::string> calls;

private:
    ISkinModel& model;
};

TEST(ModelCollectionElementsTest, ThePrototypeExistsWhileTheScriptModelIsPrepared)
{
    for (const bool isPreParsing : kPreParseModes)
    {
        SCOPED_TRACE(isPreParsing ? "pre-parsed" : "full pass only");
        CBareModel bare;
        CoreUtilities::CMemMessageLog& log = bare.log;
        CSkinParser& parser = bare.parser;
        CSkinModel& model = bare.model;
        CPrototypeEngineFactory engines(model);
        CSkinModelFactory factory(&log, &parser, &model, nullptr);
        (void)factory.ExchangeScriptEngineFactory(&engines);
        ASSERT_NE(model.GetScriptEngine(), nullptr);
        // The engine has to be in place before parsing, because the calls it notes are made during
        // it.
        ASSERT_TRUE(factory.ParseModel(ModelFixture("collection-prototype.xml").c_str(),
                                       isPreParsing));
        // The prototype is there for the precompile step, when no item exists yet, and is gone
        // before the script model is built. The list is the same in both modes, so the pre-parse
        // pass adds no call of its own.
        EXPECT_EQ(engines.calls, (std::vector<std::string>{"precompile sees coll[].x", "build"}));
        EXPECT_EQ(model.GetObjects().GetObject("coll[].x"), nullptr);
        EXPECT_NE(model.GetObjects().GetObject("coll[1].x"), nullptr);
    }
}

TEST(ModelCollectionElementsTest, APrototypeBuildKeepsItsPrototypesAndGetsNoCounts)
{
    CBareModel bare;
    CoreUtilities::CMemMessageLog& log = bare.log;
    CSkinParser& parser = bare.parser;
    CSkinModel& model = bare.model;
    CSkinModelFactory factory(&log, &parser, &model, nullptr);
    // This must be set before parsing, since it decides whether the prototypes are removed and the
    // collections filled.
    factory.SetPrototypeBuild(true);
    ASSERT_TRUE(factory.ParseModel(ModelFixture("collection-prototype.xml").c_str(), false));
    EXPECT_NE(model.GetObjects().GetObject("coll[].x"), nullptr);
    EXPECT_EQ(model.GetObjects().GetObject("coll[0].x"), nullptr);
    // The collection itself exists, but it stays at 0 items although the same fixture gives at
    // least two in an ordinary build.
    EXPECT_EQ(model.GetObjects().GetTypedObject<DataModel::IConstCollection>("coll", true)->GetCount(),
              0);
}

TEST(ModelCollectionElementsTest, AForEachFollowsItsSources)
{
    // This fixture holds faulty elements and its parse fails, which the next test checks. Here the
    // result is left alone and the sound elements are examined.
    CParsedModel parsed("foreach-sources.xml", false);
    auto* const fe = parsed.Find<DataModel::IConstCollection>("fe");
    ASSERT_NE(fe, nullptr);
    EXPECT_EQ(fe->GetCount(), 3);
    // The name is put together from both sources, so item 2 must have been given the element with
    // index 2 of a and of b.
    EXPECT_STREQ(parsed.P("fe[2].src").GetInfo().GetName(), "a[2]|b[2]");
    EXPECT_EQ(parsed.Find<ISkinModel::ConstParam>("fe.count")->GetValue(), 3.0);
    EXPECT_TRUE(Has(parsed, "unnamed2")) << "an unnamed FOREACH works all the same";

    // Growing a from 3 to 4 adds a fourth item, so b has enough elements for it. The FOREACH goes
    // as far as its shortest source.
    FindCollection(parsed, "a")->SetCount(4);
    EXPECT_EQ(fe->GetCount(), 4);
    EXPECT_STREQ(parsed.P("fe[3].src").GetInfo().GetName(), "a[3]|b[3]");
    EXPECT_TRUE(Has(parsed, "unnamed3"));
    // Now b is the shorter one: with a at 4 and b at 2 the count drops to 2, and index 2 is the
    // first to go.
    FindCollection(parsed, "b")->SetCount(2);
    EXPECT_EQ(fe->GetCount(), 2);
    EXPECT_FALSE(Has(parsed, "fe[2].src"));
    EXPECT_EQ(parsed.Find<ISkinModel::ConstParam>("fe.count")->GetValue(), 2.0);

    // A FOREACH can be left without items and still be registered, so code that looks it up finds
    // a collection with a count of 0. The one named "bare" further down is not registered at all.
    EXPECT_EQ(parsed.Find<DataModel::IConstCollection>("lost")->GetCount(), 0);
    EXPECT_FALSE(Has(parsed, "lost[0].v"));
    ASSERT_NE(parsed.Find<DataModel::IConstCollection>("empty"), nullptr)
        << "an empty source list is no error";
    EXPECT_EQ(parsed.Find<DataModel::IConstCollection>("empty")->GetCount(), 0);
    EXPECT_EQ(parsed.Find<DataModel::IConstCollection>("bare"), nullptr);
}

TEST(ModelCollectionElementsTest, ForEachMessagesAndExposure)
{
    for (const bool isPreParsing : kPreParseModes)
    {
        SCOPED_TRACE(isPreParsing ? "pre-parsed" : "full pass only");
        CParsedModel parsed("foreach-sources.xml", isPreParsing);
        EXPECT_FALSE(parsed.isParsed);
        // The messages must be the same in both modes. With a pre-parse pass an error could
        // otherwise be reported twice, once for each pass.
        EXPECT_EQ(parsed.Messages(),
                  (std::vector<std::string>{
                      "0|Cannot create \"foreach\" collection, collection_id field is empty.",
                      "0|nowhere: Unknown identifier (object does not exist).",
                      "0|Fatal error: model parsing failed"}));
        EXPECT_TRUE(parsed.model.GetExposedIds().IsExposed("fe.count"));
    }
}

// Run under the address sanitizer: every way below must end without a leak or a use of freed
// memory.
TEST(ModelCollectionElementsTest, AModelWithCollectionsIsReleasedInAnyOrder)
{
    // Each way changes counts in its own order, then lets the model go.
    const std::vector<std::vector<std::pair<std::string, int>>> ways = {
        {},
        {{"a", 0}},
        {{"b", 0}, {"a", 0}},
        {{"a[1].inner", 0}, {"a", 5}, {"b", 4}},
        {{"a", 1}, {"a[0].inner", 3}, {"a", 0}, {"a", 2}},
    };
    // Each way runs twice on a freshly read model, once released by hand and once left to the
    // destructor, so no way starts from what another left behind.
    for (const auto& way : ways)
    {
        for (const bool isReleasedFirst : {false, true})
        {
            CParsedModel parsed("collection-release.xml", false);
            ASSERT_TRUE(parsed.isParsed);
            EXPECT_TRUE(parsed.Messages().empty());
            // This id goes through an item of a and a FOREACH inside it, so the release has to
            // deal with nested levels.
            EXPECT_TRUE(Has(parsed, "a[2].each[1].z"));
            EXPECT_EQ(parsed.Find<DataModel::IConstCollection>("early")->GetCount(), 2);
            for (const auto& [id, count] : way)
            {
                // The collection is looked up anew for each step. An earlier step may have
                // destroyed it, as when a goes to 0 after a[0].inner was changed.
                DataModel::ICollection* const collection = FindCollection(parsed, id);
                ASSERT_NE(collection, nullptr) << id;
                collection->SetCount(count);
            }
            const int early = parsed.Find<DataModel::IConstCollection>("early")->GetCount();
            const int late = parsed.Find<DataModel::IConstCollection>("late")->GetCount();
            // In the fourth way a ends at 5 and b at 4, so both FOREACHs must have 4 items and
            // early[4].v must be absent.
            EXPECT_EQ(early, late) << "both follow the smaller of a and b";
            EXPECT_EQ(Has(parsed, "early[" + std::to_string(early) + "].v"), false);
            // Here the model is emptied while it is still alive, and its destructor then runs on
            // what is left. In the other round the destructor does all the work.
            if (isReleasedFirst)
            {
                parsed.model.Clear();
                parsed.model.ReleaseObjects();
                EXPECT_EQ(parsed.model.GetObjects().GetObject("a[0].v"), nullptr);
            }
        }
    }
}

} // namespace
} // namespace Mirren::AppEngine::Testing
