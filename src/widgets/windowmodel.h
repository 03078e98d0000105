#pragma once

#include "copies/copyindex.h"
#include "copies/copyindexcache.h"
#include "generate/generator.h"
#include "learn/sourcereader.h"
#include "model/modelstore.h"
#include "model/statelookup.h"
#include "widemodel/widemodel.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class MorphemeDictionary;
class QIODevice;
class RandomSource;

// The model that the window learns into, as the user chose it: the store of
// the 16-bit limits (ModelStore, whose code the window runs as it always
// has) or the model without them (WideModel), bounded by memory, whose unit
// is the character or the morpheme as MeCab's dictionary splits text. The window
// asks this class, and only it, for what depends on which: the statistics
// line, the viewer's lookup, the walk, the model file, learning.
//
// The order is the store's gDim whichever is chosen: the settings dialog
// sets it, and the wide model is made anew at it (followOrder()). The store
// keeps its limits while the wide model is chosen.
//
// The wide model learns sources in batches: each source is read and decoded
// into the batch (readIntoBatch), then the batch is learned at once on a
// thread of its own while the window's thread serves the progress dialog
// (learnBatch), so that a cancel is heard within a partition of a stretch
// (for morphemes, also between the pieces that MeCab splits).
//
// A state of morphemes is shown with its units apart, kUnitSeparator
// between them. A state typed with them is taken apart there; one typed
// without is split by MeCab as the sources are. Either must give N units.
class WindowModel {
public:
    enum class Kind {
        Limited,  // the store of the 16-bit limits
        Wide,     // the model without them
        Morpheme, // the model without them, of morphemes
    };

    // What stands between the units of a state of morphemes, as it is shown.
    static const QString kUnitSeparator;

    explicit WindowModel(ModelStore &store, qint64 memoryBound = defaultMemoryBound());
    ~WindowModel();
    WindowModel(const WindowModel &) = delete;
    WindowModel &operator=(const WindowModel &) = delete;

    Kind kind() const { return kind_; }
    bool isWide() const { return kind_ != Kind::Limited; }
    // Whether the model's unit is the morpheme (a model of them chosen or read).
    bool ofMorphemes() const { return wide_ && wide_->units(); }
    ModelStore &store() { return store_; }
    const ModelStore &store() const { return store_; }
    // The wide model while it is chosen, else null.
    const WideModel *wide() const { return wide_.get(); }

    // The wide model's memory bound; a new one holds from the next emptying.
    qint64 memoryBound() const { return memoryBound_; }
    void setMemoryBound(qint64 bytes) { memoryBound_ = bytes; }

    // Makes `kind` the chosen model from the next clear() on (at start-up).
    void select(Kind kind) { kind_ = kind; }
    // Makes `kind` the chosen model, empty: the store is emptied
    // (InitSource) and the wide model made anew at the order, or let go.
    // Returns what InitSource() returned. Morphemes without MeCab's
    // dictionary (dictionaryMissing()) are the store's limits instead.
    ModelStore::TableResult choose(Kind kind);

    // Empty when MeCab's dictionary opens (it is opened once, when first
    // needed); else the one line that names the Debian package to install.
    QString dictionaryMissing() const;
    // Empty when the chosen model may learn more; else why not, one
    // message: a model of morphemes read from a file that another
    // dictionary, or one missing here, split.
    QString learningRefusal() const;
    // Empties the chosen model; the store's InitSource() either way.
    ModelStore::TableResult clear();
    // After the settings dialog: the wide model made anew when the order changed.
    void followOrder();

    int order() const { return store_.gDim; }
    // Whether a source was learned since the model was last emptied.
    bool learned() const;
    // The statistics line.
    QString infoText() const;
    // Every character kind, in the order first met (the source list's tooltip).
    QString kindsText() const;
    // The copies of `text` (line ends as line feeds) in the characters
    // learned, for 元文章と同じ部分を表示(&D). The store's come from its
    // copies' index, made when first asked for and kept while the kept
    // characters stay the same. The wide model's are found without an index
    // (checkCopies); from kCopiesShownFrom kept characters on, the check
    // begins `progress` (its dialog) and runs on a thread of its own,
    // reporting to it while the window's thread serves it, and hears a
    // cancel within a stretch of kCopiesStretch characters.
    struct Copies {
        enum class Outcome {
            Checked,     // `matches` holds every position's longest run
            Cancelled,   // the user asked to stop
            NotKept,     // the model keeps no characters of some of its sources
            OutOfMemory, // memory ran out for the index or the check
        };
        Outcome outcome = Outcome::Checked;
        CopyMatches matches;
    };
    Copies copies(const QString &text, ProgressReporter &progress);
    // Lets the store's copies' index go with its memory, as before the kept
    // characters change; the next copies() makes it again.
    void releaseCopies() { copyIndex_.release(); }
    // The kept characters from which the wide model's check shows its
    // progress: about a tenth of a second on one thread (bench_copies).
    static constexpr qint64 kCopiesShownFrom = qint64(1) << 22;
    // The kept characters read as one piece of the check: a cancel is
    // heard within one (a few hundredths of a second).
    static constexpr qsizetype kCopiesStretch = qsizetype(1) << 20;

    // The viewer: the state typed (visible-mark form) looked up, and the
    // field's text after a click on a following character. For the wide
    // model a state is `order` code points; counts that pass the int of
    // StateRow and StateLookup are held there at its largest value, their
    // texts written whole.
    StateLookup lookupState(const QString &typed) const;
    QString nextStateText(const QString &typed, const QString &mark) const;
    // The state that `before` (line ends as single line feeds) ends in, as
    // a key (for morphemes, its units with U+001F between them).
    QString stateEndingText(const QString &before) const;
    // The key in visible-mark form, as the viewer's field takes it.
    QString stateMarks(const QString &key) const;
    // Whether the model holds the state of `key`.
    bool holdsState(const QString &key) const;

    // The walk of `length` steps from the start state, or from the state
    // of `*startKey`. The wide model's walk is short and reports nothing;
    // of morphemes, its length counts characters, and the unit that would
    // pass it is not written.
    GenerateResult generate(const QString *startKey, int length, bool lineBreaks, RandomSource &random,
                            ProgressReporter *progress);

    // Model files. A file of either kind is read; reading one of the kind
    // not chosen makes its kind the chosen one.
    struct FileFault {
        bool failed = false;
        bool cancelled = false;
        QString text; // one line, as the user is told it
    };
    // Reads the file at `path` aside, to know whether it can replace what
    // is learned; the model stays as it is (a wide model read is kept for
    // open() of the same path).
    FileFault check(const QString &path, ProgressReporter *progress);
    // Reads the file at `path` in place of the model; `*entries` are the
    // source list's entries it keeps. On a fault the model stays, but for
    // the store, which may be emptied by memory that ran out (learned()
    // then says so).
    FileFault open(const QString &path, QStringList *entries, ProgressReporter *progress);
    // Writes the chosen model with the source list's `entries`.
    bool save(const QString &path, const QStringList &entries, QString *error, ProgressReporter *progress) const;

    // The wide model's batch. Reads the source from `device` into the
    // batch (DecodeSource); a source of the clipboard (the store's
    // gClipRead, then cleared) is listed as one. Memory that runs out is
    // Failed with Messages::kOutOfMemory.
    LearnResult readIntoBatch(QIODevice &device, const QString &entry, ProgressReporter *progress,
                              SourceFilter filter);
    // The characters and the sources waiting in the batch.
    qint64 batchUnits() const { return batchUnits_; }
    std::size_t batchSources() const { return batch_.size(); }

    struct BatchResult {
        QStringList entries; // the list's two entries of each source learned
        WideModel::LearnResult::Outcome outcome = WideModel::LearnResult::Outcome::Completed;
        // The source in which a bound, a count at the top or memory that
        // ran out stopped learning; it is listed when any of the batch was
        // learned.
        QString stoppedIn;
        bool outOfMemory = false;
        // The message that tells of the stop (empty when there is none to tell).
        QString message;
    };
    // Learns the batch and empties it; `progress` hears of the transitions
    // counted (for morphemes, of the characters split) and is asked for a
    // cancel, which stops learning in the stretch it is in (or the batch
    // of morphemes split or learned): the sources before stay learned.
    BatchResult learnBatch(ProgressReporter &progress);

private:
    // The units of a state typed in visible-mark form, or of a key.
    QStringList typedUnits(const QString &typed) const;
    // The state of `units`, or kNone.
    std::uint32_t stateOfUnits(const QStringList &units) const;
    const MorphemeDictionary *dictionary() const;
    // A new wide model of the kind chosen (characters or morphemes) at the
    // order, keeping the characters it learns.
    void makeWide();

    struct Pending {
        QString text;
        QString entry;
        QString preview;
        bool fromClipboard = false;
    };

    ModelStore &store_;
    qint64 memoryBound_;
    Kind kind_ = Kind::Limited;
    std::unique_ptr<WideModel> wide_;
    // MeCab's dictionary, once opened; whether it was tried.
    mutable std::unique_ptr<MorphemeDictionary> dictionary_;
    mutable bool dictionaryTried_ = false;
    // The store's copies' index.
    CopyIndexCache copyIndex_;
    // Sources learned into the wide model since it was made.
    int wideSources_ = 0;
    std::vector<Pending> batch_;
    qint64 batchUnits_ = 0;
    // A wide model file read by check(), and the path it was read from.
    std::unique_ptr<WideModel> aside_;
    QStringList asideEntries_;
    QString asidePath_;
};
