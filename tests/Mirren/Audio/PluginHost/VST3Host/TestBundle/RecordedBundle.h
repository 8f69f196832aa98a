// What the tests of hosted VST3 modules share: the paths and class ids of the tests' own bundles,
// a bundle kept mapped so that its record of calls can be read, and one block through a loaded
// plug-in.
#pragma once

#include "Mirren/Audio/DSP/AudioProcessor.h"
#include "Mirren/Audio/DSP/FilterInitConfig.h"
#include "Mirren/Audio/PluginHost/VST3Host/VST3PluginAdapter.h"
#include "tests/Mirren/Audio/PluginHost/VST3Host/ProcessorTestSupport.h"
#include "tests/Mirren/Audio/PluginHost/VST3Host/TestBundle/TestBundleRecord.h"

#include <dlfcn.h>

#include <string>
#include <vector>

namespace Mirren::Audio::VST3Host::Testing
{

inline const std::string kMainBundle = "Corvex Host Test";
inline const std::string kPlainBundle = "Corvex Host Test Plain";

inline std::string BundlePath(const std::string& name)
{
    return std::string(CORVEX_HOST_TEST_BUNDLES) + "/" + name + ".vst3";
}

inline Steinberg::FUID ClassId(int index)
{
    return Steinberg::FUID(kClassIdPrefix, 0, 0, static_cast<Steinberg::uint32>(index));
}

enum EClass
{
    kSingle = 0,
    kSplit = 1,
    kCategory = 3,
    kRefuser = 4,
    kWide = 5,
    kStateless = 7,
};

// Keeps a test bundle mapped for the test, so that its record outlives every unload the host
// does, and reads the record.
class CRecordedBundle
{
public:
    explicit CRecordedBundle(const std::string& name) : path(BundlePath(name))
    {
        const std::string library = path + "/Contents/x86_64-linux/" + name + ".so";
        handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return;
        const auto read = reinterpret_cast<TestBundleRecordFunction>(
            dlsym(handle, kRecordFunctionName));
        record = read == nullptr ? nullptr : read();
        if (record != nullptr)
            Clear();
    }
    ~CRecordedBundle()
    {
        if (handle != nullptr)
            dlclose(handle);
    }

    void Clear()
    {
        record->length = 0;
        record->log[0] = 0;
        record->viewKeys = 0;
        firstEntries = record->entries;
        firstExits = record->exits;
    }
    [[nodiscard]] int Entries() const { return record->entries - firstEntries; }
    [[nodiscard]] int Exits() const { return record->exits - firstExits; }
    [[nodiscard]] std::string Log() const { return std::string(record->log); }
    // How often "Class.call;" was recorded.
    [[nodiscard]] int Count(const std::string& call) const
    {
        const std::string log = Log();
        const std::string entry = call + ";";
        int count = 0;
        for (size_t at = log.find(entry); at != std::string::npos; at = log.find(entry, at + 1))
            if (at == 0 || log[at - 1] == ';')
                ++count;
        return count;
    }

    std::string path;
    STestBundleRecord* record = nullptr;

private:
    void* handle = nullptr;
    int firstEntries = 0;
    int firstExits = 0;
};

inline DSP::CFilterInitConfig BlockSetup(int32_t maxBlockSize)
{
    DSP::CFilterInitConfig setup;
    setup.maxBlockSize = maxBlockSize;
    setup.selectedConfiguration = -1;
    return setup;
}

// Runs one block of a ramp through the adapter's processor; the first output channel.
inline std::vector<float> ProcessRamp(CVST3PluginAdapter& adapter, int channels, int samples)
{
    Plugin::IAudioProcessor* const processor = adapter.GetAudioProcessor();
    processor->Initialize(48000.0, BlockSetup(samples));
    processor->StartProcessing();
    CTestBlock block(channels, channels, samples);
    block.FillRamp(0);
    processor->Process(block.context);
    processor->StopProcessing();
    return block.outputData[0];
}

// The first audio class of the module at path, listed by the shell iterator; an invalid id (all
// zeros) when there is none.
inline Steinberg::FUID FindFirstAudioClass(const char* path)
{
    CVST3PluginAdapter::CVST3ShellIterator iterator(path);
    iterator.Start();
    if (iterator.IsDone())
        return Steinberg::FUID();
    return Steinberg::FUID::fromTUID(iterator.GetCurrentClass().cid);
}

} // namespace Mirren::Audio::VST3Host::Testing
