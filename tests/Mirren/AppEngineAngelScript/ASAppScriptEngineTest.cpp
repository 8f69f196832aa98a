// The skin script engine: the tree of a skin's objects and the classes of its shapes, classes
// the skin names, getObjectById, and script commands with their "this".
#include "Mirren/AppEngineAngelScript/ASAppScriptEngine.h"

#include "Mirren/AngelScriptEngine/ASCommand.h"
#include "Mirren/AppEngine/SkinModelFactoryHooks.h"
#include "Mirren/AppEngineAngelScript/ASScriptObjectTree.h"
#include "Mirren/Core/MessageLog.h"
#include "tests/Mirren/AppEngineAngelScript/ASAppScriptEngineTestModel.h"

#include <angelscript/scripthandle.h>
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <utility>

namespace Mirren::AppEngineAngelScript
{
namespace
{

using Testing::CScriptEngineTestModel;
using Testing::TestObjectKind;

// Objects a and z are never added themselves: they arise as parents of the ids below them. Both
// hold params b and c, so they have one shape and must share one class, which is why the count of
// types with the generated prefix is 1 and not 2.
TEST(ASAppScriptEngineTest, SiblingObjectsMakeOneGeneratedClassSharedByEqualShapes)
{
    CScriptEngineTestModel model;
    ASSERT_TRUE(model.isReady);
    model.Add("a.b", TestObjectKind::Param);
    model.Add("a.c", TestObjectKind::Param);
    model.Add("z.b", TestObjectKind::Param);
    model.Add("z.c", TestObjectKind::Param);
    model.Build();

    EXPECT_EQ(model.CountTypes("_ObjectClass"), 1) << model.Messages();
    // Assigning to h without the @ writes through the handle to the param it refers to. So h =
    // 0.75 changes a.c, and the last read must show 0.75.
    EXPECT_EQ(model.Run("a.b = 0.25; z.c = 0.5; Mn::Param@ h = a.c; h = 0.75;"
                        " return '' + a.b + ' ' + z.c + ' ' + a.c;"),
              "0.25 0.5 0.75")
        << model.Messages();
    // An object with a generated class has no name a script could know beforehand, so its handle
    // must convert to the framework's Mn::Object.
    EXPECT_EQ(model.Run("Mn::Object@ o = a; return '' + (o !is null);"), "true");
}

// The word default is reserved in AngelScript, so a member of that name could not be written in a
// script. The proxy offers it as defaultValue instead, while the model keeps the id p.default.
TEST(ASAppScriptEngineTest, DefaultBecomesDefaultValueAndElementsSortAsText)
{
    CScriptEngineTestModel model;
    ASSERT_TRUE(model.isReady);
    // The child goes in before its parent, so the tree must accept either order. It also makes
    // params.front() the value of p.default, which the check after the script reads.
    Runtime::IDynamicObject* const value = model.Add("p.default", TestObjectKind::Param);
    model.Add("p", TestObjectKind::Param);
    model.Build();
    EXPECT_EQ(model.Run("p.defaultValue = 0.5; return '' + p.defaultValue;"), "0.5")
        << model.Messages();
    EXPECT_EQ(model.params.front().GetValue(), 0.5);
    static_cast<void>(value);

    // From here the tree is tested alone, without an engine: the nodes get a null object and no
    // assigned classes, since only names, order and paths matter.
    CScriptObjectNode root;
    const ScriptClassAssignments noClasses;
    for (const char* id : {"list[2].x", "list[10].x", "list[1]"})
        EXPECT_TRUE(AddScriptObject(root, id, nullptr, noClasses)) << id;
    const CScriptObjectNode& list = *root.namedChildren.at("list");
    std::string order;
    for (const auto& [name, child] : list.elementChildren)
        order += name;
    // Bytes compare: "0" sorts before "]".
    EXPECT_EQ(order, "[10][1][2]");
    // The path drops the index, so list[2].x and list[10].x both have the path list[].x. A class
    // assigned to list[] can therefore serve the elements whatever their number.
    EXPECT_EQ(list.elementChildren.at("[10]")->namedChildren.at("x")->path, "list[].x");
    // Malformed ids are refused: an empty id, an empty part between dots, a bracket left open,
    // text after a bracket without a dot, and a surplus closing bracket.
    for (const char* id : {"", "a..b", "list[2", "list[2]x", "x[]]"})
        EXPECT_FALSE(AddScriptObject(root, id, nullptr, noClasses)) << id;
}

// Assignments are made before the build, which reads them. The second one for the same id returns
// false and changes nothing, so a becomes a Pair and no type called Other is registered.
TEST(ASAppScriptEngineTest, ObjectClassIsKeptFromTheFirstAssignment)
{
    CScriptEngineTestModel model;
    ASSERT_TRUE(model.isReady);
    EXPECT_TRUE(model.engine.SetObjectClass("a", "Pair"));
    EXPECT_FALSE(model.engine.SetObjectClass("a", "Other"));
    model.Add("a.b", TestObjectKind::Param);
    model.Add("a.c", TestObjectKind::Param);
    model.Build();
    EXPECT_EQ(model.Run("Pair@ h = a; h.b = 1; return '' + a.b;"), "1") << model.Messages();
    EXPECT_EQ(model.CountTypes("Other"), 0);
}

// The name Foo goes to a, whose b is a Param. The shape of z has a String b, so z cannot take that
// name: the build reports the refused shape first and the registered one second.
TEST(ASAppScriptEngineTest, OneClassNameForTwoShapesWarnsAndKeepsTheGeneratedClass)
{
    CScriptEngineTestModel model;
    ASSERT_TRUE(model.isReady);
    EXPECT_TRUE(model.engine.SetObjectClass("a", "Foo"));
    EXPECT_TRUE(model.engine.SetObjectClass("z", "Foo"));
    model.Add("a.b", TestObjectKind::Param);
    model.Add("z.b", TestObjectKind::String);
    model.Build();
    EXPECT_TRUE(model.HasMessage(Core::kMessageTypeWarning,
                                 "z is incompatible with previous definition of Foo:\n"
                                 "Object{Mn::String b;}\nvs\nObject{Mn::Param b;}"))
        << model.Messages();
    // Losing the name costs z only the name: its members stay usable through its generated class.
    // A Foo handle accepts a but not z.
    EXPECT_EQ(model.Run("Foo@ f = a; z.b = 'x'; string s = z.b; return s + (f !is null);"), "xtrue")
        << model.Messages();
    EXPECT_EQ(model.Run("Foo@ f = z; return '';"), "<failed>");
}

// A class the skin names, of every kind whose proxy has operations, registers in the global
// namespace, and scripts use its members and its casts to the framework's types.
TEST(ASAppScriptEngineTest, SkinNamedClassesOfEveryKindWork)
{
    // Each expected text is the value read through the const handle, followed by the untouched
    // v.sub, which prints 0. For the curve, the constant 1.5 and that 0 join to "1.50"; for the
    // string, "ab" appended to itself and the 0 give "abab0". The property has no value to print,
    // so its handle check supplies "true".
    const struct
    {
        TestObjectKind kind;
        const char* className;
        const char* code;
        const char* expected;
    } kCases[] = {
        {TestObjectKind::Param, "Knob",
         "Knob@ k = v; k = 0.5; Mn::ConstParam@ c = k; return '' + c + k.sub;", "0.50"},
        {TestObjectKind::String, "Label",
         "Label@ k = v; k = 'ab'; Mn::ConstString@ c = k; k += c; string s = k;"
         " return s + k.sub;", "abab0"},
        {TestObjectKind::Curve, "Shape",
         "Shape@ k = v; Mn::ConstCurve@ c = k; k = c; return '' + c(0) + k.sub;", "1.50"},
        {TestObjectKind::Surface, "Field",
         "Field@ k = v; Mn::ConstSurface@ c = k; k = c; return '' + c(0, 0) + k.sub;", "2.50"},
        {TestObjectKind::Property, "Store",
         "Store@ k = v; Mn::ConstProperty@ c = k; Mn::Object@ o = k; return '' + (o !is null)"
         " + k.sub;",
         "true0"},
    };
    // Each case puts its object under the same id v, so each needs a model and engine of its own.
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.className);
        CScriptEngineTestModel model;
        ASSERT_TRUE(model.isReady);
        EXPECT_TRUE(model.engine.SetObjectClass("v", c.className));
        model.Add("v", c.kind);
        // The member below v makes it a value and a parent at once, so the named class must carry
        // both the operations of its kind and the member sub.
        model.Add("v.sub", TestObjectKind::Param);
        model.Build();
        EXPECT_TRUE(model.engine.CompileScripts(&model.log)) << model.Messages();
        EXPECT_EQ(model.Run(c.code), c.expected) << model.Messages();
        EXPECT_EQ(model.log.GetCount(Core::kMessageTypeError), 0u) << model.Messages();
    }
}

// An action needs a command to run. The script only has to be able to call the action, so this one
// does nothing.
struct CIdleActionCommand : public Core::ICommand
{
    void Execute() override {}
};

// The structural kinds: a group, an action and an event with a member each, and a collection
// whose class and element class the skin names.
TEST(ASAppScriptEngineTest, SkinNamedClassesOfStructuralKindsWork)
{
    CScriptEngineTestModel model;
    ASSERT_TRUE(model.isReady);
    CIdleActionCommand command;
    // The path list[] names the class of the elements, separately from list, which names the class
    // of the collection itself.
    for (const auto& [path, className] :
         {std::pair{"g", "Bank"}, {"act", "Go"}, {"ev", "Signal"}, {"list", "Rows"},
          {"list[]", "Row"}})
        EXPECT_TRUE(model.engine.SetObjectClass(path, className)) << path;
    model.AddGroup("g", true);
    model.Add("g.sub", TestObjectKind::Param);
    model.AddAction("act", &command);
    model.Add("act.sub", TestObjectKind::Param);
    model.AddEvent("ev");
    model.Add("ev.sub", TestObjectKind::Param);
    Testing::CTestCollection list(model, "list");
    // The collection is registered and filled before the build, so list[0].x is already in the
    // dictionary when the element class Row is made from it.
    list.Register();
    list.SetCount(1);
    model.Build();
    EXPECT_TRUE(model.engine.CompileScripts(&model.log)) << model.Messages();
    // The three sub params print "000", the three converted handles "truetruetrue", and list[0].x
    // reads back the 0.5 written through the Row handle.
    EXPECT_EQ(model.Run("Bank@ b = g; Mn::ConstGroup@ c = b; Go@ a = act; a(); Mn::Action@ x = a;"
                        " Signal@ s = ev; Mn::Event@ e = s; Row@ r = list[0]; r.x = 0.5;"
                        " return '' + b.sub + a.sub + s.sub + (c !is null) + (x !is null)"
                        " + (e !is null) + list[0].x;"),
              "000truetruetrue0.5")
        << model.Messages();
    EXPECT_EQ(model.log.GetCount(Core::kMessageTypeError), 0u) << model.Messages();
    // The collection goes before the model: its proxy stops listening first.
    model.engine.Disconnect();
}

// Ids are looked up by their script names: p.defaultValue is found and p.default is not. The
// parent a is found though only a.b was added, while a member of a collection element is not found
// by id.
TEST(ASAppScriptEngineTest, GetObjectByIdFindsGlobalsAndMembersOnly)
{
    CScriptEngineTestModel model;
    ASSERT_TRUE(model.isReady);
    model.Add("a.b", TestObjectKind::Param);
    model.Add("p", TestObjectKind::Param);
    model.Add("p.default", TestObjectKind::Param);
    model.Add("list", TestObjectKind::Plain);
    model.Add("list[0].x", TestObjectKind::Param);
    model.Build();
    const struct
    {
        const char* id;
        bool isFound;
    } kCases[] = {
        {"a", true},          {"a.b", true},      {"p.defaultValue", true}, {"list", true},
        {"p.default", false}, {"list[0].x", false}, {"nothing", false},     {"a.nothing", false},
        {"", false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.id);
        // The C++ call and the script function getObjectById must agree on every id, so both are
        // asked.
        AngelScript::CScriptHandle handle = model.engine.GetObjectById(c.id);
        EXPECT_EQ(handle.GetRef() != nullptr, c.isFound);
        EXPECT_EQ(model.Run(std::string("ref@ r = getObjectById('") + c.id
                            + "'); return '' + (r !is null);"),
                  c.isFound ? "true" : "false")
            << model.Messages();
    }
    EXPECT_EQ(model.Run("Mn::Param@ b = cast<Mn::Param>(getObjectById('a.b')); b = 0.5;"
                        " return '' + a.b;"),
              "0.5");

    // An engine that was neither initialized nor built answers with an empty handle.
    CASAppScriptEngine cleared;
    EXPECT_EQ(cleared.GetObjectById("a").GetRef(), nullptr);
}

TEST(ASAppScriptEngineTest, ThisIsReplacedAsAWholeWordOnly)
{
    // A letter, digit or underscore on either side makes "this" part of a longer word, which stays
    // as it is. Other neighbours, such as a dot, bracket or operator, end the word. The text is
    // not parsed, so in "this.this" both are replaced.
    const struct
    {
        const char* code;
        const char* expected;
    } kCases[] = {
        {"this.value = 1;", "gain.value = 1;"},
        {"thisValue = my_this;", "thisValue = my_this;"},
        {"this", "gain"},
        {"x=this", "x=gain"},
        {"(this)+this[0];", "(gain)+gain[0];"},
        {"this1 _this this_ athis", "this1 _this this_ athis"},
        {"this.this", "gain.gain"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(ReplaceScriptThis(c.code, "gain"), c.expected) << c.code;
}

TEST(ASAppScriptEngineTest, CommandsCompileLaterWithoutRebuildingAndSurviveDisconnect)
{
    CScriptEngineTestModel model;
    ASSERT_TRUE(model.isReady);
    model.Add("gain", TestObjectKind::Param);
    ASSERT_TRUE(model.engine.LoadScript("skin.xml#1", "int counter = 0;", &model.log, 0));
    model.Build();
    // Creating a command does not compile it; CompileScripts does that later. The "this" in its
    // text stands for the id gain passed beside it.
    const std::unique_ptr<Core::ICommand> first(
        model.engine.CreateScriptCommand("this = 0.25; counter++;", "gain", "skin.xml", 3));
    ASSERT_TRUE(model.engine.CompileScripts(&model.log)) << model.Messages();
    first->Execute();
    EXPECT_EQ(model.params.front().GetValue(), 0.25);

    // A later command reaches the same module: the counter keeps its value.
    const std::unique_ptr<Core::ICommand> second(
        model.engine.CreateScriptCommand("this = counter / 10.0;", "gain", "skin.xml", 5));
    ASSERT_TRUE(model.engine.CompileScripts(&model.log)) << model.Messages();
    second->Execute();
    // The first command ran once and left counter at 1, so 1 / 10.0 gives 0.1. Had the second
    // compile rebuilt the module, counter would be 0 again and so would gain.
    EXPECT_EQ(model.params.front().GetValue(), 0.1);

    const std::unique_ptr<Core::ICommand> broken(
        model.engine.CreateScriptCommand("nothing = 1;", "", "skin.xml", 7));
    EXPECT_FALSE(model.engine.CompileScripts(&model.log));
    EXPECT_TRUE(model.HasMessage(Core::kMessageTypeError, "skin.xml")) << model.Messages();

    // This command is still uncompiled when the engine disconnects, so it is left without a
    // script.
    const std::unique_ptr<Core::ICommand> pending(
        model.engine.CreateScriptCommand("this = 1;", "gain", "skin.xml", 9));
    model.engine.Disconnect();
    EXPECT_EQ(dynamic_cast<AngelScriptEngine::CASCommand&>(*pending).GetScript(), nullptr);
    // A command handed out runs on; its proxy is dead, which the script reports, not the model.
    first->Execute();
    // A live proxy would have let the first command set gain back to 0.25; 0.1 shows that the
    // write did not reach the param.
    EXPECT_EQ(model.params.front().GetValue(), 0.1);
    EXPECT_EQ(model.engine.GetObjects(), nullptr);
    // Scripts still run after the disconnect and the proxy is still found by id, so a handle that
    // is not null does not prove that its object is still attached.
    EXPECT_EQ(model.Run("ref@ r = getObjectById('gain'); return '' + (r !is null);"), "true");
}

// A skin's model is built twice: once its MODEL is read and again once its user interface is.
// The second build keeps the globals of the first, which the scripts compiled in between hold,
// adds the objects that are new (a named class of the first build serves a new object of its
// shape), and leaves an object new below an earlier global out of reach, with a warning: its
// class is registered already, and its proxy's members stay in their order.
TEST(ASAppScriptEngineTest, ASecondBuildKeepsTheFirstGlobalsAndAddsTheNewOnes)
{
    CScriptEngineTestModel model;
    ASSERT_TRUE(model.isReady);
    EXPECT_TRUE(model.engine.SetObjectClass("pair", "Pair"));
    model.Add("gain", TestObjectKind::Param);
    model.Add("pair.a", TestObjectKind::Param);
    model.Add("pair.c", TestObjectKind::Param);
    // The function setGain is compiled between the two builds and holds the global gain of the
    // first. The later command calls it to show that this global still reaches the model.
    ASSERT_TRUE(model.engine.LoadScript("skin.xml#1", "void setGain(double v) { gain = v; }",
                                        &model.log, 0));
    model.Build();
    ASSERT_TRUE(model.engine.CompileScripts(&model.log)) << model.Messages();

    model.Add("view.shade", TestObjectKind::Param);
    // Between a and c: in the proxy of pair it would take the place of c.
    model.Add("pair.b", TestObjectKind::Param);
    EXPECT_TRUE(model.engine.SetObjectClass("twin", "Pair"));
    model.Add("twin.a", TestObjectKind::Param);
    model.Add("twin.c", TestObjectKind::Param);
    model.Build();
    const std::unique_ptr<Core::ICommand> command(model.engine.CreateScriptCommand(
        "setGain(0.5); view.shade = 0.25; pair.c = 0.75; Pair@ t = twin; t.a = 1;", "",
        "skin.xml", 3));
    ASSERT_TRUE(model.engine.CompileScripts(&model.log)) << model.Messages();
    command->Execute();
    // An empty text is found in every message, so this rules out errors of any wording.
    EXPECT_FALSE(model.HasMessage(Core::kMessageTypeError, "")) << model.Messages();
    EXPECT_TRUE(model.HasMessage(Core::kMessageTypeWarning, "pair.b: out of the scripts' reach"))
        << model.Messages();
    // The values stand in the order the params were added: gain, pair.a, pair.c, view.shade,
    // pair.b, twin.a, twin.c. The 0.75 must be third, at pair.c; had pair.b taken its place in the
    // proxy, it would be fifth.
    const double kExpected[] = {0.5, 0.0, 0.75, 0.25, 0.0, 1.0, 0.0};
    ASSERT_EQ(model.params.size(), std::size(kExpected));
    for (std::size_t index = 0; index < std::size(kExpected); ++index)
        EXPECT_NEAR(model.params[index].GetValue(), kExpected[index], 1e-12) << index;
    EXPECT_EQ(model.Run("return '' + (getObjectById('pair.b') is null);"), "true");
}

// The test installs no factory itself, so the one the model factory uses by default must already
// be the AngelScript one. The first argument switches JIT off, and the engine made must report
// that it is not running.
TEST(ASAppScriptEngineTest, FactoryIsTheModelFactorysAndHonoursItsSettings)
{
    AppEngine::IAppScriptEngineFactory* const factory = AppEngine::GetAppScriptEngineFactory();
    ASSERT_NE(dynamic_cast<CASAppScriptEngineFactory*>(factory), nullptr);
    const std::unique_ptr<AppEngine::IAppScriptEngine> engine(
        factory->CreateScriptEngine(false, false));
    ASSERT_NE(engine, nullptr);
    auto& skinEngine = dynamic_cast<CASAppScriptEngine&>(*engine);
    EXPECT_FALSE(skinEngine.GetEngine().IsJitRunning());
}

} // namespace
} // namespace Mirren::AppEngineAngelScript
