// The interface every entry publishes, which presets, skins and hosts bind to by position and
// name: each input's name in order, kind, range, default and its text, unit, and the "locked"
// and "max_slope" entries of its metadata; then the names of the outputs, curves, input strings
// and custom properties. One table for the whole package, written from the effects' definitions.
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/MetadataReaders.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/Runtime/NamedObjectsFactory.h"
#include "tests/Mirren/Audio/Plugin/BuiltInPackage/ChainTestSupport.h"
#include "tests/Mirren/Audio/Plugin/BuiltInPackage/PackageTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace Mirren::Testing
{
namespace
{

// Compares what each built-in plug-in reports about its parameters with two hand-written tables,
// so a reordered, renamed or retuned parameter fails a test. The test walks kEntryCases and
// creates each plug-in. It gathers the entry's input rows from kInputs and compares them field by
// field with the inputs that follow "Bypass". The names of everything else are taken from the
// plug-in's core, joined into one string and compared with the entry's row in kOutputs. Both
// tables are linked to a plug-in only by entry number, so an intended change to an effect's
// interface needs the matching row changed too.
struct SInputRow
{
    // Matches SEntryCase::number. The test picks rows by this number and keeps their table order,
    // so the order of rows within one entry is the expected parameter order. An entry without
    // inputs of its own, such as 17 or 22, simply has no rows, and then "Bypass" must be its one
    // input.
    int entry;
    // Compared exactly, including case, spaces and hyphens, with the name at the same position, so
    // swapping two rows of an entry fails even though both names exist.
    const char* name;
    // 0 on/off, 1 integer or list, 2 real, 3 trigger.
    int type;
    // Both bounds are compared with EXPECT_DOUBLE_EQ, which allows a difference of only four units
    // in the last place. A bound such as 0.01 therefore fails if the effect holds it as a float
    // widened to double.
    double min;
    // Also sets the tolerance of the default: the wider the range reaches, the larger the
    // difference allowed there.
    double max;
    // Compared with a small tolerance, unlike the bounds. The 0.4000000059604645 of several "Rate"
    // rows is 0.4 rounded to float and widened to double. It lies about 6e-9 from 0.4, while a
    // maximum of 20 allows 2e-8, so either form of the number passes.
    double defaultValue;
    // An input without a unit needs an empty string here and not a null pointer, since
    // EXPECT_STREQ treats the two as different.
    const char* unit;
    // The exact text of the default value, without the unit. Spacing counts: 500 Hz is "500 " with
    // a trailing space and 2000 Hz is "2.00 k", so that the unit can follow directly as in "2.00
    // kHz". Trimming these strings breaks the comparison. Where a list or switch has worded
    // values, the text is the word, such as "Sine" for 0.
    const char* defaultText;
    // -1: no such metadata entry.
    double locked;
    // Any negative value means that the input must have no "max_slope" entry. Otherwise the number
    // is compared with a relative tolerance, which lets a repeating fraction be written shortly as
    // 66.6667.
    double maxSlope;
};

// Inputs of every entry in order; the plug-in adds "Bypass" before them.
const SInputRow kInputs[] = {
    {1, "Delay", 2, 0, 30, 20, "ms", "20.00", -1, -1},
    {1, "Depth", 2, 0, 100, 50, "%", "50", -1, -1},
    {1, "Rate", 2, 0, 20, 0.4000000059604645, "Hz", "0.40", -1, -1},
    {1, "Sync Rate", 1, 0, 23, 13, "", "1/4", -1, -1},
    {1, "Shape", 1, 0, 1, 0, "", "Sine", -1, -1},
    {1, "Spread", 2, 0, 100, 0, "%", "0", -1, -1},
    {1, "Dry-Wet", 2, 0, 100, 50, "%", "50", -1, -1},
    {1, "Sync", 0, 0, 1, 0, "", "Off", -1, -1},
    {1, "Dephase", 2, 0, 100, 0, "%", "0", -1, -1},
    {1, "Gain", 2, -20, 20, 0, "dB", "+0.0", 1.0, -1},
    {2, "Delay", 2, 0, 10, 5, "ms", "5.00", -1, -1},
    {2, "Depth", 2, 0, 100, 50, "%", "50", -1, -1},
    {2, "Rate", 2, 0, 20, 0.4000000059604645, "Hz", "0.40", -1, -1},
    {2, "Sync Rate", 1, 0, 23, 13, "", "1/4", -1, -1},
    {2, "Spread", 2, 0, 100, 0, "%", "0", -1, -1},
    {2, "Feedback", 2, 0, 100, 0, "%", "0", -1, -1},
    {2, "Sync", 0, 0, 1, 0, "", "Off", -1, -1},
    {2, "Dephase", 2, 0, 100, 0, "%", "0", -1, -1},
    {2, "Gain", 2, -20, 20, 0, "dB", "+0.0", 1.0, -1},
    {3, "Depth", 2, 0, 100, 50, "%", "50", -1, -1},
    {3, "Rate", 2, 0, 20, 5, "Hz", "5.00", -1, -1},
    {3, "Sync Rate", 1, 0, 23, 13, "", "1/4", -1, -1},
    {3, "Spread", 2, 0, 100, 0, "%", "0", -1, -1},
    {3, "Sync", 0, 0, 1, 0, "", "Off", -1, -1},
    {3, "Dephase", 2, 0, 100, 0, "%", "0", -1, -1},
    {3, "Gain", 2, -20, 20, 0, "dB", "+0.0", -1, -1},
    {4, "Type", 1, 0, 3, 0, "", "LP", -1, -1},
    {4, "Freq", 2, 20, 10000, 1000, "Hz", "1.00 k", -1, -1},
    {4, "Resonance", 2, 0, 100, 50, "%", "50", -1, -1},
    {4, "Depth", 2, 0, 100, 50, "%", "50", -1, -1},
    {4, "Rate", 2, 0, 20, 0.4000000059604645, "Hz", "0.40", -1, -1},
    {4, "Sync Rate", 1, 0, 23, 13, "", "1/4", -1, -1},
    {4, "Spread", 2, 0, 100, 0, "%", "0", -1, -1},
    {4, "Sync", 0, 0, 1, 0, "", "Off", -1, -1},
    {4, "Dephase", 2, 0, 100, 0, "%", "0", -1, -1},
    {4, "Gain", 2, -20, 20, 0, "dB", "+0.0", 1.0, -1},
    {5, "Intensity", 2, 0, 100, 50, "%", "50", -1, -1},
    {5, "Depth", 2, 0, 100, 50, "%", "50", -1, -1},
    {5, "Rate", 2, 0, 20, 5, "Hz", "5.00", -1, -1},
    {5, "Sync Rate", 1, 0, 23, 13, "", "1/4", -1, -1},
    {5, "Spread", 2, 0, 100, 0, "%", "0", -1, -1},
    {5, "Feedback", 2, 0, 100, 0, "%", "0", -1, -1},
    {5, "Dry-Wet", 2, 0, 100, 50, "%", "50", -1, -1},
    {5, "Sync", 0, 0, 1, 0, "", "Off", -1, -1},
    {5, "Dephase", 2, 0, 100, 0, "%", "0", -1, -1},
    {5, "Gain", 2, -20, 20, 0, "dB", "+0.0", 1.0, -1},
    {6, "Tremolo", 2, 0, 100, 20, "%", "20", -1, -1},
    {6, "Doppler", 2, 0, 200, 100, "%", "100", -1, -1},
    {6, "Hi Cut", 2, 20, 22000, 5000, "Hz", "5.00 k", -1, -1},
    {6, "Speed", 2, 0, 1, 0, "", "Slow", -1, -1},
    {6, "Brake", 0, 0, 1, 0, "", "Off", -1, -1},
    {6, "Reverse", 1, 0, 1, 0, "", "Off", -1, 2},
    {6, "Warping", 2, -100, 100, 0, "%", "0", -1, -1},
    {6, "Lo Rate", 2, 0, 1200, 60, "rpm", "60", -1, -1},
    {6, "Hi Rate", 2, 0, 1200, 300, "rpm", "300", -1, -1},
    {6, "Sync Lo Rate", 1, 0, 23, 13, "", "1/4", -1, -1},
    {6, "Sync Hi Rate", 1, 0, 23, 7, "", "1/16", -1, -1},
    {6, "Accel", 2, 0, 5, 0, "s", "0.00", -1, -1},
    {6, "Decel", 2, 0, 5, 0, "s", "0.00", -1, -1},
    {6, "Level", 2, 0, 100, 100, "%", "100", -1, -1},
    {6, "Spread", 2, 0, 100, 0, "%", "0", -1, -1},
    {6, "Dry-Wet", 2, 0, 100, 100, "%", "100", -1, -1},
    {6, "Sync", 0, 0, 1, 0, "", "Off", -1, -1},
    {6, "Dephase", 2, 0, 100, 0, "%", "0", -1, -1},
    {6, "Reset LFO", 3, 0, 100, 0, "", "0", -1, -1},
    {7, "Frequency", 2, 20, 22000, 2000, "Hz", "2.00 k", -1, -1},
    {7, "Reso Boost", 2, -3, 20, -3, "dB", "-3.0", -1, -1},
    {8, "Frequency", 2, 20, 22000, 500, "Hz", "500 ", -1, -1},
    {8, "Reso Boost", 2, -3, 20, -3, "dB", "-3.0", -1, -1},
    {9, "Frequency", 2, 20, 22000, 650, "Hz", "650 ", -1, -1},
    {9, "Bandwidth", 2, 0.01, 5, 1, "Oct", "1.00 ", -1, -1},
    {10, "Type", 1, 0, 3, 0, "", "LP", -1, -1},
    {10, "Freq", 2, 20, 22000, 1000, "Hz", "1.00 k", -1, -1},
    {10, "Resonance", 2, 0, 100, 50, "%", "50", -1, -1},
    {11, "Frequency", 2, 20, 22000, 20, "Hz", "20.0 ", -1, -1},
    {11, "Amount", 1, 0, 100, 0, "", "0", -1, -1},
    {12, "LC Frequency", 2, 20, 22000, 20, "Hz", "20.0 ", -1, -1},
    {12, "LC Slope", 1, 0, 20, 0, "dB/oct", "0", -1, 70},
    {12, "LS Frequency", 2, 20, 22000, 100, "Hz", "100 ", -1, -1},
    {12, "LS Gain", 2, -40, 40, 0, "dB", "+0.0", -1, -1},
    {12, "P1 Frequency", 2, 20, 22000, 210, "Hz", "210 ", -1, -1},
    {12, "P1 Bandwidth", 2, 0.01, 10, 1, "Oct", "1.00 ", -1, -1},
    {12, "P1 Gain", 2, -40, 40, 0, "dB", "+0.0", -1, -1},
    {12, "P2 Frequency", 2, 20, 22000, 450, "Hz", "450 ", -1, -1},
    {12, "P2 Bandwidth", 2, 0.01, 10, 1, "Oct", "1.00 ", -1, -1},
    {12, "P2 Gain", 2, -40, 40, 0, "dB", "+0.0", -1, -1},
    {12, "P3 Frequency", 2, 20, 22000, 950, "Hz", "950 ", -1, -1},
    {12, "P3 Bandwidth", 2, 0.01, 10, 1, "Oct", "1.00 ", -1, -1},
    {12, "P3 Gain", 2, -40, 40, 0, "dB", "+0.0", -1, -1},
    {12, "HS Frequency", 2, 20, 22000, 2000, "Hz", "2.00 k", -1, -1},
    {12, "HS Gain", 2, -40, 40, 0, "dB", "+0.0", -1, -1},
    {12, "HC Frequency", 2, 20, 22000, 22000, "Hz", "22.0 k", -1, -1},
    {12, "HC Slope", 1, 0, 20, 0, "dB/oct", "0", -1, 70},
    {12, "Gain", 2, -40, 40, 0, "dB", "+0.0", -1, -1},
    {12, "Analysis", 0, 0, 1, 0, "", "Off", -1, -1},
    {12, "IR Mix", 2, 0, 100, 100, "%", "100", -1, -1},
    {12, "IR Shift", 2, -2, 2, 0, "Oct", "+0.00", -1, -1},
    {13, "Bass", 2, -100, 100, 0, "%", "+0", -1, -1},
    {13, "Gain", 2, -100, 100, 0, "%", "+0", -1, -1},
    {13, "Treble", 2, -100, 100, 0, "%", "+0", -1, -1},
    {14, "Level", 2, 0, 100, 100, "%", "100", -1, 1250},
    {15, "Freq", 2, 20, 22000, 20, "Hz", "20.0 ", -1, -1},
    {15, "Mix", 2, -100, 100, 0, "%", "+0", -1, -1},
    {16, "Freq", 2, 20, 22000, 20, "Hz", "20.0 ", -1, -1},
    {16, "Feedback", 2, -100, 100, 0, "%", "+0", -1, -1},
    {19, "Pan", 2, -100, 100, 0, "%", "+0", -1, -1},
    {20, "Xtalk", 2, 0, 100, 0, "%", "0", -1, -1},
    {20, "Spread", 2, 0, 200, 100, "%", "100", -1, -1},
    {20, "Level", 2, 0, 100, 100, "%", "100", -1, -1},
    {20, "Pan", 2, -100, 100, 0, "%", "+0", -1, -1},
    {21, "Gain", 2, -40, 40, 0, "dB", "+0.0", -1, -1},
    {23, "Threshold", 2, -60, 0, 0, "dB", "0.0", -1, -1},
    {23, "Ratio", 2, 0, 1, 1, "", "1:1", -1, -1},
    {23, "Attack", 2, 0, 1000, 10, "ms", "10.0", -1, -1},
    {23, "Release", 2, 0, 1000, 400, "ms", "400.0", -1, -1},
    {23, "Makeup Gain", 2, 0, 40, 0, "dB", "+0.0", -1, -1},
    {24, "Threshold", 2, -80, 0, -60, "dB", "-60.0", -1, -1},
    {24, "Ratio", 2, 1, 30, 1, "", "1:1", -1, -1},
    {24, "Attack", 2, 0, 1000, 10, "ms", "10.0", -1, -1},
    {24, "Release", 2, 0, 1000, 400, "ms", "400.0", -1, -1},
    {25, "Threshold", 2, -60, 0, -60, "dB", "-60.0", -1, -1},
    {25, "Ratio", 2, 0, 200, 0, "%", "0", -1, -1},
    {25, "Attack", 2, 0, 1000, 10, "ms", "10.0", -1, -1},
    {25, "Release", 2, 0, 1000, 400, "ms", "400.0", -1, -1},
    {26, "Bit Depth", 1, 1, 32, 32, "", "Off", -1, -1},
    {26, "Decimation", 1, 0, 7, 0, "", "None", -1, -1},
    {26, "Anti Alias", 1, 0, 6, 0, "", "None", -1, -1},
    {27, "Shape", 1, 0, 2, 1, "", "Clip", -1, -1},
    {27, "Softness", 2, 0, 100, 100, "%", "100", -1, -1},
    {27, "Rectify", 2, 0, 100, 0, "%", "0", -1, -1},
    {27, "Drive", 2, 0, 11, 0, "", "0.0", -1, -1},
    {27, "Mix", 2, 0, 100, 100, "%", "100", -1, -1},
    {27, "Filter Slope", 1, 0, 4, 0, "dB/oct", "0", -1, 66.6667},
    {27, "Filter Cutoff", 2, 20, 22000, 22000, "Hz", "22.0 k", -1, -1},
    {27, "Out Level", 2, 0, 100, 100, "%", "100", -1, 1250},
    {28, "Mode", 1, 0, 1, 0, "", "Shift", -1, -1},
    {28, "Shift", 2, -2000, 2000, 0, "Hz", "0.00", -1, -1},
    {28, "Spread", 2, 0, 100, 0, "%", "0", -1, -1},
    {28, "Mix", 2, 0, 100, 100, "%", "100", -1, -1},
    {28, "Gain", 2, -20, 20, 0, "dB", "+0.0", 1.0, -1},
    {29, "Shift", 2, -12, 12, 0, "st", "+0.00", -1, -1},
    {29, "Lookahead", 2, 5, 80, 25, "ms", "25", -1, -1},
    {29, "Spread", 2, 0, 100, 0, "%", "0", -1, -1},
    {29, "Mix", 2, 0, 100, 100, "%", "100", -1, -1},
    {29, "Compensate", 0, 0, 1, 0, "", "Off", -1, -1},
    {29, "Antialias", 0, 0, 1, 1, "", "On", -1, -1},
    {29, "Mode", 1, 0, 2, 0, "", "Fast", -1, -1},
    {29, "Gain", 2, -20, 20, 0, "dB", "+0.0", 1.0, -1},
    {30, "Key", 1, 0, 11, 0, "", "C(Am)", -1, -1},
    {30, "Dry Level", 2, 0, 100, 50, "%", "50", -1, -1},
    {30, "Dry Pan", 2, -100, 100, 0, "%", "+0", -1, -1},
    {30, "Voice 1", 0, 0, 1, 1, "", "On", -1, -1},
    {30, "V1 Shift", 1, -7, 7, 0, "", "Uni", -1, -1},
    {30, "V1 Level", 2, 0, 100, 50, "%", "50", -1, -1},
    {30, "V1 Pan", 2, -100, 100, 0, "%", "+0", -1, -1},
    {30, "Voice 2", 0, 0, 1, 0, "", "Off", -1, -1},
    {30, "V2 Shift", 1, -7, 7, 0, "", "Uni", -1, -1},
    {30, "V2 Level", 2, 0, 100, 50, "%", "50", -1, -1},
    {30, "V2 Pan", 2, -100, 100, 0, "%", "+0", -1, -1},
    {30, "Lookahead", 2, 5, 80, 25, "ms", "25", -1, -1},
    {30, "Antialias", 0, 0, 1, 1, "", "On", -1, -1},
    {30, "Mode", 1, 0, 2, 2, "", "Smooth", -1, -1},
    {30, "Range", 1, 0, 3, 1, "", "Guitar", -1, -1},
    {31, "Key", 1, 0, 11, 0, "", "C(Am)", -1, -1},
    {31, "Dry Level", 2, 0, 100, 50, "%", "50", -1, -1},
    {31, "Dry Pan", 2, -100, 100, 0, "%", "+0", -1, -1},
    {31, "Voice 1", 0, 0, 1, 1, "", "On", -1, -1},
    {31, "V1 Shift", 1, -7, 7, 0, "", "Uni", -1, -1},
    {31, "V1 Level", 2, 0, 100, 50, "%", "50", -1, -1},
    {31, "V1 Pan", 2, -100, 100, 0, "%", "+0", -1, -1},
    {31, "Voice 2", 0, 0, 1, 0, "", "Off", -1, -1},
    {31, "V2 Shift", 1, -7, 7, 0, "", "Uni", -1, -1},
    {31, "V2 Level", 2, 0, 100, 50, "%", "50", -1, -1},
    {31, "V2 Pan", 2, -100, 100, 0, "%", "+0", -1, -1},
    {31, "Lookahead", 2, 5, 80, 25, "ms", "25", -1, -1},
    {31, "Antialias", 0, 0, 1, 1, "", "On", -1, -1},
    {31, "Mode", 1, 0, 2, 2, "", "Smooth", -1, -1},
    {31, "Range", 1, 0, 3, 1, "", "Guitar", -1, -1},
    {32, "Position", 2, 0, 100, 0, "%", "0", -1, 1250},
    {32, "Lo Shift", 2, -24, 24, 0, "st", "+0.0", -1, -1},
    {32, "Hi Shift", 2, -24, 24, 0, "st", "+0.0", -1, -1},
    {32, "Mix", 2, 0, 100, 50, "%", "50", -1, -1},
    {32, "Lookahead", 2, 5, 80, 30, "ms", "30", -1, -1},
    {32, "Mode", 1, 0, 2, 1, "", "Regular", -1, -1},
    {33, "In Gain", 2, -20, 20, 0, "dB", "+0.0", 1.0, -1},
    {33, "Out Gain", 2, -20, 20, 0, "dB", "+0.0", 1.0, -1},
    {33, "Position", 2, 0, 100, 0, "%", "0", -1, 1000},
    {33, "Auto Mode", 0, 0, 1, 0, "", "Off", -1, -1},
    {33, "Depth", 2, -100, 100, 0, "%", "0", -1, -1},
    {33, "Sensitivity", 2, 0, 100, 50, "%", "50", -1, -1},
    {33, "Attack", 2, 0.1, 1000, 10, "ms", "10.0", -1, -1},
    {33, "Release", 2, 30, 2000, 500, "ms", "500.0", -1, -1},
    {33, "Lo Freq", 2, 20, 22000, 400, "Hz", "400 ", -1, -1},
    {33, "Lo BW", 2, 0.01, 5, 1, "Oct", "1.00 ", -1, -1},
    {33, "Lo Peak", 2, -40, 40, 0, "dB", "+0.0", -1, -1},
    {33, "Lo Gain", 2, -40, 40, 0, "dB", "+0.0", -1, -1},
    {33, "Hi Freq", 2, 20, 22000, 2200, "Hz", "2.20 k", -1, -1},
    {33, "Hi BW", 2, 0.01, 5, 1, "Oct", "1.00 ", -1, -1},
    {33, "Hi Peak", 2, -40, 40, 0, "dB", "+0.0", -1, -1},
    {33, "Hi Gain", 2, -40, 40, 0, "dB", "+0.0", -1, -1},
    {33, "Auto Type", 1, 0, 1, 0, "", "Auto Wah", -1, -1},
    {33, "Rate", 2, 0, 10, 0.5, "Hz", "0.50", -1, -1},
    {33, "Sync Rate", 1, 0, 23, 13, "", "1/4", -1, -1},
    {33, "Swing", 2, -100, 100, 0, "%", "0", -1, -1},
    {33, "Sync", 0, 0, 1, 0, "", "Off", -1, -1},
    {33, "Phase", 2, 0, 100, 0, "%", "0", -1, -1},
    {34, "Delay", 2, 0, 8000, 500, "ms", "500", -1, -1},
    {34, "Sync Delay", 1, 0, 21, 13, "", "1/4", -1, -1},
    {34, "Feedback", 2, 0, 100, 0, "%", "0", -1, -1},
    {34, "Mix", 2, 0, 100, 50, "%", "50", -1, -1},
    {34, "Sync", 1, 0, 1, 0, "", "Off", -1, -1},
    {34, "Gain", 2, -20, 20, 0, "dB", "+0.0", 1.0, -1},
    {34, "Spillover", 0, 0, 1, 0, "", "Off", 1.0, -1},
    {35, "Density", 1, 0, 3, 2, "", "High", -1, -1},
    {35, "Pre-Delay", 2, 0, 200, 0, "ms", "0", -1, -1},
    {35, "Length", 2, 0.5, 61, 1, "s", "1.0", -1, -1},
    {35, "Reflectivity", 2, 0, 100, 0, "%", "0", -1, -1},
    {35, "Lo-Cut", 2, 10, 1000, 10, "Hz", "--", -1, -1},
    {35, "Hi-Cut", 2, 500, 22000, 22000, "Hz", "--", -1, -1},
    {35, "Dry", 2, 0, 100, 100, "%", "100", -1, -1},
    {35, "Wet", 2, 0, 100, 100, "%", "100", -1, -1},
    {35, "Spillover", 0, 0, 1, 0, "", "Off", 1.0, -1},
    {36, "Repeats", 1, 1, 8, 1, "", "1", -1, -1},
    {36, "Delay", 2, 0, 5000, 500, "ms", "500", -1, -1},
    {36, "Sync Delay", 1, 0, 21, 13, "", "1/4", -1, -1},
    {36, "Decay", 2, -100, 100, 0, "%", "+0", -1, -1},
    {36, "Spread", 2, 0, 100, 0, "%", "0", -1, -1},
    {36, "Mix", 2, 0, 100, 50, "%", "50", -1, -1},
    {36, "Sync", 1, 0, 1, 0, "", "Off", -1, -1},
    {36, "Gain", 2, -20, 20, 0, "dB", "+0.0", 1.0, -1},
    {36, "Spillover", 0, 0, 1, 0, "", "Off", 1.0, -1},
    {37, "Trim", 2, -20, 20, 0, "dB", "+0.0", -1, -1},
    {37, "Mix", 2, 0, 100, 100, "%", "100", -1, -1},
    {37, "Toggle Play", 3, 0, 1, 0, "", "0", -1, -1},
    {37, "Sync", 1, 0, 2, 0, "", "No", -1, -1},
    {37, "Loop", 0, 0, 1, 0, "", "No", -1, -1},
    {37, "Play From", 2, 0, 100, 0, "%", "0", -1, -1},
    {37, "Restart Trigger", 1, 0, 999, 0, "", "0", -1, -1},
    {38, "IR Mix", 2, 0, 100, 100, "%", "100", -1, -1},
    {38, "IR Shift", 2, -2, 2, 0, "Oct", "+0.00", -1, -1},
    {38, "IR Normalize", 1, 0, 2, 1, "", "Energy", -1, -1},
    {38, "IR Gain", 2, -20, 20, 0, "", "+0.0", -1, -1},
    {38, "IR Reverse", 0, 0, 1, 0, "", "No", -1, -1},
    {38, "IR Start", 2, 0, 100, 0, "%", "0.0", -1, -1},
    {38, "IR Length", 2, 0, 100, 100, "%", "100.0", -1, -1},
    {38, "IR Fade In", 2, 0, 100, 0, "%", "0.0", -1, -1},
    {38, "IR Fade In Rate", 2, -100, 100, 0, "%", "0", -1, -1},
    {38, "IR Fade Out", 2, 0, 100, 0, "%", "0", -1, -1},
    {38, "IR Fade Out Rate", 2, -100, 100, 0, "%", "0", -1, -1},
    {40, "Trim", 2, -20, 20, 0, "dB", "+0.0", -1, -1},
    {40, "Mix", 2, 0, 100, 100, "%", "100", -1, -1},
    {40, "Toggle Play", 3, 0, 1, 0, "", "0", -1, -1},
    {40, "Sync", 1, 0, 2, 0, "", "No", -1, -1},
    {40, "Loop", 0, 0, 1, 0, "", "No", -1, -1},
    {40, "Play From", 2, 0, 100, 0, "%", "0", -1, -1},
    {40, "Restart Trigger", 1, 0, 999, 0, "", "0", -1, -1},
};

// The expected names of everything an entry publishes besides its inputs, flattened into one
// string. A single comparison then covers the names, their order, their number and the group each
// belongs to.
struct SOutputRow
{
    // Each entry needs exactly one row. The lookup stops at the first match, so a second row with
    // the same number would never be compared, and an entry without a row fails the test.
    int entry;
    // In order: "out:" output parameters, "second:" the second group, "curve:" output curves,
    // "string:" input strings, "property:" input custom properties, joined with "|".
    const char* outputs;
};

// An entry that publishes nothing still has a row, with an empty string, which states that nothing
// may appear there. Repeated names are meaningful: entry 12 lists "Frequency Response (Gain dB)"
// once for each curve of that name, so dropping one curve changes the string. A bare "property:"
// stands for a custom property whose name is empty; the prefix keeps it visible.
const SOutputRow kOutputs[] = {
    {1, "second:LFO"},
    {2, "second:LFO"},
    {3, "second:LFO"},
    {4, "second:LFO"},
    {5, "second:LFO"},
    {6, "second:LFO|second:Angle"},
    {7, "curve:Frequency Response (Gain)|curve:Frequency Response (Gain dB)|curve:Frequency Response (Phase)"},
    {8, "curve:Frequency Response (Gain)|curve:Frequency Response (Gain dB)|curve:Frequency Response (Phase)"},
    {9, "curve:Frequency Response (Gain)|curve:Frequency Response (Gain dB)|curve:Frequency Response (Phase)"},
    {10, "curve:Frequency Response (Gain)|curve:Frequency Response (Gain dB)|curve:Frequency Response (Phase)"},
    {11, "curve:Frequency Response (Gain)|curve:Frequency Response (Gain dB)"},
    {12, "curve:Input SimpleEQ|curve:Frequency Response (Gain dB)|curve:Frequency Response (Gain dB)|curve:Frequency Response (Gain dB)|curve:Frequency Response (Gain dB)|curve:Frequency Response (Gain dB)|curve:Frequency Response (Gain dB)|curve:Frequency Response (Gain dB)|curve:Instant Spectrum|property:"},
    {13, ""},
    {14, ""},
    {15, "curve:Frequency Response (Gain)|curve:Frequency Response (Gain dB)"},
    {16, "curve:Frequency Response (Gain)|curve:Frequency Response (Gain dB)"},
    {17, ""},
    {18, ""},
    {19, ""},
    {20, ""},
    {21, "curve:Frequency Response (Gain)|curve:Frequency Response (Phase)"},
    {22, ""},
    {23, "second:GR|curve:Makeup Frequency Response (Gain)|curve:Makeup Frequency Response (Phase)"},
    {24, "second:GR"},
    {25, "second:GR"},
    {26, ""},
    {27, ""},
    {28, ""},
    {29, ""},
    {30, ""},
    {31, ""},
    {32, ""},
    {33, "second:Pedal Position|curve:Min Pos Response|curve:Current Pos Response|curve:Max Pos Response"},
    {34, ""},
    {35, ""},
    {36, ""},
    {37, "out:Status|out:Play Head|curve:Waveform|string:File Path"},
    {38, "second:IR Length|curve:Waveform|curve:Spectrum|property:"},
    {39, ""},
    {40, "out:Status|out:Play Head|curve:Waveform|string:File Path"},
    {41, ""},
};

// Turns a metadata value into text so that a missing entry and a wrong number are caught by one
// string comparison, and the failure message shows which it was. std::to_string writes six
// decimals: 1.0 becomes "1.000000", and a missing value becomes "none".
std::string OptionalText(const std::optional<double>& value)
{
    return value ? std::to_string(*value) : std::string("none");
}

// The counterpart of OptionalText for the table's side. It must format numbers in the same way, or
// equal values would compare as different. A row's -1 becomes "none" and 1.0 becomes "1.000000".
// Because every negative number means "none", a negative metadata value cannot be expected through
// this function.
std::string ExpectedText(double value)
{
    return value < 0.0 ? std::string("none") : std::to_string(value);
}

// Adds one "kind:name" part for each item, in index order. It is a template because the groups
// passed in need only share GetCount and GetAt(index).GetName(), not a common type. An empty group
// adds nothing, not even its kind.
template<class Infos>
void AppendNames(std::vector<std::string>& parts, const char* kind, const Infos& infos)
{
    // Position is part of the interface, so the names are neither sorted nor stripped of
    // duplicates.
    for (int index = 0; index < infos.GetCount(); ++index)
        parts.push_back(std::string(kind) + ":" + infos.GetAt(index).GetName());
}

// Builds the string that is compared with SOutputRow::outputs. For entry 6 the parts "second:LFO"
// and "second:Angle" become "second:LFO|second:Angle". A core that publishes none of these groups
// gives an empty string.
std::string PublishedOutputs(const Audio::DSP::IFilter& core)
{
    std::vector<std::string> parts;
    // The order of these five calls is the order of the groups in every kOutputs row. Moving one
    // call changes the result for each entry that has names in the groups it passes, for example
    // entry 37, where outputs, a curve and a string follow each other.
    AppendNames(parts, "out", core.GetOutputParamsInfo());
    AppendNames(parts, "second", core.GetSecondOutputParamsInfo());
    AppendNames(parts, "curve", core.GetOutputCurvesInfo());
    AppendNames(parts, "string", core.GetInputStringsInfo());
    AppendNames(parts, "property", core.GetInputCustomPropertiesInfo());
    std::string joined;
    // The separator is left out only while joined is still empty. That identifies the first part
    // reliably, because every part holds at least its kind and a colon and so is never empty
    // itself.
    for (const std::string& part : parts)
        joined += (joined.empty() ? "" : "|") + part;
    return joined;
}

// Covers all entries in one test. EXPECT failures are collected and the loop goes on, but a failed
// ASSERT leaves the whole test, so entries after that one are not compared in that run.
TEST(PublishedInterfaceTest, EveryEntryPublishesItsTable)
{
    // Has to come before the first CreatePlugin, which looks up its class by id; without a
    // registered package the rest of the test would mean nothing.
    ASSERT_TRUE(RegisterPackage());
    // The loop runs over kEntryCases and not over the tables, so rows are reached only through a
    // number listed there. A new entry needs a case there, its input rows and an output row.
    for (const SEntryCase& entry : kEntryCases)
    {
        // Adds the entry's number and name to every failure inside this iteration, since the
        // assertions below are the same for all entries.
        SCOPED_TRACE(testing::Message() << entry.number << " " << entry.displayName);
        const auto plugin = CreatePlugin(entry.classId);
        ASSERT_NE(plugin, nullptr);
        const auto& inputs = plugin->GetInternals().GetInputParamsInfo();
        // The next line reads the input at index 0, so at least one must exist.
        ASSERT_GT(inputs.GetCount(), 0);
        // "Bypass" is not in kInputs. Checking it apart keeps the table to the effects' own inputs
        // and explains the offset of one used below.
        EXPECT_STREQ(inputs.GetAt(0).GetName(), "Bypass");

        // Pointers are enough here, because kInputs is a constant with static storage and outlives
        // them.
        std::vector<const SInputRow*> rows;
        for (const SInputRow& row : kInputs)
            if (row.entry == entry.number)
                rows.push_back(&row);
        // The extra one is "Bypass": entry 7 has two rows, so its plug-in must publish three
        // inputs. This must stop the test on a mismatch, because the loop below reads one input
        // for each row and could otherwise run past the last one. It also catches an added input
        // for which no row exists.
        ASSERT_EQ(inputs.GetCount(), static_cast<int>(rows.size()) + 1);
        for (size_t index = 0; index < rows.size(); ++index)
        {
            const SInputRow& row = *rows[index];
            // Row 0 is compared with input 1, row 1 with input 2 and so on, past "Bypass".
            const auto& info = inputs.GetAt(static_cast<int>(index) + 1);
            SCOPED_TRACE(row.name);
            EXPECT_STREQ(info.GetName(), row.name);
            // The enumeration is compared by its numeric value, so renumbering its members fails
            // here even if no effect changes.
            EXPECT_EQ(static_cast<int>(info.GetType()), row.type);
            EXPECT_DOUBLE_EQ(info.GetMin(), row.min);
            EXPECT_DOUBLE_EQ(info.GetMax(), row.max);
            // The tolerance grows with the upper bound but never falls below 1e-9. A maximum of
            // 22000 allows 2.2e-5, while a maximum of 1 or less, such as the 0 of a "Threshold",
            // allows 1e-9.
            EXPECT_NEAR(info.GetDefault(), row.defaultValue, 1e-9 * std::max(1.0, row.max));
            EXPECT_STREQ(info.GetUnit(), row.unit);
            // Formats the default that the plug-in publishes, not the one in the row, so this
            // checks the parameter's own formatting of its own value.
            EXPECT_EQ(Text(info, info.GetDefault()), row.defaultText);
            EXPECT_EQ(OptionalText(DataModel::ReadMetadataNumber(info.GetMetadata(), "locked")),
                      ExpectedText(row.locked));
            const auto maxSlope = DataModel::ReadMetadataNumber(info.GetMetadata(), "max_slope");
            // Checks only whether the entry is present, in both directions: a missing one that the
            // row expects and an unexpected one both fail.
            EXPECT_EQ(maxSlope.has_value(), row.maxSlope >= 0.0);
            // The number is compared only when both sides have one. If just one side does, the
            // check above has already failed, and reading an empty optional here would be
            // undefined.
            if (maxSlope && row.maxSlope >= 0.0)
            {
                // Allows one part in ten thousand: 0.125 for 1250 and about 0.0067 for 66.6667.
                // Comparing text, as is done for "locked", would be too strict for such rounded
                // numbers.
                EXPECT_NEAR(*maxSlope, row.maxSlope, 1e-4 * row.maxSlope);
            }
        }
        // std::begin of an array gives a plain pointer, so the result points at the row itself, or
        // at the array's end when the entry has none.
        const auto* outputs = std::find_if(std::begin(kOutputs), std::end(kOutputs),
                                           [&entry](const SOutputRow& row)
                                           { return row.entry == entry.number; });
        // Must stop the test, because the next line reads through the pointer, and the array's end
        // is not a row.
        ASSERT_NE(outputs, std::end(kOutputs));
        // These names are read from the effect's core, while the inputs above came from the
        // plug-in's internals, where "Bypass" has been added.
        EXPECT_EQ(PublishedOutputs(GetCore(*plugin)), outputs->outputs);
    }
}

} // namespace
} // namespace Mirren::Testing
