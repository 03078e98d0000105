#pragma once

#include "widemodel/widekey.h"

#include <cstdint>
#include <string_view>
#include <vector>

// The transitions that learning counts from a batch of sources of units,
// each source the codes of its units in order (a line end as the line
// feed's code): as WideSourceStream walks characters, each source begins in
// the start state, ends with a line end (the last line needs none) and then
// N - 1 further line feeds, which lead back to the start state. A cursor
// walks them and can be copied.
template <int W>
class WideUnitStream {
public:
    WideUnitStream(const std::vector<std::u32string_view> &sources, const widekey::Shape &shape)
        : sources_(&sources), shape_(&shape), key_(widekey::startKey<W>(shape))
    {
    }

    bool atEnd() const { return source_ >= sources_->size(); }
    std::size_t sourcesDone() const { return source_; }

    // As WideSourceStream::walk.
    template <typename Emit>
    std::uint64_t walk(std::uint64_t limit, Emit &&emit)
    {
        std::uint64_t done = 0;
        settle();
        while (done < limit && !atEnd()) {
            if (stage_ == Stage::Text) {
                const std::u32string_view codes = (*sources_)[source_];
                while (done < limit && offset_ < codes.size()) {
                    step(codes[offset_++], false, emit);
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

    void settle()
    {
        while (!atEnd()) {
            const std::u32string_view codes = (*sources_)[source_];
            if (stage_ == Stage::Text && offset_ == codes.size()) {
                stage_ = offset_ > 0 && codes.back() != widekey::kLineFeed ? Stage::LastLineEnd : Stage::Flush;
                flushLeft_ = shape_->order - 1;
            } else if (stage_ == Stage::Flush && flushLeft_ == 0) {
                ++source_;
                offset_ = 0;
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

    const std::vector<std::u32string_view> *sources_;
    const widekey::Shape *shape_;
    widekey::Key<W> key_;
    std::size_t source_ = 0;
    std::size_t offset_ = 0;
    Stage stage_ = Stage::Text;
    int flushLeft_ = 0;
};
