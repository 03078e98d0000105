#pragma once

#include "widemodel/wideunits.h"

#include <QString>
#include <QStringView>

#include <functional>
#include <memory>

namespace MeCab {
class Model;
class Tagger;
class Lattice;
} // namespace MeCab

// The Debian package of the dictionary that MeCab splits with unless told
// another.
inline constexpr char kMorphemeDictionaryPackage[] = "mecab-ipadic-utf8";

class MorphemeSplitter;

// A MeCab dictionary, opened: what splits text into morphemes. Any number
// of splitters may be made from it, each for one thread at a time.
class MorphemeDictionary {
public:
    // The dictionary in `folder`, or MeCab's own (as its configuration
    // names it) when `folder` is empty; nullptr, with `*error` saying why
    // (MeCab's words), when it cannot be opened.
    static std::unique_ptr<MorphemeDictionary> open(const QString &folder, QString *error = nullptr);
    ~MorphemeDictionary();
    MorphemeDictionary(const MorphemeDictionary &) = delete;
    MorphemeDictionary &operator=(const MorphemeDictionary &) = delete;

    // The unit "morpheme" with this dictionary's name (its folder's),
    // version and words.
    const WideUnits::Origin &origin() const { return origin_; }

    // A splitter for one thread; nullptr when MeCab cannot make one.
    std::unique_ptr<MorphemeSplitter> splitter() const;

private:
    MorphemeDictionary() = default;
    MeCab::Model *model_ = nullptr;
    WideUnits::Origin origin_;
};

// Splits lines into morphemes, one thread at a time.
class MorphemeSplitter {
public:
    ~MorphemeSplitter();
    MorphemeSplitter(const MorphemeSplitter &) = delete;
    MorphemeSplitter &operator=(const MorphemeSplitter &) = delete;

    // Calls unit(offset, length) for each unit of `line` (a line without
    // its line end) in order, in UTF-16 code units from the line's start:
    // the morphemes' surfaces as MeCab splits the line, and every stretch
    // that MeCab passes over (blanks) as a unit of its own, so that the
    // units together are the line exactly. An unpaired surrogate and a NUL,
    // which MeCab does not take, are each a unit of their own, and MeCab
    // splits what lies between them; so it does each stretch of at most
    // kPieceMax code units of a longer stretch.
    void split(QStringView line, const std::function<void(qsizetype, qsizetype)> &unit);

    static constexpr qsizetype kPieceMax = qsizetype(1) << 16;

private:
    friend class MorphemeDictionary;
    MorphemeSplitter() = default;
    void splitPiece(QStringView piece, qsizetype at, const std::function<void(qsizetype, qsizetype)> &unit);

    MeCab::Tagger *tagger_ = nullptr;
    MeCab::Lattice *lattice_ = nullptr;
    std::string utf8_;
};
