// The decoder of last resort for audio files that the system's own decoders (WAV, FLAC, MP3) do
// not read: the platform's installed decoders, when the platform offers a framework for them.
#pragma once

#include <cstdint>

namespace Mirren::Audio
{

class CAudioData;

// A new clip (owned by the caller) decoded by the platform's decoders, or null. The channel
// count and rate come from the file's tags (TagLib); a file whose tags give no rate or no
// channel is refused before any decoding. This platform has no decoding framework of that kind
// (and the project takes on no further codec library for it), so every file that passes the
// tag check is then refused as one that no installed decoder renders: the result is null.
// Not RT: reads the file on the caller's thread.
[[nodiscard]] CAudioData* DecodeWithDirectShow(const char* path);

// The sample frame count that TagLib reports for an AIFF file (extension .aif, .aiff, .afc or
// .aifc in any case); 0 for any other file, a file without audio properties, or a null path.
[[nodiscard]] uint64_t ProbeSampleFrames(const char* path);

} // namespace Mirren::Audio
