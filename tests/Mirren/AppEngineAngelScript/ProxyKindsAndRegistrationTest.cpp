// Which proxy each model object gets and its script type name, the record sizes before member
// slots, and the script types' registration in both bindings: the implicit casts each type gets
// with and without a type name, and failures answered and logged.
#include "Mirren/AppEngineAngelScript/ASProxyKind.h"

#include "Mirren/Core/Command.h"
#include "Mirren/DataModel/Action.h"
#include "Mirren/DataModel/Collection.h"
#include "Mirren/DataModel/ObjectsGroup.h"
#include "tests/Mirren/AppEngineAngelScript/ProxyTestModel.h"

#include <gtest/gtest.h>

#include <set>

namespace Mirren::AppEngineAngelScript
{
namespace
{

using Builder = DataModel::CCaptureDynamicObjectBuilder;

// Answers exactly one interface id, with itself.
class COneInterfaceObject : public virtual Runtime::IDynamicObject
{
public:
    explicit COneInterfaceObject(const char* id) : id(id) {}
    const void* GetInterface(const char* asked) const override
    {
        // The null test must come first, as building a std::string from a null pointer is
        // undefined. The class implements nothing but IDynamicObject, so a caller may test the
        // answer for null but must not call the named interface through it.
        return asked != nullptr && std::string(asked) == id ? this : nullptr;
    }
    void* GetInterface(const char* asked) override
    {
        return asked != nullptr && std::string(asked) == id ? this : nullptr;
    }

private:
    // A copy, so the text passed to the constructor need not outlive the object.
    std::string id;
};

// Gives the action below a command to point to; nothing in these tests depends on its being
// executed.
struct CNoCommand : public Core::ICommand
{
    void Execute() override {}
};

TEST(ProxyKindsTest, ModelObjectsSelectTheirKindAndTypeName)
{
    const Builder builder(nullptr, nullptr, nullptr);
    DataModel::Objects::CCaptureParam param;
    DataModel::Objects::CCaptureString string;
    DataModel::Objects::CCaptureCurve curve;
    DataModel::Objects::CCaptureSurface surface;
    DataModel::Objects::CCaptureCustomProperty property;
    DataModel::CObjectsGroup group;
    // Declared before the action that points to it, so it is destroyed after it.
    CNoCommand command;
    DataModel::Objects::CAction action(&command, false);
    Core::CEventProvider event;
    Runtime::CDynamicObject eventObject;
    // Fatal, because without the interface the object would be classed as a plain Object and the
    // row for Event would fail for a misleading reason.
    ASSERT_TRUE(eventObject.AddInterface<Core::IEventProvider>(&event, false));
    const COneInterfaceObject collection(DataModel::IConstCollection::kInterfaceId);
    // Answers an id that belongs to no specific kind, so the selection has to run through to its
    // fallback.
    const COneInterfaceObject unrelated("{00000000-0000-0000-0000-000000000000}");

    using Owned = std::unique_ptr<Runtime::IDynamicObject>;
    // The cast decides under which interface a model object is wrapped, so the same param gives a
    // Param in element 0 and a ConstParam in element 1. The table below refers to these elements
    // by index, so a new one belongs at the end unless the indices are changed too. The array is
    // declared after the model objects and so is destroyed before them.
    const Owned kOwned[] = {
        Owned(builder.CreateCaptureDynamicObject(static_cast<Builder::Param*>(&param), false, 0)),
        Owned(builder.CreateCaptureDynamicObject(static_cast<Builder::ConstParam*>(&param), false,
                                                 0)),
        Owned(builder.CreateCaptureDynamicObject(static_cast<Builder::String*>(&string), false, 0)),
        Owned(builder.CreateCaptureDynamicObject(static_cast<Builder::ConstString*>(&string), false,
                                                 0)),
        Owned(builder.CreateCaptureDynamicObject(static_cast<Builder::Curve*>(&curve), false, 0)),
        Owned(builder.CreateCaptureDynamicObject(static_cast<Builder::ConstCurve*>(&curve), false,
                                                 0)),
        Owned(builder.CreateCaptureDynamicObject(static_cast<Builder::Surface*>(&surface), false,
                                                 0)),
        Owned(builder.CreateCaptureDynamicObject(static_cast<Builder::ConstSurface*>(&surface),
                                                 false, 0)),
        Owned(builder.CreateCaptureDynamicObject(static_cast<Builder::CustomProperty*>(&property),
                                                 false, 0)),
        Owned(builder.CreateCaptureDynamicObject(
            static_cast<Builder::ConstCustomProperty*>(&property), false, 0)),
        Owned(builder.CreateCaptureDynamicObject(static_cast<DataModel::IObjectsGroup*>(&group),
                                                 false, 0)),
        Owned(builder.CreateCaptureDynamicObject(
            static_cast<DataModel::IConstObjectsGroup*>(&group), false, 0)),
        Owned(builder.CreateCaptureDynamicObject(
            static_cast<DataModel::Objects::IConstAction*>(&action), false, 0)),
    };
    // Writable and read-only wrappers alternate up to index 11. Since a writable object answers
    // both interfaces, the selection must prefer the writable kind, or element 0 would come out as
    // ConstParam. The null row shows that a missing object is accepted and counts as Object.
    const struct
    {
        const Runtime::IDynamicObject* object;
        ProxyKind kind;
        const char* typeName;
    } kCases[] = {
        // The writable objects also answer their read-only interfaces.
        {kOwned[0].get(), ProxyKind::Param, "Param"},
        {kOwned[1].get(), ProxyKind::ConstParam, "ConstParam"},
        {kOwned[2].get(), ProxyKind::String, "String"},
        {kOwned[3].get(), ProxyKind::ConstString, "ConstString"},
        {kOwned[4].get(), ProxyKind::Curve, "Curve"},
        {kOwned[5].get(), ProxyKind::ConstCurve, "ConstCurve"},
        {kOwned[6].get(), ProxyKind::Surface, "Surface"},
        {kOwned[7].get(), ProxyKind::ConstSurface, "ConstSurface"},
        {kOwned[8].get(), ProxyKind::Property, "Property"},
        {kOwned[9].get(), ProxyKind::ConstProperty, "ConstProperty"},
        {kOwned[10].get(), ProxyKind::Group, "Group"},
        {kOwned[11].get(), ProxyKind::ConstGroup, "ConstGroup"},
        {kOwned[12].get(), ProxyKind::Action, "Action"},
        {&collection, ProxyKind::Collection, "Collection"},
        {&eventObject, ProxyKind::Event, "Event"},
        {&unrelated, ProxyKind::Object, "Object"},
        {nullptr, ProxyKind::Object, "Object"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.typeName);
        const ProxyKind kind = GetProxyKind(c.object);
        EXPECT_EQ(kind, c.kind);
        EXPECT_STREQ(GetProxyTypeName(kind), c.typeName);
    }
    // Values that name no kind, one on each side of the range, get the fallback name instead of a
    // null or stray text. A kind added with the value 16 and a name of its own would need this
    // number raised.
    EXPECT_STREQ(GetProxyTypeName(static_cast<ProxyKind>(16)), "Object");
    EXPECT_STREQ(GetProxyTypeName(static_cast<ProxyKind>(-1)), "Object");
}

// A slot's address is worked out from the record size of the proxy's kind, so these sizes decide
// where the pointers to child proxies lie.
TEST(ProxyKindsTest, RecordSizesKeepMemberSlotsAligned)
{
    // Param and ConstParam serve as the reference for the writable and the read-only group; the
    // loops hold the other kinds of each group to the same size.
    const int writable = GetProxyRecordSize(ProxyKind::Param);
    const int readOnly = GetProxyRecordSize(ProxyKind::ConstParam);
    for (const ProxyKind kind : {ProxyKind::String, ProxyKind::Curve, ProxyKind::Surface,
                                 ProxyKind::Property})
        EXPECT_EQ(GetProxyRecordSize(kind), writable) << GetProxyTypeName(kind);
    for (const ProxyKind kind : {ProxyKind::ConstString, ProxyKind::ConstCurve,
                                 ProxyKind::ConstSurface, ProxyKind::ConstProperty})
        EXPECT_EQ(GetProxyRecordSize(kind), readOnly) << GetProxyTypeName(kind);
    EXPECT_GT(writable, readOnly);
    // The slots hold pointers and start right where the record ends, so a size that is no multiple
    // of 8 would misalign every one of them.
    EXPECT_EQ(writable % 8, 0);
    EXPECT_EQ(GetProxyRecordSize(static_cast<ProxyKind>(16)),
              GetProxyRecordSize(ProxyKind::Object));

    // Slots follow the record and start zeroed; a child proxy put there is found again.
    CASProxyPool* pool = new CASProxyPool(2);
    DataModel::Objects::CCaptureParam param;
    // The first argument is the number of member slots, so this proxy has slots 0 and 1.
    CASCaptureParamProxy* parent = pool->CreateProxy<CASCaptureParamProxy>(2, &param);
    CASProxyBase* child = pool->CreateProxy<CASProxyBase>(0);
    CASProxyBase** slot = CASProxyPool::GetMemberSlot(parent, 1);
    // Slot 0 lies directly behind the record and each slot takes 8 bytes, so slot 1 is found at
    // the record size plus 8. This expects 64-bit pointers.
    EXPECT_EQ(reinterpret_cast<char*>(slot) - reinterpret_cast<char*>(parent), writable + 8);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(slot) % 8, 0u);
    EXPECT_EQ(*CASProxyPool::GetMemberSlot(parent, 0), nullptr);
    EXPECT_EQ(*slot, nullptr);
    *slot = child;
    // Looks the slot up afresh, so the child is found by the address calculation and not through
    // the pointer kept above.
    EXPECT_EQ(*CASProxyPool::GetMemberSlot(parent, 1), child);
    // Only the parent and the child count; the parent's two slots are space, not proxies.
    EXPECT_EQ(pool->GetProxyCount(), 2);
    pool->Release();
}

// The return types of the implicit casts that the type of decl has.
std::set<std::string> CastsOf(AngelScript::asIScriptEngine* engine, const char* decl)
{
    // A set makes the comparison independent of the order of registration and merges overloads
    // that return the same type.
    std::set<std::string> casts;
    AngelScript::asITypeInfo* type = engine->GetTypeInfoByDecl(decl);
    // A type that was not registered must not look like one without casts: Mn::Object expects an
    // empty set, and an empty answer here would let it pass.
    if (type == nullptr)
        return {"<no type>"};
    for (AngelScript::asUINT i = 0; i < type->GetMethodCount(); ++i)
    {
        AngelScript::asIScriptFunction* method = type->GetMethodByIndex(i);
        // An implicit cast is an ordinary method with this reserved name, so it is recognised by
        // name and told apart by return type. The declaration is asked for with its namespace,
        // which is why the expected names begin with "Mn::".
        if (std::string(method->GetName()) == "opImplCast")
            casts.insert(engine->GetTypeDeclaration(method->GetReturnTypeId(), true));
    }
    return casts;
}

// The parameter chooses the binding: true for generic calls, false for native ones.
class ProxyRegistrationTest : public testing::TestWithParam<bool>
{
};

TEST_P(ProxyRegistrationTest, TypesGetTheCastsOfTheirChain)
{
    Testing::CProxyTestModel model(GetParam());
    ASSERT_TRUE(model.isReady) << model.script.Messages();
    // Confirms that the engine really uses the requested binding; otherwise both runs could test
    // the same one unnoticed.
    EXPECT_EQ(model.script.engine.UsesGenericCalls(), GetParam());
    AngelScript::asIScriptEngine* engine = model.script.engine.GetScriptEngine();

    using Casts = std::set<std::string>;
    // Each row names the whole chain above a type, not just the next step: three casts for Knob,
    // two for Param, one for ConstParam and none for Object at the top. The sets must match
    // exactly, so an extra cast fails as well as a missing one.
    const struct
    {
        const char* decl;
        Casts casts;
    } kCases[] = {
        {"Mn::Knob", {"Mn::Object@", "Mn::ConstParam@", "Mn::Param@"}},
        {"Mn::Param", {"Mn::Object@", "Mn::ConstParam@"}},
        {"Mn::ConstParam", {"Mn::Object@"}},
        {"Mn::String", {"Mn::Object@", "Mn::ConstString@"}},
        {"Mn::Curve", {"Mn::Object@", "Mn::ConstCurve@"}},
        {"Mn::Surface", {"Mn::Object@", "Mn::ConstSurface@"}},
        {"Mn::Property", {"Mn::Object@", "Mn::ConstProperty@"}},
        {"Mn::Object", {}},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(CastsOf(engine, c.decl), c.casts) << c.decl;
    // Registration has to leave the default namespace as the global one, or whatever is registered
    // next would land in "Mn".
    EXPECT_STREQ(engine->GetDefaultNamespace(), "");
    EXPECT_FALSE(model.script.HasMessage(Core::kMessageTypeError, "")) << model.script.Messages();

    // The script class works as a Param and converts to each type of its chain.
    model.knobObject.SetValue(2.0);
    // The knob starts at 2, and adding 1 gives the 3 that is read through the Param handle. The
    // two identity checks show that a cast hands out the same object under another type and makes
    // no new proxy.
    EXPECT_EQ(model.Run(R"(
        knob += 1;
        Mn::Param@ p = knob;
        Mn::ConstParam@ c = knob;
        Mn::Object@ o = knob;
        return "" + double(p) + "," + (c is p) + "," + (o is p);)"),
              "3,true,true")
        << model.script.Messages();
}

INSTANTIATE_TEST_SUITE_P(Bindings, ProxyRegistrationTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             // GoogleTest appends this to the test name, so it must be unique and
                             // made of letters, digits or underscores.
                             return info.param ? "Generic" : "Native";
                         });

TEST(ProxyRegistrationFailureTest, ANullEngineOrAFailedRegistrationAnswersFalse)
{
    using Register = bool (*)(AngelScript::asIScriptEngine*, const char*, const char*, bool);
    // The shared pointer type makes the compiler hold all these functions to one signature.
    const Register kFunctions[] = {
        RegisterObjectProxyType,      RegisterConstParamProxyType,
        RegisterParamProxyType,       RegisterConstStringProxyType,
        RegisterStringProxyType,      RegisterConstCurveProxyType,
        RegisterCurveProxyType,       RegisterConstSurfaceProxyType,
        RegisterSurfaceProxyType,     RegisterConstPropertyProxyType,
        RegisterPropertyProxyType,
    };
    // A function pointer carries no default arguments, so all four are passed here, while the
    // direct call further down leaves out the last.
    for (const Register function : kFunctions)
        EXPECT_FALSE(function(nullptr, nullptr, "Mn", false));

    Testing::CProxyTestModel model;
    ASSERT_TRUE(model.isReady) << model.script.Messages();
    // "Param" exists already: the type is refused, and the answer says so.
    const AngelScriptEngine::CASEngine::CLogScope logScope(model.script.engine, &model.script.log);
    // With a null type name the function falls back to "Param", the name that the model has
    // already registered in "Mn".
    EXPECT_FALSE(RegisterParamProxyType(model.script.engine.GetScriptEngine(), nullptr, "Mn"));
    EXPECT_TRUE(model.script.HasMessage(Core::kMessageTypeError, "registration failed"))
        << model.script.Messages();
    // The failing path has to restore the default namespace just as the successful one does.
    EXPECT_STREQ(model.script.engine.GetScriptEngine()->GetDefaultNamespace(), "");
}

} // namespace
} // namespace Mirren::AppEngineAngelScript
