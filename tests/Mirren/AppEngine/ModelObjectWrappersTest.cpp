// The sub-objects that show settings of model objects as parameters and strings, registered in a
// skin model over real selectors, links, recordings, actions and converters: conversion of what is
// written, which event announces a change, and the value format's reset.
#include "Mirren/AppEngine/ModelState.h"
#include "Mirren/AppEngine/SkinModelImpl.h"
#include "Mirren/Containers/Count.h"
#include "Mirren/Core/ArgEventProvider.h"
#include "Mirren/CoreUtilities/DestroyAdapter.h"
#include "Mirren/CoreUtilities/MemMessageLog.h"
#include "Mirren/DataModel/Action.h"
#include "Mirren/DataModel/CaptureObjectSelector.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/CaptureParamConnection.h"
#include "Mirren/DataModel/CaptureParamLink.h"
#include "Mirren/DataModel/CountChangedRelay.h"
#include "Mirren/DataModel/CurveFromParamOverTime.h"
#include "Mirren/DataModel/EnumToText.h"
#include "Mirren/DataModel/ModelObjectWrappers.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/System/MessageLoop.h"
#include "Mirren/System/MutexThreadInvoker.h"
#include "tests/Mirren/DataModel/CaptureProbes.h"
#include "tests/Mirren/DataModel/ConvertedText.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::AppEngine::WrapperTesting
{
namespace
{

using DataModel::CreateCaptureValueWrapper;
using DataModel::CreateConstCaptureValueWrapper;
using DataModel::Objects::CCaptureParam;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::kParamTypeBoolean;
using DataModel::Objects::kParamTypeInteger;
using DataModel::Testing::CEventCounter;
using DataModel::Objects::TakenText;
using Param = ISkinModel::Param;
using ConstParam = ISkinModel::ConstParam;

// A sequence whose count is set from outside and announced with the new count, as collections
// do.
class CCountedItems final : public virtual Containers::ICount
{
public:
    [[nodiscard]] int GetCount() const override { return count; }
    // The new count is stored before listeners are called, so one that reads GetCount from the
    // event gets the count it was notified of. Setting the count already held raises no event.
    void SetCount(int newCount) override
    {
        if (newCount == count)
            return;
        count = newCount;
        countChanged.Notify(count);
    }

    Core::TArgEventProvider<int> countChanged;

private:
    int count = 2;
};

// The model on the test thread, with three parameters and a writable selector "sel" over them.
class ModelObjectWrappersTest : public ::testing::Test
{
protected:
    // The selector gets its targets but no index, so a test starts with -1 selected.
    ModelObjectWrappersTest()
    {
        for (int i = 0; i < 3; ++i)
        {
            auto* const param = new CCaptureParam();
            EXPECT_TRUE(model.AddCaptureParam(("p" + std::to_string(i)).c_str(), param, nullptr,
                                              true));
            selector->AddTarget(param);
        }
        EXPECT_TRUE(model.AddParamDisconnect("sel", selector, nullptr, true));
    }

    // Registers the ".selected_index" of selector under id + ".selected_index".
    template<class Selector>
    Param* AddSelectedIndex(const std::string& id, Selector* target)
    {
        // The range runs from -1, no target, to 2, the last of three. It describes the value and
        // does not limit it: a written 9.0 goes on to the selector, which stores 3, the count.
        const CParamInfo info(kParamTypeInteger, -1.0, 2.0, 0.0, (id + ".selected_index").c_str());
        using CWrapper = DataModel::TSelectedIndexWrapper<Selector>;
        // The two null arguments mean that the wrapper shares neither a value event nor a gesture
        // with another object. It then raises an event of its own at a write, also when the number
        // is the one already set.
        Param* const wrapper = CreateCaptureValueWrapper<CWrapper>(
            target, info, &Selector::GetSelectedIndex, &Selector::SetSelectedIndex, nullptr,
            nullptr);
        EXPECT_TRUE(model.AddParam((id + ".selected_index").c_str(), wrapper, nullptr, true));
        return wrapper;
    }

    // A boolean description with the value texts of a row.
    static CParamInfo Switch(const char* name, const char* texts, double defaultValue)
    {
        return CParamInfo(kParamTypeBoolean, 0.0, 1.0, defaultValue, name, nullptr, nullptr,
                          new DataModel::Objects::CEnumToText(texts, 0, false));
    }

    System::CMutexThreadInvoker invoker;
    System::CMessageLoop timers;
    CoreUtilities::CMemMessageLog log;
    CSkinModel model{&timers, &invoker, nullptr, &log};
    DataModel::CParamSelector* const selector = new DataModel::CParamSelector();
};

TEST_F(ModelObjectWrappersTest, TheSelectedIndexTruncatesTowardZeroAndNotifiesEveryWrite)
{
    Param* const index = AddSelectedIndex("sel", selector);
    // Never written: the selector's own -1, not the description's default.
    EXPECT_EQ(index->GetValue(), -1.0);
    EXPECT_EQ(index->GetInfo().GetDefault(), 0.0);

    const struct
    {
        double written;
        int selected;
    } kCases[] = {{1.9, 1}, {-0.5, 0}, {2.0, 2}, {-1.7, -1}, {9.0, 3}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.written);
        index->SetValue(c.written);
        EXPECT_EQ(selector->GetSelectedIndex(), c.selected);
        EXPECT_EQ(index->GetValue(), static_cast<double>(c.selected));
    }

    CEventCounter indexChanged(index->GetValueChangedEvent());
    CEventCounter selectorChanged(selector->GetValueChangedEvent());
    // The loop leaves the index at 3, so the first write moves the selector and the second does
    // not. The wrapper announces both, the selector the one real change.
    index->SetValue(1.0);
    index->SetValue(1.0);
    EXPECT_EQ(indexChanged.GetCount(), 2);
    EXPECT_EQ(selectorChanged.GetCount(), 1);
}

TEST_F(ModelObjectWrappersTest, TargetValidityFollowsOnlyTheSelectedIndexAndSharesItsGesture)
{
    auto* const constSelector = new DataModel::CConstParamSelector();
    ASSERT_TRUE(model.AddConstParamDisconnect("csel", constSelector, nullptr, true));
    // The entry is itself a selector, and one with no index set. It counts as a valid target all
    // the same, because validity asks whether the selected entry is null and not what that entry
    // selects.
    constSelector->AddTarget(selector);
    Param* const index = AddSelectedIndex("csel", constSelector);
    const CParamInfo info(kParamTypeBoolean, 0.0, 1.0, 0.0, "csel.is_target_valid");
    // Given the index's value event, the validity has no event of its own to raise, and given the
    // index itself, it reports that object's gesture. Both need index to be made first.
    ConstParam* const valid = CreateConstCaptureValueWrapper<DataModel::CTargetValidWrapper>(
        constSelector, info, &DataModel::CConstParamSelector::IsTargetValid,
        &index->GetValueChangedEvent(), index);
    ASSERT_TRUE(model.AddConstParam("csel.is_target_valid", valid, nullptr, true));

    CEventCounter validChanged(valid->GetValueChangedEvent());
    index->SetValue(0.0);
    EXPECT_EQ(valid->GetValue(), 1.0);
    EXPECT_EQ(validChanged.GetCount(), 1);
    // Validity stays 1 here, yet its listener is called, since the event it shares is raised also
    // at a write that repeats the index.
    index->SetValue(0.0);
    EXPECT_EQ(validChanged.GetCount(), 2);

    index->BeginCapture();
    EXPECT_TRUE(valid->IsCaptured());
    index->EndCapture();
    EXPECT_FALSE(valid->IsCaptured());

    // A change of validity made past the index is not announced.
    constSelector->Disconnect();
    // The value is asked of the selector at the moment of reading, so it shows 0 although no event
    // was raised.
    EXPECT_EQ(valid->GetValue(), 0.0);
    constSelector->SetSelectedIndex(0);
    EXPECT_EQ(validChanged.GetCount(), 2);

    // Without ".selected_index" the validity has events of its own that never fire.
    auto* const lone = new DataModel::CConstParamSelector();
    ASSERT_TRUE(model.AddConstParamDisconnect("lone", lone, nullptr, true));
    lone->AddTarget(selector);
    ConstParam* const loneValid = CreateConstCaptureValueWrapper<DataModel::CTargetValidWrapper>(
        lone, info, &DataModel::CConstParamSelector::IsTargetValid, nullptr, nullptr);
    ASSERT_TRUE(model.AddConstParam("lone.is_target_valid", loneValid, nullptr, true));
    CEventCounter loneChanged(loneValid->GetValueChangedEvent());
    lone->SetSelectedIndex(0);
    EXPECT_EQ(loneValid->GetValue(), 1.0);
    lone->SetSelectedIndex(-1);
    EXPECT_EQ(loneChanged.GetCount(), 0);
}

TEST_F(ModelObjectWrappersTest, FlagsAreTrueForAnyNumberButZeroAndShowTheirTexts)
{
    auto* const link = new DataModel::Objects::CCaptureParamLink();
    model.AddDisconnectAndPause(link, true);
    auto* const connection = new DataModel::Objects::CCaptureParamConnection();
    model.AddDisconnectAndPause(connection, true);
    auto* const recording = new DataModel::Objects::CCurveFromParamOverTime(nullptr, &timers);
    ASSERT_TRUE(model.AddOwnedObject(new CoreUtilities::TDestroyAdapter<
                                     DataModel::Objects::CCurveFromParamOverTime>(recording)));
    auto* const action = new DataModel::Objects::CAction(nullptr, false);
    ASSERT_TRUE(model.AddConstAction("act", action, nullptr, true));

    // This wrapper, like those for the recording's pause and the connection's mode, gets no event
    // from its object, so a change made by calling SetDiffMode directly would not be announced by
    // it.
    Param* const mode = CreateCaptureValueWrapper<DataModel::CLinkModeWrapper>(
        link, Switch("link.mode", DataModel::kLinkModeTexts, 0.0),
        &DataModel::Objects::CCaptureParamLink::IsDiffMode,
        &DataModel::Objects::CCaptureParamLink::SetDiffMode, nullptr, nullptr);
    Param* const paused = CreateCaptureValueWrapper<DataModel::CCurveRecordingPausedWrapper>(
        recording, Switch("rec.paused", DataModel::kRecordingPausedTexts, 0.0),
        &DataModel::Objects::CCurveFromParamOverTime::IsPaused,
        &DataModel::Objects::CCurveFromParamOverTime::SetPaused, nullptr, nullptr);
    // The action is handed over as Core::IEnable together with its own enabled event. The wrapper
    // then does not raise an event at a write but passes on the action's, which comes on a change
    // of state, whoever made it.
    Core::IEnable* const enable = action;
    Param* const enabled = CreateCaptureValueWrapper<DataModel::CEnabledWrapper>(
        enable, Switch("act.enabled", DataModel::kEnabledTexts, 1.0),
        &Core::IConstEnable::IsEnabled, &Core::IEnable::SetEnabled,
        &action->GetEnabledChangedEvent(), nullptr);
    Param* const connectionMode = CreateCaptureValueWrapper<DataModel::CConnectionModeWrapper>(
        connection, Switch("connection.mode", DataModel::kLinkModeTexts, 0.0),
        &DataModel::Objects::CCaptureParamConnection::IsDiffMode,
        &DataModel::Objects::CCaptureParamConnection::SetDiffMode, nullptr, nullptr);
    DataModel::IReverse* const reversible = connection;
    Param* const reverse = CreateCaptureValueWrapper<DataModel::CReverseWrapper>(
        reversible, Switch("connection.reverse", DataModel::kReverseTexts, 0.0),
        &DataModel::IReverse::IsReversed, &DataModel::IReverse::SetReverse,
        &reversible->GetReverseChangedEvent(), nullptr);
    ASSERT_TRUE(model.AddParam("link.mode", mode, nullptr, true));
    ASSERT_TRUE(model.AddParam("connection.mode", connectionMode, nullptr, true));
    ASSERT_TRUE(model.AddParam("connection.reverse", reverse, nullptr, true));
    ASSERT_TRUE(model.AddParam("rec.paused", paused, nullptr, true));
    ASSERT_TRUE(model.AddParam("act.enabled", enabled, nullptr, true));

    // The lambdas ask the objects themselves and not the wrappers, so a row shows that a write
    // arrived and not just that the wrapper remembers it.
    const auto isDiff = [&] { return link->IsDiffMode(); };
    const auto isConnectionDiff = [&] { return connection->IsDiffMode(); };
    const auto isReversed = [&] { return connection->IsReversed(); };
    const auto isPaused = [&] { return recording->IsPaused(); };
    const auto isEnabled = [&] { return action->IsEnabled(); };
    const struct
    {
        const char* name;
        Param* wrapper;
        std::function<bool()> state;
        const char* offText;
        const char* onText;
    } kRows[] = {
        {"mode", mode, isDiff, "normal", "diff"},
        {"connection mode", connectionMode, isConnectionDiff, "normal", "diff"},
        {"reverse", reverse, isReversed, "normal", "reverse"},
        {"paused", paused, isPaused, "running", "paused"},
        {"enabled", enabled, isEnabled, "disabled", "enabled"},
    };
    for (const auto& row : kRows)
    {
        SCOPED_TRACE(row.name);
        // The 0.5 shows that the number is compared with zero and not cut to an integer, which
        // would give 0; the -2.0 shows that the sign does not matter, and is read back as 1.0. The
        // final 1.0 leaves the flag on for the text check.
        for (const double written : {0.0, 0.5, 0.0, -2.0, 1.0})
        {
            row.wrapper->SetValue(written);
            EXPECT_EQ(row.state(), written != 0.0) << written;
            EXPECT_EQ(row.wrapper->GetValue(), written != 0.0 ? 1.0 : 0.0);
        }
        EXPECT_EQ(TakenText(row.wrapper->GetValueAsText()), row.onText);
        // The row ends with the flag off, which the checks after the loop depend on: there the
        // first SetReverse(true) and SetEnabled(true) must be real changes.
        row.wrapper->SetValue(0.0);
        EXPECT_EQ(TakenText(row.wrapper->GetValueAsText()), row.offText);
    }

    // The reverse flag and the enabled state are announced by their objects, also when changed
    // elsewhere, and only on a change.
    CEventCounter reverseChanged(reverse->GetValueChangedEvent());
    connection->SetReverse(true);
    // The connection is reversed already, so this write brings no second event, unlike a repeated
    // write to a wrapper that raises its own.
    reverse->SetValue(1.0);
    EXPECT_EQ(reverseChanged.GetCount(), 1);
    EXPECT_EQ(reverse->GetValue(), 1.0);
    CEventCounter enabledChanged(enabled->GetValueChangedEvent());
    action->SetEnabled(true);
    EXPECT_EQ(enabledChanged.GetCount(), 1);
    EXPECT_EQ(enabled->GetValue(), 1.0);
    enabled->SetValue(1.0);
    EXPECT_EQ(enabledChanged.GetCount(), 1);
}

TEST_F(ModelObjectWrappersTest, TheRefreshTimeReachesTheObjectBeyondTheDescribedRange)
{
    auto* const recording = new DataModel::Objects::CCurveFromParamOverTime(nullptr, &timers);
    ASSERT_TRUE(model.AddOwnedObject(new CoreUtilities::TDestroyAdapter<
                                     DataModel::Objects::CCurveFromParamOverTime>(recording)));
    // The range ends at 1000000 and is not applied to a write: 2000000 arrives at the recording as
    // an integer and is read back unchanged.
    const CParamInfo info(kParamTypeInteger, 0.0, 1000000.0, 50.0, "rec.refresh_time_ms", "ms");
    Core::IRefreshTime* const refresh = recording;
    Param* const wrapper = CreateCaptureValueWrapper<DataModel::CRefreshTimeWrapper>(
        refresh, info, &Core::IRefreshTime::GetRefreshTime, &Core::IRefreshTime::SetRefreshTime,
        nullptr, nullptr);
    ASSERT_TRUE(model.AddParam("rec.refresh_time_ms", wrapper, nullptr, true));

    CEventCounter changed(wrapper->GetValueChangedEvent());
    wrapper->SetValue(2000000.0);
    EXPECT_EQ(recording->GetRefreshTime(), 2000000);
    EXPECT_EQ(wrapper->GetValue(), 2000000.0);
    wrapper->SetValue(2000000.0);
    EXPECT_EQ(changed.GetCount(), 2);
}

TEST_F(ModelObjectWrappersTest, TheCountFollowsTheCollectionsCountEvent)
{
    // Taken before the relay listening to it, so that it is destroyed after the relay.
    auto* const owned = new CCountedItems();
    ASSERT_TRUE(model.AddOwnedObject(new CoreUtilities::TDestroyAdapter<CCountedItems>(owned)));
    CCountedItems& items = *owned;
    // countChanged hands its listeners an int, and the relay turns it into the kind of event that
    // the wrappers take as their value event. It is passed to both below, so a single change of
    // the collection reaches the listeners of both.
    auto* const relay = new DataModel::CCountChangedRelay(items.countChanged);
    ASSERT_TRUE(model.AddOwnedObject(
        new CoreUtilities::TDestroyAdapter<DataModel::CCountChangedRelay>(relay)));
    const CParamInfo info(kParamTypeInteger, 0.0, 4.0, 2.0, "items.count");
    Containers::ICount* const target = &items;
    Param* const count = CreateCaptureValueWrapper<DataModel::CCountWrapper>(
        target, info, &Containers::IConstCount::GetCount, &Containers::ICount::SetCount, relay,
        nullptr);
    ASSERT_TRUE(model.AddParam("items.count", count, nullptr, true));
    ConstParam* const constCount = CreateConstCaptureValueWrapper<DataModel::CConstCountWrapper>(
        target, info, &Containers::IConstCount::GetCount, relay, nullptr);
    ASSERT_TRUE(model.AddConstParam("items.each.count", constCount, nullptr, true));

    CEventCounter changed(count->GetValueChangedEvent());
    CEventCounter constChanged(constCount->GetValueChangedEvent());
    // 5 is above the described maximum of 4 and is shown as it is. SetCount is called on the
    // collection directly, and the event still reaches both parameters through the relay.
    items.SetCount(5);
    EXPECT_EQ(count->GetValue(), 5.0);
    EXPECT_EQ(constCount->GetValue(), 5.0);
    EXPECT_EQ(changed.GetCount(), 1);
    EXPECT_EQ(constChanged.GetCount(), 1);

    // 3.7 is cut to 3, which differs from 5, so the collection announces it. The wrapper adds no
    // event of its own, which is why the count rises by one and not by two.
    count->SetValue(3.7);
    EXPECT_EQ(items.GetCount(), 3);
    EXPECT_EQ(changed.GetCount(), 2);
    // The same count again changes nothing, so the collection has nothing to announce.
    count->SetValue(3.0);
    EXPECT_EQ(changed.GetCount(), 2);
}

TEST_F(ModelObjectWrappersTest, TheValueFormatReadsAndWritesTheShortFormAndResetsToItsDefault)
{
    auto* const gain = new CCaptureParam();
    auto* const converter = new DataModel::Objects::CParamValueToText("%.2f", false, "{value}");
    // The short form holds the precision alone: ".2" stands for "%.2f". It is set here so that the
    // first reading equals the default in the description.
    converter->SetValueFormat(".2");
    // gain's description holds the converter and the wrapper works on the same object, by the raw
    // pointer. A new converter set on gain would leave the wrapper pointing at the old one.
    gain->GetWritableInfo().SetValueToText(converter, true);
    ASSERT_TRUE(model.AddCaptureParam("gain", gain, nullptr, true));
    // The default is the short form, as the value format's creator gives it.
    const DataModel::Objects::CStringInfo info("gain.value_format", nullptr, ".2");
    ISkinModel::String* const format = CreateCaptureValueWrapper<DataModel::CValueFormatWrapper>(
        converter, info, &DataModel::Objects::CParamValueToText::GetValueFormat,
        &DataModel::Objects::CParamValueToText::SetValueFormat, nullptr, nullptr);
    ASSERT_TRUE(model.AddString("gain.value_format", format, nullptr, true));

    EXPECT_STREQ(format->GetValue(), ".2");
    CEventCounter changed(format->GetValueChangedEvent());
    format->SetValue(".4");
    EXPECT_STREQ(converter->GetPrintfFormat(), "%.4f");
    EXPECT_STREQ(format->GetValue(), ".4");
    EXPECT_EQ(changed.GetCount(), 1);

    // The reset action is not made by this test. Registering the string under "gain.value_format"
    // also puts an action in the model, under that id with ".ResetValue" added, and it is looked
    // up there by its full id.
    auto* const reset = Runtime::QueryInterface<DataModel::Objects::IConstAction>(
        model.GetObjects().GetObject("gain.value_format.ResetValue"));
    ASSERT_NE(reset, nullptr);
    // Executing it writes the description's default, ".2", through the wrapper, so that the
    // converter's printf format returns to "%.2f" too.
    reset->Execute();
    EXPECT_STREQ(format->GetValue(), ".2");
    EXPECT_STREQ(converter->GetPrintfFormat(), "%.2f");

    // A complete state without an entry for it writes the same default back.
    ASSERT_TRUE(model.AddPersistentObject("gain.value_format", nullptr, false));
    // The format is moved away from the default once more, since otherwise the state could leave
    // it alone and the checks would still hold.
    format->SetValue(".4");
    CModelState complete;
    model.ApplyState(complete);
    EXPECT_STREQ(format->GetValue(), ".2");
    EXPECT_STREQ(converter->GetPrintfFormat(), "%.2f");
}

} // namespace
} // namespace Mirren::AppEngine::WrapperTesting
