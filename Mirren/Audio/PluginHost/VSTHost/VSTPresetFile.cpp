// FXP and FXB files of hosted VST2 effects: the records read from a file checked field by field
// before anything reaches the effect, and the records built from the effect written in one go.
#include "Mirren/Audio/PluginHost/VSTHost/VSTPresetFile.h"

#include "Mirren/Audio/PluginHost/VSTHost/VSTInterface.h"
#include "Mirren/System/Path.h"
#include "Mirren/System/SpecialFolders.h"
#include "Mirren/System/Win32Utf8.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Mirren::Audio::VSTHost
{

namespace
{

// The magic values as the big-endian integers their four ASCII bytes form.
constexpr uint32_t kMagicContainer = 0x43636E4B;     // "CcnK"
constexpr uint32_t kMagicProgram = 0x4678436B;       // "FxCk"
constexpr uint32_t kMagicOpaqueProgram = 0x46504368; // "FPCh"
constexpr uint32_t kMagicBank = 0x4678426B;          // "FxBk"
constexpr uint32_t kMagicOpaqueBank = 0x46424368;    // "FBCh"
constexpr int32_t kFormatVersion = 1;

// Offsets and sizes of the layout, in bytes.
constexpr uint64_t kFxMagicOffset = 8;
constexpr uint64_t kVersionOffset = 12;
constexpr uint64_t kCountOffset = 24;
constexpr uint64_t kHeaderBytes = 28;
constexpr uint64_t kNameOffset = 28;
constexpr uint64_t kNameBytes = 28;
constexpr uint64_t kProgramHeaderBytes = 56;
constexpr uint64_t kOpaqueProgramHeaderBytes = 60;
constexpr uint64_t kBankReservedBytes = 128;
constexpr uint64_t kBankHeaderBytes = 156;
constexpr uint64_t kOpaqueBankHeaderBytes = 160;
constexpr uint64_t kValueBytes = 4;
// The buffer handed to the effect for a program name.
constexpr size_t kPresetProgramNameBufferBytes = 96;
// Every size in the layout is a 32-bit field: no valid file is larger.
constexpr uint64_t kMaxFileBytes = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());

using CBytes = std::vector<uint8_t>;
using CFileView = std::span<const uint8_t>;

uint32_t ReadBig32(CFileView file, uint64_t offset)
{
    const uint8_t* const bytes = file.data() + offset;
    return (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
           (static_cast<uint32_t>(bytes[2]) << 8) | static_cast<uint32_t>(bytes[3]);
}

int32_t ReadBigInt32(CFileView file, uint64_t offset)
{
    return static_cast<int32_t>(ReadBig32(file, offset));
}

// Magic values are accepted in either byte order.
bool IsMagic(CFileView file, uint64_t offset, uint32_t magic)
{
    const uint32_t value = ReadBig32(file, offset);
    return value == magic || value == __builtin_bswap32(magic);
}

void AppendBig32(CBytes& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value >> 24));
    out.push_back(static_cast<uint8_t>(value >> 16));
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

void AppendHeader(CBytes& out, const AEffect* effect, uint32_t fxMagic, int32_t count)
{
    AppendBig32(out, kMagicContainer);
    // The size field stays 0: readers take the sizes from the records themselves.
    AppendBig32(out, 0);
    AppendBig32(out, fxMagic);
    AppendBig32(out, kFormatVersion);
    AppendBig32(out, static_cast<uint32_t>(effect->uniqueID));
    AppendBig32(out, static_cast<uint32_t>(effect->version));
    AppendBig32(out, static_cast<uint32_t>(count));
}

// At most 27 characters of the current program's name, NUL to the end of the 28-byte field.
void AppendProgramName(CBytes& out, AEffect* effect)
{
    char name[kPresetProgramNameBufferBytes] = {};
    Dispatch(effect, effGetProgramName, 0, 0, name);
    name[kNameBytes - 1] = 0;
    const size_t length = std::strlen(name);
    out.insert(out.end(), name, name + length);
    out.insert(out.end(), kNameBytes - length, 0);
}

// The effect's current program as a complete "FxCk" record.
CBytes BuildProgramRecord(AEffect* effect)
{
    CBytes out;
    out.reserve(kProgramHeaderBytes + static_cast<size_t>(effect->numParams) * kValueBytes);
    AppendHeader(out, effect, kMagicProgram, effect->numParams);
    AppendProgramName(out, effect);
    for (int32_t index = 0; index < effect->numParams; ++index)
    {
        uint32_t bits = 0;
        const float value = effect->getParameter(effect, index);
        std::memcpy(&bits, &value, sizeof(bits));
        AppendBig32(out, bits);
    }
    return out;
}

// An opaque program or bank. False when the effect hands out no chunk, or one whose size is not
// positive or does not fit the 32-bit size field.
bool BuildOpaque(AEffect* effect, bool isBank, CBytes& out)
{
    void* chunk = nullptr;
    const intptr_t size = Dispatch(effect, effGetChunk, isBank ? 0 : 1, 0, &chunk);
    const uint64_t headerBytes = isBank ? kOpaqueBankHeaderBytes : kOpaqueProgramHeaderBytes;
    if (chunk == nullptr || size <= 0 || static_cast<uint64_t>(size) > kMaxFileBytes - headerBytes)
        return false;
    out.reserve(headerBytes + static_cast<size_t>(size));
    AppendHeader(out, effect, isBank ? kMagicOpaqueBank : kMagicOpaqueProgram,
                 isBank ? effect->numPrograms : effect->numParams);
    if (isBank)
        out.insert(out.end(), kBankReservedBytes, 0);
    else
        AppendProgramName(out, effect);
    AppendBig32(out, static_cast<uint32_t>(size));
    const auto* const bytes = static_cast<const uint8_t*>(chunk);
    out.insert(out.end(), bytes, bytes + size);
    return true;
}

// The name field as a terminated text.
void SetProgramName(AEffect* effect, CFileView file, uint64_t recordOffset)
{
    char name[kNameBytes + 1] = {};
    std::memcpy(name, file.data() + recordOffset + kNameOffset, kNameBytes);
    Dispatch(effect, effSetProgramName, 0, 0, name);
}

// Applies the "FxCk" record at offset to the effect's current program. Only the values of
// parameters the effect has are set. False, with nothing applied, when the record's header, its
// magic values or its values do not lie inside the file.
bool ApplyProgramRecord(AEffect* effect, CFileView file, uint64_t offset)
{
    if (offset > file.size() || file.size() - offset < kProgramHeaderBytes)
        return false;
    if (!IsMagic(file, offset, kMagicContainer) ||
        !IsMagic(file, offset + kFxMagicOffset, kMagicProgram))
        return false;
    const int32_t count = ReadBigInt32(file, offset + kCountOffset);
    if (count < 0)
        return false;
    const uint64_t valuesBytes = static_cast<uint64_t>(count) * kValueBytes;
    if (file.size() - offset - kProgramHeaderBytes < valuesBytes)
        return false;
    SetProgramName(effect, file, offset);
    const int32_t applied = std::min(count, effect->numParams);
    for (int32_t index = 0; index < applied; ++index)
    {
        const uint32_t bits =
            ReadBig32(file, offset + kProgramHeaderBytes + static_cast<uint64_t>(index) * 4);
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof(value));
        effect->setParameter(effect, index, value);
    }
    return true;
}

// The chunk of an "FPCh" (index 1, the name after it) or "FBCh" (index 0) file.
bool ApplyOpaque(AEffect* effect, CFileView file, bool isBank)
{
    const uint64_t headerBytes = isBank ? kOpaqueBankHeaderBytes : kOpaqueProgramHeaderBytes;
    if (file.size() < headerBytes)
        return false;
    const int32_t size = ReadBigInt32(file, headerBytes - 4);
    if (size < 0 || static_cast<uint64_t>(size) > file.size() - headerBytes)
        return false;
    Dispatch(effect, effSetChunk, isBank ? 0 : 1, size,
             const_cast<uint8_t*>(file.data() + headerBytes));
    if (!isBank)
        SetProgramName(effect, file, 0);
    return true;
}

bool ApplyBank(AEffect* effect, CFileView file)
{
    if (file.size() < kBankHeaderBytes)
        return false;
    const int32_t programsCount = ReadBigInt32(file, kCountOffset);
    if (programsCount < 0)
        return false;
    if (programsCount == 0)
        return true;
    // Every record is as long as the first one says.
    if (file.size() < kBankHeaderBytes + kHeaderBytes)
        return false;
    const int32_t paramsCount = ReadBigInt32(file, kBankHeaderBytes + kCountOffset);
    if (paramsCount < 0)
        return false;
    const uint64_t recordBytes =
        kProgramHeaderBytes + static_cast<uint64_t>(paramsCount) * kValueBytes;
    // Programs the effect does not have are never selected.
    const int32_t programs = std::min(programsCount, effect->numPrograms);
    const auto current = static_cast<int32_t>(Dispatch(effect, effGetProgram, 0, 0, nullptr));
    for (int32_t program = 0; program < programs; ++program)
    {
        if (program == current)
            continue;
        const uint64_t offset = kBankHeaderBytes + static_cast<uint64_t>(program) * recordBytes;
        if (offset >= file.size())
            return false;
        Dispatch(effect, effSetProgram, 0, program, nullptr);
        if (!ApplyProgramRecord(effect, file, offset))
            return false;
    }
    if (current < 0)
        return true;
    Dispatch(effect, effSetProgram, 0, current, nullptr);
    const uint64_t offset = kBankHeaderBytes + static_cast<uint64_t>(current) * recordBytes;
    if (current >= programs || offset >= file.size())
        return true;
    return ApplyProgramRecord(effect, file, offset);
}

// A regular bank; the effect ends on the program it was on, with that program's unsaved name
// and values, which the record captured before any program change holds.
CBytes BuildBank(AEffect* effect)
{
    const CBytes captured = BuildProgramRecord(effect);
    const auto current = static_cast<int32_t>(Dispatch(effect, effGetProgram, 0, 0, nullptr));
    CBytes out;
    out.reserve(kBankHeaderBytes + captured.size() * static_cast<size_t>(effect->numPrograms));
    AppendHeader(out, effect, kMagicBank, effect->numPrograms);
    out.insert(out.end(), kBankReservedBytes, 0);
    for (int32_t program = 0; program < effect->numPrograms; ++program)
    {
        if (program == current)
        {
            out.insert(out.end(), captured.begin(), captured.end());
            continue;
        }
        Dispatch(effect, effSetProgram, 0, program, nullptr);
        const CBytes record = BuildProgramRecord(effect);
        out.insert(out.end(), record.begin(), record.end());
    }
    if (current >= 0)
        Dispatch(effect, effSetProgram, 0, current, nullptr);
    static_cast<void>(ApplyProgramRecord(effect, captured, 0));
    return out;
}

bool ReadWholeFile(const char* path, CBytes& bytes)
{
    std::FILE* file = nullptr;
    if (Win32Utf8::FileOpen(&file, path, "rb") != 0)
        return false;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(file, &std::fclose);
    struct stat status = {};
    if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    const auto size = static_cast<uint64_t>(status.st_size);
    if (size == 0 || size > kMaxFileBytes)
        return false;
    bytes.resize(static_cast<size_t>(size));
    return std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

bool WriteWholeFile(const std::string& path, const CBytes& bytes)
{
    std::FILE* file = nullptr;
    if (Win32Utf8::FileOpen(&file, path.c_str(), "wb") != 0)
        return false;
    bool isWritten = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    isWritten = std::fflush(file) == 0 && isWritten;
    return std::fclose(file) == 0 && isWritten;
}

// Written beside the target and renamed over it once complete. A target that exists and is no
// regular file (a device, a pipe) cannot be replaced and is written in place.
bool WriteReplacing(const char* path, const CBytes& bytes)
{
    const std::string target = System::ToSystemPath(path);
    struct stat status = {};
    const bool exists = stat(target.c_str(), &status) == 0;
    if (exists && !S_ISREG(status.st_mode))
        return WriteWholeFile(target, bytes);
    const std::string temporary = target + ".saving";
    if (!WriteWholeFile(temporary, bytes) ||
        (exists && chmod(temporary.c_str(), status.st_mode & 07777) != 0) ||
        std::rename(temporary.c_str(), target.c_str()) != 0)
    {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// Exactly ".fxb", in that case, at the end of the file name.
bool IsBankPath(const char* path)
{
    const char* const dot = std::strrchr(path, '.');
    return dot != nullptr && std::strchr(dot, '/') == nullptr &&
           std::strchr(dot, '\\') == nullptr && std::strcmp(dot, ".fxb") == 0;
}

Core::CCharString FindDefaultFolder()
{
    char* documents = nullptr;
    const int result = System::GetDocumentsFolderPath(&documents);
    const std::unique_ptr<char[]> owner(documents);
    if (result == System::kFolderResultOk)
        return Core::CCharString(documents);
    // The documents folder is missing and cannot be made: its parent, the home folder.
    const char* const home = std::getenv("HOME");
    return Core::CCharString(home != nullptr && home[0] == '/' ? home : "");
}

} // namespace

CVSTPresetFile::CVSTPresetFile(AEffect* effect) : effect(effect), defaultFolder(FindDefaultFolder())
{
}

CVSTPresetFile::~CVSTPresetFile() = default;

bool CVSTPresetFile::LoadFile(const char* path)
{
    CBytes bytes;
    if (path == nullptr || !ReadWholeFile(path, bytes))
        return false;
    const CFileView file(bytes);
    if (file.size() < kHeaderBytes || !IsMagic(file, 0, kMagicContainer))
        return false;
    if (ReadBigInt32(file, kVersionOffset) > kFormatVersion)
        return false;
    // The plug-in id is not compared: a file from another plug-in is applied as it is.
    if (IsMagic(file, kFxMagicOffset, kMagicProgram))
        return ApplyProgramRecord(effect, file, 0);
    if (IsMagic(file, kFxMagicOffset, kMagicOpaqueProgram))
        return ApplyOpaque(effect, file, false);
    if (IsMagic(file, kFxMagicOffset, kMagicOpaqueBank))
        return ApplyOpaque(effect, file, true);
    if (IsMagic(file, kFxMagicOffset, kMagicBank))
        return ApplyBank(effect, file);
    return false;
}

bool CVSTPresetFile::SaveFile(const char* path)
{
    if (path == nullptr)
        return false;
    const bool isBank = IsBankPath(path);
    CBytes bytes;
    if ((effect->flags & effFlagsProgramChunks) != 0)
    {
        if (!BuildOpaque(effect, isBank, bytes))
            return false;
    }
    else
    {
        bytes = isBank ? BuildBank(effect) : BuildProgramRecord(effect);
    }
    return WriteReplacing(path, bytes);
}

} // namespace Mirren::Audio::VSTHost
