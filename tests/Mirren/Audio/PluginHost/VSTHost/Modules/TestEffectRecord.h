// What the test effect modules are told to do and what they saw: a plain record that a module
// exports and the host tests read and script, shared by both sides.
#pragma once

#include <cstdint>

namespace Mirren::Audio::VSTHost::Testing
{

inline constexpr int kRecordedEvents = 16;
inline constexpr int kRecordedCalls = 16;
inline constexpr int kRecordedTexts = 64;
// Programs and parameters the effect stores (programs beyond are selected but keep nothing).
inline constexpr int kStoredPrograms = 8;
inline constexpr int kStoredParams = 8;
inline constexpr int kChunkBytes = 64;

// Set by the test before the entry is called; the effect answers from it.
struct STestEffectScript
{
    int32_t numInputs = 2;
    int32_t numOutputs = 2;
    int32_t numParams = 3;
    int32_t numPrograms = 5;
    int32_t flags = 0;
    int32_t category = 1;
    int32_t initialDelay = 0;
    int32_t uniqueID = 0x54455354;
    bool hasProcessReplacing = true;
    bool returnsNull = false;
    char name[kRecordedTexts] = "Test Effect";
    char vendor[kRecordedTexts] = "Test Vendor";
    char product[kRecordedTexts] = "Test Product";
    intptr_t canBypass = 0;
    intptr_t canReceiveTimeInfo = 0;
    intptr_t hasDisplayExtension = 0;
    intptr_t tailAnswer = 0;
    intptr_t speakerAnswer = 1;
    // Every output sample is the input of the same channel (or the last input) times gain.
    float gain = 0.5f;
    // processReplacing asks for the time and copies the record it gets.
    bool asksTimeInProcess = false;
    // MIDI and sysex received are sent back through the host's event road.
    bool echoesEvents = false;
    // processReplacing reports parameter automateIndex as automated (-1: none).
    int32_t automateIndex = -1;
    // ... inside a gesture of its own: begin edit, automate, end edit.
    bool automatesInGesture = false;
    // processReplacing sends a note through the host's event road.
    bool sendsNoteInProcess = false;
    // effGetChunk's answer: the size it returns, and whether its pointer is null.
    intptr_t chunkAnswerSize = 16;
    bool chunkPointerIsNull = false;
    // The editor's rectangle: its size, and whether the effect knows it before the editor opens.
    int16_t editorWidth = 400;
    int16_t editorHeight = 300;
    bool hasRectangleBeforeOpen = false;
    // When set, the editor is a real X window on this display: made in the parent window on
    // opening, filled with editorPixel, resized to the editor's size on idle (announced through
    // audioMasterSizeWindow) and destroyed on closing.
    char displayName[kRecordedTexts] = "";
    uint32_t editorPixel = 0x3060C0;
};

struct SRecordedEvent
{
    int32_t type;
    int32_t deltaFrames;
    int32_t dumpBytes;
    uint8_t bytes[8];
};

struct STestEffectRecord
{
    STestEffectScript script;
    // Which entry the host called: 1 "VSTPluginMain", 2 "main".
    int32_t entryUsed = 0;
    intptr_t shellIDInEntry = -1;
    intptr_t sampleRateInOpen = -1;
    intptr_t blockSizeInOpen = -1;
    int32_t openCount = 0;
    int32_t closeCount = 0;
    intptr_t resvd1AtClose = -1;
    float sampleRateSet = 0.0f;
    intptr_t blockSizeSet = 0;
    int32_t mainsOnCount = 0;
    int32_t mainsOffCount = 0;
    int32_t speakerInputType = 99;
    int32_t speakerInputCount = -1;
    int32_t speakerOutputType = 99;
    int32_t speakerOutputCount = -1;
    int32_t speakerOutputSpeakerType = 0;
    int32_t bypassCalls = 0;
    intptr_t lastBypass = -1;
    intptr_t programSet = -1;
    int32_t processCalls = 0;
    int32_t processSizes[kRecordedCalls] = {};
    int32_t eventLists = 0;
    int32_t eventsCount = 0;
    SRecordedEvent events[kRecordedEvents] = {};
    uint8_t sysex[kRecordedTexts] = {};
    bool hasTimeInfo = false;
    // The time record as the effect received it (88 bytes of the interface's layout).
    unsigned char timeInfo[88] = {};
    intptr_t noteAnswerInProcess = -1;
    // The programs: values and names, the current one, and every program selected in order.
    float programValues[kStoredPrograms][kStoredParams] = {};
    char programNames[kStoredPrograms][32] = {};
    int32_t currentProgram = 0;
    int32_t programSetLog[kRecordedCalls] = {};
    int32_t programSetCount = 0;
    int32_t programNameSetCount = 0;
    // The chunks handed out by effGetChunk: [0] the bank, [1] the program.
    uint8_t chunks[2][kChunkBytes] = {};
    // What the last effSetChunk received.
    int32_t setChunkCalls = 0;
    int32_t setChunkIndex = -1;
    intptr_t setChunkSize = -1;
    uint8_t setChunkBytes[kChunkBytes] = {};
    // The editor opcodes received, and the parent given to the last effEditOpen.
    int32_t editGetRectCalls = 0;
    int32_t editOpenCount = 0;
    int32_t editCloseCount = 0;
    int32_t editIdleCount = 0;
    int32_t idleCount = 0;
    bool isEditorOpen = false;
    intptr_t editorParent = 0;
    // The editor's X window while open on a display (0 otherwise), and the host's answer to its
    // last size request.
    unsigned long editorWindow = 0;
    intptr_t sizeWindowAnswer = -1;
};

} // namespace Mirren::Audio::VSTHost::Testing
