// Stored names and checked reads of the MIDI settings. Names and numbers are part of saved
// states and settings files, so they never change.
#include "Mirren/Audio/Plugin/MIDISettingReader.h"

#include "Mirren/Audio/Plugin/MIDICCSetting.h"
#include "Mirren/Serialization/DataStream.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>

namespace Mirren::Audio::Plugin
{

namespace
{

// Indexed by curve number.
constexpr const char* kCurveNames[] = {"Log3", "Log2",   "Log1", "Log0",   "Square Root",
                                       "Log",  "Linear", "Exp",  "Square", "Exp0",
                                       "Exp1", "Exp2",   "Exp3"};
// The position in the table is the type number, so reordering would change the meaning of numbers
// already in use. Trigger types have their own table because their number 1 is stored under
// another text.
constexpr const char* kCCTypeNames[] = {"CC", "NoteOnOff", "Note"};
constexpr const char* kTriggerTypeNames[] = {"CC", "NoteOn"};

template<size_t Count>
const char* NameOf(const char* const (&names)[Count], int index) noexcept
{
    // Count comes from the array itself, so a longer table needs no change here. For the three
    // controller types, 2 gives "Note" and 3 gives null.
    if (index < 0 || index >= static_cast<int>(Count))
        return nullptr;
    return names[index];
}

} // namespace

const char* GetResponseCurveName(int curve) noexcept
{
    return NameOf(kCurveNames, curve);
}

const char* GetMIDICCTypeName(int type) noexcept
{
    return NameOf(kCCTypeNames, type);
}

const char* GetMIDITriggerTypeName(int type) noexcept
{
    return NameOf(kTriggerTypeNames, type);
}

bool WriteMIDISettingName(Serialization::IWriteDataStream& stream, const char* entry,
                          const char* name)
{
    // The null check comes first, so the stream is not called without a name and the caller learns
    // of it from the false result.
    return name != nullptr && stream.WriteString(entry, name);
}

CMIDISettingReader::CMIDISettingReader(Serialization::IReadDataStream& stream)
    : stream(stream), isIncremental(stream.IsIncremental())
{
}

int32_t CMIDISettingReader::ReadVersion()
{
    int32_t version = 0;
    // A missing version is not recorded as a missing entry, so a record without one can still
    // succeed.
    if (!stream.ReadInt32("version", version))
        return 0;
    return version;
}

void CMIDISettingReader::ReadBool(const char* name, bool& value)
{
    // Both bool values are usable, so there is no range check and only a missing entry is
    // recorded.
    if (!stream.ReadBool(name, value))
        hasMissingEntry = true;
}

void CMIDISettingReader::ReadChannel(const char* name, int& channel)
{
    ReadCheckedInt(name, channel, kMIDIAnyChannel, kMIDIMaxChannel);
}

void CMIDISettingReader::ReadNumber(const char* name, int& number)
{
    ReadCheckedInt(name, number, 0, kMIDIMaxNumber);
}

void CMIDISettingReader::ReadFiniteDouble(const char* name, double& value)
{
    // Read into a local first, so the caller's value changes only after the check has passed.
    double stored = 0.0;
    if (!stream.ReadDouble(name, stored))
    {
        hasMissingEntry = true;
        return;
    }
    // A range end that is not finite would turn every controller value into one.
    if (!std::isfinite(stored))
    {
        hasInvalidEntry = true;
        return;
    }
    value = stored;
}

void CMIDISettingReader::ReadCurveName(const char* name, int& curve)
{
    // The index found in the table is the curve number, so "Linear" reads as 6, and
    // GetResponseCurveName(6) gives the same text back.
    ReadName(name, kCurveNames, static_cast<int>(std::size(kCurveNames)), curve);
}

void CMIDISettingReader::ReadCCTypeName(const char* name, int& type)
{
    ReadName(name, kCCTypeNames, static_cast<int>(std::size(kCCTypeNames)), type);
}

void CMIDISettingReader::ReadTriggerTypeName(const char* name, int& type)
{
    ReadName(name, kTriggerTypeNames, static_cast<int>(std::size(kTriggerTypeNames)), type);
}

void CMIDISettingReader::ReadCheckedInt(const char* name, int& value, int lowest, int highest)
{
    int32_t stored = 0;
    // Missing and invalid are kept apart because Succeeded forgives a missing entry in an
    // incremental stream, but never an invalid one.
    if (!stream.ReadInt32(name, stored))
    {
        hasMissingEntry = true;
        return;
    }
    // A value out of range is refused, not moved to the nearest limit: a stored number of 128
    // leaves the caller's number as it was.
    if (stored < lowest || stored > highest)
    {
        hasInvalidEntry = true;
        return;
    }
    value = stored;
}

void CMIDISettingReader::ReadName(const char* name, const char* const* names, int nameCount,
                                  int& index)
{
    char* text = nullptr;
    if (!stream.ReadString(name, text))
    {
        hasMissingEntry = true;
        return;
    }
    // The array now belongs to this function and is released with delete[] on both the matching
    // and the failing path.
    const std::unique_ptr<char[]> owned(text);
    for (int i = 0; i < nameCount; ++i)
    {
        // A read that succeeds with a null text matches nothing and ends as invalid. The
        // comparison is exact and case-sensitive, so "log" does not match "Log".
        if (owned != nullptr && std::strcmp(owned.get(), names[i]) == 0)
        {
            index = i;
            return;
        }
    }
    // Reached only when no name matched, with index untouched. The flag is not reset by later
    // reads, so one unknown name makes the whole record fail.
    hasInvalidEntry = true;
}

} // namespace Mirren::Audio::Plugin
