// Typed lookups in a skin model's objects with their kind words, and the three deferred
// connect commands: required and optional bindings, by-reference bindings, and names handed
// over with the object.
#include "Mirren/DataModel/Action.h"
#include "Mirren/DataModel/CaptureString.h"
#include "Mirren/DataModel/Collection.h"
#include "Mirren/DataModel/ConstantToCaptureParamAdapter.h"

#include "tests/Mirren/AppEngine/ModelFactoryTestSupport.h"

namespace Mirren::AppEngine::Testing
{
namespace
{

using CStrings = std::vector<std::string>;
using CObject = Runtime::IDynamicObject;

// Records what a binding hands it.
class CBindingTarget
{
public:
    // A null argument leaves found null, so a test cannot tell a call with null from no call at
    // all.
    void SetParam(ISkinModel::Param* param) { found = param; }
    void SetConstParam(ISkinModel::ConstParam& param) { found = &param; }
    // Both vectors grow together, so objects[i] belongs to names[i]. The name is copied into a
    // string, while the object is kept as a plain pointer that the model still owns.
    void AddNamed(const char* name, CObject& object)
    {
        names.emplace_back(name);
        objects.push_back(&object);
    }

    // Untyped, so that the setters for Param and ConstParam can share it; the tests only compare
    // it with null.
    const void* found = nullptr;
    CStrings names;
    std::vector<CObject*> objects;
};

// Gives each test a model with two objects: "p", a writable parameter, and "ro", an adapter that
// can be looked up as a read only parameter but not as a writable one. GoogleTest builds a new
// fixture for each test, so target starts empty every time.
class ConnectCommandTest : public ModelFactoryTestBase
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            model.AddCaptureParam("p", new DataModel::Objects::CCaptureParam(), nullptr, true));
        ASSERT_TRUE(model.AddConstParam(
            "ro", new DataModel::Objects::CConstantToCaptureParamAdapter(nullptr, true), nullptr,
            true));
        // The tests compare the whole log, so anything written during set-up must not remain in
        // it.
        log.Clear();
    }

    [[nodiscard]] const IConstAppObjectsDictionary& Objects() const { return model.GetObjects(); }

    CBindingTarget target;
};

// Looks up id as a T it is not and returns the last message logged, or an empty string if there
// was none. The result is a copy, so the Clear of the next call does not touch it.
template<typename T>
std::string WrongTypeMessage(const IConstAppObjectsDictionary& objects,
                             CoreUtilities::CMemMessageLog& log, const char* id)
{
    log.Clear();
    EXPECT_EQ(objects.GetTypedObject<T>(id, true), nullptr);
    return Messages(log).empty() ? std::string() : Messages(log).back();
}

TEST_F(ConnectCommandTest, WrongTypesNameTheKindWanted)
{
    using namespace KindWordTypes;
    const auto& o = Objects();
    // The lookups run while this table is being initialised, in row order, and each row keeps its
    // own message. The loop below only compares text.
    const struct
    {
        std::string message;
        const char* expected;
    } kCases[] = {
        {WrongTypeMessage<ParamW>(o, log, "ro"), "parameter"},
        {WrongTypeMessage<StringW>(o, log, "p"), "string"},
        {WrongTypeMessage<StringR>(o, log, "p"), "read only string"},
        {WrongTypeMessage<CurveW>(o, log, "p"), "curve"},
        {WrongTypeMessage<CurveR>(o, log, "p"), "read only curve"},
        {WrongTypeMessage<SurfaceW>(o, log, "p"), "surface"},
        {WrongTypeMessage<SurfaceR>(o, log, "p"), "read only surface"},
        {WrongTypeMessage<PropertyW>(o, log, "p"), "custom property"},
        {WrongTypeMessage<PropertyR>(o, log, "p"), "read only custom property"},
        {WrongTypeMessage<DataModel::Objects::IConstAction>(o, log, "p"), "action"},
        {WrongTypeMessage<DataModel::IConstCollection>(o, log, "p"), "read only collection"},
        {WrongTypeMessage<ISkinModel>(o, log, "p"), "model"},
        {WrongTypeMessage<Core::IEventProvider>(o, log, "p.info"), "event"},
        {WrongTypeMessage<ParamR>(o, log, "p.info"), "read only parameter"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.expected);
        // Cuts the id out of the message: in "0|ro: Unknown ..." the colon is at index 4, so two
        // characters are taken from index 2, giving "ro".
        const std::string id = c.message.substr(2, c.message.find(':') - 2);
        EXPECT_EQ(c.message,
                  "0|" + id + ": Unknown " + c.expected + " identifier (wrong object type).");
    }
    // The counterpart to the failures above: "p.info" and "ro" are found once they are asked for
    // as a type they do have.
    EXPECT_NE(o.GetTypedObject<Runtime::IDynamicObject>("p.info", true), nullptr);
    EXPECT_NE(o.GetTypedObject<ParamR>("ro", true), nullptr);
}

TEST_F(ConnectCommandTest, AReadOnlyParameterAsLinkTargetNamesParameter)
{
    // The setter takes a writable Param, so the kind word is "parameter" although "ro" is a read
    // only one.
    TConnectCommand<CBindingTarget, ISkinModel::Param> command(
        &Objects(), &target, &CBindingTarget::SetParam, "ro", true);
    EXPECT_FALSE(command.Execute());
    EXPECT_EQ(target.found, nullptr);
    EXPECT_EQ(Messages(log), (CStrings{"0|ro: Unknown parameter identifier (wrong object type)."}));
}

TEST_F(ConnectCommandTest, RequiredAndOptionalBindings)
{
    // With isRequired false, both a missing id and a wrong type count as success and log nothing.
    // A required null id fails, but without a message.
    const struct
    {
        const char* id;
        bool isRequired;
        bool result;
        bool isBound;
        CStrings messages;
    } kCases[] = {
        {"p", true, true, true, {}},
        {"missing", false, true, false, {}}, // not required: silent and true
        {"missing", true, false, false, {"0|missing: Unknown identifier (object does not exist)."}},
        {"ro", false, true, false, {}},
        {nullptr, true, false, false, {}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.id != nullptr ? c.id : "null");
        // Log and target start fresh for each row, so an earlier row's message or pointer cannot
        // decide this one.
        log.Clear();
        CBindingTarget bound;
        TConnectCommand<CBindingTarget, ISkinModel::Param> command(
            &Objects(), &bound, &CBindingTarget::SetParam, c.id, c.isRequired);
        EXPECT_EQ(command.Execute(), c.result);
        EXPECT_EQ(bound.found != nullptr, c.isBound);
        EXPECT_EQ(Messages(log), c.messages);
    }
}

TEST_F(ConnectCommandTest, ByReferenceBindingsAlwaysLog)
{
    // These commands take no required flag: a missing id makes Execute return false and logs a
    // message.
    TConnectByRefCommand<CBindingTarget, ISkinModel::ConstParam> found(
        &Objects(), &target, &CBindingTarget::SetConstParam, "ro");
    EXPECT_TRUE(found.Execute());
    EXPECT_NE(target.found, nullptr);

    TConnectByRefCommand<CBindingTarget, ISkinModel::ConstParam> missing(
        &Objects(), &target, &CBindingTarget::SetConstParam, "gone");
    EXPECT_FALSE(missing.Execute());
    // One entry for two commands also shows that the successful binding logged nothing.
    EXPECT_EQ(Messages(log), (CStrings{"0|gone: Unknown identifier (object does not exist)."}));
}

TEST_F(ConnectCommandTest, NamedBindingsUseTheAliasOrTheId)
{
    // With a fifth argument the target receives that name, here "gain" instead of "p"; without one
    // it receives the id itself, "ro".
    TConnectByRefWithIdCommand<CBindingTarget, CObject> aliased(
        &Objects(), &target, &CBindingTarget::AddNamed, "p", "gain");
    TConnectByRefWithIdCommand<CBindingTarget, CObject> plain(&Objects(), &target,
                                                              &CBindingTarget::AddNamed, "ro");
    TConnectByRefWithIdCommand<CBindingTarget, CObject> missing(
        &Objects(), &target, &CBindingTarget::AddNamed, "gone", "alias");
    EXPECT_TRUE(aliased.Execute());
    EXPECT_TRUE(plain.Execute());
    EXPECT_FALSE(missing.Execute());
    // The order follows the Execute calls. The failed command adds no entry, so its alias never
    // reaches the target.
    EXPECT_EQ(target.names, (CStrings{"gain", "ro"}));
    // The alias changes only the name: the object handed over is the one the dictionary holds
    // under "p".
    EXPECT_EQ(target.objects[0], model.GetObjects().GetObject("p"));
    EXPECT_EQ(target.objects[1], model.GetObjects().GetObject("ro"));
}

} // namespace
} // namespace Mirren::AppEngine::Testing
