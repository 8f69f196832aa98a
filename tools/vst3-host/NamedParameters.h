// Parameters reached by their titles, as a user names them on the command line: the id behind a
// title, a value given as a number or as one of the parameter's own texts, and the plain value
// the plug-in reports.
#pragma once

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <optional>
#include <ostream>
#include <string>
#include <utility>

namespace Mirren::Audio::VST3Boundary
{
class CParameterChanges;
} // namespace Mirren::Audio::VST3Boundary

namespace Corvex::VST3Host
{

using Mirren::Audio::VST3Boundary::CParameterChanges;

// The id of the parameter whose title is exactly title; none when the controller has no such
// parameter.
[[nodiscard]] std::optional<Steinberg::Vst::ParamID> FindParameter(
    Steinberg::Vst::IEditController& controller, const std::string& title);

// The normalised value of text for the parameter: a number is a plain value, anything else is
// read by the plug-in as one of the parameter's texts ("Local Machine", "On"). None when neither
// reading works; a plain value outside the range is clamped by the plug-in's conversion.
[[nodiscard]] std::optional<double> ToNormalized(Steinberg::Vst::IEditController& controller,
                                                 Steinberg::Vst::ParamID id,
                                                 const std::string& text);

// "NAME=VALUE" split at its last '='; none without one or without a name.
[[nodiscard]] std::optional<std::pair<std::string, std::string>> SplitAssignment(
    const std::string& assignment);

// Sets the parameter titled name to text on the controller and queues the same value at offset
// 0 in changes, as a host does for a value chosen before playback. False with a message when the
// parameter is unknown or the value unreadable.
[[nodiscard]] bool SetNamedParameter(Steinberg::Vst::IEditController& controller,
                                     const std::string& name, const std::string& text,
                                     CParameterChanges& changes, std::ostream& errors);

} // namespace Corvex::VST3Host
