// The recorder under a real worker thread: takes named by local time and file text, collisions
// answered by suffixes, samples written exactly and completely up to the end of each take,
// "Arm" following the host, "Record" and the texts handed over inside the blocks, offline blocks
// that wait for the writer, start offsets, and the published file path.
#include "Mirren/Audio/IO/FileRecorder.h"

#include "Mirren/Audio/DSP/FilterPropertiesVariations.h"
#include "Mirren/Audio/IO/AudioData.h"
#include "Mirren/Core/RefCountString.h"
#include "Mirren/Core/Command.h"
#include "Mirren/System/WorkerThreadsPool.h"
#include "Mirren/System/WorkerTask.h"
#include "FilterTestSupport.h"
#include "WavTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace
{

using Mirren::Audio::CAudioData;
using Mirren::Audio::LoadAudioData;
using Mirren::Audio::DSP::Filters::CFileRecorder;
using Mirren::Audio::Test::CFilterDriver;
using Mirren::Audio::Test::CScratchFolder;

constexpr int kChannels = 2;
constexpr int kFileRecorderBlock = 64;
constexpr double kRate = 48000.0;
constexpr int kRecordParam = 0;
constexpr int kDirectoryString = 0;
constexpr int kFileString = 1;
constexpr int kFilePathOutput = 0;

// A distinct value for every frame of the session and channel, exact in float.
float SessionSample(int64_t frame, int channel)
{
    return static_cast<float>(frame % 100000) / 131072.0f - static_cast<float>(channel) * 0.5f;
}

class CRecorderFixture
{
public:
    explicit CRecorderFixture(const char* fileName = "Take")
    {
        CFileRecorder::Config config;
        config.channelsCount = kChannels;
        config.fileName = fileName;
        config.directory = folder.File("").c_str();
        recorder = std::make_unique<CFileRecorder>(config);
        driver = std::make_unique<CFilterDriver>(*recorder, kChannels, kFileRecorderBlock, kRate);
    }

    // Blocks of the session signal, continuing where the last block ended. The test thread
    // produces far faster than real time, so it lets the worker catch up every few blocks, well
    // within the queue's 8 blocks: the worker writes while the blocks go on arriving.
    void Blocks(int count)
    {
        for (int index = 0; index < count; ++index)
        {
            if (index % 4 == 3)
                recorder->WaitUntilWritten();
            const int64_t first = framesProcessed;
            driver->Process([first](int frame, int channel)
                            { return SessionSample(first + frame, channel); });
            framesProcessed += kFileRecorderBlock;
        }
    }

    [[nodiscard]] std::vector<std::filesystem::path> Files(const std::string& under = "") const
    {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.File(under)))
        {
            if (entry.is_regular_file())
                files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    // What a take's file holds against the session from firstFrame on; the first frame that
    // differs is -1 when every frame of the file equals the session's exactly.
    struct CTake
    {
        bool isLoaded = false;
        double sampleRate = 0.0;
        int channels = 0;
        int64_t frames = 0;
        int64_t firstWrongFrame = -1;
    };

    [[nodiscard]] static CTake ReadTake(const std::filesystem::path& path, int64_t firstFrame)
    {
        CTake take;
        std::unique_ptr<CAudioData> audio(LoadAudioData(path.c_str()));
        if (audio == nullptr)
            return take;
        take.isLoaded = true;
        take.sampleRate = audio->GetSampleRate();
        take.channels = audio->GetChannelsCount();
        take.frames = audio->GetSamplesCount();
        for (int channel = 0; channel < take.channels; ++channel)
        {
            const auto& stream = audio->GetStreams().GetAt(channel);
            for (int64_t frame = 0; frame < take.frames; ++frame)
            {
                const float sample = stream.GetData()[frame * stream.GetIncrement()];
                if (sample != SessionSample(firstFrame + frame, channel))
                {
                    if (take.firstWrongFrame < 0 || frame < take.firstWrongFrame)
                        take.firstWrongFrame = frame;
                    break;
                }
            }
        }
        return take;
    }

    CScratchFolder folder;
    std::unique_ptr<CFileRecorder> recorder;
    std::unique_ptr<CFilterDriver> driver;
    int64_t framesProcessed = 0;
};

TEST(FileRecorderTest, TakeIsNamedByTimeAndHoldsEveryFrameExactly)
{
    CRecorderFixture fixture;
    fixture.Blocks(3);
    fixture.driver->SetParam(kRecordParam, 2.0);
    const int64_t takeStart = fixture.framesProcessed;
    // Far more than the queue holds at once.
    fixture.Blocks(2000);
    const int64_t takeEnd = fixture.framesProcessed;
    fixture.driver->SetParam(kRecordParam, 0.0);
    // The first block after the stop carries the end of the take and is not recorded.
    fixture.Blocks(1);
    fixture.recorder->WaitUntilWritten();
    fixture.driver->Process([](int, int) { return 0.0f; });

    const auto files = fixture.Files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(std::regex_match(files[0].filename().string(),
                                 std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}-\d{2}-\d{2} Take\.wav)")))
        << files[0];
    EXPECT_EQ(fixture.recorder->GetDroppedFramesCount(), 0);
    const CRecorderFixture::CTake take = CRecorderFixture::ReadTake(files[0], takeStart);
    ASSERT_TRUE(take.isLoaded);
    EXPECT_EQ(take.sampleRate, kRate);
    EXPECT_EQ(take.channels, kChannels);
    EXPECT_EQ(take.frames, takeEnd - takeStart);
    EXPECT_EQ(take.firstWrongFrame, -1);
    EXPECT_EQ(std::string(fixture.driver->GetOutputString(kFilePathOutput)), files[0].string());
}

TEST(FileRecorderTest, DestroyingTheRecorderMidTakeLosesNothing)
{
    CRecorderFixture fixture;
    fixture.driver->SetParam(kRecordParam, 2.0);
    fixture.Blocks(500);
    const int64_t frames = fixture.framesProcessed;
    EXPECT_EQ(fixture.recorder->GetDroppedFramesCount(), 0);
    fixture.driver.reset();
    fixture.recorder.reset();
    const auto files = fixture.Files();
    ASSERT_EQ(files.size(), 1u);
    const CRecorderFixture::CTake take = CRecorderFixture::ReadTake(files[0], 0);
    ASSERT_TRUE(take.isLoaded);
    EXPECT_EQ(take.sampleRate, kRate);
    EXPECT_EQ(take.channels, kChannels);
    EXPECT_EQ(take.frames, frames);
    EXPECT_EQ(take.firstWrongFrame, -1);
}

// Holds every worker of the background pool, where the recorder's writer runs, until destroyed:
// the blocks queued meanwhile wait for their writer as they do behind a slow disk.
class CBackgroundPoolHold
{
public:
    CBackgroundPoolHold()
    {
        Mirren::System::CWorkerThreadsPool* const pool =
            Mirren::System::CWorkerThreadsPool::GetBackgroundInstance();
        for (int index = 0; index < pool->GetThreadCount(); ++index)
            tasks.emplace_back(pool->AddTask(&command, false));
        for (const auto& task : tasks)
            static_cast<void>(task->Trigger());
        std::unique_lock<std::mutex> guard(command.lock);
        command.changed.wait(guard, [this] { return command.held == static_cast<int>(tasks.size()); });
    }

    ~CBackgroundPoolHold()
    {
        {
            std::lock_guard<std::mutex> guard(command.lock);
            command.isReleased = true;
        }
        command.changed.notify_all();
        tasks.clear();
    }

    CBackgroundPoolHold(const CBackgroundPoolHold&) = delete;
    CBackgroundPoolHold& operator=(const CBackgroundPoolHold&) = delete;

private:
    struct CHoldCommand : Mirren::Core::ICommand
    {
        void Execute() override
        {
            std::unique_lock<std::mutex> guard(lock);
            ++held;
            changed.notify_all();
            changed.wait(guard, [this] { return isReleased; });
        }

        std::mutex lock;
        std::condition_variable changed;
        int held = 0;
        bool isReleased = false;
    };

    CHoldCommand command;
    std::vector<std::unique_ptr<Mirren::System::IPoolWorkerTask>> tasks;
};

// Rendered offline, blocks wait for a writer that has fallen behind by more than the queue
// holds, instead of dropping audio as a real-time block must.
TEST(FileRecorderTest, OfflineBlocksWaitForTheWriterInsteadOfDroppingAudio)
{
    CRecorderFixture fixture;
    fixture.Blocks(2);
    fixture.recorder->WaitUntilWritten();
    fixture.driver->offline = true;
    fixture.driver->SetParam(kRecordParam, 2.0);
    const int64_t takeStart = fixture.framesProcessed;
    // Four times what the queue holds (about 200 ms), the writer held meanwhile.
    constexpr int kBlocks = 4 * static_cast<int>(kRate / 5.0 / kFileRecorderBlock);
    auto hold = std::make_unique<CBackgroundPoolHold>();
    std::thread release(
        [&hold]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            hold.reset();
        });
    for (int block = 0; block < kBlocks; ++block)
    {
        const int64_t first = fixture.framesProcessed;
        fixture.driver->Process([first](int frame, int channel)
                                { return SessionSample(first + frame, channel); });
        fixture.framesProcessed += kFileRecorderBlock;
    }
    release.join();
    const int64_t takeEnd = fixture.framesProcessed;
    fixture.driver->SetParam(kRecordParam, 0.0);
    fixture.Blocks(1);
    fixture.recorder->WaitUntilWritten();

    EXPECT_EQ(fixture.recorder->GetDroppedFramesCount(), 0);
    const auto files = fixture.Files();
    ASSERT_EQ(files.size(), 1u);
    const CRecorderFixture::CTake take = CRecorderFixture::ReadTake(files[0], takeStart);
    ASSERT_TRUE(take.isLoaded);
    EXPECT_EQ(take.frames, takeEnd - takeStart);
    EXPECT_EQ(take.firstWrongFrame, -1);
}

// The take's name shows the second of the block that started it, not the later one at which
// the writer got round to opening its file.
TEST(FileRecorderTest, TakeIsNamedByTheSecondItStartedWhenItsFileOpensLater)
{
    using namespace Mirren::Audio::DSP::Filters;
    CRecorderFixture fixture;
    fixture.Blocks(2);
    fixture.recorder->WaitUntilWritten();
    int64_t startSecond = 0;
    {
        CBackgroundPoolHold hold;
        // Start just after a second begins, so that the start block stays within it.
        const auto nextSecond = std::chrono::system_clock::time_point(
            std::chrono::seconds(GetUtcSeconds() + 1));
        std::this_thread::sleep_until(nextSecond + std::chrono::milliseconds(20));
        startSecond = GetUtcSeconds();
        fixture.driver->SetParam(kRecordParam, 2.0);
        fixture.driver->Process([](int frame, int channel) { return SessionSample(frame, channel); });
        ASSERT_EQ(GetUtcSeconds(), startSecond) << "the start block crossed a second";
        // The writer opens the file a second later at the earliest.
        std::this_thread::sleep_until(std::chrono::system_clock::time_point(
                                          std::chrono::seconds(startSecond + 1)) +
                                      std::chrono::milliseconds(20));
    }
    fixture.recorder->WaitUntilWritten();
    fixture.driver->SetParam(kRecordParam, 0.0);
    fixture.Blocks(2);
    fixture.recorder->WaitUntilWritten();

    char expected[kTimeStampBufferSize];
    FormatTimeStamp(startSecond, GetLocalUtcOffsetSeconds(), expected);
    const auto files = fixture.Files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].filename().string(), std::string(expected) + " Take.wav");
}

TEST(FileRecorderTest, ArmRecordsOnlyWhileTheHostRecords)
{
    CRecorderFixture fixture;
    fixture.driver->SetParam(kRecordParam, 1.0);
    fixture.Blocks(10);
    fixture.recorder->WaitUntilWritten();
    EXPECT_TRUE(fixture.Files().empty());

    fixture.driver->transport.isRecording = true;
    const int64_t takeStart = fixture.framesProcessed;
    fixture.Blocks(20);
    const int64_t takeEnd = fixture.framesProcessed;
    fixture.driver->transport.isRecording = false;
    fixture.Blocks(10);
    fixture.recorder->WaitUntilWritten();
    const auto files = fixture.Files();
    ASSERT_EQ(files.size(), 1u);
    const CRecorderFixture::CTake take = CRecorderFixture::ReadTake(files[0], takeStart);
    ASSERT_TRUE(take.isLoaded);
    EXPECT_EQ(take.sampleRate, kRate);
    EXPECT_EQ(take.channels, kChannels);
    EXPECT_EQ(take.frames, takeEnd - takeStart);
    EXPECT_EQ(take.firstWrongFrame, -1);
}

// A plug-in hands "Record" and "File" over inside its blocks: the values of a block's start
// count from that block on, those of its end from the next block on.
TEST(FileRecorderTest, ChangesCarriedByABlockTakeEffect)
{
    const struct
    {
        const char* what;
        bool isAtStart;
        int64_t firstRecordedBlock;
    } kCases[] = {{"at the block's start", true, 0}, {"at the block's end", false, 1}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        CRecorderFixture fixture;
        fixture.Blocks(2);
        Mirren::Audio::DSP::CFilterPropertiesVariations changes;
        changes.Initialize(*fixture.recorder, 2);
        changes.GetCurrentSet().ClearDirty();
        changes.GetNextSet().ClearDirty();
        Mirren::Audio::DSP::CFilterProperties& carried =
            c.isAtStart ? changes.GetCurrentSet() : changes.GetNextSet();
        carried.GetParamsValues().SetAt(kRecordParam, 2.0);
        carried.GetDirty(Mirren::Audio::DSP::kInputKindParams).GetAt(kRecordParam).SetDirty();
        auto* file = Mirren::Core::MTRefCountString::Create("Carried");
        carried.GetStringsValues().SetAt(kFileString, file);
        file->Release();
        carried.GetDirty(Mirren::Audio::DSP::kInputKindStrings).GetAt(kFileString).SetDirty();
        const int64_t takeStart =
            fixture.framesProcessed + c.firstRecordedBlock * kFileRecorderBlock;
        fixture.driver->inputChanges = &changes;
        fixture.Blocks(1);
        fixture.driver->inputChanges = nullptr;
        fixture.Blocks(9);
        const int64_t takeEnd = fixture.framesProcessed;
        fixture.driver->SetParam(kRecordParam, 0.0);
        fixture.Blocks(1);
        fixture.recorder->WaitUntilWritten();

        const auto files = fixture.Files();
        ASSERT_EQ(files.size(), 1u);
        const std::string name = files[0].filename().string();
        EXPECT_EQ(name.substr(name.size() - 12), " Carried.wav") << name;
        const CRecorderFixture::CTake take = CRecorderFixture::ReadTake(files[0], takeStart);
        ASSERT_TRUE(take.isLoaded);
        EXPECT_EQ(take.frames, takeEnd - takeStart);
        EXPECT_EQ(take.firstWrongFrame, -1);
    }
}

// With "Record" off and the last take handed over, a block in place changes nothing, so that a
// chain may leave the recorder uncalled; "Record" armed or on ends that as soon as it is handed
// over, since an armed recorder must see the transport of every block.
TEST(FileRecorderTest, PassesThroughOnlyWhileRecordIsOffAndTheTakeIsHandedOver)
{
    CRecorderFixture fixture;
    EXPECT_FALSE(fixture.recorder->IsPassingThrough()) << "before any block";
    fixture.Blocks(1);
    EXPECT_TRUE(fixture.recorder->IsPassingThrough()) << "off";
    const struct
    {
        const char* what;
        double record;
    } kCases[] = {{"armed, the host not recording", 1.0}, {"on", 2.0}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        fixture.driver->SetParam(kRecordParam, c.record);
        EXPECT_FALSE(fixture.recorder->IsPassingThrough()) << "handed over";
        fixture.Blocks(2);
        EXPECT_FALSE(fixture.recorder->IsPassingThrough()) << "after blocks";
        fixture.driver->SetParam(kRecordParam, 0.0);
        fixture.Blocks(1);
        fixture.recorder->WaitUntilWritten();
        fixture.Blocks(1);
        EXPECT_TRUE(fixture.recorder->IsPassingThrough()) << "off again, the take written";
    }
}

// Passed in place, a silent input stays silent, for the filters after the recorder to skip.
TEST(FileRecorderTest, SilentInputPassedInPlaceStaysSilent)
{
    CRecorderFixture fixture;
    Mirren::Audio::DSP::CDynamicAudioStreams streams;
    streams.SetCount(kChannels, true);
    for (int channel = 0; channel < kChannels; ++channel)
    {
        streams.GetVector()[channel].SetSamplesCount(kFileRecorderBlock, true);
        streams.GetVector()[channel].SetSilent(true);
    }
    Mirren::Audio::DSP::CProcessContext context;
    context.inputs = &streams;
    context.outputs = &streams;
    context.samplesCount = kFileRecorderBlock;
    fixture.recorder->Process(context);
    for (int channel = 0; channel < kChannels; ++channel)
        EXPECT_TRUE(streams.GetAt(channel).IsSilent()) << channel;
}

TEST(FileRecorderTest, ExistingNamesGetSuffixes)
{
    CRecorderFixture fixture;
    // The names this second and the next would take exist already.
    const std::time_t now = std::time(nullptr);
    for (std::time_t second = now; second <= now + 1; ++second)
    {
        std::tm local{};
        localtime_r(&second, &local);
        char stamp[32];
        std::strftime(stamp, sizeof(stamp), "%Y-%m-%d %H-%M-%S", &local);
        Mirren::Audio::Test::WriteFileBytes(fixture.folder.File(std::string(stamp) + " Take.wav"),
                                            {1, 2, 3});
    }
    for (int take = 0; take < 2; ++take)
    {
        fixture.driver->SetParam(kRecordParam, 2.0);
        fixture.Blocks(4);
        fixture.driver->SetParam(kRecordParam, 0.0);
        fixture.Blocks(1);
    }
    fixture.recorder->WaitUntilWritten();
    const auto files = fixture.Files();
    ASSERT_EQ(files.size(), 4u);
    int suffixed = 0;
    for (const auto& file : files)
    {
        const std::string name = file.filename().string();
        if (std::regex_match(name, std::regex(R"(.* Take-[12]\.wav)")))
        {
            ++suffixed;
            EXPECT_EQ(std::filesystem::file_size(file),
                      44u + 4u * kFileRecorderBlock * kChannels * 4u);
        }
        else
        {
            // The files made beforehand are untouched.
            EXPECT_EQ(std::filesystem::file_size(file), 3u) << name;
        }
    }
    EXPECT_EQ(suffixed, 2);
}

TEST(FileRecorderTest, FileTextNamesSubFoldersAndLosesItsExtension)
{
    CRecorderFixture fixture;
    fixture.driver->SetString(kFileString, "sub/dir/My:Take?.aiff");
    fixture.recorder->SetSubFolder("Session 1");
    fixture.driver->SetParam(kRecordParam, 2.0);
    fixture.Blocks(2);
    fixture.driver->SetParam(kRecordParam, 0.0);
    fixture.Blocks(1);
    fixture.recorder->WaitUntilWritten();
    const auto files = fixture.Files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].parent_path(), fixture.folder.File("Session 1/sub/dir"));
    EXPECT_TRUE(std::regex_match(files[0].filename().string(), std::regex(R"(.* My_Take_\.wav)")))
        << files[0];
}

// A name that ends in spaces, as the mixer's chain names do ("IN1 "), loses them before ".wav".
TEST(FileRecorderTest, SpacesEndingTheNameGo)
{
    CRecorderFixture fixture;
    fixture.driver->SetString(kFileString, "IN1  ");
    fixture.driver->SetParam(kRecordParam, 2.0);
    fixture.Blocks(2);
    fixture.driver->SetParam(kRecordParam, 0.0);
    fixture.Blocks(1);
    fixture.recorder->WaitUntilWritten();
    const auto files = fixture.Files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(std::regex_match(files[0].filename().string(), std::regex(R"(.* IN1\.wav)")))
        << files[0];
}

TEST(FileRecorderTest, StartOffsetShiftsTheTake)
{
    const struct
    {
        int32_t offset;
    } kCases[] = {{100}, {-100}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.offset);
        CRecorderFixture fixture;
        fixture.recorder->SetStartOffset(c.offset);
        fixture.driver->SetParam(kRecordParam, 2.0);
        const int64_t takeStart = fixture.framesProcessed;
        fixture.Blocks(10);
        fixture.driver->SetParam(kRecordParam, 0.0);
        fixture.Blocks(5);
        fixture.recorder->WaitUntilWritten();
        const auto files = fixture.Files();
        ASSERT_EQ(files.size(), 1u);
        std::unique_ptr<CAudioData> audio(LoadAudioData(files[0].c_str()));
        ASSERT_NE(audio, nullptr);
        const auto& left = audio->GetStreams().GetAt(0);
        if (c.offset > 0)
        {
            // 100 frames dropped at the start, the tail runs to the block boundary past 100.
            EXPECT_EQ(audio->GetSamplesCount(),
                      10 * kFileRecorderBlock - 100 + 2 * kFileRecorderBlock);
            EXPECT_EQ(left.GetData()[0], SessionSample(takeStart + 100, 0));
        }
        else
        {
            EXPECT_EQ(audio->GetSamplesCount(), 10 * kFileRecorderBlock + 100);
            EXPECT_EQ(left.GetData()[99 * left.GetIncrement()], 0.0f);
            EXPECT_EQ(left.GetData()[100 * left.GetIncrement()], SessionSample(takeStart, 0));
        }
    }
}

TEST(FileRecorderTest, FolderThatCannotBeMadeLeavesNoPath)
{
    CRecorderFixture fixture;
    const std::string blocker = fixture.folder.File("blocker");
    Mirren::Audio::Test::WriteFileBytes(blocker, {0});
    fixture.driver->SetString(kDirectoryString, (blocker + "/inside").c_str());
    fixture.driver->SetParam(kRecordParam, 2.0);
    fixture.Blocks(3);
    fixture.recorder->WaitUntilWritten();
    fixture.driver->Process([](int, int) { return 0.0f; });
    EXPECT_STREQ(fixture.driver->GetOutputString(kFilePathOutput), "");
    EXPECT_EQ(fixture.Files().size(), 1u);
}

TEST(FileRecorderTest, TimeStampIsFormattedFromUtcAndOffset)
{
    using Mirren::Audio::DSP::Filters::FormatTimeStamp;
    using Mirren::Audio::DSP::Filters::kTimeStampBufferSize;
    const struct
    {
        int64_t utcSeconds;
        int64_t offsetSeconds;
        const char* text;
    } kCases[] = {
        {0, 0, "1970-01-01 00-00-00"},
        {951782400, 0, "2000-02-29 00-00-00"},
        // The offset carries across midnight, the month and the year, both ways.
        {1735689599, 0, "2024-12-31 23-59-59"},
        {1735689599, 1, "2025-01-01 00-00-00"},
        {1735689600, -3600, "2024-12-31 23-00-00"},
        {1709164800 - 1, 5 * 3600 + 1800, "2024-02-29 05-29-59"},
        // Before 1970 and the last second four digits can show.
        {-1, 0, "1969-12-31 23-59-59"},
        {253402300799, 0, "9999-12-31 23-59-59"},
        {-62167219200, 0, "0000-01-01 00-00-00"},
        // Beyond four digits, or absurd inputs, give no stamp rather than a wrong one.
        {253402300800, 0, ""},
        {-62167219201, 0, ""},
        {INT64_MAX, INT64_MAX, ""},
        {INT64_MIN, 0, ""},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.utcSeconds);
        char text[kTimeStampBufferSize];
        std::fill(std::begin(text), std::end(text), 'x');
        FormatTimeStamp(c.utcSeconds, c.offsetSeconds, text);
        EXPECT_STREQ(text, c.text);
    }
}

// The audio thread's stamp, from the offset read beforehand, is the one the C library gives, in
// zones east and west of UTC (rules written out, so that no zone database is needed).
TEST(FileRecorderTest, TimeStampWithTheLocalOffsetIsTheLocalTime)
{
    using namespace Mirren::Audio::DSP::Filters;
    const char* const previous = std::getenv("TZ");
    const std::string saved = previous != nullptr ? previous : "";
    const char* const kZones[] = {"UTC0", "XST-5:30", "EST5EDT,M3.2.0,M11.1.0", "NZST-12NZDT"};
    for (const char* zone : kZones)
    {
        SCOPED_TRACE(zone);
        ::setenv("TZ", zone, 1);
        ::tzset();
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        ASSERT_NE(localtime_r(&now, &local), nullptr);
        char expected[32] = {};
        ASSERT_GT(std::strftime(expected, sizeof(expected), "%Y-%m-%d %H-%M-%S", &local), 0u);
        char text[kTimeStampBufferSize];
        FormatTimeStamp(static_cast<int64_t>(now), GetLocalUtcOffsetSeconds(), text);
        EXPECT_STREQ(text, expected);
    }
    if (previous != nullptr)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

} // namespace
