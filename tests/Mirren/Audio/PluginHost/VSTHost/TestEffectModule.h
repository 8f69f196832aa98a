// The test effect modules as the host tests reach them: a module kept mapped for the test's
// whole life (so that its record outlives the adapters), its record reset and scripted, its
// path, and a block of float channels to process.
#pragma once

#include "Mirren/Audio/DSP/AudioStreams.h"
#include "Mirren/Audio/MIDI/MIDIEvent.h"
#include "Mirren/Audio/DSP/ProcessContext.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTPluginAdapter.h"
#include "tests/Mirren/Audio/PluginHost/VSTHost/Modules/TestEffectRecord.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <memory>
#include <string>
#include <vector>

namespace Mirren::Audio::VSTHost::Testing
{

inline std::string TestEffectPath(const char* name)
{
    return std::string(CORVEX_VST_TEST_EFFECTS_DIR) + "/" + name + ".so";
}

// Maps a module of its own (a reference the host's counts never see) and resets its record.
class CTestEffectModule
{
public:
    using AskHostFunction = intptr_t (*)(int, int, intptr_t, void*, float);

    explicit CTestEffectModule(const char* name = "Scripted") : path(TestEffectPath(name))
    {
        handle = dlopen(path.c_str(), RTLD_NOW);
        EXPECT_NE(handle, nullptr) << dlerror();
        if (handle == nullptr)
            return;
        auto* const getRecord =
            reinterpret_cast<STestEffectRecord* (*)()>(dlsym(handle, "CorvexTestEffectRecord"));
        askHost = reinterpret_cast<AskHostFunction>(dlsym(handle, "CorvexTestEffectAskHost"));
        record = getRecord();
        *record = STestEffectRecord{};
    }
    CTestEffectModule(const CTestEffectModule&) = delete;
    CTestEffectModule& operator=(const CTestEffectModule&) = delete;
    ~CTestEffectModule()
    {
        if (handle != nullptr)
            dlclose(handle);
    }

    [[nodiscard]] std::unique_ptr<CVSTPluginAdapter> Load(int32_t shellID = 0)
    {
        return LoadVSTPlugin(path.c_str(), shellID, &reason);
    }
    // The host's answer to the last effect the module created (none once it was closed).
    intptr_t AskHost(int opcode, int index = 0, intptr_t value = 0, void* pointer = nullptr)
    {
        return askHost(opcode, index, value, pointer, 0.0f);
    }

    std::string path;
    void* handle = nullptr;
    STestEffectRecord* record = nullptr;
    AskHostFunction askHost = nullptr;
    Core::CCharString reason;
};

// Channels of float samples and the context that hands them to a processor.
class CTestBlock
{
public:
    CTestBlock(int inputsCount, int outputsCount, int samplesCount)
        : inputData(static_cast<size_t>(inputsCount), std::vector<float>(samplesCount, 0.0f)),
          outputData(static_cast<size_t>(outputsCount), std::vector<float>(samplesCount, 7.0f))
    {
        inputStreams.reserve(inputData.size());
        outputStreams.reserve(outputData.size());
        for (auto& channel : inputData)
            inputStreams.emplace_back(channel.data(), samplesCount);
        for (auto& channel : outputData)
            outputStreams.emplace_back(channel.data(), samplesCount);
        inputs = std::make_unique<DSP::CAudioStreams>(inputsCount, inputStreams.data(), false);
        outputs = std::make_unique<DSP::CAudioStreams>(outputsCount, outputStreams.data(), false);
        context.inputs = inputs.get();
        context.outputs = outputs.get();
        context.samplesCount = samplesCount;
    }

    std::vector<std::vector<float>> inputData;
    std::vector<std::vector<float>> outputData;
    std::vector<DSP::CAudioStream> inputStreams;
    std::vector<DSP::CAudioStream> outputStreams;
    std::unique_ptr<DSP::CAudioStreams> inputs;
    std::unique_ptr<DSP::CAudioStreams> outputs;
    DSP::CProcessContext context;
};

// Framework events of one block, as a processor receives them.
class CTestEvents : public Containers::IConstVector<MIDI::IConstMIDIEvent>
{
public:
    void Add(int size, double time, uint8_t b0, uint8_t b1 = 0, uint8_t b2 = 0, uint8_t b3 = 0)
    {
        MIDI::CMIDIEvent event;
        event.SetMessage(size, b0, b1, b2, b3);
        event.SetTime(time);
        events.push_back(event);
    }
    [[nodiscard]] int GetCount() const override { return static_cast<int>(events.size()); }
    [[nodiscard]] const MIDI::IConstMIDIEvent& GetAt(int index) const override
    {
        return events[static_cast<size_t>(index)];
    }

private:
    std::vector<MIDI::CMIDIEvent> events;
};

// An effect's event list of one short message, as effects hand it to the host.
struct STestNoteList
{
    STestNoteList(uint8_t status, uint8_t data1, uint8_t data2, int32_t deltaFrames)
    {
        note.type = kVstMidiType;
        note.deltaFrames = deltaFrames;
        note.midiData[0] = status;
        note.midiData[1] = data1;
        note.midiData[2] = data2;
        events[0] = reinterpret_cast<VstEvent*>(&note);
    }
    STestNoteList(const STestNoteList&) = delete;
    STestNoteList& operator=(const STestNoteList&) = delete;

    int numEvents = 1;
    intptr_t reserved = 0;
    VstEvent* events[1] = {};
    VstMidiEvent note{};
};

} // namespace Mirren::Audio::VSTHost::Testing
