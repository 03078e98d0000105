#pragma once

// The wide model done the plain way, as an oracle for WideModel: a map from
// each state's key to a map from each next code point to its count, the
// kinds and the states in lists in the order first met, and learning one
// transition at a time from each source's text with its line ends made
// line feeds. Tests and the fuzzer compare WideModel with it.

#include "widemodel/widemodel.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

struct PlainWideModel {
    enum class Outcome { Completed, Limit, CountLimit };

    int order = 2;
    std::uint32_t countMax = WideModel::kCountMax;
    std::vector<char32_t> kinds{U'\n'};
    std::vector<std::u32string> states;
    std::map<std::u32string, std::map<char32_t, std::uint64_t>> counts;
    std::uint64_t total = 0;
    std::set<std::u32string> knownStates;
    std::set<char32_t> knownKinds{U'\n'};
    // The characters learned from each source begun, in UTF-16, not the
    // line feeds that close it.
    std::vector<QString> kept;

    explicit PlainWideModel(int order, std::uint32_t countMax = WideModel::kCountMax)
        : order(order), countMax(countMax), states{std::u32string(std::size_t(order), U'\n')},
          knownStates{states.front()}
    {
    }

    // The code points that learning counts from `text`: a surrogate pair is
    // one, an unpaired surrogate itself; CR LF and CR become LF; a text that
    // does not end with a line end gets one.
    static std::u32string learned(const QString &text)
    {
        QString lines = text;
        lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        if (!lines.isEmpty() && !lines.endsWith(u'\n'))
            lines += u'\n';
        std::u32string codes;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QChar unit = lines.at(i);
            if (unit.isHighSurrogate() && i + 1 < lines.size() && lines.at(i + 1).isLowSurrogate()) {
                codes += char32_t(QChar::surrogateToUcs4(unit, lines.at(i + 1)));
                ++i;
            } else {
                codes += char32_t(unit.unicode());
            }
        }
        return codes;
    }

    // Learns `sources` in order, each from the start state and closed by
    // N - 1 line feeds, at most `limit` transitions; a count at countMax
    // stops it first. Returns the transitions counted.
    std::uint64_t learn(const QStringList &sources, std::uint64_t limit = ~std::uint64_t(0), Outcome *outcome = nullptr)
    {
        std::uint64_t done = 0;
        if (outcome)
            *outcome = Outcome::Completed;
        for (const QString &source : sources) {
            std::u32string key(std::size_t(order), U'\n');
            std::u32string codes = learned(source);
            kept.emplace_back();
            const std::size_t closing = std::size_t(order - 1);
            codes += std::u32string(closing, U'\n');
            for (std::size_t i = 0; i < codes.size(); ++i) {
                std::uint64_t &count = counts[key][codes[i]];
                if (count == countMax) {
                    if (outcome)
                        *outcome = Outcome::CountLimit;
                    return done;
                }
                if (done == limit) {
                    if (outcome)
                        *outcome = Outcome::Limit;
                    return done;
                }
                if (knownStates.insert(key).second)
                    states.push_back(key);
                if (knownKinds.insert(codes[i]).second)
                    kinds.push_back(codes[i]);
                ++count;
                ++done;
                if (i + closing < codes.size()) {
                    ++total;
                    const char32_t code = codes[i];
                    kept.back() += code >= 0x10000 ? QString::fromUcs4(&code, 1) : QString(QChar(char16_t(code)));
                }
                key = key.substr(1) + codes[i];
            }
        }
        return done;
    }
};

// What differs between the wide model and the plain one: the kinds, the
// states, every count and every row's sum, the total; empty when they agree.
inline QString wideDifference(const WideModel &model, const PlainWideModel &plain)
{
    auto text = [](const std::u32string &s) {
        QStringList codes;
        for (char32_t code : s)
            codes << QString::number(quint32(code), 16);
        return codes.join(u' ');
    };
    if (model.kindCount() != plain.kinds.size())
        return QStringLiteral("%1 kinds, plainly %2").arg(model.kindCount()).arg(plain.kinds.size());
    for (std::uint32_t k = 0; k < model.kindCount(); ++k) {
        if (model.kinds().at(k) != plain.kinds[k])
            return QStringLiteral("kind %1 is U+%2, plainly U+%3").arg(k).arg(quint32(model.kinds().at(k)), 0, 16).arg(quint32(plain.kinds[k]), 0, 16);
    }
    if (model.stateCount() != plain.states.size())
        return QStringLiteral("%1 states, plainly %2").arg(model.stateCount()).arg(plain.states.size());
    std::uint64_t cells = 0;
    for (std::uint32_t s = 0; s < model.stateCount(); ++s) {
        if (model.keyOf(s) != plain.states[s])
            return QStringLiteral("state %1 is %2, plainly %3").arg(s).arg(text(model.keyOf(s)), text(plain.states[s]));
        std::map<char32_t, std::uint64_t> row;
        std::uint64_t sum = 0;
        for (const WideModel::Next &next : model.nextOf(s)) {
            row[next.code] = next.count;
            sum += next.count;
        }
        std::map<char32_t, std::uint64_t> plainRow;
        const auto found = plain.counts.find(plain.states[s]);
        if (found != plain.counts.end()) {
            for (const auto &[code, count] : found->second) {
                if (count > 0)
                    plainRow[code] = count;
            }
        }
        if (row != plainRow)
            return QStringLiteral("the row of state %1 (%2) differs").arg(s).arg(text(plain.states[s]));
        if (model.occurrences(s) != sum)
            return QStringLiteral("state %1 occurs %2 times, its row sums to %3").arg(s).arg(model.occurrences(s)).arg(sum);
        cells += row.size();
    }
    if (model.cellCount() != cells)
        return QStringLiteral("%1 cells, the rows hold %2").arg(model.cellCount()).arg(cells);
    if (model.total() != plain.total)
        return QStringLiteral("total %1, plainly %2").arg(model.total()).arg(plain.total);
    // The kept characters, where the model keeps them: every source begun
    // numbered, the one in which learning stopped among them.
    const KeptText &kept = model.keptText();
    if (kept.keeping()) {
        if (std::size_t(kept.sourceCount()) != plain.kept.size())
            return QStringLiteral("%1 sources kept, plainly %2").arg(kept.sourceCount()).arg(plain.kept.size());
        for (int k = 0; k < kept.sourceCount(); ++k) {
            if (kept.source(k) != plain.kept[std::size_t(k)])
                return QStringLiteral("source %1 keeps %2 units, plainly %3").arg(k).arg(kept.source(k).size()).arg(plain.kept[std::size_t(k)].size());
        }
    }
    return QString();
}
