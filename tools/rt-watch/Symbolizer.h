// Names for the frames of the recorded call sites: addr2line over each object's debug
// information or symbol table (hidden functions included), then the dynamic symbols, then the
// object and offset.
#pragma once

#include <string>
#include <vector>

namespace Corvex::RTWatch
{

// Not RT: runs addr2line once for every object the frames lie in (in chunks of addresses).
// frames are return addresses; each name describes the call before one:
// "Function at File.cpp:12 [object+0x1a2b]", inlined callers on further lines.
std::vector<std::string> SymbolizeFrames(const std::vector<void*>& frames);

} // namespace Corvex::RTWatch
