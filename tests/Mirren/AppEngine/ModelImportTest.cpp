// Importing the objects of one model into another: through thread proxies between two real
// message-loop threads, with a named entry for the source model, and by reference between models
// of one thread; then taking them out again.
#include "tests/Mirren/DataModel/SkinModelDoubles.h"
#include "tests/Mirren/DataModel/ThreadProxyProbes.h"

#include "Mirren/DataModel/Action.h"
#include "Mirren/DataModel/CaptureCurve.h"
#include "Mirren/DataModel/CaptureCustomProperty.h"
#include "Mirren/DataModel/CaptureString.h"
#include "Mirren/DataModel/CaptureSurface.h"
#include "Mirren/AppEngine/ModelImport.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/Runtime/NamedObjectsFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Mirren::DataModel::Testing
{
namespace
{

using AppEngine::AddNamedObjectsFactoryInterface;
using AppEngine::ISkinModel;
using Runtime::IDynamicObject;

// This value, like the 0.75 and 0.5 written later, is exact in binary floating point, so the tests
// can compare gains with EXPECT_EQ rather than with a tolerance.
constexpr double kInitialGain = 0.25;

// The source's objects by name, with the registration each must get when imported through
// proxies: one of every kind and face, and one object that is no model value at all.
[[nodiscard]] const std::map<std::string, std::string>& ProxyKinds()
{
    // Built once and kept until the program ends, because AllNames hands out c_str() pointers into
    // these keys and callers hold them after the call.
    static const std::map<std::string, std::string> kinds = {
        {"gain", "param"},        {"meter", "const param"},
        {"label", "string"},      {"title", "const string"},
        {"curve", "curve"},       {"shape", "const curve"},
        {"surface", "surface"},   {"field", "const surface"},
        {"property", "property"}, {"preset", "const property"},
        {"reset", "action"},
    };
    return kinds;
}
// Kept out of ProxyKinds on purpose: an import through proxies skips this entry without failing,
// while an import by reference shares it like the others.
constexpr const char* kNotAValue = "other";

// Copies the names into strings, which outlive the iterator, and sorts them, so comparisons do not
// depend on the order in which the dictionary walks its entries.
[[nodiscard]] std::vector<std::string> NamesOf(Runtime::IConstDynamicObjectsDictionary& objects)
{
    std::vector<std::string> names;
    // The iterator comes as a raw pointer that the caller has to delete, hence the unique_ptr.
    const std::unique_ptr<Containers::IConstValueIterator<const char*>> walk(
        objects.CreateNamesIterator());
    for (walk->First(); !walk->IsDone(); walk->Next())
        names.emplace_back(walk->GetCurrent());
    std::sort(names.begin(), names.end());
    return names;
}

// Joins with a dot only when there is a prefix: "src" and "gain" give "src.gain", while "" and
// "gain" give plain "gain" with no leading dot.
[[nodiscard]] std::string FullName(const std::string& prefix, const std::string& name)
{
    return prefix.empty() ? name : prefix + "." + name;
}

// An entry that answers no interface.
[[nodiscard]] IDynamicObject* NewBareEntry()
{
    // Nothing in the tests deletes this raw pointer; each one is handed to a dictionary through
    // AddObject with true as the last argument.
    return new Runtime::CDynamicObject();
}

// Holds two running loops, the objects to import, and the models. The source borrows the objects
// and the target may borrow from the source, so members are declared in the order loops, objects,
// source, target and are destroyed the other way round.
class ModelImportTest : public ::testing::Test
{
protected:
    // Runs before any model refers to the objects, so they can be set up directly on the test's
    // thread. Curves, surfaces and properties keep their default state, since the tests check only
    // how they are registered and which object they are.
    ModelImportTest()
    {
        gain.GetWritableInfo().SetMax(1.0);
        gain.SetValue(kInitialGain);
        meter.GetWritableInfo().SetMax(1.0);
        label.SetValue("hello");
        title.SetValue("title");
    }

    // Without this the target would be deleted with the other members on the test's thread. Here
    // both loops still run, so proxies can still be taken down on the threads they need.
    ~ModelImportTest() override { ResetTarget(); }

    // Proxies belong to the target's thread and disconnect on the source's.
    void ResetTarget()
    {
        // Callers go on to replace or destroy the source as soon as this returns, so it relies on
        // Run coming back only after the lambda has finished. Resetting an empty target does
        // nothing.
        targetLoop.Run([this] { target.reset(); });
    }

    // The source model of the source's thread, holding every object of the fixture (borrowed).
    // The target goes first, since it may borrow the previous source model.
    [[nodiscard]] std::unique_ptr<CSkinModelDouble> MakeSource(const char* name)
    {
        ResetTarget();
        // The model is built on the test's thread; it is the invoker passed here that ties it to
        // the source's thread.
        auto model = std::make_unique<CSkinModelDouble>(name, &sourceLoop.GetInvoker());
        const CCaptureDynamicObjectBuilder builder(nullptr, nullptr, &sourceLoop.GetInvoker());
        Runtime::IDynamicObjectsDictionary& objects = model->GetObjects();
        using B = CCaptureDynamicObjectBuilder;
        // ASSERT_TRUE needs a function returning void, which MakeSource is not. A failure leaves
        // only this lambda: it is recorded and the next objects are still added.
        const auto add = [&objects](const char* id, IDynamicObject* object)
        { ASSERT_TRUE(objects.AddObject(id, object, true)); };
        // The cast alone decides the face an entry offers: gain and meter have the same class, yet
        // one goes in as Param and the other as ConstParam, which is why ProxyKinds expects
        // "param" and "const param". The false keeps ownership with the fixture, whose members
        // must not be deleted by an entry.
        add("gain", builder.CreateCaptureDynamicObject(static_cast<B::Param*>(&gain), false, 0));
        add("meter",
            builder.CreateCaptureDynamicObject(static_cast<B::ConstParam*>(&meter), false, 0));
        add("label", builder.CreateCaptureDynamicObject(static_cast<B::String*>(&label), false, 0));
        add("title",
            builder.CreateCaptureDynamicObject(static_cast<B::ConstString*>(&title), false, 0));
        add("curve", builder.CreateCaptureDynamicObject(static_cast<B::Curve*>(&curve), false, 0));
        add("shape",
            builder.CreateCaptureDynamicObject(static_cast<B::ConstCurve*>(&shape), false, 0));
        add("surface",
            builder.CreateCaptureDynamicObject(static_cast<B::Surface*>(&surface), false, 0));
        add("field",
            builder.CreateCaptureDynamicObject(static_cast<B::ConstSurface*>(&field), false, 0));
        add("property", builder.CreateCaptureDynamicObject(
                            static_cast<B::CustomProperty*>(&property), false, 0));
        add("preset", builder.CreateCaptureDynamicObject(
                          static_cast<B::ConstCustomProperty*>(&preset), false, 0));
        add("reset", builder.CreateCaptureDynamicObject(static_cast<Objects::IConstAction*>(&reset),
                                                        false, 0));
        // This entry has no object of the fixture behind it, so the dictionary is given it with
        // true like the entries made by the builder.
        add(kNotAValue, NewBareEntry());
        return model;
    }

    // Runs an import on the target's thread into a new target model and returns its result.
    [[nodiscard]] bool ImportIntoNewTarget(const std::function<bool(CSkinModelDouble&)>& import)
    {
        // Written on the target's thread and read on the test's; this holds because Run waits for
        // the lambda that captures it by reference.
        bool result = false;
        targetLoop.Run(
            [&]
            {
                // The old target goes before the new one is made, and on its own thread, so no two
                // targets borrow from the source at once.
                target.reset();
                target = std::make_unique<CSkinModelDouble>("target", &targetLoop.GetInvoker());
                // Runs between creation and import so that a test can occupy names first. It is
                // empty unless a test sets it, hence the check.
                if (prepareTarget)
                    prepareTarget(*target);
                result = import(*target);
            });
        return result;
    }

    // The registrations a full proxy import of a source named prefix makes.
    [[nodiscard]] static std::map<std::string, std::string>
    ExpectedRegistrations(const std::string& prefix)
    {
        // Neither the model entry nor the bare entry is listed, because neither is registered as a
        // value or action: for "src" the result has the 11 names from "src.curve" to "src.title"
        // and no "src".
        std::map<std::string, std::string> expected;
        for (const auto& [name, kind] : ProxyKinds())
            expected[FullName(prefix, name)] = kind;
        return expected;
    }

    // Declared first, so the loops are destroyed last and outlive every object and model that uses
    // their threads.
    CLoop sourceLoop;
    CLoop targetLoop;
    Objects::CCaptureParam gain;
    Objects::CCaptureParam meter;
    Objects::CCaptureString label;
    Objects::CCaptureString title;
    Objects::CCaptureCurve curve;
    Objects::CCaptureCurve shape;
    Objects::CCaptureSurface surface;
    Objects::CCaptureSurface field;
    Objects::CCaptureCustomProperty property;
    Objects::CCaptureCustomProperty preset;
    // Must stay above reset, which is constructed with its address and has to be destroyed before
    // it.
    CThreadRecorder resetCommand;
    Objects::CAction reset{&resetCommand, false};
    // Declared before target, so that on destruction the borrower goes first.
    std::unique_ptr<CSkinModelDouble> source;
    // Called on the target's thread on each new target, before the import.
    std::function<void(CSkinModelDouble&)> prepareTarget;
    std::unique_ptr<CSkinModelDouble> target;
};

// Runs the same import for a named and an unnamed source and checks three things: the
// registrations made, the complete list of dictionary names, and that the entry for gain leads to
// a different object than gain itself.
TEST_F(ModelImportTest, EveryValueAndActionArrivesAsTheProxyOfItsFaceUnderItsFullName)
{
    const struct
    {
        const char* sourceName;
        bool hasModelEntry;
    } kCases[] = {
        {"src", true}, {"", false}, // no entry, and bare names
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.sourceName);
        // MakeSource drops the old target before the assignment deletes the old source, so the
        // target never outlives what it borrows.
        source = MakeSource(c.sourceName);
        EXPECT_TRUE(ImportIntoNewTarget([this](CSkinModelDouble& model)
                                        { return ImportModel(model, *source, nullptr); }));

        // A parameter answers both faces and gets the writable proxy only.
        EXPECT_EQ(target->registrations, ExpectedRegistrations(c.sourceName));
        // The expected names are the registered ones plus the model entry, 12 for "src" and 11 for
        // the unnamed source. An exact match also proves that the bare "other" entry was not
        // carried over.
        std::vector<std::string> expectedNames;
        for (const auto& [name, kind] : target->registrations)
            expectedNames.push_back(name);
        if (c.hasModelEntry)
            expectedNames.push_back(c.sourceName);
        // Needed again after the push_back, which puts "src" last although it sorts before
        // "src.curve".
        std::sort(expectedNames.begin(), expectedNames.end());
        EXPECT_EQ(NamesOf(target->GetObjects()), expectedNames);

        // Proxies, not the objects themselves.
        const std::string gainName = FullName(c.sourceName, "gain");
        EXPECT_NE(Runtime::QueryInterface<ISkinModel::Param>(
                      target->GetObjects().GetObject(gainName.c_str())),
                  static_cast<ISkinModel::Param*>(&gain));
    }
}

// Follows one parameter both ways across the threads: a change on the source's loop must reach the
// proxy's listener on the target's loop, and a write to the proxy must reach the source object.
TEST_F(ModelImportTest, ProxiesFollowTheSourceOnTheTargetThreadAndWriteThrough)
{
    source = MakeSource("src");
    ASSERT_TRUE(ImportIntoNewTarget([this](CSkinModelDouble& model)
                                    { return ImportModel(model, *source, nullptr); }));
    const std::thread::id targetThread = targetLoop.GetThreadId();

    // Lives outside the lambdas because several Run calls share it. It stays valid until the
    // fixture resets the target.
    ISkinModel::Param* proxy = nullptr;
    CThreadRecorder changes;
    targetLoop.Run(
        [&]
        {
            proxy = Runtime::QueryInterface<ISkinModel::Param>(
                target->GetObjects().GetObject("src.gain"));
            ASSERT_NE(proxy, nullptr);
            EXPECT_EQ(proxy->GetValue(), kInitialGain);
            proxy->GetValueChangedEvent().AddListener(changes);
            auto* const text = Runtime::QueryInterface<ISkinModel::ConstString>(
                target->GetObjects().GetObject("src.label"));
            ASSERT_NE(text, nullptr);
            EXPECT_STREQ(text->GetValue(), "hello");
        });
    // The assertion inside the lambda leaves only the lambda, so the check is repeated here to
    // stop the test before the pointer is used.
    ASSERT_NE(proxy, nullptr);

    // The proxy's update has to be delivered on the target's loop before the next Run body
    // executes, since that body already expects one notification and the value 0.75.
    sourceLoop.Run([this] { gain.SetValue(0.75); });
    targetLoop.Run(
        [&]
        {
            EXPECT_EQ(changes.count, 1);
            EXPECT_EQ(proxy->GetValue(), 0.75);
            proxy->SetValue(0.5);
        });
    // Compares with a list of equal length filled with the target's thread id, so each recorded
    // notification must have come on that thread, however many there were.
    EXPECT_EQ(changes.threads, std::vector<std::thread::id>(changes.threads.size(), targetThread));
    double sourceValue = 0.0;
    // Read on the source's own thread, after the write of 0.5 that the proxy sent there.
    sourceLoop.Run([&] { sourceValue = gain.GetValue(); });
    EXPECT_EQ(sourceValue, 0.5);

    // The listener is a local of this test while the proxy lives on until the fixture is
    // destroyed, so it must be taken off before the function returns.
    targetLoop.Run([&] { proxy->GetValueChangedEvent().RemoveListener(changes); });
}

// Names that the exposure refuses are left out without counting as failures: the import returns
// true in each case, even in the last one, where nothing at all is registered.
TEST_F(ModelImportTest, ExposureFiltersTheModelEntryAndEachObjectByItsFullName)
{
    const struct
    {
        std::vector<const char*> exposed;
        bool hasModelEntry;
        std::map<std::string, std::string> registrations;
    } kCases[] = {
        // Refusing the model's name leaves the entry out, not the objects.
        {{"src.gain", "src.title", "src.reset"},
         false,
         {{"src.gain", "param"}, {"src.title", "const string"}, {"src.reset", "action"}}},
        {{"src", "src.curve"}, true, {{"src.curve", "curve"}}},
        {{"gain", "label"}, false, {}}, // bare names are not full names
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.exposed.front());
        source = MakeSource("src");
        const CExposureDouble exposure(c.exposed);
        EXPECT_TRUE(ImportIntoNewTarget([&](CSkinModelDouble& model)
                                        { return ImportModel(model, *source, &exposure); }));

        EXPECT_EQ(target->registrations, c.registrations);
        EXPECT_EQ(target->GetObjects().GetObject("src") != nullptr, c.hasModelEntry);
        // The exposure is asked about 13 names: the model's, the 11 values and actions, and the
        // bare entry. The last shows that the filter is consulted even for an object that no proxy
        // can be made for.
        std::set<std::string> expectedAsked{"src", FullName("src", kNotAValue)};
        for (const auto& [name, kind] : ProxyKinds())
            expectedAsked.insert(FullName("src", name));
        EXPECT_EQ(exposure.asked, expectedAsked);
    }
}

// The entry under the model's name answers two interfaces: the source model itself, and a factory
// that makes proxies on request. Both are tried on the target's thread, then the target is
// destroyed to show that the source survives.
TEST_F(ModelImportTest, ModelEntryHandsOutProxiesByNameAndBorrowsTheSourceModel)
{
    source = MakeSource("src");
    ASSERT_TRUE(ImportIntoNewTarget([this](CSkinModelDouble& model)
                                    { return ImportModel(model, *source, nullptr); }));
    const char* const paramId = Runtime::TTypeIds<ISkinModel::Param>::GetInterfaceId();

    targetLoop.Run(
        [&]
        {
            IDynamicObject* const entry = target->GetObjects().GetObject("src");
            ASSERT_NE(entry, nullptr);
            // GetInterface returns an untyped pointer, so the expected address must be that of the
            // ISkinModel base; the address of the whole model object could differ from it.
            EXPECT_EQ(entry->GetInterface(ISkinModel::kInterfaceId),
                      static_cast<ISkinModel*>(source.get()));
            const auto* const factory = static_cast<Runtime::INamedObjectsFactory*>(
                entry->GetInterface(Runtime::INamedObjectsFactory::kInterfaceId));
            ASSERT_NE(factory, nullptr);
            // The factory takes the source's own short names, "gain" and not "src.gain", together
            // with the id of the wanted interface.
            EXPECT_TRUE(factory->CanCreate("gain", paramId));
            EXPECT_FALSE(factory->CanCreate("missing", paramId));

            // The invoker given here is the target loop's, matching the thread on which the proxy
            // is created, read and destroyed.
            auto* const proxy = static_cast<ISkinModel::Param*>(
                factory->CreateObject("gain", paramId, &targetLoop.GetInvoker()));
            ASSERT_NE(proxy, nullptr);
            EXPECT_NE(proxy, static_cast<ISkinModel::Param*>(&gain));
            EXPECT_EQ(proxy->GetValue(), kInitialGain);
            // The proxy belongs to the caller and goes back to the factory that made it, with the
            // same interface id, while the factory still exists.
            EXPECT_TRUE(factory->DestroyObject(proxy, paramId));
        });

    ResetTarget();
    // Still whole: the entry did not own it.
    EXPECT_STREQ(source->GetId(), "src");
    EXPECT_NE(source->GetObjects().GetObject("gain"), nullptr);
}

// Occupies in turn the name of the model entry, of a value and of an action. Each time the import
// must report false, leave the occupant in place and still bring in the rest.
TEST_F(ModelImportTest, RefusedAddsMakeTheResultFalseAndTheImportGoesOn)
{
    const char* const kTaken[] = {"src", "src.label", "src.reset"};
    for (const char* const taken : kTaken)
    {
        SCOPED_TRACE(taken);
        source = MakeSource("src");
        IDynamicObject* const occupant = NewBareEntry();
        // Captures the loop's locals by reference. That works because the callback runs only
        // inside the import below, and the next round replaces it before importing again.
        prepareTarget = [&](CSkinModelDouble& model)
        { ASSERT_TRUE(model.GetObjects().AddObject(taken, occupant, true)); };
        EXPECT_FALSE(ImportIntoNewTarget([this](CSkinModelDouble& model)
                                         { return ImportModel(model, *source, nullptr); }));

        std::map<std::string, std::string> expected = ExpectedRegistrations("src");
        // For "src" this erases nothing, as the model entry is not a registration: all 11 are
        // still expected. For "src.label" and "src.reset" 10 remain.
        expected.erase(taken);
        EXPECT_EQ(target->registrations, expected);
        EXPECT_EQ(target->GetObjects().GetObject(taken), occupant);
    }
}

// Calls the lower-level import with a prefix, an invoker and a dictionary but no source model, so
// the target must stay wholly empty, without even an entry named "src".
TEST_F(ModelImportTest, ImportThroughProxiesOfAnEmptyDictionarySucceeds)
{
    const Runtime::CDynamicObjectsDictionary empty;
    EXPECT_TRUE(ImportIntoNewTarget(
        [&](CSkinModelDouble& model) {
            return ImportObjectsThroughProxies(model, "src", &sourceLoop.GetInvoker(), empty,
                                               nullptr);
        }));
    EXPECT_TRUE(NamesOf(target->GetObjects()).empty());
}

// By reference: both models belong to one thread, the test's, and no proxy is made.
class ModelImportByReferenceTest : public ModelImportTest
{
protected:
    // Takes the expected pointers from the source's own dictionary, so a comparison with EntriesOf
    // passes only if the target holds the very same entries, not copies.
    [[nodiscard]] std::map<std::string, IDynamicObject*> Shared(const std::string& prefix,
                                                                std::vector<const char*> names)
    {
        std::map<std::string, IDynamicObject*> expected;
        for (const char* const name : names)
            expected[FullName(prefix, name)] = source->GetObjects().GetObject(name);
        return expected;
    }

    // Maps each name to the address of its entry, so that comparing two such maps checks both the
    // set of names and the identity of the objects.
    [[nodiscard]] static std::map<std::string, IDynamicObject*> EntriesOf(CSkinModelDouble& model)
    {
        std::map<std::string, IDynamicObject*> entries;
        for (const std::string& name : NamesOf(model.GetObjects()))
            entries[name] = model.GetObjects().GetObject(name.c_str());
        return entries;
    }

    // Returns 12 names, the bare entry included, since sharing by reference does not depend on
    // what an object is.
    [[nodiscard]] std::vector<const char*> AllNames() const
    {
        std::vector<const char*> names{kNotAValue};
        // The binding must be a reference: with a copy, c_str() would point into a string that
        // dies at the end of each round.
        for (const auto& [name, kind] : ProxyKinds())
            names.push_back(name.c_str());
        return names;
    }
};

// Besides names and addresses, this checks that the target can be destroyed without taking the
// shared objects along: gain must still be there afterwards with its value 0.25.
TEST_F(ModelImportByReferenceTest, SharesTheSourceObjectsWithoutOwningThem)
{
    const CExposureDouble onlyGain{"src.gain"};
    const struct
    {
        const char* sourceName;
        const AppEngine::ISkinModelExposure* exposure;
        std::vector<const char*> expectedNames;
    } kCases[] = {
        {"src", nullptr, AllNames()},
        {"", nullptr, AllNames()},
        {"src", &onlyGain, {"gain"}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.sourceName);
        source = MakeSource(c.sourceName);
        target = std::make_unique<CSkinModelDouble>("target", &sourceLoop.GetInvoker());
        EXPECT_TRUE(ImportObjects(*target, *source, c.exposure));
        EXPECT_EQ(EntriesOf(*target), Shared(c.sourceName, c.expectedNames));
        // Sharing goes straight to the dictionary, so none of the model's registration calls may
        // have been made.
        EXPECT_TRUE(target->registrations.empty());

        target.reset();
        auto* const param =
            Runtime::QueryInterface<ISkinModel::Param>(source->GetObjects().GetObject("gain"));
        ASSERT_NE(param, nullptr);
        EXPECT_EQ(param->GetValue(), kInitialGain);
    }
}

// With "src.gain" taken, the other 11 entries must still be shared and the occupant must keep its
// place.
TEST_F(ModelImportByReferenceTest, RefusedAddMakesTheResultFalseAndTheImportGoesOn)
{
    source = MakeSource("src");
    target = std::make_unique<CSkinModelDouble>("target", &sourceLoop.GetInvoker());
    IDynamicObject* const occupant = NewBareEntry();
    ASSERT_TRUE(target->GetObjects().AddObject("src.gain", occupant, true));

    EXPECT_FALSE(ImportObjects(*target, *source, nullptr));

    std::map<std::string, IDynamicObject*> expected = Shared("src", AllNames());
    expected["src.gain"] = occupant;
    EXPECT_EQ(EntriesOf(*target), expected);
}

// A name is imported if the exposure admits it and the exclusion does not. A null exposure admits
// all, giving 12 less 1 names; a null exclusion removes none, so gain and label both stay.
TEST_F(ModelImportByReferenceTest, ExceptLeavesOutWhatTheExclusionExposes)
{
    const CExposureDouble excludeLabel{"src.label"};
    const CExposureDouble gainAndLabel{"src.gain", "src.label"};
    const struct
    {
        const AppEngine::ISkinModelExposure* exposure;
        const AppEngine::ISkinModelExposure* excluded;
        std::vector<const char*> expectedNames;
    } kCases[] = {
        {nullptr,
         &excludeLabel,
         {"gain", "meter", "title", "curve", "shape", "surface", "field", "property", "preset",
          "reset", kNotAValue}},
        {&gainAndLabel, &excludeLabel, {"gain"}},
        {&gainAndLabel, nullptr, {"gain", "label"}},
    };
    for (const auto& c : kCases)
    {
        // The three cases expect 11, 1 and 2 names, so the count is enough to tell them apart in a
        // failure message.
        SCOPED_TRACE(c.expectedNames.size());
        source = MakeSource("src");
        target = std::make_unique<CSkinModelDouble>("target", &sourceLoop.GetInvoker());
        EXPECT_TRUE(ImportObjectsExcept(*target, *source, c.exposure, c.excluded));
        EXPECT_EQ(EntriesOf(*target), Shared("src", c.expectedNames));
    }
}

TEST_F(ModelImportByReferenceTest, ACollectionIsExposedUnderTheGivenPrefixOnly)
{
    source = MakeSource("src");
    // The filter sees names under the prefix passed in, so it has to list "other.gain"; "src.gain"
    // would match nothing here.
    const CExposureDouble onlyGain{"other.gain"};
    const struct
    {
        const char* prefix;
        const AppEngine::ISkinModelExposure* filter;
        std::vector<const char*> expectedNames;
    } kCases[] = {
        // The prefix given, not the collection's model name.
        {"other", nullptr, AllNames()},
        {"", nullptr, AllNames()},
        {nullptr, nullptr, AllNames()},
        {"other", &onlyGain, {"gain"}},
    };
    for (const auto& c : kCases)
    {
        // A null prefix must act like an empty one, and std::string cannot be built from null, so
        // it is turned into "" for the expected names.
        const std::string prefix = c.prefix != nullptr ? c.prefix : "";
        SCOPED_TRACE(prefix);
        target = std::make_unique<CSkinModelDouble>("target", &sourceLoop.GetInvoker());
        EXPECT_TRUE(ExposeObjectCollection(*target, source->GetObjects(), c.prefix, c.filter));
        EXPECT_EQ(EntriesOf(*target), Shared(prefix, c.expectedNames));
        target.reset();
        EXPECT_NE(source->GetObjects().GetObject("gain"), nullptr);
    }

    // The same refusal rule as for whole models, here with bare names: "gain" is taken, so the
    // call reports false and shares the other 11.
    target = std::make_unique<CSkinModelDouble>("target", &sourceLoop.GetInvoker());
    IDynamicObject* const occupant = NewBareEntry();
    ASSERT_TRUE(target->GetObjects().AddObject("gain", occupant, true));
    EXPECT_FALSE(ExposeObjectCollection(*target, source->GetObjects(), "", nullptr));
    std::map<std::string, IDynamicObject*> expected = Shared("", AllNames());
    expected["gain"] = occupant;
    EXPECT_EQ(EntriesOf(*target), expected);
}

// Removal goes by the names in the source's dictionary as they stand. "own" is not among them, and
// "src.gain" is not the same name as "gain", so both must survive while the 12 imported entries
// go.
TEST_F(ModelImportByReferenceTest, RemoveObjectsOfTakesOutTheSourceNamesWithoutPrefix)
{
    source = MakeSource("");
    target = std::make_unique<CSkinModelDouble>("target", &sourceLoop.GetInvoker());
    ASSERT_TRUE(ImportObjects(*target, *source, nullptr));
    IDynamicObject* const own = NewBareEntry();
    IDynamicObject* const prefixed = NewBareEntry();
    ASSERT_TRUE(target->GetObjects().AddObject("own", own, true));
    ASSERT_TRUE(target->GetObjects().AddObject("src.gain", prefixed, true));

    RemoveObjectsOf(*target, *source);

    EXPECT_EQ(EntriesOf(*target),
              (std::map<std::string, IDynamicObject*>{{"own", own}, {"src.gain", prefixed}}));
    // Taking the entries out of the target must not touch the source, which still holds all of its
    // 12.
    EXPECT_EQ(NamesOf(source->GetObjects()).size(), AllNames().size());
}

// Counts the deletions of a factory held by a dynamic object.
class CFactoryProbe final : public Runtime::INamedObjectsFactory
{
public:
    // Inside the parentheses the name means the parameter, so the member reference is bound to the
    // caller's counter.
    explicit CFactoryProbe(int& deletions) : deletions(deletions) {}
    ~CFactoryProbe() override { ++deletions; }

    // The lookups do nothing, as the test looks only at the probe's address and at when it is
    // deleted.
    [[nodiscard]] void* CreateObject(const char*, const char*, void*) const override
    {
        return nullptr;
    }
    [[nodiscard]] bool DestroyObject(void*, const char*) const override { return false; }
    [[nodiscard]] bool CanCreate(const char*, const char*) const override { return false; }
    [[nodiscard]] Containers::IConstValueIterator<const char*>* CreateNamesIterator() const override
    {
        return nullptr;
    }

private:
    // Refers to a counter owned by the test, which must therefore outlive each probe.
    int& deletions;
};

// Checks ownership by counting deletions: a refused owned factory is deleted at once, a borrowed
// one is left alone when the entry dies, and an accepted owned one goes with its entry.
TEST(ModelEntryInterfacesTest, EntryAnswersEachIdOnceAndDeletesOnlyWhatItOwns)
{
    // Declared before borrowed, whose destructor still increments it when the test ends.
    int deletions = 0;
    CFactoryProbe borrowed(deletions);
    CSkinModelDouble model("model", nullptr);
    {
        Runtime::CDynamicObject entry;
        EXPECT_TRUE(AddNamedObjectsFactoryInterface(entry, &borrowed, false));
        EXPECT_TRUE(AddSkinModelInterface(entry, &model, false));
        // The id is answered already: an owned factory goes at once.
        EXPECT_FALSE(AddNamedObjectsFactoryInterface(entry, new CFactoryProbe(deletions), true));
        EXPECT_EQ(deletions, 1);
        EXPECT_FALSE(AddSkinModelInterface(entry, &model, false));

        EXPECT_EQ(entry.GetInterface(Runtime::INamedObjectsFactory::kInterfaceId),
                  static_cast<Runtime::INamedObjectsFactory*>(&borrowed));
        EXPECT_EQ(entry.GetInterface(ISkinModel::kInterfaceId), static_cast<ISkinModel*>(&model));
    }
    // The entry is gone, yet the count is still the 1 from the refused factory, so the borrowed
    // probe was not deleted.
    EXPECT_EQ(deletions, 1);

    {
        Runtime::CDynamicObject entry;
        EXPECT_TRUE(AddNamedObjectsFactoryInterface(entry, new CFactoryProbe(deletions), true));
    }
    // The accepted factory died with the second entry, which takes the count from 1 to 2.
    EXPECT_EQ(deletions, 2);
}

} // namespace
} // namespace Mirren::DataModel::Testing
