// The model factory's constants, its two action registries and its two passes over real model
// files.
#include "Mirren/AppEngine/CustomActionType.h"
#include "Mirren/AppEngine/ModelImport.h"
#include "Mirren/Core/Capture.h"

#include "tests/Mirren/AppEngine/ModelFactoryTestSupport.h"

#include <cfloat>
#include <cstdio>

namespace Mirren::AppEngine::Testing
{
namespace
{

// Each fake factory counts itself here while it exists.
int liveFakeLoadUrlFactories = 0;

// Does not write to madeActions, so the fixture's own registration stays out of the lists the
// ordering test compares.
ICustomActionFactory* MakeFakeLoadUrl()
{
    return new CFakeActionFactory(&liveFakeLoadUrlFactories);
}

// The model actions made, in order, by the makers below.
std::vector<std::string> madeActions;
int liveOrderedFactories = 0;

// A registration takes a plain function without arguments. Making the name a template parameter
// gives each action its own such function.
template<const char* kName>
ICustomActionFactory* MakeOrderedAction()
{
    madeActions.emplace_back(kName);
    return new CFakeActionFactory(&liveOrderedFactories);
}

// Named arrays and not literals, because a string literal cannot be a template argument.
constexpr char kSequence[] = "Sequence";
constexpr char kPcAnalyze[] = "PCAnalyze";
constexpr char kCustom[] = "Custom";
constexpr char kScanDirectory[] = "ScanDirectory";

class SkinModelFactoryTest : public ModelFactoryTestBase
{
protected:
    // Registered before a test body constructs its factory, so the factories in these tests know
    // "LoadURL" from the start.
    CModelActionRegistration loadUrl{"LoadURL", &MakeFakeLoadUrl};
};

// The constants are filled in by the constructor. A parser variable that shares the name of a
// built-in constant loses, so "0.0" gives way to "2.7.4"; "OWN" has no such rival and is copied.
TEST_F(SkinModelFactoryTest, ConstantsReplaceParserVariablesOfTheirNamesAndCopyTheOthers)
{
    parser.SetVariable("_TAVML_VERSION_", "0.0");
    parser.SetVariable("OWN", "mine");
    CSkinModelFactory factory(&log, &parser, &model, nullptr);

    // The longest possible text has 309 digits, a point and six decimals, 316 characters in all,
    // so 400 leaves room for the terminator.
    char paramMax[400];
    (void)std::snprintf(paramMax, sizeof(paramMax), "%f", DBL_MAX);
    const std::string expectedMax(paramMax);
    ASSERT_EQ(expectedMax.size(), 309u + 7u);
    EXPECT_EQ(expectedMax.substr(309), ".000000");
    EXPECT_STREQ(factory.GetConstant("_PARAM_MAX_"), expectedMax.c_str());
    EXPECT_STREQ(factory.GetConstant("_PARAM_MAX_INT_"), "9007199254740992");
    EXPECT_STREQ(factory.GetConstant("_TAVML_VERSION_"), "2.7.4");
    EXPECT_STREQ(factory.GetConstant("OWN"), "mine");

    // A value copied from the parser can still be replaced later.
    factory.SetConstant("OWN", "replaced");
    EXPECT_STREQ(factory.GetConstant("OWN"), "replaced");
}

// The file builds its ids from constants, so "own1" exists only if OWN was replaced by 1. Both
// passes must see the same values: an object is made in the second under the id that the first one
// required.
TEST_F(SkinModelFactoryTest, BothPassesDefineTheConstants)
{
    parser.SetVariable("OWN", "1");
    CSkinModelFactory factory(&log, &parser, &model, nullptr);
    ASSERT_TRUE(factory.PreParseModel(ModelFixture("constants.xml").c_str()));
    for (const char* id : {"i9007199254740992", "own1", "v2.7.4"})
        EXPECT_TRUE(model.GetRequiredIds().IsExposed(id)) << id;

    ASSERT_TRUE(factory.ParseModel(ModelFixture("constants.xml").c_str(), true));
    EXPECT_NE(model.GetObjects().GetObject("v2.7.4"), nullptr);
    EXPECT_NE(model.GetObjects().GetObject("i9007199254740992"), nullptr);
    EXPECT_NE(model.GetObjects().GetObject("own1"), nullptr);
}

TEST_F(SkinModelFactoryTest, ModelActionsAreEnteredInTheirOrderWithTheFactorysLog)
{
    // The list is global and may still hold names from an earlier test.
    madeActions.clear();
    {
        // Registered out of order, as load-time registrations come.
        const CModelActionRegistration custom(kCustom, &MakeOrderedAction<kCustom>);
        const CModelActionRegistration sequence(kSequence, &MakeOrderedAction<kSequence>);
        const CModelActionRegistration analyze(kPcAnalyze, &MakeOrderedAction<kPcAnalyze>);
        const CModelActionRegistration scan(kScanDirectory, &MakeOrderedAction<kScanDirectory>);
        // Declared after the registrations and therefore destroyed before them. The makers run
        // inside this constructor.
        CSkinModelFactory factory(&log, &parser, &model, nullptr);
        // The order differs from that of the registrations above, in which Custom came first and
        // ScanDirectory last.
        EXPECT_EQ(madeActions,
                  (std::vector<std::string>{"PCAnalyze", "ScanDirectory", "Sequence", "Custom"}));
        for (const char* name : {"PCAnalyze", "ScanDirectory", "Sequence", "Custom"})
        {
            SCOPED_TRACE(name);
            CCustomActionType* const entry = factory.FindActionType(name);
            ASSERT_NE(entry, nullptr);
            EXPECT_TRUE(entry->IsFactoryOwned());
            // The cast is valid because the makers registered in this block return this fake type.
            // The log was handed over when the action was entered.
            EXPECT_EQ(static_cast<CFakeActionFactory*>(entry->GetFactory())->storedLog, &log);
        }
        // The factory still owns the four; after the block the count must be back at 0.
        EXPECT_EQ(liveOrderedFactories, 4);
    }
    EXPECT_EQ(liveOrderedFactories, 0);
    // Registrations that ended enter nothing.
    madeActions.clear();
    CSkinModelFactory later(&log, &parser, &model, nullptr);
    EXPECT_EQ(madeActions, (std::vector<std::string>{}));
    // Finding an action depends on registrations that exist when the factory is constructed, so a
    // new factory does not know the name any more.
    EXPECT_EQ(later.FindActionType("Custom"), nullptr);
}

TEST_F(SkinModelFactoryTest, FirstRegistrationWinsAndARefusedOwnedFactoryIsDeleted)
{
    int live = 0;
    {
        CSkinModelFactory factory(&log, &parser, &model, nullptr);
        // The same call reaches a different registry through this interface than through the
        // factory's own type. That is why "Mine" can be taken once in each.
        ICustomAppModel& host = factory;
        auto* first = new CFakeActionFactory(&live);
        EXPECT_TRUE(factory.RegisterCustomActionFactory("Mine", first, true));
        EXPECT_EQ(first->storedLog, &log);
        // Refused because the name is taken. Ownership had already been handed over, so the new
        // fake is deleted at once and the count stays at 1.
        EXPECT_FALSE(
            factory.RegisterCustomActionFactory("Mine", new CFakeActionFactory(&live), true));
        EXPECT_EQ(live, 1);
        // The other registry may take the name.
        EXPECT_TRUE(host.RegisterCustomActionFactory("Mine", new CFakeActionFactory(&live), true));
        EXPECT_EQ(live, 2);

        // Lives on the stack and is offered without ownership, so a refusal must not delete it.
        CFakeActionFactory borrowed(&live);
        EXPECT_FALSE(host.RegisterCustomActionFactory("", &borrowed, false));
        EXPECT_FALSE(factory.RegisterCustomActionFactory("", &borrowed, false));
        EXPECT_FALSE(host.RegisterCustomActionFactory(nullptr, &borrowed, false));
        // The two accepted factories and the borrowed one, which has survived three refusals.
        EXPECT_EQ(live, 3);
    }
    EXPECT_EQ(live, 0);
}

// The name is already taken in the factory's own registry by the fixture's registration, but it is
// free in the host's.
TEST_F(SkinModelFactoryTest, LoadUrlAgainFailsThroughTheMemberAndIsFoundFirstThroughTheHost)
{
    CSkinModelFactory factory(&log, &parser, &model, nullptr);
    CCustomActionType* const engineEntry = factory.FindActionType("LoadURL");
    ASSERT_NE(engineEntry, nullptr);
    // Entries made from a registration belong to the factory that entered them, unlike the copies
    // in the next test.
    EXPECT_EQ(engineEntry->GetOwner(), &factory);

    int live = 0;
    auto* const hostFactory = new CFakeActionFactory(&live);
    EXPECT_FALSE(
        factory.RegisterCustomActionFactory("LoadURL", new CFakeActionFactory(&live), true));
    // The cast selects the host's registry; the same call on the factory itself was refused just
    // above.
    EXPECT_TRUE(static_cast<ICustomAppModel&>(factory).RegisterCustomActionFactory(
        "LoadURL", hostFactory, true));
    ASSERT_NE(factory.FindActionType("LoadURL"), nullptr);
    // The lookup asks the host's registry first, so an application can put its own action in front
    // of a built-in one of the same name.
    EXPECT_EQ(factory.FindActionType("LoadURL")->GetFactory(), hostFactory);

    ASSERT_TRUE(factory.PreParseModel(ModelFixture("known-action.xml").c_str()));
    // The pre-parse recognizes the action while both entries exist, and the file's one required id
    // is "fetch".
    EXPECT_EQ(SortedIds(model.GetRequiredIds()), (std::vector<std::string>{"fetch"}));
}

// A registry can be copied and the copy entered into a nested factory. The copy keeps owning the
// clones, so it has to outlive the factories it registers into.
TEST_F(SkinModelFactoryTest, CopyFromClonesWithoutOwnerAndRegisterIntoHandsNoOwnership)
{
    int live = 0;
    CSkinModelFactory source(&log, &parser, &model, nullptr);
    ICustomAppModel& host = source;
    ASSERT_TRUE(host.RegisterCustomActionFactory("Copied", new CFakeActionFactory(&live), true));
    // The false makes a fake that yields no clone, so the copy leaves "Fixed" out and holds one
    // entry.
    ASSERT_TRUE(
        host.RegisterCustomActionFactory("Fixed", new CFakeActionFactory(&live, false), true));

    CSkinModelFactory::CActionRegistry copy;
    copy.CopyFrom(source.GetApplicationRegistry());
    EXPECT_EQ(copy.GetCount(), 1);
    ASSERT_NE(copy.Find("Copied"), nullptr);
    // A copied entry is tied to no factory, so it does not point back at the source.
    EXPECT_EQ(copy.Find("Copied")->GetOwner(), nullptr);
    EXPECT_TRUE(copy.Find("Copied")->IsFactoryOwned());
    // A different object under the same name: source and copy each delete their own.
    EXPECT_NE(copy.Find("Copied")->GetFactory(),
              source.GetApplicationRegistry().Find("Copied")->GetFactory());
    EXPECT_EQ(copy.Find("Fixed"), nullptr);
    // Two originals in the source and one clone in the copy.
    EXPECT_EQ(live, 3);

    CSkinModel nestedModel(&timers, &invoker, nullptr, &log);
    {
        // Destroyed at the end of the block, while the copy it borrows from still exists.
        CSkinModelFactory nested(&log, &parser, &nestedModel, &model);
        copy.RegisterInto(nested);
        ASSERT_NE(nested.GetApplicationRegistry().Find("Copied"), nullptr);
        EXPECT_FALSE(nested.GetApplicationRegistry().Find("Copied")->IsFactoryOwned());
    }
    // Still three: destroying the nested factory did not delete the borrowed clone.
    EXPECT_EQ(live, 3);
}

// What is required decides what gets built. Without a pre-parse nothing has been collected, so
// everything counts as required and "a" is made. After a pre-parse only the ids found there are,
// so "a" is left out and "b" is made.
TEST_F(SkinModelFactoryTest, ParseWithoutPreParseRequiresEverythingOnAFreshFactoryOnly)
{
    {
        CSkinModelFactory factory(&log, &parser, &model, nullptr);
        ASSERT_TRUE(factory.ParseModel(ModelFixture("plain.xml").c_str(), false));
        // An id the test made up, which can match only if the set accepts every id.
        EXPECT_TRUE(model.GetRequiredIds().IsExposed("anything"));
        EXPECT_NE(model.GetObjects().GetObject("a"), nullptr);
    }
    // The required ids are kept in the model, so the second half needs a new one; the first
    // already accepts everything.
    CSkinModel other(&timers, &invoker, nullptr, &log);
    CSkinModelFactory factory(&log, &parser, &other, nullptr);
    ASSERT_TRUE(factory.PreParseModel(ModelFixture("plain.xml").c_str()));
    // The false does not open the set again, because this factory has already been through its
    // pre-parse.
    ASSERT_TRUE(factory.ParseModel(ModelFixture("plain.xml").c_str(), false));
    EXPECT_FALSE(other.GetRequiredIds().IsExposed("anything"));
    // Only the ids the skin refers to are entered.
    EXPECT_EQ(other.GetObjects().GetObject("a"), nullptr);
    EXPECT_NE(other.GetObjects().GetObject("b"), nullptr);
    EXPECT_EQ(other.GetId(), std::string("plain"));
}

// Model text held in memory builds the objects the same text builds from a file, after the hook
// saw the factory and the text; text that is no model fails with the same report as a file.
TEST_F(SkinModelFactoryTest, ModelTextBuildsItsObjectsAfterTheHook)
{
    // Static, because the hook's lambda captures nothing and could not reach ordinary locals.
    static CSkinModelFactory* hookedFactory = nullptr;
    static std::string hookedText;
    const ModelTextHook hook = [](CSkinModelFactory* factory, const char* text)
    {
        hookedFactory = factory;
        // Keeps a copy of the text and not the pointer, so the comparison below does not depend on
        // how long the pointer stays valid.
        hookedText = text;
        factory->SetConstant("HOOKED", "yes");
    };
    const char* text = "<MODEL id=\"inline\"><PARAM id=\"a\"/><PARAM id=\"b\"/></MODEL>";
    ASSERT_TRUE(ParseModelText(text, model, &log, hook)) << ::testing::PrintToString(Errors());
    // Only compared with null and never followed, since the test does not control how long that
    // factory lives.
    EXPECT_NE(hookedFactory, nullptr);
    EXPECT_EQ(hookedText, text);
    EXPECT_NE(model.GetObjects().GetObject("a"), nullptr);
    EXPECT_NE(model.GetObjects().GetObject("b"), nullptr);
    // No pre-parse precedes the build from text, so everything is required, as with a fresh
    // factory that parses a file directly.
    EXPECT_TRUE(model.GetRequiredIds().IsExposed("anything"));
    EXPECT_TRUE(Errors().empty());

    CSkinModel other(&timers, &invoker, nullptr, &log);
    // The root element is not MODEL. The null hook shows that the hook may be left out.
    EXPECT_FALSE(ParseModelText("<SKIN><PARAM id=\"a\"/></SKIN>", other, &log, nullptr));
    ASSERT_FALSE(Errors().empty());
    EXPECT_EQ(Errors().back(), "Fatal error: model parsing failed");
}

TEST_F(SkinModelFactoryTest, ParseWithPreParseFirstPreParsesOnce)
{
    CSkinModelFactory factory(&log, &parser, &model, nullptr);
    ASSERT_TRUE(factory.ParseModel(ModelFixture("plain.xml").c_str(), true));
    const auto first = ProgressTexts(log);
    // Guards the two element reads that follow.
    ASSERT_GE(first.size(), 2u);
    EXPECT_EQ(first[0], "Pre-Parsing the model...");
    EXPECT_EQ(first[1], "Parsing the model...");

    CSkinModel second(&timers, &invoker, nullptr, &log);
    CSkinModelFactory secondFactory(&log, &parser, &second, nullptr);
    ASSERT_TRUE(secondFactory.PreParseModel(ModelFixture("plain.xml").c_str()));
    // Removes the text of the pre-parse above, so a second one would show up below.
    log.Clear();
    // Asks for a pre-parse again, but the factory remembers that it has done one and goes straight
    // to the full pass.
    ASSERT_TRUE(secondFactory.ParseModel(ModelFixture("plain.xml").c_str(), true));
    const auto texts = ProgressTexts(log);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), "Parsing the model...");
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Pre-Parsing the model..."), 0);
}

// The unknown action is found in the first pass and reported, followed by the closing error of the
// load. "Parsing the model..." is absent from the progress texts, so the second pass never began.
TEST_F(SkinModelFactoryTest, AFailedPreParseEndsTheLoadWithoutAFullPass)
{
    CSkinModelFactory factory(&log, &parser, &model, nullptr);
    EXPECT_FALSE(factory.ParseModel(ModelFixture("unknown-action.xml").c_str(), true));
    EXPECT_EQ(Errors(), (std::vector<std::string>{"NoSuchAction: unkown action type",
                                                  "Fatal error: model parsing failed"}));
    EXPECT_EQ(ProgressTexts(log), (std::vector<std::string>{"Pre-Parsing the model..."}));
}

TEST_F(SkinModelFactoryTest, ARootOtherThanModelFailsTheLoad)
{
    CSkinModelFactory factory(&log, &parser, &model, nullptr);
    // Without a pre-parse it is the full pass itself that has to reject the root element.
    EXPECT_FALSE(factory.ParseModel(ModelFixture("wrong-root.xml").c_str(), false));
    ASSERT_FALSE(Errors().empty());
    EXPECT_EQ(Errors().back(), "Fatal error: model parsing failed");
}

// The element only has meaning for the first pass, where it makes "x" and "y" required. The full
// pass does not know the tag and says so as a progress text, not as an error, so the load
// succeeds.
TEST_F(SkinModelFactoryTest, RequiredObjectsIsSilentInThePreParseAndSkippedInTheFullPass)
{
    CSkinModelFactory factory(&log, &parser, &model, nullptr);
    ASSERT_TRUE(factory.PreParseModel(ModelFixture("required-objects.xml").c_str()));
    EXPECT_EQ(SortedIds(model.GetRequiredIds()), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(ProgressTexts(log), (std::vector<std::string>{"Pre-Parsing the model..."}));

    // Separates the messages of the two passes, because the silence of the first was checked
    // above.
    log.Clear();
    ASSERT_TRUE(factory.ParseModel(ModelFixture("required-objects.xml").c_str(), true));
    const auto texts = ProgressTexts(log);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Skipping 'REQUIRED_OBJECTS': unknown tag"),
              texts.end());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(SkinModelFactoryTest, AFactoryOnAParserLeavesNoHandlerOfAnEarlierFactory)
{
    {
        // The block destroys this factory, while the parser that it put its handlers on lives on
        // in the fixture.
        CSkinModelFactory earlier(&log, &parser, &model, nullptr);
        ASSERT_TRUE(earlier.PreParseModel(ModelFixture("pre-parse.xml").c_str()));
    }
    // The earlier factory's pre-parse handlers (GROUP, SCRIPT_OBJECT_CLASS...) must not be
    // reached: the parse goes through the new factory's full-pass handlers only.
    CSkinModel other(&timers, &invoker, nullptr, &log);
    CSkinModelFactory later(&log, &parser, &other, nullptr);
    log.Clear();
    // (The links of the file name parameters it lacks: the build itself fails.)
    (void)parser.ParseFile(ModelFixture("pre-parse.xml").c_str());
    // SCRIPT_OBJECT_CLASS's creator, not its pre-parse handler, finds no script engine.
    std::vector<std::string> warnings;
    // Only warnings are collected, as the failing links of the file log errors that do not matter
    // here.
    for (const auto& entry : log.GetEntries())
        if (entry.type == Core::kMessageTypeWarning)
            warnings.emplace_back(entry.message.c_str());
    // Compared as a whole list: a leftover handler would have dealt with the element quietly and
    // left the list empty.
    EXPECT_EQ(warnings, std::vector<std::string>{
                            "SCRIPT_OBJECT_CLASS: current engine does not supports scripts."});
    // The id ended up in the new factory's model, so the root element was handled by the new
    // factory too.
    EXPECT_EQ(other.GetId(), std::string("pre"));
}

TEST_F(SkinModelFactoryTest,
       HandsAModelWithoutParentTheProcessScriptEngineFactoryAndKeepsTheGuiCapture)
{
    CRecordingScriptEngineFactory engines;
    // A process-wide setting; the previous factory is put back at the end so that later tests are
    // not affected.
    IAppScriptEngineFactory* const previous = SetAppScriptEngineFactory(&engines);
    CSkinModel nestedModel(&timers, &invoker, nullptr, &log);
    {
        CSkinModelFactory factory(&log, &parser, &model, nullptr);
        // Constructed with a parent, so its model gets no script engine, while the parentless
        // model above got one from its factory's constructor.
        CSkinModelFactory nested(&log, &parser, &nestedModel, &model);
        EXPECT_NE(model.GetScriptEngine(), nullptr);
        EXPECT_EQ(nestedModel.GetScriptEngine(), nullptr);
        // The exchange returns the factory used until now, which proves that it was the
        // process-wide one.
        EXPECT_EQ(factory.ExchangeScriptEngineFactory(nullptr), &engines);
        // The hosting GUI's gesture bracket, read by the creators of models and triggers.
        Core::CCapture capture;
        // Null until the host sets it; the factory does not create a capture of its own.
        EXPECT_EQ(factory.GetGuiCapture(), nullptr);
        factory.SetGuiCapture(&capture);
        EXPECT_EQ(factory.GetGuiCapture(), &capture);
    }
    (void)SetAppScriptEngineFactory(previous);
}

} // namespace
} // namespace Mirren::AppEngine::Testing
