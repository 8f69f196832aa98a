// What one Layer III granule carries between its decoding steps: the side information of each
// channel, its scale factors and its requantised spectrum; and the steps after requantisation.
#pragma once

#include <cstdint>

namespace Mirren::Audio
{

struct CMp3Header;

struct CMp3GranuleChannel
{
    unsigned part23Bits = 0;
    unsigned bigValues = 0;
    unsigned globalGain = 0;
    unsigned scalefacCompress = 0;
    unsigned blockType = 0; // 0 normal, 1 start, 2 short, 3 stop
    bool isMixed = false;
    unsigned tableSelect[3]{};
    unsigned subblockGain[3]{};
    unsigned region1Start = 0; // in spectral lines
    unsigned region2Start = 0;
    bool hasPreflag = false;
    bool hasScalefacScale = false;
    unsigned count1Table = 0;
};

struct CMp3SideInfo
{
    unsigned mainDataBegin = 0;
    unsigned scfsi[2]{};
    CMp3GranuleChannel granules[2][2];
};

struct CMp3ScaleFactors
{
    uint8_t longBands[22]{};
    uint8_t shortBands[13][3]{};
    // MPEG-2 intensity stereo: the value of each long band (short band) that marks no position.
    uint8_t longMax[22]{};
    uint8_t shortMax[13]{};
};

// One channel's spectrum after requantisation, with the end of its non-zero part.
struct CMp3Spectrum
{
    float values[576];
    unsigned nonZeroEnd = 0;
};

// Mid/side and intensity stereo of one granule, in place on both channels (Mp3Layer3Stereo.cpp).
void ApplyMp3Stereo(const CMp3Header& header, const CMp3GranuleChannel& right,
                    const CMp3ScaleFactors& rightScale, unsigned intensityCompressBit,
                    CMp3Spectrum& left, CMp3Spectrum& rightSpectrum) noexcept;

// Short-block reordering, aliasing reduction, IMDCT with overlap-add and frequency inversion
// of one channel; output[t][sb] holds the 18 time slots of the 32 subbands.
void TransformMp3Granule(const CMp3Header& header, const CMp3GranuleChannel& channel,
                         CMp3Spectrum& spectrum, float* overlap, float (*output)[32]) noexcept;

} // namespace Mirren::Audio
