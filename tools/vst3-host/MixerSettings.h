// What the host's network runs set on the product's mixer and read back from it, by the texts
// and titles a user sees.
#pragma once

namespace Corvex::VST3Host
{

// "Scope" counts its texts from 1: 1 is "Local Machine", 2 is "Network".
constexpr const char* kLocalMachineScope = "1";
constexpr const char* kNetworkScope = "2";
// A receiver keeps this many frames in hand before it plays: a block sent in the same round as
// it is read would otherwise be missed whenever the network threads run late, as they do on a
// loaded machine. About 170 ms at 48 kHz.
constexpr int kReceiveBufferFrames = 8192;
// The titles of output parameters begin with this, setting them apart from the inputs.
constexpr const char* kOutputPrefix = "OUT:";

} // namespace Corvex::VST3Host
