// The hosting tests' own VST3 bundles, written on the SDK's interfaces alone (not through the
// framework's adapter, so that a mistake shared by both sides cannot hide). One source, built
// as four bundles: the main one with its table of classes, one with only a plain factory, one
// whose ModuleEntry refuses and one without GetPluginFactory. Every object records its calls.
// On the display a test names, the view makes an X window in its parent, as real views do.
#include "tests/Mirren/Audio/PluginHost/VST3Host/TestBundle/TestBundleRecord.h"
#include "tests/Support/XErrorTolerance.h"

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstmidicontrollers.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <pluginterfaces/gui/iplugview.h>

#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <iterator>

// Last: Xlib's macros (None, Status, ...) must not meet the interfaces' names.
#include <X11/Xlib.h>

using namespace Steinberg;
using namespace Steinberg::Vst;
using Mirren::Audio::VST3Host::Testing::STestBundleRecord;
using Mirren::Audio::VST3Host::Testing::kViewBackground;
using Mirren::Audio::VST3Host::Testing::kViewKeyedSquare;
using Mirren::Audio::VST3Host::Testing::kViewSquare;
using Mirren::Audio::VST3Host::Testing::kViewSquareLeft;
using Mirren::Audio::VST3Host::Testing::kViewSquareSide;
using Mirren::Audio::VST3Host::Testing::kViewSquareTop;
namespace Testing = Mirren::Audio::VST3Host::Testing;

// Implements a small plug-in module whose behaviour is driven by a table: each row describes a
// class, and the factory builds one object type from the row that the requested class id names.
// That object answers as component, controller or both, and can create an editor view that uses
// the host's run loop. Objects, view and module entry points write to one shared record, which the
// test reads through an exported function while it keeps the module mapped. The build kind selects
// the table, the interfaces of the factory, whether entry succeeds and whether the factory is
// exported.
#define TEST_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{

// The values are positional, so a change to the order of the struct's fields has to be repeated
// here. The record belongs to the mapped module: unloading it for good discards the counts and the
// log.
STestBundleRecord record{0, 0, {}, 0, -1, 0, 0, {}, 0, 0, 0, 0};

// Appends one "name.call;" entry, such as "Single.create;", which moves the length on by 14.
void Log(const char* name, const char* call)
{
    char line[128];
    const int length = std::snprintf(line, sizeof(line), "%s.%s;", name, call);
    // An entry that would leave no room for the closing zero is dropped whole, so the log stays a
    // terminated string of complete entries.
    if (length <= 0 || record.length + length >= static_cast<int>(sizeof(record.log)))
        return;
    std::memcpy(record.log + record.length, line, static_cast<size_t>(length));
    record.length += length;
    record.log[record.length] = 0;
}

// Decides which interfaces queryInterface hands out. kSingle has both the component and the
// controller side in one object, the other two have one side each.
enum class ERole
{
    kSingle,
    kComponent,
    kController,
};

// Selects where opening an editor stops: no view is created at all, the view refuses to attach, or
// it already refuses the platform type.
enum class EView
{
    kNone,
    kWorking,
    kFailsToAttach,
    kRefusesPlatform,
};

// One row of the class table. Objects keep a reference to their row, so rows must outlive them,
// which the constant tables do.
struct SClassSpec
{
    // Also the prefix of the object's log entries, so renaming a class changes the strings that
    // tests look for.
    const char* name;
    ERole role;
    // Reported by getClassInfo2 alone; a host that sees the plain factory never gets it.
    const char* subCategories;
    // The table index of the controller class getControllerClassId names; -1 for none.
    int controllerIndex;
    bool refusesInitialize;
    int inputBuses;
    // Any number above 0 also adds the program parameter and the program list; 0 leaves both out.
    int programs;
    // False with programs above 0 gives a list whose length is known but whose names are refused.
    bool hasProgramNames;
    bool refusesGetState;
    EView view;
};

#if CORVEX_TEST_BUNDLE_KIND == 1
constexpr SClassSpec kClasses[] = {
    {"Plain", ERole::kComponent, "", -1, false, 1, 0, false, false, EView::kNone},
};
#else
// A row's position is its class id and is also used by controllerIndex, by the vendor choice in
// getClassInfo2 and by the tests' own class numbers. New rows therefore go at the end. For
// example, "Split" names index 2, which is "Split Controller".
constexpr SClassSpec kClasses[] = {
    {"Single", ERole::kSingle, "Fx|EQ", -1, false, 1, 5, true, false, EView::kWorking},
    {"Split", ERole::kComponent, "Instrument|Synth", 2, false, 1, 0, false, false, EView::kNone},
    {"Split Controller", ERole::kController, "", -1, false, 0, 3, false, false,
     EView::kFailsToAttach},
    {"Category", ERole::kComponent, "Spatial", -1, false, 1, 0, false, false, EView::kNone},
    {"Refuser", ERole::kComponent, "", -1, true, 1, 0, false, false, EView::kNone},
    {"Wide", ERole::kComponent, "Fx|Dynamics", -1, false, 17, 0, false, false, EView::kNone},
    {"Category Controller", ERole::kController, "", -1, false, 0, 1, true, false,
     EView::kRefusesPlatform},
    // Its controller is found by category: the last controller class.
    {"Stateless", ERole::kComponent, "Fx|Delay", -1, false, 1, 0, false, true, EView::kNone},
};
#endif
constexpr int kClassCount = static_cast<int>(std::size(kClasses));
// The root unit, the list description and the name lookup have to agree on this id, or a host
// could not get from the unit to its program names.
constexpr ProgramListID kProgramListId = 7;

// The index becomes the last of the four words of the id, so class 2 is {prefix, 0, 0, 2}. The
// tests build their ids the same way.
FUID GetClassId(int index)
{
    return FUID(Testing::kClassIdPrefix, 0, 0, static_cast<uint32>(index));
}

// Text that is too long is cut to size - 1 characters and still terminated.
void CopyText(char8* target, size_t size, const char* text)
{
    std::snprintf(target, size, "%s", text);
}

// Widens character by character, which is right for the plain ASCII texts used here. At most 127
// characters are copied, as the last of the 128 places is kept for the closing zero.
void CopyText(String128 target, const char* text)
{
    size_t length = 0;
    for (; text[length] != 0 && length < 127; ++length)
        target[length] = static_cast<TChar>(text[length]);
    target[length] = 0;
}

// One object of any role: the role decides which interfaces it answers.
class CTestObject final : public IComponent,
                          public IAudioProcessor,
                          public IEditController,
                          public IConnectionPoint,
                          public IUnitInfo,
                          public IMidiMapping
{
public:
    explicit CTestObject(const SClassSpec& spec) : spec(spec) { Log(spec.name, "create"); }

    tresult PLUGIN_API queryInterface(const TUID iid, void** object) override
    {
        // The two flags are negations on purpose: kSingle is neither of the excluded roles, so
        // both come out true for it.
        const bool isComponent = spec.role != ERole::kController;
        const bool isController = spec.role != ERole::kComponent;
        void* found = nullptr;
        // FUnknown and IPluginBase are reachable through both IComponent and IEditController, so a
        // direct cast would be ambiguous. Going through IComponent whatever the role gives the
        // object one identity.
        if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) ||
            FUnknownPrivate::iidEqual(iid, IPluginBase::iid))
            found = static_cast<IPluginBase*>(static_cast<IComponent*>(this));
        else if (isComponent && FUnknownPrivate::iidEqual(iid, IComponent::iid))
            found = static_cast<IComponent*>(this);
        else if (isComponent && FUnknownPrivate::iidEqual(iid, IAudioProcessor::iid))
            found = static_cast<IAudioProcessor*>(this);
        else if (isController && FUnknownPrivate::iidEqual(iid, IEditController::iid))
            found = static_cast<IEditController*>(this);
        else if (isController && FUnknownPrivate::iidEqual(iid, IUnitInfo::iid))
            found = static_cast<IUnitInfo*>(this);
        else if (isController && FUnknownPrivate::iidEqual(iid, IMidiMapping::iid))
            found = static_cast<IMidiMapping*>(this);
        else if (spec.role != ERole::kSingle && FUnknownPrivate::iidEqual(iid, IConnectionPoint::iid))
            found = static_cast<IConnectionPoint*>(this);
        *object = found;
        // The output is already set to null here, so a caller that ignores the result still does
        // not get a stale pointer.
        if (found == nullptr)
            return kNoInterface;
        addRef();
        return kResultOk;
    }
    uint32 PLUGIN_API addRef() override { return ++references; }
    uint32 PLUGIN_API release() override
    {
        // The decremented value is kept in a local, because after the delete below no member may
        // be read again.
        const uint32 left = --references;
        if (left == 0)
        {
            // Logged before the delete, since the name is reached through a member.
            Log(spec.name, "destroy");
            delete this;
        }
        return left;
    }

    // IPluginBase.
    tresult PLUGIN_API initialize(FUnknown* context) override
    {
        // Logged before the outcome is decided, so a refused initialize is visible in the record
        // too.
        Log(spec.name, "initialize");
        IHostApplication* host = nullptr;
        // Checks that the host passed a context which can name itself. "hostNamed" appears only if
        // the name starts with H; a context without that interface is no error.
        if (context != nullptr &&
            context->queryInterface(IHostApplication::iid, reinterpret_cast<void**>(&host)) ==
                kResultOk)
        {
            String128 name{};
            if (host->getName(name) == kResultOk && name[0] == 'H')
                Log(spec.name, "hostNamed");
            // Balances the reference that queryInterface gave.
            host->release();
        }
        return spec.refusesInitialize ? kResultFalse : kResultOk;
    }
    tresult PLUGIN_API terminate() override
    {
        Log(spec.name, "terminate");
        return kResultOk;
    }

    // IComponent.
    tresult PLUGIN_API getControllerClassId(TUID classId) override
    {
        // The refusal makes the host look for the controller in another way; the output id is left
        // untouched.
        if (spec.controllerIndex < 0)
            return kResultFalse;
        GetClassId(spec.controllerIndex).toTUID(classId);
        return kResultOk;
    }
    tresult PLUGIN_API setIoMode(IoMode) override { return kResultOk; }
    int32 PLUGIN_API getBusCount(MediaType type, BusDirection direction) override
    {
        // Only audio buses exist: event buses count 0, and there is one output whatever the row
        // says about inputs.
        if (type != kAudio)
            return 0;
        return direction == kInput ? spec.inputBuses : 1;
    }
    tresult PLUGIN_API getBusInfo(MediaType type, BusDirection direction, int32 index,
                                  BusInfo& bus) override
    {
        if (type != kAudio || index < 0 || index >= getBusCount(type, direction))
            return kInvalidArgument;
        bus = BusInfo{};
        bus.mediaType = kAudio;
        bus.direction = direction;
        bus.channelCount = 2;
        CopyText(bus.name, direction == kInput ? "In" : "Out");
        // The first bus is the main one and later ones are auxiliary, so "Wide" with its 17 inputs
        // shows 1 main and 16 auxiliary buses.
        bus.busType = index == 0 ? kMain : kAux;
        bus.flags = BusInfo::kDefaultActive;
        return kResultOk;
    }
    tresult PLUGIN_API getRoutingInfo(RoutingInfo&, RoutingInfo&) override { return kResultFalse; }
    tresult PLUGIN_API activateBus(MediaType, BusDirection, int32, TBool) override
    {
        return kResultOk;
    }
    tresult PLUGIN_API setActive(TBool) override { return kResultOk; }
    // The state is the gain and the parameter values; a single component keeps one state for
    // both of its sides.
    tresult PLUGIN_API setState(IBStream* stream) override
    {
        Log(spec.name, "setState");
        if (stream == nullptr)
            return kInvalidArgument;
        // The bytes go into a local first, so a short or failed read leaves the gain and the
        // values as they were.
        SState state{};
        int32 bytesRead = 0;
        if (stream->read(&state, sizeof(state), &bytesRead) != kResultOk ||
            bytesRead != static_cast<int32>(sizeof(state)))
            return kResultFalse;
        gain = state.gain;
        std::memcpy(values, state.values, sizeof(values));
        return kResultOk;
    }
    tresult PLUGIN_API getState(IBStream* stream) override
    {
        Log(spec.name, "getState");
        // Lets a class appear whose state cannot be fetched; nothing is written to the stream in
        // that case.
        if (stream == nullptr || spec.refusesGetState)
            return kResultFalse;
        SState state{};
        state.gain = gain;
        std::memcpy(state.values, values, sizeof(values));
        return stream->write(&state, sizeof(state));
    }
    // The controller's copy of the component's state: the gain parameter follows the gain.
    tresult PLUGIN_API setComponentState(IBStream* stream) override
    {
        Log(spec.name, "setComponentState");
        SState state{};
        int32 bytesRead = 0;
        if (stream == nullptr || stream->read(&state, sizeof(state), &bytesRead) != kResultOk ||
            bytesRead != static_cast<int32>(sizeof(state)))
            return kResultFalse;
        // Only the gain parameter is taken over: a component state with gain 0.25 sets values[0]
        // to 0.25, while bypass and program keep what they had.
        values[0] = state.gain;
        return kResultOk;
    }

    // IAudioProcessor.
    tresult PLUGIN_API setBusArrangements(SpeakerArrangement*, int32 inputs,
                                          SpeakerArrangement*, int32 outputs) override
    {
        // Accepts by bus count alone and ignores the arrangements offered, since getBusArrangement
        // keeps answering stereo.
        return inputs == spec.inputBuses && outputs == 1 ? kResultOk : kResultFalse;
    }
    tresult PLUGIN_API getBusArrangement(BusDirection, int32,
                                         SpeakerArrangement& arrangement) override
    {
        arrangement = SpeakerArr::kStereo;
        return kResultOk;
    }
    tresult PLUGIN_API canProcessSampleSize(int32 size) override
    {
        return size == kSample32 ? kResultOk : kResultFalse;
    }
    uint32 PLUGIN_API getLatencySamples() override
    {
        // Only the single component reports a latency, so a test can tell a forwarded value from a
        // default of 0.
        return spec.role == ERole::kSingle ? Testing::kLatencySamples : 0;
    }
    tresult PLUGIN_API setupProcessing(ProcessSetup&) override { return kResultOk; }
    tresult PLUGIN_API setProcessing(TBool) override { return kResultOk; }
    tresult PLUGIN_API process(ProcessData& data) override
    {
        // Comes before the audio so that a gain change already applies to this block, and before
        // the early return so that calls without audio still deliver parameters.
        LogParameterChanges(data.inputParameterChanges);
        if (data.numOutputs < 1 || data.outputs[0].channelBuffers32 == nullptr)
            return kResultOk;
        for (int32 channel = 0; channel < data.outputs[0].numChannels; ++channel)
        {
            float* const out = data.outputs[0].channelBuffers32[channel];
            // Stays null when there is no input bus or it has fewer channels than the output; the
            // loop then writes silence instead of leaving old samples in the buffer.
            const float* in = nullptr;
            if (data.numInputs > 0 && data.inputs[0].channelBuffers32 != nullptr &&
                channel < data.inputs[0].numChannels)
                in = data.inputs[0].channelBuffers32[channel];
            // A null output channel is skipped by the loop condition. With the initial gain of
            // 0.5, the input 1, 2, 3 becomes 0.5, 1.0, 1.5.
            for (int32 sample = 0; out != nullptr && sample < data.numSamples; ++sample)
                out[sample] = in == nullptr ? 0.0f : in[sample] * gain;
        }
        return kResultOk;
    }
    uint32 PLUGIN_API getTailSamples() override { return 0; }

    // IEditController.
    // setState and getState are shared with the component's: a single component keeps one state.
    int32 PLUGIN_API getParameterCount() override { return spec.programs > 0 ? 3 : 2; }
    tresult PLUGIN_API getParameterInfo(int32 index, ParameterInfo& info) override
    {
        if (index < 0 || index >= getParameterCount())
            return kInvalidArgument;
        info = ParameterInfo{};
        // Ids run on from the gain's id in index order: gain, then bypass at +1 and program at +2.
        // The getters and setters below turn an id back into an index by the same rule.
        info.id = Testing::kGainParamId + static_cast<uint32>(index);
        info.unitId = kRootUnitId;
        const char* const names[] = {"Gain", "Bypass", "Program"};
        CopyText(info.title, names[index]);
        CopyText(info.shortTitle, names[index]);
        info.flags = ParameterInfo::kCanAutomate;
        if (index == 1)
        {
            // One step means two positions, which makes the parameter a switch.
            info.stepCount = 1;
            info.flags |= ParameterInfo::kIsBypass;
        }
        if (index == 2)
        {
            // The step count is one less than the number of entries: 5 programs give 4 steps, and
            // a single program gives 0.
            info.stepCount = spec.programs - 1;
            // Assigned and not added, so the program parameter loses the automation flag set
            // above.
            info.flags = ParameterInfo::kIsProgramChange | ParameterInfo::kIsList;
        }
        return kResultOk;
    }
    tresult PLUGIN_API getParamStringByValue(ParamID, ParamValue value, String128 text) override
    {
        char line[32];
        // The same format serves every parameter, so 0.5 is shown as "0.50" for the gain and for
        // the bypass alike.
        std::snprintf(line, sizeof(line), "%.2f", value);
        CopyText(text, line);
        return kResultOk;
    }
    tresult PLUGIN_API getParamValueByString(ParamID, TChar*, ParamValue&) override
    {
        return kResultFalse;
    }
    ParamValue PLUGIN_API normalizedParamToPlain(ParamID, ParamValue value) override
    {
        // Plain and normalized values are the same here, in both directions.
        return value;
    }
    ParamValue PLUGIN_API plainParamToNormalized(ParamID, ParamValue value) override
    {
        return value;
    }
    ParamValue PLUGIN_API getParamNormalized(ParamID id) override
    {
        // The subtraction is unsigned: an id below the gain's wraps to a very large index, so the
        // one size check rejects ids on both sides of the range.
        const uint32 index = id - Testing::kGainParamId;
        return index < std::size(values) ? values[index] : 0.0;
    }
    tresult PLUGIN_API setParamNormalized(ParamID id, ParamValue value) override
    {
        const uint32 index = id - Testing::kGainParamId;
        if (index >= std::size(values))
            return kInvalidArgument;
        // Changes the controller's value only. The gain used by process follows a parameter queue
        // or a restored state, even when both sides are one object.
        values[index] = value;
        char line[64];
        std::snprintf(line, sizeof(line), "setParam:%u=%.2f", id, value);
        Log(spec.name, line);
        return kResultOk;
    }
    tresult PLUGIN_API setComponentHandler(IComponentHandler* handler) override
    {
        // The handler is not kept, so no reference is taken; null is logged apart because hosts
        // pass it to withdraw their handler.
        Log(spec.name, handler == nullptr ? "setComponentHandler:null" : "setComponentHandler");
        return kResultOk;
    }
    // Defined further down, where CTestView is complete and can be constructed.
    IPlugView* PLUGIN_API createView(FIDString name) override;

    // IConnectionPoint.
    tresult PLUGIN_API connect(IConnectionPoint* other) override
    {
        // The peer is only logged and never called, so there is nothing to release in disconnect.
        Log(spec.name, other == nullptr ? "connect:null" : "connect");
        return kResultOk;
    }
    tresult PLUGIN_API disconnect(IConnectionPoint*) override
    {
        Log(spec.name, "disconnect");
        return kResultOk;
    }
    tresult PLUGIN_API notify(IMessage*) override { return kResultOk; }

    // IUnitInfo.
    int32 PLUGIN_API getUnitCount() override { return 1; }
    tresult PLUGIN_API getUnitInfo(int32 index, UnitInfo& info) override
    {
        if (index != 0)
            return kInvalidArgument;
        info = UnitInfo{};
        info.id = kRootUnitId;
        info.parentUnitId = kNoParentUnitId;
        CopyText(info.name, "Root");
        // Links the unit to the list only if there is one; getProgramListCount uses the same
        // condition, so the two agree.
        info.programListId = spec.programs > 0 ? kProgramListId : kNoProgramListId;
        return kResultOk;
    }
    int32 PLUGIN_API getProgramListCount() override { return spec.programs > 0 ? 1 : 0; }
    tresult PLUGIN_API getProgramListInfo(int32 index, ProgramListInfo& info) override
    {
        if (index != 0 || spec.programs <= 0)
            return kInvalidArgument;
        info = ProgramListInfo{};
        info.id = kProgramListId;
        CopyText(info.name, "Programs");
        info.programCount = spec.programs;
        return kResultOk;
    }
    tresult PLUGIN_API getProgramName(ProgramListID listId, int32 index, String128 name) override
    {
        // "Split Controller" has 3 programs but no names and is refused here for any index, which
        // leaves the host to find its own labels.
        if (!spec.hasProgramNames || listId != kProgramListId || index < 0 ||
            index >= spec.programs)
            return kResultFalse;
        char line[32];
        // Names count from 1: index 0 is "Program 1" and index 4 is "Program 5".
        std::snprintf(line, sizeof(line), "Program %d", static_cast<int>(index + 1));
        CopyText(name, line);
        return kResultOk;
    }
    tresult PLUGIN_API getProgramInfo(ProgramListID, int32, Steinberg::Vst::CString, String128) override
    {
        return kResultFalse;
    }
    tresult PLUGIN_API hasProgramPitchNames(ProgramListID, int32) override { return kResultFalse; }
    tresult PLUGIN_API getProgramPitchName(ProgramListID, int32, int16, String128) override
    {
        return kResultFalse;
    }
    UnitID PLUGIN_API getSelectedUnit() override { return kRootUnitId; }
    tresult PLUGIN_API selectUnit(UnitID) override { return kResultOk; }
    tresult PLUGIN_API getUnitByBus(MediaType, BusDirection, int32, int32, UnitID&) override
    {
        return kResultFalse;
    }
    tresult PLUGIN_API setUnitProgramData(int32, int32, IBStream*) override
    {
        return kResultFalse;
    }

    // IMidiMapping: the modulation wheel drives the gain.
    tresult PLUGIN_API getMidiControllerAssignment(int32 busIndex, int16, CtrlNumber controller,
                                                   ParamID& id) override
    {
        // The channel is ignored, so the wheel maps to the gain on every channel of bus 0.
        if (busIndex != 0 || controller != kCtrlModWheel)
            return kResultFalse;
        id = Testing::kGainParamId;
        return kResultOk;
    }

private:
    // The stored form of the state, written and read as raw bytes. Saving and both ways of loading
    // share it, so a changed field changes the size that each of them expects.
    struct SState
    {
        float gain;
        // Must have as many entries as the member array of the same name, since both are copied
        // whole by the member's size.
        double values[3];
    };

    // The gain parameter sets the gain.
    void LogParameterChanges(IParameterChanges* changes)
    {
        if (changes == nullptr)
            return;
        for (int32 index = 0; index < changes->getParameterCount(); ++index)
        {
            IParamValueQueue* const queue = changes->getParameterData(index);
            // A queue without points carries no value and is passed over, which also keeps the
            // index of the last point from becoming -1.
            if (queue == nullptr || queue->getPointCount() <= 0)
                continue;
            int32 offset = 0;
            ParamValue value = 0.0;
            // Only the last point counts, and for the whole block: with 0.2 at offset 0 and 0.8 at
            // offset 64, the gain is 0.8 from the first sample.
            queue->getPoint(queue->getPointCount() - 1, offset, value);
            if (queue->getParameterId() == Testing::kGainParamId)
                gain = static_cast<float>(value);
            char line[64];
            // Logged for any parameter, though only the gain acts on the audio. The values array
            // is not updated here.
            std::snprintf(line, sizeof(line), "param:%u=%.2f", queue->getParameterId(), value);
            Log(spec.name, line);
        }
    }

    const SClassSpec& spec;
    // Starts with the creator's own reference, which createInstance gives back after its query.
    std::atomic<uint32> references{1};
    // Equal to the first entry of values, so both sides agree before a state or a parameter
    // arrives.
    float gain = 0.5f;
    double values[3] = {0.5, 0.0, 0.0};
};

// The editor view: registers a timer and a descriptor with its frame's run loop while attached.
class CTestView final : public IPlugView, public Linux::IEventHandler, public Linux::ITimerHandler
{
public:
    explicit CTestView(EView kind) : kind(kind) {}

    tresult PLUGIN_API queryInterface(const TUID iid, void** object) override
    {
        void* found = nullptr;
        // FUnknown is inherited through three interfaces; the IPlugView one serves as the view's
        // identity.
        if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) ||
            FUnknownPrivate::iidEqual(iid, IPlugView::iid))
            found = static_cast<IPlugView*>(this);
        else if (FUnknownPrivate::iidEqual(iid, Linux::IEventHandler::iid))
            found = static_cast<Linux::IEventHandler*>(this);
        else if (FUnknownPrivate::iidEqual(iid, Linux::ITimerHandler::iid))
            found = static_cast<Linux::ITimerHandler*>(this);
        *object = found;
        if (found == nullptr)
            return kNoInterface;
        addRef();
        return kResultOk;
    }
    uint32 PLUGIN_API addRef() override { return ++references; }
    uint32 PLUGIN_API release() override
    {
        const uint32 left = --references;
        if (left == 0)
        {
            Log("View", "destroy");
            delete this;
        }
        return left;
    }

    tresult PLUGIN_API isPlatformTypeSupported(FIDString type) override
    {
        // The attach path calls this as well, so a kind that refuses the platform cannot be
        // attached by a host that skipped the question.
        return kind != EView::kRefusesPlatform &&
                       std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0
                   ? kResultOk
                   : kResultFalse;
    }
    tresult PLUGIN_API attached(void* parent, FIDString type) override
    {
        Log("View", "attached");
        if (kind == EView::kFailsToAttach || parent == nullptr ||
            isPlatformTypeSupported(type) != kResultOk)
            return kResultFalse;
        // The run loop comes from the frame, so setFrame has to be called before attached. The
        // query's reference is held until removed gives it back.
        if (frame == nullptr ||
            frame->queryInterface(Linux::IRunLoop::iid, reinterpret_cast<void**>(&runLoop)) !=
                kResultOk)
            return kResultFalse;
        // Non-blocking, so that a read without a pending signal returns at once and does not stall
        // the host's loop.
        descriptor = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        // Published so that a test can signal the descriptor and see whether the host's loop calls
        // back.
        record.viewDescriptor = descriptor;
        record.viewParent = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(parent));
        // Made before the registrations, so the first timer call already finds the window.
        MakeWindow(record.viewParent);
        // The timer is not tried if the descriptor was refused, and "registered" means that both
        // were accepted. The view counts as attached in either case.
        if (runLoop->registerEventHandler(this, descriptor) == kResultOk &&
            runLoop->registerTimer(this, kTimerPeriodMs) == kResultOk)
            Log("View", "registered");
        return kResultOk;
    }
    tresult PLUGIN_API removed() override
    {
        Log("View", "removed");
        // Null after a refused attach or an earlier removal, so calling removed then is allowed
        // and only logs.
        if (runLoop != nullptr)
        {
            // Unregistered before the descriptor is closed; otherwise the loop could watch a
            // closed number, or one reused for another file.
            runLoop->unregisterEventHandler(this);
            runLoop->unregisterTimer(this);
            runLoop->release();
            runLoop = nullptr;
        }
        if (descriptor >= 0)
            close(descriptor);
        descriptor = -1;
        // Tells the test that there is no descriptor left to signal.
        record.viewDescriptor = -1;
        DestroyWindow();
        return kResultOk;
    }
    tresult PLUGIN_API onWheel(float) override { return kResultFalse; }
    tresult PLUGIN_API onKeyDown(char16, int16, int16) override { return kResultFalse; }
    tresult PLUGIN_API onKeyUp(char16, int16, int16) override { return kResultFalse; }
    tresult PLUGIN_API getSize(ViewRect* size) override
    {
        if (size == nullptr)
            return kInvalidArgument;
        *size = rect;
        return kResultOk;
    }
    tresult PLUGIN_API onSize(ViewRect* newSize) override
    {
        if (newSize == nullptr)
            return kInvalidArgument;
        // Stored even when there is no window yet, as MakeWindow takes its size from here.
        rect = *newSize;
        Log("View", "onSize");
        if (display != nullptr)
        {
            XResizeWindow(display, window, static_cast<unsigned>(rect.getWidth()),
                          static_cast<unsigned>(rect.getHeight()));
            // Waits until the server has handled the resize, so a test that asks for the size
            // after onSize returns sees the new one.
            XSync(display, False);
        }
        return kResultOk;
    }
    tresult PLUGIN_API onFocus(TBool) override { return kResultOk; }
    tresult PLUGIN_API setFrame(IPlugFrame* newFrame) override
    {
        // Kept without a reference of its own: the frame has to stay alive until the host sets
        // another one or null.
        frame = newFrame;
        return kResultOk;
    }
    tresult PLUGIN_API canResize() override { return kResultTrue; }
    tresult PLUGIN_API checkSizeConstraint(ViewRect*) override { return kResultOk; }

    void PLUGIN_API onFDIsSet(Linux::FileDescriptor fd) override
    {
        uint64_t value = 0;
        // Reading the eight bytes resets the counter to 0, and the descriptor stops being ready.
        // Without the read, the loop would call back again and again.
        if (read(fd, &value, sizeof(value)) == static_cast<ssize_t>(sizeof(value)))
            Log("View", "descriptor");
        // The thread is noted so that a test can compare it with the one it expects callbacks on.
        record.descriptorThread = static_cast<unsigned long>(pthread_self());
    }
    void PLUGIN_API onTimer() override
    {
        Log("View", "timer");
        record.timerThread = static_cast<unsigned long>(pthread_self());
        // Window events are served from the timer, not from the X connection's own descriptor, so
        // a key press is noticed at the next tick.
        ServeWindow();
    }

private:
    static constexpr Linux::TimerInterval kTimerPeriodMs = 10;

    // On the test's display: a window of the view's size in parent, through a connection of the
    // view's own, known to the server before attached returns.
    void MakeWindow(unsigned long parent)
    {
        // Without a display name the view stays windowless, and the display pointer remains null
        // for the checks in the other methods.
        if (record.displayName[0] == 0)
            return;
        display = XOpenDisplay(record.displayName);
        if (display == nullptr)
            return;
        window = XCreateSimpleWindow(display, parent, 0, 0, static_cast<unsigned>(rect.getWidth()),
                                     static_cast<unsigned>(rect.getHeight()), 0, 0,
                                     kViewBackground);
        // Events are selected before the window is mapped, so the first exposure, which triggers
        // the first drawing, is not missed.
        XSelectInput(display, window, ExposureMask | KeyPressMask);
        XMapWindow(display, window);
        XSync(display, False);
        // Set after the sync, so the id a test reads belongs to a window that the server already
        // knows.
        record.viewWindow = window;
        Log("View", "window");
    }
    // Draws the square on each exposure and key press, and counts the key presses.
    void ServeWindow()
    {
        if (display == nullptr)
            return;
        // XNextEvent blocks on an empty queue; asking for the pending count first keeps the timer
        // callback from hanging.
        while (XPending(display) > 0)
        {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == KeyPress)
            {
                // Counted before the drawing below, so the first key press already shows the
                // square in its second colour.
                ++record.viewKeys;
                record.viewKeycode = event.xkey.keycode;
            }
            // Both kinds lead to a redraw; others, such as the notice of the mapping, are taken
            // off the queue and dropped.
            if (event.type != Expose && event.type != KeyPress)
                continue;
            const GC context = XCreateGC(display, window, 0, nullptr);
            XSetForeground(display, context, record.viewKeys > 0 ? kViewKeyedSquare : kViewSquare);
            XFillRectangle(display, window, context, kViewSquareLeft, kViewSquareTop,
                           kViewSquareSide, kViewSquareSide);
            XFreeGC(display, context);
        }
        // Drawing requests are buffered by Xlib; this sends them now and not at some later
        // request.
        XFlush(display);
    }
    void DestroyWindow()
    {
        if (display == nullptr)
            return;
        {
            // The host may have destroyed the parent window, and the view's with it, before the
            // view is removed. The bundle may be unloaded: its handler is there only meanwhile.
            const Corvex::Testing::CScopedXErrorTolerance tolerance(display);
            XDestroyWindow(display, window);
        }
        // The tolerance's scope has ended by now, so it is gone before the connection it was built
        // on closes.
        XCloseDisplay(display);
        // Null again, which turns a second removal, a late timer call and a later onSize into
        // calls that touch no window.
        display = nullptr;
        window = 0;
        record.viewWindow = 0;
    }

    const EView kind;
    std::atomic<uint32> references{1};
    IPlugFrame* frame = nullptr;
    // Holds a counted reference between a successful attach and removed, and is null otherwise.
    Linux::IRunLoop* runLoop = nullptr;
    int descriptor = -1;
    // The size reported before the host sets one: 400 wide and 300 high.
    ViewRect rect{0, 0, 400, 300};
    Display* display = nullptr;
    Window window = 0;
};

IPlugView* PLUGIN_API CTestObject::createView(FIDString name)
{
    // Only the editor view type is served. A refusal is not logged, so "createView" in the record
    // means that a view was really made.
    if (spec.view == EView::kNone || name == nullptr || std::strcmp(name, ViewType::kEditor) != 0)
        return nullptr;
    Log(spec.name, "createView");
    // The view starts with one reference, which passes to the caller.
    return new CTestView(spec.view);
}

class CTestFactory final : public IPluginFactory2
{
public:
    tresult PLUGIN_API queryInterface(const TUID iid, void** object) override
    {
        // In the plain bundle the extended interface is denied although the object implements it,
        // so a host has to manage with getClassInfo.
        const bool isExtended = CORVEX_TEST_BUNDLE_KIND != 1;
        if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) ||
            FUnknownPrivate::iidEqual(iid, IPluginFactory::iid) ||
            (isExtended && FUnknownPrivate::iidEqual(iid, IPluginFactory2::iid)))
        {
            *object = this;
            return kResultOk;
        }
        *object = nullptr;
        return kNoInterface;
    }
    // One factory for the module's life.
    uint32 PLUGIN_API addRef() override { return 1; }
    // The factory is a static object, so a constant count stands for its life and release must
    // never delete it.
    uint32 PLUGIN_API release() override { return 1; }

    tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) override
    {
        *info = PFactoryInfo{};
        CopyText(info->vendor, sizeof(info->vendor), "Corvex Factory Vendor");
        return kResultOk;
    }
    int32 PLUGIN_API countClasses() override { return kClassCount; }
    tresult PLUGIN_API getClassInfo(int32 index, PClassInfo* info) override
    {
        if (index < 0 || index >= kClassCount)
            return kInvalidArgument;
        *info = PClassInfo{};
        // Uses the same function as createInstance, so a listed id is one that can be created.
        GetClassId(index).toTUID(info->cid);
        info->cardinality = PClassInfo::kManyInstances;
        CopyText(info->category, sizeof(info->category),
                 kClasses[index].role == ERole::kController ? kVstComponentControllerClass
                                                            : kVstAudioEffectClass);
        CopyText(info->name, sizeof(info->name), kClasses[index].name);
        return kResultOk;
    }
    tresult PLUGIN_API getClassInfo2(int32 index, PClassInfo2* info) override
    {
        PClassInfo plain{};
        // Starts from the plain description, so both listings agree on id, category and name, and
        // the index check is made in one place.
        if (getClassInfo(index, &plain) != kResultOk)
            return kInvalidArgument;
        *info = PClassInfo2{};
        std::memcpy(info->cid, plain.cid, sizeof(TUID));
        info->cardinality = plain.cardinality;
        std::memcpy(info->category, plain.category, sizeof(info->category));
        std::memcpy(info->name, plain.name, sizeof(info->name));
        CopyText(info->subCategories, sizeof(info->subCategories), kClasses[index].subCategories);
        // "Split" names no vendor of its own: the factory's stands in.
        CopyText(info->vendor, sizeof(info->vendor),
                 index == 1 ? "" : "Corvex Class Vendor");
        CopyText(info->version, sizeof(info->version), "1.2.3");
        CopyText(info->sdkVersion, sizeof(info->sdkVersion), kVstVersionString);
        return kResultOk;
    }
    tresult PLUGIN_API createInstance(FIDString cid, FIDString iid, void** object) override
    {
        *object = nullptr;
        for (int index = 0; index < kClassCount; ++index)
        {
            TUID id{};
            // Ids are rebuilt from the index and compared one by one; the first match gives the
            // table row.
            GetClassId(index).toTUID(id);
            if (!FUnknownPrivate::iidEqual(cid, id))
                continue;
            auto* const created = new CTestObject(kClasses[index]);
            // The new object holds 1 reference, the query raises it to 2 and the release leaves 1
            // for the caller. If the interface is refused, the release takes the count to 0 and
            // the object is destroyed, with object left null.
            const tresult result = created->queryInterface(iid, object);
            created->release();
            return result;
        }
        return kInvalidArgument;
    }
};

CTestFactory factory;

} // namespace

TEST_EXPORT bool ModuleEntry(void*)
{
    // Counted and logged even in the bundle that refuses, so a test can see that entry was tried.
    ++record.entries;
    Log("Module", "entry");
    return CORVEX_TEST_BUNDLE_KIND != 2;
}

TEST_EXPORT bool ModuleExit()
{
    ++record.exits;
    Log("Module", "exit");
    return true;
}

#if CORVEX_TEST_BUNDLE_KIND != 3
TEST_EXPORT IPluginFactory* GetPluginFactory()
{
    // Hands out the static factory, so the pointer is good only while the module is mapped.
    return &factory;
}
#endif

TEST_EXPORT STestBundleRecord* CorvexTestBundleRecord()
{
    // The tests look this function up with dlsym on their own handle. Loading the same file again
    // gives the same mapping, so they see what the host's calls wrote.
    return &record;
}
