// The host's transport as a plug-in sees it: play and record state, position, tempo and time
// signature, each with the event that tells of its changes.
#pragma once

#include <cstdint>

namespace Mirren::Core
{
class IEventProvider;
}

namespace Mirren::Audio::Plugin
{

// Supplied by a host of the framework; the framework holds no implementation. The operations
// keep the order in which hosts implement them. Setters ask the host for a change: the host
// decides, and the getters and events tell what it did. Events fire on the thread that made the
// change; a listener that needs another thread goes through a proxy.
class ITransportControl
{
public:
    [[nodiscard]] virtual bool IsPlaying() const = 0;
    virtual void SetPlaying(bool isPlaying) = 0;
    [[nodiscard]] virtual Core::IEventProvider& GetPlayingChangedEvent() = 0;

    [[nodiscard]] virtual bool IsRecording() const = 0;
    virtual void SetRecording(bool isRecording) = 0;
    [[nodiscard]] virtual Core::IEventProvider& GetRecordingChangedEvent() = 0;

    // The position has no change event: it moves with every block while playing, so readers
    // poll it.
    [[nodiscard]] virtual std::int64_t GetPosition() const = 0;
    virtual void SetPosition(std::int64_t positionSamples) = 0;

    [[nodiscard]] virtual double GetTempo() const = 0;
    virtual void SetTempo(double tempoBpm) = 0;
    [[nodiscard]] virtual Core::IEventProvider& GetTempoChangedEvent() = 0;

    [[nodiscard]] virtual int GetTimeSignatureTop() const = 0;
    virtual void SetTimeSignatureTop(int numerator) = 0;
    [[nodiscard]] virtual int GetTimeSignatureBottom() const = 0;
    virtual void SetTimeSignatureBottom(int denominator) = 0;
    // Fires when the numerator or the denominator changes.
    [[nodiscard]] virtual Core::IEventProvider& GetTimeSignatureChangedEvent() = 0;

    // Whether starting playback also starts recording.
    [[nodiscard]] virtual bool IsRecordOnPlay() const = 0;
    virtual void SetRecordOnPlay(bool isRecordOnPlay) = 0;
    [[nodiscard]] virtual Core::IEventProvider& GetRecordOnPlayChangedEvent() = 0;

    virtual ~ITransportControl() {}
};

} // namespace Mirren::Audio::Plugin
