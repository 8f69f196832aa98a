// The plug-in state as named entries: the one writer and reader behind the host's state chunk,
// preset files and undo steps. The stream's "ApplicativeContext" says which entries travel.
#pragma once

#include <cstdint>
#include <functional>

namespace Mirren::Serialization
{
class IReadDataStream;
class IWriteDataStream;
} // namespace Mirren::Serialization

namespace Mirren::Audio::Plugin
{

class CAudioPluginInternalsBase;
struct CCustomPropertyProcessingSetup;

// While one lives on a thread, the next state read on that thread (CAudioPluginStateSerializer::
// Read, which the adapters' own DeSerialize reaches) runs becomeCurrent first, inside the GUI's
// bracket of the load: the preset file being loaded becomes the current one (its name and path)
// after the state before the load was kept for Undo. When no read ran it, it runs at the end of
// the scope. Scopes nest; becomeCurrent is borrowed.
class CPresetFileEntry
{
public:
    explicit CPresetFileEntry(const std::function<void()>& becomeCurrent) noexcept;
    CPresetFileEntry(const CPresetFileEntry&) = delete;
    CPresetFileEntry& operator=(const CPresetFileEntry&) = delete;
    ~CPresetFileEntry();

    // Runs the calling thread's innermost entry, once; nothing without one.
    static void RunPending();

private:
    const std::function<void()>& becomeCurrent;
    CPresetFileEntry* const outer;
    bool hasRun = false;
};

// While one lives on a thread, the states read on that thread are the host's own (a project
// being opened, a host's undo): the GUI's bracket of the load is told so, and a fresh instance's
// undo history begins at such a state instead of going back from it to the defaults.
class CHostStateRead
{
public:
    CHostStateRead() noexcept;
    CHostStateRead(const CHostStateRead&) = delete;
    CHostStateRead& operator=(const CHostStateRead&) = delete;
    ~CHostStateRead();

    // Whether one lives on the calling thread.
    [[nodiscard]] static bool IsActive() noexcept;

private:
    const bool wasActive;
};

// Short-lived: the internals build one around themselves for each write or read. Runs on the
// caller's thread. Locks in this order, never nested otherwise: the preset-name lock alone
// around the program entries, then the inputs lock around the MIDI settings and the input
// values, and the DSP-state lock inside it around the core's state. The audio thread only tries
// the last two, so a state load costs it skipped steps, never a wait.
class CAudioPluginStateSerializer
{
public:
    explicit CAudioPluginStateSerializer(CAudioPluginInternalsBase& internals) noexcept
        : internals(internals)
    {
    }

    // False when one of the entries that carry the state could not be written; every later
    // entry is written all the same.
    [[nodiscard]] bool Write(Serialization::IWriteDataStream& stream) const;
    // Never fails: an entry that is missing or unreadable counts as missing, which gives its
    // value the default in a complete stream and leaves it in an incremental one. The entry of
    // a preset file that the thread is loading (CPresetFileEntry) runs first inside the GUI's
    // bracket of the load.
    void Read(Serialization::IReadDataStream& stream);
    // Strings, curves and surfaces to their defaults, and custom properties not marked
    // "self_plugin" to new default values prepared for the current processing set-up.
    void ResetObjectsToDefaults();

private:
    [[nodiscard]] bool WriteMIDIControllerEntries(Serialization::IWriteDataStream& stream) const;
    [[nodiscard]] bool WriteInputValues(Serialization::IWriteDataStream& stream) const;
    void WriteNavigationEntries(Serialization::IWriteDataStream& stream) const;
    // The state read itself, inside the GUI's bracket of a load (Read).
    void ReadState(Serialization::IReadDataStream& stream, bool isPreset, bool isInit);
    void ReadIOConfiguration(Serialization::IReadDataStream& stream);
    void ReadMIDIControllerEntries(Serialization::IReadDataStream& stream);
    void ReadNavigationEntries(Serialization::IReadDataStream& stream);
    void ReadInputValues(Serialization::IReadDataStream& stream, int32_t version);
    [[nodiscard]] bool ReadDSPState(Serialization::IReadDataStream& stream, int32_t version);
    void SetCaptured(bool isCaptured);
    [[nodiscard]] CCustomPropertyProcessingSetup GetProcessingSetup() const;

    CAudioPluginInternalsBase& internals;
};

} // namespace Mirren::Audio::Plugin
