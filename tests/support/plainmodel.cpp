/*
 * Learns decoded text into a character-level Markov table, walks it at random, and words the first
 * difference found against the program's own model, learning result and walk. A key of `order`
 * characters is looked up as a state number and a character as a column number, both counted from
 * 1 with 0 for absent, and these index the counts. `learn` feeds characters through `step`, which
 * extends the lists and has `count` raise the cell and the row total together; `generate` reads
 * the same lists and counts without changing them. `order` must be set before `initSource`, and
 * `initSource` must run before learning, since state 1 and column 1 are taken as given.
 */
#include "support/plainmodel.h"

#include "generate/generator.h"
#include "generate/randomsource.h"
#include "model/modelstore.h"
#include "learn/sourcereader.h"

#include <cmath>

namespace {

// The largest value that the 16-bit counts can hold.
constexpr int kCountMax = 32767;
constexpr int kIndexMax = 32767;
constexpr int kPreviewLength = 100;
constexpr int kPreviewShown = 80;
const QChar kLineFeed(u'\n');
const QChar kRecordEnd(u'\x01');

// Drops the oldest character and appends the new one: at order 3, "abc" followed by "d" gives
// "bcd".
QString nextKey(const QString &key, QChar ch, int order)
{
    return order <= 1 ? QString(ch) : key.right(order - 1) + ch;
}

// Shows control characters by their decimal code, so that a line feed reads <10> and a record end
// <1> in a message.
QString visible(const QString &text)
{
    QString out;
    for (QChar ch : text) {
        if (ch.unicode() < 0x20)
            out += QStringLiteral("<%1>").arg(ch.unicode());
        else
            out += ch;
    }
    return out;
}

} // namespace

void PlainModel::initTable()
{
    counts_.clear();
    staCount_.clear();
}

// The first record is the start key of `order` line feeds, which makes it state 1, and the line
// feed is column 1. `generate` starts from that state and the closing steps of `learn` count
// column 1 without a search.
void PlainModel::initSource()
{
    initTable();
    statueList = QString(order, kLineFeed) + kRecordEnd;
    stringList = QString(kLineFeed);
    total = 0;
    readCount = 0;
}

int PlainModel::findStatue(const QString &key) const
{
    const qsizetype p = statueList.indexOf(key) + 1;
    // Each record takes order + 1 characters. At order 2 the records start at positions 1, 4 and
    // 7, and (4 + 2) / 3 gives state 2. A key without U+0001 can match only at the start of a
    // record, because any other stretch of that length takes in a separator.
    return p == 0 ? 0 : int((p + order) / (order + 1));
}

int PlainModel::addStatue(const QString &key)
{
    statueList += key + kRecordEnd;
    return stateCount();
}

int PlainModel::findString(QChar ch) const
{
    return int(stringList.indexOf(ch) + 1);
}

int PlainModel::addString(QChar ch)
{
    stringList += ch;
    return int(stringList.size());
}

int PlainModel::trans(int s, int c) const
{
    if (s < 0 || std::size_t(s) >= counts_.size() || c < 0 || std::size_t(c) >= counts_[std::size_t(s)].size())
        return 0;
    return counts_[std::size_t(s)][std::size_t(c)];
}

// A row that was not grown yet gives a shared empty vector. The reference to a real row holds only
// until the table next grows.
const std::vector<std::int16_t> &PlainModel::row(int s) const
{
    static const std::vector<std::int16_t> none;
    return s >= 0 && std::size_t(s) < counts_.size() ? counts_[std::size_t(s)] : none;
}

int PlainModel::staCount(int s) const
{
    return s >= 0 && std::size_t(s) < staCount_.size() ? staCount_[std::size_t(s)] : 0;
}

// Grows both tables to state s together, so `staCount_` can be indexed by s without a check once
// this has returned. The reference is good only until the next growth.
std::int16_t &PlainModel::cell(int s, int c)
{
    if (std::size_t(s) >= counts_.size()) {
        counts_.resize(std::size_t(s) + 1);
        staCount_.resize(std::size_t(s) + 1, 0);
    }
    std::vector<std::int16_t> &row = counts_[std::size_t(s)];
    if (std::size_t(c) >= row.size())
        row.resize(std::size_t(c) + 1, 0);
    return row[std::size_t(c)];
}

// Checks neither the limits nor the count maximum, so the caller must keep both sums within 32767.
void PlainModel::restoreCount(int s, int c, int times)
{
    cell(s, c) = std::int16_t(cell(s, c) + times);
    staCount_[std::size_t(s)] = std::int16_t(staCount_[std::size_t(s)] + times);
}

bool PlainModel::count(int s, int c, Outcome *outcome)
{
    // Refused before `cell` is called, so the table does not grow past the limits. A number equal
    // to its limit still counts.
    if (s > statueMax || c > stringMax || s > kIndexMax || c > kIndexMax) {
        *outcome = Outcome::LimitOverrun;
        return false;
    }
    // The row total is at least as large as each of its cells, so a state stops at 32767
    // transitions in all, however they are spread.
    if (trans(s, c) >= kCountMax || staCount(s) >= kCountMax) {
        *outcome = Outcome::CountLimit;
        return false;
    }
    // This must come before the row total is raised, since `cell` is what makes room for the state
    // in `staCount_`.
    ++cell(s, c);
    ++staCount_[std::size_t(s)];
    return true;
}

// The key and the character join their lists before the count is tried, so after a refusal they
// stay listed without a count from this step. The key moves on only when the count succeeded.
bool PlainModel::step(QString &key, QChar ch, Outcome *outcome)
{
    int s = findStatue(key);
    if (s == 0)
        s = addStatue(key);
    int c = findString(ch);
    if (c == 0)
        c = addString(ch);
    if (!count(s, c, outcome))
        return false;
    key = nextKey(key, ch, order);
    return true;
}

PlainModel::Outcome PlainModel::learn(const QString &text, QString *secondEntry)
{
    Outcome outcome = Outcome::Completed;
    QString key(order, kLineFeed);
    QString preview;
    qsizetype at = 0;
    bool stopped = false;
    while (at < text.size() && !stopped) {
        qsizetype end = at;
        while (end < text.size() && text.at(end) != u'\r' && text.at(end) != u'\n')
            ++end;
        const QString line = text.mid(at, end - at);
        // CR LF is passed over as one line end: in "a\r\nb" the line "a" ends at 1 and the next
        // starts at 3. A text that ends with a line end gets no empty line after it.
        if (end < text.size())
            end += (text.at(end) == u'\r' && end + 1 < text.size() && text.at(end + 1) == u'\n') ? 2 : 1;
        at = end;

        // Done before the line is counted, so a line in which learning stops is still in the
        // preview.
        if (preview.size() < kPreviewLength)
            preview += line;
        for (QChar ch : line) {
            if (!step(key, ch, &outcome)) {
                stopped = true;
                break;
            }
        }
        if (stopped)
            break;
        // Added between the line's characters and its line feed: a stop inside the line adds
        // nothing for it, while a stop at the line feed still adds the whole line. The text "ab"
        // adds 3.
        total += line.size() + 1;
        stopped = !step(key, kLineFeed, &outcome);
    }
    if (!stopped) {
        // These line feeds lead the key back to the start key, so a walk that reaches the end of a
        // source can go on. At order 3, "ab" leaves the key "ab\n", and two more steps pass
        // "b\n\n" to reach three line feeds. They do not add to `total`.
        for (int i = 1; i < order; ++i) {
            const int found = findStatue(key);
            const int s = found != 0 ? found : addStatue(key);
            if (!count(s, 1, &outcome))
                break;
            key = nextKey(key, kLineFeed, order);
        }
    }
    // A source counts as read even when it is empty or a limit stopped it.
    ++readCount;
    if (secondEntry)
        *secondEntry = QStringLiteral("　.....") + preview.left(kPreviewShown);
    return outcome;
}

PlainModel::Walk PlainModel::generate(int length, bool lineBreaks, RandomSource &random) const
{
    Walk walk;
    int state = 1;
    QString key(order, kLineFeed);
    for (int step = 1; step <= length; ++step) {
        // Drawn before the state is checked, so a step that fails has used up a number too.
        const float r = random.next();
        if (state > statueMax) {
            walk.failed = true;
            break;
        }
        // For r from 0 up to but not including 1 this is a rank from 1 to the row total, and the
        // columns are subtracted until it is used up. With counts 2 and 3 in columns 1 and 2, r =
        // 0.5 gives rank 3; column 1 leaves 1, column 2 leaves -2, so column 2 is drawn.
        int remainder = int(std::floor(r * float(staCount(state)))) + 1;
        int column = 0;
        while (remainder > 0 && column < stringMax) {
            ++column;
            remainder -= trans(state, column);
        }
        // A row without counts ends here: the rank is 1 and nothing reduces it. That includes
        // state 0, which a key missing from the list gives.
        if (remainder > 0) {
            walk.failed = true;
            break;
        }
        const QChar ch = stringList.at(column - 1);
        key = nextKey(key, ch, order);
        state = findStatue(key);
        walk.lastChar = QString(ch);
        walk.lastKey = key;
        ++walk.steps;
        // A line feed counts as a step even when it writes nothing, so the output can be shorter
        // than `steps`.
        if (ch != kLineFeed)
            walk.output += ch;
        else if (lineBreaks)
            walk.output += QStringLiteral("\r\n");
    }
    return walk;
}

// `modelDifference` compares this line as text, so its wording and spacing must match the
// program's exactly.
QString PlainModel::infoText() const
{
    return QStringLiteral("次数 =%1　文字種類数 =%2  状態数 =%3  延べ文字数 =%4")
        .arg(order)
        .arg(stringList.size())
        .arg(stateCount())
        .arg(total);
}

QString modelDifference(const ModelStore &model, const PlainModel &plain)
{
    if (model.gDim != plain.order)
        return QStringLiteral("order %1, plain %2").arg(model.gDim).arg(plain.order);
    // The lists are compared before the counts because state and column numbers mean the same in
    // both models only once the lists agree. Both texts go into one `arg` call, so a "%1" inside
    // learned text is not taken for a placeholder.
    if (model.gStatueList() != plain.statueList)
        return QStringLiteral("states list \"%1\", plain \"%2\"")
            .arg(visible(model.gStatueList()), visible(plain.statueList));
    if (model.gStringList() != plain.stringList)
        return QStringLiteral("kinds list \"%1\", plain \"%2\"")
            .arg(visible(model.gStringList()), visible(plain.stringList));
    if (model.gTotal != plain.total)
        return QStringLiteral("total %1, plain %2").arg(model.gTotal).arg(plain.total);
    if (model.gReadCount != plain.readCount)
        return QStringLiteral("sources read %1, plain %2").arg(model.gReadCount).arg(plain.readCount);
    if (model.infoText() != plain.infoText())
        return QStringLiteral("statistics \"%1\", plain \"%2\"").arg(model.infoText(), plain.infoText());
    // Every counted cell of either model, and the row totals, one step
    // beyond the lists too.
    const int lastState = std::min(plain.statueMax, plain.stateCount() + 1);
    for (int s = 0; s <= lastState; ++s) {
        if (model.gStaCount(s) != plain.staCount(s))
            return QStringLiteral("state %1 counts %2, plain %3").arg(s).arg(model.gStaCount(s)).arg(plain.staCount(s));
        // Counts the model's listed cells up and the plain row's nonzero cells down. Anything but
        // 0 at the end means the numbers differ; the type is unsigned, so a shortfall wraps to a
        // large value and is caught as well.
        std::size_t cells = 0;
        for (const ModelStore::Cell &cell : model.rowCells(s)) {
            if (cell.count != plain.trans(s, cell.column))
                return QStringLiteral("cell (%1, %2) counts %3, plain %4")
                    .arg(s)
                    .arg(cell.column)
                    .arg(cell.count)
                    .arg(plain.trans(s, cell.column));
            ++cells;
        }
        const std::vector<std::int16_t> &row = plain.row(s);
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (row[c] != 0 && model.gTrans(s, int(c)) != row[c])
                return QStringLiteral("cell (%1, %2) counts %3, plain %4").arg(s).arg(c).arg(model.gTrans(s, int(c))).arg(row[c]);
            cells -= row[c] != 0 ? 1 : 0;
        }
        if (cells != 0)
            return QStringLiteral("state %1 has counted cells that the plain model has not").arg(s);
    }
    return {};
}

// The plain outcome is first translated into the program's enum, so both numbers in the message
// are on the same scale. The second entry is compared after a stopped reading too.
QString learnDifference(const LearnResult &result, PlainModel::Outcome outcome, const QString &secondEntry)
{
    using Outcome = LearnResult::Outcome;
    const Outcome expected = outcome == PlainModel::Outcome::LimitOverrun ? Outcome::LimitOverrun
                             : outcome == PlainModel::Outcome::CountLimit ? Outcome::CountLimit
                                                                          : Outcome::Completed;
    if (result.outcome != expected)
        return QStringLiteral("outcome %1, plain %2").arg(int(result.outcome)).arg(int(expected));
    if (result.secondEntry != secondEntry)
        return QStringLiteral("second entry \"%1\", plain \"%2\"").arg(visible(result.secondEntry), visible(secondEntry));
    return {};
}

QString walkDifference(const GenerateResult &walk, const PlainModel::Walk &plain)
{
    if (walk.steps != plain.steps || walk.failed != plain.failed)
        return QStringLiteral("%1 steps%2, plain %3 steps%4")
            .arg(walk.steps)
            .arg(walk.failed ? QStringLiteral(" then failed") : QString())
            .arg(plain.steps)
            .arg(plain.failed ? QStringLiteral(" then failed") : QString());
    if (walk.output != plain.output)
        return QStringLiteral("text \"%1\", plain \"%2\"").arg(visible(walk.output), visible(plain.output));
    // The last character and key are compared only for a failed walk; the plain walk fills them in
    // on each completed step regardless.
    if (walk.failed && (walk.lastChar != plain.lastChar || walk.lastKey != plain.lastKey))
        return QStringLiteral("failed after \"%1\" in \"%2\", plain after \"%3\" in \"%4\"")
            .arg(visible(walk.lastChar), visible(walk.lastKey), visible(plain.lastChar), visible(plain.lastKey));
    return {};
}
