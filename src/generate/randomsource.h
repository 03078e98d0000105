#pragma once

#include <cstdint>
#include <random>

// A source of uniform pseudo-random numbers 0 <= r < 1 with 24 significant
// bits, as the generator draws them, and of uniform 64-bit integers, as the
// wide model's walk draws them.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual float next() = 0;
    // 64 uniform bits; by default the fractions of three next() calls, 24
    // bits each, the first in the highest bits.
    virtual std::uint64_t nextBits();
};

// The program's random source: seeded once, from the clock unless a seed is
// given (the same seed gives the same numbers).
class SeededRandom : public RandomSource {
public:
    SeededRandom();
    explicit SeededRandom(std::uint64_t seed);
    float next() override;
    // The engine's next 64-bit number, the same on every machine.
    std::uint64_t nextBits() override;

    // A seed taken from the clock, as the first form takes it.
    static std::uint64_t clockSeed();

private:
    std::mt19937_64 engine_;
};
