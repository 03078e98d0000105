#pragma once

#include "widemodel/widekey.h"

#include <QStringView>

#include <cstdint>
#include <string_view>
#include <vector>

// How a source of characters gives its codes: every code point of every
// line (a surrogate pair is one code point, an unpaired surrogate stands
// for itself), a line feed for every line end (CR LF, CR or LF).
struct CharacterCodes {
    using Source = QStringView;
    // The code at `*offset` of `text`, moving the offset past it.
    static char32_t next(QStringView text, std::size_t *offset)
    {
        const std::size_t n = std::size_t(text.size());
        const char16_t *p = text.utf16();
        std::size_t at = *offset;
        char32_t code = p[at];
        if (code == u'\r') {
            code = widekey::kLineFeed;
            at += at + 1 < n && p[at + 1] == u'\n' ? 2 : 1;
        } else if (code >= 0xD800 && code < 0xDC00 && at + 1 < n && p[at + 1] >= 0xDC00 && p[at + 1] < 0xE000) {
            code = 0x10000 + ((code - 0xD800) << 10) + (p[at + 1] - 0xDC00);
            at += 2;
        } else {
            ++at;
        }
        *offset = at;
        return code;
    }
};

// How a source of units gives its codes: the codes of its units in order,
// a line end as the line feed's code.
struct UnitCodes {
    using Source = std::u32string_view;
    static char32_t next(std::u32string_view codes, std::size_t *offset) { return codes[(*offset)++]; }
};

// The transitions that learning counts from a batch of sources, in order:
// each source begins in the start state; its codes (as `Codes` reads them:
// characters, or units), the last line ended by a line feed where it has
// none, and then N - 1 further line feeds, which lead back to the start
// state. A cursor walks them and can be copied, so that a stretch can be
// walked twice.
template <int W, typename Codes = CharacterCodes>
class WideSourceStream {
public:
    using Source = typename Codes::Source;

    WideSourceStream(const std::vector<Source> &sources, const widekey::Shape &shape)
        : sources_(&sources), shape_(&shape), key_(widekey::startKey<W>(shape))
    {
    }

    bool atEnd() const { return source_ >= sources_->size(); }
    // Sources whose last transition was walked.
    std::size_t sourcesDone() const { return source_; }

    // Walks at most `limit` transitions, calling emit(key, code, flush) for
    // each (the key the transition leaves, the code it counts, whether it is
    // one of the line feeds that close a source); returns how many.
    template <typename Emit>
    std::uint64_t walk(std::uint64_t limit, Emit &&emit)
    {
        std::uint64_t done = 0;
        settle();
        while (done < limit && !atEnd()) {
            if (stage_ == Stage::Text) {
                const Source source = (*sources_)[source_];
                const std::size_t n = std::size_t(source.size());
                while (done < limit && offset_ < n) {
                    const char32_t code = Codes::next(source, &offset_);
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
            if (stage_ == Stage::Text && offset_ == std::size_t((*sources_)[source_].size())) {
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

    const std::vector<Source> *sources_;
    const widekey::Shape *shape_;
    widekey::Key<W> key_;
    std::size_t source_ = 0;
    std::size_t offset_ = 0;
    bool lineEnded_ = false;
    Stage stage_ = Stage::Text;
    int flushLeft_ = 0;
};

// The stream of a batch of sources of units (morphemes).
template <int W>
using WideUnitStream = WideSourceStream<W, UnitCodes>;
