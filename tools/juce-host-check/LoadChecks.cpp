// Many instances and many lifetimes, as a session with a plug-in on every track and a host that
// adds and removes it: 16 instances playing side by side alike, and 20 create-and-destroy
// cycles after which the process holds no more memory than after the second.
#include "tools/juce-host-check/HostChecks.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <ostream>

namespace Corvex::JuceHostCheck
{
namespace
{
constexpr int kInstancesCount = 16;
constexpr int kCyclesCount = 20;
// The cycle whose memory is the baseline: the first ones load the module and fill caches.
constexpr int kBaselineCycle = 2;
constexpr long kAllowedGrowthBytes = 1024 * 1024;
constexpr int kCycleBlocks = 8;

// The resident set of the process, after handing freed heap pages back, so that only memory
// still in use counts; -1 when /proc cannot be read.
long ReadResidentBytes()
{
    malloc_trim(0);
    std::FILE* file = std::fopen("/proc/self/statm", "r");
    if (file == nullptr)
        return -1;
    long totalPages = 0;
    long residentPages = -1;
    if (std::fscanf(file, "%ld %ld", &totalPages, &residentPages) != 2)
        residentPages = -1;
    std::fclose(file);
    return residentPages < 0 ? -1 : residentPages * sysconf(_SC_PAGESIZE);
}
} // namespace

bool CheckInstances(CJuceHost& host, const CCheckOptions& /*options*/, std::ostream& out)
{
    std::vector<std::unique_ptr<CHostedPlugin>> plugins;
    for (int index = 0; index < kInstancesCount; ++index)
    {
        plugins.push_back(MakeInstance(host, out));
        if (plugins.back() == nullptr)
            return false;
    }
    out << kInstancesCount << " instances made\n";
    // Block by block in turn, as a host's audio thread runs the tracks. Each is set up right
    // before its first block, as a host starts playing: an instance left without blocks for a
    // second and more takes that for a stopped host and may answer the blocks that resume
    // with silence while its idle work holds it.
    const CAudio input = MakeInput(*plugins[0]);
    std::vector<CAudio> outputs(plugins.size());
    const int lengths[] = {kRenderBlockSamples};
    for (int position = 0; position < kRenderSamples; position += kRenderBlockSamples)
    {
        CAudio block(input.size());
        for (size_t channel = 0; channel < input.size(); ++channel)
            block[channel].assign(input[channel].begin() + position,
                                  input[channel].begin() + position + kRenderBlockSamples);
        for (size_t index = 0; index < plugins.size(); ++index)
        {
            if (position == 0)
                plugins[index]->Prepare(kRenderBlockSamples);
            const CAudio output = plugins[index]->Render(block, lengths);
            outputs[index].resize(output.size());
            for (size_t channel = 0; channel < output.size(); ++channel)
                outputs[index][channel].insert(outputs[index][channel].end(),
                                               output[channel].begin(), output[channel].end());
        }
    }
    bool isPassed = ExpectFinite(outputs[0], "instance 1", out);
    for (size_t index = 1; index < outputs.size(); ++index)
        isPassed = ExpectSame(outputs[0], outputs[index],
                              "instance " + std::to_string(index + 1) + " sounds as instance 1",
                              out) && isPassed;
    return isPassed;
}

bool CheckCycles(CJuceHost& host, const CCheckOptions& /*options*/, std::ostream& out)
{
    long baselineBytes = -1;
    bool isPassed = true;
    for (int cycle = 1; cycle <= kCyclesCount; ++cycle)
    {
        {
            auto plugin = MakeInstance(host, out);
            if (plugin == nullptr)
                return false;
            plugin->Prepare(kRenderBlockSamples);
            const int lengths[] = {kRenderBlockSamples};
            const CAudio input = MakeTestSignal(plugin->GetInputChannelsCount(),
                                                kCycleBlocks * kRenderBlockSamples, 4);
            isPassed = ExpectFinite(plugin->Render(input, lengths),
                                    "cycle " + std::to_string(cycle), out) && isPassed;
        }
        if (cycle == kBaselineCycle)
            baselineBytes = ReadResidentBytes();
    }
    const long finalBytes = ReadResidentBytes();
    if (baselineBytes < 0 || finalBytes < 0)
    {
        out << "FAIL: the process's memory could not be read\n";
        return false;
    }
    out << "resident after cycle " << kBaselineCycle << ": " << baselineBytes << " bytes, after cycle "
        << kCyclesCount << ": " << finalBytes << " bytes\n";
    if (finalBytes - baselineBytes > kAllowedGrowthBytes)
    {
        out << "FAIL: " << (finalBytes - baselineBytes) << " bytes more after " << kCyclesCount
            << " cycles than after " << kBaselineCycle << "\n";
        return false;
    }
    return isPassed;
}

} // namespace Corvex::JuceHostCheck
