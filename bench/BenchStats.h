/*
 * Each function takes its sample by value, so sorting leaves the caller's vector untouched;
 * percentile returns the sorted element at lround(fraction × (n − 1)), e.g. 0.5 of four samples
 * gives 1.5, rounded to index 2, and an empty sample gives 0.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

// Order statistics of a sample of timings.
inline double percentile(std::vector<double> samples, double fraction)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const auto index = static_cast<std::size_t>(std::lround(fraction * static_cast<double>(samples.size() - 1)));
    return samples[std::min(index, samples.size() - 1)];
}

inline double median(std::vector<double> samples)
{
    return percentile(std::move(samples), 0.5);
}
