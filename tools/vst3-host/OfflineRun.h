// Running a WAV file through one plug-in instance offline, as a host bounces a track: set-up,
// blocks, state saved or restored, and the output written as a 32-bit float WAV file.
#pragma once

#include "tools/vst3-host/HostTransport.h"
#include "tools/vst3-host/ParameterSweep.h"

#include "pluginterfaces/vst/vsttypes.h"

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace Steinberg
{
class IPluginFactory;
} // namespace Steinberg

namespace Corvex::VST3Host
{

struct COfflineOptions
{
    // The largest block; every block has this length but the last.
    int blockSize = 512;
    // Input and output channels share their buffers.
    bool isInPlace = false;
    // Blocks of changing lengths (the full size, a third, 1, 0, one less than full) and a second
    // set-up half-way: first 8192 samples at most, as for a bounce, then blockSize.
    bool isVarying = false;
    // Host values (0..1) given at offset 0 of the first block.
    std::vector<std::pair<Steinberg::Vst::ParamID, double>> params;
    // Parameters by title with a plain value or one of their texts, given with params.
    std::vector<std::pair<std::string, std::string>> namedParams;
    // Parameters by title moved at every block (see CParameterSweep), and the sweep's period.
    std::vector<std::string> automatedParams;
    int automationPeriodMs = CParameterSweep::kDefaultPeriodMs;
    // A state chunk file read into the instance before processing; empty for none.
    std::string loadStatePath;
    // A file the instance's state chunk is written to after processing; empty for none.
    std::string saveStatePath;
    // After the set-up, every parameter a host shows is moved away and reset to its declared
    // default, as a host's "reset to default" does: the output must be a fresh instance's.
    bool isResettingDefaults = false;
    // Every bus the plug-in declares, arranged as it says and active (but for inactiveOutput,
    // -1 for none), each output bus with channels beyond the plug-in's, every buffer filled
    // with a pattern before each block; the outputs the plug-in does not drive must come back
    // silent and flagged. Each output bus is reported: silent and flagged, or with sound.
    bool hasAllBuses = false;
    int inactiveOutput = -1;
    // What the blocks report of the host's transport; by default no process context.
    CHostTransport transport;
};

// Processes inputPath into outputPath through a new instance of the factory's first audio effect
// class, at the file's sample rate. False with a message on errors when the file cannot be read
// or written, no instance can be made, a named or automated parameter is unknown or a value
// unreadable, a state cannot be restored or saved, or an output check failed.
bool RunOffline(Steinberg::IPluginFactory& factory, const std::string& inputPath,
                const std::string& outputPath, const COfflineOptions& options,
                std::ostream& errors);

} // namespace Corvex::VST3Host
