// Groups of model objects in scripts: members by alias, the aliases, adding and removing members,
// and the content copied between groups and through script dictionaries.
#include "Mirren/AppEngineAngelScript/ASGroupProxies.h"

#include "tests/Mirren/AppEngineAngelScript/ASAppScriptEngineTestModel.h"

#include <gtest/gtest.h>

namespace Mirren::AppEngineAngelScript
{
namespace
{

using Testing::CScriptEngineTestModel;
using Testing::TestObjectKind;

// Exercises script access to groups whose members are reached by an alias instead of the object's
// own id. SetUp makes two params and four groups, then builds the model and compiles, and each
// test runs scripts on that set. Results are checked both in the script's returned text and in the
// C++ groups and params, which shows that a script's change reaches the model.
class ASGroupProxyTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(model.isReady);
        // The order of the Add calls matters: tests address gain as params[0] and pan as
        // params[1], and the group "empty" as groups[2].
        model.Add("gain", TestObjectKind::Param);
        model.Add("pan", TestObjectKind::Param);
        mix = &model.AddGroup("mix", true);
        ASSERT_TRUE(mix->AddObject("g", model.objects.GetObject("gain")));
        ASSERT_TRUE(mix->AddObject("p", model.objects.GetObject("pan")));
        copy = &model.AddGroup("copy", true);
        ASSERT_TRUE(copy->AddObject("g", model.objects.GetObject("pan")));
        model.AddGroup("empty", true);
        // The false leaves this group without a serializer, the case tested by assigning to it and
        // saving it.
        model.AddGroup("bare", false);
        model.Build();
        ASSERT_TRUE(model.engine.CompileScripts(&model.log)) << model.Messages();
    }

    CScriptEngineTestModel model;
    DataModel::CObjectsGroup* mix = nullptr;
    DataModel::CObjectsGroup* copy = nullptr;
};

TEST_F(ASGroupProxyTest, MembersByAliasAndKeysInTheGroupsOrder)
{
    // Indexing yields a generic reference, so the script casts it before assigning. Reading gain
    // afterwards shows that the alias leads to the same param, not to a copy.
    EXPECT_EQ(model.Run("Mn::Param@ g = cast<Mn::Param>(mix['g']); g = 0.5; return '' + gain;"),
              "0.5")
        << model.Messages();
    // An unknown or empty alias gives a null handle and raises nothing.
    EXPECT_EQ(model.Run("ref@ r = mix['nothing']; ref@ e = mix['']; return '' + (r is null)"
                        " + (e is null);"),
              "truetrue");
    // The expected text comes from the group's own iterator, so the test checks that both orders
    // agree without fixing one.
    std::string expected;
    const std::unique_ptr<Containers::IConstValueIterator<const char*>> names(
        mix->GetObjects().CreateNamesIterator());
    for (; !names->IsDone(); names->Next())
        expected += std::string(names->GetCurrent()) + ",";
    EXPECT_EQ(model.Run("array<string>@ k = mix.getKeys(); string s;"
                        " for (uint i = 0; i < k.length(); i++) s += k[i] + ','; return s;"),
              expected);
    EXPECT_EQ(model.Run("return '' + empty.getKeys().length();"), "0");
}

TEST_F(ASGroupProxyTest, AddAndRemoveMembers)
{
    // An empty alias falls back to the object's id, so gain is stored as "gain". An unknown or
    // empty object id adds nothing and returns false.
    EXPECT_EQ(model.Run("return '' + empty.add('gain', '') + empty.add('pan', 'x')"
                        " + empty.add('nothing', 'y') + empty.add('', 'z');"),
              "truetruefalsefalse");
    EXPECT_EQ(model.groups[2].GetObjects().GetObject("gain"), model.objects.GetObject("gain"));
    EXPECT_EQ(model.groups[2].GetObjects().GetObject("x"), model.objects.GetObject("pan"));
    EXPECT_EQ(model.groups[2].GetObjects().GetObject("y"), nullptr);
    // Removing an empty alias does nothing, so of "gain" and "x" one key remains.
    EXPECT_EQ(model.Run("empty.remove('x'); empty.remove('');"
                        " return '' + empty.getKeys().length();"),
              "1");
}

TEST_F(ASGroupProxyTest, ContentCopiesAndRoundTripsThroughADictionary)
{
    model.params[0].SetValue(0.25);
    model.params[1].SetValue(0.75);
    // copy holds pan under "g": mix's "g" (gain) is written into it.
    EXPECT_EQ(model.Run("copy = mix; return '' + pan;"), "0.25") << model.Messages();

    model.params[0].SetValue(0.5);
    // gain is saved as 0.5, zeroed, then restored. LoadFrom has to run before gain is read in the
    // same expression for the text to end in 0.5.
    EXPECT_EQ(model.Run("dictionary d; bool saved = mix.SaveTo(d); gain = 0.0;"
                        " return '' + saved + mix.LoadFrom(d) + gain;"),
              "truetrue0.5")
        << model.Messages();
}

TEST_F(ASGroupProxyTest, AGroupWithoutSerializerRaisesOnAssignment)
{
    EXPECT_EQ(model.Run("bare = mix; return '';"), "<failed>");
    EXPECT_TRUE(model.HasMessage(Core::kMessageTypeError, "Dead object access"))
        << model.Messages();
    // Unlike assignment, saving and loading report the missing serializer by returning false, and
    // the script runs on.
    EXPECT_EQ(model.Run("dictionary d; return '' + bare.SaveTo(d) + bare.LoadFrom(d);"),
              "falsefalse");
}

TEST_F(ASGroupProxyTest, DetachedGroupsAnswerNothing)
{
    model.engine.Disconnect();
    // On a detached group even a valid alias raises, where an unknown alias on a live group gives
    // null.
    EXPECT_EQ(model.Run("ref@ r = mix['g']; return '';"), "<failed>");
    EXPECT_EQ(model.Run("mix.add('gain', 'x'); return '';"), "<failed>");
    // The C++ group is still there after Disconnect, so it can show that the failed add left it
    // unchanged.
    EXPECT_EQ(mix->GetObjects().GetObject("x"), nullptr);
}

} // namespace
} // namespace Mirren::AppEngineAngelScript
