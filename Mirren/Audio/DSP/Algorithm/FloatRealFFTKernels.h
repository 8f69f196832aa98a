// The float real FFT's transforms written once over a vector type, for each kernel source to
// compile for its instruction set (FloatRealFFTSse2.cpp, FloatRealFFTAvx2.cpp): the lanes
// carry independent transforms, so no stage but the last one moves values between lanes.
// Internal to the transform sources. Include it after the instruction set is chosen, with a
// vector type of internal linkage, so that each source keeps its own copies.
#pragma once

#include "Mirren/Audio/DSP/Algorithm/FloatRealFFTPlan.h"

namespace Mirren::Audio::DSP::Algorithm::Detail
{

// VT gives the vector type V, kLanes, loads and stores (aligned and not), Broadcast, Set1, Add,
// Sub, Mul, MulAdd (a·b + c), MulSub (a·b − c), NegMulAdd (c − a·b), Reverse (lane order),
// MirrorReverse (the kLanes values ending at the first lane of its second register, reversed),
// Transpose (kLanes vectors), Deinterleave and Interleave (even and odd floats of 2·kLanes).
template<typename VT>
struct TFloatFFT
{
    using V = typename VT::V;
    static constexpr size_t kW = VT::kLanes;

    // One complex value a lane.
    struct C
    {
        V r;
        V i;
    };

    // A pair of split arrays; the inverse swaps them (see Inverse).
    struct CView
    {
        float* r;
        float* i;
    };

    static C LoadC(const CView& v, size_t element) noexcept
    {
        return {VT::Load(v.r + kW * element), VT::Load(v.i + kW * element)};
    }

    // The real samples as the complex points of the forward transform: even samples the real
    // parts, odd ones the imaginary parts, so that the first stage reads them in place.
    struct CInterleaved
    {
        const float* x;
    };

    static C LoadC(const CInterleaved& source, size_t element) noexcept
    {
        C c;
        VT::Deinterleave(source.x + 2 * kW * element, c.r, c.i);
        return c;
    }

    static void StoreC(const CView& v, size_t element, const C& c) noexcept
    {
        VT::Store(v.r + kW * element, c.r);
        VT::Store(v.i + kW * element, c.i);
    }

    static C Add(const C& a, const C& b) noexcept { return {VT::Add(a.r, b.r), VT::Add(a.i, b.i)}; }
    static C Sub(const C& a, const C& b) noexcept { return {VT::Sub(a.r, b.r), VT::Sub(a.i, b.i)}; }

    static C Mul(const C& a, V wr, V wi) noexcept
    {
        return {VT::MulSub(a.r, wr, VT::Mul(a.i, wi)), VT::MulAdd(a.r, wi, VT::Mul(a.i, wr))};
    }

    // u − i·v and u + i·v.
    static C SubI(const C& u, const C& v) noexcept
    {
        return {VT::Add(u.r, v.i), VT::Sub(u.i, v.r)};
    }
    static C AddI(const C& u, const C& v) noexcept
    {
        return {VT::Sub(u.r, v.i), VT::Add(u.i, v.r)};
    }

    // The 4-point transform of a, b, c, d, outputs in natural order.
    static void Dft4(const C& a, const C& b, const C& c, const C& d, C* out) noexcept
    {
        const C s02 = Add(a, c);
        const C d02 = Sub(a, c);
        const C s13 = Add(b, d);
        const C d13 = Sub(b, d);
        out[0] = Add(s02, s13);
        out[1] = SubI(d02, d13);
        out[2] = Sub(s02, s13);
        out[3] = AddI(d02, d13);
    }

    // One radix-2 stage of the lane transforms: nn points at stride s (in vectors),
    // W = e^(−2πi/nn).
    template<typename Source>
    static void Radix2Stage(const Source& x, const CView& y, size_t nn, size_t s,
                            const float* factors) noexcept
    {
        const size_t half = nn / 2;
        for (size_t p = 0; p < half; ++p)
        {
            const V wr = VT::Broadcast(factors + 2 * p);
            const V wi = VT::Broadcast(factors + 2 * p + 1);
            for (size_t q = 0; q < s; ++q)
            {
                const C a = LoadC(x, q + s * p);
                const C b = LoadC(x, q + s * (p + half));
                StoreC(y, q + s * 2 * p, Add(a, b));
                StoreC(y, q + s * (2 * p + 1), Mul(Sub(a, b), wr, wi));
            }
        }
    }

    // One radix-4 stage: y[4p + k] gets the k-th output of x[p + j·nn/4] times W^(kp).
    template<typename Source>
    static void Radix4Stage(const Source& x, const CView& y, size_t nn, size_t s,
                            const float* factors) noexcept
    {
        const size_t quarter = nn / 4;
        // p = 0 multiplies by 1.
        for (size_t q = 0; q < s; ++q)
        {
            C out[4];
            Dft4(LoadC(x, q), LoadC(x, q + s * quarter), LoadC(x, q + s * 2 * quarter),
                 LoadC(x, q + s * 3 * quarter), out);
            StoreC(y, q, out[0]);
            StoreC(y, q + s, out[1]);
            StoreC(y, q + 2 * s, out[2]);
            StoreC(y, q + 3 * s, out[3]);
        }
        for (size_t p = 1; p < quarter; ++p)
        {
            const float* f = factors + 6 * p;
            const V w1r = VT::Broadcast(f);
            const V w1i = VT::Broadcast(f + 1);
            const V w2r = VT::Broadcast(f + 2);
            const V w2i = VT::Broadcast(f + 3);
            const V w3r = VT::Broadcast(f + 4);
            const V w3i = VT::Broadcast(f + 5);
            for (size_t q = 0; q < s; ++q)
            {
                const size_t in = q + s * p;
                C out[4];
                Dft4(LoadC(x, in), LoadC(x, in + s * quarter), LoadC(x, in + s * 2 * quarter),
                     LoadC(x, in + s * 3 * quarter), out);
                const size_t o = q + s * 4 * p;
                StoreC(y, o, out[0]);
                StoreC(y, o + s, Mul(out[1], w1r, w1i));
                StoreC(y, o + 2 * s, Mul(out[2], w2r, w2i));
                StoreC(y, o + 3 * s, Mul(out[3], w3r, w3i));
            }
        }
    }

    // The kW-point transform across u[0 … kW−1] (one register each), in natural order.
    static void LaneDft(const C* u, C* out) noexcept
    {
        if constexpr (kW == 4)
        {
            Dft4(u[0], u[1], u[2], u[3], out);
        }
        else
        {
            static_assert(kW == 8);
            C e[4];
            C o[4];
            Dft4(u[0], u[2], u[4], u[6], e);
            Dft4(u[1], u[3], u[5], u[7], o);
            const V h = VT::Set1(0.70710678118654752f);
            // o[k]·e^(−2πik/8): 1, (1 − i)/√2, −i, (−1 − i)/√2.
            const C t[4] = {
                o[0],
                {VT::Mul(h, VT::Add(o[1].r, o[1].i)), VT::Mul(h, VT::Sub(o[1].i, o[1].r))},
                {o[2].i, VT::Sub(VT::Set1(0.0f), o[2].r)},
                {VT::Mul(h, VT::Sub(o[3].i, o[3].r)),
                 VT::Sub(VT::Set1(0.0f), VT::Mul(h, VT::Add(o[3].r, o[3].i)))},
            };
            for (size_t k = 0; k < 4; ++k)
            {
                out[k] = Add(e[k], t[k]);
                out[k + 4] = Sub(e[k], t[k]);
            }
        }
    }

    // Where the lane step writes: split arrays, or the inverse's interleaved samples (the real
    // part, in the swapped view's imaginary array, at the even samples).
    struct CInterleavedSamples
    {
        float* x;
    };

    static void StoreResult(const CView& out, size_t index, const C& c) noexcept
    {
        VT::Store(out.r + index, c.r);
        VT::Store(out.i + index, c.i);
    }

    static void StoreResult(const CInterleavedSamples& out, size_t index, const C& c) noexcept
    {
        VT::Interleave(out.x + 2 * index, c.i, c.r);
    }

    // Point k1 + L·k2 of the m-point transform from the lane transforms y (k1 in vectors, the
    // lane for the residue of the input index): each lane's value times its factor, then the
    // transform across the lanes, kW values of k1 at a time.
    template<size_t kFixedPoints, typename Sink>
    static void LaneStep(const CFloatFFTPlan& plan, const CView& y, const Sink& out) noexcept
    {
        const size_t lanePoints = LanePoints<kFixedPoints>(plan);
        for (size_t k1 = 0; k1 < lanePoints; k1 += kW)
        {
            V re[kW];
            V im[kW];
            for (size_t j = 0; j < kW; ++j)
            {
                const float* f = plan.laneFactors + 2 * kW * (k1 + j);
                const C v = Mul(LoadC(y, k1 + j), VT::Load(f), VT::Load(f + kW));
                re[j] = v.r;
                im[j] = v.i;
            }
            VT::Transpose(re);
            VT::Transpose(im);
            C u[kW];
            for (size_t j = 0; j < kW; ++j)
                u[j] = {re[j], im[j]};
            C result[kW];
            LaneDft(u, result);
            for (size_t k2 = 0; k2 < kW; ++k2)
                StoreResult(out, k1 + lanePoints * k2, result[k2]);
        }
    }

    // The stages of the lane transforms from source, ping-ponging between the two views, the
    // first written being views[0]; returns the index of the view that holds the result.
    template<size_t kFixedPoints, typename Source>
    static size_t LaneTransforms(const CFloatFFTPlan& plan, const Source& source,
                                 const CView* views) noexcept
    {
        size_t nn = LanePoints<kFixedPoints>(plan);
        size_t s = 1;
        const float* factors = plan.stageFactors;
        if ((__builtin_ctzll(nn) & 1) != 0)
        {
            Radix2Stage(source, views[0], nn, s, factors);
            factors += nn;
            nn /= 2;
            s *= 2;
        }
        else
        {
            Radix4Stage(source, views[0], nn, s, factors);
            factors += 6 * (nn / 4);
            nn /= 4;
            s *= 4;
        }
        size_t to = 0;
        for (; nn >= 4; nn /= 4, s *= 4)
        {
            Radix4Stage(views[to], views[1 - to], nn, s, factors);
            factors += 6 * (nn / 4);
            to = 1 - to;
        }
        return to;
    }

    // The plan's lane length, or kFixedPoints when the caller fixed it at compile time.
    template<size_t kFixedPoints>
    static size_t LanePoints(const CFloatFFTPlan& plan) noexcept
    {
        return kFixedPoints != 0 ? kFixedPoints : plan.lanePoints;
    }

    static CView WorkView(const CFloatFFTPlan& plan, size_t index, bool isSwapped) noexcept
    {
        float* r = plan.work[index];
        float* i = r + plan.m + kW;
        return isSwapped ? CView{i, r} : CView{r, i};
    }

    template<size_t kFixedPoints>
    static void Forward(const CFloatFFTPlan& plan, const float* x, float* re, float* im) noexcept
    {
        const size_t m = kW * LanePoints<kFixedPoints>(plan);
        const CView views[2] = {WorkView(plan, 0, false), WorkView(plan, 1, false)};
        const size_t last = LaneTransforms<kFixedPoints>(plan, CInterleaved{x}, views);
        const CView z = views[1 - last];
        LaneStep<kFixedPoints>(plan, views[last], z);
        // X[k] = ½(Z[k] + Z*[m−k]) − ½i·e^(−2πik/n)·(Z[k] − Z*[m−k]), Z[m] = Z[0]. The mirrored
        // points come from aligned registers: an unaligned load across two vectors the lane
        // step has just stored would wait for both stores.
        const V half = VT::Set1(0.5f);
        const float* hr = plan.halfFactors;
        const float* hi = hr + m;
        for (size_t k = 0; k < m; k += kW)
        {
            const C a = {VT::Load(z.r + k), VT::Load(z.i + k)};
            const size_t below = m - k - kW;
            const size_t at = (m - k) & (m - 1);
            const C b = {VT::MirrorReverse(VT::Load(z.r + below), VT::Load(z.r + at)),
                         VT::MirrorReverse(VT::Load(z.i + below), VT::Load(z.i + at))};
            const C sum = Add(a, b);
            const C difference = Sub(a, b);
            const V wr = VT::Load(hr + k);
            const V wi = VT::Load(hi + k);
            const V xr = VT::MulAdd(wr, sum.i, VT::Mul(half, sum.r));
            const V xi = VT::NegMulAdd(wr, difference.r, VT::Mul(half, difference.i));
            VT::StoreU(re + k, VT::MulAdd(wi, difference.r, xr));
            VT::StoreU(im + k, VT::MulAdd(wi, sum.i, xi));
        }
        re[m] = z.r[0] - z.i[0];
        im[0] = 0.0f;
        im[m] = 0.0f;
    }

    // The inverse runs the forward transform on swapped real and imaginary arrays, which
    // conjugates the kernel.
    template<size_t kFixedPoints>
    static void Inverse(const CFloatFFTPlan& plan, const float* re, const float* im,
                        float* x) noexcept
    {
        const size_t m = kW * LanePoints<kFixedPoints>(plan);
        const CView z = WorkView(plan, 0, false);
        // Z[k] = (2/n)·(½(X[k] + X*[m−k]) + ½i·e^(2πik/n)·(X[k] − X*[m−k])).
        const V half = VT::Set1(0.5f);
        const V scale = VT::Set1(2.0f / static_cast<float>(plan.n));
        const float* hr = plan.halfFactors;
        const float* hi = hr + m;
        for (size_t k = 0; k < m; k += kW)
        {
            const C a = {VT::LoadU(re + k), VT::LoadU(im + k)};
            const C b = {VT::Reverse(VT::LoadU(re + m - k - kW + 1)),
                         VT::Reverse(VT::LoadU(im + m - k - kW + 1))};
            const C sum = Add(a, b);
            const C difference = Sub(a, b);
            const V wr = VT::Load(hr + k);
            const V wi = VT::Load(hi + k);
            const V zr = VT::MulAdd(difference.r, wi, VT::Mul(half, sum.r));
            const V zi = VT::MulAdd(difference.r, wr, VT::Mul(half, difference.i));
            VT::Store(z.r + k, VT::Mul(scale, VT::NegMulAdd(sum.i, wr, zr)));
            VT::Store(z.i + k, VT::Mul(scale, VT::MulAdd(sum.i, wi, zi)));
        }
        // im[0] and im[m] do not count.
        const float inverseN = 1.0f / static_cast<float>(plan.n);
        z.r[0] = (re[0] + re[m]) * inverseN;
        z.i[0] = (re[0] - re[m]) * inverseN;
        const CView lanes[2] = {WorkView(plan, 1, true), WorkView(plan, 0, true)};
        const size_t last = LaneTransforms<kFixedPoints>(plan, lanes[1], lanes);
        LaneStep<kFixedPoints>(plan, lanes[last], CInterleavedSamples{x});
    }

    // The shortest lengths run with their lane length fixed, so that the compiler unrolls their
    // few short loops: call overhead and loop control outweigh the arithmetic there.
    static void ForwardAnyLength(const CFloatFFTPlan& plan, const float* x, float* re,
                                 float* im) noexcept
    {
        if (plan.lanePoints == kShortLanePoints)
            Forward<kShortLanePoints>(plan, x, re, im);
        else
            Forward<0>(plan, x, re, im);
    }

    static void InverseAnyLength(const CFloatFFTPlan& plan, const float* re, const float* im,
                                 float* x) noexcept
    {
        if (plan.lanePoints == kShortLanePoints)
            Inverse<kShortLanePoints>(plan, re, im, x);
        else
            Inverse<0>(plan, re, im, x);
    }

    static constexpr size_t kShortLanePoints = 8;
};

} // namespace Mirren::Audio::DSP::Algorithm::Detail
