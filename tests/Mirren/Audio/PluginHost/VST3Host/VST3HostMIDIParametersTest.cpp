// MIDI controllers and program changes as parameter points of a hosted VST3 plug-in, over a
// controller double with a MIDI mapping and units, and the host side's parameter changes.
#include "Mirren/Audio/PluginHost/VST3Host/VST3HostMIDIParameters.h"

#include "ControllerDouble.h"
#include "MappingControllerDouble.h"
#include "Mirren/Audio/MIDI/MIDIEvent.h"
#include "Mirren/Audio/VST3Boundary/ParameterChanges.h"

#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/ivstunits.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>
#include <utility>
#include <vector>

namespace Mirren::Audio::VST3Host
{
namespace
{
using Steinberg::int32;
using Steinberg::kResultFalse;
using Steinberg::kResultOk;
using Steinberg::tresult;
using Steinberg::Vst::ParameterInfo;
using Steinberg::Vst::ParamID;
using Testing::CAssignments;
using Testing::CControllerDouble;
using Testing::CMappingController;
using Testing::ControllerParameter;
using Testing::SControllerParameter;

// Builds an event whose status byte carries the kind of message in its high four bits and, for
// channel messages, the channel counted from 0 in its low four: 0xC2 is a program change on
// channel 3. The offsets the tests expect come from the second argument of AddPoints, not from the
// 3 set here.
MIDI::CMIDIEvent Message(uint8_t status, uint8_t data1, uint8_t data2 = 0)
{
    MIDI::CMIDIEvent event;
    event.SetMessage(3, status, data1, data2);
    return event;
}

// The points added, as (parameter id, offset, value) in queue order.
std::vector<std::tuple<ParamID, int32, double>> Points(VST3Boundary::CParameterChanges& changes)
{
    // Flattening every queue lets a test compare the whole outcome at once, so an unexpected extra
    // point fails as surely as a missing one.
    std::vector<std::tuple<ParamID, int32, double>> points;
    for (int32 queueIndex = 0; queueIndex < changes.getParameterCount(); ++queueIndex)
    {
        Steinberg::Vst::IParamValueQueue* queue = changes.getParameterData(queueIndex);
        for (int32 point = 0; point < queue->getPointCount(); ++point)
        {
            int32 offset = 0;
            double value = 0.0;
            queue->getPoint(point, offset, value);
            points.emplace_back(queue->getParameterId(), offset, value);
        }
    }
    return points;
}

class VST3HostMIDIParametersTest : public ::testing::Test
{
protected:
    // Channel 3 (index 2) plays unit 7, whose program-change parameter (id 30) has 10 steps;
    // channel 1 plays unit 8, whose program-change parameter has no steps. Controller 7 on
    // channel 1 maps to parameter 10 on event bus 0 and to 11 on bus 1; pitch bend and channel
    // pressure on channel 1 map to 12 and 13 on bus 0.
    CMappingController controller{
        {ControllerParameter(10), ControllerParameter(11), ControllerParameter(12),
         ControllerParameter(13), ControllerParameter(20, ParameterInfo::kIsBypass),
         ControllerParameter(30, ParameterInfo::kIsProgramChange, 10, 7),
         ControllerParameter(31, ParameterInfo::kIsProgramChange, 0, 8),
         ControllerParameter(21, ParameterInfo::kIsBypass)},
        {{{0, 0, 7}, 10},
         {{1, 0, 7}, 11},
         {{0, 0, Steinberg::Vst::kPitchBend}, 12},
         {{0, 0, Steinberg::Vst::kAfterTouch}, 13}},
        {{2, 7}, {0, 8}}};
    // Declared after the controller and so destroyed before it: Build keeps a reference to the
    // controller's mapping, which must be given back while the controller still exists.
    CVST3HostMIDIParameters parameters;
    VST3Boundary::CParameterChanges changes{16, 4};
};

TEST_F(VST3HostMIDIParametersTest, BypassAndProgramChangeParametersAreFound)
{
    // The getters answer with positions in the controller's parameter list, not parameter ids: id
    // 30 stands sixth and is found as 5, and the bypass ids 20 and 21 stand at 4 and 7.
    parameters.Build(&controller, 2);
    EXPECT_EQ(parameters.GetBypassIndex(), 7);  // the last one flagged
    EXPECT_EQ(parameters.GetProgramChangeIndex(2), 5);
    EXPECT_EQ(parameters.GetProgramChangeIndex(0), 6);
    EXPECT_EQ(parameters.GetProgramChangeIndex(1), -1);  // no unit for that channel
    // MIDI channels run from 0 to 15, so 16 is the first index out of range and must give -1 like
    // a channel without a program parameter.
    EXPECT_EQ(parameters.GetProgramChangeIndex(16), -1);
    // Building again without a controller must forget what the earlier build found.
    parameters.Build(nullptr, 2);
    EXPECT_EQ(parameters.GetBypassIndex(), -1);
    EXPECT_EQ(parameters.GetProgramChangeIndex(2), -1);
}

TEST_F(VST3HostMIDIParametersTest, MessagesBecomePoints)
{
    parameters.Build(&controller, 2);
    // Values are scaled to 0..1 by the range of their source. Pitch bend joins two 7-bit halves,
    // low half first: 0x00, 0x40 is 64 * 128 = 8192 of 16383, slightly above one half. A program
    // is divided by the step count: 5 / 10 = 0.5, while 11 exceeds the 10 steps and gives no
    // point.
    const struct
    {
        const char* name;
        MIDI::CMIDIEvent event;
        std::vector<std::tuple<ParamID, int32, double>> points;
    } kCases[] = {
        {"a controller mapped on two event buses: one point per bus", Message(0xB0, 7, 127),
         {{10, 9, 1.0}, {11, 9, 1.0}}},
        {"pitch bend at centre", Message(0xE0, 0x00, 0x40), {{12, 9, 8192.0 / 16383.0}}},
        {"pitch bend at the top", Message(0xE0, 0x7F, 0x7F), {{12, 9, 1.0}}},
        {"channel pressure", Message(0xD0, 127), {{13, 9, 1.0}}},
        {"program change 5 on channel 3 of 10 steps", Message(0xC2, 5), {{30, 9, 0.5}}},
        {"program above the steps", Message(0xC2, 11), {}},
        {"program parameter without steps", Message(0xC0, 0), {}},
        {"program change on a channel without one", Message(0xC1, 1), {}},
        {"an unmapped controller", Message(0xB0, 8, 64), {}},
        {"an unmapped channel", Message(0xB5, 7, 64), {}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // The cases share one set of changes, so points left from the case before would show up in
        // this comparison.
        changes.Clear();
        // True is expected even where no point is: the result tells that the message is of a kind
        // handled here, not that it was mapped to a parameter.
        EXPECT_TRUE(parameters.AddPoints(c.event, 9, changes));
        EXPECT_EQ(Points(changes), c.points);
    }
}

TEST_F(VST3HostMIDIParametersTest, OtherMessagesAreNotTaken)
{
    parameters.Build(&controller, 2);
    // Note on, note off, polyphonic pressure and timing clock: AddPoints must refuse them and
    // leave the changes empty.
    for (const MIDI::CMIDIEvent& event : {Message(0x90, 60, 100), Message(0x80, 60, 0),
                                          Message(0xA0, 60, 9), Message(0xF8, 0)})
    {
        EXPECT_FALSE(parameters.AddPoints(event, 0, changes));
    }
    EXPECT_EQ(changes.getParameterCount(), 0);
}

TEST_F(VST3HostMIDIParametersTest, OneEventBusAsksOnlyThatBus)
{
    parameters.Build(&controller, 1);
    // The same controller gives two points when built for two buses; here parameter 11 on bus 1
    // must stay out. A controller value of 0 still makes a point.
    EXPECT_TRUE(parameters.AddPoints(Message(0xB0, 7, 0), 3, changes));
    EXPECT_EQ(Points(changes), (std::vector<std::tuple<ParamID, int32, double>>{{10, 3, 0.0}}));
}

TEST_F(VST3HostMIDIParametersTest, MappingReferenceIsGivenBack)
{
    // Counted relative to the start, so the test doesn't depend on the double's initial count.
    const int before = controller.GetReferenceCount();
    parameters.Build(&controller, 2);
    EXPECT_EQ(controller.GetReferenceCount(), before + 1);  // the mapping, kept
    parameters.Clear();
    EXPECT_EQ(controller.GetReferenceCount(), before);
}

} // namespace
} // namespace Mirren::Audio::VST3Host
