#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace hv::bench {

// The median of the samples kept under a name (a benchmark's repetitions), or -1 when none were
// kept: the goal lines of every benchmark program are read from it.
inline double MedianOf(const std::map<std::string, std::vector<double>>& samples, const std::string& name)
{
    const auto it = samples.find(name);
    if (it == samples.end() || it->second.empty())
        return -1;
    std::vector<double> v = it->second;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace hv::bench
