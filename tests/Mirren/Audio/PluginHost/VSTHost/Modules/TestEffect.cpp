// The VST2 effect modules of the host tests, one source built several ways: the scripted effect
// (entry "main" only, as Debian's plug-ins export), a module exporting both entries, one without
// entry, and a shell of three sub-plug-ins. Written against Debian's fst-dev header, as a plug-in
// would be; the opcodes that header leaves unnumbered are written as numbers.
#include "TestEffectRecord.h"

#include "tests/Support/XErrorTolerance.h"

#include <pluginterfaces/fst/fst.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include <X11/Xlib.h>

using Mirren::Audio::VSTHost::Testing::SRecordedEvent;
using Mirren::Audio::VSTHost::Testing::STestEffectRecord;

// Plays a VST2 plug-in whose behaviour is read from record.script and whose observations go into
// the rest of the same record. The host enters through an exported entry, which stores its
// callback and has CreateEffect fill an AEffect; later calls arrive through that structure's
// function pointers, with Dispatch routing the opcodes to the helpers. The record, host callback,
// programs and editor are file-wide, so effects made from one loaded module share them. Script
// values copied into the AEffect must be set before the entry runs, while the others are read at
// the call that needs them.
#define TEST_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{

constexpr int kOpSetBypass = 44;
constexpr int kOpGetTailSize = 52;
constexpr int kOpIdle = 53;
// Must not exceed kStoredParams, since an index below this limit is used directly in a row of
// record.programValues.
constexpr int kMaxParams = 8;
// The version the effect reports, written into preset files.
constexpr int32_t kEffectVersion = 1207;
constexpr int32_t kShellCategory = 10;
// Runs parallel to kShellNames: the same position gives one sub-plug-in's ID and name.
// AnswerShell's limit of 3 has to follow if entries are added.
constexpr int32_t kShellIDs[] = {1001, 1002, 1003};
constexpr const char* kShellNames[] = {"Sub One", "Sub Two", "Sub Three"};

STestEffectRecord record;
// Replaced at every entry call, so the callback of the most recent creation serves all effects of
// this module.
audioMasterCallback host = nullptr;
AEffect* lastEffect = nullptr;
// Next entry AnswerShell hands out. Only creating the effect as a shell rewinds it, so a second
// listing on the same effect yields nothing.
int shellPosition = 0;

// strncpy pads with zeros up to the limit, so even a short text such as "In" writes 63 bytes, and
// the destination must have room for them.
void CopyText(void* pointer, const char* text)
{
    std::strncpy(static_cast<char*>(pointer), text, 63);
}

// Recording stops after 16 events counted over all calls, while eventLists goes on counting. The
// echo returns the complete list, including events that no longer fitted the record.
void RecordEvents(AEffect* effect, const VstEvents* events)
{
    ++record.eventLists;
    for (int index = 0; index < events->numEvents; ++index)
    {
        const VstEvent* event = events->events[index];
        if (record.eventsCount < Mirren::Audio::VSTHost::Testing::kRecordedEvents)
        {
            SRecordedEvent& recorded = record.events[record.eventsCount++];
            recorded.type = event->type;
            recorded.deltaFrames = event->deltaFrames;
            if (event->type == kVstMidiType)
                std::memcpy(recorded.bytes, reinterpret_cast<const VstMidiEvent*>(event)->midiData,
                            4);
            else
            {
                // Anything that is not MIDI is read as sysex. dumpBytes keeps the full length but
                // record.sysex at most 64 bytes: a 100-byte dump records 100 and its first 64
                // bytes. Each dump overwrites the previous one from the start.
                const auto* sysex = reinterpret_cast<const VstMidiSysexEvent*>(event);
                recorded.dumpBytes = static_cast<int32_t>(sysex->dumpBytes);
                std::memcpy(record.sysex, sysex->sysexDump,
                            std::min<size_t>(sysex->dumpBytes, sizeof(record.sysex)));
            }
        }
    }
    if (record.script.echoesEvents)
        host(effect, audioMasterProcessEvents, 0, 0, const_cast<VstEvents*>(events), 0.0f);
}

// The input arrangement arrives as an address in value, the output arrangement in pointer. Both
// must be non-null, and the output one must span at least 92 bytes, because 4 bytes are read at
// offset 88.
void RecordSpeakers(intptr_t value, void* pointer)
{
    const auto* input = reinterpret_cast<const int32_t*>(value);
    const auto* output = static_cast<const int32_t*>(pointer);
    record.speakerInputType = input[0];
    record.speakerInputCount = input[1];
    record.speakerOutputType = output[0];
    record.speakerOutputCount = output[1];
    // The first speaker's type, 80 bytes into its 112-byte entry after the 8-byte header.
    std::memcpy(&record.speakerOutputSpeakerType,
                reinterpret_cast<const unsigned char*>(pointer) + 8 + 80, sizeof(int32_t));
}

intptr_t AnswerCanDo(const char* text)
{
    if (std::strcmp(text, "bypass") == 0)
        return record.script.canBypass;
    if (std::strcmp(text, "receiveTimeInfo") == 0)
        return record.script.canReceiveTimeInfo;
    if (std::strcmp(text, "hasCockosExtensions") == 0)
        return record.script.hasDisplayExtension;
    // In VST2 a zero answer means "don't know", which is what every text not listed above gets.
    return 0;
}

// Successive calls return 1001, 1002, 1003 and then 0, which ends the host's listing and leaves
// its buffer untouched.
intptr_t AnswerShell(void* pointer)
{
    if (shellPosition >= 3)
        return 0;
    CopyText(pointer, kShellNames[shellPosition]);
    return kShellIDs[shellPosition++];
}

// The current program's stored values and name, or a scratch program beyond the stored ones.
float* CurrentValues()
{
    static float scratch[kMaxParams];
    // Only the upper bound is tested because SetProgram stores no negative number. Programs 8 and
    // above all share the one scratch row.
    const int32_t program = record.currentProgram;
    return program < Mirren::Audio::VSTHost::Testing::kStoredPrograms
               ? record.programValues[program]
               : scratch;
}

char* CurrentName()
{
    static char scratch[32];
    const int32_t program = record.currentProgram;
    return program < Mirren::Audio::VSTHost::Testing::kStoredPrograms
               ? record.programNames[program]
               : scratch;
}

// A negative value is logged but leaves the current program alone. There is no check against
// numPrograms: with 5 programs announced, 9 is still selected and lands on the scratch storage.
// The count runs on after the 16 log places are full.
intptr_t SetProgram(intptr_t value)
{
    record.programSet = value;
    if (record.programSetCount < Mirren::Audio::VSTHost::Testing::kRecordedCalls)
        record.programSetLog[record.programSetCount] = static_cast<int32_t>(value);
    ++record.programSetCount;
    if (value >= 0)
        record.currentProgram = static_cast<int32_t>(value);
    return 0;
}

// The module keeps ownership of the buffer. The returned size comes from the script independently
// of the pointer, so a test can combine a null pointer with a positive size.
intptr_t GetChunk(int index, void* pointer)
{
    *static_cast<void**>(pointer) =
        record.script.chunkPointerIsNull ? nullptr : record.chunks[index == 0 ? 0 : 1];
    return record.script.chunkAnswerSize;
}

// setChunkSize keeps the size as given while at most 64 bytes are copied. A size of zero or less
// copies nothing, so the bytes of an earlier call remain.
intptr_t SetChunk(int index, intptr_t value, void* pointer)
{
    ++record.setChunkCalls;
    record.setChunkIndex = index;
    record.setChunkSize = value;
    if (value > 0)
        std::memcpy(record.setChunkBytes, pointer,
                    std::min<size_t>(static_cast<size_t>(value), sizeof(record.setChunkBytes)));
    return 0;
}

// The editor on a display, as a plug-in makes it: a connection of its own and a window in the
// host's parent window.
Display* editorDisplay = nullptr;
// The size last given to the window; FollowEditorSize compares it with the script to notice a
// change.
int16_t editorWindowWidth = 0;
int16_t editorWindowHeight = 0;

void OpenEditorWindow(void* parent)
{
    editorDisplay = XOpenDisplay(record.script.displayName);
    // After a failed open editorWindow stays 0 and the display null, which turns the later idle
    // and close steps into no-ops.
    if (editorDisplay == nullptr)
        return;
    editorWindowWidth = record.script.editorWidth;
    editorWindowHeight = record.script.editorHeight;
    record.editorWindow = XCreateSimpleWindow(editorDisplay,
        static_cast<Window>(reinterpret_cast<uintptr_t>(parent)), 0, 0,
        static_cast<unsigned>(editorWindowWidth), static_cast<unsigned>(editorWindowHeight), 0,
        0, record.script.editorPixel);
    XMapWindow(editorDisplay, record.editorWindow);
    // Waits until the server has handled the requests, so the window exists for the host's
    // separate connection once effEditOpen returns.
    XSync(editorDisplay, False);
}

// A new size in the script is the user enlarging the editor: the window follows and the host is
// asked for the room.
void FollowEditorSize(AEffect* effect)
{
    if (record.editorWindow == 0 || (editorWindowWidth == record.script.editorWidth &&
                                     editorWindowHeight == record.script.editorHeight))
        return;
    // Stored before the host is called, so an idle arriving from inside that call finds no
    // difference and does not ask again. Going from 400x300 to 500x300 sends 500 as index and 300
    // as value.
    editorWindowWidth = record.script.editorWidth;
    editorWindowHeight = record.script.editorHeight;
    XResizeWindow(editorDisplay, record.editorWindow, static_cast<unsigned>(editorWindowWidth),
        static_cast<unsigned>(editorWindowHeight));
    XSync(editorDisplay, False);
    record.sizeWindowAnswer =
        host(effect, audioMasterSizeWindow, editorWindowWidth, editorWindowHeight, nullptr, 0.0f);
}

void CloseEditorWindow()
{
    // Covers an editor that never had a display, a failed open and a repeated close.
    if (editorDisplay == nullptr)
        return;
    {
        // The host may have destroyed its parent window, and ours with it, before the editor
        // closes. The module may be unloaded: its handler is there only meanwhile.
        const Corvex::Testing::CScopedXErrorTolerance tolerance(editorDisplay);
        if (record.editorWindow != 0)
            XDestroyWindow(editorDisplay, record.editorWindow);
    }
    // Comes after the inner block so that the tolerance object is destroyed while the display it
    // was given is still open.
    XCloseDisplay(editorDisplay);
    editorDisplay = nullptr;
    record.editorWindow = 0;
}

// The host receives the address of a static rectangle, which it must not free and which the next
// successful call overwrites.
intptr_t GetEditorRectangle(void* pointer)
{
    static ERect rectangle{};
    ++record.editGetRectCalls;
    if (!record.isEditorOpen && !record.script.hasRectangleBeforeOpen)
    {
        *static_cast<ERect**>(pointer) = nullptr;
        return 0;
    }
    // ERect runs top, left, bottom, right, so the height comes before the width: a 400x300 editor
    // gives {0, 0, 300, 400}.
    rectangle = ERect{0, 0, record.script.editorHeight, record.script.editorWidth};
    *static_cast<ERect**>(pointer) = &rectangle;
    return 1;
}

intptr_t Dispatch(AEffect* effect, int opcode, int index, intptr_t value, void* pointer,
                  float option)
{
    switch (opcode)
    {
    case effOpen:
        ++record.openCount;
        // Asked from within effOpen, so the host's callback must already be able to answer for
        // this effect while its open call is still running.
        record.sampleRateInOpen = host(effect, audioMasterGetSampleRate, 0, 0, nullptr, 0.0f);
        record.blockSizeInOpen = host(effect, audioMasterGetBlockSize, 0, 0, nullptr, 0.0f);
        return 0;
    case effClose:
        ++record.closeCount;
        // Has to be read before the delete below. From there on the host's AEffect pointer is
        // invalid.
        record.resvd1AtClose = effect->resvd1;
        if (lastEffect == effect)
            lastEffect = nullptr;
        delete effect;
        return 0;
    case effSetProgram:
        return SetProgram(value);
    case effGetProgram:
        return record.currentProgram;
    case effSetProgramName:
        ++record.programNameSetCount;
        // Stops at 31 characters because both possible targets hold 32 bytes and start zeroed,
        // which leaves the last byte as terminator.
        std::strncpy(CurrentName(), static_cast<const char*>(pointer), 31);
        return 0;
    case effGetProgramName:
        std::strcpy(static_cast<char*>(pointer), CurrentName());
        return 0;
    case effGetChunk:
        return GetChunk(index, pointer);
    case effSetChunk:
        return SetChunk(index, value, pointer);
    case effGetProgramNameIndexed:
        std::strcpy(static_cast<char*>(pointer), "Program ");
        static_cast<char*>(pointer)[8] = static_cast<char>('0' + index % 10);
        return 1;
    case effGetParamName:
        CopyText(pointer, "Param");
        return 0;
    case effSetSampleRate:
        record.sampleRateSet = option;
        return 0;
    case effSetBlockSize:
        record.blockSizeSet = value;
        return 0;
    case effMainsChanged:
        // The conditional picks which counter is incremented: any non-zero value counts as
        // switching on.
        ++(value != 0 ? record.mainsOnCount : record.mainsOffCount);
        return 0;
    case effProcessEvents:
        RecordEvents(effect, static_cast<const VstEvents*>(pointer));
        return 1;
    case effGetInputProperties:
    case effGetOutputProperties:
        CopyText(pointer, opcode == effGetInputProperties ? "In" : "Out");
        return 1;
    case effGetPlugCategory:
        return record.script.category;
    case effSetSpeakerArrangement:
        RecordSpeakers(value, pointer);
        return record.script.speakerAnswer;
    case effGetEffectName:
        CopyText(pointer, record.script.name);
        return 1;
    case effGetVendorString:
        CopyText(pointer, record.script.vendor);
        return 1;
    case effGetProductString:
        CopyText(pointer, record.script.product);
        return 1;
    case effCanDo:
        return AnswerCanDo(static_cast<const char*>(pointer));
    case effShellGetNextPlugin:
        return AnswerShell(pointer);
    case kOpSetBypass:
        ++record.bypassCalls;
        record.lastBypass = value;
        return 1;
    case kOpGetTailSize:
        return record.script.tailAnswer;
    case effEditGetRect:
        return GetEditorRectangle(pointer);
    case effEditOpen:
        ++record.editOpenCount;
        // Set whether or not an X window can be made, so GetEditorRectangle answers from here on
        // even without a display.
        record.isEditorOpen = true;
        record.editorParent = reinterpret_cast<intptr_t>(pointer);
        if (record.script.displayName[0] != '\0')
            OpenEditorWindow(pointer);
        return 1;
    case effEditClose:
        ++record.editCloseCount;
        record.isEditorOpen = false;
        CloseEditorWindow();
        return 0;
    case effEditIdle:
        ++record.editIdleCount;
        FollowEditorSize(effect);
        return 0;
    case kOpIdle:
        ++record.idleCount;
        return 0;
    default:
        return 0;
    }
}

void SendNote(AEffect* effect)
{
    // A note-on for key 60 at velocity 100, three samples into the block.
    VstMidiEvent note{};
    note.type = kVstMidiType;
    note.byteSize = sizeof(VstMidiEvent);
    note.deltaFrames = 3;
    note.midiData[0] = 0x90;
    note.midiData[1] = 60;
    note.midiData[2] = 100;
    // Mirrors the layout of VstEvents with room for one event. List and note live on the stack, so
    // the host must take what it needs before the callback returns.
    struct
    {
        int numEvents;
        intptr_t reserved;
        VstEvent* events[1];
    } list{1, 0, {reinterpret_cast<VstEvent*>(&note)}};
    record.noteAnswerInProcess = host(effect, audioMasterProcessEvents, 0, 0, &list, 0.0f);
}

// All host callbacks are made before the audio is computed, in the order time, automation, note.
void ProcessReplacing(AEffect* effect, float** inputs, float** outputs, int frames)
{
    if (record.processCalls < Mirren::Audio::VSTHost::Testing::kRecordedCalls)
        record.processSizes[record.processCalls] = frames;
    ++record.processCalls;
    if (record.script.asksTimeInProcess)
    {
        // The answer is an address in integer form, copied at once because the host owns the
        // memory. On 0, hasTimeInfo turns false but the bytes of an earlier answer stay.
        const auto answer = host(effect, audioMasterGetTime, 0, 0, nullptr, 0.0f);
        record.hasTimeInfo = answer != 0;
        if (answer != 0)
            std::memcpy(record.timeInfo, reinterpret_cast<const void*>(answer),
                        sizeof(record.timeInfo));
    }
    if (record.script.automateIndex >= 0)
    {
        // A copy keeps begin, automate and end on the same index. The value 0.25 is only reported
        // to the host; the stored parameter does not change.
        const int32_t automated = record.script.automateIndex;
        if (record.script.automatesInGesture)
            host(effect, audioMasterBeginEdit, automated, 0, nullptr, 0.0f);
        host(effect, audioMasterAutomate, automated, 0, nullptr, 0.25f);
        if (record.script.automatesInGesture)
            host(effect, audioMasterEndEdit, automated, 0, nullptr, 0.0f);
    }
    if (record.script.sendsNoteInProcess)
        SendNote(effect);
    for (int channel = 0; channel < effect->numOutputs; ++channel)
    {
        // Surplus outputs repeat the last input: 2 inputs and 3 outputs use sources 0, 1, 1.
        // Without inputs the source is -1 and the output is silence.
        const int source = std::min(channel, effect->numInputs - 1);
        for (int sample = 0; sample < frames; ++sample)
            outputs[channel][sample] =
                source < 0 ? 0.0f : inputs[source][sample] * record.script.gain;
    }
}

// Writes into the current program, so switching programs switches the values. The limit is 8
// rather than the announced numParams; other indices are ignored.
void SetParameter(AEffect*, int index, float value)
{
    if (index >= 0 && index < kMaxParams)
        CurrentValues()[index] = value;
}

float GetParameter(AEffect*, int index)
{
    return index >= 0 && index < kMaxParams ? CurrentValues()[index] : 0.0f;
}

AEffect* CreateEffect(audioMasterCallback callback)
{
    host = callback;
    // No effect exists yet, so the callback must accept a null one. Asking before the returnsNull
    // test records the ID even when creation is refused.
    record.shellIDInEntry = callback(nullptr, audioMasterCurrentId, 0, 0, nullptr, 0.0f);
    if (record.script.returnsNull)
        return nullptr;
    // Released by effClose in Dispatch, so the host has to send that opcode rather than free the
    // structure itself.
    auto* effect = new AEffect{};
    effect->magic = kEffectMagic;
    effect->dispatcher = &Dispatch;
    effect->setParameter = &SetParameter;
    effect->getParameter = &GetParameter;
    effect->numPrograms = record.script.numPrograms;
    effect->numParams = record.script.numParams;
    effect->numInputs = record.script.numInputs;
    effect->numOutputs = record.script.numOutputs;
    effect->flags = record.script.flags;
    effect->initialDelay = record.script.initialDelay;
    effect->uniqueID = record.script.uniqueID;
    effect->version = kEffectVersion;
    effect->processReplacing = record.script.hasProcessReplacing ? &ProcessReplacing : nullptr;
#ifdef CORVEX_TEST_EFFECT_SHELL
    // An ID of 1002 makes the effect that sub-plug-in. An ID not in the list, such as 0, makes it
    // the shell itself, with unique ID 0 and the listing rewound.
    const auto wanted = static_cast<int32_t>(record.shellIDInEntry);
    if (std::find(std::begin(kShellIDs), std::end(kShellIDs), wanted) != std::end(kShellIDs))
        effect->uniqueID = wanted;
    else
    {
        effect->uniqueID = 0;
        record.script.category = kShellCategory;
        shellPosition = 0;
    }
#endif
    lastEffect = effect;
    return effect;
}

} // namespace

// Points into the module's own static data, so it is valid only while the module stays mapped.
TEST_EXPORT STestEffectRecord* CorvexTestEffectRecord()
{
    return &record;
}

// Calls the host as the last effect created (null when it was closed).
TEST_EXPORT intptr_t CorvexTestEffectAskHost(int opcode, int index, intptr_t value, void* pointer,
                                             float option)
{
    // Needs an earlier entry call, since that is what sets the callback.
    return host(lastEffect, opcode, index, value, pointer, option);
}

#ifndef CORVEX_TEST_EFFECT_NO_ENTRY
// The name every VST2 host looks for; Debian's plug-ins export only "main".
TEST_EXPORT AEffect* TestEffectMain(audioMasterCallback callback) __asm__("main");
// The assembler name needs the separate declaration above, as GCC does not accept it on a
// definition. It lets an ordinary C++ function be exported under the symbol "main".
TEST_EXPORT AEffect* TestEffectMain(audioMasterCallback callback)
{
    record.entryUsed = 2;
    return CreateEffect(callback);
}
#endif

#ifdef CORVEX_TEST_EFFECT_BOTH_ENTRIES
TEST_EXPORT AEffect* VSTPluginMain(audioMasterCallback callback)
{
    record.entryUsed = 1;
    return CreateEffect(callback);
}
#endif
