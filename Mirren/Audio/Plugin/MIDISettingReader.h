// Reading the stored form of the MIDI settings: the names under which curves and message kinds
// are stored, and the checks that keep an unusable stored value out of a setting.
#pragma once

#include <cstdint>

namespace Mirren::Serialization
{
class IReadDataStream;
class IWriteDataStream;
} // namespace Mirren::Serialization

namespace Mirren::Audio::Plugin
{

// The stored names; null for a number that has none.
[[nodiscard]] const char* GetResponseCurveName(int curve) noexcept;
[[nodiscard]] const char* GetMIDICCTypeName(int type) noexcept;
[[nodiscard]] const char* GetMIDITriggerTypeName(int type) noexcept;

// Writes the text entry; a null name writes nothing and fails, so that a record never holds a
// name that does not say what the setting held.
[[nodiscard]] bool WriteMIDISettingName(Serialization::IWriteDataStream& stream, const char* entry,
                                        const char* name);

// Reads the entries of one record into values of the caller and remembers how it went. Each
// read leaves its target unchanged when the entry is missing or unusable. Not thread-safe.
class CMIDISettingReader
{
public:
    explicit CMIDISettingReader(Serialization::IReadDataStream& stream);

    [[nodiscard]] bool IsIncremental() const noexcept { return isIncremental; }

    // The record's form: 0 when the entry is missing (the oldest form, which had none).
    [[nodiscard]] int32_t ReadVersion();
    void ReadBool(const char* name, bool& value);
    // 0 (any channel) to 16.
    void ReadChannel(const char* name, int& channel);
    // 0 to 127.
    void ReadNumber(const char* name, int& number);
    // Any finite number.
    void ReadFiniteDouble(const char* name, double& value);
    // A stored name, as the number of the curve or kind it names.
    void ReadCurveName(const char* name, int& curve);
    void ReadCCTypeName(const char* name, int& type);
    void ReadTriggerTypeName(const char* name, int& type);

    // True when no entry held an unusable value and, unless the stream is incremental (where a
    // missing entry means "unchanged"), every entry was there.
    [[nodiscard]] bool Succeeded() const noexcept
    {
        return !hasInvalidEntry && (isIncremental || !hasMissingEntry);
    }

private:
    void ReadCheckedInt(const char* name, int& value, int lowest, int highest);
    void ReadName(const char* name, const char* const* names, int nameCount, int& index);

    Serialization::IReadDataStream& stream;
    const bool isIncremental;
    bool hasMissingEntry = false;
    bool hasInvalidEntry = false;
};

} // namespace Mirren::Audio::Plugin
