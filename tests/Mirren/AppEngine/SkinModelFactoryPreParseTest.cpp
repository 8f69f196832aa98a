// The model factory's pre-parse pass over real model files: the ids each element makes required
// or exposed, the elements that fail the pass, and collections replayed with their item
// variables.
#include "tests/Mirren/AppEngine/ModelFactoryTestSupport.h"

#include <cstdio>
#include <fstream>

namespace Mirren::AppEngine::Testing
{
namespace
{

using CIds = std::vector<std::string>;

// Gives each test its own factory on the fixture's log, parser and model. The tests read the
// outcome from the model's two id sets and from the log.
class SkinModelFactoryPreParseTest : public ModelFactoryTestBase
{
protected:
    // Runs the first pass alone, so no objects are built and the id sets hold just what the
    // elements asked for.
    bool PreParse(const char* file) { return factory.PreParseModel(ModelFixture(file).c_str()); }

    // The initializer uses members of the base class, which are constructed before this one.
    CSkinModelFactory factory{&log, &parser, &model, nullptr};
};

// A single file holds the elements for the whole table, so a row with two false values also shows
// that no other element brought its id in.
TEST_F(SkinModelFactoryPreParseTest, EachElementAddsTheIdsItRefersTo)
{
    ASSERT_TRUE(PreParse("pre-parse.xml"));
    EXPECT_EQ(model.GetId(), std::string("pre"));
    const struct
    {
        const char* id;
        bool isRequired;
        // In this table an exposed id is also a required one, while the reverse does not hold:
        // "kept" is required but not shown.
        bool isExposed;
    } kCases[] = {
        {"plain", false, false}, // no flag
        {"shown", true, true},   // exposed="1"
        {"kept", true, false},   // persistent="true"
        {"yes", false, false},   // "yes" is not true
        {"m1", true, false},     // multi-link lists split
        {"m2", true, false},
        {"m3", true, false},
        {"l1;l2", true, false}, // a single link's ends are whole
        {"l1", false, false},
        {"l3", true, false},
        {"c1", true, false},
        {"c2", true, false},
        {"url.text", true, false}, // an unquoted url names a string
        {"'https://example.org'", false, false},
        {"other.text", false, false}, // only "OpenUrl" itself counts
        {"r1", true, true},           // a script action's requirements
        {"r2", true, true},
        {"e1", true, true},
        {"e2", true, true},
        {"k1", true, false}, // free names of a formula
        {"g", true, false},
        {"fp", false, false},
        {"act", true, false},
        {"ev1", true, false},
        {"ev2", true, false},
        {"cond", true, false},
        {"gm", true, false},
        {"grp", false, false},
        {"s1", true, false},
        {"s2", true, false},
        {"rows.count", true, true},
        {"kept_rows.count", true, false}, // a persistent collection's count is kept, not shown
        {"each.count", true, true},       // FOREACH is handled as COLLECTION
        {"quiet.count", false, false},
        {".count", false, false}, // a collection without id marks nothing
        {"timer", false, false}, // TIMER, SCRIPT_OBJECT_CLASS and WORKER_MODEL leave no trace
        {"so", false, false},
        {"worker", false, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(model.GetRequiredIds().IsExposed(c.id), c.isRequired);
        EXPECT_EQ(model.GetExposedIds().IsExposed(c.id), c.isExposed);
    }
    // The progress text is the only message, so the elements that leave no trace cause no warning
    // either. The number before the bar is the message's type.
    EXPECT_EQ(Messages(log), (std::vector<std::string>{"2|Pre-Parsing the model..."}));
}

// A link that lacks an end is an error in the log but does not fail the pass: PreParse returns
// true, and both "a" and "b" stay out of the required ids.
TEST_F(SkinModelFactoryPreParseTest, MissingLinkEndsAreReportedAndThePassGoesOn)
{
    ASSERT_TRUE(PreParse("link-checks.xml"));
    EXPECT_EQ(Errors(), (CIds{"PARAM_LINK: invalid link, missing to attribute.",
                              "PARAM_LINK: invalid link, missing from attribute.",
                              "PARAM_LINK: invalid link, missing to attribute.",
                              "PARAM_CONNECTION: invalid connection, missing id2 attribute.",
                              "PARAM_CONNECTION: invalid connection, missing id1 attribute."}));
    EXPECT_FALSE(model.GetRequiredIds().IsExposed("a"));
    EXPECT_FALSE(model.GetRequiredIds().IsExposed("b"));
}

// Unlike a missing link end, these errors make the pass itself fail, and the factory does not
// count as pre-parsed afterwards.
TEST_F(SkinModelFactoryPreParseTest, UnknownTypesAndInvalidFormulasFailThePass)
{
    const struct
    {
        const char* file;
        const char* error;
    } kCases[] = {
        {"unknown-action.xml", "NoSuchAction: unkown action type"},
        {"invalid-formula.xml", "f: cannot create object (invalid formula)"},
        {"invalid-condition.xml", "ACTION_TRIGGER: cannot create object (invalid formula)"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.file);
        // The rows share one log and one factory, so errors of the row before would otherwise come
        // first.
        log.Clear();
        EXPECT_FALSE(PreParse(c.file));
        EXPECT_FALSE(factory.IsPreParsed());
        ASSERT_FALSE(Errors().empty());
        // Only the first error is compared, which leaves room for further reports after it.
        EXPECT_EQ(Errors().front(), c.error);
    }
}

// The stored ids carry no index, so the replays are told apart by the number at the end: p0, p1
// and p2 come from three replays and p3 is never reached. "tracks[7].p2" matches as well, although
// index 7 was not replayed, because the lookup ignores the number in the brackets.
TEST_F(SkinModelFactoryPreParseTest, ACollectionReplaysItsContentForEveryIndexUpToMaxCount)
{
    ASSERT_TRUE(PreParse("collection.xml"));
    for (const char* id : {"tracks[].p0", "tracks[].p1", "tracks[].p2", "tracks[7].p2"})
        EXPECT_TRUE(model.GetRequiredIds().IsExposed(id)) << id;
    EXPECT_FALSE(model.GetRequiredIds().IsExposed("tracks[].p3"));
    EXPECT_EQ(Messages(log), (std::vector<std::string>{"2|Pre-Parsing the model..."}));
}

// Falls back to a single replay with index 0, so p0 is entered and p1 is not. The missing limit is
// only a warning and the pass succeeds.
TEST_F(SkinModelFactoryPreParseTest, ACollectionWithoutMaxCountWarnsAndReplaysOnce)
{
    ASSERT_TRUE(PreParse("collection-no-max.xml"));
    EXPECT_TRUE(model.GetRequiredIds().IsExposed("tracks[].p0"));
    EXPECT_FALSE(model.GetRequiredIds().IsExposed("tracks[].p1"));
    EXPECT_EQ(Messages(log),
              (std::vector<std::string>{
                  "2|Pre-Parsing the model...",
                  "1|COLLECTION: static requires valid finite max_count value. directive "
                  "ignored"}));
}

// The expected id is made of four parts joined by bars, so one wrong variable among them makes
// both lookups miss.
TEST_F(SkinModelFactoryPreParseTest, AForEachReplaysOnceWithTheVariablesOfItsSources)
{
    ASSERT_TRUE(PreParse("foreach.xml"));
    EXPECT_TRUE(model.GetExposedIds().IsExposed("sel[]|0|a[]|b[]"));
    EXPECT_TRUE(model.GetRequiredIds().IsExposed("sel[]|0|a[]|b[]"));
}

// The count is the largest value of a 32-bit int. Replaying that often would practically never
// end, so the pass has to cut the count down before it starts.
TEST_F(SkinModelFactoryPreParseTest, AHugeMaxCountReplaysNoMoreThanTheItemCeiling)
{
    const std::string path = testing::TempDir() + "huge-max-count.xml";
    {
        // The block closes the stream, which writes the text out before the parser opens the file.
        std::ofstream file(path);
        // The last replayed item yields "c[4095].p4095", which is kept as "c[].p4095".
        file << "<MODEL id=\"huge\"><COLLECTION id=\"c\" preprocess_all=\"true\" "
                "max_count=\"2147483647\"><PARAM id=\"$item_id$.p$item_index$\" "
                "persistent=\"true\"/></COLLECTION></MODEL>";
    }
    // No collection holds more than 4,096 items, so no more indexes are replayed.
    EXPECT_TRUE(factory.PreParseModel(path.c_str()));
    EXPECT_TRUE(model.GetRequiredIds().IsExposed("c[].p0"));
    EXPECT_TRUE(model.GetRequiredIds().IsExposed("c[].p4095"));
    // Indexes start at 0, so 4096 replays end at 4095 and this is the first id beyond them.
    EXPECT_FALSE(model.GetRequiredIds().IsExposed("c[].p4096"));
    EXPECT_EQ(Messages(log), (std::vector<std::string>{
                                 "2|Pre-Parsing the model...",
                                 "1|Collection 'c': a count of 2147483647 is above the limit of "
                                 "4096 items, 4096 used."}));
    // The checks above do not end the test when they fail, so the file is removed in that case
    // too.
    std::remove(path.c_str());
}

} // namespace
} // namespace Mirren::AppEngine::Testing
