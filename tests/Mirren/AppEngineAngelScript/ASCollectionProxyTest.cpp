// Skin collections in scripts: element access and its two errors, and the element trees kept in
// step with the collection's count: kept, built, detached, once per outermost change.
#include "Mirren/AppEngineAngelScript/ASCollectionProxy.h"

#include "tests/Mirren/AppEngineAngelScript/ASAppScriptEngineTestModel.h"

#include <angelscript/scripthandle.h>
#include <gtest/gtest.h>


namespace Mirren::AppEngineAngelScript
{
namespace
{

using Testing::CScriptEngineTestModel;
using Testing::CTestCollection;

// Runs scripts against two collections registered with a real script engine and checks what
// indexing them returns or raises. Build registers the collections and a script global, then
// compiles. After that each test resizes a collection from C++ through SetCount and runs further
// scripts to see which elements answer. Run gives the script's returned string, or "<failed>" when
// the script raises, so most checks compare text.
class ASCollectionProxyTest : public testing::Test
{
protected:
    // A collection "list" of count elements and a second one, "other", of one element.
    void Build(int count)
    {
        ASSERT_TRUE(model.isReady);
        AddCollection("list", list, count);
        AddCollection("other", other, 1);
        // A script global that holds an element's handle across changes.
        ASSERT_TRUE(model.engine.LoadScript("held", "Mn::Param@ held;", &model.log, 0));
        model.Build();
        ASSERT_TRUE(model.engine.CompileScripts(&model.log)) << model.Messages();
    }

    void AddCollection(const std::string& id, std::unique_ptr<CTestCollection>& collection,
                       int count)
    {
        collection = std::make_unique<CTestCollection>(model, id);
        collection->Register();
        collection->SetCount(count);
    }

    // Sets element index of list to value through the script.
    std::string Write(int index, double value)
    {
        // The value is read back through the script too: Write(2, 0.5) assigns 0.500000 to
        // list[2].x and returns "0.5".
        return model.Run("list[" + std::to_string(index) + "].x = " + std::to_string(value)
                         + "; return '' + list[" + std::to_string(index) + "].x;");
    }

    // Members are destroyed in reverse order, so model goes first and the collections outlive it.
    std::unique_ptr<CTestCollection> list;
    std::unique_ptr<CTestCollection> other;
    CScriptEngineTestModel model;
};

TEST_F(ASCollectionProxyTest, IndexOutOfBoundsAndUninitializedElements)
{
    Build(3);
    EXPECT_EQ(Write(2, 0.5), "0.5") << model.Messages();
    // Index 3 equals the count, the first index past the end.
    EXPECT_EQ(model.Run("list[3].x = 1; return '';"), "<failed>");
    EXPECT_TRUE(model.HasMessage(Core::kMessageTypeError, "Index out of bounds"))
        << model.Messages();

    // Grown by hand without the engine: the new element's tree is not built.
    model.log.Clear();
    auto* const proxy = static_cast<CASCollectionProxy*>(
        model.engine.GetObjectById("list").GetRef());
    ASSERT_NE(proxy, nullptr);
    // Index 3 now passes the bounds check but has no tree behind it, which brings out the second
    // error instead of the first.
    proxy->SetElementCount(4);
    EXPECT_EQ(model.Run("list[3].x = 1; return '';"), "<failed>");
    EXPECT_TRUE(model.HasMessage(Core::kMessageTypeError, "Uninitialized element at Index"))
        << model.Messages();
}

TEST_F(ASCollectionProxyTest, GrowingKeepsTheHandlesOfElementsAndBuildsNewOnes)
{
    Build(2);
    ASSERT_EQ(model.Run("return '' + list[0].x;"), "0") << model.Messages();
    const std::unique_ptr<Core::ICommand> grab(
        model.engine.CreateScriptCommand("@held = list[1].x;", "", "held", 0));
    // The command's script was added after Build compiled, so it needs its own compile before
    // Execute.
    ASSERT_TRUE(model.engine.CompileScripts(&model.log)) << model.Messages();
    grab->Execute();

    list->SetCount(3);
    // Writing through held and reading through list[1] gives "0.25", and the identity check gives
    // "true". Had growth rebuilt element 1, the old handle would no longer be the same object.
    EXPECT_EQ(model.Run("held = 0.25; return '' + list[1].x + (held is list[1].x);"),
              "0.25true")
        << model.Messages();
    EXPECT_EQ(Write(2, 0.75), "0.75") << model.Messages();
    EXPECT_DOUBLE_EQ(model.params.back().GetValue(), 0.75);
}

TEST_F(ASCollectionProxyTest, ShrinkingDetachesTheElementsThatGoAtOnce)
{
    Build(5);
    const std::unique_ptr<Core::ICommand> grab(
        model.engine.CreateScriptCommand("@held = list[4].x;", "", "held", 0));
    ASSERT_TRUE(model.engine.CompileScripts(&model.log)) << model.Messages();
    grab->Execute();

    // Starts false, so the test also fails if SetCount never runs the callback.
    bool isDeadDuringChange = false;
    list->SetCount(2, [&] {
        isDeadDuringChange = model.Run("held = 1; return '';") == "<failed>";
    });
    EXPECT_TRUE(isDeadDuringChange);
    // Going from 5 to 2 leaves indices 0 and 1, so 2 is the first one gone and 1 the last that
    // must still work.
    EXPECT_EQ(model.Run("list[2].x = 1; return '';"), "<failed>");
    EXPECT_EQ(Write(1, 0.5), "0.5") << model.Messages();
}

TEST_F(ASCollectionProxyTest, NestedChangesResynchroniseOnceAtTheOutermostEnd)
{
    Build(1);
    // Starts true, so a callback that never runs cannot pass as an unbuilt element.
    bool isOtherBuiltInside = true;
    list->SetCount(2, [&] {
        // This inner change ends while list's is still open, so other[1] has no tree until the
        // outer SetCount returns.
        other->SetCount(2);
        isOtherBuiltInside = model.Run("other[1].x = 1; return '';") != "<failed>";
    });
    EXPECT_FALSE(isOtherBuiltInside);
    EXPECT_EQ(model.Run("other[1].x = 0.5; list[1].x = 0.25;"
                        " return '' + other[1].x + list[1].x;"),
              "0.50.25")
        << model.Messages();
}

} // namespace
} // namespace Mirren::AppEngineAngelScript
