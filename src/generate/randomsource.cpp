/*
 * Turns the engine's 64-bit numbers into 24-bit fractions, and joins such fractions back into
 * whole numbers for sources that offer only next().
 */
#include "generate/randomsource.h"

#include <chrono>

namespace {
constexpr int kFractionBits = 24;
constexpr float kFractionScale = 1.0f / float(1u << kFractionBits);
} // namespace

std::uint64_t RandomSource::nextBits()
{
    std::uint64_t bits = 0;
    // Three fractions bring 72 bits, so the top 8 bits of the first one are shifted out.
    for (int i = 0; i < 3; ++i)
        bits = (bits << kFractionBits) | std::uint64_t(next() * float(1u << kFractionBits));
    return bits;
}

std::uint64_t SeededRandom::clockSeed()
{
    return std::uint64_t(std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

SeededRandom::SeededRandom() : engine_(clockSeed())
{
}

SeededRandom::SeededRandom(std::uint64_t seed)
    : engine_(seed)
{
}

float SeededRandom::next()
{
    // A float holds 24 significant bits exactly, so the largest result stays below 1 instead of
    // rounding up to it.
    return float(engine_() >> (64 - kFractionBits)) * kFractionScale;
}

std::uint64_t SeededRandom::nextBits()
{
    return engine_();
}
