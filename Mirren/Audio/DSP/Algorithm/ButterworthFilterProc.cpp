// The Butterworth designs and the per-sample cascade with its fades between orders.
#include "Mirren/Audio/DSP/Algorithm/ButterworthFilterProc.h"

#include "Mirren/Audio/DSP/Algorithm/DenormalFlush.h"

#include <cmath>
#include <cstdint>

namespace Mirren::Audio::DSP::Algorithm
{

namespace
{

constexpr double kPi = 3.141592653589793;

// Feedback coefficients are stored negated, so all five terms are added. The output is flushed
// before it is stored, which keeps denormals out of the feedback, and the older memories are
// shifted before the newer ones are overwritten.
[[nodiscard]] inline double RunSection(const CascadeSectionCoefficients& c, CascadeSectionState& s,
                                       double v) noexcept
{
    double y = c.c1 * s.x1 + c.c0 * v;
    y += c.c2 * s.x2;
    y += c.c3 * s.y1;
    y += c.c4 * s.y2;
    y = FlushDenormal(y);
    s.x2 = s.x1;
    s.y2 = s.y1;
    s.x1 = v;
    s.y1 = y;
    return y;
}

} // namespace

// The coefficients and both fade weights start at 0, so SetOrder and a design have to run before
// the cascade filters anything.
template<class T>
ButterworthFilterProc<T>::ButterworthFilterProc(int channelsCount, int order)
    : BiquadFiltersCascadeProc<T>(order)
{
    const int sectionsCount = this->GetSectionsCount();
    channels.resize(static_cast<size_t>(channelsCount > 0 ? channelsCount : 0));
    for (CascadeChannelState& state : channels)
    {
        state.sections.assign(static_cast<size_t>(sectionsCount), CascadeSectionState{});
        state.order = order > 0 ? order : 0;
    }
}

template<class T>
ButterworthFilterProc<T>::ButterworthFilterProc(const ButterworthFilterProc& other)
    : BiquadFiltersCascadeProc<T>(other), channels(other.channels.size())
{
    for (size_t index = 0; index < channels.size(); ++index)
    {
        const CascadeChannelState& source = other.channels[index];
        CascadeChannelState& state = channels[index];
        // Reserving first carries over the prepared capacity. Copying the vector alone would
        // guarantee room only for the current sections, and a later rise of the order could then
        // allocate on the audio thread.
        state.sections.reserve(source.sections.capacity());
        state.sections = source.sections;
        state.firstOrder = source.firstOrder;
        state.order = source.order;
    }
}

template<class T>
void ButterworthFilterProc<T>::SetOrder(double x) noexcept
{
    // The negated test turns NaN into 0 as well. Order 0 has no sections and no first-order
    // weight, so the frame passes through unchanged, and the infinite angle step below is not used
    // by any section.
    if (!(x > 0.0))
        x = 0.0;
    const double b = std::ceil(x);
    const auto c = static_cast<int>(b);
    // Shrinking keeps the capacity, so the order can rise again without allocating. Sections added
    // here have zero coefficients until the next design, and the channel memories need
    // ResizeChannelStates before the next frame.
    this->sections.resize(static_cast<size_t>(c / 2));
    this->isOdd = static_cast<uint8_t>(c & 1);
    this->lastSectionWeight = 0.0;
    this->firstOrderWeight = 0.0;
    this->angleStep = kPi / x;
    const double f = b - x;
    if ((c & 1) == 0)
    {
        // Going from order 3 to 4 trades the first-order stage for a second section: order 3.25
        // gives c = 4 and f = 0.75, so the stage runs at 0.75 and the last section at 0.25. At
        // exactly 4 the weights are 0 and 1.
        this->firstOrderWeight = f;
        this->lastSectionWeight = 1.0 - f;
    }
    else
    {
        // Order 2.25 gives c = 3 and f = 0.75, so the stage joins one full section at weight 0.25.
        this->firstOrderWeight = 1.0 - f;
    }
}

template<class T>
void ButterworthFilterProc<T>::ResizeChannelStates() noexcept
{
    const size_t sectionsCount = this->sections.size();
    const int order = this->isOdd + 2 * static_cast<int>(sectionsCount);
    for (CascadeChannelState& state : channels)
    {
        // resize value-initialises what it adds: those sections start from zero.
        state.sections.resize(sectionsCount);
        // Going from order 2 to 2.5 raises the order from 2 to 3, and the stage starts clean.
        // Going from 3.5 to 3 lowers it from 4 to 3, and the stage, already running in the fade,
        // keeps its memory. The comparison needs the previous order, so it comes before the
        // update.
        if (this->isOdd != 0 && state.order < order)
            state.firstOrder = FirstOrderState{};
        state.order = order;
    }
}

template<class T>
void ButterworthFilterProc<T>::Design(double w, Kind kind) noexcept
{
    const double cosW = std::cos(w);
    const double sinW = std::sin(w);
    const size_t sectionsCount = this->sections.size();
    for (size_t k = 0; k < sectionsCount; ++k)
    {
        // A section's Q is 1 / (2·sin θ). Order 4 gives θ = π/8 and 3π/8, so Q ≈ 1.307 and 0.541;
        // order 3 gives θ = π/6 and Q = 1 beside the first-order stage. A fractional order moves
        // these angles continuously.
        const double theta = (static_cast<double>(k) + 0.5) * this->angleStep;
        const double alpha = std::sin(theta) * sinW;
        const double d = 1.0 / (1.0 + alpha);
        CascadeSectionCoefficients& c = this->sections[k];
        switch (kind)
        {
        case Kind::LowPass:
            // Order 2 at w = π/2 has alpha ≈ 0.707 and d ≈ 0.586, giving c0 = c2 ≈ 0.293, c1 ≈
            // 0.586, c3 ≈ 0 and c4 ≈ −0.172. The gain at DC is 1.
            c.c1 = (1.0 - cosW) * d;
            c.c0 = c.c1 * 0.5;
            c.c2 = c.c0;
            c.c3 = 2.0 * cosW * d;
            c.c4 = (alpha - 1.0) * d;
            break;
        case Kind::HighPass:
            c.c1 = (-1.0 - cosW) * d;
            c.c0 = c.c1 * -0.5;
            c.c2 = c.c0;
            c.c3 = 2.0 * cosW * d;
            c.c4 = (alpha - 1.0) * d;
            break;
        case Kind::AllPass:
            // The numerator is the denominator with its coefficients reversed, which keeps the
            // magnitude at 1 and changes only the phase.
            c.c0 = (1.0 - alpha) * d;
            c.c1 = -2.0 * cosW * d;
            c.c2 = d * (1.0 + alpha);
            c.c3 = -c.c1;
            c.c4 = -c.c0;
            break;
        }
    }
    // The bilinear first-order design with tan(w/2) written as sinW / (1 + cosW). The denominator
    // vanishes at w = π, so the cutoff has to stay below half the sample rate.
    const double e = 1.0 / (cosW + sinW + 1.0);
    FirstOrderCoefficients& f = this->firstOrder;
    switch (kind)
    {
    case Kind::LowPass:
        f.f0 = e * sinW;
        f.f1 = f.f0;
        f.g1 = (cosW - sinW + 1.0) * e;
        break;
    case Kind::HighPass:
        f.f0 = (cosW + 1.0) * e;
        f.f1 = -f.f0;
        f.g1 = (cosW - sinW + 1.0) * e;
        break;
    case Kind::AllPass:
        f.f0 = (sinW - (cosW + 1.0)) * e;
        f.f1 = 1.0;
        f.g1 = -f.f0;
        break;
    }
}

template<class T>
void ButterworthFilterProc<T>::DesignLowPass(double w) noexcept
{
    Design(w, Kind::LowPass);
}

template<class T>
void ButterworthFilterProc<T>::DesignHighPass(double w) noexcept
{
    Design(w, Kind::HighPass);
}

template<class T>
void ButterworthFilterProc<T>::DesignAllPass(double w) noexcept
{
    Design(w, Kind::AllPass);
}

// The order, fade weights and angle step are left as they were, so SetOrder and a design must
// follow before processing. An odd maximum needs no extra room, since the first-order memory is a
// plain member of each channel.
template<class T>
void ButterworthFilterProc<T>::PrepareMaxOrder(int maxOrder)
{
    const size_t sectionsCount = static_cast<size_t>(maxOrder > 0 ? maxOrder / 2 : 0);
    this->sections.resize(sectionsCount);
    this->sections.shrink_to_fit();
    for (CascadeChannelState& state : channels)
    {
        state.sections.assign(sectionsCount, CascadeSectionState{});
        state.sections.shrink_to_fit();
        state.firstOrder = FirstOrderState{};
        state.order = this->isOdd + 2 * static_cast<int>(sectionsCount);
    }
}

template<class T>
void ButterworthFilterProc<T>::ClearStates() noexcept
{
    for (CascadeChannelState& state : channels)
    {
        for (CascadeSectionState& section : state.sections)
            section = CascadeSectionState{};
        state.firstOrder = FirstOrderState{};
    }
}

template<class T>
void ButterworthFilterProc<T>::ProcessFrame(T* frame) noexcept
{
    const size_t sectionsCount = this->sections.size();
    const double lastWeight = this->lastSectionWeight;
    const double firstWeight = this->firstOrderWeight;
    // Order 0 leaves a last-section weight of 1 with no section to apply it to, hence the test of
    // the count.
    const bool isLastFaded = lastWeight != 0.0 && sectionsCount > 0;
    const size_t plainCount = isLastFaded ? sectionsCount - 1 : sectionsCount;
    const size_t channelsCount = channels.size();
    for (size_t i = 0; i < channelsCount; ++i)
    {
        CascadeChannelState& state = channels[i];
        double v = static_cast<double>(frame[i]);
        for (size_t k = 0; k < plainCount; ++k)
            v = RunSection(this->sections[k], state.sections[k], v);
        if (isLastFaded)
        {
            const double t = v;
            // The weight scales the section's input, not its output, so its memories hold the
            // faded signal and a section joining at a small weight starts quietly. The rest of the
            // signal goes around it: a settled low-pass with weight 0.25 and input 1 gives 0.25 +
            // 0.75 = 1.
            const double y =
                RunSection(this->sections[plainCount], state.sections[plainCount], lastWeight * t);
            v = y + (1.0 - lastWeight) * t;
        }
        if (firstWeight != 0.0)
        {
            const FirstOrderCoefficients& f = this->firstOrder;
            FirstOrderState& s = state.firstOrder;
            const double t = v;
            const double u = firstWeight * t;
            const double y = FlushDenormal(f.f0 * u + f.f1 * s.x1 + f.g1 * s.y1);
            s.x1 = u;
            s.y1 = y;
            v = y + (1.0 - firstWeight) * t;
        }
        frame[i] = static_cast<T>(v);
    }
}

// Channels that remain keep their memories. PrepareMaxOrder has to follow when channels were
// added, because ProcessFrame indexes each channel's sections unchecked.
template<class T>
void ButterworthFilterProc<T>::SetChannelCount(int channelsCount)
{
    channels.resize(static_cast<size_t>(channelsCount > 0 ? channelsCount : 0));
    channels.shrink_to_fit();
}

template class ButterworthFilterProc<double>;

} // namespace Mirren::Audio::DSP::Algorithm
