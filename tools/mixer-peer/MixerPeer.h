// One end of the networked mixer's route between two processes, run by the product's core
// itself: the mixer as the product's plug-in builds it, made through the product's registration,
// set up by parameter names and its state, and read through every output a user sees of the
// bus, its output strings and the editor's read-outs among them.
#pragma once

#include "tools/mixer-peer/ProductInstance.h"
#include "tools/vst3-host/PeerRun.h"

#include <optional>
#include <string>

namespace Corvex::MixerPeer
{

// One thread: the peer's, which sets up, processes and reads; the plug-in's own timers may
// copy its outputs on their thread, which its locks allow.
class CMixerPeer final : public CProductInstance, public VST3Host::IPeerInstance
{
public:
    CMixerPeer();
    ~CMixerPeer() override;
    CMixerPeer(const CMixerPeer&) = delete;
    CMixerPeer& operator=(const CMixerPeer&) = delete;

    [[nodiscard]] bool Prepare(const VST3Host::CNetworkPeerOptions& options, bool isSender,
                               double sampleRate, std::ostream& errors) override;
    // The bus's latency, and for a receiver "Network Latency", "Buffer Level", "Drop Outs",
    // "Drift", "Receiving From", "uPnP Status" (number and text) and "External IP"; for a
    // sender "Sending To".
    void PrintReadings(std::ostream& out) override;

    // The plain value of the plug-in's input or output parameter named name as its host sees
    // it; none when there is none. Not RT.
    [[nodiscard]] std::optional<double> ReadParameter(const std::string& name);
    // The mixer's output parameter named name (of its second group, the skins' read-outs, when
    // asked) as its last block wrote it: read on the thread that processes, between blocks. None
    // when there is none.
    [[nodiscard]] std::optional<double> ReadOutput(const std::string& name,
                                                   bool isSecondGroup = false);
    // The text of the occurrence-th output string named name (counted from 0); none when there
    // is none. Not RT.
    [[nodiscard]] std::optional<std::string> ReadString(const std::string& name,
                                                        int occurrence = 0);

private:
    [[nodiscard]] bool SetStrings(const VST3Host::CNetworkPeerOptions& options, bool isSender,
                                  std::ostream& errors);
    [[nodiscard]] bool Set(const std::string& name, double value, std::ostream& errors);
    // The bus's receive filter's output named name, which the mixer shows only in its editor:
    // read on the thread that processes, between blocks, where the filter writes it; with text,
    // also its value's text. None when there is none.
    [[nodiscard]] std::optional<double> ReadReceiverOutput(const std::string& name,
                                                           std::string* text = nullptr);

    int bus = 1;
    bool isSender = false;
};

} // namespace Corvex::MixerPeer
