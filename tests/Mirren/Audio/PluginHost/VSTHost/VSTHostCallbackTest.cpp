// The host callback as hosted effects meet it, asked by the test effect module: fixed answers,
// answers from the adapter that owns the effect, names, capabilities and parameter reports.
#include "Mirren/Audio/PluginHost/VSTHost/VSTHostCallback.h"

#include "Mirren/Audio/DSP/FilterInitConfig.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTAudioProcessor.h"
#include "tests/Mirren/Audio/Plugin/CountingCommand.h"
#include "tests/Mirren/Audio/PluginHost/VSTHost/TestEffectModule.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

using Mirren::Audio::DSP::CFilterInitConfig;
using Mirren::Audio::Plugin::Testing::CCountingCommand;
using Mirren::Audio::VSTHost::CVSTAudioProcessor;
using Mirren::Audio::VSTHost::Testing::CTestBlock;
using Mirren::Audio::VSTHost::Testing::CTestEffectModule;

// Checks what the host callback answers when an effect calls it. AskHost passes an opcode with its
// index, value and pointer to the callback as the effect would, and the tests compare the answer,
// the buffer written or the events fired. Without an adapter the answers are constants; with one,
// rate, block size and process level come from its audio processor, and edit reports go to its
// parameters. Script fields that steer the effect are set before Load, and the processor is
// initialized before it is given blocks.
constexpr int kOpcodeGetLanguage = 38;

TEST(VSTHostCallbackTest, FixedAnswersWithoutAdapter)
{
    CTestEffectModule module;
    // The entry asked before any adapter existed; the effect of that call is then asked again.
    auto adapter = module.Load();
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(module.record->sampleRateInOpen, 44100);
    // 512 is the answer without an adapter; once the effect has its adapter the default is 1024,
    // as the next test shows. The two values tell which path answered.
    EXPECT_EQ(module.record->blockSizeInOpen, 512);
    // From here the callback finds no owner for the effect and has to fall back on its constants.
    adapter.reset();

    const struct
    {
        int opcode;
        intptr_t answer;
    } kCases[] = {
        {audioMasterVersion, 2400},
        {audioMasterGetSampleRate, 44100},
        {audioMasterGetBlockSize, 512},
        {audioMasterGetTime, 0},
        {audioMasterGetVendorVersion, 1000},
        {kOpcodeGetLanguage, 1},
        {audioMasterSizeWindow, 1},
        {audioMasterGetCurrentProcessLevel, 0},
        {audioMasterCurrentId, 0},
        {47, 0},
        {-1, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.opcode);
        EXPECT_EQ(module.AskHost(c.opcode), c.answer);
    }
}

TEST(VSTHostCallbackTest, RateAndBlockSizeFollowTheProcessor)
{
    CTestEffectModule module;
    auto adapter = module.Load();
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(module.AskHost(audioMasterGetSampleRate), 44100);
    // The processor's defaults, valid before the first Initialize.
    EXPECT_EQ(module.AskHost(audioMasterGetBlockSize), 1024);
    EXPECT_EQ(module.AskHost(audioMasterSizeWindow, 640, 480), 1) << "no editor, still 1";

    CFilterInitConfig setup;
    setup.maxBlockSize = 256;
    adapter->GetAudioProcessor()->Initialize(48000.0, setup);
    EXPECT_EQ(module.AskHost(audioMasterGetSampleRate), 48000);
    EXPECT_EQ(module.AskHost(audioMasterGetBlockSize), 256);

    setup.offline = true;
    // The answer is an integer and the fraction is cut off: 44100.9 gives 44100, where rounding
    // would give 44101.
    adapter->GetAudioProcessor()->Initialize(44100.9, setup);
    EXPECT_EQ(module.AskHost(audioMasterGetSampleRate), 44100);
    CTestBlock block(2, 2, 16);
    // Setup and block both say offline. After such a block the process level is 4, against 0
    // without an adapter.
    block.context.offline = true;
    adapter->GetAudioProcessor()->Process(block.context);
    EXPECT_EQ(module.AskHost(audioMasterGetCurrentProcessLevel), 4);
}

TEST(VSTHostCallbackTest, NamesFitTheirBufferAndCapabilitiesMatchExactly)
{
    CTestEffectModule module;
    auto adapter = module.Load();
    ASSERT_NE(adapter, nullptr);
    const struct
    {
        int opcode;
        const char* name;
    } kNames[] = {{audioMasterGetVendorString, "Halvern Audio"},
                  {audioMasterGetProductString, "Halvern's VST Host"}};
    for (const auto& c : kNames)
    {
        char buffer[64];
        // Filled with x so that a name written without its terminator fails the comparison instead
        // of meeting a zero by chance.
        std::memset(buffer, 'x', sizeof(buffer));
        // The answer is 0 although the name was written; the text itself is the only result.
        EXPECT_EQ(module.AskHost(c.opcode, 0, 0, buffer), 0);
        EXPECT_STREQ(buffer, c.name);
        EXPECT_EQ(module.AskHost(c.opcode), 0) << "a null buffer is left alone";
    }

    // The whole text has to match, case included: a capital S, a small w, a trailing space or an
    // empty text each give 0. The last row is a well-formed capability name that this host does
    // not claim.
    const struct
    {
        const char* text;
        intptr_t answer;
    } kCapabilities[] = {
        {"sizeWindow", 1},
        {"sendVstEvents", 1},
        {"sendVstMidiEvent", 1},
        {"receiveVstMidiEvent", 1},
        {"receiveVstEvents", 1},
        {"shellCategory", 1},
        {"sendVstTimeInfo", 1},
        {"SendVstEvents", 0},
        {"sizewindow", 0},
        {"sendVstTimeInfo ", 0},
        {"", 0},
        {"openCloseAnyThread", 0},
    };
    for (const auto& c : kCapabilities)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(module.AskHost(audioMasterCanDo, 0, 0, const_cast<char*>(c.text)), c.answer);
    }
    // A null text is answered like an unknown capability.
    EXPECT_EQ(module.AskHost(audioMasterCanDo), 0);
}

TEST(VSTHostCallbackTest, ParameterReportsOutsideTheParametersAreIgnored)
{
    CTestEffectModule module;
    auto adapter = module.Load();
    ASSERT_NE(adapter, nullptr);
    auto& parameters = adapter->GetProcessor().GetParamsAdapter();
    ASSERT_EQ(parameters.GetCount(), 3);
    CCountingCommand changed;
    CCountingCommand began;
    CCountingCommand ended;
    // With three parameters the valid indices are 0 to 2. Listening on the last one reveals an
    // index of 3 that is wrongly limited to 2 instead of ignored.
    auto& last = parameters.GetParamAdapter(2);
    last.GetValueChangedEvent().AddListener(changed);
    last.GetBeginCaptureEvent().AddListener(began);
    last.GetEndCaptureEvent().AddListener(ended);

    for (const int index : {-1, 3})
    {
        SCOPED_TRACE(index);
        EXPECT_EQ(module.AskHost(audioMasterBeginEdit, index), 0);
        EXPECT_EQ(module.AskHost(audioMasterAutomate, index), 0);
        EXPECT_EQ(module.AskHost(audioMasterEndEdit, index), 0);
    }
    // Three zero counts: none of the six reports got through to this parameter.
    EXPECT_EQ(changed.Take() + began.Take() + ended.Take(), 0);

    // A full gesture in the order an editor sends it; the captured flag holds between begin and
    // end, and each report fires its own event once.
    module.AskHost(audioMasterBeginEdit, 2);
    EXPECT_TRUE(last.IsCaptured());
    module.AskHost(audioMasterAutomate, 2);
    module.AskHost(audioMasterEndEdit, 2);
    EXPECT_EQ(began.Take(), 1);
    EXPECT_EQ(changed.Take(), 1);
    EXPECT_EQ(ended.Take(), 1);
    EXPECT_FALSE(last.IsCaptured());

    // The listeners are destroyed before the adapter, so they have to be taken off its events
    // first.
    last.GetValueChangedEvent().RemoveListener(changed);
    last.GetBeginCaptureEvent().RemoveListener(began);
    last.GetEndCaptureEvent().RemoveListener(ended);
}

TEST(VSTHostCallbackTest, AutomationFromInsideABlockReachesTheParameter)
{
    CTestEffectModule module;
    // Makes the effect report parameter 1 from inside its own processing call.
    module.record->script.automateIndex = 1;
    auto adapter = module.Load();
    ASSERT_NE(adapter, nullptr);
    adapter->GetAudioProcessor()->Initialize(48000.0, CFilterInitConfig{});
    CCountingCommand changed;
    auto& parameter = adapter->GetProcessor().GetParamsAdapter().GetParamAdapter(1);
    parameter.GetValueChangedEvent().AddListener(changed);
    CTestBlock block(2, 2, 32);
    adapter->GetAudioProcessor()->Process(block.context);
    adapter->GetAudioProcessor()->Process(block.context);
    // One event for each of the two blocks: reports are neither dropped nor merged while a block
    // runs.
    EXPECT_EQ(changed.Take(), 2);
    parameter.GetValueChangedEvent().RemoveListener(changed);
}

// The time is filled only for effects that want it. The first request gets a time info with no
// flags set and marks the effect as interested; from the next block on the fields carry values.
TEST(VSTHostCallbackTest, AskingForTheTimeFillsItFromTheNextBlock)
{
    CTestEffectModule module;
    module.record->script.asksTimeInProcess = true;
    auto adapter = module.Load();
    ASSERT_NE(adapter, nullptr);
    adapter->GetAudioProcessor()->Initialize(48000.0, CFilterInitConfig{});
    CTestBlock block(2, 2, 32);

    adapter->GetAudioProcessor()->Process(block.context);
    ASSERT_TRUE(module.record->hasTimeInfo);
    Mirren::Audio::VSTHost::SVSTTimeInfo seen;
    std::memcpy(&seen, module.record->timeInfo, sizeof(seen));
    EXPECT_EQ(seen.flags, 0) << "the effect had not asked before this block";

    adapter->GetAudioProcessor()->Process(block.context);
    std::memcpy(&seen, module.record->timeInfo, sizeof(seen));
    EXPECT_EQ(seen.sampleRate, 48000.0);
    // The flag tells the effect that nanoSeconds may be read, so both are checked together.
    EXPECT_NE(seen.flags & kVstNanosValid, 0);
    EXPECT_GT(seen.nanoSeconds, 0.0);
}

} // namespace
