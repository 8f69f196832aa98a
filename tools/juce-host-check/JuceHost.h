// JUCE's runtime and its VST3 format for the host check: scans a bundle and makes instances of
// the plug-in it holds, as the hosts built on JUCE's hosting classes do.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Corvex::JuceHostCheck
{

class CHostedPlugin;

// Starts JUCE with the calling thread as its message thread, where every instance is made,
// set up, processed and destroyed. One per process; the main thread only.
class CJuceHost
{
public:
    CJuceHost();
    ~CJuceHost();
    CJuceHost(const CJuceHost&) = delete;
    CJuceHost& operator=(const CJuceHost&) = delete;

    // Scans the bundle as a host's plug-in scan does. False, with the reason in error, when it
    // is no VST3 bundle or holds no plug-in class.
    [[nodiscard]] bool Scan(const std::string& bundlePath, std::string& error);
    // The classes the last successful scan found.
    [[nodiscard]] std::vector<std::string> GetClassNames() const;
    // A new instance of the first class found, with JUCE's view of its parameters and buses
    // read; null, with the reason in error, before a successful scan or when it cannot be made.
    [[nodiscard]] std::unique_ptr<CHostedPlugin> CreateInstance(std::string& error);

private:
    struct CState;
    std::unique_ptr<CState> state;
};

// Runs everything queued for the message thread (timers, restarts a plug-in asked for, deferred
// parameter updates), as a host's idle loop does between blocks.
void DispatchPendingMessages();

} // namespace Corvex::JuceHostCheck
