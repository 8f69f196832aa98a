// The TCP receive server against a scripted client on loopback: the replies each sender version
// gets, what reaches the stream buffer, when a resampler is used, and input that must end a
// connection without harming the next one.
#include "Mirren/Audio/IO/TCPIO/ThreadedTCPAudioMIDIServer.h"

#include "Mirren/Audio/DSP/AudioStream.h"
#include "Mirren/Audio/DSP/AudioStreams.h"
#include "Mirren/Audio/IO/AudioData.h"
#include "Mirren/Audio/IO/TCPIO/AudioMIDIStreamBuffer.h"
#include "Mirren/Audio/IO/TCPIO/NetworkMessages.h"
#include "Mirren/Audio/IO/TCPIO/TCPClientConnection.h"
#include "Mirren/Audio/MIDI/BufferMIDITarget.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "tests/Mirren/Audio/IO/TCPIO/TCPIOTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>

namespace Mirren::Audio::IO::TCPIO
{
namespace
{

using namespace std::chrono_literals;
using ThreadedTCPAudioMIDIServerClock = std::chrono::steady_clock;

// The server is built with this rate. A clip at the same rate is stored as it comes, and one at
// another rate, such as 44100 Hz, goes through a resampler first.
constexpr double kThreadedTCPAudioMIDIServerRate = 48000.0;
// Given to Configure for the stream buffer. The "more samples than the ring" case builds a clip of
// twice this length, 16384 samples, to go past it.
constexpr int kThreadedTCPAudioMIDIServerCapacity = 8192;

[[nodiscard]] std::vector<uint8_t> Image(const Serialization::CMemDataObject& record)
{
    // The vector is sized from GetBinaryImageSize and then cut to the count actually written,
    // because callers use its size as the frame length and a surplus byte would make that length
    // wrong.
    std::vector<uint8_t> bytes(static_cast<size_t>(record.GetBinaryImageSize()));
    uint64_t written = 0;
    EXPECT_TRUE(record.WriteBinaryImage(bytes.data(), bytes.size(), written));
    bytes.resize(static_cast<size_t>(written));
    return bytes;
}

[[nodiscard]] bool Parse(const std::vector<uint8_t>& bytes, Serialization::CMemDataObject& record)
{
    uint64_t size = bytes.size();
    return record.ReadBinaryImage(bytes.data(), size);
}

// Waits, bounded, until condition holds; whether it did.
template<class Condition>
[[nodiscard]] bool WaitFor(Condition&& condition,
                           ThreadedTCPAudioMIDIServerClock::duration limit = 3s)
{
    // A steady clock keeps the deadline right when the system time is changed during a run.
    const auto deadline = ThreadedTCPAudioMIDIServerClock::now() + limit;
    // The condition is tested before the deadline, so one that already holds returns without
    // sleeping and one that comes true during the last sleep still counts.
    while (!condition())
    {
        if (ThreadedTCPAudioMIDIServerClock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// An "audio" entry that claims what a peer likes, without the samples to back it.
class CForgedAudioHeader : public virtual Serialization::ISerialize
{
public:
    // Takes the values unchecked, so that zero, negative and NaN rates and absurd counts can be
    // written out.
    CForgedAudioHeader(int32_t channels, int64_t samples, double rate)
        : channels(channels)
        , samples(samples)
        , rate(rate)
    {
    }
    // Writes the four header entries and stops at the first that fails. No sample entry follows,
    // so a claim of 10^9 samples still makes a record of a few dozen bytes.
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        return stream.WriteInt32("channelsCount", channels) &&
               stream.WriteInt64("samplesCount", samples) && stream.WriteDouble("sampleRate", rate) &&
               stream.WriteBool("interleaved", false);
    }

private:
    int32_t channels;
    int64_t samples;
    double rate;
};

[[nodiscard]] std::vector<uint8_t> ForgedStream(int32_t channels, int64_t samples, double rate)
{
    // The record is put together by hand because BuildStreamMessage takes its audio from a
    // CAudioData, which would have to hold the samples it announces.
    Serialization::CMemDataObject record;
    EXPECT_TRUE(record.WriteString("msgType", "Stream"));
    EXPECT_TRUE(record.WriteObject("audio", CForgedAudioHeader(channels, samples, rate)));
    return Image(record);
}

// Gives each test its own server on loopback, started but not enabled: a test calls Enable when it
// wants connections served. Clients belong to the test body, so they are gone before the fixture
// destroys the server, except where a test resets the server itself.
class ThreadedTCPAudioMIDIServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Port 0 lets the system choose a free port, so runs side by side do not collide. The
        // number is known only after Start, which is why it is read back below.
        server = std::make_unique<ThreadedTCPAudioMIDIServer>("127.0.0.1", 0,
                                                              kThreadedTCPAudioMIDIServerRate);
        // The buffer is configured and named before Start. The two channels and the name
        // "receiver" are what the Connect replies are later checked against.
        server->GetStreamBuffer()->Configure(2, kThreadedTCPAudioMIDIServerCapacity);
        server->GetStreamBuffer()->SetServerName("receiver");
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a
        // listening server and a valid port.
        ASSERT_TRUE(server->Start());
        port = server->GetListeningPort();
        ASSERT_GT(port, 0);
    }

    // The default of 2 s suits tests that expect an answer. Tests that expect silence pass 300 ms,
    // since they have to sit out the whole timeout.
    [[nodiscard]] std::unique_ptr<CTCPClientConnection> MakeClient(
        std::chrono::microseconds readTimeout = 2s)
    {
        auto client = std::make_unique<CTCPClientConnection>("127.0.0.1", port);
        client->SetConnectTimeout(2s);
        client->SetReadTimeout(readTimeout);
        client->SetWriteTimeout(2s);
        return client;
    }

    // True means the frame was sent, not that the server has handled it. Tests that look at the
    // server's state afterwards first wait for a Ping reply or for the buffer's fill.
    [[nodiscard]] static bool Send(CTCPClientConnection& client,
                                   const Serialization::CMemDataObject& record)
    {
        const std::vector<uint8_t> bytes = Image(record);
        return client.SendFrame(bytes.data(), bytes.size());
    }

    // Connect with the given version entry (none when absent) and read the reply.
    [[nodiscard]] static bool Connect(CTCPClientConnection& client, std::optional<int32_t> version,
                                      CConnectReply& reply)
    {
        Serialization::CMemDataObject record;
        EXPECT_TRUE(BuildConnectMessage(record, "sender"));
        // The version entry is taken out before the wanted one is written, so the record carries
        // the test's version, or none for nullopt, whatever BuildConnectMessage put there.
        record.RemoveEntry("v");
        if (version)
        {
            EXPECT_TRUE(record.WriteInt32("v", *version));
        }
        std::vector<uint8_t> answer;
        Serialization::CMemDataObject parsed;
        // The chain stops at the first failure, so reply holds something meaningful only when the
        // result is true.
        return Send(client, record) && client.ReceiveFrame(answer, 1) && Parse(answer, parsed) &&
               ReadConnectReply(parsed, reply);
    }

    // Besides showing that the connection lives, this serves as a barrier: messages on one
    // connection are handled in order, so once the Ping is answered the Streams and Flushes sent
    // before it have been dealt with. Several tests read the server's state right after it for
    // that reason.
    [[nodiscard]] static bool Ping(CTCPClientConnection& client)
    {
        Serialization::CMemDataObject record;
        EXPECT_TRUE(BuildPingMessage(record));
        std::vector<uint8_t> answer;
        // The reply is recognised from its raw bytes and not parsed, as its payload is the two
        // letters "Ok" and not a record.
        return Send(client, record) && client.ReceiveFrame(answer, 1) &&
               IsPingReply(answer.data(), answer.size());
    }

    // The default delay of 4 ms is the sender's round trip, "dly"; the transit test expects half
    // of it, 2 ms. The fields only point at the clip and the events, so both must live until the
    // record is built.
    [[nodiscard]] static Serialization::CMemDataObject StreamRecord(const CAudioData& clip,
                                                                    bool sendName = false,
                                                                    MIDI::CBufferMIDITarget* midi = nullptr,
                                                                    double delayMs = 4.0)
    {
        CStreamMessageFields fields;
        fields.sendName = sendName;
        fields.audio = &clip;
        fields.midi = midi;
        fields.delayMs = delayMs;
        fields.clientDelayMs = 2.0;
        Serialization::CMemDataObject record;
        EXPECT_TRUE(BuildStreamMessage(record, fields));
        return record;
    }

    // A fresh client that connects at version 2 and gets its Ping answered: the server is whole.
    void ExpectServed()
    {
        auto client = MakeClient();
        CConnectReply reply;
        // A fatal failure here leaves only this helper, not the test that called it, which goes on
        // with its next statement.
        ASSERT_TRUE(Connect(*client, 2, reply));
        EXPECT_EQ(reply.server, "receiver");
        EXPECT_TRUE(Ping(*client));
    }

    // Held by pointer so that a test can destroy the server while a client is still connected.
    std::unique_ptr<ThreadedTCPAudioMIDIServer> server;
    int port = -1;
};

TEST_F(ThreadedTCPAudioMIDIServerTest, ConnectionBeforeEnableIsHeldUnread)
{
    // The read below is meant to time out, so the timeout is short.
    auto client = MakeClient(300ms);
    Serialization::CMemDataObject record;
    ASSERT_TRUE(BuildPingMessage(record));
    // This succeeds although nobody reads yet: the system completes the connection for a listening
    // socket and holds the bytes.
    ASSERT_TRUE(Send(*client, record));
    std::vector<uint8_t> answer;
    EXPECT_FALSE(client->ReceiveFrame(answer, 0));
    // The buffer itself exists from the start, as SetUp uses it; only the active one stays null
    // until Enable.
    EXPECT_EQ(server->GetActiveStreamBuffer(), nullptr);

    server->Enable();
    EXPECT_EQ(server->GetActiveStreamBuffer(), server->GetStreamBuffer());
    ExpectServed();
}

TEST_F(ThreadedTCPAudioMIDIServerTest, RepliesFollowTheSenderVersion)
{
    server->Enable();
    auto clip = Testing::MakeClip(2, 256, kThreadedTCPAudioMIDIServerRate);
    // What each sender version is to get when the server's name changes in mid-connection. An
    // absent version, 0 and -1 hear nothing; 1, 2 and the higher 99 are told.
    const struct
    {
        std::optional<int32_t> version;
        bool expectsServer;
        bool expectsChannels;
    } kCases[] = {{std::nullopt, false, false}, {0, false, false}, {1, true, false},
                  {2, true, true},              {99, true, true},  {-1, false, false}};
    for (const auto& testCase : kCases)
    {
        // An absent version is traced as -100, which keeps it apart from the case that really
        // sends -1.
        SCOPED_TRACE(testCase.version.value_or(-100));
        auto client = MakeClient();
        CConnectReply connectReply;
        ASSERT_TRUE(Connect(*client, testCase.version, connectReply));
        // The server reports its own protocol version and its channel count to each of these
        // senders, even to one that sent no version.
        EXPECT_EQ(connectReply.version, kNetworkProtocolVersion);
        EXPECT_EQ(connectReply.channels, 2);

        // The name changes after the Connect reply: versions 1 and up are told.
        server->GetStreamBuffer()->SetServerName("renamed");
        // A Stream and a Ping go out back to back. Whichever reply comes first tells whether the
        // Stream was answered, without waiting for a timeout to prove silence.
        ASSERT_TRUE(Send(*client, StreamRecord(*clip)));
        Serialization::CMemDataObject pingRecord;
        ASSERT_TRUE(BuildPingMessage(pingRecord));
        ASSERT_TRUE(Send(*client, pingRecord));
        std::vector<uint8_t> answer;
        ASSERT_TRUE(client->ReceiveFrame(answer, 1));
        const bool answered = !IsPingReply(answer.data(), answer.size());
        EXPECT_EQ(answered, testCase.expectsServer);
        if (answered)
        {
            Serialization::CMemDataObject parsed;
            CStreamReply reply;
            ASSERT_TRUE(Parse(answer, parsed));
            ASSERT_TRUE(ReadStreamReply(parsed, reply));
            EXPECT_EQ(reply.server, "renamed");
            // The channel count was delivered with the Connect reply and has not changed.
            EXPECT_FALSE(reply.channels);
            // The Ping's reply is still on its way behind the Stream's. It has to be read here, or
            // the next ReceiveFrame would take it for the answer to the next Stream.
            ASSERT_TRUE(client->ReceiveFrame(answer, 1));
            EXPECT_TRUE(IsPingReply(answer.data(), answer.size()));
        }
        // Every version gets the name when it asks for it, and nothing more.
        ASSERT_TRUE(Send(*client, StreamRecord(*clip, true)));
        ASSERT_TRUE(client->ReceiveFrame(answer, 1));
        Serialization::CMemDataObject parsed;
        CStreamReply reply;
        ASSERT_TRUE(Parse(answer, parsed));
        ASSERT_TRUE(ReadStreamReply(parsed, reply));
        EXPECT_EQ(reply.server, "renamed");
        EXPECT_FALSE(reply.channels);
        // This also shows that nothing else was queued: a surplus frame would be read in place of
        // the Ping's reply and fail the check.
        EXPECT_TRUE(Ping(*client));
        // Put back so that the next case's Connect reply tells "receiver" again and the renaming
        // after it is once more a change.
        server->GetStreamBuffer()->SetServerName("receiver");
    }
}

TEST_F(ThreadedTCPAudioMIDIServerTest, LatencyIsToldOnceThePeerPlaysAndOnlyOnChange)
{
    server->Enable();
    auto client = MakeClient(300ms);
    CConnectReply connectReply;
    ASSERT_TRUE(Connect(*client, 2, connectReply));
    auto clip = Testing::MakeClip(2, 512, kThreadedTCPAudioMIDIServerRate);
    std::vector<uint8_t> answer;
    // Not playing yet: the name and the channel count were told with the Connect reply, so the
    // Ping's answer is the first frame back.
    ASSERT_TRUE(Send(*client, StreamRecord(*clip)));
    ASSERT_TRUE(Send(*client, StreamRecord(*clip)));
    // From here answers are expected, so the longer timeout returns. The Ping's reply being the
    // first frame back proves that the two Streams got none.
    client->SetReadTimeout(2s);
    ASSERT_TRUE(Ping(*client));

    CAudioMIDIStreamBuffer& buffer = *server->GetStreamBuffer();
    ASSERT_TRUE(WaitFor([&] { return buffer.GetFill() == 1024; }));
    // One flat array holds both channels, channel 1 starting at offset 512. The streams and
    // outputs refer to this storage, so it has to outlive the Pull.
    std::vector<float> data(2 * 512);
    std::vector<DSP::CAudioStream> streams = {DSP::CAudioStream(data.data(), 512),
                                              DSP::CAudioStream(data.data() + 512, 512)};
    DSP::CAudioStreams outputs(2, streams.data(), false);
    // Pulling is what sets the buffer playing. The next Stream is the first to arrive in that
    // state, so its reply is the first to carry a latency.
    ASSERT_TRUE(buffer.Pull(outputs, 512, nullptr));
    ASSERT_TRUE(buffer.IsPlaying());

    ASSERT_TRUE(Send(*client, StreamRecord(*clip)));
    ASSERT_TRUE(client->ReceiveFrame(answer, 1));
    Serialization::CMemDataObject parsed;
    CStreamReply reply;
    ASSERT_TRUE(Parse(answer, parsed));
    ASSERT_TRUE(ReadStreamReply(parsed, reply));
    // The value is optional and read through the pointer syntax below, so its absence must end the
    // test here.
    ASSERT_TRUE(reply.serverLatencyMs);
    EXPECT_GE(*reply.serverLatencyMs, 0.0);
    // The name and the channel count were told at Connect and have not changed, so the reply
    // carries the latency alone.
    EXPECT_FALSE(reply.server);
    EXPECT_FALSE(reply.channels);

    // Silence is expected again, hence the short timeout. The Stream adds another 512 samples with
    // no Pull in between, and that must not count as a change worth telling.
    client->SetReadTimeout(300ms);
    ASSERT_TRUE(Send(*client, StreamRecord(*clip)));
    EXPECT_FALSE(client->ReceiveFrame(answer, 0));
}

TEST_F(ThreadedTCPAudioMIDIServerTest, StreamsFillTheBufferAndConnectResetsIt)
{
    server->Enable();
    auto client = MakeClient(300ms);
    CConnectReply connectReply;
    // Version 0 gets no unasked replies to its Streams, so the first frame back later on can only
    // be the Ping's.
    ASSERT_TRUE(Connect(*client, 0, connectReply));
    auto clip = Testing::MakeClip(2, 256, kThreadedTCPAudioMIDIServerRate);
    for (int block = 0; block < 4; ++block)
        ASSERT_TRUE(Send(*client, StreamRecord(*clip)));
    CAudioMIDIStreamBuffer& buffer = *server->GetStreamBuffer();
    // The fill is polled here and no Ping is used as a barrier, because a Ping would give the
    // server a round trip of its own and the -1 expected below would be gone.
    ASSERT_TRUE(WaitFor([&] { return buffer.GetFill() == 4 * 256; }));
    // Without a Ping the server measured no round trip of its own: the sender's 4 ms alone say
    // nothing; nor does its queued audio without a clock shown to be this machine's.
    EXPECT_DOUBLE_EQ(server->GetNetworkDelay(), -1.0);
    EXPECT_DOUBLE_EQ(server->GetClientDelay(), 0.0);
    EXPECT_FALSE(server->HasResampler());

    Serialization::CMemDataObject flush;
    ASSERT_TRUE(BuildFlushMessage(flush));
    ASSERT_TRUE(Send(*client, flush));
    // Flush has no answer: the Ping's is the first frame back.
    EXPECT_TRUE(Ping(*client));
    // No waiting is needed: the Ping was sent after the Flush, so its reply means the Flush is
    // done.
    EXPECT_EQ(buffer.GetFill(), 0);

    // The route plays, then runs dry: one drop-out.
    for (int block = 0; block < 4; ++block)
        ASSERT_TRUE(Send(*client, StreamRecord(*clip)));
    ASSERT_TRUE(WaitFor([&] { return buffer.GetFill() == 4 * 256; }));
    // This clip only lends its memory as the output; its samples are overwritten.
    auto played = Testing::MakeClip(2, 256, kThreadedTCPAudioMIDIServerRate);
    // Six pulls of 256 samples against a fill of 1024: four are covered and the last two find the
    // buffer dry. The two together must count as one drop-out, not two.
    for (int block = 0; block < 6; ++block)
        (void)buffer.Pull(played->GetStreams(), 256, nullptr);
    ASSERT_EQ(buffer.GetDropouts(), 1);

    // The old client is destroyed by the assignment, which ends its connection.
    client = MakeClient();
    // The new client streams before it sends a Connect, and the block is still stored. The buffer
    // ran dry above, so the fill of 256 is this block alone, and the Connect that follows has
    // something to clear.
    ASSERT_TRUE(Send(*client, StreamRecord(*clip)));
    ASSERT_TRUE(WaitFor([&] { return buffer.GetFill() == 256; }));
    // A Connect resets the stream state even in the middle of a connection: the stored block goes
    // and both delays return to their starting values.
    ASSERT_TRUE(Connect(*client, 2, connectReply));
    EXPECT_EQ(buffer.GetFill(), 0);
    EXPECT_DOUBLE_EQ(server->GetNetworkDelay(), -1.0);
    EXPECT_DOUBLE_EQ(server->GetClientDelay(), 0.0);
    // The new connection starts afresh, and the drop-out the old one ended in stays counted.
    (void)buffer.Pull(played->GetStreams(), 256, nullptr);
    EXPECT_EQ(buffer.GetDropouts(), 1);
}

// The transit a block is taken to have had is half the server's own round trip, from its
// Connect reply to the Ping's arrival, which the sender's "dly" may shorten but never lengthen,
// nor shorten below the round trip the transport measured; a shorter "dly" the sender measured
// later shortens it again. A sender on another machine back from an outage streams before the
// reply reaches it and pings once it has: that Ping still measures the server's round trip.
TEST_F(ThreadedTCPAudioMIDIServerTest, TheTransitIsHalfTheServersOwnRoundTrip)
{
    server->Enable();
    auto clip = Testing::MakeClip(2, 256, kThreadedTCPAudioMIDIServerRate);
    CAudioMIDIStreamBuffer& buffer = *server->GetStreamBuffer();
    CConnectReply connectReply;
    auto client = MakeClient();
    ASSERT_TRUE(Connect(*client, 0, connectReply));
    // A sender that waits 40 ms before its Ping: the server's round trip is at least as long.
    std::this_thread::sleep_for(40ms);
    ASSERT_TRUE(Ping(*client));
    // The round trip spans the 40 ms pause, so half of it is at least 20 ms.
    EXPECT_GE(server->GetNetworkDelay(), 20.0);
    // The sender's 30 ms are shorter: half of them (loopback's own trip is far below them); its
    // 4 ms measured again later, half of those.
    ASSERT_TRUE(Send(*client, StreamRecord(*clip, false, nullptr, 30.0)));
    // The fill is used as the sign that the Stream was handled, and the delay is read straight
    // after. This relies on the server updating the delay no later than it stores the samples.
    ASSERT_TRUE(WaitFor([&] { return buffer.GetFill() == 256; }));
    EXPECT_DOUBLE_EQ(server->GetNetworkDelay(), 15.0);
    ASSERT_TRUE(Send(*client, StreamRecord(*clip)));
    ASSERT_TRUE(WaitFor([&] { return buffer.GetFill() == 512; }));
    // StreamRecord's default of 4 ms was sent here, and half of it is 2.
    EXPECT_DOUBLE_EQ(server->GetNetworkDelay(), 2.0);

    // Its Ping at once: the shorter of the two, the server's own on an idle machine.
    ASSERT_TRUE(Connect(*client, 0, connectReply));
    ASSERT_TRUE(Ping(*client));
    ASSERT_TRUE(Send(*client, StreamRecord(*clip)));
    ASSERT_TRUE(WaitFor([&] { return buffer.GetFill() == 256; }));
    EXPECT_GE(server->GetNetworkDelay(), 0.0);
    // The transit is half the shorter of the server's own round trip and the sender's 4 ms, so it
    // cannot exceed 2 ms however slow the machine is.
    EXPECT_LE(server->GetNetworkDelay(), 2.0);

    // A Stream first, the Ping 40 ms after the reply: the server's round trip, which a Stream
    // whose "dly" is longer does not shorten.
    ASSERT_TRUE(Connect(*client, 0, connectReply));
    ASSERT_TRUE(Send(*client, StreamRecord(*clip, false, nullptr, 500.0)));
    ASSERT_TRUE(WaitFor([&] { return buffer.GetFill() == 256; }));
    // The sender's 500 ms alone give no delay, as the server has no round trip of its own to
    // compare it with yet.
    EXPECT_DOUBLE_EQ(server->GetNetworkDelay(), -1.0);
    std::this_thread::sleep_for(40ms);
    ASSERT_TRUE(Ping(*client));
    EXPECT_GE(server->GetNetworkDelay(), 20.0);
    // Half the sender's 500 ms would be 250, so a value below that shows the server's own
    // measurement was used.
    EXPECT_LT(server->GetNetworkDelay(), 250.0);
}

TEST_F(ThreadedTCPAudioMIDIServerTest, OtherRatesGetOneResamplerReplacedWhenQualityChanges)
{
    server->Enable();
    auto client = MakeClient();
    CConnectReply connectReply;
    ASSERT_TRUE(Connect(*client, 0, connectReply));
    // 441 samples at 44.1 kHz last 10 ms, which is 480 samples at 48 kHz.
    auto clip = Testing::MakeClip(2, 441, 44100.0);
    for (int block = 0; block < 3; ++block)
        ASSERT_TRUE(Send(*client, StreamRecord(*clip)));
    // The exact fill after resampling is not known beforehand, so the Ping is the barrier here
    // instead of a wait for a given fill.
    ASSERT_TRUE(Ping(*client));
    EXPECT_TRUE(server->HasResampler());
    // Three blocks of the same rate share one resampler. A new one for each block would lose the
    // state carried from one block to the next.
    EXPECT_EQ(server->GetResamplerCreations(), 1);
    EXPECT_GT(server->GetStreamBuffer()->GetFill(), 0);
    // Each block gives 480 samples, one more when its fraction carries over.
    EXPECT_LE(server->GetStreamBuffer()->GetFill(), 3 * 481);

    server->SetResamplingQuality(2);
    ASSERT_TRUE(Send(*client, StreamRecord(*clip)));
    ASSERT_TRUE(Ping(*client));
    // The count is checked only after another Stream at 44.1 kHz, since a resampler is made while
    // a block is handled.
    EXPECT_EQ(server->GetResamplerCreations(), 2);

    // A block at the server's own rate needs no conversion, and the resampler is dropped and not
    // kept for later.
    auto equal = Testing::MakeClip(2, 256, kThreadedTCPAudioMIDIServerRate);
    ASSERT_TRUE(Send(*client, StreamRecord(*equal)));
    ASSERT_TRUE(Ping(*client));
    EXPECT_FALSE(server->HasResampler());
}

TEST_F(ThreadedTCPAudioMIDIServerTest, SamplesThatAreNotNormalNumbersArriveAsZero)
{
    server->Enable();
    auto client = MakeClient();
    CConnectReply connectReply;
    ASSERT_TRUE(Connect(*client, 0, connectReply));
    auto clip = Testing::MakeClip(2, 512, kThreadedTCPAudioMIDIServerRate);
    // Points into the clip itself, so the values written below are sent as part of channel 1.
    float* channel = clip->GetStreams().GetAt(1).GetData();
    // The last two are subnormal: they are not zero, but smaller than the smallest normal float,
    // about 1.18e-38.
    const float kAbnormal[] = {std::numeric_limits<float>::quiet_NaN(),
                               std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity(),
                               std::numeric_limits<float>::denorm_min(), -1e-40f};
    for (size_t index = 0; index < std::size(kAbnormal); ++index)
        channel[index] = kAbnormal[index];
    ASSERT_TRUE(Send(*client, StreamRecord(*clip)));
    ASSERT_TRUE(Send(*client, StreamRecord(*clip)));
    CAudioMIDIStreamBuffer& buffer = *server->GetStreamBuffer();
    ASSERT_TRUE(WaitFor([&] { return buffer.GetFill() == 1024; }));

    // Filled with ones, so that a zero found later must have been written by the Pull and not left
    // over from the start.
    std::vector<float> data(2 * 512, 1.0f);
    std::vector<DSP::CAudioStream> streams = {DSP::CAudioStream(data.data(), 512),
                                              DSP::CAudioStream(data.data() + 512, 512)};
    DSP::CAudioStreams outputs(2, streams.data(), false);
    ASSERT_TRUE(buffer.Pull(outputs, 512, nullptr));
    // Channel 1 begins at offset 512 of the flat array, so these are the five places where the odd
    // values were put.
    for (size_t index = 0; index < std::size(kAbnormal); ++index)
        EXPECT_EQ(data[512 + index], 0.0f) << index;
    // The first ordinary sample after the five arrives unchanged, as does channel 0: only the odd
    // values are replaced, not the whole block.
    EXPECT_EQ(data[512 + std::size(kAbnormal)], channel[std::size(kAbnormal)]);
    EXPECT_EQ(data[0], clip->GetStreams().GetAt(0).GetData()[0]);
}

TEST_F(ThreadedTCPAudioMIDIServerTest, ResampledBlocksScaleTheirEventTimes)
{
    server->Enable();
    auto client = MakeClient();
    CConnectReply connectReply;
    ASSERT_TRUE(Connect(*client, 0, connectReply));
    auto clip = Testing::MakeClip(2, 441, 44100.0);
    MIDI::CBufferMIDITarget midi(1);
    MIDI::CMIDIEvent event;
    // The time counts in samples of the block at its own rate of 44.1 kHz, so it has to be scaled
    // along with the audio.
    event.SetTime(100.0);
    ASSERT_TRUE(midi.ReceiveEvent(event));
    ASSERT_TRUE(Send(*client, StreamRecord(*clip, false, &midi)));
    ASSERT_TRUE(Ping(*client));
    CAudioMIDIStreamBuffer& buffer = *server->GetStreamBuffer();
    // The block is worth about 480 samples, less what the resampler holds back. At least 400 are
    // needed for the Pull below.
    ASSERT_GE(buffer.GetFill(), 400);

    std::vector<float> data(2 * 400);
    std::vector<DSP::CAudioStream> streams = {DSP::CAudioStream(data.data(), 400),
                                              DSP::CAudioStream(data.data() + 400, 400)};
    DSP::CAudioStreams outputs(2, streams.data(), false);
    MIDI::CBufferMIDITarget played(4);
    ASSERT_TRUE(buffer.Pull(outputs, 400, &played));
    ASSERT_EQ(played.GetCount(), 1);
    // 100 samples at 44.1 kHz are about 108.8 at 48 kHz, after the resampler's own delay.
    const double scaled = 100.0 * 48000.0 / 44100.0;
    // 100 * 48000 / 44100 is 108.84, so the event may not come before sample 108. The 200 samples
    // on top leave room for the resampler's delay, and the limit of about 308.8 still lies within
    // the 400 pulled.
    EXPECT_GE(played.GetEventAt(0).GetTime(), std::floor(scaled));
    EXPECT_LT(played.GetEventAt(0).GetTime(), scaled + 200.0);
}

// While the first streams, a second sender's Connect goes unanswered, as a busy port's does; once
// the first leaves, the second is served, and its audio takes the bus.
TEST_F(ThreadedTCPAudioMIDIServerTest, SecondSenderWaitsUntilTheFirstLeaves)
{
    server->Enable();
    auto first = MakeClient();
    CConnectReply reply;
    ASSERT_TRUE(Connect(*first, 2, reply));
    const auto clip = Testing::MakeClip(2, 256, kThreadedTCPAudioMIDIServerRate);
    // Sends a 256-sample block, 5.3 ms of audio, about every 5 ms, close to real time. The ASSERT
    // inside leaves only the lambda, so after a failed Send the test itself goes on.
    const auto streamFor = [&](std::chrono::milliseconds length)
    {
        const auto until = std::chrono::steady_clock::now() + length;
        while (std::chrono::steady_clock::now() < until)
        {
            ASSERT_TRUE(Send(*first, StreamRecord(*clip)));
            std::this_thread::sleep_for(5ms);
        }
    };
    // The first sender is well into its stream before the second one knocks.
    streamFor(300ms);
    auto second = MakeClient(300ms);
    Serialization::CMemDataObject record;
    ASSERT_TRUE(BuildConnectMessage(record, "second"));
    ASSERT_TRUE(Send(*second, record));
    std::vector<uint8_t> answer;
    ASSERT_TRUE(second->EnsureConnected());
    // Accepted by the system, not answered: no answer while the first streams.
    streamFor(300ms);
    // HasData is asked instead of reading, so nothing is taken from the connection and the reply
    // can still be received once the first sender has left.
    EXPECT_FALSE(second->HasData());
    EXPECT_TRUE(Ping(*first));
    EXPECT_FALSE(second->HasData());

    first.reset();
    second->SetReadTimeout(3s);
    // The Connect is not sent again: the one sent while the first was streaming was kept and is
    // answered now.
    ASSERT_TRUE(second->ReceiveFrame(answer, 1));
    Serialization::CMemDataObject parsed;
    ASSERT_TRUE(Parse(answer, parsed));
    ASSERT_TRUE(ReadConnectReply(parsed, reply));
    EXPECT_EQ(reply.server, "receiver");
    ASSERT_TRUE(Send(*second, StreamRecord(*clip)));
    EXPECT_TRUE(Ping(*second));
    // The name came with the second sender's Connect, so the buffer now belongs to that sender.
    EXPECT_STREQ(server->GetStreamBuffer()->GetClientName().c_str(), "second");
}

// Payload bytes a client sends raw, after which the server must end that connection or ignore the
// message, and serve the next client whole.
TEST_F(ThreadedTCPAudioMIDIServerTest, BadInputNeverHarmsTheNextClient)
{
    server->Enable();
    // Builds a raw frame: four magic bytes, then the length as eight bytes with the lowest first,
    // then the payload. The length is a separate argument so that it can disagree with the
    // payload.
    const auto frame = [](const std::vector<uint8_t>& payload, uint64_t length)
    {
        std::vector<uint8_t> bytes = {'M', 'n', 'c', 'p'};
        for (int index = 0; index < 8; ++index)
            bytes.push_back(static_cast<uint8_t>(length >> (8 * index)));
        bytes.insert(bytes.end(), payload.begin(), payload.end());
        return bytes;
    };
    Serialization::CMemDataObject record;
    ASSERT_TRUE(BuildPingMessage(record));
    const std::vector<uint8_t> ping = Image(record);
    record.Clear();
    ASSERT_TRUE(record.WriteString("msgType", "Dance"));
    const std::vector<uint8_t> unknown = Image(record);
    record.Clear();
    ASSERT_TRUE(record.WriteInt32("x", 1));
    const std::vector<uint8_t> untyped = Image(record);
    // A clip that is sound except for its rate of 1 Hz, so that nothing else can be the reason for
    // its rejection.
    auto badRate = Testing::MakeClip(2, 64, 1.0);
    const std::vector<uint8_t> rateOne = Image(StreamRecord(*badRate));
    auto huge = Testing::MakeClip(2, kThreadedTCPAudioMIDIServerCapacity * 2,
                                  kThreadedTCPAudioMIDIServerRate);
    const std::vector<uint8_t> tooLong = Image(StreamRecord(*huge));
    CStreamMessageFields fields;
    // Sent as compressed audio in place of a clip, to reach the path where decoding fails.
    const uint8_t garbage[] = {1, 2, 3, 4, 5, 6, 7, 8};
    fields.wavpack = garbage;
    fields.wavpackBytes = sizeof(garbage);
    ASSERT_TRUE(BuildStreamMessage(record, fields));
    const std::vector<uint8_t> garbageAudio = Image(record);
    // About a million characters, yet far below the 16 MiB frame limit, so it is the name that is
    // refused and not the frame's length.
    const std::string longName(1 << 20, 'n');
    auto clip = Testing::MakeClip(2, 64, kThreadedTCPAudioMIDIServerRate);
    // Starts from a valid 64-sample clip and lets the caller change the fields, so each message
    // built this way is wrong in one respect.
    const auto streamWith = [&](auto&& change)
    {
        CStreamMessageFields fields;
        fields.audio = clip.get();
        change(fields);
        Serialization::CMemDataObject built;
        EXPECT_TRUE(BuildStreamMessage(built, fields));
        return Image(built);
    };
    const std::vector<uint8_t> nameTooLong =
        streamWith([&](CStreamMessageFields& fields) { fields.client = longName.c_str(); });
    const std::vector<uint8_t> badUTF8 =
        streamWith([](CStreamMessageFields& fields) { fields.client = "\xff\xfe\xc0"; });
    const std::vector<uint8_t> nanDelay = streamWith(
        [](CStreamMessageFields& fields)
        { fields.delayMs = std::numeric_limits<double>::quiet_NaN(); });
    MIDI::CBufferMIDITarget manyEvents(10000);
    MIDI::CBufferMIDITarget lateEvent(1);
    {
        MIDI::CMIDIEvent event;
        for (int index = 0; index < 10000; ++index)
        {
            // The times stay within 0 to 63, inside the 64-sample block, so only the number of
            // events is at fault.
            event.SetTime(index % 64);
            ASSERT_TRUE(manyEvents.ReceiveEvent(event));
        }
        // Far past the end of a 64-sample block; here a single event is enough.
        event.SetTime(1e6);
        ASSERT_TRUE(lateEvent.ReceiveEvent(event));
    }
    const std::vector<uint8_t> tooManyEvents =
        streamWith([&](CStreamMessageFields& fields) { fields.midi = &manyEvents; });
    const std::vector<uint8_t> eventOutsideBlock =
        streamWith([&](CStreamMessageFields& fields) { fields.midi = &lateEvent; });
    const std::vector<uint8_t> good = Image(StreamRecord(*clip));
    Serialization::CMemDataObject connectRecord;
    ASSERT_TRUE(BuildConnectMessage(connectRecord, "sender"));
    const std::vector<uint8_t> connect = Image(connectRecord);
    const std::vector<uint8_t> pingFrame = frame(ping, ping.size());
    const std::vector<uint8_t> goodFrame = frame(good, good.size());

    enum class Outcome
    {
        // The server ends the connection itself.
        Closed,
        // The message is ignored and the connection kept: a Ping after it is answered.
        Kept,
        // The client leaves right after sending.
        ClientLeaves,
    };
    // Takes the first count bytes, to act as a client that leaves part-way; count must not exceed
    // the size. With 12 it yields the header alone.
    const auto part = [](const std::vector<uint8_t>& bytes, size_t count)
    { return std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(count)); };
    // The bytes are sent exactly as listed. The two oversized lengths come without a payload, so
    // the header alone must end the connection. Records that parse poorly or have no known type
    // are ignored, while a Stream with bad content costs the sender its connection.
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
        Outcome outcome;
    } kCases[] = {
        {"wrong magic", {'X', 'n', 'c', 'p', 2, 0, 0, 0, 0, 0, 0, 0, 'h', 'i'}, Outcome::Closed},
        {"length 0xFFFFFFFF", frame({}, 0xFFFFFFFFull), Outcome::Closed},
        {"length over the cap", frame({}, (uint64_t{16} << 20) + 1), Outcome::Closed},
        {"truncated header", {'M', 'n', 'c'}, Outcome::Closed},
        {"truncated payload", frame(ping, ping.size() + 10), Outcome::Closed},
        {"not a record", frame({'n', 'o', 'p', 'e'}, 4), Outcome::Kept},
        {"no msgType", frame(untyped, untyped.size()), Outcome::Kept},
        {"unknown msgType", frame(unknown, unknown.size()), Outcome::Kept},
        {"rate 1 Hz", frame(rateOne, rateOne.size()), Outcome::Closed},
        {"more samples than the ring", frame(tooLong, tooLong.size()), Outcome::Closed},
        {"garbage wpsAudio", frame(garbageAudio, garbageAudio.size()), Outcome::Closed},
        {"1 MB name", frame(nameTooLong, nameTooLong.size()), Outcome::Closed},
        {"invalid UTF-8 name", frame(badUTF8, badUTF8.size()), Outcome::Closed},
        {"NaN delay", frame(nanDelay, nanDelay.size()), Outcome::Closed},
        {"more events than the store", frame(tooManyEvents, tooManyEvents.size()), Outcome::Closed},
        {"event outside the block", frame(eventOutsideBlock, eventOutsideBlock.size()),
         Outcome::Closed},
        {"rate 0", frame(ForgedStream(2, 64, 0.0), ForgedStream(2, 64, 0.0).size()),
         Outcome::Closed},
        {"negative rate",
         frame(ForgedStream(2, 64, -48000.0), ForgedStream(2, 64, -48000.0).size()),
         Outcome::Closed},
        {"NaN rate",
         frame(ForgedStream(2, 64, std::numeric_limits<double>::quiet_NaN()),
               ForgedStream(2, 64, std::numeric_limits<double>::quiet_NaN()).size()),
         Outcome::Closed},
        {"10^6 channels",
         frame(ForgedStream(1000000, 64, kThreadedTCPAudioMIDIServerRate),
               ForgedStream(1000000, 64, kThreadedTCPAudioMIDIServerRate).size()),
         Outcome::Closed},
        {"10^9 samples",
         frame(ForgedStream(2, 1000000000, kThreadedTCPAudioMIDIServerRate),
               ForgedStream(2, 1000000000, kThreadedTCPAudioMIDIServerRate).size()),
         Outcome::Closed},
        {"leaves after connecting", {}, Outcome::ClientLeaves},
        {"leaves after a header", part(pingFrame, 12), Outcome::ClientLeaves},
        {"leaves mid-payload", part(pingFrame, pingFrame.size() - 2), Outcome::ClientLeaves},
        {"leaves after Connect", frame(connect, connect.size()), Outcome::ClientLeaves},
        {"leaves after Ping", pingFrame, Outcome::ClientLeaves},
        {"leaves mid-Stream", part(goodFrame, goodFrame.size() / 2), Outcome::ClientLeaves},
    };
    for (const auto& testCase : kCases)
    {
        SCOPED_TRACE(testCase.name);
        // A raw socket is used because CTCPClientConnection frames what it sends and could not
        // produce a wrong magic or half a header.
        int socket = Platform::Sockets::ConnectSocket("127.0.0.1", port, 2s, nullptr, nullptr);
        ASSERT_GE(socket, 0);
        size_t offset = 0;
        // A write may take only part of the bytes, so it is repeated from the new offset. With no
        // bytes at all the loop is skipped and the client has merely connected.
        while (offset < testCase.bytes.size())
        {
            size_t sent = 0;
            ASSERT_EQ(Platform::Sockets::WriteSocket(socket, testCase.bytes.data() + offset,
                                                     testCase.bytes.size() - offset, 2s, nullptr,
                                                     sent),
                      Platform::Sockets::SocketStatus::Done);
            offset += sent;
        }
        if (testCase.outcome == Outcome::Kept)
        {
            size_t sent = 0;
            ASSERT_EQ(Platform::Sockets::WriteSocket(socket, pingFrame.data(), pingFrame.size(), 2s,
                                                     nullptr, sent),
                      Platform::Sockets::SocketStatus::Done);
            ASSERT_EQ(sent, pingFrame.size());
            // The whole reply is 14 bytes: the 12-byte header and the two letters "Ok".
            uint8_t answer[14] = {};
            size_t got = 0;
            size_t total = 0;
            // The reply may arrive in pieces. The loop ends at 14 bytes or at the first read that
            // is not Done; missing bytes stay zero, so a short reply fails both checks below.
            while (total < sizeof(answer) &&
                   Platform::Sockets::ReadSocket(socket, answer + total, sizeof(answer) - total, 2s,
                                                 nullptr, got) == Platform::Sockets::SocketStatus::Done)
                total += got;
            EXPECT_EQ(total, sizeof(answer));
            EXPECT_EQ(std::memcmp(answer + 12, "Ok", 2), 0);
        }
        else if (testCase.outcome == Outcome::Closed)
        {
            // The server ends the connection itself, within its read timeout at most.
            uint8_t byte = 0;
            size_t got = 0;
            // Only an orderly end passes: a timeout, or a byte of reply, would give another
            // status. The truncated cases take longest, as the server has to give up waiting for
            // the rest.
            EXPECT_EQ(Platform::Sockets::ReadSocket(socket, &byte, 1, 5s, nullptr, got),
                      Platform::Sockets::SocketStatus::Closed);
        }
        // A client of the ClientLeaves kind comes straight here after its last byte. The socket is
        // closed before the next client connects, so the check that follows starts with this
        // sender gone.
        Platform::Sockets::CloseSocket(socket);
        ExpectServed();
    }
}

TEST_F(ThreadedTCPAudioMIDIServerTest, DestructionEndsAServedConnectionAtOnce)
{
    server->Enable();
    auto client = MakeClient();
    CConnectReply reply;
    ASSERT_TRUE(Connect(*client, 2, reply));
    const auto start = ThreadedTCPAudioMIDIServerClock::now();
    // The client is still connected and idle, so the destructor has to end the connection itself
    // and cannot wait for the client to leave.
    server.reset();
    EXPECT_LT(ThreadedTCPAudioMIDIServerClock::now() - start, 1s);
}

// Stands outside the fixture because it needs two servers on one port and none that is already
// running.
TEST(ThreadedTCPAudioMIDIServerPortTest, SecondServerOnTheSamePortFailsToStart)
{
    ThreadedTCPAudioMIDIServer first("127.0.0.1", 0, kThreadedTCPAudioMIDIServerRate);
    ASSERT_TRUE(first.Start());
    // Asks for the very port the first server was given, which is taken for as long as that server
    // lives.
    ThreadedTCPAudioMIDIServer second("127.0.0.1", first.GetListeningPort(),
                                      kThreadedTCPAudioMIDIServerRate);
    EXPECT_FALSE(second.Start());
    // A failed Start leaves no active buffer, and the server must still be destroyed without
    // trouble at the end of the test.
    EXPECT_EQ(second.GetActiveStreamBuffer(), nullptr);
}

} // namespace
} // namespace Mirren::Audio::IO::TCPIO
