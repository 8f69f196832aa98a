// The oscillator pair of the wah and the rotator: a cosine and a peaked cosine read together and
// mixed by one signed weight, so that a single control bends the modulation from a smooth swing
// towards short sharp strokes.
#pragma once

#include <cstdint>

namespace Mirren::Audio::DSP::Algorithm
{

class CLFO;

// Not RT: fills both tables of a pair, as functions of the normalised phase x in [0, 1):
// lfoA = cos(2 pi x), +1 at x = 0 and -1 at x = 0.5; lfoB = -cos(pi (2x - 1)^4), +1 at x = 0 and
// -1 at x = 0.5, staying near -1 over the middle of the cycle and rising steeply near its ends.
void FillLFOPair(CLFO& lfoA, CLFO& lfoB) noexcept;

// RT: the pair's weight from a control of -1 to 1 (a fraction, not a percentage), in single
// precision; a value too small for a normal float gives 0.
[[nodiscard]] float LFOPairWeight(double amount) noexcept;

// RT: the per-sample read. Each oscillator is read at phase + offset + increment x
// extraSamples, then its phase moves on by its increment. The result, in single precision, is
// (1 - |weight|) x a - weight x b: lfoA alone at weight 0, lfoB alone and inverted at +1, lfoB
// alone at -1.
[[nodiscard]] float ReadLFOPair(CLFO& lfoA, CLFO& lfoB, float weight, double extraSamples) noexcept;

// RT: the same mix read at two table positions, without moving either oscillator; for meters
// and curves that show where the pair stands.
[[nodiscard]] float PeekLFOPair(const CLFO& lfoA, const CLFO& lfoB, float weight, double positionA,
                                double positionB) noexcept;

} // namespace Mirren::Audio::DSP::Algorithm
