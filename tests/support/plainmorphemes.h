#pragma once

// The model of morphemes done the plain way, as an oracle for the model
// that learnMorphemes makes: the units that MeCab's split gives
// (morphemeUnits), the states and the counts in maps, each listed in the
// order first met. Tests and the fuzzer compare the model with it.

#include "widemodel/widemodel.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <map>

struct PlainMorphemes {
    int order;
    QStringList kinds{QStringLiteral("\n")};
    QList<QStringList> states;
    std::map<QStringList, std::map<QString, std::uint64_t>> counts;
    std::uint64_t total = 0;

    explicit PlainMorphemes(int n) : order(n) { states << start(); }
    QStringList start() const { return QStringList(order, QStringLiteral("\n")); }

    // Learns the units of a source, from the start state, with a line end
    // after its last line and N - 1 closing line feeds: at most `limit`
    // transitions; returns how many.
    std::uint64_t learn(const QStringList &sourceUnits, std::uint64_t limit = ~std::uint64_t(0))
    {
        std::uint64_t done = 0;
        QStringList units = sourceUnits;
        if (!units.isEmpty() && units.last() != QLatin1String("\n"))
            units << QStringLiteral("\n");
        const qsizetype learned = units.size();
        for (int i = 1; i < order; ++i)
            units << QStringLiteral("\n");
        QStringList key = start();
        for (qsizetype i = 0; i < units.size() && done < limit; ++i, ++done) {
            const QString &unit = units.at(i);
            if (!counts.count(key) && key != start())
                states << key;
            if (!kinds.contains(unit))
                kinds << unit;
            ++counts[key][unit];
            total += i < learned ? 1 : 0;
            key.removeFirst();
            key << unit;
        }
        return done;
    }
};

inline QString morphemeDifference(const WideModel &model, const PlainMorphemes &plain)
{
    const WideUnits &units = *model.units();
    if (model.kindCount() != std::uint32_t(plain.kinds.size()))
        return QStringLiteral("%1 kinds, plainly %2").arg(model.kindCount()).arg(plain.kinds.size());
    for (std::uint32_t k = 0; k < model.kindCount(); ++k) {
        if (units.surface(model.kinds().at(k)) != plain.kinds[int(k)])
            return QStringLiteral("kind %1 is %2, plainly %3").arg(k).arg(units.surface(model.kinds().at(k)), plain.kinds[int(k)]);
    }
    if (model.stateCount() != std::uint32_t(plain.states.size()))
        return QStringLiteral("%1 states, plainly %2").arg(model.stateCount()).arg(plain.states.size());
    for (std::uint32_t s = 0; s < model.stateCount(); ++s) {
        QStringList key;
        for (char32_t code : model.keyOf(s))
            key << units.surface(code);
        if (key != plain.states[int(s)])
            return QStringLiteral("state %1 is %2, plainly %3").arg(s).arg(key.join(u'|'), plain.states[int(s)].join(u'|'));
        std::map<QString, std::uint64_t> row;
        for (const WideModel::Next &next : model.nextOf(s))
            row[units.surface(next.code)] = next.count;
        const auto found = plain.counts.find(key);
        if (row != (found == plain.counts.end() ? std::map<QString, std::uint64_t>() : found->second))
            return QStringLiteral("the row of state %1 (%2) differs").arg(s).arg(key.join(u'|'));
    }
    if (model.total() != plain.total)
        return QStringLiteral("total %1, plainly %2").arg(model.total()).arg(plain.total);
    return QString();
}

