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
    // The key presses the view's window received, and the key code of the last one.
    int viewKeys;
    unsigned viewKeycode;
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
// What the view's window shows (0xRRGGBB): its background, and a square it draws on each
// exposure and key press through its own connection, served by the run loop's timer.
constexpr unsigned long kViewBackground = 0x2080C0;
constexpr unsigned long kViewSquare = 0xE0A020;
// The square once a key press reached the view's window.
constexpr unsigned long kViewKeyedSquare = 0x20C040;
constexpr int kViewSquareLeft = 20;
constexpr int kViewSquareTop = 20;
constexpr int kViewSquareSide = 60;

} // namespace Mirren::Audio::VST3Host::Testing
