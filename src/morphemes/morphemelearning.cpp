#include "morphemes/morphemelearning.h"

#include "morphemes/morphemedictionary.h"
#include "widemodel/paralleltasks.h"

#include <QThread>

#include <algorithm>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <string_view>
#include <unordered_map>

namespace {

// A batch holds sources of at most this many characters in all (one source
// at the least): small enough that the split of the next overlaps the
// learning of one well, large enough that learning a batch pays; a piece
// split on one thread about kPieceChars, whole lines.
constexpr qsizetype kBatchChars = qsizetype(1) << 23;
constexpr qsizetype kPieceChars = qsizetype(1) << 18;
constexpr int kThreadsMax = 16;
constexpr std::uint32_t kLineEnd = 0xFFFFFFFFu;

// Calls line(text, ended) for each line of `text`: the line without its
// line end, and whether one follows.
template <typename Line>
void forEachLine(QStringView text, Line &&line)
{
    const qsizetype n = text.size();
    const char16_t *p = text.utf16();
    qsizetype from = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] != u'\r' && p[i] != u'\n')
            continue;
        line(text.sliced(from, i - from), true);
        if (p[i] == u'\r' && i + 1 < n && p[i + 1] == u'\n')
            ++i;
        from = i + 1;
    }
    if (from < n)
        line(text.sliced(from), false);
}

// A piece of a source: whole lines, split on one thread into its units,
// numbered in the piece in the order first met.
struct Piece {
    std::size_t source;
    qsizetype from;
    qsizetype to;
    std::vector<std::uint32_t> locals;          // a local number a unit, kLineEnd for a line end
    std::vector<std::u16string_view> surfaces;  // of each local number
    std::vector<std::uint32_t> codes;           // of each local number, in the model
    std::size_t at = 0;                         // where its units go in its source's
};

// Sources [first, last) of the batch and their pieces.
struct Batch {
    std::size_t first = 0;
    std::size_t last = 0;
    std::vector<Piece> pieces;
};

struct ViewHash {
    std::size_t operator()(std::u16string_view s) const { return qHash(QStringView(s.data(), qsizetype(s.size()))); }
};

// The splitters of a run, one per thread at a time.
class SplitterPool {
public:
    explicit SplitterPool(const MorphemeDictionary &dictionary) : dictionary_(dictionary) {}
    std::unique_ptr<MorphemeSplitter> take()
    {
        {
            const std::lock_guard<std::mutex> lock(lock_);
            if (!free_.empty()) {
                std::unique_ptr<MorphemeSplitter> s = std::move(free_.back());
                free_.pop_back();
                return s;
            }
        }
        std::unique_ptr<MorphemeSplitter> s = dictionary_.splitter();
        if (!s)
            throw std::bad_alloc();
        return s;
    }
    void give(std::unique_ptr<MorphemeSplitter> s)
    {
        const std::lock_guard<std::mutex> lock(lock_);
        free_.push_back(std::move(s));
    }

private:
    const MorphemeDictionary &dictionary_;
    std::mutex lock_;
    std::vector<std::unique_ptr<MorphemeSplitter>> free_;
};

void splitPiece(Piece &piece, QStringView source, MorphemeSplitter &splitter)
{
    std::unordered_map<std::u16string_view, std::uint32_t, ViewHash> local;
    const QStringView text = source.sliced(piece.from, piece.to - piece.from);
    forEachLine(text, [&](QStringView line, bool ended) {
        splitter.split(line, [&](qsizetype offset, qsizetype length) {
            const std::u16string_view surface(line.utf16() + offset, std::size_t(length));
            const auto [it, added] = local.emplace(surface, std::uint32_t(piece.surfaces.size()));
            if (added)
                piece.surfaces.push_back(surface);
            piece.locals.push_back(it->second);
        });
        if (ended)
            piece.locals.push_back(kLineEnd);
    });
}

int threadsFor(int asked)
{
    return asked > 0 ? asked : std::clamp(QThread::idealThreadCount(), 1, kThreadsMax);
}

} // namespace

std::unique_ptr<WideModel> makeMorphemeModel(int order, const MorphemeDictionary &dictionary, qint64 memoryBound)
{
    auto model = std::make_unique<WideModel>(order, memoryBound);
    model->setUnits(std::make_unique<WideUnits>(dictionary.origin()));
    return model;
}

bool splitsAlike(const WideModel &model, const MorphemeDictionary &dictionary)
{
    return model.units() && model.units()->origin() == dictionary.origin();
}

QStringList morphemeUnits(const MorphemeDictionary &dictionary, QStringView text)
{
    QStringList units;
    std::unique_ptr<MorphemeSplitter> splitter = dictionary.splitter();
    if (!splitter)
        throw std::bad_alloc();
    forEachLine(text, [&](QStringView line, bool ended) {
        splitter->split(line, [&](qsizetype offset, qsizetype length) { units << line.sliced(offset, length).toString(); });
        if (ended)
            units << QStringLiteral("\n");
    });
    return units;
}

MorphemeLearnResult learnMorphemes(WideModel &model, const MorphemeDictionary &dictionary,
                                   const std::vector<QStringView> &sources, int threads, qsizetype batchChars,
                                   MorphemeWatch *watch)
{
    const auto stopAsked = [watch] { return watch && watch->learning.stop.load(std::memory_order_relaxed); };
    MorphemeLearnResult result;
    if (!splitsAlike(model, dictionary)) {
        result.otherSplit = true;
        return result;
    }
    const qsizetype batchMax = batchChars > 0 ? batchChars : kBatchChars;
    WideUnits &units = *model.units();
    const int used = threadsFor(threads);
    SplitterPool pool(dictionary);
    std::size_t next = 0;
    // The next batch's sources, [first, last), split into pieces.
    const auto nextBatch = [&] {
        Batch batch;
        batch.first = next;
        qsizetype chars = 0;
        while (next < sources.size() && (next == batch.first || chars + sources[next].size() <= batchMax))
            chars += sources[next++].size();
        batch.last = next;
        return batch;
    };
    const auto split = [&](Batch &batch) {
        for (std::size_t s = batch.first; s < batch.last; ++s) {
            const QStringView text = sources[s];
            qsizetype from = 0;
            do {
                qsizetype to = std::min(text.size(), from + kPieceChars);
                while (to < text.size() && text.at(to - 1) != u'\n' && text.at(to - 1) != u'\r')
                    ++to;
                // A CR LF is not parted.
                if (to < text.size() && text.at(to - 1) == u'\r' && text.at(to) == u'\n')
                    ++to;
                batch.pieces.push_back(Piece{s, from, to, {}, {}, {}, 0});
                from = to;
            } while (from < text.size());
        }
        // Each piece's units split, and those the model knows given their
        // codes (the table is only read meanwhile).
        runParallelTasks(int(batch.pieces.size()), used, [&](int i) {
            Piece &piece = batch.pieces[std::size_t(i)];
            if (stopAsked())
                return;
            std::unique_ptr<MorphemeSplitter> splitter = pool.take();
            splitPiece(piece, sources[piece.source], *splitter);
            pool.give(std::move(splitter));
            if (watch)
                watch->charsSplit.fetch_add(piece.to - piece.from, std::memory_order_relaxed);
            piece.codes.resize(piece.surfaces.size());
            for (std::size_t k = 0; k < piece.surfaces.size(); ++k) {
                const std::u16string_view surface = piece.surfaces[k];
                piece.codes[k] = units.find(QStringView(surface.data(), qsizetype(surface.size())));
            }
        });
    };

    Batch current = nextBatch();
    split(current);
    while (current.first < current.last) {
        // A batch split while a stop was asked for may lack pieces.
        if (stopAsked()) {
            result.learned.outcome = WideModel::LearnResult::Outcome::Stopped;
            break;
        }
        // The new units numbered in the order first met (the units met
        // before all have codes); each source's codes.
        const std::size_t first = current.first;
        std::size_t fitting = current.last; // the sources whose units all have codes
        const std::uint32_t unitsBefore = units.size();
        std::vector<std::size_t> lengths(current.last - first, 0);
        for (Piece &piece : current.pieces) {
            if (piece.source >= fitting)
                break;
            for (std::size_t k = 0; k < piece.surfaces.size(); ++k) {
                if (piece.codes[k] != WideUnits::kNone)
                    continue;
                const std::u16string_view surface = piece.surfaces[k];
                const std::uint32_t code = units.findOrAdd(QStringView(surface.data(), qsizetype(surface.size())));
                if (code == WideUnits::kNone) {
                    fitting = piece.source;
                    result.unitsFull = true;
                    break;
                }
                piece.codes[k] = code;
            }
            piece.at = lengths[piece.source - first];
            lengths[piece.source - first] += piece.locals.size();
        }
        // The units count in the model's bytes: a batch whose new units pass
        // the memory bound is not learned.
        if (model.bytes() > model.memoryBound()) {
            units.truncate(unitsBefore);
            result.learned.outcome = WideModel::LearnResult::Outcome::MemoryBound;
            result.unitsFull = false;
            break;
        }
        std::vector<std::u32string> codes(fitting - first);
        for (std::size_t s = first; s < fitting; ++s)
            codes[s - first].resize(lengths[s - first]);
        runParallelTasks(int(current.pieces.size()), used, [&](int i) {
            Piece &piece = current.pieces[std::size_t(i)];
            if (piece.source >= fitting)
                return;
            char32_t *out = codes[piece.source - first].data() + piece.at;
            for (std::uint32_t local : piece.locals)
                *out++ = local == kLineEnd ? widekey::kLineFeed : piece.codes[local];
            piece = Piece{piece.source, 0, 0, {}, {}, {}, 0};
        });
        current.pieces.clear();

        // The next batch is split while this one is learned: MeCab takes
        // most of the time, learning little of it.
        Batch following = result.unitsFull ? Batch{next, next, {}} : nextBatch();
        std::exception_ptr failure;
        std::thread splitting;
        if (following.first < following.last) {
            try {
                splitting = std::thread([&] {
                    try {
                        split(following);
                    } catch (...) {
                        failure = std::current_exception();
                    }
                });
            } catch (const std::system_error &) {
                split(following);
            }
        }
        const std::vector<std::u32string_view> views(codes.begin(), codes.end());
        WideModel::LearnResult r;
        try {
            r = model.learnUnits(views, threads, watch ? &watch->learning : nullptr);
        } catch (...) {
            if (splitting.joinable())
                splitting.join();
            throw;
        }
        if (splitting.joinable())
            splitting.join();
        if (failure)
            std::rethrow_exception(failure);
        // A batch stopped before any of it was counted keeps none of its new units.
        if (r.outcome != WideModel::LearnResult::Outcome::Completed && r.transitions == 0)
            units.truncate(unitsBefore);
        result.learned.transitions += r.transitions;
        result.learned.sourcesCompleted += r.sourcesCompleted;
        result.learned.threads = std::max({result.learned.threads, r.threads, used});
        result.learned.outcome = r.outcome;
        if (r.outcome != WideModel::LearnResult::Outcome::Completed || result.unitsFull)
            break;
        current = std::move(following);
    }
    return result;
}
