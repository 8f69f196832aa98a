// The processor component as a host meets it: interfaces and reference counts, buses and the
// choice of a layout, set-up and activation in the orders hosts use, and the state chunk.
#include "MirrenExt/VST3Plugin/VST3Plug.h"

#include "tests/MirrenExt/VST3Plugin/VST3PlugFixture.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "public.sdk/source/common/memorystream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace MirrenExt::VST3Plugin
{
namespace
{
using Steinberg::kInvalidArgument;
using Steinberg::kResultFalse;
using Steinberg::kResultOk;
using Steinberg::Vst::BusInfo;
using Steinberg::Vst::SpeakerArrangement;
namespace SpeakerArr = Steinberg::Vst::SpeakerArr;

// The tests play the host: they call the interface methods on plug and judge the effect by the
// returned code, by GetSetup(), or by the counters and last configuration that core keeps. The
// instance and the helpers come from the fixture. Inside a test the calls build on one another, so
// an expected value often depends on what earlier steps left behind, and steps cannot be reordered
// freely.
class VST3PlugTest : public Testing::VST3PlugFixture
{
};

std::u16string NameOf(const BusInfo& info)
{
    // The cast gives the SDK's character type one form to compare with u"" literals. The string
    // ends at the first zero, so the name must be terminated inside its array.
    return std::u16string(reinterpret_cast<const char16_t*>(info.name));
}

TEST_F(VST3PlugTest, InterfacesShareOneReferenceCount)
{
    const struct
    {
        const char* name;
        // TUID is an array type, so the table refers to each id instead of copying it.
        const Steinberg::TUID& iid;
        bool isOffered;
    } kCases[] = {
        {"FUnknown", Steinberg::FUnknown::iid, true},
        {"IPluginBase", Steinberg::IPluginBase::iid, true},
        {"IComponent", Steinberg::Vst::IComponent::iid, true},
        {"IAudioProcessor", Steinberg::Vst::IAudioProcessor::iid, true},
        {"IProcessContextRequirements", Steinberg::Vst::IProcessContextRequirements::iid, true},
        {"IInfoListener", Steinberg::Vst::ChannelContext::IInfoListener::iid, true},
        {"IBStream", Steinberg::IBStream::iid, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // A non-null start value makes the null check below meaningful: a refusal has to clear the
        // pointer, not merely leave it alone.
        void* object = reinterpret_cast<void*>(1);
        const Steinberg::tresult result = plug->queryInterface(c.iid, &object);
        if (!c.isOffered)
        {
            EXPECT_EQ(result, Steinberg::kNoInterface);
            EXPECT_EQ(object, nullptr);
            continue;
        }
        ASSERT_EQ(result, kResultOk);
        ASSERT_NE(object, nullptr);
        // The answer added one reference to the one object, whatever the interface.
        EXPECT_EQ(plug->addRef(), 3u);
        // One release goes through the queried interface and one through plug, and both lower the
        // same count: 3 to 2, then 2 to 1. That leaves the single reference the next case starts
        // from. The cast from void* holds because VST3 interfaces begin with FUnknown.
        EXPECT_EQ(static_cast<Steinberg::FUnknown*>(object)->release(), 2u);
        EXPECT_EQ(plug->release(), 1u);
    }
    EXPECT_EQ(plug->queryInterface(Steinberg::FUnknown::iid, nullptr), kInvalidArgument);
    // Asked through another interface, the component is the same object.
    void* processor = nullptr;
    ASSERT_EQ(plug->queryInterface(Steinberg::Vst::IAudioProcessor::iid, &processor), kResultOk);
    // A void* carries no type to adjust by, so queryInterface must store the pointer already
    // converted to the requested base. The static_cast here makes the same conversion for
    // comparison.
    EXPECT_EQ(processor, static_cast<Steinberg::Vst::IAudioProcessor*>(plug));
    plug->release();
}

TEST_F(VST3PlugTest, BusesFromTheMainLayout)
{
    using Steinberg::Vst::kAudio;
    using Steinberg::Vst::kEvent;
    using Steinberg::Vst::kInput;
    using Steinberg::Vst::kOutput;
    // The quad layout has two buses per side.
    EXPECT_EQ(plug->getBusCount(kAudio, kInput), 2);
    EXPECT_EQ(plug->getBusCount(kAudio, kOutput), 2);
    EXPECT_EQ(plug->getBusCount(kEvent, kInput), 1);
    EXPECT_EQ(plug->getBusCount(kEvent, kOutput), 1);
    // 7 is neither input nor output. A count has no result code to fail with, so an unknown
    // direction gives 0, while getBusInfo below answers kResultFalse.
    EXPECT_EQ(plug->getBusCount(kAudio, 7), 0);

    BusInfo info;
    ASSERT_EQ(plug->getBusInfo(kAudio, kInput, 0, info), kResultOk);
    EXPECT_EQ(info.busType, Steinberg::Vst::kMain);
    EXPECT_EQ(info.channelCount, 4);  // the main layout: as many channels as the largest
    EXPECT_EQ(NameOf(info), u"Main");
    EXPECT_NE(info.flags & BusInfo::kDefaultActive, 0u);
    // The second bus as the quad layout has it, for a host to activate: not active by default.
    ASSERT_EQ(plug->getBusInfo(kAudio, kOutput, 1, info), kResultOk);
    EXPECT_EQ(info.busType, Steinberg::Vst::kAux);
    EXPECT_EQ(info.channelCount, 2);
    EXPECT_EQ(NameOf(info), u"Rear");
    EXPECT_EQ(info.flags & BusInfo::kDefaultActive, 0u);
    // With two buses per side, index 2 is the first one out of range.
    EXPECT_EQ(plug->getBusInfo(kAudio, kInput, 2, info), kResultFalse);
    EXPECT_EQ(plug->getBusInfo(kAudio, 5, 0, info), kResultFalse);

    for (const auto direction : {kInput, kOutput})
    {
        // Index 3 lies past the one event bus counted above, yet it gets the same answer as index
        // 0. Audio buses, by contrast, check the index.
        for (const int index : {0, 3})
        {
            ASSERT_EQ(plug->getBusInfo(kEvent, direction, index, info), kResultOk);
            EXPECT_EQ(info.mediaType, kEvent);
            EXPECT_EQ(info.channelCount, 16);
            EXPECT_EQ(NameOf(info), direction == kInput ? u"MIDI In" : u"MIDI Out");
        }
    }
    SpeakerArrangement arrangement = 0;
    ASSERT_EQ(plug->getBusArrangement(kOutput, 0, arrangement), kResultOk);
    // A speaker arrangement has one bit per speaker. 0x107 sets bits 0, 1, 2 and 8, which makes
    // four and agrees with the channel count of this bus.
    EXPECT_EQ(arrangement, 0x107u);  // the default layout of four channels
    EXPECT_EQ(plug->getBusArrangement(kOutput, 2, arrangement), kResultFalse);
    EXPECT_EQ(plug->activateBus(kAudio, kInput, 2, true), kResultFalse);
    EXPECT_EQ(plug->activateBus(kEvent, kInput, 9, true), kResultOk);
}

TEST_F(VST3PlugTest, ChoiceOfLayout)
{
    // These are not const because setBusArrangements takes pointers to mutable arrangements.
    SpeakerArrangement quadBuses[] = {SpeakerArr::kStereo, SpeakerArr::kStereo};
    SpeakerArrangement eight = SpeakerArr::k71Cine;
    SpeakerArrangement stereo = SpeakerArr::kStereo;
    SpeakerArrangement mono = SpeakerArr::kMono;
    const struct
    {
        const char* name;
        SpeakerArrangement* inputs;
        int inputsCount;
        SpeakerArrangement* outputs;
        int outputsCount;
        // kResultOk means the request was met exactly. kResultFalse does not mean that nothing
        // changed: the last case returns it and still selects layout 0.
        Steinberg::tresult result;
        // Index of the chosen layout: 0 is stereo, 1 mono and 2 the two stereo buses per side. It
        // is -1 when no layout fits.
        int32_t selected;
        // The channels the set-up then announces.
        int32_t inputChannels;
        int32_t outputChannels;
    } kCases[] = {
        {"stereo", &stereo, 1, &stereo, 1, kResultOk, 0, 2, 2},
        {"mono", &mono, 1, &mono, 1, kResultOk, 1, 1, 1},
        {"two stereo buses", quadBuses, 2, quadBuses, 2, kResultOk, 2, 4, 4},
        // Nothing changes but the choice, back to the main layout.
        {"eight channels fit nothing", &eight, 1, &eight, 1, kResultFalse, -1, 4, 4},
        // Stereo holds it with a spare input channel: taken, but not as asked.
        {"mono in, stereo out", &mono, 1, &stereo, 1, kResultFalse, 0, 2, 2},
    };
    // The cases share one component and run in table order, so the refused eight channels arrive
    // while layout 2 is selected and must drop that choice to -1.
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(plug->setBusArrangements(c.inputs, c.inputsCount, c.outputs, c.outputsCount),
                  c.result);
        EXPECT_EQ(plug->GetSetup().selectedConfiguration, c.selected);
        EXPECT_EQ(plug->GetSetup().inputChannels, c.inputChannels);
        EXPECT_EQ(plug->GetSetup().outputChannels, c.outputChannels);
    }
    EXPECT_EQ(plug->setBusArrangements(nullptr, 1, &stereo, 1), kInvalidArgument);
}

// A host that leaves the second buses empty still sees them with their channels, and one that
// activates a bus the chosen layout lacks gets a layout that has it.
TEST_F(VST3PlugTest, ABusTheHostActivatesBringsItsLayout)
{
    using Steinberg::Vst::kAudio;
    using Steinberg::Vst::kOutput;
    // The one array describes both sides. The empty second bus asks for no channels, so plain
    // stereo, layout 0, is an exact match.
    SpeakerArrangement buses[] = {SpeakerArr::kStereo, SpeakerArr::kEmpty};
    ASSERT_EQ(plug->setBusArrangements(buses, 2, buses, 2), kResultOk);
    EXPECT_EQ(plug->GetSetup().selectedConfiguration, 0);
    BusInfo info;
    ASSERT_EQ(plug->getBusInfo(kAudio, kOutput, 1, info), kResultOk);
    EXPECT_EQ(info.channelCount, 2);
    EXPECT_EQ(NameOf(info), u"Rear");
    SpeakerArrangement arrangement = 0;
    ASSERT_EQ(plug->getBusArrangement(kOutput, 1, arrangement), kResultOk);
    EXPECT_EQ(arrangement, SpeakerArr::kStereo);

    // Layout 0 already has bus 0, so activating it changes nothing. Bus 1 is missing there, which
    // moves the choice to layout 2 and the output from 2 channels to 4.
    ASSERT_EQ(plug->activateBus(kAudio, kOutput, 0, true), kResultOk);
    EXPECT_EQ(plug->GetSetup().selectedConfiguration, 0);
    ASSERT_EQ(plug->activateBus(kAudio, kOutput, 1, true), kResultOk);
    EXPECT_EQ(plug->GetSetup().selectedConfiguration, 2);
    EXPECT_EQ(plug->GetSetup().outputChannels, 4);
    // Its second bus stays in the layout when the host switches it off again.
    ASSERT_EQ(plug->activateBus(kAudio, kOutput, 1, false), kResultOk);
    EXPECT_EQ(plug->GetSetup().selectedConfiguration, 2);
}

TEST_F(VST3PlugTest, ExactStereoOnAStereoOnlyCore)
{
    // The component is rebuilt before any other call, so everything below meets a core that offers
    // stereo and nothing else.
    Recreate(Testing::ETestLayouts::kStereoOnly);
    SpeakerArrangement stereo = SpeakerArr::kStereo;
    EXPECT_EQ(plug->setBusArrangements(&stereo, 1, &stereo, 1), kResultOk);
    SpeakerArrangement eight = SpeakerArr::k71Cine;
    EXPECT_EQ(plug->setBusArrangements(&eight, 1, &eight, 1), kResultFalse);
    EXPECT_EQ(plug->GetSetup().selectedConfiguration, -1);
    // A failed choice does not leave the component without buses: with -1 selected, the main
    // layout still answers, here with its single input.
    EXPECT_EQ(plug->getBusCount(Steinberg::Vst::kAudio, Steinberg::Vst::kInput), 1);
}

TEST_F(VST3PlugTest, CoreWithoutOutputsStillDeclaresAnOutput)
{
    // This core has no outputs, so the bus checked below is made up by the component: named,
    // marked as main, and given its channel count from the input side.
    Recreate(Testing::ETestLayouts::kInputsOnly);
    ASSERT_EQ(plug->getBusCount(Steinberg::Vst::kAudio, Steinberg::Vst::kOutput), 1);
    BusInfo info;
    ASSERT_EQ(plug->getBusInfo(Steinberg::Vst::kAudio, Steinberg::Vst::kOutput, 0, info),
              kResultOk);
    EXPECT_EQ(NameOf(info), u"Unused");
    EXPECT_EQ(info.channelCount, 2);  // those of input slot 0
    EXPECT_EQ(info.busType, Steinberg::Vst::kMain);
}

TEST_F(VST3PlugTest, SetupAppliedOnceSampleRateKnown)
{
    // Activation before any rate applies nothing.
    EXPECT_EQ(plug->setActive(true), kResultOk);
    // The count of core initialisations is how this test tells an applied set-up from a skipped
    // one. It stays at 0 here, then goes to 1, 2 and 2 over the three identical set-ups.
    EXPECT_EQ(core->initializeCount.load(), 0);
    EXPECT_EQ(plug->setActive(false), kResultOk);

    EXPECT_EQ(Setup(512, 44100.0, Steinberg::Vst::kOffline), kResultOk);
    EXPECT_EQ(core->initializeCount.load(), 1);
    EXPECT_EQ(core->lastConfig.maxBlockSize, 512);
    EXPECT_TRUE(core->lastConfig.offline);
    // The first set-up is marked as such; the copy still holds the mark, so the same values
    // again set up once more, and only then are they skipped.
    EXPECT_EQ(Setup(512, 44100.0, Steinberg::Vst::kOffline), kResultOk);
    EXPECT_EQ(core->initializeCount.load(), 2);
    EXPECT_EQ(Setup(512, 44100.0, Steinberg::Vst::kOffline), kResultOk);
    EXPECT_EQ(core->initializeCount.load(), 2);
    // A bounce's long blocks, then the usual ones, deactivated around it.
    EXPECT_EQ(Setup(8192), kResultOk);
    EXPECT_EQ(core->lastConfig.maxBlockSize, 8192);
    // The size has to follow downwards too: a block size that only grew would still be 8192 here.
    EXPECT_EQ(Setup(1024), kResultOk);
    EXPECT_EQ(core->lastConfig.maxBlockSize, 1024);
    // 64-bit samples are refused, the rest is stored.
    EXPECT_EQ(Setup(2048, 96000.0, Steinberg::Vst::kRealtime, Steinberg::Vst::kSample64),
              kResultFalse);
    // The kResultFalse above therefore does not leave the earlier set-up standing: the core now
    // has 2048, not 1024.
    EXPECT_EQ(core->lastConfig.maxBlockSize, 2048);
    EXPECT_EQ(plug->canProcessSampleSize(Steinberg::Vst::kSample32), kResultOk);
    EXPECT_EQ(plug->canProcessSampleSize(Steinberg::Vst::kSample64), kResultFalse);
}

TEST_F(VST3PlugTest, HostCallsOnANeverActivatedComponent)
{
    EXPECT_EQ(plug->setProcessing(false), kResultOk);
    EXPECT_EQ(plug->setActive(false), kResultOk);
    EXPECT_EQ(plug->setProcessing(true), kResultOk);
    // setProcessing(true) succeeded but reached no active core, so nothing was reset.
    // ProcessingStartResetsTheCore shows the same call after Start().
    EXPECT_EQ(core->resetCount.load(), 0);
    // Hosts may end and restart a component repeatedly. Each round finishes with initialize, so
    // the calls after the loop meet an initialised component.
    for (int round = 0; round < 3; ++round)
    {
        EXPECT_EQ(plug->terminate(), kResultOk);
        EXPECT_EQ(plug->initialize(nullptr), kResultOk);
    }
    EXPECT_EQ(plug->getControllerClassId(nullptr), Steinberg::kNotImplemented);
    EXPECT_EQ(plug->setIoMode(Steinberg::Vst::kAdvanced), Steinberg::kNotImplemented);
    // 0x7FF sets the eleven lowest bits, and each bit asks the host for one item of the process
    // context.
    EXPECT_EQ(plug->getProcessContextRequirements(), 0x7FFu);
    EXPECT_EQ(plug->setChannelContextInfos(nullptr), kResultOk);
}

TEST_F(VST3PlugTest, ProcessingStartResetsTheCore)
{
    Start();
    // The count is taken after Start(), so resets made while starting do not matter. Stopping must
    // add none and starting exactly one.
    const int resets = core->resetCount.load();
    EXPECT_EQ(plug->setProcessing(false), kResultOk);
    EXPECT_EQ(core->resetCount.load(), resets);
    EXPECT_EQ(plug->setProcessing(true), kResultOk);
    EXPECT_EQ(core->resetCount.load(), resets + 1);
}

TEST_F(VST3PlugTest, TailAndLatency)
{
    // Both values are set before Start(), so they are in place when the component is set up. A
    // negative tail stands for an endless one and must reach the host as kInfiniteTail, not as a
    // huge cast number.
    core->tailSamples = -1;
    core->latencySamples = 32;
    Start();
    EXPECT_EQ(plug->getTailSamples(), Steinberg::Vst::kInfiniteTail);
    EXPECT_EQ(plug->getLatencySamples(), 32u);
}

// A tail that changes while blocks run (a hosted plug-in's) reaches the host within a few
// thousand samples, though the core is not asked at every block.
TEST_F(VST3PlugTest, TailChangeReachesTheHostWhileBlocksRun)
{
    Start();
    EXPECT_EQ(plug->getTailSamples(), 0u);
    // The change comes after Start(), so it can only show up if processing asks the core again.
    core->tailSamples = 4800;
    input.Resize(2, kMaxBlock, 0.0f);
    output.Resize(2, kMaxBlock, 0.0f);
    int processed = 0;
    // The 4096 sample bound, 64 blocks of 64, ends the loop if the change never arrives. It is
    // twice the limit checked below, so a late change fails only the last check, while a missing
    // one fails both.
    while (plug->getTailSamples() != 4800u && processed < 4096)
    {
        Steinberg::Vst::ProcessData data = MakeBlock(64);
        ASSERT_EQ(plug->process(data), Steinberg::kResultOk);
        processed += 64;
    }
    EXPECT_EQ(plug->getTailSamples(), 4800u);
    EXPECT_LE(processed, 2048);
}

// The chunk's image: length, then the document with its terminator.
std::string ChunkOf(const std::string& text)
{
    // The length counts the terminator but not its own four bytes. For "Gain=0.25", 9 characters
    // give length 10, stored as 0A 00 00 00, and a chunk of 14 bytes.
    const auto length = static_cast<uint32_t>(text.size() + 1);
    std::string chunk(4, '\0');
    for (int index = 0; index < 4; ++index)
        chunk[static_cast<size_t>(index)] = static_cast<char>((length >> (8 * index)) & 0xFF);
    // The terminator is added as a one-character string because a "\0" literal would append
    // nothing.
    return chunk + text + std::string(1, '\0');
}

std::string Contents(Steinberg::MemoryStream& stream)
{
    // The size is passed explicitly because the length field contains zero bytes, at which a plain
    // C string would end.
    return std::string(stream.getData(), static_cast<size_t>(stream.getSize()));
}

// The chunk is compared byte for byte, so attribute order, spacing and number format all matter.
// 0.25 has an exact binary value, which lets the read-back test use plain equality.
const std::string kStateText =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Preset Gain=\"0.25\"/>";

TEST_F(VST3PlugTest, StateChunkImage)
{
    plug->state.gain = 0.25;
    Steinberg::MemoryStream stream;
    ASSERT_EQ(plug->getState(&stream), kResultOk);
    EXPECT_EQ(Contents(stream), ChunkOf(kStateText));
    // Read back into another value.
    plug->state.gain = 2.0;
    // Writing left the stream position at the end, so without this rewind setState would find
    // nothing to read.
    stream.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
    ASSERT_EQ(plug->setState(&stream), kResultOk);
    EXPECT_EQ(plug->state.gain, 0.25);
    EXPECT_EQ(plug->getState(nullptr), kInvalidArgument);
    EXPECT_EQ(plug->setState(nullptr), kInvalidArgument);
}

TEST_F(VST3PlugTest, StateChunkRefusals)
{
    // The length is signed so that negative values can be made. memcpy keeps the machine's byte
    // order, which is the chunk's order on a little-endian machine.
    auto lengthOnly = [](int32_t length) {
        std::string bytes(4, '\0');
        std::memcpy(bytes.data(), &length, 4);
        return bytes;
    };
    // The "short text" case cuts 10 bytes from this chunk but keeps its length field, so the
    // length promises more than the stream holds.
    const std::string valid = ChunkOf(kStateText);
    const struct
    {
        const char* name;
        // A std::string keeps its own size, so a case may contain zero bytes, as the length fields
        // do.
        std::string bytes;
    } kCases[] = {
        {"empty stream", ""},
        {"short length", std::string("\x05\x00", 2)},
        {"length 0", lengthOnly(0) + "x"},
        {"negative length", lengthOnly(-5) + "<Preset/>"},
        {"length beyond any document", lengthOnly(0x7FFFFFFF) + "<Preset/>"},
        {"short text", valid.substr(0, valid.size() - 10)},
        {"not XML", ChunkOf("Gain=0.25")},
        {"another document", ChunkOf("<Bank Gain=\"0.25\"/>")},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // Both values are set afresh for each case, so one failing case cannot colour the next.
        plug->state.gain = 1.5;
        plug->state.reads = 0;
        // This stream works on the case's own bytes without taking ownership, so they must outlive
        // it. The const_cast is needed for the constructor; setState is only meant to read.
        Steinberg::MemoryStream stream(const_cast<char*>(c.bytes.data()),
                                       static_cast<Steinberg::TSize>(c.bytes.size()));
        EXPECT_EQ(plug->setState(&stream), kInvalidArgument);
        // No reads means the chunk was turned down before the state's reader ran. "another
        // document" has the right attribute under the wrong root element, so the root must be
        // checked first.
        EXPECT_EQ(plug->state.reads, 0);
        EXPECT_EQ(plug->state.gain, 1.5);
    }
}

// A host stream that takes only the first writeLimit bytes.
class CShortStream : public Steinberg::IBStream
{
public:
    explicit CShortStream(Steinberg::int32 writeLimit) : writeLimit(writeLimit) {}
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    // The stream lives on the test's stack, so references are not counted and a release never
    // deletes it.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    Steinberg::tresult PLUGIN_API read(void*, Steinberg::int32, Steinberg::int32*) override
    {
        return kResultFalse;
    }
    Steinberg::tresult PLUGIN_API write(void*, Steinberg::int32 count,
                                        Steinberg::int32* written) override
    {
        // The limit covers the whole stream, not each call. With a limit of 20, a 4-byte write
        // leaves 16, so a following write of 50 takes 16 and returns kResultFalse; later ones take
        // 0.
        const Steinberg::int32 taken = std::min(count, writeLimit - total);
        total += taken;
        if (written != nullptr)
            *written = taken;
        return taken == count ? kResultOk : kResultFalse;
    }
    Steinberg::tresult PLUGIN_API seek(Steinberg::int64, Steinberg::int32,
                                       Steinberg::int64*) override
    {
        return kResultFalse;
    }
    Steinberg::tresult PLUGIN_API tell(Steinberg::int64*) override { return kResultFalse; }

private:
    Steinberg::int32 writeLimit;
    // Bytes accepted so far over all writes; it never passes writeLimit.
    Steinberg::int32 total = 0;
};

TEST_F(VST3PlugTest, StateWriteFailuresAreReported)
{
    // The limits fail at different places: before the first byte, inside the length field, right
    // after it, and inside the text. The XML declaration alone is 38 characters, so 20 always
    // falls short.
    for (const Steinberg::int32 limit : {0, 2, 4, 20})
    {
        SCOPED_TRACE(limit);
        CShortStream stream(limit);
        EXPECT_EQ(plug->getState(&stream), kResultFalse);
    }
    // This stream accepts everything, so the failure has to come from the state's own writer.
    plug->state.failWrites = true;
    Steinberg::MemoryStream stream;
    EXPECT_EQ(plug->getState(&stream), kResultFalse);
}

TEST_F(VST3PlugTest, AllocationFailureStaysInsideThePlugIn)
{
    Steinberg::MemoryStream stream;
    // A good chunk is written before the fault is switched on, because setState must get past the
    // framing and the XML to reach the reader that throws.
    ASSERT_EQ(plug->getState(&stream), kResultOk);
    plug->state.throwsOutOfMemory = true;
    Steinberg::MemoryStream failed;
    // The exception has to become a result code, since it must not cross the interface into the
    // host.
    EXPECT_EQ(plug->getState(&failed), Steinberg::kOutOfMemory);
    stream.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
    EXPECT_EQ(plug->setState(&stream), Steinberg::kOutOfMemory);
}

} // namespace
} // namespace MirrenExt::VST3Plugin
