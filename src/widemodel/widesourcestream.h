#pragma once

#include "widemodel/widekey.h"

#include <QStringView>

#include <cstdint>
#include <vector>

// The transitions that learning counts from a batch of sources, in order:
// each source begins in the start state; every code point of every line (a
// surrogate pair is one code point, an unpaired surrogate stands for
// itself), a line feed for every line end (CR LF, CR or LF; the last line
// needs none), and after the last line N - 1 further line feeds, which lead
// back to the start state. A cursor walks them and can be copied, so that
// a stretch can be walked twice.
template <int W>
class WideSourceStream {
public:
    WideSourceStream(const std::vector<QStringView> &sources, const widekey::Shape &shape)
        : sources_(&sources), shape_(&shape), key_(widekey::startKey<W>(shape))
    {
    }

    bool atEnd() const { return source_ >= sources_->size(); }
    // Sources whose last transition was walked.
    std::size_t sourcesDone() const { return source_; }

    // Walks at most `limit` transitions, calling emit(key, code, flush) for
    // each (the key the transition leaves, the code point it counts, whether
    // it is one of the line feeds that close a source); returns how many.
    template <typename Emit>
    std::uint64_t walk(std::uint64_t limit, Emit &&emit)
    {
        std::uint64_t done = 0;
        settle();
        while (done < limit && !atEnd()) {
            if (stage_ == Stage::Text) {
                const QStringView text = (*sources_)[source_];
                const qsizetype n = text.size();
                const char16_t *p = text.utf16();
                while (done < limit && offset_ < n) {
                    char32_t code = p[offset_];
                    if (code == u'\r') {
                        code = widekey::kLineFeed;
                        offset_ += offset_ + 1 < n && p[offset_ + 1] == u'\n' ? 2 : 1;
                    } else if (code >= 0xD800 && code < 0xDC00 && offset_ + 1 < n && p[offset_ + 1] >= 0xDC00
                               && p[offset_ + 1] < 0xE000) {
                        code = 0x10000 + ((code - 0xD800) << 10) + (p[offset_ + 1] - 0xDC00);
                        offset_ += 2;
                    } else {
                        ++offset_;
                    }
                    lineEnded_ = code == widekey::kLineFeed;
                    step(code, false, emit);
                    ++done;
                }
            } else if (stage_ == Stage::LastLineEnd) {
                step(widekey::kLineFeed, false, emit);
                ++done;
                stage_ = Stage::Flush;
            } else {
                step(widekey::kLineFeed, true, emit);
                ++done;
                --flushLeft_;
            }
            settle();
        }
        return done;
    }

private:
    enum class Stage { Text, LastLineEnd, Flush };

    // Moves past the ends of stages and of sources with nothing left to walk.
    void settle()
    {
        while (!atEnd()) {
            if (stage_ == Stage::Text && offset_ == (*sources_)[source_].size()) {
                stage_ = offset_ > 0 && !lineEnded_ ? Stage::LastLineEnd : Stage::Flush;
                flushLeft_ = shape_->order - 1;
            } else if (stage_ == Stage::Flush && flushLeft_ == 0) {
                // The source is done; the key is the start state's again.
                ++source_;
                offset_ = 0;
                lineEnded_ = false;
                stage_ = Stage::Text;
            } else {
                break;
            }
        }
    }

    template <typename Emit>
    void step(char32_t code, bool flush, Emit &emit)
    {
        emit(key_, code, flush);
        widekey::shiftIn<W>(key_, *shape_, code);
    }

    const std::vector<QStringView> *sources_;
    const widekey::Shape *shape_;
    widekey::Key<W> key_;
    std::size_t source_ = 0;
    qsizetype offset_ = 0;
    bool lineEnded_ = false;
    Stage stage_ = Stage::Text;
    int flushLeft_ = 0;
};
