/*
 * Exercises three skin actions on a hosted plug-in's parameters: one lists the names, one writes
 * the text of a position, one turns typed text back into a position. The fixture puts a plug-in
 * with four parameters into the skin's slot, and the tests bind an action, change the slot, index,
 * position or text, and read the value the action writes. A converter and a mapper defined here
 * fix the arithmetic, so that each expected text can be worked out by hand. Whether an action runs
 * by itself or waits for Execute depends on the "sync" attribute given when it is bound.
 */
#include "Mirren/Audio/PluginHost/PluginParameterTextActions.h"
#include "tests/Mirren/Audio/PluginHost/ParameterTextActionsTestSupport.h"

#include "Mirren/AppEngine/CustomActionFactory.h"
#include "Mirren/Audio/PluginGUI/HostedSlotActionTypes.h"
#include "Mirren/DataModel/ParamPositionMapper.h"
#include "Mirren/DataModel/ParamValueToText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Mirren::Audio::PluginHost
{
namespace
{

using SlotTesting::CSlotTestPlugin;
using SlotTesting::MakeSlotValue;

// "%.1f"; reads a number alone or followed by a blank and a unit, and counts its readings.
class CTextActionsTestConverter final : public DataModel::Objects::IParamValueToText
{
public:
    void ValueToText(double value, char** text) const override
    {
        // The mapper keeps values within -24 to 24 for positions 0 to 1, so "%.1f" needs at most
        // five characters; snprintf would cut anything longer than the buffer.
        char buffer[64];
        std::snprintf(buffer, sizeof(buffer), "%.1f", value);
        *text = new char[std::strlen(buffer) + 1];
        // The array comes from new[] and is not kept here, so releasing it falls to the caller.
        std::strcpy(*text, buffer);
    }
    bool TextToValue(const char* text, double* value) const override
    {
        // Counted before the text is looked at, so refused readings count too; the member is
        // mutable because the method is const.
        ++reads;
        if (text == nullptr || *text == '\0')
            return false;
        char* end = nullptr;
        const double read = std::strtod(text, &end);
        // strtod leaves end at the first character it did not use: "12.0 dB" stops at the blank
        // and is taken, "12dB" stops at the 'd' and is refused, and "loud" never leaves the start.
        // A refusal leaves *value as it was.
        if (end == text || (*end != '\0' && *end != ' '))
            return false;
        *value = read;
        return true;
    }
    // A clone starts with its own count of zero, so readings made through a clone do not show in
    // the original.
    IParamValueToText* Clone() const override { return new CTextActionsTestConverter(); }
    mutable int reads = 0;
};

// Positions 0 to 1 cover -24 to 24.
class CTextActionsTestMapper final : public DataModel::Objects::IParamPositionMapper
{
public:
    // The value 12 gives (12 + 24) / 48 = 0.75, and 0 gives the middle, 0.5.
    double ValueToPosition(double value) const override { return (value + 24.0) / 48.0; }
    // The exact inverse: 0.25 gives 0.25 * 48 - 24 = -12. Neither direction clamps.
    double PositionToValue(double position) const override { return position * 48.0 - 24.0; }
    IParamPositionMapper* Clone() const override { return new CTextActionsTestMapper(); }
};

// Counts the notifications of the events it listens to.
class CTextActionsTestCounter final : public Core::ICommand
{
public:
    void Execute() override { ++count; }
    int count = 0;
};

using SlotTesting::TextActionAttributes;

// The skin base supplies the list, index, position and text values that the tests read and write,
// as well as the slot and the log.
class PluginParameterTextActionsTest : public ::testing::Test,
                                       protected SlotTesting::CParameterTextSkin
{
protected:
    PluginParameterTextActionsTest()
    {
        plugin = std::make_shared<CSlotTestPlugin>(4, false, false);
        // "Mix;Dry" contains the character that separates names in the list, and its empty unit
        // covers a text without a suffix.
        const std::vector<std::pair<const char*, const char*>> parameters = {
            {"Gain", "dB"}, {"Mix;Dry", ""}, {"Tone", "Hz"}, {"Level", "%"}};
        for (int i = 0; i < 4; ++i)
        {
            auto& info = plugin->processor.Param(i).GetWritableInfo();
            info.SetName(parameters[i].first);
            info.SetUnit(parameters[i].second);
            // Each parameter gets a converter of its own, so the readings are counted per
            // parameter.
            info.SetValueToText(new CTextActionsTestConverter(), true);
            info.SetPositionMapper(new CTextActionsTestMapper(), true);
        }
        skin.SetSlot(*MakeSlotValue(plugin, "Test"));
    }

    // The caller owns the returned action and must keep it for as long as it should react; bound,
    // when given, receives whether binding succeeded.
    template<class Action>
    std::unique_ptr<Action> Bind(const TextActionAttributes& attributes, bool* bound = nullptr)
    {
        return BindTextAction<Action>(attributes, bound);
    }
    // A slot value without a plug-in stands for the empty slot.
    void EmptySlot() { skin.SetSlot(*MakeSlotValue(nullptr, "")); }

    std::shared_ptr<CSlotTestPlugin> plugin;
};

TEST_F(PluginParameterTextActionsTest, TheListNamesEveryParameter)
{
    const auto action = Bind<CListPluginParametersAction>({});
    // Binding without sync does not run the action, so the list is still empty here.
    EXPECT_STREQ(list->GetValue(), "");
    action->Execute();
    // The semicolon inside "Mix;Dry" becomes a blank; otherwise the list would show five entries
    // and the later indices would be off by one.
    EXPECT_STREQ(list->GetValue(), "Gain;Mix Dry;Tone;Level");
    EmptySlot();
    EXPECT_STREQ(list->GetValue(), "Gain;Mix Dry;Tone;Level") << "without sync";
    action->Execute();
    EXPECT_STREQ(list->GetValue(), "");
}

TEST_F(PluginParameterTextActionsTest, ASyncedListFollowsTheSlot)
{
    // Both spellings switch sync on. The slot is filled again at the start of each round because
    // the round before ended by emptying it.
    for (const char* sync : {"true", "1"})
    {
        skin.SetSlot(*MakeSlotValue(plugin, "Test"));
        const auto action = Bind<CListPluginParametersAction>({{"sync", sync}});
        // No Execute came before this: a synced action already runs while it is bound.
        EXPECT_STREQ(list->GetValue(), "Gain;Mix Dry;Tone;Level") << sync;
        EmptySlot();
        EXPECT_STREQ(list->GetValue(), "") << sync;
    }
}

TEST_F(PluginParameterTextActionsTest, TheIndexIsRoundedHalfAwayFromZero)
{
    // Position 0.75 is 12.0 for every parameter.
    position->SetValue(0.75);
    // 2.5 becomes 3, the last parameter, and -0.4 becomes 0. -0.6 becomes -1 and 3.5 becomes 4,
    // both outside 0 to 3, which empties the text. Index 1 has no unit, so no blank trails its
    // number.
    const std::vector<std::pair<double, const char*>> cases = {
        {0.0, "12.0 dB"}, {1.0, "12.0"},  {0.6, "12.0"},     {2.5, "12.0 %"},
        {-0.4, "12.0 dB"}, {-0.6, ""},    {3.4, "12.0 %"},   {3.5, ""}};
    const auto action = Bind<CPluginParameterValueToStringAction>({});
    for (const auto& [value, expected] : cases)
    {
        // Reset in each round, so that an empty result proves the action wrote it.
        text->SetValue("before");
        index->SetValue(value);
        action->Execute();
        EXPECT_STREQ(text->GetValue(), expected) << value;
    }
}

TEST_F(PluginParameterTextActionsTest, AnEmptySlotLeavesTheTextAlone)
{
    const auto action = Bind<CPluginParameterValueToStringAction>({});
    // Differs from an index out of range, which clears the text: without a plug-in the action
    // writes nothing at all.
    EmptySlot();
    text->SetValue("kept");
    action->Execute();
    EXPECT_STREQ(text->GetValue(), "kept");
}

TEST_F(PluginParameterTextActionsTest, WithoutSyncNothingReruns)
{
    const auto toString = Bind<CPluginParameterValueToStringAction>({{"sync", "false"}});
    // "yes" is not one of the spellings that switch sync on, so it acts like "false".
    const auto toPosition = Bind<CPluginParameterStringToValueAction>({{"sync", "yes"}});
    text->SetValue("untouched");
    index->SetValue(2.0);
    position->SetValue(0.25);
    EXPECT_STREQ(text->GetValue(), "untouched");
    // Had the action run, "6.0" would have moved the position to 0.625.
    Type("6.0");
    EXPECT_DOUBLE_EQ(position->GetValue(), 0.25);
}

TEST_F(PluginParameterTextActionsTest, ASyncedTextFollowsTheIndexAndThePosition)
{
    const auto action = Bind<CPluginParameterValueToStringAction>({{"sync", "true"}});
    // The skin starts at index 0 and position 0.5, which maps to 0.0, and binding with sync writes
    // the text at once.
    EXPECT_STREQ(text->GetValue(), "0.0 dB");
    position->SetValue(1.0);
    EXPECT_STREQ(text->GetValue(), "24.0 dB");
    index->SetValue(2.0);
    EXPECT_STREQ(text->GetValue(), "24.0 Hz");
    // Once unbound the action no longer listens, so the next change of position leaves the text
    // stale.
    action->Unbind();
    position->SetValue(0.0);
    EXPECT_STREQ(text->GetValue(), "24.0 Hz");
}

TEST_F(PluginParameterTextActionsTest, TypedTextMovesThePosition)
{
    const auto action = Bind<CPluginParameterStringToValueAction>({});
    text->SetValue("12.0");
    action->Execute();
    // (12 + 24) / 48 = 0.75.
    EXPECT_DOUBLE_EQ(position->GetValue(), 0.75);
    EXPECT_STREQ(text->GetValue(), "12.0") << "not rewritten without sync";

    text->SetValue("loud");
    action->Execute();
    EXPECT_DOUBLE_EQ(position->GetValue(), 0.75);

    // Index 7 has no parameter; had the "0" been applied, the position would have become 0.5.
    index->SetValue(7.0);
    text->SetValue("0");
    action->Execute();
    EXPECT_DOUBLE_EQ(position->GetValue(), 0.75) << "index out of range";
}

TEST_F(PluginParameterTextActionsTest, ASyncedTypedTextIsRewrittenInOneGesture)
{
    const auto action = Bind<CPluginParameterStringToValueAction>({{"sync", "true"}});
    EXPECT_STREQ(text->GetValue(), "0.0 dB");
    CTextActionsTestCounter countChange;
    CTextActionsTestCounter countGesture;
    // References, so the later checks read the counts as they stand at that moment.
    const int& positionChanges = countChange.count;
    const int& gestures = countGesture.count;
    position->GetValueChangedEvent().AddListener(countChange);
    position->GetBeginCaptureEvent().AddListener(countGesture);

    // The index is still 0, so parameter 0's converter does the reading; the cast relies on the
    // fixture having installed that type.
    const auto& converter = static_cast<const CTextActionsTestConverter&>(
        *plugin->processor.Param(0).GetInfo().GetValueToText());
    // Only the difference is checked, whatever binding may have read before.
    const int readsBefore = converter.reads;
    // -12 maps to (-12 + 24) / 48 = 0.25. The rewritten text, now with its unit, is itself a
    // change of the text the action listens to.
    Type("-12");
    EXPECT_DOUBLE_EQ(position->GetValue(), 0.25);
    EXPECT_STREQ(text->GetValue(), "-12.0 dB");
    EXPECT_EQ(converter.reads, readsBefore + 1) << "the run's own write does not run it again";
    EXPECT_EQ(positionChanges, 1);
    EXPECT_EQ(gestures, 1);

    Type("loud");
    EXPECT_DOUBLE_EQ(position->GetValue(), 0.25);
    EXPECT_STREQ(text->GetValue(), "-12.0 dB") << "rewritten from the unchanged position";
    EXPECT_EQ(positionChanges, 1);

    // The counters are locals and go before the fixture's position does, so they leave its events
    // while both still exist.
    position->GetValueChangedEvent().RemoveListener(countChange);
    position->GetBeginCaptureEvent().RemoveListener(countGesture);
}

TEST_F(PluginParameterTextActionsTest, BothTextActionsTogetherAgree)
{
    const auto toString = Bind<CPluginParameterValueToStringAction>({{"sync", "true"}});
    const auto toPosition = Bind<CPluginParameterStringToValueAction>({{"sync", "true"}});
    // 6 maps to 30 / 48 = 0.625. Each action writes what the other listens to, so they must settle
    // on one result instead of triggering each other without end.
    Type("6");
    EXPECT_DOUBLE_EQ(position->GetValue(), 0.625);
    EXPECT_STREQ(text->GetValue(), "6.0 dB");
    position->SetValue(0.5);
    EXPECT_STREQ(text->GetValue(), "0.0 dB");
}

TEST_F(PluginParameterTextActionsTest, BindReportsWhatIsMissing)
{
    // Starts as true, so that the false below must have been written by the binding.
    bool bound = true;
    const auto action = Bind<CPluginParameterValueToStringAction>(
        {{"param_index_param_id", "nothing"}, {"param_value_string_id", "index"}}, &bound);
    EXPECT_FALSE(bound);
    // The two messages tell an identifier that names nothing from one that names an object of
    // another type: "index" exists but holds a number, not a text.
    EXPECT_EQ(skin.Logged(),
              (std::vector<std::string>{"nothing: Unknown identifier (object does not exist).",
                                        "index: Unknown object identifier (wrong object type)."}));
    // Without this the first two messages would still be in the log compared below.
    skin.log.Clear();
    const auto listing = Bind<CListPluginParametersAction>({{"plugin_property_id", "list"}}, &bound);
    EXPECT_FALSE(bound);
    EXPECT_EQ(skin.Logged(),
              std::vector<std::string>{"list: Unknown object identifier (wrong object type)."});
}

TEST_F(PluginParameterTextActionsTest, TheEditorsOfferTheThreeActions)
{
    for (const char* name : {"PluginHost::ListPluginParameters",
                             "PluginHost::PluginParameterPositionToString",
                             "PluginHost::PluginParameterStringToPosition"})
    {
        bool found = false;
        for (const Plugin::CHostedSlotActionType& type : Plugin::GetHostedSlotActionTypes())
        {
            // Compared as strings, since equal names need not share an address. The loop goes on
            // after a match, so a second entry with the same name would be checked too.
            if (std::string(type.typeName) != name)
                continue;
            found = true;
            const std::unique_ptr<AppEngine::ICustomActionFactory> factory(
                type.maker(nullptr, nullptr));
            // Fatal, because the next line dereferences the factory.
            ASSERT_NE(factory, nullptr) << name;
            const std::unique_ptr<AppEngine::ICustomActionFactory> clone(factory->Clone());
            Containers::CNamedAttributes none;
            // Made through the clone, so that cloning is covered too; an action must come back
            // even with no attributes, as missing ones are a matter for binding.
            const std::unique_ptr<AppEngine::ICustomAction> made(clone->CreateAction(none));
            EXPECT_NE(made, nullptr) << name;
        }
        EXPECT_TRUE(found) << name;
    }
}

} // namespace
} // namespace Mirren::Audio::PluginHost
