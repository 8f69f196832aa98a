// The persistent sub-skin property over a sub-skin widget in the headless desktop, whose loads go
// to a loader with a one-value model: the value follows the shown source and the model, setting a
// value reloads the source with its values (or only applies the values when that source is shown
// already), and a preset round trip brings back the sub-skin that was selected.
#include "Mirren/AppEngine/SubSkinPersistentWrapper.h"

#include "Mirren/AppEngine/GUISubSkinLightWidget.h"
#include "Mirren/AppEngine/ModelState.h"
#include "Mirren/DataModel/EmptyDynamicPropertyValue.h"
#include "Mirren/Runtime/ObjectFactory.h"
#include "Mirren/Serialization/XmlDataObject.h"
#include "tests/Support/LightWidgetHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Mirren::AppEngine
{
namespace SubSkinPersistentWrapperTestDetail
{

// A sub-skin model of one value, "gain", and the loads it was asked for as "file:<text>" or
// "string:<text>" followed by "+<gain>" when they came with values.
class CGainModelLoader final : public ISubSkinLoader
{
public:
    bool Load(const char* text, ESubSkinSourceKind kind) override
    {
        return LoadWithState(text, kind, nullptr);
    }
    bool LoadWithState(const char* text, ESubSkinSourceKind kind, CModelState* state) override
    {
        std::string entry = (kind == ESubSkinSourceKind::kFile ? "file:" : "string:") + std::string(text);
        if (state != nullptr)
        {
            ApplyState(*state);
            entry += "+" + std::to_string(gain).substr(0, 4);
        }
        loads.push_back(entry);
        return true;
    }
    void ApplyState(CModelState& state) override
    {
        ++applies;
        gain = state.GetParams().empty() ? 0.0 : state.GetParams()[0].GetValue();
        valuesChanged.Notify();
    }
    bool SaveState(CModelState& state) override
    {
        ++saves;
        state.GetParams().emplace_back("gain", gain);
        return true;
    }
    Core::IEventProvider* GetValuesChangedEvent() override { return &valuesChanged; }

    void SetGain(double value)
    {
        gain = value;
        valuesChanged.Notify();
    }

    double gain = 0.5;
    int saves = 0;
    int applies = 0;
    std::vector<std::string> loads;
    Core::CEventProvider valuesChanged;
};

class CSubSkinValueChanges final : public Core::ICommand
{
public:
    void Execute() override { ++runs; }
    int runs = 0;
};

double SavedGainOf(const DataModel::Objects::IDynamicPropertyValue& value)
{
    const CSubSkinPersistentData* const data = CSubSkinPersistentData::FromPropertyValue(value);
    if (data == nullptr || data->GetModelState().GetParams().size() != 1)
        return -1.0;
    return data->GetModelState().GetParams()[0].GetValue();
}

CSubSkinPersistentData MakeSavedSubSkin(std::int32_t index, const char* text, double gain)
{
    CSubSkinPersistentData data;
    data.SetSourceIndex(index);
    data.SetSourceText(text);
    data.GetModelState().GetParams().emplace_back("gain", gain);
    return data;
}

} // namespace SubSkinPersistentWrapperTestDetail

using namespace SubSkinPersistentWrapperTestDetail;

class SubSkinPersistentWrapperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(harness.IsShown());
        subSkin->InitSource("panels/default.xml", ESubSkinSourceKind::kFile);
        subSkin->SetDefaultSource("panels/default.xml");
        subSkin->SetLoadEnabled(true);
        ASSERT_TRUE(subSkin->GetOpenCommand().Open());
        ASSERT_TRUE(subSkin->IsLoaded());
        loader.loads.clear();
        wrapper.GetValueChangedEvent().AddListener(changes);
    }
    void TearDown() override { wrapper.GetValueChangedEvent().RemoveListener(changes); }

    // Runs the reloads posted to the GUI thread.
    void RunPostedReloads() { harness.AdvanceClock(1); }

    Corvex::Testing::CLightWidgetHarness harness{{100, 100}};
    CGainModelLoader loader;
    std::unique_ptr<CGUISubSkinLightWidget> subSkin =
        std::make_unique<CGUISubSkinLightWidget>(&harness.GetWindow().GetThreadInvoker(), &loader);
    CSubSkinPersistentWrapper wrapper{*subSkin};
    CSubSkinValueChanges changes;
};

TEST_F(SubSkinPersistentWrapperTest, TheValueIsTheShownSourceWithTheModelValues)
{
    const auto* data = CSubSkinPersistentData::FromPropertyValue(wrapper.GetValue());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetSourceIndex(), 0);
    EXPECT_STREQ(data->GetSourceText(), "panels/default.xml");
    EXPECT_EQ(SavedGainOf(wrapper.GetValue()), 0.5);

    subSkin->SetInlineSource("<SKIN/>");
    EXPECT_EQ(changes.runs, 2) << "the file and the markup both changed";
    RunPostedReloads();
    data = CSubSkinPersistentData::FromPropertyValue(wrapper.GetValue());
    EXPECT_EQ(data->GetSourceIndex(), 1);
    EXPECT_STREQ(data->GetSourceText(), "<SKIN/>");
    Serialization::CXmlDataObject record("value");
    ASSERT_TRUE(wrapper.GetValue().Serialize(record));
    char* type = nullptr;
    ASSERT_TRUE(record.ReadString("srcType", type));
    const std::unique_ptr<char[]> ownedType(type);
    EXPECT_STREQ(type, "string");
}

TEST_F(SubSkinPersistentWrapperTest, TheModelIsSavedAgainOnlyOnTheFirstReadAfterAChange)
{
    (void)wrapper.GetValue();
    (void)wrapper.GetValue();
    EXPECT_EQ(loader.saves, 1);
    loader.SetGain(0.75);
    EXPECT_EQ(changes.runs, 1);
    EXPECT_EQ(SavedGainOf(wrapper.GetValue()), 0.75);
    EXPECT_EQ(SavedGainOf(wrapper.GetValue()), 0.75);
    EXPECT_EQ(loader.saves, 2);
}

TEST_F(SubSkinPersistentWrapperTest, ChangesMadeWhileApplyingDoNotMarkTheValueDirty)
{
    (void)wrapper.GetValue();
    const int savesBefore = loader.saves;
    wrapper.SetValue(MakeSavedSubSkin(0, "panels/default.xml", 0.25));
    EXPECT_EQ(loader.applies, 1);
    EXPECT_EQ(loader.gain, 0.25);
    EXPECT_EQ(SavedGainOf(wrapper.GetValue()), 0.25);
    EXPECT_EQ(loader.saves, savesBefore) << "the applied values are the value already";
    loader.SetGain(0.125);
    EXPECT_EQ(SavedGainOf(wrapper.GetValue()), 0.125);
    EXPECT_EQ(loader.saves, savesBefore + 1);
}

TEST_F(SubSkinPersistentWrapperTest, TheShownSourceLoadedTakesOnlyTheValues)
{
    // Another form of the shown path is the same source.
    wrapper.SetValue(MakeSavedSubSkin(0, "panels/x/../default.xml", 0.25));
    RunPostedReloads();
    EXPECT_TRUE(loader.loads.empty());
    EXPECT_EQ(loader.gain, 0.25);
    EXPECT_TRUE(subSkin->IsLoaded());
}

TEST_F(SubSkinPersistentWrapperTest, RestoringInlineMarkupReloadsTheMarkupWithItsValues)
{
    wrapper.SetValue(MakeSavedSubSkin(1, "<SKIN><TEXT/></SKIN>", 0.25));
    EXPECT_TRUE(loader.loads.empty()) << "the reload is posted";
    RunPostedReloads();
    EXPECT_EQ(loader.loads, std::vector<std::string>{"string:<SKIN><TEXT/></SKIN>+0.25"});
    EXPECT_EQ(subSkin->GetSourceIndex(), 1);
}

TEST_F(SubSkinPersistentWrapperTest, AValueOfAnotherKindBringsBackTheDefaultSourceWithoutValues)
{
    subSkin->SetInlineSource("<SKIN/>");
    RunPostedReloads();
    loader.loads.clear();
    wrapper.SetValue(DataModel::Objects::CEmptyDynamicPropertyValue());
    RunPostedReloads();
    EXPECT_EQ(loader.loads, std::vector<std::string>{"file:panels/default.xml+0.00"});
    const auto* const data = CSubSkinPersistentData::FromPropertyValue(wrapper.GetValue());
    EXPECT_EQ(data->GetSourceIndex(), 0);
    EXPECT_STREQ(data->GetSourceText(), "panels/default.xml");
}

TEST_F(SubSkinPersistentWrapperTest, APresetBringsBackTheSubSkinItWasSavedWith)
{
    subSkin->SetSourceFile("panels/eq.xml");
    RunPostedReloads();
    loader.SetGain(0.25);
    Serialization::CXmlDataObject preset("preset");
    ASSERT_TRUE(wrapper.GetValue().Serialize(preset));

    subSkin->SetSourceFile("panels/comp.xml");
    RunPostedReloads();
    loader.SetGain(0.875);
    loader.loads.clear();

    const std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> read(
        static_cast<DataModel::Objects::IDynamicPropertyValue*>(Runtime::CreateObject(
            CSubSkinPersistentData::kClassId,
            DataModel::Objects::IDynamicPropertyValue::kInterfaceId)));
    ASSERT_NE(read, nullptr);
    ASSERT_TRUE(read->DeSerialize(preset));
    wrapper.SetValue(*read);
    RunPostedReloads();
    EXPECT_EQ(loader.loads, std::vector<std::string>{"file:panels/eq.xml+0.25"});
    EXPECT_STREQ(subSkin->GetSourceText(), "panels/eq.xml");
    EXPECT_EQ(SavedGainOf(wrapper.GetValue()), 0.25);
}

TEST_F(SubSkinPersistentWrapperTest, ADisconnectedValueNoLongerFollowsTheSubSkin)
{
    wrapper.Disconnect();
    subSkin->SetSourceFile("panels/eq.xml");
    loader.SetGain(0.75);
    EXPECT_EQ(changes.runs, 0);
    wrapper.SetValue(MakeSavedSubSkin(0, "panels/comp.xml", 0.25));
    RunPostedReloads();
    EXPECT_EQ(loader.loads, std::vector<std::string>{"file:panels/eq.xml"});
}

} // namespace Mirren::AppEngine
