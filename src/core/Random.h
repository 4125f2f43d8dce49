#pragma once

#include <cstdint>
#include <random>

namespace hv {

// The one source of randomness of a game; tests seed it so every run repeats.
class IRandomSource {
public:
    virtual ~IRandomSource() = default;
    // Uniform whole number 0..n-1; 0 when n <= 0.
    virtual int32_t Random(int32_t n) = 0;
};

class TRandomSource final : public IRandomSource {
public:
    explicit TRandomSource(uint64_t seed = 0) : Engine(seed) {}
    void Seed(uint64_t seed) { Engine.seed(seed); }
    int32_t Random(int32_t n) override
    {
        if (n <= 0)
            return 0;
        return std::uniform_int_distribution<int32_t>(0, n - 1)(Engine);
    }

private:
    std::mt19937_64 Engine;
};

}  // namespace hv
