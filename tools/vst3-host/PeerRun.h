// The two ends of a route between processes, as on two computers, over any instance of the
// product that a peer program drives: a sender that plays a file's audio into one bus with scope
// "Network", and a receiver that writes what its master plays; each paced in real time by its
// own clock, which may run fast or slow.
#pragma once

#include "tools/vst3-host/PeerOptions.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace Corvex::VST3Host
{

struct CInputFile;

// The blocks of one instance of the product as a run drives them. One thread: the one that
// runs the blocks, which also reads and stops.
class IPeerBlocks
{
public:
    [[nodiscard]] virtual int GetInputChannels() const = 0;
    // The input channel's buffer of at least the block length, filled before Process.
    [[nodiscard]] virtual float* GetInput(int channel) = 0;
    [[nodiscard]] virtual int GetMasterChannels() const = 0;
    // The master channel's output of the last block.
    [[nodiscard]] virtual const float* GetMaster(int channel) const = 0;
    // One block of frames at the run's position.
    virtual void Process(int frames, int64_t position) = 0;
    // Not RT: what the user sees of the bus, as the middle of a status line ("B1 Latency 1.0 ms,
    // ...", no line end).
    virtual void PrintReadings(std::ostream& out) = 0;
    // Not RT: stops processing; a later Process is not allowed.
    virtual void Stop() = 0;
    virtual ~IPeerBlocks() {}
};

// One instance of the product as a peer program holds it, set up from the command line's
// options. One thread: the peer's, which sets up, processes and reads.
class IPeerInstance : public virtual IPeerBlocks
{
public:
    // Not RT: sets up and starts the instance as a user sets up one network bus for sending
    // (isSender) or receiving with the options. False with a message in errors.
    [[nodiscard]] virtual bool Prepare(const CNetworkPeerOptions& options, bool isSender,
                                       double sampleRate, std::ostream& errors) = 0;
    ~IPeerInstance() override {}
};

// A reading of a status line: the value to one decimal, "n/a" for none.
[[nodiscard]] std::string FormatReading(const std::optional<double>& value);

// Sends inputPath (looped for a longer run) on the options' bus with scope "Network" to
// host:port. Prints the set-up, the wall clock at the first block ("clock start <seconds since
// the epoch>"), a status line every status period and a summary to out. SIGINT and SIGTERM end
// the run early. Returns 0, or 1 with a message in errors.
int RunNetworkSend(IPeerInstance& sender, const std::string& inputPath,
                   const CNetworkPeerOptions& options, std::ostream& out, std::ostream& errors);

// The two runs without their set-up, for an instance that its user sets up otherwise: PlayInput
// plays the input (looped for a longer run) for the options' seconds (the file's length without
// them) and a moment of silence, RecordMaster records the master until the options' seconds or
// a signal and writes it to outputPath; both print as the runs below from "clock start" on, and
// stop the instance at the end. Each returns 0, or 1 with a message in errors.
int PlayInput(IPeerBlocks& sender, const CInputFile& input, const CNetworkPeerOptions& options,
              std::ostream& out, std::ostream& errors);
int RecordMaster(IPeerBlocks& receiver, const std::string& outputPath,
                 const CNetworkPeerOptions& options, std::ostream& out, std::ostream& errors);

// The file a sender plays; false with a message when it cannot be read or holds no audio.
[[nodiscard]] bool ReadSendFile(const std::string& inputPath, CInputFile& input,
                                std::ostream& errors);

// Receives on the options' bus with scope "Network" on the port and writes the receiver's master
// output to outputPath when the run ends: after its seconds or at SIGINT or SIGTERM, which end it
// cleanly. Prints as RunNetworkSend. Returns 0, or 1 with a message in errors.
int RunNetworkReceive(IPeerInstance& receiver, const std::string& outputPath,
                      const CNetworkPeerOptions& options, std::ostream& out,
                      std::ostream& errors);

} // namespace Corvex::VST3Host
