#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <vector>

// The characters that learning counted, source by source, in the order in
// which they were learned: every character of a line and a line feed for
// every line end, two bytes each. What a limit or a failure stopped is not
// kept, nor the line feeds that close a source. Source k (0-based) is the
// source numbered k + 1 in the source list; a source that is not numbered
// (its learning failed) keeps nothing.
//
// All sources stand one after another in one text (all()); sourceStart()
// tells where each begins.
class KeptText {
public:
    KeptText() = default;
    KeptText(const KeptText &) = default;
    KeptText &operator=(const KeptText &) = default;
    // A text moved from is left empty, with a revision of its own.
    KeptText(KeptText &&other) noexcept;
    KeptText &operator=(KeptText &&other) noexcept;

    // How many sources are kept.
    int sourceCount() const { return int(starts_.size()); }
    // The characters of source `index` (0 to sourceCount() - 1).
    QStringView source(int index) const;
    // Where source `index` begins in all().
    qsizetype sourceStart(int index) const { return starts_[std::size_t(index)]; }
    // The source that holds position `position` of all() (0 to size() - 1).
    int sourceAt(qsizetype position) const;
    // Every kept source's characters, one after another (and, while a
    // source is open, the characters it has taken so far).
    const QString &all() const { return text_; }
    qsizetype size() const { return text_.size(); }
    bool empty() const { return text_.isEmpty(); }

    // Changes with every change of the text, so that what was made from it
    // (the copies' index, CopyIndexCache) can tell that it is out of date.
    // Every change of any kept text in the process draws a number never
    // drawn before, so two texts have the same revision only where one is a
    // copy of the other, or where both are new and empty (revision 0).
    quint64 revision() const { return revision_; }

    // Learning: a source opens, takes the characters counted for it in
    // order, and is then either kept (closeSource) or forgotten with its
    // characters (dropSource). Appending while no source is open, or
    // while characters are not kept (setKeeping), does nothing.
    void openSource();
    void append(QStringView chars);
    void closeSource();
    void dropSource();
    bool sourceOpen() const { return open_; }

    // Adds a whole source at once, as when a model is read back, whether
    // characters are kept or not.
    void addSource(QStringView chars);

    // Whether append() keeps the characters it is given (it does unless
    // told otherwise). Where nothing will ask for them, a source is still
    // opened, closed and numbered, but keeps no character. Stays as set
    // through clear().
    void setKeeping(bool keeping) { keeping_ = keeping; }
    bool keeping() const { return keeping_; }

    // Forgets every source.
    void clear();

    // What the kept characters take in memory, two bytes each.
    qint64 bytes() const { return qint64(text_.size()) * qint64(sizeof(QChar)); }

    // Makes room for `characters` characters in all and `sources` sources,
    // so that appending up to them takes no more memory (throws
    // std::bad_alloc, with the text unchanged, where memory runs out), and
    // what the room for the characters takes, two bytes each.
    void reserve(qsizetype characters, int sources);
    qint64 roomBytes() const { return qint64(text_.capacity()) * qint64(sizeof(QChar)); }
    qsizetype capacity() const { return text_.capacity(); }

private:
    void changed();
    qsizetype closedSize() const { return open_ ? openStart_ : text_.size(); }

    QString text_;
    std::vector<qsizetype> starts_;
    qsizetype openStart_ = 0;
    bool open_ = false;
    bool keeping_ = true;
    quint64 revision_ = 0;
};
