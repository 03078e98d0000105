#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <memory>
#include <vector>

class CopyIndex;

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

    // Grows with every change, so that what was made from the text (the
    // copies' index) can tell that it is out of date.
    quint64 revision() const { return revision_; }

    // The index of copied runs over the kept sources, made when first asked
    // for and kept until the text changes.
    const CopyIndex &copyIndex() const;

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

private:
    void changed();
    qsizetype closedSize() const { return open_ ? openStart_ : text_.size(); }

    QString text_;
    std::vector<qsizetype> starts_;
    qsizetype openStart_ = 0;
    bool open_ = false;
    bool keeping_ = true;
    quint64 revision_ = 0;
    mutable std::shared_ptr<const CopyIndex> index_;
};
