// The offline host's output parameter values: the last point of each block's queue kept for the
// parameters the controller declares, each change delivered to the controller once, and the last
// value of a processing thread delivered while the host's thread delivers beside it.
#include "tools/vst3-host/OutputParameterValues.h"

#include "Mirren/Audio/VST3Boundary/ParameterChanges.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace Corvex::VST3Host
{
namespace
{
using Mirren::Audio::VST3Boundary::CParameterChanges;
using Steinberg::Vst::ParamID;

// An edit controller that declares the parameters it is given and records every value set.
class CDeclaringController final : public Steinberg::Vst::IEditController
{
public:
    // The ids are reported in the order given, which need not be ascending.
    explicit CDeclaringController(std::vector<ParamID> ids) : ids(std::move(ids)) {}

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    // The controller lives on the test's stack, so references are not counted and releasing one
    // deletes nothing.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown*) override
    {
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API terminate() override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API setComponentState(Steinberg::IBStream*) override
    {
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream*) override
    {
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream*) override
    {
        return Steinberg::kResultOk;
    }
    Steinberg::int32 PLUGIN_API getParameterCount() override
    {
        return static_cast<Steinberg::int32>(ids.size());
    }
    // Clears the whole structure before filling in the id and the flags, so nothing from an
    // earlier call remains in it. An index outside the list leaves it untouched.
    Steinberg::tresult PLUGIN_API getParameterInfo(Steinberg::int32 index,
                                                   Steinberg::Vst::ParameterInfo& info) override
    {
        if (index < 0 || index >= getParameterCount())
            return Steinberg::kInvalidArgument;
        info = Steinberg::Vst::ParameterInfo{};
        info.id = ids[static_cast<size_t>(index)];
        // Read-only marks a parameter whose value the plug-in reports and the host does not
        // automate, which is the kind these tests are about.
        info.flags = Steinberg::Vst::ParameterInfo::kIsReadOnly;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API getParamStringByValue(ParamID, Steinberg::Vst::ParamValue,
                                                        Steinberg::Vst::String128) override
    {
        return Steinberg::kResultFalse;
    }
    Steinberg::tresult PLUGIN_API getParamValueByString(ParamID, Steinberg::Vst::TChar*,
                                                        Steinberg::Vst::ParamValue&) override
    {
        return Steinberg::kResultFalse;
    }
    // Plain and normalized values are the same here, so the numbers a test puts in a block are the
    // ones it finds in the record.
    Steinberg::Vst::ParamValue PLUGIN_API normalizedParamToPlain(
        ParamID, Steinberg::Vst::ParamValue value) override
    {
        return value;
    }
    Steinberg::Vst::ParamValue PLUGIN_API plainParamToNormalized(
        ParamID, Steinberg::Vst::ParamValue value) override
    {
        return value;
    }
    Steinberg::Vst::ParamValue PLUGIN_API getParamNormalized(ParamID) override { return 0.0; }
    Steinberg::tresult PLUGIN_API setParamNormalized(ParamID id,
                                                     Steinberg::Vst::ParamValue value) override
    {
        // Appended without a lock: only the thread that also reads the record may deliver to this
        // controller.
        set.emplace_back(id, value);
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API setComponentHandler(Steinberg::Vst::IComponentHandler*) override
    {
        return Steinberg::kResultOk;
    }
    Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString) override { return nullptr; }

    // One entry for each call, in the order of delivery, repeated values included.
    std::vector<std::pair<ParamID, double>> set;

private:
    std::vector<ParamID> ids;
};

TEST(OutputParameterValuesTest, TheLastPointOfADeclaredParameterIsKeptAndDeliveredOnce)
{
    CDeclaringController controller({9, 2, 5});
    COutputParameterValues values;
    values.Prepare(controller);
    CParameterChanges block;
    // Parameter 2 gets two points in one block, 0.1 at sample 0 and 0.4 at sample 10; only the
    // later one may remain.
    ASSERT_TRUE(block.Add(2, 0, 0.1));
    ASSERT_TRUE(block.Add(2, 10, 0.4));
    ASSERT_TRUE(block.Add(5, 0, 0.7));
    // A parameter the controller does not declare, and a queue without points.
    ASSERT_TRUE(block.Add(77, 0, 0.3));
    Steinberg::int32 index = 0;
    ASSERT_NE(block.addParameterData(9, index), nullptr);
    values.Take(block);

    EXPECT_EQ(values.Get(2), std::optional<double>(0.4));
    EXPECT_EQ(values.Get(5), std::optional<double>(0.7));
    EXPECT_EQ(values.Get(9), std::nullopt);
    EXPECT_EQ(values.Get(77), std::nullopt);
    // The result is the number of values handed over: parameters 2 and 5 have one each, while 9
    // has no point and 77 is not declared.
    EXPECT_EQ(values.Deliver(controller), 2);
    // 2 comes before 5 in the controller's list, in the block and by number, so the expected order
    // does not tell these apart.
    const std::vector<std::pair<ParamID, double>> first = {{2, 0.4}, {5, 0.7}};
    EXPECT_EQ(controller.set, first);
    EXPECT_EQ(values.Deliver(controller), 0) << "a value is delivered once";

    // Emptied so that the next block carries a change of parameter 5 alone; the points of
    // parameter 2 would otherwise be taken again.
    block.Clear();
    ASSERT_TRUE(block.Add(5, 3, 0.2));
    values.Take(block);
    EXPECT_EQ(values.Deliver(controller), 1);
    EXPECT_EQ(controller.set.back(), std::make_pair(ParamID{5}, 0.2));
    // The value of a block without a change is kept.
    EXPECT_EQ(values.Get(2), std::optional<double>(0.4));
    values.Clear();
    EXPECT_EQ(values.Get(2), std::nullopt);
}

TEST(OutputParameterValuesTest, TheLastValueOfTheProcessingThreadReachesTheController)
{
    // The values rise from 1/20000 in the first block to exactly 1.0 in the last, so a value's
    // size tells how recent it is and 1.0 marks the end.
    constexpr int kBlocks = 20000;
    CDeclaringController controller({1});
    COutputParameterValues values;
    // Done before the thread starts, so the set of parameters is settled by the time the first
    // block is taken.
    values.Prepare(controller);
    std::thread processing(
        [&values]()
        {
            // The block belongs to this thread and the controller to the other; the values object
            // is all that the two share.
            CParameterChanges block(1, 1);
            for (int count = 1; count <= kBlocks; ++count)
            {
                block.Clear();
                block.Add(1, 0, static_cast<double>(count) / kBlocks);
                values.Take(block);
            }
        });
    // The host's thread delivers while the blocks go on, and once more after the last.
    while (controller.set.size() < 100 && values.Get(1) != std::optional<double>(1.0))
        values.Deliver(controller);
    // The loop above may end at 100 recorded values, long before the last block. Joining first
    // ensures that the final delivery below comes after the last value was taken.
    processing.join();
    values.Deliver(controller);
    ASSERT_FALSE(controller.set.empty());
    EXPECT_EQ(controller.set.back().second, 1.0);
    // Values may be skipped between two deliveries, so the record need not hold all 20000, but it
    // may never step back.
    for (size_t index = 1; index < controller.set.size(); ++index)
        EXPECT_LE(controller.set[index - 1].second, controller.set[index].second)
            << "an older value delivered after a newer one";
}

} // namespace
} // namespace Corvex::VST3Host
