// The parts of the VST2 binary interface that the host relies on and Debian's fst-dev leaves
// unnumbered or lays out differently: a few opcode numbers, the speaker-record sizes and the time
// record, all as the interface's public documentation gives them.
#pragma once

#include "Mirren/Audio/PluginHost/VSTHost/VSTInterface.h"

#include <cstdint>

namespace Mirren::Audio::VSTHost
{

// Dispatcher opcodes that fst-dev leaves without their numbers.
inline constexpr int32_t kEffectSetBypass = 44;
inline constexpr int32_t kEffectGetTailSize = 52;
inline constexpr int32_t kEffectIdle = 53;
// Host callback opcodes likewise.
inline constexpr int32_t kHostGetLanguage = 38;
inline constexpr intptr_t kHostLanguageEnglish = 1;
// Opcodes above this one are unknown to the host and answered with 0.
inline constexpr int32_t kHostLastOpcode = 46;

// Speaker records: a header of type and count, then at least eight speaker entries.
inline constexpr int32_t kSpeakerArrangementHeaderBytes = 8;
inline constexpr int32_t kSpeakerEntryBytes = 112;
inline constexpr int32_t kSpeakerEntriesMinimum = 8;
inline constexpr int32_t kSpeakerTypeOffset = 80;
inline constexpr int32_t kSpeakerUndefined = 2147483647;

// Event records as the processor allocates them: room for the larger, the sysex record.
inline constexpr int32_t kEventBlockBytes = 48;

// The time record handed to plug-ins (88 bytes); fst-dev's record has a different tail.
struct SVSTTimeInfo
{
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    double ppqPos;
    double tempo;
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    int32_t timeSigNumerator;
    int32_t timeSigDenominator;
    int32_t smpteOffset;
    int32_t smpteFrameRate;
    int32_t samplesToNextClock;
    int32_t flags;
};
static_assert(sizeof(SVSTTimeInfo) == 88, "the plug-ins read an 88-byte time record");

} // namespace Mirren::Audio::VSTHost
