// Blocks of every length a host hands: fixed lengths from 32 to 1,024 samples, each after its own
// set-up, and lengths that change at every block from 1 to 1,024. A plug-in that keeps nothing
// from block to block that depends on where blocks end gives the same output for all of them.
#include "tools/juce-host-check/HostChecks.h"

#include <ostream>
#include <string>

namespace Corvex::JuceHostCheck
{

bool CheckBlocks(CJuceHost& host, const CCheckOptions& /*options*/, std::ostream& out)
{
    auto plugin = MakeInstance(host, out);
    if (plugin == nullptr)
        return false;
    const CAudio input = MakeInput(*plugin);
    const int longest[] = {kMaxBlockSamples};
    plugin->Prepare(kMaxBlockSamples);
    const CAudio reference = plugin->Render(input, longest);
    bool isPassed = ExpectFinite(reference, "blocks of 1024", out);

    for (const int blockSamples : {32, 64, 512})
    {
        const std::string what = "blocks of " + std::to_string(blockSamples);
        plugin->Prepare(blockSamples);
        const int lengths[] = {blockSamples};
        const CAudio output = plugin->Render(input, lengths);
        isPassed = ExpectFinite(output, what, out) && isPassed;
        isPassed = ExpectSame(reference, output, what + " as blocks of 1024", out) && isPassed;
    }

    plugin->Prepare(kMaxBlockSamples);
    const CAudio varying = plugin->Render(input, MakeVaryingBlockLengths(kMaxBlockSamples));
    isPassed = ExpectFinite(varying, "blocks of 1 to 1024 samples", out) && isPassed;
    isPassed = ExpectSame(reference, varying, "blocks of 1 to 1024 samples as blocks of 1024",
                          out) && isPassed;
    return isPassed;
}

} // namespace Corvex::JuceHostCheck
