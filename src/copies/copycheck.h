#pragma once

#include "copies/copyindex.h"

#include <QStringView>
#include <QtGlobal>

#include <functional>

class KeptText;

// What a check of the copies gives: the matches, or why there are none.
struct CopyCheck {
    enum class Outcome {
        Checked,     // `matches` holds every position's longest run
        Cancelled,   // the progress hook asked to stop
        OutOfMemory, // memory ran out for the automaton or the matches
    };
    Outcome outcome = Outcome::Checked;
    CopyMatches matches;
};

struct CopyCheckOptions {
    // Called now and then on the calling thread with the kept characters
    // read so far and in all; returning false stops the check (Cancelled).
    std::function<bool(qint64 done, qint64 total)> progress;
    // The threads that read the kept characters: 0 for as many as pay.
    int threads = 0;
    // The kept characters read as one piece of work (0: the default);
    // smaller only for tests.
    qsizetype stretch = 0;
};

// The copies of `text` in the kept characters without an index of them:
// a suffix automaton of the text (at most two states a character), through
// which every kept source is read once from its start, in stretches side by
// side on the threads that pay (each begun as many characters early as the
// text is long, so that no run across two stretches is missed). Each state
// keeps the longest match read into it and where it ended; from those the
// longest run starting at each position of the text follows. The memory is
// in proportion to the text, whatever the kept characters; no run crosses
// from one source into the next, and the result is that of CopyIndex (the
// same lengths; an occurrence named may be another of the same run) with
// positions of any size. A source still being learned is not read.
CopyCheck checkCopies(QStringView text, const KeptText &kept, const CopyCheckOptions &options = CopyCheckOptions());
