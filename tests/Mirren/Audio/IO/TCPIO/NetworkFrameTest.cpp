// Frames over a stream that moves a few bytes at a time, stalls, is interrupted or lies about
// lengths: complete frames or a failure, never half a payload or a peer-sized allocation.
#include "Mirren/Audio/IO/TCPIO/NetworkFrame.h"

#include "Mirren/Audio/IO/TCPIO/NetworkMessages.h"

#include "ScriptedByteStream.h"

#include <gtest/gtest.h>

#include <numeric>

namespace Mirren::Audio::IO::TCPIO
{
namespace
{

using Testing::CScriptedByteStream;
using Testing::FrameHeader;

// Byte i is (7i + 3) mod 256: 3, 10, 17 and so on, with 255 at index 36 and 6 at index 37. As 7 is
// odd, the pattern repeats only after 256 bytes, so a piece that is lost, doubled or shifted shows
// in a comparison unless the shift is a multiple of 256.
std::vector<uint8_t> Payload(size_t size)
{
    std::vector<uint8_t> payload(size);
    for (size_t index = 0; index < size; ++index)
        payload[index] = static_cast<uint8_t>(index * 7 + 3);
    return payload;
}

TEST(NetworkFrameTest, HeaderImageIsMagicThenLittleEndianLength)
{
    CScriptedByteStream stream;
    const std::vector<uint8_t> payload = {'a', 'b', 'c'};
    // The result counts the payload alone: 3, although 15 bytes go out (4 of magic, 8 of length, 3
    // of payload).
    EXPECT_EQ(WriteNetworkFrame(stream, payload.data(), payload.size()), 3);
    const std::vector<uint8_t> expected = {'M', 'n', 'c', 'p', 3,   0,   0,  0,
                                           0,   0,   0,   0,   'a', 'b', 'c'};
    EXPECT_EQ(stream.written, expected);

    CScriptedByteStream pingStream;
    EXPECT_EQ(WriteNetworkFrame(pingStream, kPingReply, sizeof(kPingReply)), 2);
    // 0x4F 0x6B is "Ok" in ASCII. Written as numbers, the expected bytes do not depend on
    // kPingReply itself.
    const std::vector<uint8_t> ping = {'M', 'n', 'c', 'p', 2, 0, 0, 0, 0, 0, 0, 0, 0x4F, 0x6B};
    EXPECT_EQ(pingStream.written, ping);
}

TEST(NetworkFrameTest, HeaderAndPayloadGoInOneWrite)
{
    // The calls are the sizes of the writes expected: 12 header bytes plus the payload, so 4096
    // gives a single call of 4108. A size of 0 makes no call and returns 0.
    const struct
    {
        size_t size;
        int result;
        std::vector<size_t> calls;
    } kCases[] = {
        {0, 0, {}},
        {1, 1, {13}},
        {4096, 4096, {4108}},
        {4097, 4097, {4109}},
        {100000, 100000, {100012}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.size);
        CScriptedByteStream stream;
        const std::vector<uint8_t> payload = Payload(c.size);
        EXPECT_EQ(WriteNetworkFrame(stream, payload.data(), payload.size()), c.result);
        EXPECT_EQ(stream.writeCalls, c.calls);
        // An empty payload wrote nothing, so there is no header to read back.
        if (c.size > 0)
        {
            CScriptedByteStream reader;
            reader.AddBytes(stream.written);
            std::vector<uint8_t> read;
            EXPECT_EQ(ReadNetworkFrame(reader, read, 0), c.result);
            EXPECT_EQ(read, payload);
        }
    }
}

TEST(NetworkFrameTest, ShortWritesAndInterruptionsCompleteTheFrame)
{
    CScriptedByteStream stream;
    // At 5 bytes a write, the 5012 bytes of this frame need more than a thousand calls. After a
    // short or interrupted write the writer has to go on from where it stood; the full image is
    // compared below, so a piece sent twice or skipped would show.
    stream.pieceBytes = 5;
    stream.writeEvents = {ByteStreamStatus::Interrupted, ByteStreamStatus::Done,
                          ByteStreamStatus::Interrupted};
    const std::vector<uint8_t> payload = Payload(5000);
    ASSERT_EQ(WriteNetworkFrame(stream, payload.data(), payload.size()), 5000);
    std::vector<uint8_t> expected = FrameHeader(5000);
    expected.insert(expected.end(), payload.begin(), payload.end());
    EXPECT_EQ(stream.written, expected);
}

TEST(NetworkFrameTest, WriteFailures)
{
    const std::vector<uint8_t> payload = Payload(5000);
    for (const ByteStreamStatus status :
         {ByteStreamStatus::TimedOut, ByteStreamStatus::Closed, ByteStreamStatus::Failed})
    {
        // The first write moves part of the frame; the next one fails.
        CScriptedByteStream stream;
        stream.pieceBytes = 1000;
        stream.writeEvents = {ByteStreamStatus::Done, status};
        // Part of the frame is already out when the failure comes. The result is still the failure
        // code and not a count of the bytes moved, so a caller cannot mistake a cut frame for a
        // short success.
        EXPECT_EQ(WriteNetworkFrame(stream, payload.data(), payload.size()), kNetworkFrameFailed);
    }
    CScriptedByteStream stream;
    // One byte over the cap is refused before the first write, so the peer never gets a header
    // whose payload would not follow.
    const std::vector<uint8_t> tooLong(kMaxNetworkFramePayloadBytes + 1);
    EXPECT_EQ(WriteNetworkFrame(stream, tooLong.data(), tooLong.size()), kNetworkFrameFailed);
    EXPECT_TRUE(stream.writeCalls.empty());
}

TEST(NetworkFrameTest, OneBytePerReadWithInterruptionsReadsEachFrameExactly)
{
    CScriptedByteStream stream;
    stream.pieceBytes = 1;
    const std::vector<uint8_t> first = Payload(5000);
    const std::vector<uint8_t> second = {'O', 'k'};
    std::vector<uint8_t> bytes = FrameHeader(first.size());
    // The cut after 7 bytes falls inside the length field: the 4 bytes of magic and 3 of the 8
    // length bytes arrive before the interruption and must be kept across it.
    stream.AddBytes({bytes.begin(), bytes.begin() + 7});
    stream.AddEvent(ByteStreamStatus::Interrupted);
    stream.AddBytes({bytes.begin() + 7, bytes.end()});
    stream.AddBytes({first.begin(), first.begin() + 4100});
    // Two interruptions in a row, 4100 bytes into the payload. The read below is given 0 retries,
    // so interruptions do not use them up as timeouts do.
    stream.AddEvent(ByteStreamStatus::Interrupted);
    stream.AddEvent(ByteStreamStatus::Interrupted);
    stream.AddBytes({first.begin() + 4100, first.end()});
    stream.AddBytes(FrameHeader(2));
    stream.AddBytes(second);

    std::vector<uint8_t> payload;
    ASSERT_EQ(ReadNetworkFrame(stream, payload, 0), 5000);
    EXPECT_EQ(payload, first);
    // 14 is the whole second frame, 12 + 2. A reader that took more than its own frame would lose
    // the start of the next one.
    EXPECT_EQ(stream.GetUnreadBytes(), 14u);
    // The vector still holds the first frame's 5000 bytes and has to come back with exactly 2.
    ASSERT_EQ(ReadNetworkFrame(stream, payload, 0), 2);
    EXPECT_TRUE(IsPingReply(payload.data(), payload.size()));
}

TEST(NetworkFrameTest, StallMidFrameFailsAfterTheRetriesWithNothingReturned)
{
    const std::vector<uint8_t> body = Payload(6000);
    // Each timeout uses up one retry: with 1 retry the first stall is absorbed and a second one
    // ends the read, even though the missing 1000 bytes are next in the script.
    const struct
    {
        const char* name;
        int timeouts;
        int retries;
        int result;
    } kCases[] = {
        {"no retry", 1, 0, kNetworkFrameFailed},
        {"one retry absorbs one stall", 1, 1, 6000},
        {"stall longer than the retries", 2, 1, kNetworkFrameFailed},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CScriptedByteStream stream;
        stream.AddBytes(FrameHeader(body.size()));
        stream.AddBytes({body.begin(), body.begin() + 5000});
        for (int index = 0; index < c.timeouts; ++index)
            stream.AddEvent(ByteStreamStatus::TimedOut);
        stream.AddBytes({body.begin() + 5000, body.end()});
        // Leftover bytes make both outcomes visible: a failure has to empty the vector, a success
        // has to replace what it held.
        std::vector<uint8_t> payload = {1, 2, 3};
        EXPECT_EQ(ReadNetworkFrame(stream, payload, c.retries), c.result);
        EXPECT_EQ(payload, c.result < 0 ? std::vector<uint8_t>() : body);
    }
}

TEST(NetworkFrameTest, RefusedFramesAllocateNothing)
{
    std::vector<uint8_t> shortHeader = FrameHeader(10);
    shortHeader.resize(7);
    // The length is 64 bits wide: read as 32 bits, (1 << 32) + 16 would pass for 16.
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
        int result;
    } kCases[] = {
        {"wrong magic", FrameHeader(10, "MNCP"), kNetworkFrameBadMagic},
        {"length 0xFFFFFFFF", FrameHeader(0xFFFFFFFFu), kNetworkFrameTooLong},
        {"just over the cap", FrameHeader(kMaxNetworkFramePayloadBytes + 1), kNetworkFrameTooLong},
        {"high half of the length set", FrameHeader((uint64_t{1} << 32) + 16),
         kNetworkFrameTooLong},
        {"header cut short", shortHeader, kNetworkFrameFailed},
        {"payload missing", FrameHeader(1000), kNetworkFrameFailed},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CScriptedByteStream stream;
        stream.AddBytes(c.bytes);
        // A refused header leaves the bytes after it unread; a cut-short frame meets the close.
        if (c.result == kNetworkFrameFailed)
            stream.AddEvent(ByteStreamStatus::Closed);
        else
            stream.AddBytes(Payload(8));
        std::vector<uint8_t> payload;
        EXPECT_EQ(ReadNetworkFrame(stream, payload, 0), c.result);
        EXPECT_TRUE(payload.empty());
        // No capacity means that no buffer was sized from the announced length, not even for
        // "payload missing", whose 1000 bytes are accepted by the header check but never arrive.
        EXPECT_EQ(payload.capacity(), 0u);
        if (c.result != kNetworkFrameFailed)
        {
            // Only the 12 header bytes were taken; the 8 bytes after them are still in the stream.
            EXPECT_EQ(stream.GetUnreadBytes(), 8u);
        }
    }
    // An empty frame is a frame: 0, payload untouched but emptied.
    CScriptedByteStream stream;
    stream.AddBytes(FrameHeader(0));
    std::vector<uint8_t> payload = {9};
    // The reader takes a frame of length 0 although WriteNetworkFrame sends nothing for an empty
    // payload. 0 is a success, so callers must not treat it as a failure.
    EXPECT_EQ(ReadNetworkFrame(stream, payload, 0), 0);
    EXPECT_TRUE(payload.empty());
}

TEST(NetworkFrameTest, TruncatedPayloadReturnsNothing)
{
    CScriptedByteStream stream;
    const std::vector<uint8_t> body = Payload(9000);
    stream.AddBytes(FrameHeader(body.size()));
    // 8999 of 9000 bytes: the three retries below cannot make up for the last one, and what did
    // arrive is not handed over.
    stream.AddBytes({body.begin(), body.begin() + 8999});
    std::vector<uint8_t> payload;
    EXPECT_EQ(ReadNetworkFrame(stream, payload, 3), kNetworkFrameFailed);
    EXPECT_TRUE(payload.empty());
}

TEST(NetworkFrameTest, PingReplyIsExactlyOk)
{
    // Both the length and the case count: "Ok" followed by a zero byte is 3 bytes long and is no
    // reply. The empty case may pass a null pointer with size 0.
    const struct
    {
        std::vector<uint8_t> bytes;
        bool isReply;
    } kCases[] = {
        {{'O', 'k'}, true}, {{'O', 'K'}, false}, {{'O', 'k', 0}, false},
        {{'O'}, false},     {{}, false},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(IsPingReply(c.bytes.data(), c.bytes.size()), c.isReply);
}

} // namespace
} // namespace Mirren::Audio::IO::TCPIO
