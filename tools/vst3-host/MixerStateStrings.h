// The mixer's strings that a user's saved settings carry and a peer program sets: the mixer's
// "Nickname" and a network bus's "Hostname", written into the text of the plug-in's own state.
#pragma once

#include <optional>
#include <ostream>
#include <string>

namespace Corvex::VST3Host
{

struct CMixerStrings
{
    // The network bus whose "Hostname" is set, counted from 1.
    int bus = 1;
    // Each left as it is when none.
    std::optional<std::string> host;
    std::optional<std::string> nickname;
};

// Not RT: sets the strings in stateText, the XML document of the mixer's state. The state's
// strings are, in order, the eight strips' and the Self recorder's "File", the "Nickname", then
// for each bus its "Hostname" and its recorder's "File" (the bus's prefix by default); the host
// name is set only when the string after it holds the bus's prefix, so that a state of another
// layout is refused rather than changed in the wrong place. False with a message, stateText
// unchanged, when the text is not such a document.
[[nodiscard]] bool SetMixerStrings(std::string& stateText, const CMixerStrings& strings,
                                   std::ostream& errors);

} // namespace Corvex::VST3Host
