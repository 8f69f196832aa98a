// Bit rates, sample rates, scale-factor bands, Layer II allocations and the synthesis window of
// the MPEG audio decoder, typed from the tables of ISO/IEC 11172-3 and 13818-3.
#include "Mirren/Audio/IO/Mp3Tables.h"

#include <array>

namespace Mirren::Audio::Mp3Tables
{

namespace
{

// Serves the decoder's constant lookups, each getter checking its index or arguments and returning
// either a value or a reference or pointer to static data. The Layer II rows are expanded at
// compile time into three CAllocationData objects, and the five CLayer2Allocation tables are views
// that point into them. The synthesis window is stored as 257 integers and unfolded to 512 floats
// on the first request. Bit rates, sample rates and bands are plain arrays whose row order is part
// of the interface, so rows cannot be moved without changing the index meaning for callers.
constexpr uint16_t kBitRates[5][15] = {
    // MPEG-1 Layer I, II, III.
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
    // MPEG-2 and 2.5 Layer I; Layers II and III.
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
};

// The position is the rateTableIndex shared with kLongBands and kShortBands, so all three must
// keep the same order.
constexpr unsigned kSampleRates[9] = {44100, 48000, 32000, 22050, 24000,
                                      16000, 11025, 12000, 8000};

// Each row holds the 23 boundaries of 22 bands, band b covering row[b] up to but not including
// row[b + 1]. In the first row the last band runs from 418 to 576 and is 158 wide.
constexpr uint16_t kLongBands[9][23] = {
    {0, 4, 8, 12, 16, 20, 24, 30, 36, 44, 52, 62, 74, 90, 110, 134, 162, 196, 238, 288, 342, 418,
     576},
    {0, 4, 8, 12, 16, 20, 24, 30, 36, 42, 50, 60, 72, 88, 106, 128, 156, 190, 230, 276, 330, 384,
     576},
    {0, 4, 8, 12, 16, 20, 24, 30, 36, 44, 54, 66, 82, 102, 126, 156, 194, 240, 296, 364, 448, 550,
     576},
    {0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464,
     522, 576},
    {0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 114, 136, 162, 194, 232, 278, 332, 394, 464,
     540, 576},
    {0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464,
     522, 576},
    {0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464,
     522, 576},
    {0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464,
     522, 576},
    {0, 12, 24, 36, 48, 60, 72, 88, 108, 132, 160, 192, 232, 280, 336, 400, 476, 566, 568, 570,
     572, 574, 576},
};

// 14 boundaries of 13 bands. They end at 192 because three short windows share the 576 values of a
// granule.
constexpr uint16_t kShortBands[9][14] = {
    {0, 4, 8, 12, 16, 22, 30, 40, 52, 66, 84, 106, 136, 192},
    {0, 4, 8, 12, 16, 22, 28, 38, 50, 64, 80, 100, 126, 192},
    {0, 4, 8, 12, 16, 22, 30, 42, 58, 78, 104, 138, 180, 192},
    {0, 4, 8, 12, 18, 24, 32, 42, 56, 74, 100, 132, 174, 192},
    {0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 136, 180, 192},
    {0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 134, 174, 192},
    {0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 134, 174, 192},
    {0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 134, 174, 192},
    {0, 8, 16, 24, 36, 52, 72, 96, 124, 160, 162, 164, 166, 192},
};

// Classes 0 to 16: 3, 5, 7, 9, 15, 31 ... 65535 levels.
constexpr CQuantClass kQuantClasses[17] = {
    {3, 5, true},      {5, 7, true},      {7, 3, false},     {9, 10, true},
    {15, 4, false},    {31, 5, false},    {63, 6, false},    {127, 7, false},
    {255, 8, false},   {511, 9, false},   {1023, 10, false}, {2047, 11, false},
    {4095, 12, false}, {8191, 13, false}, {16383, 14, false}, {32767, 15, false},
    {65535, 16, false},
};

// Rows of class numbers per allocation value (entry 0 unused).
constexpr uint8_t kRowHighA[16] = {0, 0, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
// Value 1 gives class 0 (3 levels) and value 14 gives class 13, then value 15 jumps to class 16
// (65535 levels).
constexpr uint8_t kRowHighB[16] = {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16};
// Used with 3-bit allocations, so only entries 0 to 7 can be selected; the rest are zero-filled.
constexpr uint8_t kRowMiddle[16] = {0, 0, 1, 2, 3, 4, 5, 16};
// Used with 2-bit allocations: 1, 2 and 3 select 3, 5 and 65535 levels.
constexpr uint8_t kRowLow[16] = {0, 0, 1, 16};
// Class 2 (7 levels) is passed over: value 2 gives 5 levels and value 3 gives 9.
constexpr uint8_t kRowLowRateHigh[16] = {0, 0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
// Shared by MakeLowRate and MakeLsf, so a change here alters both.
constexpr uint8_t kRowLowRateRest[16] = {0, 0, 1, 3, 4, 5, 6, 7};
constexpr uint8_t kRowLsfHigh[16] = {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
constexpr uint8_t kRowLsfLow[16] = {0, 0, 1, 3};

// Storage behind the CLayer2Allocation views, which hold only pointers; an instance must therefore
// outlive every view made from it. Subbands that no SetRows call covers keep zero bits and zero
// classes.
struct CAllocationData
{
    std::array<uint8_t, 32> bits{};
    // Indexed by subband, then by allocation value. A plain array decays to the pointer to rows of
    // 16 that CLayer2Allocation::classes expects.
    uint8_t classes[32][16]{};
};

// Both first and last are inclusive, and last must stay below 32. The bit width must suit the row:
// 3 bits reach only its first eight entries.
constexpr void SetRows(CAllocationData& data, unsigned first, unsigned last, uint8_t bits,
                       const uint8_t (&row)[16])
{
    for (unsigned sb = first; sb <= last; ++sb)
    {
        data.bits[sb] = bits;
        for (unsigned i = 0; i < 16; ++i)
            data.classes[sb][i] = row[i];
    }
}

// Tables B.2a (27 subbands) and B.2b (30) share their rows; B.2c (8) and B.2d (12) likewise.
constexpr CAllocationData MakeHighRate()
{
    CAllocationData data;
    SetRows(data, 0, 2, 4, kRowHighA);
    SetRows(data, 3, 10, 4, kRowHighB);
    SetRows(data, 11, 22, 3, kRowMiddle);
    // Filled up to subband 29 for kTableB; kTableA stops at 26 through its subbandLimit.
    SetRows(data, 23, 29, 2, kRowLow);
    return data;
}

// The first 8 subbands take 2 × 4 + 6 × 3 = 26 allocation bits, all 12 take 38.
constexpr CAllocationData MakeLowRate()
{
    CAllocationData data;
    SetRows(data, 0, 1, 4, kRowLowRateHigh);
    SetRows(data, 2, 11, 3, kRowLowRateRest);
    return data;
}

constexpr CAllocationData MakeLsf()
{
    CAllocationData data;
    SetRows(data, 0, 3, 4, kRowLsfHigh);
    SetRows(data, 4, 10, 3, kRowLowRateRest);
    SetRows(data, 11, 29, 2, kRowLsfLow);
    return data;
}

// Namespace-scope constants have static storage, so the pointers taken below stay valid for the
// whole program.
constexpr CAllocationData kHighRate = MakeHighRate();
constexpr CAllocationData kLowRate = MakeLowRate();
constexpr CAllocationData kLsf = MakeLsf();

// The first member is a count of subbands, so the valid subbands are 0 to 26 here.
const CLayer2Allocation kTableA{27, kHighRate.bits.data(), kHighRate.classes};
const CLayer2Allocation kTableB{30, kHighRate.bits.data(), kHighRate.classes};
const CLayer2Allocation kTableC{8, kLowRate.bits.data(), kLowRate.classes};
const CLayer2Allocation kTableD{12, kLowRate.bits.data(), kLowRate.classes};
const CLayer2Allocation kTableLsf{30, kLsf.bits.data(), kLsf.classes};

// D[i] × 65536 for i = 0 to 256; the rest follows from the window's symmetry.
const int32_t kSynthesisWindowHalf[257] = {
    0, -1, -1, -1, -1, -1, -1, -2, -2, -2, -2, -3,
    -3, -4, -4, -5, -5, -6, -7, -7, -8, -9, -10, -11,
    -13, -14, -16, -17, -19, -21, -24, -26, -29, -31, -35, -38,
    -41, -45, -49, -53, -58, -63, -68, -73, -79, -85, -91, -97,
    -104, -111, -117, -125, -132, -139, -147, -154, -161, -169, -176, -183,
    -190, -196, -202, -208, 213, 218, 222, 225, 227, 228, 228, 227,
    224, 221, 215, 208, 200, 189, 177, 163, 146, 127, 106, 83,
    57, 29, -2, -36, -72, -111, -153, -197, -244, -294, -347, -401,
    -459, -519, -581, -645, -711, -779, -848, -919, -991, -1064, -1137, -1210,
    -1283, -1356, -1428, -1498, -1567, -1634, -1698, -1759, -1817, -1870, -1919, -1962,
    -2001, -2032, -2057, -2075, -2085, -2087, -2080, -2063, 2037, 2000, 1952, 1893,
    1822, 1739, 1644, 1535, 1414, 1280, 1131, 970, 794, 605, 402, 185,
    -45, -288, -545, -814, -1095, -1388, -1692, -2006, -2330, -2663, -3004, -3351,
    -3705, -4063, -4425, -4788, -5153, -5517, -5879, -6237, -6589, -6935, -7271, -7597,
    -7910, -8209, -8491, -8755, -8998, -9219, -9416, -9585, -9727, -9838, -9916, -9959,
    -9966, -9935, -9863, -9750, -9592, -9389, -9139, -8840, -8492, -8092, -7640, -7134,
    6574, 5959, 5288, 4561, 3776, 2935, 2037, 1082, 70, -998, -2122, -3300,
    -4533, -5818, -7154, -8540, -9975, -11455, -12980, -14548, -16155, -17799, -19478, -21189,
    -22929, -24694, -26482, -28289, -30112, -31947, -33791, -35640, -37489, -39336, -41176, -43006,
    -44821, -46617, -48390, -50137, -51853, -53534, -55178, -56778, -58333, -59838, -61289, -62684,
    -64019, -65290, -66494, -67629, -68692, -69679, -70590, -71420, -72169, -72835, -73415, -73908,
    -74313, -74630, -74856, -74992, 75038,
};

// Unfolds the stored half into the full window, scaled so that 65536 becomes 1.0.
struct CSynthesisWindow
{
    float values[512];

    CSynthesisWindow()
    {
        // The centre, index 256, is included: 75038 / 65536 is about 1.145.
        for (unsigned i = 0; i <= 256; ++i)
            values[i] = static_cast<float>(kSynthesisWindowHalf[i] / 65536.0);
        // Mirrored about the centre; negated except at multiples of 64.
        for (unsigned i = 257; i < 512; ++i)
        {
            // Runs from 255 down to 1, so only values filled by the first loop are read. For i =
            // 257 the mirror is 255 and -74992 becomes positive; for i = 320 it is 192, a multiple
            // of 64, and 6574 is copied with its sign.
            const unsigned mirror = 512 - i;
            values[i] = mirror % 64 == 0 ? values[mirror] : -values[mirror];
        }
    }
};

} // namespace

unsigned GetBitRateKbps(bool isLsf, unsigned layer, unsigned index) noexcept
{
    // Each row has 15 entries, and layer 0 would wrap in layer - 1. The 0 returned here equals the
    // free-format entry, so a caller that must tell them apart has to look at the index itself.
    if (index >= 15 || layer < 1 || layer > 3)
        return 0;
    if (!isLsf)
        return kBitRates[layer - 1][index];
    // Layers II and III share the last row: index 8 gives 64 kbit/s for either.
    return kBitRates[layer == 1 ? 3 : 4][index];
}

unsigned GetSampleRate(unsigned rateTableIndex) noexcept
{
    return rateTableIndex < 9 ? kSampleRates[rateTableIndex] : 0;
}

const uint16_t* GetLongBands(unsigned rateTableIndex) noexcept
{
    // An index out of range falls back to the first row, so the result is never null.
    return kLongBands[rateTableIndex < 9 ? rateTableIndex : 0];
}

const uint16_t* GetShortBands(unsigned rateTableIndex) noexcept
{
    return kShortBands[rateTableIndex < 9 ? rateTableIndex : 0];
}

const CQuantClass& GetQuantClass(unsigned classNumber) noexcept
{
    // Class numbers above 16 are clamped to the last class.
    return kQuantClasses[classNumber < 17 ? classNumber : 16];
}

// The checks run from the lowest rate upwards, and each relies on the earlier ones having
// returned. With isLsf set, neither the sample rate nor the bit rate matters.
const CLayer2Allocation& GetLayer2Allocation(bool isLsf, unsigned sampleRate,
                                             unsigned bitRatePerChannelKbps) noexcept
{
    if (isLsf)
        return kTableLsf;
    // Free format takes the widest table.
    if (bitRatePerChannelKbps == 0)
        return kTableB;
    // At 32000 Hz the low-rate table has 12 subbands, otherwise 8.
    if (bitRatePerChannelKbps <= 48)
        return sampleRate == 32000 ? kTableD : kTableC;
    if (bitRatePerChannelKbps <= 80)
        return kTableA;
    // Above 80 kbit/s per channel only 48000 Hz keeps the 27-subband table; 96 kbit/s at 44100 Hz
    // gets 30 subbands.
    return sampleRate == 48000 ? kTableA : kTableB;
}

const float* GetSynthesisWindow() noexcept
{
    // Built once, on the first call; C++ makes the initialisation of a local static thread-safe.
    // Later calls return the same pointer.
    static const CSynthesisWindow window;
    return window.values;
}

} // namespace Mirren::Audio::Mp3Tables
