// The clock that says when the output values of a filter are due for a refresh: it counts the
// samples processed and compares them with the period that the output refresh rate gives.
#pragma once

namespace Mirren::Audio::DSP
{

class IOutputDataSync
{
public:
    // RT: true once the samples counted since the last reset reach the period; always true
    // while the period is 0 or less.
    [[nodiscard]] virtual bool IsSyncRequired() const = 0;
    // RT: starts counting again from 0.
    virtual void ResetCounter() = 0;
    // Refreshes per second. The period becomes sampleRate / hz, truncated toward zero, or 0
    // (every check due) for 0; the samples counted so far stay.
    virtual void SetRefreshRate(double hz) = 0;
    [[nodiscard]] virtual double GetRefreshRate() const = 0;
    virtual ~IOutputDataSync() {}
};

// Counts and checks on the audio thread of its owner; it takes no lock. Everything starts at 0,
// so every check is due until a refresh rate and a sample rate are set.
class COutputDataSync : public virtual IOutputDataSync
{
public:
    COutputDataSync() = default;
    ~COutputDataSync() override = default;

    [[nodiscard]] bool IsSyncRequired() const override { return elapsedSamples >= periodSamples; }
    void ResetCounter() override { elapsedSamples = 0; }
    void SetRefreshRate(double hz) override;
    [[nodiscard]] double GetRefreshRate() const override { return refreshRateHz; }

    // RT: adds the samples of a processed block (or of an idle tick) to the count. The count
    // stops at the largest int rather than wrapping round to a value that is never due.
    void AddSamples(int count) noexcept;
    // Sets the period from the refresh rate and counts one whole period as elapsed, so that the
    // first check after a change of rate is due at once; without a refresh rate both are 0.
    void SetSampleRate(double rate);

    [[nodiscard]] int GetElapsedSamples() const noexcept { return elapsedSamples; }
    [[nodiscard]] int GetPeriodSamples() const noexcept { return periodSamples; }
    [[nodiscard]] double GetSampleRate() const noexcept { return sampleRate; }

private:
    int elapsedSamples = 0;
    int periodSamples = 0;
    double refreshRateHz = 0.0;
    double sampleRate = 0.0;
};

} // namespace Mirren::Audio::DSP
