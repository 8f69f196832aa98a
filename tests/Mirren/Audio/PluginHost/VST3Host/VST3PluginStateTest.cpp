// A hosted VST3 plug-in's state and preset files: the entries written per kind of plug-in, round
// trips into a second instance, the reading rules of complete and incremental streams, the holder
// of a missing plug-in's entries, and ".vstpreset" files with their default folder and safe save.
#include "Mirren/Audio/PluginHost/VST3Host/VST3PluginAdapter.h"

#include "Mirren/Audio/PluginHost/VST3Host/VST3AudioProcessor.h"
#include "Mirren/Audio/PluginHost/VST3Host/VST3FileWriteStream.h"
#include "Mirren/Audio/PluginHost/VST3Host/VST3StateData.h"
#include "Mirren/Serialization/IncrementalMemDataObject.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "tests/Mirren/Audio/PluginHost/VST3Host/TestBundle/RecordedBundle.h"

#include <gtest/gtest.h>

#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace Mirren::Audio::VST3Host::StateTests
{

using namespace Testing;
using Serialization::CIncrementalMemDataObject;
using Serialization::CMemDataObject;

// A folder of its own under the system's temporary folder, removed with everything in it.
class CTemporaryFolder
{
public:
    // The six X's are replaced in place, so the pattern has to be a writable string of its own.
    CTemporaryFolder()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vst3-state-XXXXXX").string();
        // An empty path is the only sign of a failed creation; each test asserts that it is not
        // empty before building file names on it.
        path = mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    }
    ~CTemporaryFolder()
    {
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor.
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
    std::string path;
};

// A file that cannot be opened reads as an empty string, the same as an empty file. Binary mode
// keeps the bytes as they are, which the preset checks rely on.
std::string ReadWholeFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A disk that is full beyond limit bytes per file, for the calling process while it lives; writes
// past it fail with EFBIG instead of a signal.
class CFileSizeLimit
{
public:
    // The signal is ignored before the limit is lowered, because its default action ends the
    // process at the first write past the limit.
    explicit CFileSizeLimit(rlim_t limit) : oldHandler(std::signal(SIGXFSZ, SIG_IGN))
    {
        struct rlimit small = {};
        // On failure isSet stays false and the destructor leaves the limit alone; a test asserts
        // isSet before it trusts the full disk.
        if (getrlimit(RLIMIT_FSIZE, &saved) != 0)
            return;
        small = saved;
        // Only the soft limit is lowered. The hard limit stays as it was, so an unprivileged
        // process can raise the soft one again in the destructor.
        small.rlim_cur = limit;
        isSet = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    // A copy would restore the limit and the handler a second time, possibly in the middle of the
    // original's life.
    CFileSizeLimit(const CFileSizeLimit&) = delete;
    CFileSizeLimit& operator=(const CFileSizeLimit&) = delete;
    ~CFileSizeLimit()
    {
        // Undone in reverse order: the limit goes first, so no write meets the small limit with
        // the old signal handler back in place.
        if (isSet)
            setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
    }
    bool isSet = false;

private:
    struct rlimit saved = {};
    void (*oldHandler)(int);
};

// The gain a loaded plug-in processes with, measured on a ramp.
float MeasureGain(CVST3PluginAdapter& adapter)
{
    return ProcessRamp(adapter, 2, 64)[0];
}

// Serialize writes "version" and "bypassed" for each kind of plug-in here, while the two chunks
// depend on what the plug-in offers. The plain bundle shows that a missing controller chunk is no
// failure; the stateless class shows that a missing component chunk is.
TEST(VST3PluginStateTest, EntriesWrittenPerKindOfPlugin)
{
    const struct
    {
        std::string bundle;
        int classIndex;
        bool hasChunk;
        bool hasControllerChunk;
        bool result;
    } kCases[] = {
        {kMainBundle, kSingle, true, true, true},
        {kMainBundle, kSplit, true, true, true},
        {kPlainBundle, 0, true, false, true},
        // The component's getState fails: only the controller's entry besides the first two.
        {kMainBundle, kStateless, false, true, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.classIndex);
        const auto adapter = LoadVST3Plugin(BundlePath(c.bundle).c_str(), ClassId(c.classIndex));
        ASSERT_NE(adapter, nullptr);
        CMemDataObject state;
        // A false result does not mean an empty state: for the stateless class the checks below
        // still find the version, the bypass flag and the controller's chunk.
        EXPECT_EQ(adapter->Serialize(state), c.result);
        int32_t version = 0;
        EXPECT_TRUE(state.ReadInt32("version", version));
        EXPECT_EQ(version, 1);
        EXPECT_TRUE(state.HasEntry("bypassed"));
        EXPECT_EQ(state.HasEntry("chunk"), c.hasChunk);
        EXPECT_EQ(state.HasEntry("controllerChunk"), c.hasControllerChunk);
    }
}

// Three things travel separately: the component's gain in "chunk", the controller's own value in
// "controllerChunk" and the adapter's bypass in "bypassed". Each is set to something other than a
// fresh instance has, so that each restoration shows.
TEST(VST3PluginStateTest, RoundTripRestoresComponentAndControllerInASecondInstance)
{
    const std::string path = BundlePath(kMainBundle);
    const auto source = LoadVST3Plugin(path.c_str(), ClassId(kSplit));
    ASSERT_NE(source, nullptr);
    // The component takes the gain from the processed parameter; the controller keeps a value.
    source->GetAudioProcessor()->SetInputParamValue(0, 0.25);
    // More than a check: processing is what hands the 0.25 to the component, so it has to run
    // before Serialize for the chunk to hold it.
    EXPECT_FLOAT_EQ(MeasureGain(*source), 0.25f);
    source->GetController()->setParamNormalized(kBypassParamId, 1.0);
    // The adapter's bypass is set apart from the controller's bypass parameter above; the two are
    // stored in different entries.
    source->GetAudioProcessor()->SetBypass(true);
    CMemDataObject state;
    ASSERT_TRUE(source->Serialize(state));

    CRecordedBundle bundle(kMainBundle);
    const auto target = LoadVST3Plugin(path.c_str(), ClassId(kSplit));
    ASSERT_NE(target, nullptr);
    // A fresh instance has a gain of 0.5, so the 0.25 measured at the end can only come from the
    // state.
    EXPECT_FLOAT_EQ(MeasureGain(*target), 0.5f);
    // Drops the calls recorded while the target was loaded and measured, so the counts below
    // belong to DeSerialize alone.
    bundle.Clear();
    ASSERT_TRUE(target->DeSerialize(state));
    EXPECT_EQ(bundle.Count("Split.setState"), 1);
    // The component's chunk is used twice: it restores the component and is then shown to the
    // controller, which gets its own chunk through setState besides.
    EXPECT_EQ(bundle.Count("Split Controller.setComponentState"), 1);
    EXPECT_EQ(bundle.Count("Split Controller.setState"), 1);
    EXPECT_TRUE(target->GetAudioProcessor()->IsBypassed());
    EXPECT_DOUBLE_EQ(target->GetController()->getParamNormalized(kBypassParamId), 1.0);
    // The restored bypass is lifted first, so that the gain measured is the component's.
    target->GetAudioProcessor()->SetBypass(false);
    EXPECT_FLOAT_EQ(MeasureGain(*target), 0.25f);
}

TEST(VST3PluginStateTest, ReadingRulesOfCompleteAndIncrementalStreams)
{
    CRecordedBundle bundle(kMainBundle);
    const auto adapter = LoadVST3Plugin(bundle.path.c_str(), ClassId(kSplit));
    ASSERT_NE(adapter, nullptr);
    CMemDataObject written;
    ASSERT_TRUE(adapter->Serialize(written));
    void* chunk = nullptr;
    uint64_t chunkSize = 0;
    // ReadBytes hands over a new array that the caller has to free. The owner below does that at
    // the end of the test, while the raw pointer is still used to write the next stream.
    ASSERT_TRUE(written.ReadBytes("chunk", chunk, chunkSize));
    const std::unique_ptr<uint8_t[]> owner(static_cast<uint8_t*>(chunk));

    // Any version is read.
    CMemDataObject seventh;
    ASSERT_TRUE(seventh.WriteInt32("version", 7));
    ASSERT_TRUE(seventh.WriteBool("bypassed", false));
    // No "controllerChunk" is written, and the stream is still accepted: "chunk" is the plug-in
    // entry a complete stream must have.
    ASSERT_TRUE(seventh.WriteBytes("chunk", chunk, chunkSize));
    bundle.Clear();
    EXPECT_TRUE(adapter->DeSerialize(seventh));
    EXPECT_EQ(bundle.Count("Split.setState"), 1);

    // The same lone "bypassed" entry is read both ways. In an incremental stream a missing chunk
    // means it did not change, so reading succeeds; in a complete stream it means the state is
    // lacking, so reading fails.
    const struct
    {
        bool isIncremental;
        bool result;
    } kCases[] = {{true, true}, {false, false}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.isIncremental);
        CIncrementalMemDataObject change(nullptr, c.isIncremental, nullptr);
        ASSERT_TRUE(change.WriteBool("bypassed", true));
        bundle.Clear();
        EXPECT_EQ(adapter->DeSerialize(change), c.result);
        // Without "chunk" the component is left alone.
        EXPECT_EQ(bundle.Count("Split.setState"), 0);
        // The bypass is applied even when the result is false, so a failed read may still have
        // changed the adapter.
        EXPECT_TRUE(adapter->GetAudioProcessor()->IsBypassed());
        // Reset, so that the next case has to set the bypass itself to pass.
        adapter->GetAudioProcessor()->SetBypass(false);
    }
}

// The holder keeps a plug-in's entries without a plug-in to give them to. An incremental stream
// adds to what it holds, while a complete one replaces it, even when reading that stream reports
// failure.
TEST(VST3PluginStateTest, StateDataDropsPluginEntriesAFullStreamLacks)
{
    const auto adapter = LoadVST3Plugin(BundlePath(kMainBundle).c_str(), ClassId(kSplit));
    ASSERT_NE(adapter, nullptr);
    CMemDataObject full;
    ASSERT_TRUE(adapter->Serialize(full));
    CVST3StateData data;
    ASSERT_TRUE(data.DeSerialize(full));
    EXPECT_TRUE(data.GetRecord().HasEntry("chunk"));
    EXPECT_TRUE(data.GetRecord().HasEntry("controllerChunk"));

    // A copy holds the same entries, and survives the original's change.
    const CVST3StateData copy(data);
    CIncrementalMemDataObject change(nullptr, true, nullptr);
    ASSERT_TRUE(change.WriteBool("bypassed", true));
    EXPECT_TRUE(data.DeSerialize(change));
    EXPECT_TRUE(data.GetRecord().HasEntry("chunk"));

    CMemDataObject reduced;
    ASSERT_TRUE(reduced.WriteInt32("version", 1));
    ASSERT_TRUE(reduced.WriteBool("bypassed", false));
    // The false result reports the missing chunk, yet the old entries are gone afterwards: keeping
    // them would mix two states.
    EXPECT_FALSE(data.DeSerialize(reduced));
    EXPECT_FALSE(data.GetRecord().HasEntry("chunk"));
    EXPECT_FALSE(data.GetRecord().HasEntry("controllerChunk"));
    EXPECT_TRUE(copy.GetRecord().HasEntry("chunk"));

    // What the holder writes restores a plug-in as the plug-in's own state does.
    CMemDataObject rewritten;
    ASSERT_TRUE(copy.Serialize(rewritten));
    EXPECT_TRUE(adapter->DeSerialize(rewritten));
}

// The gain of 0.75 differs from the default 0.5, so a loaded preset and an untouched plug-in can
// be told apart by measuring.
TEST(VST3PluginStateTest, PresetFilesRoundTripAndRefuseAnotherClass)
{
    CTemporaryFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string path = BundlePath(kMainBundle);
    const std::string file = folder.path + "/split.vstpreset";
    const auto source = LoadVST3Plugin(path.c_str(), ClassId(kSplit));
    ASSERT_NE(source, nullptr);
    source->GetAudioProcessor()->SetInputParamValue(0, 0.75);
    EXPECT_FLOAT_EQ(MeasureGain(*source), 0.75f);
    EXPECT_STREQ(source->GetPresetFile().GetFileTypes(), "*.vstpreset");
    ASSERT_TRUE(source->GetPresetFileSaver()->Save(file.c_str()));
    // The file starts with the four characters of the VST3 preset format's header.
    EXPECT_EQ(ReadWholeFile(file).substr(0, 4), "VST3");

    const auto target = LoadVST3Plugin(path.c_str(), ClassId(kSplit));
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(target->GetPresetFileLoader()->Load(file.c_str()));
    EXPECT_FLOAT_EQ(MeasureGain(*target), 0.75f);

    // Another class of the same bundle, so the class ID is what sets it apart from the one that
    // wrote the file.
    const auto other = LoadVST3Plugin(path.c_str(), ClassId(kCategory));
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->GetPresetFileLoader()->Load(file.c_str()));
    // The refused file left the plug-in as it was: still the default 0.5, not the 0.75 in the
    // file.
    EXPECT_FLOAT_EQ(MeasureGain(*other), 0.5f);
    EXPECT_FALSE(target->GetPresetFileLoader()->Load((folder.path + "/missing").c_str()));
}

TEST(VST3PluginStateTest, AFailedSaveLeavesTheOldFile)
{
    CTemporaryFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string file = folder.path + "/kept.vstpreset";
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the save starts.
    std::ofstream(file, std::ios::binary) << "old preset";
    // This class cannot give its component state, which makes the save fail for a reason other
    // than the disk.
    const auto stateless = LoadVST3Plugin(BundlePath(kMainBundle).c_str(), ClassId(kStateless));
    ASSERT_NE(stateless, nullptr);
    EXPECT_FALSE(stateless->GetPresetFile().SaveFile(file.c_str()));
    EXPECT_EQ(ReadWholeFile(file), "old preset");
    // Counting the folder's entries finds a leftover temporary file under any name.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path),
                            std::filesystem::directory_iterator()),
              1);
}

// The disk fills up before the preset is complete, at its very last byte, half-way or at once:
// the save fails however late the failure shows, the old file stays and no temporary is left.
TEST(VST3PluginStateTest, ASaveThatRunsOutOfSpaceFailsAndLeavesTheOldFile)
{
    CTemporaryFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const auto split = LoadVST3Plugin(BundlePath(kMainBundle).c_str(), ClassId(kSplit));
    ASSERT_NE(split, nullptr);
    const std::string complete = folder.path + "/complete.vstpreset";
    ASSERT_TRUE(split->GetPresetFile().SaveFile(complete.c_str()));
    // A first save without a limit gives the exact size, from which the limits are derived.
    const rlim_t size = ReadWholeFile(complete).size();
    // Keeps the three limits apart: a size of 3 gives 2, 1 and 0, but a size of 2 would give 1
    // twice.
    ASSERT_GT(size, 2u);

    const std::string file = folder.path + "/kept.vstpreset";
    for (const rlim_t limit : {size - 1, size / 2, rlim_t{0}})
    {
        SCOPED_TRACE(limit);
        // Written afresh in each round and outside the limit, which would otherwise cut this file
        // too.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << "old preset";
        bool isSaved = true;
        {
            // The limit holds for the whole process, so the block ends it before the results are
            // checked and reported.
            const CFileSizeLimit full(limit);
            ASSERT_TRUE(full.isSet);
            isSaved = split->GetPresetFile().SaveFile(file.c_str());
        }
        EXPECT_FALSE(isSaved);
        EXPECT_EQ(ReadWholeFile(file), "old preset");
        EXPECT_FALSE(std::filesystem::exists(file + ".saving"));
    }
}

// The stream writes in full, seeks back over what it wrote and reports the end position; when
// the disk is full a write reports the part it wrote, and Close reports the failure again to a
// writer that ignored the answer.
TEST(VST3PluginStateTest, FileWriteStreamReportsEveryFailureAtClose)
{
    CTemporaryFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string file = folder.path + "/stream";
    CVST3FileWriteStream* const stream = CVST3FileWriteStream::Create(file.c_str());
    ASSERT_NE(stream, nullptr);
    char text[] = "0123456789";
    // Starts at a value no write reports, so a count left unset would show.
    Steinberg::int32 written = -1;
    EXPECT_EQ(stream->write(text, 10, &written), Steinberg::kResultOk);
    EXPECT_EQ(written, 10);
    Steinberg::int64 position = -1;
    EXPECT_EQ(stream->seek(2, Steinberg::IBStream::kIBSeekSet, &position), Steinberg::kResultOk);
    EXPECT_EQ(position, 2);
    char replaced[] = "ab";
    // The count is optional: a null pointer is accepted here, as it is for the position in the
    // seek below.
    EXPECT_EQ(stream->write(replaced, 2, nullptr), Steinberg::kResultOk);
    EXPECT_EQ(stream->seek(0, Steinberg::IBStream::kIBSeekEnd, nullptr), Steinberg::kResultOk);
    EXPECT_EQ(stream->tell(&position), Steinberg::kResultOk);
    EXPECT_EQ(position, 10);
    EXPECT_TRUE(stream->Close());
    // Only the first Close can succeed; after it the stream refuses writes as well, but the object
    // lives on until release.
    EXPECT_FALSE(stream->Close());
    EXPECT_EQ(stream->write(text, 1, &written), Steinberg::kInvalidArgument);
    stream->release();
    // The seek to 2 put "ab" over "23" and left the rest alone, so the length is still 10.
    EXPECT_EQ(ReadWholeFile(file), "01ab456789");

    EXPECT_EQ(CVST3FileWriteStream::Create((folder.path + "/missing/file").c_str()), nullptr);

    CVST3FileWriteStream* const cut = CVST3FileWriteStream::Create(file.c_str());
    ASSERT_NE(cut, nullptr);
    {
        const CFileSizeLimit full(4);
        ASSERT_TRUE(full.isSet);
        // Of the 10 bytes 4 fit under the limit, so the write fails but reports 4 as written.
        EXPECT_EQ(cut->write(text, 10, &written), Steinberg::kResultFalse);
    }
    EXPECT_EQ(written, 4);
    // With the limit lifted this write succeeds, yet Close still fails: a later success does not
    // clear an earlier failure.
    EXPECT_EQ(cut->write(text, 2, nullptr), Steinberg::kResultOk);
    EXPECT_FALSE(cut->Close());
    cut->release();
}

TEST(VST3PluginStateTest, DefaultFolderIsVST3PresetsInDocumentsWhenItExists)
{
    CTemporaryFolder home;
    ASSERT_FALSE(home.path.empty());
    const char* const previous = std::getenv("XDG_DOCUMENTS_DIR");
    // Copied at once, since setenv may invalidate what getenv returned. Later the old pointer is
    // only compared with null.
    const std::string kept = previous == nullptr ? std::string() : std::string(previous);
    const std::string documents = home.path + "/Documents";
    setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
    const std::string path = BundlePath(kMainBundle);
    {
        const auto adapter = LoadVST3Plugin(path.c_str(), ClassId(kSplit));
        ASSERT_NE(adapter, nullptr);
        // The documents folder itself has not been created yet and is returned all the same; only
        // the subfolder has to exist to be chosen.
        EXPECT_EQ(std::string(adapter->GetPresetFile().GetDefaultFolder()), documents);
    }
    std::filesystem::create_directories(documents + "/VST3 Presets");
    {
        const auto adapter = LoadVST3Plugin(path.c_str(), ClassId(kSplit));
        ASSERT_NE(adapter, nullptr);
        EXPECT_EQ(std::string(adapter->GetPresetFile().GetDefaultFolder()),
                  documents + "/VST3 Presets");
    }
    // An unset variable is unset again rather than set to an empty string, which is a different
    // state for later tests.
    if (previous == nullptr)
        unsetenv("XDG_DOCUMENTS_DIR");
    else
        setenv("XDG_DOCUMENTS_DIR", kept.c_str(), 1);
}

// No gain is measured here; the proof is that a second instance, given the first one's state,
// writes the very same chunk.
TEST(VST3PluginStateTest, OurOwnBundlesRoundTripTheirState)
{
    for (const char* path : {CORVEX_TEST_VST3_BUNDLE, CORVEX_PRODUCT_VST3_BUNDLE})
    {
        SCOPED_TRACE(path);
        const Steinberg::FUID classId = FindFirstAudioClass(path);
        ASSERT_TRUE(classId.isValid());
        const auto source = LoadVST3Plugin(path, classId);
        ASSERT_NE(source, nullptr);
        ASSERT_GT(source->GetAudioProcessor()->GetParameters()->GetCount(), 0);
        source->GetAudioProcessor()->SetInputParamValue(0, 0.3);
        // The output is not needed; the block is processed so that the parameter change has gone
        // through the plug-in before its state is taken.
        ProcessRamp(*source, 2, 64);
        CMemDataObject state;
        ASSERT_TRUE(source->Serialize(state));
        EXPECT_TRUE(state.HasEntry("chunk"));

        const auto target = LoadVST3Plugin(path, classId);
        ASSERT_NE(target, nullptr);
        ASSERT_TRUE(target->DeSerialize(state));
        CMemDataObject again;
        ASSERT_TRUE(target->Serialize(again));
        void* first = nullptr;
        void* second = nullptr;
        uint64_t firstSize = 0;
        uint64_t secondSize = 0;
        ASSERT_TRUE(state.ReadBytes("chunk", first, firstSize));
        ASSERT_TRUE(again.ReadBytes("chunk", second, secondSize));
        const std::unique_ptr<uint8_t[]> firstOwner(static_cast<uint8_t*>(first));
        const std::unique_ptr<uint8_t[]> secondOwner(static_cast<uint8_t*>(second));
        // The sizes have to match first, because memcmp reads firstSize bytes from both arrays.
        ASSERT_EQ(firstSize, secondSize);
        EXPECT_EQ(std::memcmp(first, second, firstSize), 0);
    }
}

} // namespace Mirren::Audio::VST3Host::StateTests
