/*
 * Turns state text to and from its visible-mark form and builds what the viewer shows for a state.
 * LookupState converts the typed text back, finds the state's index in the model and makes one row
 * for each usable cell. NextStateText gives the following state in the form LookupState accepts,
 * so lookups can be chained.
 */
#include "model/statelookup.h"

#include "common/numbertext.h"
#include "model/modelstore.h"

#include <algorithm>

namespace {

struct Mark {
    QString character;
    QString mark;
};

const Mark kMarks[] = {
    {QStringLiteral("\n"), QStringLiteral("(\\n)")},
    {QStringLiteral(" "), QStringLiteral("(半SP)")},
    {QStringLiteral("　"), QStringLiteral("(全SP)")},
};

} // namespace

QString CharToDisp(const QString &text)
{
    QString out = text;
    for (const Mark &m : kMarks)
        out.replace(m.character, m.mark);
    return out;
}

QString DispToChar(const QString &text)
{
    QString out = text;
    for (const Mark &m : kMarks)
        out.replace(m.mark, m.character);
    return out;
}

QString stateCountLine(const QString &typed, qint64 occurrences)
{
    return QLatin1Char('"') + typed + QLatin1Char('"') + QStringLiteral("の登場回数 =") + signedNumberText(occurrences);
}

StateLookup LookupState(const ModelStore &model, const QString &typed)
{
    StateLookup result;
    const QString state = DispToChar(typed);
    // Measured after conversion, so a mark such as "(\n)" counts as one character.
    if (state.size() != model.gDim)
        return result;
    result.matched = true;
    result.index = model.FindStatue(state);
    result.occurrences = model.gStaCount(result.index);
    result.countLine = stateCountLine(typed, result.occurrences);
    if (result.index == 0)
        return result;

    const QString &kinds = model.gStringList();
    for (const ModelStore::Cell &cell : model.rowCells(result.index)) {
        // Columns count from 1, so a column equal to kinds.size() still names the last character.
        if (cell.count <= 0 || cell.column > model.gStringMax || cell.column > kinds.size())
            continue;
        StateRow row;
        row.mark = CharToDisp(QString(kinds.at(cell.column - 1)));
        row.count = cell.count;
        row.countText = formatNumber(cell.count);
        row.percentText = formatNumber(double(cell.count) / double(result.occurrences) * 100.0, 2);
        result.rows.append(row);
    }
    // Stable, so equal counts keep the order of the row's cells.
    std::stable_sort(result.rows.begin(), result.rows.end(),
                     [](const StateRow &a, const StateRow &b) { return a.count > b.count; });
    return result;
}

QString NextStateText(const ModelStore &model, const QString &typed, const QString &mark)
{
    const QString s = DispToChar(typed);
    // With order 3, "abc" and "d" give "bcd". The mark is already in visible form, and CharToDisp
    // leaves it unchanged because no mark contains a raw character.
    return CharToDisp(s.mid(1, model.gDim - 1) + mark);
}

QString stateEndingText(const QString &before, int order)
{
    if (order <= 0)
        return QString();
    // With order 3, "ab" becomes three line feeds and "ab", whose last three characters are a line
    // feed and "ab".
    const QString padded = QString(order, QLatin1Char('\n')) + before.right(order);
    return padded.right(order);
}
