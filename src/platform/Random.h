#pragma once

#include <cstdint>

// The process-wide 15-bit generator with the semantics of the C library's srand()/rand():
// state = state * 214013 + 2531011, result (state >> 16) & 0x7FFF. Pages and renderers draw
// from it; it is seeded once from the clock at start-up, and tests seed it themselves.
namespace Random {

constexpr std::uint32_t kMultiplier = 214013u;
constexpr std::uint32_t kIncrement = 2531011u;
constexpr int kMax = 32767;

inline std::uint32_t g_nState = 1;

inline void Seed(std::uint32_t seed)
{
    g_nState = seed;
}

inline int Next()
{
    g_nState = g_nState * kMultiplier + kIncrement;
    return int((g_nState >> 16) & 0x7FFF);
}

// The step that advances the state by n draws at once: state' = state * mul + add.
struct Jump
{
    std::uint32_t mul;
    std::uint32_t add;
};

// The jump `first` followed by the jump `then`.
constexpr Jump Then(Jump first, Jump then)
{
    return Jump{first.mul * then.mul, first.add * then.mul + then.add};
}

// By squaring: a jump over billions of draws costs a few dozen multiplies.
constexpr Jump JumpOf(long long n)
{
    Jump j{1u, 0u};
    for (Jump power{kMultiplier, kIncrement}; n > 0; n >>= 1, power = Then(power, power))
        if (n & 1)
            j = Then(j, power);
    return j;
}

constexpr int ValueOf(std::uint32_t state)
{
    return int((state >> 16) & 0x7FFF);
}

} // namespace Random
