// Signals, a direct time-domain convolution and a call-splitting driver shared by the convolver
// tests.
#pragma once

#include <algorithm>
#include <cstddef>
#include <random>
#include <vector>

namespace ConvolverTest
{

inline std::vector<float> Noise(size_t n, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> x(n);
    for (float& v : x)
        v = uniform(random);
    return x;
}

// The first x.size() samples of x convolved with ir.
inline std::vector<float> DirectConvolution(const std::vector<float>& x,
                                            const std::vector<float>& ir)
{
    std::vector<float> y(x.size(), 0.0f);
    for (size_t i = 0; i < x.size(); ++i)
    {
        double sum = 0.0;
        for (size_t k = 0; k < ir.size() && k <= i; ++k)
            sum += static_cast<double>(ir[k]) * x[i - k];
        y[i] = static_cast<float>(sum);
    }
    return y;
}

inline float MaxDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    float largest = 0.0f;
    for (size_t i = 0; i < a.size(); ++i)
        largest = std::max(largest, std::abs(a[i] - b[i]));
    return largest;
}

// Feeds x to engine in calls whose lengths cycle through callLengths (0 means random lengths up
// to 700), in place or from a separate input.
template<typename Engine>
std::vector<float> Feed(Engine& engine, const std::vector<float>& x,
                       const std::vector<size_t>& callLengths, bool inPlace)
{
    std::vector<float> output(x.size(), 123.0f);
    std::vector<float> buffer = x;
    std::mt19937 random(5u);
    size_t done = 0;
    for (size_t call = 0; done < x.size(); ++call)
    {
        size_t len = callLengths[call % callLengths.size()];
        if (len == 0)
            len = std::uniform_int_distribution<size_t>(1, 700)(random);
        len = std::min(len, x.size() - done);
        if (inPlace)
            engine.Process(buffer.data() + done, buffer.data() + done, len);
        else
            engine.Process(x.data() + done, output.data() + done, len);
        done += len;
    }
    return inPlace ? buffer : output;
}

} // namespace ConvolverTest
