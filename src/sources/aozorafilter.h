#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <vector>

// Takes the notation of Aozora Bunko's files out of a text as it streams
// in, line by line:
// - the title block: from the start of a work through the legend of
//   symbols, the block between two lines of hyphens that holds
//   "【テキスト中に現れる記号について】", and the blank lines that begin the
//   body after it; a work without it keeps its start;
// - the colophon: from a line that starts with "底本：" or "翻訳の底本：",
//   or from the note "［＃本文終わり］", with the blank lines that end the
//   body before it, to the end of its work;
// - ruby: each 《…》 on one line, and each ｜ that marks where the base of
//   the ruby after it begins;
// - editors' notes: each ［＃…］ (notes within it and brackets within its
//   quotations 「…」 belong to it); a line that holds nothing but notes goes
//   with its line end;
// - a character written as ※［＃…］ becomes that character where the note
//   names it (AozoraGaiji), and goes with its note where it does not.
// Everything else stays as it is. A line longer than kLineReach characters
// is cleaned in pieces of that length.
//
// Works joined into one text are cleaned one after another: a work ends at
// the colophon's closing line, which says that the file was made by 青空文庫
// ("このファイルは、…青空文庫…で作られました。…"; also where no line began
// the colophon), or where a legend follows its colophon, and the next work
// begins after it. What follows a closing line but no work claims (no
// legend and no colophon of its own come before the text ends) goes with
// the colophon.
class AozoraFilter {
public:
    static constexpr qsizetype kLineReach = qsizetype(1) << 16;

    // Receives the text that stays.
    class Sink {
    public:
        virtual ~Sink() = default;
        virtual void text(QStringView text) = 0;
        virtual void lineEnd() = 0;
    };

    // Feeds a piece of a line; `lineEnds` when the line ends after it.
    void feed(QStringView piece, bool lineEnds, Sink &sink);
    // The end of the text: gives what is held.
    void finish(Sink &sink);

    // How many characters were fed so far, a line end counting one.
    qint64 fedCharacters() const { return fed_ + line_.size(); }
    // How many of them the notation took out: neither given to the sink
    // nor held to be decided (all of them are decided by finish()).
    qint64 takenOutCharacters() const;
    // How many of those went from within bodies (ruby, notes, lines of
    // notes alone), not with title blocks, colophons and the blank lines
    // around bodies.
    qint64 takenOutOfBodies() const { return takenOutOfBody_; }
    // Whether the title blocks and colophons took most of what was fed:
    // more than half of its characters, and more than those of a work
    // ever take, so that it says a loss, not a short work.
    bool tookMost() const;

    // The cleaned text of a whole text, line ends as line feeds.
    static QString clean(QStringView text);

private:
    enum class Stage { Title, Legend, Body, Colophon };

    struct Line {
        QString text;
        bool ends;       // the line ends after the text
        bool continued;  // the text goes on a piece taken before
    };

    // Where the marks of one line close.
    struct Marks {
        std::vector<qsizetype> rubyClose;  // for each 《, the 》 before the next 《, or -1
        std::vector<bool> rubyBase;        // for each ｜, whether a ruby follows before the next ｜
        void find(QStringView line);
    };

    // The ］ that closes the note opened at `open`, or -1.
    static qsizetype noteClose(QStringView line, qsizetype open);
    void takeLine(QString &line, bool ends, Sink &sink);
    // Whether the line of a colophon opens a legend, which takeLine() then
    // takes as a title block's.
    bool takeColophonLine(QStringView line, bool ends, bool continued);
    void beginTitle(bool afterColophon);
    void release(Sink &sink);
    void leaveTitle(Sink &sink);
    void dropHeld();
    void cleanLine(QStringView line, bool ends, bool continued, Sink &sink);
    void beginColophon();
    void giveBlankLines(Sink &sink);
    void give(QStringView text, bool ends, bool whole, Sink &sink);

    Stage stage_ = Stage::Title;
    QString line_;                 // the line being read
    bool lineContinues_ = false;   // line_ goes on a piece cleaned before
    std::vector<Line> held_;       // lines of the title block, kept until it is known
    qsizetype heldChars_ = 0;
    qsizetype titleLines_ = 0;     // lines held before the legend's first line of hyphens
    bool legendSeen_ = false;
    // The title block looked for follows a colophon: what no work claims
    // goes with it. Within the colophon (its closing line not seen), what
    // is held is the colophon's unless a legend ends it.
    bool afterColophon_ = false;
    bool withinColophon_ = false;
    // The body begins after a title block: its blank lines go with it.
    bool bodyBegins_ = false;
    // The blank lines of the body not yet given: they end the body when a
    // colophon follows them. Their text, one after another, and the length
    // of each.
    QString blankText_;
    std::vector<qsizetype> blankLengths_;
    qint64 fed_ = 0;               // characters taken, line ends counting one
    qint64 given_ = 0;             // of them given to the sink
    qint64 takenOutOfBody_ = 0;
    Marks marks_;
    QString cleaned_;
};
