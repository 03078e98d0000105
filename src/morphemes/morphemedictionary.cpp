/*
 * Opens a MeCab dictionary and cuts lines of UTF-16 text into units that together cover each line
 * exactly. The opened model makes the splitters, each with its own tagger and lattice. A line is
 * first cut at characters that MeCab is not given and at the piece limit; each remaining piece is
 * converted to UTF-8, parsed, and its byte positions are mapped back to UTF-16 offsets in the
 * line. The UTF-8 buffer and the lattice are reused from piece to piece, so a splitter serves one
 * call at a time.
 */
#include "morphemes/morphemedictionary.h"

#include <QDir>
#include <QFileInfo>

#include <mecab.h>

#include <string>
#include <vector>

namespace {

// The folder of the dictionary file `file`, links followed, as the
// dictionary's name: Debian's link to the chosen dictionary names the one
// it leads to.
QString dictionaryName(const char *file)
{
    const QString path = QFile::decodeName(file);
    QFileInfo info(path);
    const QString real = info.canonicalFilePath();
    // The canonical path is empty when the file does not exist; the path as given then still
    // yields a folder name.
    return QFileInfo(real.isEmpty() ? path : real).dir().dirName();
}

} // namespace

std::unique_ptr<MorphemeDictionary> MorphemeDictionary::open(const QString &folder, QString *error)
{
    MeCab::Model *model = nullptr;
    if (folder.isEmpty()) {
        model = MeCab::createModel("");
    } else {
        // No configuration file: the dictionary's folder says all.
        const QByteArray dir = QFile::encodeName(folder);
        std::vector<std::string> args = {"mecab", "-r", "/dev/null", "-d", dir.toStdString()};
        std::vector<char *> argv;
        // The pointers lead into the strings of args, so args must neither grow nor go away before
        // createModel returns.
        for (std::string &arg : args)
            argv.push_back(arg.data());
        model = MeCab::createModel(int(argv.size()), argv.data());
    }
    if (!model) {
        if (error)
            *error = QString::fromLocal8Bit(MeCab::getLastError());
        return nullptr;
    }
    std::unique_ptr<MorphemeDictionary> dictionary(new MorphemeDictionary());
    dictionary->model_ = model;
    WideUnits::Origin &origin = dictionary->origin_;
    origin.unit = QStringLiteral("morpheme");
    // The list may hold user dictionaries too; the first system dictionary alone gives the origin,
    // which keeps its defaults if there is none.
    for (const MeCab::DictionaryInfo *info = model->dictionary_info(); info; info = info->next) {
        if (info->type != MECAB_SYS_DIC)
            continue;
        origin.dictionary = dictionaryName(info->filename);
        origin.version = info->version;
        origin.words = info->size;
        break;
    }
    return dictionary;
}

MorphemeDictionary::~MorphemeDictionary()
{
    delete model_;
}

std::unique_ptr<MorphemeSplitter> MorphemeDictionary::splitter() const
{
    std::unique_ptr<MorphemeSplitter> splitter(new MorphemeSplitter());
    splitter->tagger_ = model_->createTagger();
    splitter->lattice_ = model_->createLattice();
    // On failure the splitter's destructor frees whichever of the two was made.
    if (!splitter->tagger_ || !splitter->lattice_)
        return nullptr;
    return splitter;
}

MorphemeSplitter::~MorphemeSplitter()
{
    delete lattice_;
    delete tagger_;
}

void MorphemeSplitter::split(QStringView line, const std::function<void(qsizetype, qsizetype)> &unit)
{
    const qsizetype n = line.size();
    const char16_t *p = line.utf16();
    qsizetype from = 0;
    qsizetype i = 0;
    const auto flush = [&](qsizetype to) {
        // Nothing is passed on for an empty stretch, as between two NULs in a row or at the end of
        // an empty line.
        if (to > from)
            splitPiece(line.sliced(from, to - from), from, unit);
    };
    while (i < n) {
        const char16_t c = p[i];
        const bool pair = c >= 0xD800 && c < 0xDC00 && i + 1 < n && p[i + 1] >= 0xDC00 && p[i + 1] < 0xE000;
        if (c == 0 || (c >= 0xD800 && c < 0xE000 && !pair)) {
            flush(i);
            unit(i, 1);
            from = ++i;
            continue;
        }
        const qsizetype width = pair ? 2 : 1;
        // Measured with the whole character, so that a surrogate pair is never parted: with from 0
        // and i 65535, a pair would make 65537 units, so 65535 are flushed and the pair starts the
        // next piece.
        if (i + width - from > kPieceMax) {
            flush(i);
            from = i;
        }
        i += width;
    }
    flush(n);
}

void MorphemeSplitter::splitPiece(QStringView piece, qsizetype at, const std::function<void(qsizetype, qsizetype)> &unit)
{
    // The piece in UTF-8 (it holds no unpaired surrogate).
    utf8_.clear();
    const qsizetype n = piece.size();
    const char16_t *p = piece.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = p[i];
        if (c >= 0xD800 && c < 0xDC00) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. Reading p[i + 1] relies on
            // split() passing whole pairs only.
            c = 0x10000 + ((c - 0xD800) << 10) + (p[i + 1] - 0xDC00);
            ++i;
        }
        if (c < 0x80) {
            utf8_ += char(c);
        } else if (c < 0x800) {
            utf8_ += char(0xC0 | (c >> 6));
            utf8_ += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            utf8_ += char(0xE0 | (c >> 12));
            utf8_ += char(0x80 | ((c >> 6) & 0x3F));
            utf8_ += char(0x80 | (c & 0x3F));
        } else {
            utf8_ += char(0xF0 | (c >> 18));
            utf8_ += char(0x80 | ((c >> 12) & 0x3F));
            utf8_ += char(0x80 | ((c >> 6) & 0x3F));
            utf8_ += char(0x80 | (c & 0x3F));
        }
    }
    const char *text = utf8_.data();
    const std::size_t size = utf8_.size();
    // Bytes to code units, walked forward.
    std::size_t byte = 0;
    qsizetype offset = 0;
    const auto advance = [&](std::size_t to) {
        for (; byte < to; ++byte) {
            const unsigned char b = static_cast<unsigned char>(text[byte]);
            // Continuation bytes add nothing, and a four-byte lead counts as the two units of its
            // pair: characters of 1, 3 and 4 bytes move byte by 8 and offset by 4.
            if ((b & 0xC0) != 0x80)
                offset += b >= 0xF0 ? 2 : 1;
        }
    };
    lattice_->set_sentence(text, size);
    if (tagger_->parse(lattice_)) {
        for (const MeCab::Node *node = lattice_->bos_node(); node; node = node->next) {
            if (node->stat == MECAB_BOS_NODE || node->stat == MECAB_EOS_NODE || node->length == 0)
                continue;
            if (node->surface < text + byte || node->surface + node->length > text + size)
                continue;
            const std::size_t start = std::size_t(node->surface - text);
            // For "a b" the second node starts at byte 2 while byte is 1, so the blank is reported
            // as (1, 1) before the morpheme (2, 1).
            if (start > byte) {
                const qsizetype blank = offset;
                advance(start);
                unit(at + blank, offset - blank);
            }
            const qsizetype first = offset;
            advance(start + node->length);
            unit(at + first, offset - first);
        }
    }
    // Takes in blanks at the end, and the whole piece as one unit when the parse fails, since byte
    // is then still 0.
    if (byte < size) {
        const qsizetype rest = offset;
        advance(size);
        unit(at + rest, offset - rest);
    }
    lattice_->clear();
}
