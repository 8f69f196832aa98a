// The edit controller as a host reads it: the parameter list with its ids, titles, flags and
// steps, the conversions, the MIDI mapping, the units and the program list, host edits reaching
// the core and plug-in changes reaching the host on its main thread.
#include "MirrenExt/VST3Plugin/VST3Controller.h"

#include "Mirren/Audio/Plugin/AudioPluginDataPath.h"
#include "Mirren/Audio/Plugin/AudioPluginPresets.h"
#include "Mirren/Audio/Plugin/AudioPluginStaticSettings.h"
#include "MirrenExt/VST3Plugin/VST3ParamsAdapter.h"
#include "MirrenExt/VST3Plugin/VST3Plug.h"
#include "tests/MirrenExt/VST3Plugin/VST3HostRecorder.h"
#include "tests/MirrenExt/VST3Plugin/VST3PlugFixture.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

namespace MirrenExt::VST3Plugin
{
namespace
{
using Steinberg::kResultFalse;
using Steinberg::kResultOk;
using Steinberg::tresult;
using Steinberg::Vst::ParameterInfo;
namespace Objects = Mirren::DataModel::Objects;

// Nine parameters of its own besides "Bypass" and three outputs: ten inputs in all, as a host
// counts them.
class CManyParamsCore : public Testing::CVST3TestCore
{
public:
    // The order of the Add calls fixes the host ids: the base core's "Bypass" and "Gain" hold 0
    // and 1, so "Steps" is 2, "Switch" 3, "Fire" 4 and the long names 5 to 9. The tables in the
    // tests rely on these numbers.
    CManyParamsCore()
    {
        // A whole-number range reports its width as the step count: -3 to 5 gives 8 steps for nine
        // values. The default 0 lies at 3 / 8 = 0.375 on the host's scale.
        inputParams.Add(Objects::CParamInfo(Objects::kParamTypeInteger, -3.0, 5.0, 0.0, "Steps"));
        inputParams.Add(Objects::CParamInfo(Objects::kParamTypeBoolean, 0.0, 1.0, 1.0, "Switch"));
        inputParams.Add(Objects::CParamInfo(Objects::kParamTypeTrigger, 0.0, 1.0, 0.0, "Fire"));
        // Five equal names fill the count up to ten inputs; they are told apart by id alone, and
        // their length exercises the shortening of titles.
        for (int index = 0; index < 5; ++index)
            inputParams.Add(Objects::CParamInfo(Objects::kParamTypeReal, 0.0, 1.0, 0.5,
                                                "A rather long parameter name"));
        // Outputs are numbered after the inputs: with ten inputs "Level" is 10, "Peak" 11 and
        // "Hold" 12.
        outputParams.Add(Objects::CParamInfo(Objects::kParamTypeReal, 0.0, 1.0, 0.0, "Peak"));
        outputParams.Add(Objects::CParamInfo(Objects::kParamTypeReal, 0.0, 1.0, 0.0, "Hold"));
    }
};

// Its "Odd" range rounds its default on the way through the host's scale:
// -1.7 + (0.1 + 1.7) / 5 * 5 is 0.09999999999999987.
class COddDefaultCore : public Testing::CVST3TestCore
{
public:
    // These three follow "Bypass" and "Gain" as ids 2 to 4, which makes the five inputs the reset
    // test walks through.
    COddDefaultCore()
    {
        inputParams.Add(Objects::CParamInfo(Objects::kParamTypeReal, -1.7, 3.3, 0.1, "Odd"));
        // The default 2 lies at (2 + 3) / 8 = 0.625, a fraction that binary floating point holds
        // exactly, unlike the 0.36 of "Odd".
        inputParams.Add(Objects::CParamInfo(Objects::kParamTypeInteger, -3.0, 5.0, 2.0, "Steps"));
        inputParams.Add(Objects::CParamInfo(Objects::kParamTypeBoolean, 0.0, 1.0, 1.0, "Switch"));
    }
};

// Copies up to the terminating zero, so the host string must be terminated. The cast bridges the
// SDK's own character type and char16_t, and the copy lets the tests compare by content instead of
// by pointer.
std::u16string Text(const Steinberg::Vst::String128 text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text));
}

// Adds to the fixture the means to swap the core under test. The plug is rebuilt for that, since
// the core is handed over in the construction parameters.
class VST3ControllerTest : public Testing::VST3PlugFixture
{
protected:
    void UseManyParams() { UseCore(new CManyParamsCore()); }
    // Shuts down the fixture's current plug and builds a new one around the given core. It returns
    // void because ASSERT_EQ leaves the function with a plain return.
    void UseCore(Testing::CVST3TestCore* newCore)
    {
        // The old plug is terminated before its reference is given up, the order in which a VST3
        // host ends a component.
        plug->terminate();
        plug->release();
        Mirren::Audio::Plugin::CAudioPluginInternalsParams params;
        // The fixture's own pointer has to follow the swap, or it would still point at the core of
        // the plug just released.
        core = newCore;
        params.core = core;
        params.packageInfo = &package;
        plug = new Testing::CGainStatePlug(params);
        ASSERT_EQ(plug->initialize(nullptr), kResultOk);
    }
    // The controller belongs to the current plug, so a test takes this reference after UseCore or
    // Recreate, not before; one taken earlier would refer to the replaced plug.
    CVST3Controller& Controller() { return plug->GetController(); }
};

// Checks the whole id layout by samples from each block. With 10 inputs and 3 outputs: inputs 0 to
// 9, outputs 10 to 12, the preset parameter 13, one program change per MIDI channel 14 to 29, then
// 16 * 130 = 2080 controllers from 30 to 2109, and one last internal parameter, 2110.
TEST_F(VST3ControllerTest, ParameterIdsRunFromTheInputsToTheMIDIControllers)
{
    UseManyParams();
    CVST3Controller& controller = Controller();
    ASSERT_EQ(plug->GetInputParamsInfo().GetCount(), 10);
    ASSERT_EQ(plug->GetOutputParamsInfo().GetCount(), 3);
    // The sum of the blocks: 10 + 3 + 1 + 16 + 2080 + 1 = 2111.
    EXPECT_EQ(controller.getParameterCount(), 2111);
    EXPECT_EQ(controller.GetProgramChangeBaseId(), 14);
    EXPECT_EQ(controller.GetControllerBaseId(), 30);
    const struct
    {
        int id;
        const char16_t* title;
        const char16_t* shortTitle;
        // Zero means continuous; otherwise it is the number of values less one, so a switch has 1
        // and the 128 MIDI programs have 127.
        int32_t steps;
        // ParameterInfo's flag bits, written as numbers so that a changed bit shows: 0x10001 is
        // kCanAutomate with kIsBypass, 0x8008 is kIsProgramChange with kIsList. The MIDI
        // controllers carry no flag at all and so are not offered for automation.
        int32_t flags;
        // The program changes of the 16 channels sit in units 1 to 16, one each, so id 14 is in
        // unit 1 and id 29 in unit 16; the other rows are in the root unit 0.
        int32_t unit;
        // The description's default on the host's scale, where the row gives it (a fresh
        // instance's value for the plug-in's own); the table's 0 beyond the plug-in's own.
        std::optional<double> defaultNormalized;
    } kCases[] = {
        {0, u"Bypass", u"Bypass", 1, 0x10001, 0, 0.0},
        {1, u"Gain", u"Gain", 0, 1, 0, 0.5},
        {2, u"Steps", u"Steps", 8, 1, 0, std::nullopt},
        {3, u"Switch", u"Switch", 1, 1, 0, 1.0},
        {4, u"Fire", u"Fire", 1, 1, 0, 0.0},
        // The read-outs are read-only (kIsReadOnly).
        {10, u"OUT:Level", u"Level", 0, 2, 0, 0.0},
        {12, u"OUT:Hold", u"Hold", 0, 2, 0, 0.0},
        {13, u"Factory Preset", u"Preset", 0, 0x8000, 0, 0.0},
        {14, u"MIDI Program Change", u"MIDI PC", 127, 0x8008, 1, 0.0},
        {29, u"MIDI Program Change", u"MIDI PC", 127, 0x8008, 16, 0.0},
        {30, u"MIDI Controller", u"MIDI Ctrl", 0, 0, 0, 0.0},
        {289, u"MIDI Controller", u"MIDI Ctrl", 0, 0, 0, 0.0},
        {2109, u"MIDI Controller", u"MIDI Ctrl", 0, 0, 0, 0.0},
        // Last, hidden and read-only (kIsReadOnly, kIsHidden): the blocks' call for the host's
        // main thread, named for the hosts that list it anyway.
        {2110, u"Host Sync (internal, leave alone)", u"Internal", 1, 0x12, 0, 0.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.id);
        ParameterInfo info{};
        // The argument is a position in the list, not an id. The two are the same number here,
        // which the next check confirms for each row.
        ASSERT_EQ(controller.getParameterInfo(c.id, info), kResultOk);
        EXPECT_EQ(info.id, static_cast<Steinberg::Vst::ParamID>(c.id));
        EXPECT_EQ(Text(info.title), c.title);
        EXPECT_EQ(Text(info.shortTitle), c.shortTitle);
        EXPECT_EQ(info.stepCount, c.steps);
        EXPECT_EQ(info.flags, c.flags);
        EXPECT_EQ(info.unitId, c.unit);
        // Rows without a default of their own are compared with the current value, which works
        // because nothing has been edited since the plug was built.
        EXPECT_EQ(info.defaultNormalizedValue,
                  c.defaultNormalized.value_or(controller.getParamNormalized(info.id)));
    }
    // Short titles are shortened to eight characters, titles to the host's limit.
    ParameterInfo info{};
    // Id 5 is the first of the long names. Its title fits the host's 128 characters and stays
    // whole, while the short title is cut.
    ASSERT_EQ(controller.getParameterInfo(5, info), kResultOk);
    EXPECT_LE(Text(info.shortTitle).size(), 8u);
    EXPECT_EQ(Text(info.title), u"A rather long parameter name");
    // The count itself is the first index past the end, since positions start at zero.
    EXPECT_EQ(controller.getParameterInfo(2111, info), kResultFalse);
    EXPECT_EQ(controller.getParameterInfo(-1, info), kResultFalse);
}

// A host's "reset to default" sets the declared default: the plug-in must then hold exactly the
// value a new instance starts from, or the reset would not sound as a fresh instance.
TEST_F(VST3ControllerTest, ResetToTheDeclaredDefaultGivesTheFreshValueExactly)
{
    // The core must be swapped before the controller is fetched, as the swap replaces the
    // controller too.
    UseCore(new COddDefaultCore());
    CVST3Controller& controller = Controller();
    const int inputs = plug->GetInputParamsInfo().GetCount();
    ASSERT_EQ(inputs, 5);
    for (int id = 0; id < inputs; ++id)
    {
        ParameterInfo info{};
        ASSERT_EQ(controller.getParameterInfo(id, info), kResultOk);
        const std::u16string title = Text(info.title);
        SCOPED_TRACE(std::string(title.begin(), title.end()));
        // The adapter gives the value on the core's scale, the controller the same value on the
        // host's scale from 0 to 1. Inputs take the first ids, so the id also serves as the
        // adapter's index.
        const CVST3ParamAdapter& adapter = controller.GetInputAdapters().GetAdapter(id);
        // Read before the first edit, so this is the value a new instance starts with.
        const double fresh = adapter.GetValue();
        // Exact comparison is intended here and below: a tolerance would hide the last-digit
        // rounding that the "Odd" range provokes.
        EXPECT_EQ(fresh, plug->GetInputParamsInfo().GetAt(id).GetDefault());
        EXPECT_EQ(info.defaultNormalizedValue, controller.getParamNormalized(id));
        // Picks the end of the range farther from the default, so that the edit is sure to change
        // the value: 0.36 for "Odd" goes to 1.0, 0.625 for "Steps" goes to 0.0, and 0.5 for "Gain"
        // also to 0.0.
        const double away = info.defaultNormalizedValue < 0.5 ? 1.0 : 0.0;
        ASSERT_EQ(controller.setParamNormalized(id, away), kResultOk);
        // Without this check the reset below would pass even if setParamNormalized did nothing.
        EXPECT_NE(adapter.GetValue(), fresh);
        ASSERT_EQ(controller.setParamNormalized(id, info.defaultNormalizedValue), kResultOk);
        EXPECT_EQ(adapter.GetValue(), fresh);
        EXPECT_EQ(controller.getParamNormalized(id), info.defaultNormalizedValue);
    }
}

// The id is the controller base plus channel * 130 + number, and the bus index does not enter into
// it.
TEST_F(VST3ControllerTest, MIDIMappingNamesTheControllerParametersOnly)
{
    UseManyParams();
    CVST3Controller& controller = Controller();
    Steinberg::Vst::ParamID id = 0;
    ASSERT_EQ(controller.getMidiControllerAssignment(0, 2, 7, id), kResultOk);
    // Channel 2, number 7: 2 * 130 + 7 = 267.
    EXPECT_EQ(id, static_cast<Steinberg::Vst::ParamID>(controller.GetControllerBaseId() + 267));
    ASSERT_EQ(controller.getMidiControllerAssignment(3, 1, 129, id), kResultOk);
    // Channel 1, number 129, the last of its channel: 30 + 130 + 129 = 289. Bus 3 gives the same
    // numbering as bus 0.
    EXPECT_EQ(id, 289u);
    // Beyond 16 channels or 130 numbers there is no such parameter: never another one's id.
    const struct
    {
        Steinberg::int16 channel;
        Steinberg::Vst::CtrlNumber number;
    } kRefused[] = {{16, 0}, {-1, 0}, {0, 130}, {0, -1}, {15, 200}};
    // The row {0, 130} matters most: unchecked, the formula would give the id of channel 1, number
    // 0.
    for (const auto& c : kRefused)
    {
        SCOPED_TRACE(std::to_string(c.channel) + " " + std::to_string(c.number));
        // A marker value, set anew for each row, shows that a refused call leaves the caller's id
        // as it was.
        id = 12345;
        EXPECT_EQ(controller.getMidiControllerAssignment(0, c.channel, c.number, id),
                  kResultFalse);
        EXPECT_EQ(id, 12345u);
    }
}

// With two inputs and one output the preset parameter is 3, the program changes start at 4 and the
// controllers at 20, so the ids used here are 3, 7 and 151. Plain values follow the core's range
// for its own parameters, 0 to 127 for programs, and equal the host's value for the MIDI
// controllers.
TEST_F(VST3ControllerTest, ConversionsOfOwnProgramAndMIDIParameters)
{
    CVST3Controller& controller = Controller();
    // Two inputs ("Bypass", "Gain" 0..2) and one output ("Level" 0..10).
    const int program = controller.GetProgramChangeBaseId() - 1;
    const int channelProgram = controller.GetProgramChangeBaseId() + 3;
    const int midiController = controller.GetControllerBaseId() + 131;
    EXPECT_DOUBLE_EQ(controller.normalizedParamToPlain(1, 0.8), 1.6);
    EXPECT_DOUBLE_EQ(controller.plainParamToNormalized(1, 1.6), 0.8);
    EXPECT_DOUBLE_EQ(controller.normalizedParamToPlain(2, 0.3), 3.0);
    // Programs are scaled without rounding: 0.5 * 127 stays 63.5, so the way back gives 0.5 again.
    EXPECT_DOUBLE_EQ(controller.normalizedParamToPlain(program, 0.5), 63.5);
    EXPECT_DOUBLE_EQ(controller.plainParamToNormalized(program, 63.5), 0.5);
    EXPECT_DOUBLE_EQ(controller.normalizedParamToPlain(channelProgram, 1.0), 127.0);
    EXPECT_DOUBLE_EQ(controller.plainParamToNormalized(channelProgram, 127.0), 1.0);
    EXPECT_DOUBLE_EQ(controller.normalizedParamToPlain(midiController, 0.37), 0.37);
    EXPECT_DOUBLE_EQ(controller.plainParamToNormalized(midiController, 0.37), 0.37);
    // An id outside the list passes its value through unchanged.
    EXPECT_DOUBLE_EQ(controller.normalizedParamToPlain(100000, 0.37), 0.37);

    Steinberg::Vst::String128 text = {};
    // The text goes out and back through the plug-in's own formatting, hence the small tolerance
    // instead of equality.
    ASSERT_EQ(controller.getParamStringByValue(1, 0.75, text), kResultOk);
    Steinberg::Vst::ParamValue normalized = 0.0;
    ASSERT_EQ(controller.getParamValueByString(1, text, normalized), kResultOk);
    EXPECT_NEAR(normalized, 0.75, 1e-6);
    Steinberg::Vst::TChar garbage[] = {u'x', u'y', 0};
    EXPECT_EQ(controller.getParamValueByString(1, garbage, normalized), kResultFalse);
    // The MIDI and preset parameters have no text of their own; the calls are refused in either
    // direction.
    EXPECT_EQ(controller.getParamStringByValue(midiController, 0.5, text), kResultFalse);
    EXPECT_EQ(controller.getParamStringByValue(program, 0.5, text), kResultFalse);
    EXPECT_EQ(controller.getParamValueByString(midiController, text, normalized), kResultFalse);

    // The MIDI parameters keep the host's values; they are not the plug-in's state.
    EXPECT_EQ(controller.setParamNormalized(channelProgram, 0.25), kResultOk);
    EXPECT_EQ(controller.setParamNormalized(midiController, 0.75), kResultOk);
    EXPECT_DOUBLE_EQ(controller.getParamNormalized(channelProgram), 0.25);
    EXPECT_DOUBLE_EQ(controller.getParamNormalized(midiController), 0.75);
    // The preset parameter accepts the write but still reads 0, unlike the MIDI parameters above,
    // which give back what was set.
    EXPECT_EQ(controller.setParamNormalized(program, 0.5), kResultOk);
    EXPECT_DOUBLE_EQ(controller.getParamNormalized(program), 0.0);
    // The count is one past the last id: a write there is refused, and a read gives 0 because
    // getParamNormalized has no result code.
    EXPECT_EQ(controller.setParamNormalized(controller.getParameterCount(), 0.5), kResultFalse);
    EXPECT_DOUBLE_EQ(controller.getParamNormalized(controller.getParameterCount()), 0.0);
}

// Unit 0 is the root, and units 1 to 16 hang below it, one for each MIDI channel. Only the root's
// list is described through getProgramListInfo, although each channel's unit names a list id equal
// to its own.
TEST_F(VST3ControllerTest, UnitsAndTheProgramList)
{
    CVST3Controller& controller = Controller();
    EXPECT_EQ(controller.getUnitCount(), 17);
    Steinberg::Vst::UnitInfo unit{};
    ASSERT_EQ(controller.getUnitInfo(0, unit), kResultOk);
    EXPECT_EQ(unit.id, 0);
    EXPECT_EQ(unit.parentUnitId, -1);
    EXPECT_EQ(unit.programListId, 0x66616374);
    EXPECT_EQ(Text(unit.name), u"Main Unit");
    for (int index = 1; index <= 16; ++index)
    {
        SCOPED_TRACE(index);
        ASSERT_EQ(controller.getUnitInfo(index, unit), kResultOk);
        EXPECT_EQ(unit.id, index);
        EXPECT_EQ(unit.parentUnitId, 0);
        EXPECT_EQ(unit.programListId, index);
        EXPECT_EQ(Text(unit.name), u"MIDI Program Change");
    }
    EXPECT_EQ(controller.getUnitInfo(17, unit), kResultFalse);
    EXPECT_EQ(controller.getUnitInfo(-1, unit), kResultFalse);

    EXPECT_EQ(controller.getProgramListCount(), 1);
    Steinberg::Vst::ProgramListInfo list{};
    ASSERT_EQ(controller.getProgramListInfo(0, list), kResultOk);
    EXPECT_EQ(list.id, 0x66616374);
    EXPECT_EQ(Text(list.name), u"Factory Presets");
    EXPECT_EQ(list.programCount, 0);
    EXPECT_EQ(controller.getProgramListInfo(1, list), kResultFalse);

    // A marker text: the refused calls below must leave the caller's buffer alone.
    Steinberg::Vst::String128 name = {u'x', 0};
    const int presets = plug->GetPresets().GetFactoryPresets().GetCount();
    // The number of presets is the first index past the end, so it is refused whatever the folder
    // holds.
    EXPECT_EQ(controller.getProgramName(0x66616374, presets, name), kResultFalse);
    EXPECT_EQ(controller.getProgramName(0x66616374, -1, name), kResultFalse);
    EXPECT_EQ(controller.getProgramName(5, 0, name), kResultFalse);
    EXPECT_EQ(Text(name), u"x");

    Steinberg::Vst::UnitID byBus = -5;
    // A channel of the event input maps to the unit one above it, as unit 0 is the root: channel 4
    // gives unit 5. The start value -5 shows that the call really wrote.
    EXPECT_EQ(controller.getUnitByBus(Steinberg::Vst::kEvent, Steinberg::Vst::kInput, 0, 4, byBus),
              kResultOk);
    EXPECT_EQ(byBus, 5);
    EXPECT_EQ(controller.getSelectedUnit(), 0);
    // The root stays the selected unit; choosing it again succeeds, and choosing a channel's unit
    // is refused.
    EXPECT_EQ(controller.selectUnit(0), kResultOk);
    EXPECT_EQ(controller.selectUnit(3), kResultFalse);
    EXPECT_EQ(controller.createView("editor"), nullptr);
    EXPECT_EQ(controller.createView("Editor"), nullptr);
    EXPECT_EQ(controller.setState(nullptr), Steinberg::kNotImplemented);
}

// Both presets are listed under the same name, "Program", not under their file names. Indexes
// outside 0 and 1 are refused and leave the marker text in place.
TEST_F(VST3ControllerTest, EachFactoryPresetIsAProgramOfTheList)
{
    const std::string folder = plug->GetStaticSettings().GetFilePaths().GetPresetsFolderPath();
    std::filesystem::create_directories(folder);
    // The files have to be on disk before Recreate, since it is the newly built plug that is
    // expected to count them. Each stream is a temporary and closes its file at the end of its
    // statement.
    for (const char* name : {"A", "B"})
        std::ofstream(folder + "/" + name + ".preset") << "<?xml version=\"1.0\"?>\n<Preset/>\n";
    Recreate(Testing::ETestLayouts::kChoice);
    ASSERT_EQ(plug->GetPresets().GetFactoryPresetCount(), 2);
    const struct
    {
        Steinberg::int32 index;
        tresult result;
        std::u16string name;
    } kCases[] = {{-1, kResultFalse, u"x"},
                  {0, kResultOk, u"Program"},
                  {1, kResultOk, u"Program"},
                  {2, kResultFalse, u"x"}};
    for (const auto& c : kCases)
    {
        Steinberg::Vst::String128 name = {u'x', 0};
        EXPECT_EQ(Controller().getProgramName(0x66616374, c.index, name), c.result) << c.index;
        EXPECT_EQ(Text(name), c.name) << c.index;
    }
}

// The reference counts are followed throughout: each successful queryInterface adds one, which is
// released again, so that the last release can be checked exactly.
TEST_F(VST3ControllerTest, TheComponentHandsOutItsControllerWithItsInterfaces)
{
    void* object = nullptr;
    ASSERT_EQ(plug->queryInterface(Steinberg::Vst::IEditController::iid, &object), kResultOk);
    // A void pointer may only be cast back to the interface that was asked for, here
    // IEditController; with several base classes another type could mean another address.
    auto* controller = static_cast<Steinberg::Vst::IEditController*>(object);
    EXPECT_EQ(controller, static_cast<Steinberg::Vst::IEditController*>(&Controller()));
    void* mapping = nullptr;
    ASSERT_EQ(controller->queryInterface(Steinberg::Vst::IMidiMapping::iid, &mapping), kResultOk);
    static_cast<Steinberg::Vst::IMidiMapping*>(mapping)->release();
    void* units = nullptr;
    ASSERT_EQ(controller->queryInterface(Steinberg::Vst::IUnitInfo::iid, &units), kResultOk);
    static_cast<Steinberg::Vst::IUnitInfo*>(units)->release();
    // Starts as a non-null pointer, so that the check below proves a refused query clears it.
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(controller->queryInterface(Steinberg::Vst::IComponent::iid, &none),
              Steinberg::kNoInterface);
    EXPECT_EQ(none, nullptr);
    // The component has already been initialised by the fixture; a host that treats the controller
    // as a separate object may still make this pair of calls, and both must succeed.
    EXPECT_EQ(controller->initialize(nullptr), kResultOk);
    EXPECT_EQ(controller->terminate(), kResultOk);
    // The component keeps its own reference.
    EXPECT_EQ(controller->release(), 1u);
}

// A host may release the component first and the controller after it: the adapters, which
// borrow the component's parameter descriptions, go with the component, and the controller's
// last calls still succeed.
TEST_F(VST3ControllerTest, AHostHoldingTheControllerPastTheComponentLetsItGoCleanly)
{
    void* object = nullptr;
    ASSERT_EQ(plug->queryInterface(Steinberg::Vst::IEditController::iid, &object), kResultOk);
    auto* controller = static_cast<Steinberg::Vst::IEditController*>(object);
    Testing::CEditRecorder recorder;
    ASSERT_EQ(controller->setComponentHandler(&recorder), kResultOk);
    plug->terminate();
    // A result of zero means the component is gone, although the host still holds its controller.
    EXPECT_EQ(plug->release(), 0u);
    // The pointer now dangles, so it is cleared to keep it from being used or released again.
    plug = nullptr;
    EXPECT_EQ(controller->setComponentHandler(nullptr), kResultOk);
    EXPECT_EQ(controller->terminate(), kResultOk);
    // The host's reference was the last one, so the controller ends here and not with the
    // component.
    EXPECT_EQ(controller->release(), 0u);
}

// Follows an edit from the controller through process to the sound: 0.8 on "Gain", whose range is
// 0 to 2, is a factor of 1.6, so an input of 0.5 comes out as 0.8.
TEST_F(VST3ControllerTest, AHostEditReachesTheCore)
{
    Start();
    input.Resize(2, 64, 0.5f);
    output.Resize(2, 64, 0.0f);
    ASSERT_EQ(Controller().setParamNormalized(1, 0.8), kResultOk);
    EXPECT_DOUBLE_EQ(Controller().getParamNormalized(1), 0.8);
    for (int block = 0; block < 3; ++block)
    {
        Steinberg::Vst::ProcessData data = MakeBlock(64);
        ASSERT_EQ(plug->process(data), kResultOk);
    }
    // Only the last sample of the third block is judged, 192 samples after the edit, so the test
    // does not demand that the new gain applies from the first sample.
    EXPECT_FLOAT_EQ(output.channels[0][63], 0.5f * 1.6f);
    // The bypass parameter bypasses.
    ASSERT_EQ(Controller().setParamNormalized(0, 1.0), kResultOk);
    EXPECT_TRUE(Controller().IsBypassed());
}

// A change made off the main thread takes three steps: the adapter notes it, the timer posts it,
// and the main thread's invoker sends it. Joining each thread before looking makes the order
// certain, and the empty results in between prove that neither thread called the host.
TEST_F(VST3ControllerTest, PluginChangesReachTheHostOnItsMainThread)
{
    Testing::CEditRecorder host;
    ASSERT_EQ(Controller().setComponentHandler(&host), kResultOk);
    CVST3ParamAdapter& gain = Controller().GetInputAdapters().GetAdapter(1);
    // A gesture made elsewhere, as by MIDI control on the audio thread.
    std::thread audio([&] {
        gain.BeginCapture();
        gain.SetValue(0.5);
        gain.SetValue(1.5);
        gain.EndCapture();
    });
    audio.join();
    EXPECT_TRUE(host.Take().empty());
    // The timer runs on its own thread and only posts; the main thread delivers.
    std::thread timer([this] { plug->OnTimer(); });
    timer.join();
    EXPECT_TRUE(host.Take().empty());
    plug->GetMainThreadInvoker().RunPending();
    // The two values of the gesture arrive as one edit with the last of them: 1.5 in a range of 0
    // to 2 is 0.75.
    const std::vector<std::string> expected = {"begin 1", "perform 1 0.750000", "end 1"};
    EXPECT_EQ(host.Take(), expected);
    EXPECT_TRUE(host.AllFrom(std::this_thread::get_id()));
    // On the main thread a change goes out at once, as an edit the host records.
    gain.SetValue(1.0);
    EXPECT_EQ(host.Take(),
              (std::vector<std::string>{"begin 1", "perform 1 0.500000", "end 1"}));
    EXPECT_EQ(Controller().setComponentHandler(nullptr), kResultOk);
    // Without a handler the change stays inside the plug-in; the recorder must see nothing of it.
    gain.SetValue(2.0);
    EXPECT_TRUE(host.Take().empty());
}

// The plug is rebuilt by hand to keep a pointer of the core's own type, through which the test
// sets the level. The value reaches the controller only through process, even when the block has
// no samples.
TEST_F(VST3ControllerTest, OutputValuesReachTheHostsReadingAfterAFlushBlock)
{
    plug->terminate();
    plug->release();
    Mirren::Audio::Plugin::CAudioPluginInternalsParams params;
    auto* levelCore = new Testing::CVST3LevelCore();
    core = levelCore;
    params.core = levelCore;
    params.packageInfo = &package;
    plug = new Testing::CGainStatePlug(params);
    ASSERT_EQ(plug->initialize(nullptr), kResultOk);
    Testing::CEditRecorder host;
    ASSERT_EQ(Controller().setComponentHandler(&host), kResultOk);
    Start();
    // Zero samples on two channels make the flush block, which a host sends to exchange parameters
    // without audio.
    output.Resize(2, 0, 0.0f);
    input.Resize(2, 0, 0.0f);
    levelCore->level.value = 5.0;
    // "Level" is parameter 2: "Bypass" and "Gain" come first.
    EXPECT_DOUBLE_EQ(Controller().getParamNormalized(2), 0.0);
    Steinberg::Vst::ProcessData data = MakeBlock(0);
    ASSERT_EQ(plug->process(data), kResultOk);
    // 5.0 in the range 0 to 10 is 0.5 on the host's scale. The output adapters count from zero on
    // their own, so parameter 2 is output adapter 0.
    EXPECT_DOUBLE_EQ(Controller().getParamNormalized(2), 0.5);
    EXPECT_DOUBLE_EQ(Controller().GetOutputAdapters().GetAdapter(0).GetValue(), 5.0);
    // The host reads outputs; it is not sent edits for them.
    EXPECT_TRUE(host.Take().empty());
    // The recorder is a local object and ends before the fixture's plug does, so the controller
    // must let go of it first.
    ASSERT_EQ(Controller().setComponentHandler(nullptr), kResultOk);
}

TEST_F(VST3ControllerTest, RestartsGoToTheHostWhileAHandlerIsSet)
{
    Testing::CEditRecorder host;
    ASSERT_EQ(Controller().setComponentHandler(&host), kResultOk);
    Controller().RestartForTitles();
    Controller().RestartForLatency();
    // The numbers are VST3 restart flags: 16 is kParamTitlesChanged and 8 is kLatencyChanged. Each
    // call sends its own restart, in the order made.
    EXPECT_EQ(host.Take(), (std::vector<std::string>{"restart 16", "restart 8"}));
    // Terminating drops the handler as well, with no setComponentHandler(nullptr) needed, so the
    // later request goes nowhere.
    ASSERT_EQ(Controller().terminate(), kResultOk);
    Controller().RestartForTitles();
    EXPECT_TRUE(host.Take().empty());
}

} // namespace
} // namespace MirrenExt::VST3Plugin
