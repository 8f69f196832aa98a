// The lag at which what a receiver played best matches what its sender played: the plain
// cross-correlation of the newest window of the output against the sender's sound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace PluginsFilters::Testing
{

// The lag in samples, 0 to maxLag, at which output's window samples before end correlate best
// with sound (the sender's sample at an index of the output's count); -1 when none correlates
// positively. end must be at least window + maxLag.
[[nodiscard]] inline int FindBestLag(const std::vector<float>& output, int64_t end, int window,
                                     int maxLag, const std::function<double(int64_t)>& sound)
{
    const int64_t first = end - window - maxLag;
    std::vector<double> reference(static_cast<size_t>(window + maxLag));
    for (size_t index = 0; index < reference.size(); ++index)
        reference[index] = sound(first + static_cast<int64_t>(index));
    int bestLag = -1;
    double best = 0.0;
    for (int lag = 0; lag <= maxLag; ++lag)
    {
        double sum = 0.0;
        for (int index = 0; index < window; ++index)
            sum += output[static_cast<size_t>(end - window + index)] *
                   reference[static_cast<size_t>(maxLag - lag + index)];
        if (sum > best)
        {
            best = sum;
            bestLag = lag;
        }
    }
    return bestLag;
}

} // namespace PluginsFilters::Testing
