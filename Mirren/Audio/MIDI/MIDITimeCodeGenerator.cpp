/*
 * Turns the transport's position into MIDI Time Code at 30 frames per second, with the tempo as
 * optional user-bits text. Process compares each block with what the last one led it to expect: a
 * start, a jump or a changed lead sends a full-frame message and restarts the cycle of eight
 * quarter-frame pieces, which then run on while the transport plays. The phase carried between
 * blocks is the distance in samples from the block's start to the next quarter frame. Both kinds
 * of message split their position with SplitSeconds and CarryWholeSecond, so blocks must be
 * processed in order, with Reset to begin afresh.
 */
#include "Mirren/Audio/MIDI/MIDITimeCodeGenerator.h"

#include "Mirren/Audio/MIDI/MIDIEvent.h"
#include "Mirren/Audio/MIDI/MIDITarget.h"
#include "Mirren/Audio/MIDI/TransportInfo.h"

#include <algorithm>
#include <cmath>

namespace Mirren::Audio::MIDI
{

namespace
{

constexpr int kQuarterFramesPerFrame = 4;
constexpr int kQuarterFramePieces = 8;
constexpr double kSecondsPerHour = 3600.0;
constexpr double kTimeCodeSecondsPerMinute = 60.0;
constexpr int kSecondsPerMinuteCount = 60;
constexpr int kMinutesPerHour = 60;
// Quarter frames a hair before zero still count as zero rather than being dropped.
constexpr double kBeforeZeroToleranceSeconds = 0.0001;
// Quarter frames closer than a sample are not told apart.
constexpr double kMinFrameStepSamples = 1.0;
// The text has three digits before the point, so a tempo of 1000 or more is not sent.
constexpr double kMaxTempo = 1000.0;
constexpr double kTempoFractionScale = 1000.0;
// Guards the thousandths of a tempo such as 120.1 against the binary fraction just below them.
constexpr double kTempoFractionEpsilon = 1e-6;

// MIDI Time Code bytes.
constexpr uint8_t kFullFrameSysExStart = 0xF0;
constexpr uint8_t kFullFrameSysExEnd = 0xF7;
constexpr uint8_t kRealTimeUniversal = 0x7F;
constexpr uint8_t kAllDevices = 0x7F;
constexpr uint8_t kTimeCodeSubId = 0x01;
constexpr uint8_t kFullFrameSubId = 0x01;
constexpr uint8_t kUserBitsSubId = 0x02;
constexpr uint8_t kQuarterFrameStatus = 0xF1;
// Rate bits of the hours byte and of the last quarter-frame piece: 30 frames per second.
constexpr uint8_t kRate30HoursBits = 0x60;
constexpr int kRate30PieceBits = 6;

// A position split into time-code fields.
struct STimeCode
{
    int64_t hours;
    int64_t minutes;
    int64_t seconds;
    double frames;
};

// Expects t of zero or more, which both callers ensure. For 3725.5 seconds it gives 1 hour, 2
// minutes, 5 seconds and 15.0 frames; the frames keep their fraction so that the callers can
// choose how to round.
[[nodiscard]] STimeCode SplitSeconds(double t) noexcept
{
    STimeCode code{};
    code.hours = static_cast<int64_t>(std::floor(t / kSecondsPerHour));
    t -= static_cast<double>(code.hours % 256) * kSecondsPerHour;
    code.minutes = static_cast<int64_t>(std::trunc(t / kTimeCodeSecondsPerMinute));
    t -= static_cast<double>(code.minutes % 256) * kTimeCodeSecondsPerMinute;
    code.seconds = static_cast<int64_t>(std::trunc(t));
    code.frames =
        (t - static_cast<double>(code.seconds)) * CMIDITimeCodeGenerator::kFramesPerSecond;
    return code;
}

// A frame number of 30 does not exist at 30 frames per second: it is frame 0 of the next
// second (rounding lands there in the last frame of a second).
void CarryWholeSecond(int64_t& frame, STimeCode& code) noexcept
{
    if (frame < CMIDITimeCodeGenerator::kFramesPerSecond)
        return;
    frame -= CMIDITimeCodeGenerator::kFramesPerSecond;
    // The carry can run all the way up: 0:59:59 with frame 30 becomes 1:00:00 with frame 0.
    if (++code.seconds < kSecondsPerMinuteCount)
        return;
    code.seconds = 0;
    if (++code.minutes < kMinutesPerHour)
        return;
    code.minutes = 0;
    ++code.hours;
}

[[nodiscard]] uint8_t Byte(int64_t value) noexcept
{
    return static_cast<uint8_t>(value & 0xFF);
}

// Only the first size bytes count; callers fill the rest with 0. Longer messages go out as
// consecutive pieces of up to four bytes at the same time, so the order of the calls is the order
// of the bytes.
void Send(IMIDITarget& out, double time, int size, uint8_t b0, uint8_t b1, uint8_t b2,
          uint8_t b3) noexcept
{
    CMIDIEvent event;
    event.SetMessage(size, b0, b1, b2, b3);
    event.SetTime(time);
    out.ReceiveEvent(event);
}

// One user-bits message carrying four characters, each as two nibbles, high nibble first.
void SendUserBits(IMIDITarget& out, const char (&text)[4]) noexcept
{
    // The characters fill eight nibbles and the ninth stays 0. 'B', 0x42, becomes 4 and then 2.
    uint8_t nibbles[9] = {};
    for (int index = 0; index < 4; ++index)
    {
        nibbles[2 * index] = static_cast<uint8_t>((text[index] >> 4) & 0x0F);
        nibbles[2 * index + 1] = static_cast<uint8_t>(text[index] & 0x0F);
    }
    Send(out, 0.0, 4, kFullFrameSysExStart, kRealTimeUniversal, kAllDevices, kTimeCodeSubId);
    Send(out, 0.0, 4, kUserBitsSubId, nibbles[0], nibbles[1], nibbles[2]);
    Send(out, 0.0, 4, nibbles[3], nibbles[4], nibbles[5], nibbles[6]);
    Send(out, 0.0, 3, nibbles[7], nibbles[8], kFullFrameSysExEnd, 0);
}

[[nodiscard]] char Digit(int64_t value) noexcept
{
    return static_cast<char>('0' + value % 10);
}

} // namespace

// With playing false, the next block of a running transport counts as a start and sends a full
// frame.
void CMIDITimeCodeGenerator::Reset() noexcept
{
    playing = false;
    phaseSamples = 0.0;
    expectedPositionSamples = 0;
    quarterFrameIndex = 0;
    lastLeadSeconds = 0.0;
}

void CMIDITimeCodeGenerator::Process(IMIDITarget& out, const DSP::ITransportInfo* transport,
                                     double sampleRate, int blockLength,
                                     double leadSeconds) noexcept
{
    // The lead is still remembered, so a change made while there is no transport does not count as
    // a restart later.
    if (transport == nullptr)
    {
        lastLeadSeconds = leadSeconds;
        return;
    }
    // Written as a negated comparison so that a NaN rate is turned away too.
    if (!(sampleRate > 0.0) || !std::isfinite(sampleRate) || blockLength < 0)
        return;
    const bool wasPlaying = playing;
    playing = transport->IsPlaying();
    // At 48000 Hz a quarter frame is 400 samples; at 44100 Hz it is 367.5, which is why the phase
    // is kept as a double. The lower bound keeps the sending loop from taking tiny steps at very
    // low rates.
    const double step =
        std::max(sampleRate / (kFramesPerSecond * kQuarterFramesPerFrame), kMinFrameStepSamples);
    // A negative phase is lifted by whole steps, which keeps the quarter-frame grid: -500 with a
    // step of 400 becomes 300.
    double p = phaseSamples;
    if (!std::isfinite(p))
        p = 0.0;
    else if (p < 0.0)
        p += std::ceil(-p / step) * step;

    const int64_t position = transport->GetProjectTimeSamples();
    // One block of deviation either way is tolerated: with 10000 expected and blocks of 512,
    // positions from 9488 to 10512 still count as continuous.
    const bool jumped = position > expectedPositionSamples + blockLength ||
                        position < expectedPositionSamples - blockLength;
    const bool restart = (playing && !wasPlaying) || jumped || leadSeconds != lastLeadSeconds;
    const double tempo = transport->GetTempo();
    // lastTempo changes only when a tempo is sent, so an out-of-range value is not remembered.
    if (sendTempo && (restart || tempo != lastTempo) && tempo > 0.0 && tempo < kMaxTempo)
    {
        lastTempo = tempo;
        SendTempo(out, tempo);
    }
    const double seconds = transport->GetProjectTimeSeconds() + leadSeconds;
    if (restart)
    {
        // A start begins its grid at the block's start, while a jump during playback keeps the
        // running phase. SendFullFrame may then move p later, to the frame it names.
        if (!wasPlaying)
            p = 0.0;
        p = SendFullFrame(out, seconds, sampleRate, p);
        quarterFrameIndex = 0;
        phaseSamples = p;
    }
    if (playing)
    {
        // p may lie beyond this block, for instance 96000 samples for a start 2 seconds ahead at
        // 48000 Hz. The loop then sends nothing, and the phase shrinks by blockLength per block
        // until it falls inside one.
        for (; p < blockLength; p += step)
            SendQuarterFrame(out, seconds + p / sampleRate, p);
        phaseSamples = p - blockLength;
        expectedPositionSamples = position + blockLength;
    }
    else
    {
        expectedPositionSamples = position;
    }
    lastLeadSeconds = leadSeconds;
}

// Names the frame at which the quarter frames are to begin and returns that moment as a sample
// offset, so that the two agree. The message itself goes out at the block's start.
double CMIDITimeCodeGenerator::SendFullFrame(IMIDITarget& out, double positionSeconds,
                                             double sampleRate, double p) noexcept
{
    double t = positionSeconds;
    if (t >= 0.0)
    {
        t += p / sampleRate;
    }
    else
    {
        // The start lies in the future: the time code starts at zero when the transport gets
        // there.
        p = -t * sampleRate;
        t = 0.0;
    }
    STimeCode code = SplitSeconds(t);
    // Half a sample of tolerance, so a position on a frame boundary names that frame.
    int64_t frame =
        static_cast<int64_t>(std::ceil(code.frames - kFramesPerSecond / (2.0 * sampleRate)));
    // Must be worked out before the carry changes frame and code. At 48000 Hz, 29.5 frames rounds
    // up to 30 and waits 0.5 * 1600 = 800 samples; after the carry, frame would be 0 and the
    // difference negative.
    const double delaySamples = (frame - code.frames) * sampleRate / kFramesPerSecond;
    if (delaySamples > 0.0)
        p += delaySamples;
    CarryWholeSecond(frame, code);
    Send(out, 0.0, 4, kFullFrameSysExStart, kRealTimeUniversal, kAllDevices, kTimeCodeSubId);
    // The hour is cut to five bits so that it cannot spill into the rate bits above it.
    Send(out, 0.0, 4, kFullFrameSubId, Byte((code.hours & 0x1F) | kRate30HoursBits),
         Byte(code.minutes), Byte(code.seconds));
    Send(out, 0.0, 2, Byte(frame), kFullFrameSysExEnd, 0, 0);
    return p;
}

void CMIDITimeCodeGenerator::SendQuarterFrame(IMIDITarget& out, double seconds,
                                              double time) noexcept
{
    // Leaves without advancing quarterFrameIndex, so the first piece actually sent is still piece
    // 0.
    if (!(seconds > -kBeforeZeroToleranceSeconds))
        return;
    STimeCode code = SplitSeconds(std::max(seconds, 0.0));
    // Rounding to the nearest frame lets a position computed as 9.9999 name frame 10, not 9.
    int64_t frame = static_cast<int64_t>(std::round(code.frames));
    CarryWholeSecond(frame, code);
    int64_t piece = 0;
    // Each field is spread over two pieces, low four bits first: frame 29, 0x1D, gives 13 in piece
    // 0 and 1 in piece 1.
    switch (quarterFrameIndex)
    {
    case 0:
        piece = frame & 0x0F;
        break;
    case 1:
        piece = (frame >> 4) & 1;
        break;
    case 2:
        piece = code.seconds & 0x0F;
        break;
    case 3:
        piece = (code.seconds >> 4) & 3;
        break;
    case 4:
        piece = code.minutes & 0x0F;
        break;
    case 5:
        piece = (code.minutes >> 4) & 3;
        break;
    case 6:
        piece = code.hours & 0x0F;
        break;
    default:
        // The fifth bit of the hour shares this piece with the rate: hour 17 gives 1 | 6 = 7.
        piece = ((code.hours >> 4) & 1) | kRate30PieceBits;
        break;
    }
    // The piece number sits in the high nibble and its value in the low one, so piece 3 with value
    // 2 is sent as 0x32.
    Send(out, time, 2, kQuarterFrameStatus, Byte(quarterFrameIndex * 16 + piece), 0, 0);
    quarterFrameIndex = (quarterFrameIndex + 1) % kQuarterFramePieces;
}

void CMIDITimeCodeGenerator::SendTempo(IMIDITarget& out, double tempo) noexcept
{
    const auto thousandths =
        static_cast<int64_t>(std::floor(tempo * kTempoFractionScale + kTempoFractionEpsilon));
    const int64_t whole = thousandths / 1000;
    const int64_t fraction = thousandths % 1000;
    SendUserBits(out, {'@', 'B', 'P', 'M'});
    SendUserBits(out, {'=', Digit(whole / 100), Digit(whole / 10), Digit(whole)});
    SendUserBits(out, {'.', Digit(fraction / 100), Digit(fraction / 10), Digit(fraction)});
}

} // namespace Mirren::Audio::MIDI
