// Send and receive filters exchanging audio over loopback in real time, one pair per
// compression mode: what arrives, at the lag a cross-correlation finds, and what both sides show.
#include "Mirren/Audio/IO/TCPIO/NetworkClientFilter.h"
#include "Mirren/Audio/IO/TCPIO/NetworkServerFilter.h"

#include "tests/Mirren/Audio/IO/TCPIO/NetworkClientFilterTestSupport.h"
#include "tests/Mirren/Audio/IO/TCPIO/NetworkServerFilterTestSupport.h"
#include "tests/Mirren/Audio/IO/TCPIO/TCPIOTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <thread>

namespace Mirren::Audio::IO::TCPIO
{
namespace
{

using namespace Testing;

constexpr int kNetworkFilterPairBlock = 256;
constexpr int kChannels = 2;
constexpr int kRcvBuffer = 8192;
constexpr double kPacedSeconds = 2.0;
// The longest the pairs may take to connect and show each other's names.
constexpr double kConnectSeconds = 10.0;
// Samples compared at the end of the run, and the longest lag searched.
constexpr int kCompared = 24000;
constexpr int kCorrelationWindow = 1024;
constexpr int kMaxLag = 16384;

// One sender and its receiver; scope "Network" sends to the host name "localhost".
class CFilterPair
{
public:
    CFilterPair(int compression, bool isNetworkScope) : compression(compression)
    {
        const int port = FreePort();
        receiver.Initialize(kNetworkFilterPairBlock);
        receiver.driver.SetParam(kScopeParam, 1.0);
        receiver.driver.SetParam(kPortParam, port);
        receiver.driver.SetParam(kBufferParam, kRcvBuffer);
        receiver.driver.SetParam(kReceiveParam, 1.0);
        SetString(receiver.driver, 0, "bob");
        sender.Initialize(kNetworkFilterPairBlock);
        sender.driver.SetParam(kSendScopeParam, isNetworkScope ? 2.0 : 1.0);
        SetString(sender.driver, kHostnameString, "localhost");
        SetString(sender.driver, kNicknameString, "alice");
        sender.driver.SetParam(kSendPortParam, port);
        sender.driver.SetParam(kCompressionParam, compression);
        sender.driver.SetParam(kSendParam, 1.0);
    }

    void Block()
    {
        sender.Process(kNetworkFilterPairBlock);
        receiver.driver.Process(kNetworkFilterPairBlock);
        if (!isRecording)
            return;
        for (int channel = 0; channel < kChannels; ++channel)
            for (int sample = 0; sample < kNetworkFilterPairBlock; ++sample)
                outputs[channel].push_back(receiver.driver.Output(channel, sample));
    }

    // The buffer ran dry before the stream arrived: the count of dropouts starts again with the
    // run that is recorded.
    void StartRecording()
    {
        isRecording = true;
        firstIndex = sender.position;
        receiver.driver.SetParam(kDropoutsResetParam, 1.0);
    }

    // The lag, in samples, at which the last output best matches what was sent.
    [[nodiscard]] int FindLag() const
    {
        const std::vector<float>& output = outputs[0];
        const int64_t end = static_cast<int64_t>(output.size());
        const int64_t windowStart = end - kCorrelationWindow;
        int bestLag = 0;
        double best = -1.0;
        for (int lag = 0; lag <= kMaxLag; ++lag)
        {
            // Normalised by the reference's energy: the true lag then scores highest.
            double sum = 0.0;
            double energy = 0.0;
            for (int64_t index = windowStart; index < end; ++index)
            {
                const double reference = CSendBench::Signal(0, firstIndex + index - lag);
                sum += output[static_cast<size_t>(index)] * reference;
                energy += reference * reference;
            }
            const double score = energy > 0.0 ? sum / std::sqrt(energy) : 0.0;
            if (score > best)
            {
                best = score;
                bestLag = lag;
            }
        }
        return bestLag;
    }

    // The error of output block (both channels) against what was sent lag samples earlier:
    // the largest difference and the sum of squares.
    void BlockError(int64_t block, int lag, double& largest, double& squares) const
    {
        largest = 0.0;
        squares = 0.0;
        for (int channel = 0; channel < kChannels; ++channel)
            for (int64_t index = block * kNetworkFilterPairBlock;
                 index < (block + 1) * kNetworkFilterPairBlock; ++index)
            {
                const double difference = outputs[channel][static_cast<size_t>(index)] -
                                          CSendBench::Signal(channel, firstIndex + index - lag);
                largest = std::max(largest, std::fabs(difference));
                squares += difference * difference;
            }
    }

    // Compares the last blocks with what was sent lag samples earlier: a route that loses no
    // audio keeps one lag, so each block must match at it. The largest difference and the RMS
    // error over the blocks that matched within tolerance; unmatched counts the others.
    void Compare(int lag, double tolerance, double& largest, double& rms, int& unmatched) const
    {
        largest = 0.0;
        unmatched = 0;
        double squares = 0.0;
        int matched = 0;
        const int64_t last = static_cast<int64_t>(outputs[0].size()) / kNetworkFilterPairBlock - 1;
        for (int64_t block = last; block > last - kCompared / kNetworkFilterPairBlock; --block)
        {
            double blockLargest = 0.0;
            double blockSquares = 0.0;
            BlockError(block, lag, blockLargest, blockSquares);
            if (blockLargest > tolerance)
            {
                ++unmatched;
                continue;
            }
            largest = std::max(largest, blockLargest);
            squares += blockSquares;
            ++matched;
        }
        rms = matched > 0 ? std::sqrt(squares / (matched * kNetworkFilterPairBlock * kChannels))
                          : 1.0;
    }

    const int compression;
    CReceiveBench receiver{false};
    CSendBench sender;
    std::array<std::vector<float>, kChannels> outputs;
    bool isRecording = false;
    int64_t firstIndex = 0;
};

// Runs the pairs together, one block each per block period of the clock, until isDone holds
// after a block or the time is up; true when isDone held.
template<class Condition>
bool RunPaced(const std::vector<CFilterPair*>& pairs, double seconds, Condition&& isDone)
{
    const auto period =
        std::chrono::duration<double>(kNetworkFilterPairBlock / CReceiveBench::kRate);
    const auto start = std::chrono::steady_clock::now();
    const int blocks = static_cast<int>(seconds * CReceiveBench::kRate / kNetworkFilterPairBlock);
    for (int block = 0; block < blocks; ++block)
    {
        std::this_thread::sleep_until(
            start +
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(period * block));
        for (CFilterPair* pair : pairs)
            pair->Block();
        if (isDone())
            return true;
    }
    return false;
}

TEST(NetworkFilterPairTest, EachCompressionArrivesWithinItsBoundAndBothSidesShowTheOther)
{
    // Exact for the first two; the lossy modes lose more the further they go.
    const double kRmsBounds[] = {0.0, 0.0, 1e-6, 1e-5, 1e-3, 0.05};
    // The largest difference a block may show and still count as the block sent at that lag
    // (a block at a wrong lag differs by about the signal's amplitude).
    const double kTolerances[] = {0.0, 0.0, 1e-4, 1e-3, 0.05, 0.25};
    double previousRms = 0.0;
    for (int round = 0; round < 3; ++round)
    {
        CFilterPair first(2 * round, false);
        CFilterPair second(2 * round + 1, true);
        std::vector<CFilterPair*> pairs = {&first, &second};
        // Paced from the start, as a host's audio thread runs: a faster loop queues more audio
        // than a busy machine's network path carries at once, and the backlog then arrives in
        // one piece and fills the receive buffer past its requested fill.
        ASSERT_TRUE(RunPaced(pairs, kConnectSeconds,
            [&]
            {
                for (CFilterPair* pair : pairs)
                    if (pair->sender.SendingTo() != "bob" ||
                        pair->receiver.ReceivingFrom() != "alice")
                        return false;
                return true;
            }));
        for (CFilterPair* pair : pairs)
            pair->StartRecording();
        RunPaced(pairs, kPacedSeconds, [] { return false; });

        for (CFilterPair* pair : pairs)
        {
            SCOPED_TRACE(pair->compression);
            EXPECT_EQ(pair->receiver.Output(kDropOutsOutput), 0.0);
            EXPECT_GT(pair->receiver.Output(kNetworkLatencyOutput), 0.0);
            EXPECT_GT(pair->receiver.filter.GetServerLatency().GetLatency(), 0.0);
            EXPECT_GT(pair->sender.filter.GetLatencySamples(), 0.0);
            const int lag = pair->FindLag();
            // The buffer starts playing at its requested fill.
            EXPECT_GT(lag, 0);
            EXPECT_LE(lag, kRcvBuffer + kNetworkFilterPairBlock);
            double largest = 0.0;
            double rms = 0.0;
            int unmatched = 0;
            pair->Compare(lag, kTolerances[pair->compression], largest, rms, unmatched);
            EXPECT_EQ(unmatched, 0) << "lag " << lag;
            EXPECT_LE(rms, kRmsBounds[pair->compression]) << "lag " << lag << " rms " << rms;
            if (pair->compression <= 1)
                EXPECT_EQ(largest, 0.0) << "lag " << lag;
            else
                EXPECT_GE(rms, previousRms * 0.5);
            previousRms = rms;
        }
    }
}

} // namespace
} // namespace Mirren::Audio::IO::TCPIO
