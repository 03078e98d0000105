#pragma once

// A corpus made to a profile: text that is harder to learn than the bench
// corpus, with about 22% of its characters opening a new cell and 6.5% a
// new state at order 2 (13.5% and 3.5% in the bench corpus), in code page
// 932, about 960 KB. It is made the same on every machine, from a seeded
// generator, into a file of the caller's choosing.
//
// Each character follows the one before it: with probability 0.88 it is
// one of 28 successors that the character before drew for itself when it
// first needed them, each as likely; otherwise it is drawn from the whole
// alphabet. Both draws, the successors' and the whole alphabet's, are by a
// Zipf law of exponent 1.22 over 3,000 kanji (JIS level 1 and the start of
// level 2, the unassigned end of row 47 left out). One character in 40 is
// a line end (CR LF) instead. 480,000 characters in all, line ends
// included, which keeps the states below 32,767 at order 2.

#include <QFile>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace bench {

struct CorpusProfile {
    int alphabet = 3000;
    double exponent = 1.22;
    double followsFavourite = 0.88;
    int favourites = 28;
    int lineEndEvery = 40;
    qsizetype characters = 480000;
    std::uint64_t seed = 1;
};

namespace detail {

// SplitMix64: small, fast and the same everywhere.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }

private:
    std::uint64_t state_;
};

// The two bytes of the kanji of rank `r` (0-based) in code page 932:
// lead bytes 0x89 to 0x97 and 0x99 to 0x9F, 188 trail bytes each.
inline void kanjiBytes(int r, char *out)
{
    int lead = 0x89 + r / 188;
    if (lead >= 0x98)
        ++lead; // row 47 ends early; its lead byte is left out
    const int t = r % 188;
    out[0] = char(lead);
    out[1] = char(t < 0x3F ? 0x40 + t : 0x41 + t); // trail bytes skip 0x7F
}

} // namespace detail

// Writes the corpus to `path`; false when it cannot be written.
inline bool writeProfileCorpus(const QString &path, const CorpusProfile &profile = {})
{
    detail::Random random(profile.seed);
    std::vector<double> cumulative(std::size_t(profile.alphabet));
    double sum = 0;
    for (int i = 0; i < profile.alphabet; ++i)
        cumulative[std::size_t(i)] = sum += 1.0 / std::pow(double(i + 1), profile.exponent);
    const auto zipf = [&] {
        const double r = random.uniform() * sum;
        return int(std::upper_bound(cumulative.begin(), cumulative.end(), r) - cumulative.begin());
    };
    const int lineEnd = profile.alphabet; // stands for CR LF
    std::vector<std::vector<int>> favourites(std::size_t(profile.alphabet) + 1);
    QByteArray bytes;
    bytes.reserve(profile.characters * 2 + 2);
    int previous = lineEnd;
    for (qsizetype i = 0; i < profile.characters; ++i) {
        int ch;
        if (random.uniform() * profile.lineEndEvery < 1.0) {
            ch = lineEnd;
        } else if (random.uniform() < profile.followsFavourite) {
            std::vector<int> &own = favourites[std::size_t(previous)];
            if (own.empty()) {
                for (int f = 0; f < profile.favourites; ++f)
                    own.push_back(zipf());
            }
            ch = own[std::size_t(random.uniform() * profile.favourites)];
        } else {
            ch = zipf();
        }
        if (ch == lineEnd) {
            bytes += "\r\n";
        } else {
            char pair[2];
            detail::kanjiBytes(ch, pair);
            bytes.append(pair, 2);
        }
        previous = ch;
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

} // namespace bench
