// FXP and FXB files of hosted VST2 effects over the scripted test effect: the four kinds byte for
// byte against images built here, round trips, banks around the current program, refused and
// hostile files, and saves that fail without harming the file they would replace.
#include "Mirren/Audio/PluginHost/VSTHost/VSTPresetFile.h"

#include "tests/Mirren/Audio/PluginHost/VSTHost/TestEffectModule.h"
#include "tests/Mirren/System/FileTestSupport.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

using Mirren::Audio::VSTHost::Testing::CTestEffectModule;
using Mirren::Audio::VSTHost::Testing::STestEffectRecord;
using Mirren::System::Testing::CTempFolder;
using CBytes = std::vector<uint8_t>;

// The images carry this ID and the version below in their headers, and saved files are compared
// with them byte for byte, so both must equal what the scripted effect reports.
constexpr uint32_t kUniqueID = 0x54455354;
constexpr uint32_t kEffectVersion = 1207;
// Sets the record size the offsets below rely on: 56 bytes of header and name plus 4 for each
// value, so 68 bytes for three parameters.
constexpr int kParams = 3;
constexpr int kPrograms = 5;

// A file image written field by field, big-endian as the format stores it.
struct CImage
{
    // Shifts by 24, 16, 8 and 0 and keeps the low byte each time, so the high byte goes first
    // whatever the host's byte order: 1207 (0x04B7) becomes 00 00 04 B7.
    CImage& Int(uint32_t value)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<uint8_t>(value >> shift));
        return *this;
    }
    // Takes exactly four characters, which come out in reading order because Magic puts the first
    // one in the top byte.
    CImage& Text(const char* text) { return Int(static_cast<uint32_t>(Magic(text))); }
    // The bits are copied rather than converted, so the value in the image is exact: 0.875f
    // becomes 3F 60 00 00.
    CImage& Float(float value)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof(bits));
        return Int(bits);
    }
    // A fixed field of 28 bytes, padded with zeros: "Program 2" has 9 characters and gets 19
    // zeros. The name must not exceed 28 characters, since the padding count is unsigned.
    CImage& Name(const char* name)
    {
        const size_t length = std::strlen(name);
        bytes.insert(bytes.end(), name, name + length);
        bytes.insert(bytes.end(), 28 - length, 0);
        return *this;
    }
    CImage& Zeros(size_t count)
    {
        bytes.insert(bytes.end(), count, 0);
        return *this;
    }
    // The range must not lie in this image's own bytes, because the insertion may reallocate them.
    CImage& Raw(const uint8_t* data, size_t count)
    {
        bytes.insert(bytes.end(), data, data + count);
        return *this;
    }
    // Seven fields of four bytes, 28 in all: container magic at 0, a zero at 4, kind at 8, format
    // version at 12, effect ID at 16, effect version at 20 and count at 24. The tests that damage
    // a file use these offsets. The zero at 4 is part of the byte comparison, so a saved file must
    // hold it too.
    CImage& Header(const char* fxMagic, uint32_t count, uint32_t version = 1)
    {
        return Text("CcnK").Int(0).Text(fxMagic).Int(version).Int(kUniqueID).Int(kEffectVersion)
            .Int(count);
    }
    // Each character passes through uint8_t first, so one above 0x7F cannot spread its sign into
    // the higher bytes.
    static uint32_t Magic(const char* text)
    {
        return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) |
               (uint32_t(uint8_t(text[2])) << 8) | uint32_t(uint8_t(text[3]));
    }
    CBytes bytes;
};

// Different for each program and parameter used here, so a value in the wrong place shows: program
// 2, parameter 1 gives about 0.22. It is never 0, which sets it apart from a cleared record.
// Images and effect both take their values from here, so they can be compared exactly.
float ValueOf(int program, int param)
{
    return 0.1f * static_cast<float>(program) + 0.01f * static_cast<float>(param + 1);
}

// The count in the header and the number of values written both follow params, so a record wider
// than the effect is still consistent in itself. With three parameters it has 28 + 28 + 12 = 68
// bytes.
CImage ProgramRecord(int program, int params = kParams)
{
    CImage image;
    image.Header("FxCk", static_cast<uint32_t>(params))
        .Name(("Program " + std::to_string(program)).c_str());
    for (int param = 0; param < params; ++param)
        image.Float(ValueOf(program, param));
    return image;
}

// Whole program images, each with its own header, follow the bank's header and 128 zero bytes.
// Record n therefore starts at 156 + 68 * n, and the bank has 156 + 5 * 68 = 496 bytes.
CImage Bank()
{
    CImage image;
    image.Header("FxBk", kPrograms).Zeros(128);
    for (int program = 0; program < kPrograms; ++program)
    {
        const CBytes record = ProgramRecord(program).bytes;
        image.Raw(record.data(), record.size());
    }
    return image;
}

// Every program named and valued as the images above expect.
void FillPrograms(STestEffectRecord& record)
{
    for (int program = 0; program < kPrograms; ++program)
    {
        std::snprintf(record.programNames[program], 32, "Program %d", program);
        for (int param = 0; param < kParams; ++param)
            record.programValues[program][param] = ValueOf(program, param);
    }
}

// Run between building a file and loading it, so that what the tests then find must have come from
// the file. The current program and the call counters stay as they are.
void ClearPrograms(STestEffectRecord& record)
{
    std::memset(record.programNames, 0, sizeof(record.programNames));
    std::memset(record.programValues, 0, sizeof(record.programValues));
}

// Entry 0 is the bank's chunk (B0 to BF) and entry 1 the program's (A0 to AF); with no byte in
// common, a mix-up of the two shows at the first byte.
void FillChunks(STestEffectRecord& record)
{
    for (int index = 0; index < 16; ++index)
    {
        record.chunks[0][index] = static_cast<uint8_t>(0xB0 + index);
        record.chunks[1][index] = static_cast<uint8_t>(0xA0 + index);
    }
}

// A file that cannot be opened gives an empty vector, which lets a test check that a refused save
// left no content behind.
CBytes ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return CBytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The stream is a temporary, so it is flushed and closed when the statement ends and the file is
// complete before a test loads it. Earlier content under the same name is truncated away.
void WriteFile(const std::string& path, const CBytes& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Programs 0, 1, 2 and 4 selected in order, then program 3, the current one, last.
void ExpectProgramsAroundTheThird(const STestEffectRecord& record)
{
    const int32_t kOrder[] = {0, 1, 2, 4, 3};
    // The log is read only when all five selections were made; otherwise the helper returns here.
    ASSERT_EQ(record.programSetCount, 5);
    for (int step = 0; step < 5; ++step)
        EXPECT_EQ(record.programSetLog[step], kOrder[step]) << step;
}

class VSTPresetFileTest : public ::testing::Test
{
protected:
    // May be called several times in one test, each time replacing the adapter. The flags go into
    // the script before the module is loaded. The record is filled after that, and the selection
    // counter is reset last, so that a test counts only the selections its own save or load makes.
    void Load(int32_t flags = 0)
    {
        module.record->script.flags = flags;
        adapter = module.Load();
        ASSERT_NE(adapter, nullptr);
        STestEffectRecord& record = *module.record;
        FillPrograms(record);
        FillChunks(record);
        record.programSetCount = 0;
    }
    // Needs a successful Load before it. The reference belongs to the current adapter and does not
    // outlive the next Load, so the tests ask for it anew at each use.
    Mirren::Audio::VSTHost::CVSTPresetFile& File() { return adapter->GetPresetFile(); }

    // Members are destroyed in reverse order, so the adapter goes before the module that produced
    // it.
    CTestEffectModule module;
    std::unique_ptr<Mirren::Audio::VSTHost::CVSTPluginAdapter> adapter;
    CTempFolder folder;
};

TEST_F(VSTPresetFileTest, TheFourKindsAreWrittenByteForByte)
{
    // Needed before the first Load, because the table below copies the chunk bytes into its
    // expected images as it is built.
    FillChunks(*module.record);
    const uint8_t* const programChunk = module.record->chunks[1];
    const uint8_t* const bankChunk = module.record->chunks[0];
    // The flags decide between single values and a chunk, the extension between program and bank.
    // The expected sizes are 68, 496, 28 + 28 + 4 + 16 = 76 and 28 + 128 + 4 + 16 = 176 bytes. The
    // chunk cases save over the files of the first two.
    const struct
    {
        const char* file;
        int32_t flags;
        CBytes expected;
    } kCases[] = {
        {"one.fxp", 0, ProgramRecord(2).bytes},
        {"all.fxb", 0, Bank().bytes},
        {"one.fxp", effFlagsProgramChunks,
         CImage().Header("FPCh", kParams).Name("Program 2").Int(16).Raw(programChunk, 16).bytes},
        {"all.fxb", effFlagsProgramChunks,
         CImage().Header("FBCh", kPrograms).Zeros(128).Int(16).Raw(bankChunk, 16).bytes},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::string(c.file) + (c.flags != 0 ? " chunks" : ""));
        Load(c.flags);
        // Neither the first nor the last program, so a program file made from a fixed index would
        // not match.
        module.record->currentProgram = 2;
        ASSERT_TRUE(File().SaveFile((folder / c.file).c_str()));
        EXPECT_EQ(ReadFile(folder / c.file), c.expected);
        // Saving a bank selects other programs on the way, and this shows that the selection is
        // put back.
        EXPECT_EQ(module.record->currentProgram, 2);
    }
}

TEST_F(VSTPresetFileTest, RegularProgramsAndBanksRoundTrip)
{
    for (const char* name : {"one.fxp", "all.fxb"})
    {
        SCOPED_TRACE(name);
        Load();
        module.record->currentProgram = 1;
        ASSERT_TRUE(File().SaveFile((folder / name).c_str()));
        ClearPrograms(*module.record);
        ASSERT_TRUE(File().LoadFile((folder / name).c_str()));
        // A bank is checked from 0 to 4, a program file only at index 1, the current program: its
        // loop runs from 1 to below 2.
        const int programs = std::string(name) == "all.fxb" ? kPrograms : 2;
        for (int program = std::string(name) == "all.fxb" ? 0 : 1; program < programs; ++program)
        {
            EXPECT_STREQ(module.record->programNames[program],
                         ("Program " + std::to_string(program)).c_str());
            for (int param = 0; param < kParams; ++param)
                EXPECT_EQ(module.record->programValues[program][param], ValueOf(program, param));
        }
        EXPECT_EQ(module.record->currentProgram, 1);
    }
}

TEST_F(VSTPresetFileTest, ChunksRoundTripWithTheirIndex)
{
    const struct
    {
        const char* file;
        int32_t index;
        uint8_t first;
    } kCases[] = {{"one.fxp", 1, 0xA0}, {"all.fxb", 0, 0xB0}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.file);
        Load(effFlagsProgramChunks);
        ASSERT_TRUE(File().SaveFile((folder / c.file).c_str()));
        ASSERT_TRUE(File().LoadFile((folder / c.file).c_str()));
        // Index 1 marks a program's chunk and 0 a bank's. Index and first byte both differ between
        // the two cases, so the second cannot pass on what the first left in the record.
        EXPECT_EQ(module.record->setChunkIndex, c.index);
        EXPECT_EQ(module.record->setChunkSize, 16);
        EXPECT_EQ(module.record->setChunkBytes[0], c.first);
        EXPECT_EQ(module.record->setChunkBytes[15], c.first + 15);
    }
}

TEST_F(VSTPresetFileTest, OnlyTheExactBankExtensionWritesABank)
{
    Load();
    // The comparison is case-sensitive and looks at the end of the name: "b.FXB" and "c.fxb.fxp"
    // give programs, as does a name with no extension.
    const struct
    {
        const char* file;
        const char* magic;
    } kCases[] = {{"a.fxb", "FxBk"}, {"b.FXB", "FxCk"}, {"c.fxb.fxp", "FxCk"}, {"d", "FxCk"}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(File().SaveFile((folder / c.file).c_str()));
        const CBytes bytes = ReadFile(folder / c.file);
        ASSERT_GE(bytes.size(), 12u);
        // The kind is the third field, bytes 8 to 11, after the container magic and the zero.
        EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 12), c.magic);
    }
}

TEST_F(VSTPresetFileTest, MagicValuesAreAlsoReadInReversedByteOrder)
{
    Load();
    CImage image = ProgramRecord(4);
    // Only the two magic values are turned round, "CcnK" into "KncC" and "FxCk" into "kCxF";
    // counts, name and values stay big-endian and must still be read that way.
    std::reverse(image.bytes.begin(), image.bytes.begin() + 4);
    std::reverse(image.bytes.begin() + 8, image.bytes.begin() + 12);
    WriteFile(folder / "reversed.fxp", image.bytes);
    ClearPrograms(*module.record);
    ASSERT_TRUE(File().LoadFile((folder / "reversed.fxp").c_str()));
    // The file was built from program 4 but lands in program 0, the selected one: a program file
    // does not say where it belongs.
    EXPECT_STREQ(module.record->programNames[0], "Program 4");
    EXPECT_EQ(module.record->programValues[0][2], ValueOf(4, 2));
}

// Every file here lies about a count, a size or an offset, or is cut short: it is refused
// before anything reaches the effect (run under ASan, nothing is read outside the file).
TEST_F(VSTPresetFileTest, LyingAndTruncatedFilesAreRefusedUntouched)
{
    const CBytes program = ProgramRecord(1).bytes;
    const CBytes bank = Bank().bytes;
    // Works on its own copy, so program and bank stay whole for the other cases. The comma
    // expression shortens that copy and then returns it.
    const auto cut = [](CBytes bytes, size_t size) { return bytes.resize(size), bytes; };
    // The announced size and the bytes really present are separate arguments, so they can
    // disagree. Without data the program form has 60 bytes and the bank form 160, which is why
    // cutting at 59 and 159 removes just the last byte of the size.
    const auto opaque = [](const char* magic, int32_t size, size_t data)
    {
        CImage image;
        image.Header(magic, kParams);
        if (std::string(magic) == "FPCh")
            image.Name("x");
        else
            image.Zeros(128);
        return image.Int(static_cast<uint32_t>(size)).Zeros(data).bytes;
    };
    const auto withBankParams = [&](uint32_t count)
    {
        CBytes bytes = bank;
        CImage field;
        field.Int(count);
        // Byte 180 is the count in the first record's header: the record starts at 156 and its
        // count lies 24 bytes in. The bank around it stays intact.
        std::copy(field.bytes.begin(), field.bytes.end(), bytes.begin() + 180);
        return bytes;
    };
    // Several cases sit on an edge. A count of 0x7FFFFFFF times 4 bytes would wrap to -4 in 32
    // bits, and a size of 0x7FFFFFF0 plus the 60 bytes before the data exceeds the signed 32-bit
    // range. Cutting at 67 takes one byte from the last value, and cutting the bank at 170 leaves
    // 14 bytes of its first record.
    const struct
    {
        const char* what;
        CBytes bytes;
    } kCases[] = {
        {"empty", {}},
        {"shorter than the header", cut(program, 27)},
        {"not a container", CImage().Text("RIFF").Zeros(60).bytes},
        {"unknown kind", CImage().Header("FxZZ", 0).Zeros(40).bytes},
        {"bank of format version 2", CImage().Header("FxBk", kPrograms, 2).Zeros(128).bytes},
        {"program shorter than its header", cut(program, 40)},
        {"program cut in its values", cut(program, program.size() - 1)},
        {"program of negative count", CImage().Header("FxCk", 0xFFFFFFFF).Name("x").bytes},
        {"program of huge count", CImage().Header("FxCk", 0x7FFFFFFF).Name("x").Int(0).bytes},
        {"opaque program shorter than its header", cut(opaque("FPCh", 0, 0), 59)},
        {"opaque program chunk past the data", opaque("FPCh", 20, 16)},
        {"opaque program of negative size", opaque("FPCh", -4, 16)},
        {"opaque program size overflowing 32 bits", opaque("FPCh", 0x7FFFFFF0, 16)},
        {"opaque bank shorter than its header", cut(opaque("FBCh", 0, 0), 159)},
        {"opaque bank of negative size", opaque("FBCh", -1, 8)},
        {"opaque bank chunk past the data", opaque("FBCh", 9, 8)},
        {"bank shorter than its header", cut(bank, 155)},
        {"bank of negative count", CImage().Header("FxBk", 0x80000000).Zeros(128).bytes},
        {"bank without its first record", cut(bank, 170)},
        {"bank whose first record has a negative count", withBankParams(0xFFFFFFFF)},
    };
    // Loaded once for all cases: the counters checked below are never reset in between, so a call
    // made in one case would show in the later ones as well.
    Load();
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        WriteFile(folder / "hostile.fxp", c.bytes);
        EXPECT_FALSE(File().LoadFile((folder / "hostile.fxp").c_str()));
        EXPECT_EQ(module.record->setChunkCalls, 0);
        EXPECT_EQ(module.record->programNameSetCount, 0);
        EXPECT_EQ(module.record->programSetCount, 0);
        EXPECT_EQ(module.record->programValues[0][0], ValueOf(0, 0));
    }
    EXPECT_FALSE(File().LoadFile((folder / "missing.fxp").c_str()));
    // A folder can be opened for reading on Linux but not read, so it takes another path to
    // failure than the missing file.
    EXPECT_FALSE(File().LoadFile(folder.Path().c_str()));
}

TEST_F(VSTPresetFileTest, ABankIsLoadedAroundTheCurrentProgram)
{
    Load();
    WriteFile(folder / "all.fxb", Bank().bytes);
    ClearPrograms(*module.record);
    // A program in the middle, so that the walk has to leave it out at its turn and come back to
    // it at the end.
    module.record->currentProgram = 3;
    ASSERT_TRUE(File().LoadFile((folder / "all.fxb").c_str()));
    ExpectProgramsAroundTheThird(*module.record);
    EXPECT_EQ(module.record->currentProgram, 3);
    EXPECT_EQ(module.record->programValues[3][1], ValueOf(3, 1));
    EXPECT_STREQ(module.record->programNames[4], "Program 4");
}

TEST_F(VSTPresetFileTest, ABankRefusedPartWayKeepsTheProgramsBeforeTheFault)
{
    Load();
    CBytes bytes = Bank().bytes;
    // The third record (program 2) loses its magic value.
    bytes[156 + 2 * (56 + 4 * kParams) + 8] = 'X';
    WriteFile(folder / "all.fxb", bytes);
    ClearPrograms(*module.record);
    EXPECT_FALSE(File().LoadFile((folder / "all.fxb").c_str()));
    // Program 1 keeps what it was given before the load failed, while program 2 is still at the 0
    // that clearing left. The load reports failure but does not roll back.
    EXPECT_EQ(module.record->programValues[1][0], ValueOf(1, 0));
    EXPECT_EQ(module.record->programValues[2][0], 0.0f);
}

TEST_F(VSTPresetFileTest, ValuesBeyondTheEffectsParametersAreSkipped)
{
    Load();
    // Six values for an effect with three parameters; the file itself is consistent, so it is
    // accepted and not refused.
    WriteFile(folder / "wide.fxp", ProgramRecord(3, kParams + 3).bytes);
    ClearPrograms(*module.record);
    ASSERT_TRUE(File().LoadFile((folder / "wide.fxp").c_str()));
    EXPECT_EQ(module.record->programValues[0][kParams - 1], ValueOf(3, kParams - 1));
    // The first slot past the effect's parameters: a fourth value passed on would have replaced
    // the 0.
    EXPECT_EQ(module.record->programValues[0][kParams], 0.0f);
}

TEST_F(VSTPresetFileTest, ABankSaveEndsOnTheCurrentProgramWithItsUnsavedValues)
{
    Load();
    module.record->currentProgram = 3;
    // Differs from the usual value of about 0.31 and is exact in a float, so it can be compared
    // with ==. It must survive the selection of the other programs and the return to this one.
    module.record->programValues[3][0] = 0.875f;
    ASSERT_TRUE(File().SaveFile((folder / "all.fxb").c_str()));
    ExpectProgramsAroundTheThird(*module.record);
    EXPECT_EQ(module.record->currentProgram, 3);
    EXPECT_EQ(module.record->programValues[3][0], 0.875f);
    // The bank holds the unsaved value in program 3's record.
    CImage expected;
    expected.Float(0.875f);
    const CBytes bytes = ReadFile(folder / "all.fxb");
    // 156 + 3 * 68 = 360 is where program 3's record starts, and its values begin 56 bytes later,
    // at 416.
    const size_t offset = 156 + 3 * (56 + 4 * kParams) + 56;
    ASSERT_GE(bytes.size(), offset + 4);
    EXPECT_TRUE(std::equal(expected.bytes.begin(), expected.bytes.end(), bytes.begin() + offset));
}

TEST_F(VSTPresetFileTest, ChunksTheEffectCannotGiveAreNotSaved)
{
    // A null pointer with a plausible size, an empty answer, a negative one, and 2 to the power of
    // 32, which does not fit the file's four-byte size and would be cut to 0 there.
    const struct
    {
        intptr_t size;
        bool isNull;
    } kCases[] = {{16, true}, {0, false}, {-5, false}, {intptr_t{1} << 32, false}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.size);
        Load(effFlagsProgramChunks);
        module.record->script.chunkAnswerSize = c.size;
        module.record->script.chunkPointerIsNull = c.isNull;
        EXPECT_FALSE(File().SaveFile((folder / "chunk.fxp").c_str()));
        // Holds both when no file exists and when it is empty, since ReadFile gives no bytes in
        // either case.
        EXPECT_TRUE(ReadFile(folder / "chunk.fxp").empty());
    }
}

TEST_F(VSTPresetFileTest, AFailedSaveLeavesTheOldFileAsItWas)
{
    Load();
    // Writing to this Linux device fails as on a full disk.
    EXPECT_FALSE(File().SaveFile("/dev/full"));
    const std::string path = folder / "kept.fxb";
    ASSERT_TRUE(File().SaveFile((folder / "small.fxp").c_str()));
    const CBytes old = ReadFile(folder / "small.fxp");
    // The old content is a 68-byte program, under the 100-byte limit set below, while the new bank
    // needs 496. What matters is only that these bytes are still there afterwards.
    WriteFile(path, old);
    // The disk fills up after 100 bytes: the bank (far longer) cannot be written.
    struct rlimit saved = {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Passing the file size limit raises SIGXFSZ, which ends the process by default. Ignored, it
    // leaves the write to fail with an error that the save can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered, so the process may raise it again without privileges.
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept until limit and handler are restored: both apply to the whole process,
    // and a failing expectation may itself write to a file.
    const bool isSaved = File().SaveFile(path.c_str());
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(isSaved);
    EXPECT_EQ(ReadFile(path), old);
    // The file under this temporary name must not remain after a failed save.
    EXPECT_FALSE(std::filesystem::exists(path + ".saving"));
}

TEST_F(VSTPresetFileTest, TheDefaultFolderIsTheUsersDocuments)
{
    Mirren::System::Testing::CScopedEnvironment environment;
    // Set before the effect is loaded, so the result does not depend on whether the folder is
    // looked up at load or on request.
    environment.Set("XDG_DOCUMENTS_DIR", folder.Path().c_str());
    Load();
    EXPECT_STREQ(File().GetDefaultFolder(), folder.Path().c_str());
    EXPECT_STREQ(File().GetFileTypes(), "*.fxp;*.fxb");
    // The loader must be the preset file object itself and not a second one. The cast makes both
    // sides pointers to the same base, whose address may differ from the object's own.
    EXPECT_EQ(adapter->GetPresetFileLoader(), static_cast<Mirren::DataModel::IFileLoader*>(&File()));
}

} // namespace
