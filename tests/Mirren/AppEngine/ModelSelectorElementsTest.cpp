// The selector elements read from fixtures with the real parser, factory and creators, each
// without and with a pre-parse pass: what is created, the targets bound in the linking step, the
// index and validity sub-objects, writes and gestures through a selector, and the messages.
#include "Mirren/DataModel/CaptureObjectSelector.h"
#include "Mirren/DataModel/CaptureParam.h"

#include "tests/Mirren/AppEngine/ParsedModelTestSupport.h"
#include "tests/Mirren/DataModel/CaptureProbes.h"
#include "tests/Mirren/DataModel/ConvertedText.h"

namespace Mirren::AppEngine::Testing
{
namespace
{

using CStrings = std::vector<std::string>;
using Param = CParsedModel::Param;
using ConstParam = CParsedModel::ConstParam;

TEST(ModelSelectorElementsTest, OnlyReferencedSelectorsAreCreated)
{
    // The checks run once per parse mode because the expectations marked with !isPreParsing flip
    // between them: "unused" and "lonely.selected_index" exist without a pre-parse pass and are
    // absent with one.
    for (const bool isPreParsing : kPreParseModes)
    {
        SCOPED_TRACE(isPreParsing);
        CParsedModel parsed("selectors.xml", isPreParsing);
        EXPECT_TRUE(parsed.isParsed);
        EXPECT_EQ(parsed.Messages(), CStrings{});
        EXPECT_EQ(parsed.Find<Param>("unused") != nullptr, !isPreParsing);
        // Without a pre-parse pass every id counts as referenced.
        EXPECT_EQ(parsed.Find<Param>("lonely.selected_index") != nullptr, !isPreParsing);
        EXPECT_NE(parsed.Find<ISkinModel::Property>("props"), nullptr);
        EXPECT_NE(parsed.Find<ISkinModel::ConstProperty>("shownProps"), nullptr);

        // A read-only string selector over a string and a writable string selector.
        auto* const shown = parsed.Find<ISkinModel::ConstString>("shown");
        ASSERT_NE(shown, nullptr);
        // Only the index of "shown" moves between the two reads while "words" stays at 0, so the
        // text changing from "one" to "two" comes from the outer selector's own choice of target.
        parsed.P("words.selected_index").SetValue(0.0);
        parsed.P("shown.selected_index").SetValue(1.0);
        EXPECT_STREQ(shown->GetValue(), "one");
        parsed.P("shown.selected_index").SetValue(0.0);
        EXPECT_STREQ(shown->GetValue(), "two");
    }
}

TEST(ModelSelectorElementsTest, TheIndexCoversTheIdsAndTheSelectorStartsWithNothing)
{
    for (const bool isPreParsing : kPreParseModes)
    {
        SCOPED_TRACE(isPreParsing);
        CParsedModel parsed("selectors.xml", isPreParsing);
        Param& index = parsed.P("trio.selected_index");
        // The -1 at the bottom of the range stands for no selection. The declared default is 0,
        // yet a freshly parsed model reads -1, so the default must not be taken for the starting
        // value.
        EXPECT_EQ(index.GetInfo().GetMin(), -1.0);
        EXPECT_EQ(index.GetInfo().GetMax(), 2.0);
        EXPECT_EQ(index.GetInfo().GetDefault(), 0.0);
        EXPECT_EQ(index.GetInfo().GetType(), DataModel::Objects::kParamTypeInteger);
        EXPECT_EQ(index.GetValue(), -1.0);

        Param& trio = parsed.P("trio");
        // With nothing selected the selector has no target to describe it and falls back to a
        // maximum of 0 and an empty text.
        EXPECT_EQ(trio.GetInfo().GetMax(), 0.0);
        EXPECT_EQ(DataModel::Objects::TakenText(trio.GetValueAsText()), "");

        const struct
        {
            double written;
            double selected;
            double value;
        } kCases[] = {{1.0, 1.0, 0.2}, {5.0, 3.0, 0.0}, {2.0, 2.0, 0.3}, {-7.0, -1.0, 0.0}};
        // Out-of-range writes are clamped, but the upper bound is one past the last id: 5 becomes
        // 3, not 2, and at 3 the selector reads 0 as it does at -1. The write of 2 in between
        // shows that a valid index works again afterwards.
        for (const auto& c : kCases)
        {
            SCOPED_TRACE(c.written);
            index.SetValue(c.written);
            EXPECT_EQ(index.GetValue(), c.selected);
            EXPECT_DOUBLE_EQ(trio.GetValue(), c.value);
        }
    }
}

TEST(ModelSelectorElementsTest, AWeakSelectorSkipsAMissingTarget)
{
    for (const bool isPreParsing : kPreParseModes)
    {
        SCOPED_TRACE(isPreParsing);
        CParsedModel parsed("selectors.xml", isPreParsing);
        auto* const weak = parsed.Find<ConstParam>("weak");
        auto* const valid = parsed.Find<ConstParam>("weak.is_target_valid");
        ASSERT_NE(weak, nullptr);
        ASSERT_NE(valid, nullptr);
        Param& index = parsed.P("weak.selected_index");
        // The range still runs up to 2, although only indices 0 and 1 lead to a target in the
        // cases below.
        EXPECT_EQ(index.GetInfo().GetMin(), -1.0);
        EXPECT_EQ(index.GetInfo().GetMax(), 2.0);
        EXPECT_EQ(valid->GetInfo().GetType(), DataModel::Objects::kParamTypeBoolean);

        // The counter starts after parsing and before the first index write, so it sees just the
        // events of the loop.
        DataModel::Testing::CEventCounter validChanged(valid->GetValueChangedEvent());
        const struct
        {
            double index;
            double value;
            double isValid;
        } kCases[] = {{0.0, 0.1, 1.0}, {1.0, 0.3, 1.0}, {2.0, 0.0, 0.0}};
        for (const auto& c : kCases)
        {
            SCOPED_TRACE(c.index);
            index.SetValue(c.index);
            EXPECT_DOUBLE_EQ(weak->GetValue(), c.value);
            // Index 1 already yields 0.3 and index 2, though inside the range, finds no target:
            // the value falls to 0 and the validity with it.
            EXPECT_EQ(valid->GetValue(), c.isValid);
        }
        // The validity is announced with the index.
        EXPECT_EQ(validChanged.GetCount(), 3);
    }
}

TEST(ModelSelectorElementsTest, TargetValidityWithoutTheIndexSignalsNothing)
{
    // Pre-parsing is required here, since without it "lonely.selected_index" would be created and
    // the case under test would not arise.
    CParsedModel parsed("selectors.xml", true);
    auto* const valid = parsed.Find<ConstParam>("lonely.is_target_valid");
    ASSERT_NE(valid, nullptr);
    // With no index object to write to, the selection has to be made on the concrete selector
    // class.
    auto* const lonely =
        dynamic_cast<DataModel::CConstParamSelector*>(parsed.Find<ConstParam>("lonely"));
    ASSERT_NE(lonely, nullptr);
    DataModel::Testing::CEventCounter validChanged(valid->GetValueChangedEvent());
    lonely->SetSelectedIndex(1);
    // Reading the validity gives the current answer, but nobody is told of the change, so a
    // listener alone would miss it.
    EXPECT_EQ(valid->GetValue(), 1.0);
    EXPECT_EQ(validChanged.GetCount(), 0);
}

TEST(ModelSelectorElementsTest, FailingTargetsAreReportedInTheLinkingStep)
{
    for (const bool isPreParsing : kPreParseModes)
    {
        SCOPED_TRACE(isPreParsing);
        CParsedModel parsed("selectors-failing.xml", isPreParsing);
        EXPECT_FALSE(parsed.isParsed);
        // The comparison is strict on order and number. The first failing target does not end the
        // linking, so the second is reported too, and the closing fatal line comes once. The two
        // texts tell an id that names nothing from one that names an object of an unsuitable kind.
        EXPECT_EQ(parsed.Messages(),
                  (CStrings{"0|ghost: Unknown identifier (object does not exist).",
                            "0|ro: Unknown string identifier (wrong object type).",
                            "0|Fatal error: model parsing failed"}));
    }
}

TEST(ModelSelectorElementsTest, WritesAndGesturesGoThroughTheSelectedTarget)
{
    for (const bool isPreParsing : kPreParseModes)
    {
        SCOPED_TRACE(isPreParsing);
        CParsedModel parsed("selectors.xml", isPreParsing);
        Param& trio = parsed.P("trio");
        Param& index = parsed.P("trio.selected_index");
        DataModel::Testing::CEventCounter changed(trio.GetValueChangedEvent());

        // Nothing is selected yet, so the write is dropped: no event is raised and none of the
        // three targets takes 0.7.
        trio.SetValue(0.7);
        EXPECT_EQ(changed.GetCount(), 0);
        for (const char* id : {"p1", "p2", "p3"})
            EXPECT_NE(parsed.P(id).GetValue(), 0.7) << id;

        index.SetValue(1.0);
        // Selecting a target counts as a value change of the selector, which is the first of the
        // three events counted here. The second comes from a write through the selector, the third
        // from a write made directly on the target.
        EXPECT_EQ(changed.GetCount(), 1);
        trio.SetValue(0.7);
        EXPECT_DOUBLE_EQ(parsed.P("p2").GetValue(), 0.7);
        EXPECT_EQ(changed.GetCount(), 2);
        parsed.P("p2").SetValue(0.4);
        EXPECT_EQ(changed.GetCount(), 3);

        // Leaving a target in mid-gesture for one that is not: the value, then the end.
        parsed.P("p2").BeginCapture();
        EXPECT_TRUE(trio.IsCaptured());
        // The log is opened after the gesture has begun, so it holds just what the change of index
        // causes.
        DataModel::Testing::CEventLog events(trio, trio);
        index.SetValue(2.0);
        EXPECT_EQ(events.Take(), (CStrings{"value", "end"}));
        EXPECT_FALSE(trio.IsCaptured());
        // The gesture on "p2" is still open, although the selector no longer reports it, and is
        // closed here to balance the BeginCapture.
        parsed.P("p2").EndCapture();
    }
}

TEST(ModelSelectorElementsTest, MissingAttributesFailEachElement)
{
    // Each of the three kinds reports each missing attribute twice, which makes 12 messages before
    // the fatal one. A failing element does not stop the parsing, so all of them are collected.
    const CStrings kMessages = {
        "0|Cannot create param selector, id field is empty.",
        "0|Cannot create param selector, id field is empty.",
        "0|Cannot create string selector, id field is empty.",
        "0|Cannot create string selector, id field is empty.",
        "0|Cannot create property selector, id field is empty.",
        "0|Cannot create property selector, id field is empty.",
        "0|Cannot create param selector, param_ids field is empty.",
        "0|Cannot create param selector, param_ids field is empty.",
        "0|Cannot create string selector, string_ids field is empty.",
        "0|Cannot create string selector, string_ids field is empty.",
        "0|Cannot create property selector, object_ids field is empty.",
        "0|Cannot create property selector, object_ids field is empty.",
        "0|Fatal error: model parsing failed",
    };
    for (const bool isPreParsing : kPreParseModes)
    {
        SCOPED_TRACE(isPreParsing);
        CParsedModel parsed("selectors-missing.xml", isPreParsing);
        EXPECT_FALSE(parsed.isParsed);
        EXPECT_EQ(parsed.Messages(), kMessages);
    }
}

} // namespace
} // namespace Mirren::AppEngine::Testing
