// What the offline host prints about a module: its factory, its classes, and the buses and
// parameters of an instance.
#pragma once

#include <ostream>

namespace Steinberg
{
class IPluginFactory;
} // namespace Steinberg

namespace Corvex::VST3Host
{

// Factory information, every class (the Unicode information when the factory offers it), and
// for each audio effect class the buses and parameters of a new instance. False when an
// instance cannot be made.
bool PrintModuleReport(Steinberg::IPluginFactory& factory, std::ostream& out);

} // namespace Corvex::VST3Host
