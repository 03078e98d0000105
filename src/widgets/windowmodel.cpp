/*
 * Puts one set of questions and commands before two kinds of model: the store, used while `wide_`
 * is null, and a wide model of characters or of morphemes. Most methods branch on `wide_` first
 * and then on `wide_->units()`. Sources for the wide model pass through readIntoBatch(), which
 * fills `batch_`, and learnBatch(), which empties it into the model on a second thread. A file can
 * be read aside by check() and then taken over by open() without a second reading. States of
 * morphemes travel as keys whose units each have U+001F before them.
 */
#include "widgets/windowmodel.h"

#include "common/messages.h"
#include "copies/copycheck.h"
#include "common/modelfilekind.h"
#include "common/numbertext.h"
#include "model/modelfile.h"
#include "morphemes/morphemedictionary.h"
#include "morphemes/morphemelearning.h"
#include "widemodel/widemodelfile.h"
#include "widemodel/widewalk.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <future>
#include <new>
#include <system_error>

namespace {

// How often the window's thread looks in on a batch being learned: the
// progress dialog's rounds of events come no more often than this anyway.
constexpr std::chrono::milliseconds kBatchPoll{10};
// And on a check of the copies.
constexpr std::chrono::milliseconds kCopiesPoll{10};

// What stands before each unit of a key of morphemes: a control character
// that MeCab never makes part of a morpheme with others.
const QChar kKeySeparator(0x1F);

// Because the separator precedes the first unit too, even a key of one unit can be told from typed
// text: stateMarks() and typedUnits() look for it at the start. The units A and B give U+001F A
// U+001F B; no units give an empty string.
QString keyOf(const QStringList &units)
{
    QString key;
    for (const QString &unit : units)
        key += kKeySeparator + unit;
    return key;
}

// The morphemes the source list's tooltip names at most: more would make a
// tip too large to lay out.
constexpr std::uint32_t kKindsShown = 1000;

// The places are filled in the order of the arg() calls in infoText(): order, kinds, states,
// total.
const QString kMorphemeInfo = QStringLiteral("次数 =%1　形態素種類数 =%2  状態数 =%3  延べ形態素数 =%4");
const QString kNoDictionary = QStringLiteral("MeCab の辞書がありません。Debian のパッケージ %1 を入れて下さい。");
// A model of morphemes from a file: the dictionary that split it (name,
// version) missing here, or other than the one here.
const QString kSplitDictionaryMissing = QStringLiteral(
    "この学習データは MeCab の辞書 %1 (版 %2) で形態素に分けたものですが、その辞書がありません。\r\n"
    "文章の作成はできますが、続けて読み込むことはできません。");
// %1 and %2 are the dictionary named in the model, %3 and %4 the one opened here;
// learningRefusal() must pass them in that order.
const QString kSplitDictionaryDiffers = QStringLiteral(
    "この学習データは MeCab の辞書 %1 (版 %2) で形態素に分けたもので、今の辞書 %3 (版 %4) とは異なります。\r\n"
    "文章の作成はできますが、続けて読み込むことはできません。");
const QString kUnitsFull = QStringLiteral("形態素の種類数が上限の %1 に達したため、ここで学習を止めました。");

// For fields that are an int while the wide model counts in 64 bits: 3,000,000,000 becomes
// 2,147,483,647 instead of wrapping to a negative number.
int heldInInt(std::uint64_t value)
{
    return int(std::min<std::uint64_t>(value, INT_MAX));
}

// `text` as code points, as the wide model reads a key: a surrogate pair is
// one, an unpaired surrogate stands for itself.
std::u32string codePoints(const QString &text)
{
    std::u32string codes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        // The bound on `i + 1` comes before the look at the next unit, so a high surrogate at the
        // end of the text falls to the other branch. The units D842 DFB7 become the one code
        // 20BB7, and the loop then skips the second of them.
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            codes += char32_t(QChar::surrogateToUcs4(unit, text.at(i + 1).unicode()));
            ++i;
        } else {
            codes += char32_t(unit);
        }
    }
    return codes;
}

// The kind of model of the file at `path` (modelFileKind), 0 when it
// cannot be read.
quint32 fileKind(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return modelFileKind(file.read(12));
}

WindowModel::FileFault faultOf(const ModelFileFault &fault)
{
    WindowModel::FileFault out;
    out.failed = fault.kind != ModelFileFault::Kind::None;
    // A cancelled reading counts as failed as well, so a caller that tests only `failed` still
    // stops; `cancelled` tells the two apart.
    out.cancelled = fault.kind == ModelFileFault::Kind::Cancelled;
    if (out.failed)
        out.text = fault.text();
    return out;
}

WindowModel::FileFault faultOf(const WideModelFileFault &fault)
{
    WindowModel::FileFault out;
    out.failed = fault.kind != WideModelFileFault::Kind::None;
    if (out.failed)
        out.text = fault.text();
    return out;
}

// Reads the wide model file at `path`.
WideModelFileFault readWideFile(const QString &path, qint64 memoryBound, std::unique_ptr<WideModel> *model,
                                QStringList *entries)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        WideModelFileFault fault;
        fault.kind = WideModelFileFault::Kind::OpenFailed;
        fault.detail = file.errorString();
        return fault;
    }
    WideModelFileSources sources;
    WideModelFileFault fault;
    try {
        fault = readWideModelFile(file, memoryBound, model, &sources);
    } catch (const std::bad_alloc &) {
        // Memory that runs out while reading becomes an ordinary fault, so check() and open() have
        // one way of failing to handle.
        fault.kind = WideModelFileFault::Kind::OutOfMemory;
    }
    // The caller's list is written only after a complete reading and keeps its contents on a
    // fault.
    if (fault.kind == WideModelFileFault::Kind::None)
        *entries = sources.entries;
    return fault;
}

} // namespace

const QString WindowModel::kUnitSeparator = QStringLiteral(" | ");

// No wide model exists yet, and the kind is the store's; a kind given to select() takes effect
// with the next clear().
WindowModel::WindowModel(ModelStore &store, qint64 memoryBound) : store_(store), memoryBound_(memoryBound) {}

// Defined here because the header only declares MorphemeDictionary, and a unique_ptr needs the
// complete type to delete it.
WindowModel::~WindowModel() = default;

ModelStore::TableResult WindowModel::choose(Kind kind)
{
    // Set before clear(), which reads it to decide what to make. clear() may turn it back to
    // Limited, so callers should ask kind() afterwards.
    kind_ = kind;
    return clear();
}

// Lets go of the waiting batch, the file read aside, the old wide model and the copies' index
// before anything new is made, so that the old and the new wide model do not take up memory
// together.
ModelStore::TableResult WindowModel::clear()
{
    batch_.clear();
    batchUnits_ = 0;
    aside_.reset();
    asidePath_.clear();
    wide_.reset();
    wideSources_ = 0;
    copyIndex_.release();
    const ModelStore::TableResult result = store_.InitSource();
    // Must come before makeWide(), which dereferences dictionary() for morphemes. The kind is
    // tested first, so the other kinds do not cause the dictionary to be opened.
    if (kind_ == Kind::Morpheme && !dictionary())
        kind_ = Kind::Limited;
    if (kind_ != Kind::Limited)
        makeWide();
    return result;
}

void WindowModel::makeWide()
{
    wide_ = kind_ == Kind::Morpheme ? makeMorphemeModel(store_.gDim, *dictionary(), memoryBound_)
                                    : std::make_unique<WideModel>(store_.gDim, memoryBound_);
    // copies() searches the characters that the model keeps, so keeping has to be on before the
    // first source is learned.
    wide_->setKeeping(true);
}

// The old model is thrown away, not converted: going from order 3 to 4 loses what was learned, and
// the count of sources returns to 0 with it. With the order unchanged, or with no wide model,
// nothing happens.
void WindowModel::followOrder()
{
    if (wide_ && wide_->order() != store_.gDim) {
        makeWide();
        wideSources_ = 0;
    }
}

const MorphemeDictionary *WindowModel::dictionary() const
{
    if (!dictionaryTried_) {
        // Marked as tried before the attempt, so a failure is remembered too: later calls return
        // null without opening again, and a dictionary installed meanwhile goes unnoticed by this
        // object.
        dictionaryTried_ = true;
        try {
            dictionary_ = MorphemeDictionary::open(QString());
        } catch (const std::bad_alloc &) {
            // Without memory for it, as without it.
        }
    }
    return dictionary_.get();
}

QString WindowModel::dictionaryMissing() const
{
    if (dictionary())
        return QString();
    return kNoDictionary.arg(QLatin1String(kMorphemeDictionaryPackage));
}

// Only models of morphemes can be refused. Counts from two different splits would not belong
// together in one model, so the dictionary recorded in the model must split as the one here does.
// learnBatch() asks this again before it learns.
QString WindowModel::learningRefusal() const
{
    if (kind_ != Kind::Morpheme || !wide_ || !wide_->units())
        return QString();
    const MorphemeDictionary *here = dictionary();
    if (here && splitsAlike(*wide_, *here))
        return QString();
    const WideUnits::Origin &split = wide_->units()->origin();
    if (!here)
        return kSplitDictionaryMissing.arg(split.dictionary).arg(split.version);
    return kSplitDictionaryDiffers.arg(split.dictionary)
        .arg(split.version)
        .arg(here->origin().dictionary)
        .arg(here->origin().version);
}

bool WindowModel::learned() const
{
    // The wide model has its own count of sources, since the store's gReadCount does not tell of
    // what a batch learned.
    return wide_ ? wideSources_ > 0 : store_.gReadCount > 0;
}

QString WindowModel::infoText() const
{
    if (!wide_)
        return store_.infoText();
    if (wide_->units()) {
        return kMorphemeInfo.arg(wide_->order())
            .arg(wide_->kindCount())
            .arg(wide_->stateCount())
            .arg(qulonglong(wide_->total()));
    }
    return modelInfoText(wide_->order(), wide_->kindCount(), wide_->stateCount(), qint64(wide_->total()));
}

QString WindowModel::kindsText() const
{
    if (!wide_)
        return store_.gStringList();
    if (const WideUnits *units = wide_->units()) {
        QStringList surfaces;
        // With 2500 kinds the first 1000 are listed and "…" follows; with exactly 1000 there is no
        // mark. The model of characters, further down, lists its kinds without a limit.
        const std::uint32_t shown = std::min(wide_->kindCount(), kKindsShown);
        for (std::uint32_t kind = 0; kind < shown; ++kind)
            surfaces << CharToDisp(units->surface(wide_->kinds().at(kind)));
        if (shown < wide_->kindCount())
            surfaces << QStringLiteral("…");
        return surfaces.join(kUnitSeparator);
    }
    std::u32string codes;
    for (std::uint32_t kind = 0; kind < wide_->kindCount(); ++kind)
        codes += wide_->kinds().at(kind);
    return wideText(codes);
}

// Gives the viewer its rows for a typed state. Text of the wrong length comes back with the
// result's defaults. Text of the right length that the model does not hold is `matched` all the
// same, with index 0 and no occurrences.
StateLookup WindowModel::lookupState(const QString &typed) const
{
    if (!wide_)
        return LookupState(store_, typed);
    if (const WideUnits *units = wide_->units()) {
        StateLookup result;
        const QStringList state = typedUnits(typed);
        if (int(state.size()) != wide_->order())
            return result;
        result.matched = true;
        const std::uint32_t index = stateOfUnits(state);
        const std::uint64_t occurrences = index == WideModel::kNone ? 0 : wide_->occurrences(index);
        // Indexes are shown counting from 1, which leaves 0 to mean that the state is not held.
        // The addition is done in 64 bits, so it cannot wrap before the value is held in an int.
        result.index = index == WideModel::kNone ? 0 : heldInInt(std::uint64_t(index) + 1);
        result.occurrences = heldInInt(occurrences);
        // Built from the units and not from the typed text, so the line shows where the text was
        // taken apart.
        result.countLine = stateCountLine(stateMarks(keyOf(state)), qint64(occurrences));
        std::vector<WideModel::Next> next = wide_->nextOf(index);
        // Highest counts first; the stable sort leaves equal counts in the order in which nextOf()
        // gave them.
        std::stable_sort(next.begin(), next.end(),
                         [](const WideModel::Next &a, const WideModel::Next &b) { return a.count > b.count; });
        for (const WideModel::Next &cell : next) {
            StateRow row;
            row.mark = CharToDisp(units->surface(cell.code));
            row.count = heldInInt(cell.count);
            row.countText = QString::number(cell.count);
            // Worked out from the full counts, not from those held in an int: a count of 3 in 8
            // occurrences is 37.5 before formatting.
            row.percentText = formatNumber(double(cell.count) / double(occurrences) * 100.0, 2);
            result.rows.append(row);
        }
        return result;
    }
    StateLookup result;
    const QString state = DispToChar(typed);
    // Compared in code points, not in QString's units: a state of order 3 with one surrogate pair
    // has a size() of 4 and is still accepted.
    if (int(codePoints(state).size()) != wide_->order())
        return result;
    result.matched = true;
    const std::uint32_t index = wide_->stateOf(QStringView(state));
    const std::uint64_t occurrences = index == WideModel::kNone ? 0 : wide_->occurrences(index);
    result.index = index == WideModel::kNone ? 0 : heldInInt(std::uint64_t(index) + 1);
    result.occurrences = heldInInt(occurrences);
    result.countLine = stateCountLine(typed, qint64(occurrences));
    std::vector<WideModel::Next> next = wide_->nextOf(index);
    std::stable_sort(next.begin(), next.end(),
                     [](const WideModel::Next &a, const WideModel::Next &b) { return a.count > b.count; });
    for (const WideModel::Next &cell : next) {
        StateRow row;
        row.mark = CharToDisp(wideText(std::u32string_view(&cell.code, 1)));
        row.count = heldInInt(cell.count);
        row.countText = QString::number(cell.count);
        row.percentText = formatNumber(double(cell.count) / double(occurrences) * 100.0, 2);
        result.rows.append(row);
    }
    return result;
}

// Moves the state on by one unit: at order 3, "abc" followed by "d" becomes "bcd". The result goes
// back into the viewer's field, so it is given in visible-mark form.
QString WindowModel::nextStateText(const QString &typed, const QString &mark) const
{
    if (!wide_)
        return NextStateText(store_, typed, mark);
    if (wide_->units()) {
        QStringList units = typedUnits(typed);
        if (!units.isEmpty())
            units.removeFirst();
        // Keeps the last order - 1 units, leaving room for the mark. The lower bound of 0 matters
        // when fewer units are there, as the difference is then negative.
        units = units.mid(std::max<qsizetype>(0, units.size() - (wide_->order() - 1)));
        units << DispToChar(mark);
        return stateMarks(keyOf(units));
    }
    std::u32string codes = codePoints(DispToChar(typed));
    if (!codes.empty())
        codes.erase(0, 1);
    // At order 1 nothing is kept and the new state is the mark alone.
    codes.resize(std::min<std::size_t>(codes.size(), std::size_t(wide_->order() - 1)));
    return CharToDisp(wideText(codes) + mark);
}

QString WindowModel::stateEndingText(const QString &before) const
{
    if (!wide_)
        return ::stateEndingText(before, store_.gDim);
    if (wide_->units()) {
        const MorphemeDictionary *here = dictionary();
        // Without a dictionary the text cannot be split into units, so there is no state to name
        // and the key is empty.
        if (!here)
            return QString();
        const QStringList units = morphemeUnits(*here, before);
        QStringList key;
        // Fills up from the front with line feeds when the text has too few units: at order 3 with
        // one unit the loop runs for 3 and 2 and adds two.
        for (int i = wide_->order(); i > units.size(); --i)
            key << QStringLiteral("\n");
        key << units.mid(std::max<qsizetype>(0, units.size() - wide_->order()));
        return keyOf(key);
    }
    const std::u32string text = codePoints(before);
    const std::size_t order = std::size_t(wide_->order());
    // Starts as line feeds throughout, and the end of the text is copied over its tail. At order
    // 3, "a" gives two line feeds and "a", while "abcd" gives "bcd".
    std::u32string codes(order, U'\n');
    const std::size_t take = std::min(order, text.size());
    std::copy(text.end() - std::ptrdiff_t(take), text.end(), codes.end() - std::ptrdiff_t(take));
    return wideText(codes);
}

QString WindowModel::stateMarks(const QString &key) const
{
    if (!wide_ || !wide_->units())
        return CharToDisp(key);
    // The first separator is cut off before the split, which would otherwise yield an empty first
    // unit. A key without one is taken as a single unit.
    QStringList units = key.startsWith(kKeySeparator) ? key.mid(1).split(kKeySeparator) : QStringList{key};
    for (QString &unit : units)
        unit = CharToDisp(unit);
    return units.join(kUnitSeparator);
}

// Takes a state apart in one of several ways, and the order of the tests matters. A key is
// recognised first and its units are taken as they are, without DispToChar(). Next come units
// typed with the visible separator, so "a | b" gives a and b. Only text with neither reaches
// MeCab.
QStringList WindowModel::typedUnits(const QString &typed) const
{
    if (typed.startsWith(kKeySeparator))
        return typed.mid(1).split(kKeySeparator);
    const QString text = DispToChar(typed);
    if (typed.contains(kUnitSeparator))
        return text.split(kUnitSeparator);
    if (text.isEmpty())
        return QStringList();
    // A unit alone is itself, however MeCab would split it.
    if (wide_->order() == 1 && wide_->units()->find(text) != WideUnits::kNone)
        return QStringList{text};
    // With no dictionary the whole text counts as one unit, which can match only a model of order
    // 1.
    const MorphemeDictionary *here = dictionary();
    return here ? morphemeUnits(*here, text) : QStringList{text};
}

std::uint32_t WindowModel::stateOfUnits(const QStringList &units) const
{
    std::u32string codes;
    for (const QString &unit : units) {
        const std::uint32_t code = wide_->units()->find(unit);
        // A unit missing from the model's table cannot be part of any state it holds, so the
        // search ends here.
        if (code == WideUnits::kNone)
            return WideModel::kNone;
        // Each unit's number takes the place of a character, which lets the wide model look up
        // morphemes and characters by the same stateOf().
        codes += char32_t(code);
    }
    return wide_->stateOf(std::u32string_view(codes));
}

bool WindowModel::holdsState(const QString &key) const
{
    if (!wide_)
        return store_.FindStatue(key) != 0;
    if (wide_->units()) {
        const QStringList units = typedUnits(key);
        // The number of units is checked first, so a key made for another order is simply not
        // held.
        return int(units.size()) == wide_->order() && stateOfUnits(units) != WideModel::kNone;
    }
    return wide_->stateOf(QStringView(key)) != WideModel::kNone;
}

GenerateResult WindowModel::generate(const QString *startKey, int length, bool lineBreaks, RandomSource &random,
                                     ProgressReporter *progress)
{
    if (!wide_) {
        return startKey ? Generate(store_, *startKey, length, lineBreaks, random, progress)
                        : Generate(store_, length, lineBreaks, random, progress);
    }
    if (wide_->units()) {
        // State 0 is where the walk begins when no key is given. A key with the wrong number of
        // units, or with an unknown one, becomes kNone.
        std::uint32_t state = 0;
        if (startKey) {
            const QStringList units = typedUnits(*startKey);
            state = int(units.size()) == wide_->order() ? stateOfUnits(units) : WideModel::kNone;
        }
        const WideWalkResult walk = wideGenerateUnits(*wide_, length, lineBreaks, random, state);
        GenerateResult result;
        result.output = walk.output;
        result.steps = walk.steps;
        result.failed = walk.failed;
        // Decided by the lookup above; in the walk over characters below, the walk itself looks up
        // the key and reports this.
        result.unknownStart = state == WideModel::kNone;
        return result;
    }
    const WideWalkResult walk = startKey ? wideGenerate(*wide_, length, lineBreaks, random, *startKey)
                                         : wideGenerate(*wide_, length, lineBreaks, random);
    GenerateResult result;
    result.output = walk.output;
    result.steps = walk.steps;
    result.failed = walk.failed;
    result.unknownStart = walk.unknownStart;
    return result;
}

WindowModel::Copies WindowModel::copies(const QString &text, ProgressReporter &progress)
{
    Copies out;
    if (!wide_) {
        try {
            out.matches = copyIndex_.indexOf(store_.keptText()).match(text);
        } catch (const std::bad_alloc &) {
            out.outcome = Copies::Outcome::OutOfMemory;
        }
        return out;
    }
    // Some sources' characters are not there to search, so a check would miss copies from them;
    // the caller is told so instead of getting a partial answer.
    if (wide_->keptMissing()) {
        out.outcome = Copies::Outcome::NotKept;
        return out;
    }
    const KeptText &kept = wide_->keptText();
    CopyCheckOptions options;
    options.stretch = kCopiesStretch;
    CopyCheck check;
    if (kept.size() < kCopiesShownFrom) {
        check = checkCopies(text, kept, options);
    } else {
        progress.started();
        const qint64 total = std::max<qint64>(kept.size(), 1);
        std::atomic<qint64> done{0};
        std::atomic<bool> stop{false};
        // Called on the checking thread, so it touches nothing but the two atomics; the reporter
        // is used by the window's thread alone. Returning false asks the check to stop. Relaxed
        // order is enough, as the result itself is handed over through the future.
        options.progress = [&](qint64 now, qint64) {
            done.store(now, std::memory_order_relaxed);
            return !stop.load(std::memory_order_relaxed);
        };
        std::future<CopyCheck> running;
        try {
            running = std::async(std::launch::async, [&] { return checkCopies(text, kept, options); });
        } catch (const std::system_error &) {
            // No thread to be had: checked here, the dialog served at each stretch.
            options.progress = [&](qint64 now, qint64) {
                // This version runs on the window's own thread, so it may call the reporter
                // directly.
                progress.setPercent(int(now * 100 / total));
                progress.processEvents();
                return !progress.cancelRequested();
            };
            check = checkCopies(text, kept, options);
        }
        if (running.valid()) {
            // At least one round of events, so that a cancel can be heard
            // however soon the check is done.
            do {
                // With 1,048,576 of 4,194,304 characters read, this shows 25.
                progress.setPercent(int(done.load(std::memory_order_relaxed) * 100 / total));
                progress.processEvents();
                if (progress.cancelRequested())
                    stop.store(true, std::memory_order_relaxed);
            } while (running.wait_for(kCopiesPoll) != std::future_status::ready);
            check = running.get();
        }
        // A cancel that came as the check ended still leaves nothing.
        if (progress.cancelRequested())
            check.outcome = CopyCheck::Outcome::Cancelled;
    }
    switch (check.outcome) {
    case CopyCheck::Outcome::Checked:
        // Matches are handed over only from a completed check; after a cancel or a lack of memory
        // `out.matches` stays empty.
        out.matches = std::move(check.matches);
        break;
    case CopyCheck::Outcome::Cancelled:
        out.outcome = Copies::Outcome::Cancelled;
        break;
    case CopyCheck::Outcome::OutOfMemory:
        out.outcome = Copies::Outcome::OutOfMemory;
        break;
    }
    return out;
}

WindowModel::FileFault WindowModel::check(const QString &path, ProgressReporter *progress)
{
    // The model kept from an earlier check goes first, so that two models read aside are not held
    // at once.
    aside_.reset();
    asidePath_.clear();
    if (fileKind(path) != kModelFileKindWide) {
        // A store of its own under the same allocation limit takes the trial reading and is
        // dropped on return; the window's store is not touched.
        ModelStore aside(store_.allocationLimit());
        ModelFileSources sources;
        return faultOf(openModelFile(path, &aside, &sources, progress));
    }
    if (progress)
        progress->started();
    const FileFault fault = faultOf(readWideFile(path, memoryBound_, &aside_, &asideEntries_));
    // The path is recorded only for a complete reading, since open() takes the model over on the
    // strength of it.
    if (!fault.failed)
        asidePath_ = path;
    return fault;
}

// A file of the store's kind is read straight into the store. A wide one is first read into a
// local model, or taken from check(), and the members change only once it is complete, so a fault
// there leaves the chosen model as it was.
WindowModel::FileFault WindowModel::open(const QString &path, QStringList *entries, ProgressReporter *progress)
{
    if (fileKind(path) != kModelFileKindWide) {
        aside_.reset();
        asidePath_.clear();
        ModelFileSources sources;
        const FileFault fault = faultOf(openModelFile(path, &store_, &sources, progress));
        if (!fault.failed) {
            // From here on the store is the model in force. The wide model and any sources still
            // waiting for it are dropped together.
            kind_ = Kind::Limited;
            wide_.reset();
            wideSources_ = 0;
            batch_.clear();
            batchUnits_ = 0;
            *entries = sources.entries;
        }
        return fault;
    }
    std::unique_ptr<WideModel> opened;
    QStringList kept;
    if (aside_ && asidePath_ == path) {
        opened = std::move(aside_);
        kept = asideEntries_;
    } else {
        if (progress)
            progress->started();
        const FileFault fault = faultOf(readWideFile(path, memoryBound_, &opened, &kept));
        if (fault.failed)
            return fault;
    }
    aside_.reset();
    asidePath_.clear();
    // The file decides between characters and morphemes, whatever was chosen before. No dictionary
    // is needed for this; learningRefusal() deals with a missing one when more is to be learned.
    kind_ = opened->units() ? Kind::Morpheme : Kind::Wide;
    store_.InitSource();
    // The file's order is the order in force.
    if (store_.gDim != opened->order())
        store_.setOrderAndLimits(opened->order(), store_.gStatueMax, store_.gStringMax);
    wide_ = std::move(opened);
    // The list has two entries for each source, as learnBatch() writes them: six entries mean
    // three sources, and the next one learned is numbered 4.
    wideSources_ = int(kept.size() / 2);
    batch_.clear();
    batchUnits_ = 0;
    *entries = kept;
    return FileFault();
}

bool WindowModel::save(const QString &path, const QStringList &entries, QString *error,
                       ProgressReporter *progress) const
{
    if (!wide_)
        return saveModelFile(path, store_, ModelFileSources{entries}, error, progress);
    // Only the start is announced here; the wide model's writer is not given the reporter.
    if (progress)
        progress->started();
    return saveWideModelFile(path, *wide_, WideModelFileSources{entries}, error);
}

LearnResult WindowModel::readIntoBatch(QIODevice &device, const QString &entry, ProgressReporter *progress,
                                       SourceFilter filter)
{
    Pending pending;
    LearnResult result;
    try {
        result = DecodeSource(device, &pending.text, SourceEncoding::Auto, filter, progress);
    } catch (const std::bad_alloc &) {
        device.close();
        result = LearnResult();
        result.outcome = LearnResult::Outcome::Failed;
        result.failure = Messages::kOutOfMemory;
        return result;
    }
    // A source that was not recorded adds nothing to the batch and leaves the clipboard mark as it
    // is.
    if (!result.recorded())
        return result;
    pending.entry = entry;
    pending.preview = result.preview;
    pending.fromClipboard = store_.gClipRead;
    // The mark holds for one source: left set, it would make the next file read be listed as
    // coming from the clipboard.
    store_.gClipRead = false;
    batchUnits_ += pending.text.size();
    try {
        batch_.push_back(std::move(pending));
    } catch (const std::bad_alloc &) {
        result.outcome = LearnResult::Outcome::Failed;
        result.failure = Messages::kOutOfMemory;
    }
    return result;
}

WindowModel::BatchResult WindowModel::learnBatch(ProgressReporter &progress)
{
    BatchResult out;
    std::vector<Pending> batch;
    // Takes the sources out of the member at once, so the batch is empty afterwards even when
    // learning is refused or stops early.
    batch.swap(batch_);
    // At least 1, because the percentage below divides by it and the texts may all be empty.
    const qint64 units = std::max<qint64>(batchUnits_, 1);
    batchUnits_ = 0;
    if (!wide_ || batch.empty())
        return out;
    // Never two splits in one model.
    const QString refusal = learningRefusal();
    if (!refusal.isEmpty()) {
        out.outcome = WideModel::LearnResult::Outcome::Stopped;
        out.message = refusal;
        return out;
    }

    // The views point into the strings of `batch`, which therefore must stay alive and unchanged
    // until learning has ended.
    std::vector<QStringView> views;
    views.reserve(batch.size());
    for (const Pending &p : batch)
        views.emplace_back(p.text);
    MorphemeWatch watch;
    bool outOfMemory = false;
    bool unitsFull = false;
    WideModel &model = *wide_;
    const MorphemeDictionary *here = model.units() ? dictionary() : nullptr;
    // Run on the second thread, or on this one when no thread can be had. Running out of memory is
    // turned into a result here, so it need not travel through the future as an exception. The two
    // flags are plain bools: they are read only after get() or after the direct call.
    auto learn = [&] {
        try {
            if (!model.units())
                return model.learn(views, 0, &watch.learning);
            const MorphemeLearnResult r = learnMorphemes(model, *here, views, 0, 0, &watch);
            unitsFull = r.unitsFull;
            return r.learned;
        } catch (const std::bad_alloc &) {
            outOfMemory = true;
            WideModel::LearnResult r;
            r.outcome = WideModel::LearnResult::Outcome::MemoryBound;
            return r;
        }
    };
    // Morphemes: MeCab's split is most of the time, and its characters are
    // the batch's.
    const auto done = [&] {
        // Characters split can be set directly against the batch's length; for a model of
        // characters the transitions counted serve instead.
        return here ? watch.charsSplit.load(std::memory_order_relaxed)
                    : qint64(watch.learning.transitions.load(std::memory_order_relaxed));
    };
    WideModel::LearnResult r;
    std::future<WideModel::LearnResult> running;
    try {
        running = std::async(std::launch::async, learn);
    } catch (const std::system_error &) {
        // No thread to be had: learned here, the dialog still until it is done.
    }
    if (running.valid()) {
        while (running.wait_for(kBatchPoll) != std::future_status::ready) {
            // Held at the total so that the dialog cannot pass 100: 300 of 400 gives 75, and 410
            // of 400 gives 100.
            progress.setPercent(int(std::min<qint64>(done(), units) * 100 / units));
            progress.processEvents();
            // This only asks for a stop. The loop goes on serving the dialog until the learner has
            // noticed it and returned.
            if (progress.cancelRequested())
                watch.learning.stop.store(true, std::memory_order_relaxed);
        }
        r = running.get();
    } else {
        r = learn();
    }

    std::size_t listed = r.sourcesCompleted;
    // The units' table full stops before the source that would pass it.
    if (unitsFull && r.outcome == WideModel::LearnResult::Outcome::Completed) {
        // The learner ended normally with the sources it took, so the outcome is changed here to
        // tell the caller that some were left out. With two of five completed, the third is named
        // in `stoppedIn` and the first two are listed.
        r.outcome = WideModel::LearnResult::Outcome::CountLimit;
        if (listed < batch.size())
            out.stoppedIn = batch[listed].entry;
    }
    // The source in which learning stopped is listed, as a source in which
    // a limit was reached is, once any of it was learned.
    if (!unitsFull && r.outcome != WideModel::LearnResult::Outcome::Completed && listed < batch.size()) {
        // A stop the user asked for names no source; bounds and lack of memory do.
        if (r.outcome != WideModel::LearnResult::Outcome::Stopped)
            out.stoppedIn = batch[listed].entry;
        // With two sources completed and some transitions counted, the third is listed as well and
        // `listed` becomes 3.
        if (r.transitions > 0)
            ++listed;
    }
    out.outcome = r.outcome;
    out.outOfMemory = outOfMemory;
    // The order of these tests matters. Running out of memory also carries the outcome
    // MemoryBound, and a full table of units was given CountLimit above, so the flags must be
    // asked before the outcomes they share. A user's stop gets no message.
    if (outOfMemory)
        out.message = Messages::kOutOfMemory;
    else if (r.outcome == WideModel::LearnResult::Outcome::MemoryBound)
        out.message = Messages::kMemoryBoundReached.arg(memorySizeText(model.memoryBound()));
    else if (unitsFull)
        out.message = kUnitsFull.arg(WideUnits::kMax);
    else if (r.outcome == WideModel::LearnResult::Outcome::CountLimit)
        out.message = Messages::kCountLimit.arg(model.countMax());
    // Numbers go on from the sources already in the model. Two entries are added for each, which
    // open() relies on when it halves the list's length.
    for (std::size_t i = 0; i < listed; ++i) {
        ++wideSources_;
        out.entries << sourceFirstEntry(wideSources_, batch[i].entry, batch[i].fromClipboard)
                    << sourceSecondEntry(batch[i].preview);
    }
    return out;
}
