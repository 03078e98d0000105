/*
 * Holds what a WideModel has learned as three linked structures: numbered kinds, states keyed by a
 * fixed number of codes, and one row of kind counts per state. Learning is handed to WideLearner,
 * while lookups pack a text into key words, hash them and search the states; a state's number then
 * picks its row. A model can also be filled from saved parts, which needs a fresh model and enters
 * kinds, then states, then rows, since each is checked against the one before. A separate check
 * walks the same structures and reports the first broken rule as text.
 */
#include "widemodel/widemodel.h"

#include "widemodel/widelearning.h"

#include <QSet>

#include <algorithm>

QString wideText(std::u32string_view codes)
{
    QString text;
    // A lower bound only: each code from 0x10000 up takes two units, so such a text outgrows the
    // reservation.
    text.reserve(qsizetype(codes.size()));
    for (char32_t code : codes) {
        // U+1F600, for instance, becomes the two units D83D and DE00. An unpaired surrogate is
        // below 0x10000 and passes through unchanged, which matches how stateOf reads one.
        if (code >= 0x10000) {
            text += QChar(QChar::highSurrogate(code));
            text += QChar(QChar::lowSurrogate(code));
        } else {
            text += QChar(char16_t(code));
        }
    }
    return text;
}

// A countMax of 0 is raised to 1, because a stored cell must have a count from 1 to countMax_ and
// no cell could satisfy an upper limit of 0.
WideModel::WideModel(int order, qint64 memoryBound, std::uint32_t countMax)
    : states_(order), memoryBound_(memoryBound), countMax_(std::max<std::uint32_t>(countMax, 1))
{
    Q_ASSERT(order >= 1 && order <= widekey::kOrderMax);
}

WideModel::~WideModel() = default;

WideModel::LearnResult WideModel::learn(const std::vector<QStringView> &sources, int threads, Watch *watch)
{
    const LearnResult result = WideLearner(*this, watch).learn(sources, threads);
    // The source in which learning stopped is kept with what it learned,
    // as it is listed.
    if (kept_.sourceOpen())
        kept_.closeSource();
    return result;
}

WideModel::LearnResult WideModel::learn(QStringView source, int threads)
{
    return learn(std::vector<QStringView>{source}, threads);
}

// The model takes ownership and any earlier units are destroyed. Kinds are not compared with the
// units here; assign does that only if the units are already set when it runs.
void WideModel::setUnits(std::unique_ptr<WideUnits> units)
{
    units_ = std::move(units);
}

WideModel::LearnResult WideModel::learnUnits(const std::vector<std::u32string_view> &sources, int threads,
                                             Watch *watch)
{
    const LearnResult result = WideLearner(*this, watch).learnUnits(sources, threads);
    if (kept_.sourceOpen())
        kept_.closeSource();
    return result;
}

qint64 WideModel::bytes() const
{
    return qint64(sizeof(*this)) + kinds_.bytes() + states_.bytes() + rows_.bytes() + kept_.roomBytes()
           + (units_ ? units_->bytes() : 0);
}

// The key must have exactly `order` codes, as shorter keys are not padded. That many shifts fill
// the whole key, so none of the starting zeros remain in it.
std::uint32_t WideModel::stateOf(std::u32string_view key) const
{
    const widekey::Shape &shape = states_.shape();
    if (int(key.size()) != shape.order)
        return kNone;
    std::uint64_t words[widekey::kWordsMax] = {};
    for (char32_t code : key) {
        if (code >= WideKinds::kCodeEnd)
            return kNone;
        widekey::shiftInWords(words, shape, code);
    }
    return states_.find(words, widekey::hashWords(words, shape.words));
}

// Length is judged in code points, not QChars: with order 2, a surrogate pair followed by a letter
// is three QChars but a valid key of two codes.
std::uint32_t WideModel::stateOf(QStringView key) const
{
    // As learning reads a text: a surrogate pair is one code point, an
    // unpaired surrogate stands for itself.
    std::u32string codes;
    for (qsizetype i = 0; i < key.size(); ++i) {
        const char16_t unit = key.at(i).unicode();
        // The bound is tested before the next unit is read, so a high surrogate at the very end
        // falls to the else branch.
        if (QChar::isHighSurrogate(unit) && i + 1 < key.size() && key.at(i + 1).isLowSurrogate()) {
            codes += char32_t(QChar::surrogateToUcs4(unit, key.at(i + 1).unicode()));
            ++i;
        } else {
            codes += char32_t(unit);
        }
    }
    return stateOf(std::u32string_view(codes));
}

std::u32string WideModel::keyOf(std::uint32_t state) const
{
    std::u32string key;
    const widekey::Shape &shape = states_.shape();
    for (int i = 0; i < shape.order; ++i)
        key += widekey::codeAt(states_.key(state), shape, i);
    return key;
}

QString WideModel::keyText(std::uint32_t state) const
{
    return wideText(keyOf(state));
}

std::vector<WideModel::Next> WideModel::nextOf(std::uint32_t state) const
{
    std::vector<Next> next;
    // A state can exist without a row: a fresh model has its start state and no rows yet, and
    // gives an empty list here.
    if (state >= rows_.rowCount())
        return next;
    // A row ends where the next one starts, so starts of 4 and 7 give cells 4, 5 and 6. The result
    // is in ascending kind order, not by count.
    for (std::uint64_t i = rows_.start(state), end = rows_.start(state + 1); i < end; ++i)
        next.push_back(Next{kinds_.at(rows_.cells()[i].kind), rows_.cells()[i].count});
    return next;
}

// Follows one transition by key alone: with order 3, "abc" and the code d lead to the state of
// "bcd". The caller must pass an existing state and a code below kCodeEnd.
std::uint32_t WideModel::nextState(std::uint32_t state, char32_t code) const
{
    const widekey::Shape &shape = states_.shape();
    std::uint64_t words[widekey::kWordsMax] = {};
    // Shifting changes the words in place, so it works on a copy and the stored key stays intact.
    std::copy(states_.key(state), states_.key(state) + shape.words, words);
    widekey::shiftInWords(words, shape, code);
    return states_.find(words, widekey::hashWords(words, shape.words));
}

// Returns an empty text when every rule holds. It goes through all kinds, states and cells,
// looking each kind and key up again, so its cost grows with the whole model.
QString WideModel::invariantViolation() const
{
    QSet<char32_t> codes;
    for (std::uint32_t k = 0; k < kinds_.size(); ++k) {
        if (codes.contains(kinds_.at(k)))
            return QStringLiteral("kind %1 twice").arg(k);
        codes.insert(kinds_.at(k));
        if (kinds_.find(kinds_.at(k)) != k)
            return QStringLiteral("kind %1 not found as itself").arg(k);
    }
    if (kinds_.at(0) != widekey::kLineFeed)
        return QStringLiteral("kind 0 is not the line feed");
    for (std::uint32_t k = 0; units_ && k < kinds_.size(); ++k) {
        if (WideUnits::numberOf(kinds_.at(k)) >= units_->size())
            return QStringLiteral("kind %1 is no unit").arg(k);
    }
    const widekey::Shape &shape = states_.shape();
    for (std::uint32_t s = 0; s < states_.count(); ++s) {
        const std::uint64_t *key = states_.key(s);
        if (states_.find(key, widekey::hashWords(key, shape.words)) != s)
            return QStringLiteral("state %1 not found as itself (a key twice, or not indexed)").arg(s);
    }
    if (keyOf(0) != std::u32string(std::size_t(shape.order), widekey::kLineFeed))
        return QStringLiteral("state 0 is not the start state");
    // A model with only the start state may have no rows, as before any learning, so the counts
    // are compared only from two states on.
    if (states_.count() > 1 && rows_.rowCount() != states_.count())
        return QStringLiteral("%1 rows for %2 states").arg(rows_.rowCount()).arg(states_.count());
    std::uint32_t largest = 0;
    for (std::uint32_t s = 0; s < rows_.rowCount(); ++s) {
        const std::uint64_t first = rows_.start(s);
        const std::uint64_t end = rows_.start(s + 1);
        // Must come before the inner loop, which reads the cells between these two positions.
        if (end < first || end > rows_.cellCount())
            return QStringLiteral("row %1 out of the cells").arg(s);
        for (std::uint64_t i = first; i < end; ++i) {
            const WideCell &cell = rows_.cells()[i];
            if (cell.kind >= kinds_.size())
                return QStringLiteral("row %1 counts kind %2 of %3").arg(s).arg(cell.kind).arg(kinds_.size());
            // Strictly ascending, so this also catches a kind twice in a row: kinds 3, 5, 5 fail
            // at the second 5.
            if (i > first && rows_.cells()[i - 1].kind >= cell.kind)
                return QStringLiteral("row %1 not in ascending kind order").arg(s);
            if (cell.count == 0 || cell.count > countMax_)
                return QStringLiteral("row %1 holds a count of %2").arg(s).arg(cell.count);
            largest = std::max(largest, cell.count);
        }
    }
    if (rows_.rowCount() > 0 && rows_.start(rows_.rowCount()) != rows_.cellCount())
        return QStringLiteral("the rows do not end at the last cell");
    // largestCount_ is kept alongside the cells, so it is recomputed from them here; with no cells
    // it must be 0.
    if (largest != largestCount_)
        return QStringLiteral("largest count %1, kept as %2").arg(largest).arg(largestCount_);
    if (bytes() > memoryBound_)
        return QStringLiteral("%1 bytes beyond the bound of %2").arg(bytes()).arg(memoryBound_);
    return QString();
}

// Returns an empty text on success and the reason on refusal. A refusal leaves whatever was
// already entered in place, and the assertion wants a fresh model, so a model that refused its
// parts must not be assigned again.
QString WideModel::assign(const Parts &parts, MemoryLedger &ledger)
{
    Q_ASSERT(states_.count() == 1 && rows_.rowCount() == 0 && kinds_.size() == 1);
    if (parts.kinds.empty() || parts.kinds[0] != widekey::kLineFeed)
        return QStringLiteral("kind 0 is not the line feed");
    for (std::size_t k = 1; k < parts.kinds.size(); ++k) {
        const char32_t code = parts.kinds[k];
        // Kind 0 is already present, so the loop starts at 1 and a second line feed is refused as
        // a duplicate. Refusing duplicates also keeps each kind's number equal to its position in
        // the parts.
        if (code >= WideKinds::kCodeEnd || kinds_.find(code) != WideKinds::kNone)
            return QStringLiteral("kind %1 twice or beyond the code points").arg(k);
        if (units_ && WideUnits::numberOf(code) >= units_->size())
            return QStringLiteral("kind %1 is no unit").arg(k);
        ledger.charge(kinds_.growthFor(code));
        kinds_.findOrAdd(code);
    }

    const int words = states_.words();
    // The keys lie end to end, `words` entries each: 10 entries at 2 words make 5 states, while 11
    // are refused for the remainder.
    const std::size_t count = parts.keys.size() / std::size_t(words);
    // The test for zero comes first so that std::equal does not read a key from an empty list.
    if (count == 0 || parts.keys.size() % std::size_t(words) != 0
        || !std::equal(parts.keys.begin(), parts.keys.begin() + words, states_.key(0)))
        return QStringLiteral("state 0 is not the start state");
    // The new states, partition by partition.
    std::vector<std::uint32_t> added(WideStates::kPartitions, 0);
    std::vector<std::uint8_t> partition;
    ledger.resize(partition, count);
    for (std::size_t s = 1; s < count; ++s) {
        const int p = WideStates::partitionOf(widekey::hashWords(parts.keys.data() + s * std::size_t(words), words));
        // Remembered so that the second pass can place each state without hashing its key again.
        // The narrow type relies on partition numbers staying below 256.
        partition[s] = std::uint8_t(p);
        ++added[std::size_t(p)];
    }
    WideStates::Growth growth = states_.prepare(added, ledger);
    std::vector<std::uint32_t> byPartition;
    // One slot fewer than there are states, because the start state is already in the model.
    ledger.resize(byPartition, count - 1);
    std::vector<std::size_t> at(WideStates::kPartitions + 1, 0);
    // Running sums give each partition its slice of byPartition: added counts of 2, 0, 3 give 0,
    // 2, 2, 5, so partition 2 owns slots 2 to 4.
    for (int p = 0; p < WideStates::kPartitions; ++p)
        at[std::size_t(p) + 1] = at[std::size_t(p)] + added[std::size_t(p)];
    // These cursors advance as slots are filled, while `at` stays unchanged for the tasks below to
    // find their slices.
    std::vector<std::size_t> next(at.begin(), at.end() - 1);
    for (std::size_t s = 1; s < count; ++s) {
        WideStates::setKey(growth, words, std::uint32_t(s), parts.keys.data() + s * std::size_t(words));
        byPartition[next[partition[s]]++] = std::uint32_t(s);
    }
    // Must precede the tasks, which read the keys back through states_.key.
    states_.commitKeys(growth);
    // Each partition's table on its own, on the threads that pay; then each
    // key must be found as its own state, in the same partition: a key
    // twice is found as the first.
    const int threads = WideLearner::threadsFor(count, 0);
    std::vector<std::uint32_t> twice(WideStates::kPartitions, WideStates::kNone);
    // Each task writes only its own partition's table and its own entry of `twice`, so the tasks
    // need no lock between them.
    runParallelTasks(WideStates::kPartitions, threads, [&](int p) {
        const std::uint32_t *states = byPartition.data() + at[std::size_t(p)];
        states_.commitPartition(growth, p, states, added[std::size_t(p)]);
        for (std::uint32_t i = 0; i < added[std::size_t(p)]; ++i) {
            const std::uint64_t *key = states_.key(states[i]);
            if (states_.find(key, widekey::hashWords(key, words)) != states[i]) {
                twice[std::size_t(p)] = states[i];
                return;
            }
        }
    });
    // Each partition reports at most one state, and the first partition with one wins, so the
    // state named is not necessarily the lowest duplicate.
    for (std::uint32_t s : twice) {
        if (s != WideStates::kNone)
            return QStringLiteral("state %1 not found as itself (a key twice, or not indexed)").arg(s);
    }

    const std::size_t rows = parts.rowLengths.size();
    if (rows != 0 && rows != count)
        return QStringLiteral("%1 rows for %2 states").arg(rows).arg(count);
    std::vector<std::uint64_t> runStart;
    ledger.resize(runStart, rows);
    std::uint64_t cells = 0;
    for (std::size_t s = 0; s < rows; ++s) {
        // Row lengths 2, 0, 3 give starts 0, 2, 2 and a total of 5 cells.
        runStart[s] = cells;
        cells += parts.rowLengths[s];
        // The lengths may claim more cells than the parts hold; the second bound stops the reading
        // there, and the comparison after the loop refuses the mismatch.
        for (std::uint64_t i = runStart[s]; i < cells && i < parts.cells.size(); ++i) {
            const WideCell &cell = parts.cells[i];
            // Kinds are compared only within a row, so a row's first cell may have a lower kind
            // than the previous row's last.
            if (cell.kind >= kinds_.size() || (i > runStart[s] && parts.cells[i - 1].kind >= cell.kind)
                || cell.count == 0 || cell.count > countMax_)
                return QStringLiteral("row %1 not of kinds in ascending order with counts 1 to %2").arg(s).arg(countMax_);
            largestCount_ = std::max(largestCount_, cell.count);
        }
    }
    if (cells != parts.cells.size())
        return QStringLiteral("the rows do not end at the last cell");
    WideRows::Growth rowGrowth = rows_.prepare(std::uint32_t(rows), cells, ledger);
    rows_.commit(rowGrowth, runStart.data(), parts.rowLengths.data(), parts.cells.data(), threads);
    total_ = parts.total;
    sourcesCompleted_ = parts.sourcesCompleted;
    // Whether to keep sources is this model's own setting, so it is saved before the copy
    // overwrites it and then put back.
    const bool keeping = kept_.keeping();
    kept_ = parts.kept;
    kept_.setKeeping(keeping);
    keptMissing_ = parts.keptMissing;
    // Measured on the finished model, with kept sources and units included. Exceeding the bound is
    // thrown, unlike malformed parts, which are reported as text.
    if (bytes() > memoryBound_)
        throw BoundReached();
    return QString();
}
