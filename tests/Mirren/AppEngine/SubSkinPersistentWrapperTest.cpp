// The persistent sub-skin value "<id>.persistent_data" of a TAVML_WIDGET with persistent="true",
// in an enclosing skin loaded in a skin widget of the headless desktop: the value follows the
// shown source and the sub-skin's own model, setting a value reloads the source with its values
// (or only applies the values when that source is shown already), and the enclosing skin's
// state brings back the sub-skin that was selected, with its values.
#include "Mirren/AppEngine/SubSkinPersistentWrapper.h"

#include "tests/Mirren/AppEngine/SubSkinTestSupport.h"

#include "Mirren/AppEngine/ModelState.h"
#include "Mirren/DataModel/EmptyDynamicPropertyValue.h"
#include "Mirren/Serialization/XmlDataObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Mirren::AppEngine
{
namespace SubSkinPersistentWrapperTestDetail
{

class CSubSkinValueChanges final : public Core::ICommand
{
public:
    void Execute() override { ++runs; }
    int runs = 0;
};

double SavedGainOf(const DataModel::Objects::IDynamicPropertyValue& value)
{
    const CSubSkinPersistentData* const data = CSubSkinPersistentData::FromPropertyValue(value);
    if (data == nullptr)
        return -1.0;
    for (const auto& entry : data->GetModelState().GetParams())
        if (std::string(entry.GetName()) == "gain")
            return entry.GetValue();
    return -1.0;
}

CSubSkinPersistentData MakeSavedSubSkin(std::int32_t index, const std::string& text, double gain)
{
    CSubSkinPersistentData data;
    data.SetSourceIndex(index);
    data.SetSourceText(text.c_str());
    data.GetModelState().GetParams().emplace_back("gain", gain);
    return data;
}

} // namespace SubSkinPersistentWrapperTestDetail

using namespace SubSkinPersistentWrapperTestDetail;

class SubSkinPersistentWrapperTest : public Testing::SubSkinTestBase
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(folder.empty());
        defaultPath = Write("default.xml", Testing::GainSubSkin("default", 0.5));
        Write("eq.xml", Testing::GainSubSkin("eq", 0.5));
        Write("comp.xml", Testing::GainSubSkin("comp", 0.5));
        ASSERT_TRUE(LoadEnclosing("<SKIN width='300' height='200' show_messages='false'>"
                                  "<TAVML_WIDGET id='sub' src='" +
                                  defaultPath + "' persistent='true'/></SKIN>"));
        wrapper = Find<ISkinModel::Property>("sub.persistent_data");
        ASSERT_NE(wrapper, nullptr);
        ASSERT_NE(SubSkin(), nullptr);
        ASSERT_TRUE(SubSkin()->IsLoaded());
        wrapper->GetValueChangedEvent().AddListener(changes);
    }
    void TearDown() override
    {
        if (wrapper != nullptr)
            wrapper->GetValueChangedEvent().RemoveListener(changes);
    }

    [[nodiscard]] Param* Gain() { return FindIn<Param>(*SubSkin(), "gain"); }
    [[nodiscard]] const CSubSkinPersistentData* Data()
    {
        return CSubSkinPersistentData::FromPropertyValue(wrapper->GetValue());
    }

    std::string defaultPath;
    ISkinModel::Property* wrapper = nullptr;
    CSubSkinValueChanges changes;
};

TEST_F(SubSkinPersistentWrapperTest, TheValueIsTheShownSourceWithTheModelValuesAndIsPersistent)
{
    EXPECT_NE(Model().GetPersistentObjects().GetObject("sub.persistent_data"), nullptr);
    Gain()->SetValue(0.75);
    ASSERT_NE(Data(), nullptr);
    EXPECT_EQ(Data()->GetSourceIndex(), 0);
    EXPECT_STREQ(Data()->GetSourceText(), defaultPath.c_str());
    EXPECT_EQ(SavedGainOf(wrapper->GetValue()), 0.75);

    const int before = changes.runs;
    SubSkin()->SetInlineSource(Testing::GainSubSkin("inline").c_str());
    // The file, the markup, and the sub-skin that is no longer loaded.
    EXPECT_EQ(changes.runs - before, 3);
    RunPosted();
    EXPECT_EQ(Data()->GetSourceIndex(), 1);
    Serialization::CXmlDataObject record("value");
    ASSERT_TRUE(wrapper->GetValue().Serialize(record));
    char* type = nullptr;
    ASSERT_TRUE(record.ReadString("srcType", type));
    const std::unique_ptr<char[]> ownedType(type);
    EXPECT_STREQ(type, "string");
}

TEST_F(SubSkinPersistentWrapperTest, AChangeOfTheSubSkinsModelIsReadFreshAfterwards)
{
    (void)wrapper->GetValue();
    for (const double gain : {0.75, 0.25})
    {
        const int before = changes.runs;
        Gain()->SetValue(gain);
        EXPECT_EQ(changes.runs, before + 1);
        EXPECT_EQ(SavedGainOf(wrapper->GetValue()), gain);
        EXPECT_EQ(SavedGainOf(wrapper->GetValue()), gain);
    }
}

TEST_F(SubSkinPersistentWrapperTest, ChangesMadeWhileApplyingDoNotMarkTheValueDirty)
{
    // An entry the sub-skin's model lacks stays in the value until the model is saved again.
    CSubSkinPersistentData saved = MakeSavedSubSkin(0, defaultPath, 0.25);
    saved.GetModelState().GetParams().emplace_back("kept", 0.5);
    wrapper->SetValue(saved);
    EXPECT_EQ(Gain()->GetValue(), 0.25);
    const auto hasKept = [&]
    {
        for (const auto& entry : Data()->GetModelState().GetParams())
            if (std::string(entry.GetName()) == "kept")
                return true;
        return false;
    };
    EXPECT_TRUE(hasKept()) << "the applied values are the value";
    Gain()->SetValue(0.125);
    EXPECT_FALSE(hasKept()) << "saved again after a later change";
    EXPECT_EQ(SavedGainOf(wrapper->GetValue()), 0.125);
}

TEST_F(SubSkinPersistentWrapperTest, TheShownSourceLoadedTakesOnlyTheValues)
{
    Param* const gain = Gain();
    // Another form of the shown path is the same source.
    wrapper->SetValue(MakeSavedSubSkin(0, folder + "/x/../default.xml", 0.25));
    RunPosted();
    EXPECT_EQ(Gain(), gain) << "not reloaded";
    EXPECT_EQ(Gain()->GetValue(), 0.25);
    EXPECT_EQ(SavedGainOf(wrapper->GetValue()), 0.25);
    Gain()->SetValue(0.125);
    EXPECT_EQ(SavedGainOf(wrapper->GetValue()), 0.125);
}

TEST_F(SubSkinPersistentWrapperTest, RestoringInlineMarkupReloadsTheMarkupWithItsValues)
{
    wrapper->SetValue(MakeSavedSubSkin(1, Testing::GainSubSkin("inline"), 0.25));
    EXPECT_STREQ(SubSkin()->GetName(), "default") << "the reload is posted";
    RunPosted();
    EXPECT_STREQ(SubSkin()->GetName(), "inline");
    EXPECT_EQ(SubSkin()->GetSourceIndex(), 1);
    EXPECT_EQ(Gain()->GetValue(), 0.25);
}

TEST_F(SubSkinPersistentWrapperTest, AValueOfAnotherKindBringsBackTheDefaultSourceWithoutValues)
{
    SubSkin()->SetSourceFile("eq.xml");
    RunPosted();
    Gain()->SetValue(0.75);
    wrapper->SetValue(DataModel::Objects::CEmptyDynamicPropertyValue());
    RunPosted();
    EXPECT_STREQ(SubSkin()->GetName(), "default");
    EXPECT_EQ(Gain()->GetValue(), 0.5) << "the skin's default, no values kept";
    EXPECT_EQ(Data()->GetSourceIndex(), 0);
    EXPECT_STREQ(Data()->GetSourceText(), defaultPath.c_str());
}

TEST_F(SubSkinPersistentWrapperTest, TheEnclosingSkinsStateBringsBackTheSubSkinItWasSavedWith)
{
    SubSkin()->SetSourceFile((folder + "/eq.xml").c_str());
    RunPosted();
    ASSERT_STREQ(SubSkin()->GetName(), "eq");
    Gain()->SetValue(0.25);
    Serialization::CXmlDataObject preset("preset");
    ASSERT_TRUE(widget.Serialize(preset));

    SubSkin()->SetSourceFile((folder + "/comp.xml").c_str());
    RunPosted();
    ASSERT_STREQ(SubSkin()->GetName(), "comp");
    Gain()->SetValue(0.875);

    ASSERT_TRUE(widget.DeSerialize(preset));
    RunPosted();
    EXPECT_STREQ(SubSkin()->GetName(), "eq");
    EXPECT_EQ(Gain()->GetValue(), 0.25);
    EXPECT_EQ(SavedGainOf(wrapper->GetValue()), 0.25);
}

class SubSkinPersistentFirstLoadTest : public Testing::SubSkinTestBase
{
};

// The first load of an enclosing skin, shown or not, has no state kept yet: its end leaves a
// persistent sub-skin given as markup as its element made it, instead of resetting it to the
// element's file, which it has none of.
TEST_F(SubSkinPersistentFirstLoadTest, TheFirstLoadLeavesAPersistentSubSkinAsItsElementMadeIt)
{
    for (const bool isShown : {true, false})
    {
        SCOPED_TRACE(isShown ? "shown" : "hidden");
        ASSERT_TRUE(LoadEnclosing("<SKIN width='300' height='200' show_messages='false'>"
                                  "<TAVML_WIDGET id='sub' persistent='true' innerTAVML=\"" +
                                      Testing::XmlAttributeText(Testing::GainSubSkin("inline")) +
                                      "\"/></SKIN>",
                                  isShown));
        RunPosted();
        ASSERT_NE(SubSkin(), nullptr);
        EXPECT_TRUE(SubSkin()->IsLoaded());
        EXPECT_STREQ(SubSkin()->GetName(), "inline");
        widget.Close();
    }
}

} // namespace Mirren::AppEngine
