// What the hosting tests' own VST3 bundles record of the calls they receive, read by the tests
// through the bundle's exported function kRecordFunctionName.
#pragma once

namespace Mirren::Audio::VST3Host::Testing
{

struct STestBundleRecord
{
    int entries;
    int exits;
    // "Class.call;" per call, in order; calls beyond the room are dropped.
    char log[16384];
    int length;
    // The descriptor an attached view watches (-1 when none): a test writes 8 bytes to it.
    int viewDescriptor;
    // The threads on which the view's handlers last ran (pthread_self).
    unsigned long timerThread;
    unsigned long descriptorThread;
    // Written by a test: the X display on which an attached view makes its window ("" for none).
    char displayName[64];
    // The parent the view was last attached to, and the X window it made there (0 for none).
    unsigned long viewParent;
    unsigned long viewWindow;
};

using TestBundleRecordFunction = STestBundleRecord* (*)();
constexpr const char* kRecordFunctionName = "CorvexTestBundleRecord";

// The ids of the bundle's classes: FUID(kClassIdPrefix, 0, 0, n) for class n of the table.
constexpr unsigned kClassIdPrefix = 0x43525854;
// The test bundle's parameters.
constexpr unsigned kGainParamId = 100;
constexpr unsigned kBypassParamId = 101;
constexpr unsigned kProgramParamId = 102;
constexpr unsigned kLatencySamples = 32;

} // namespace Mirren::Audio::VST3Host::Testing
