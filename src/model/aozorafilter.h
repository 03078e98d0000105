#pragma once

#include <QString>
#include <QStringView>

#include <vector>

// Takes the notation of Aozora Bunko's files out of a text as it streams
// in, line by line:
// - the title block: from the start of the text through the legend of
//   symbols, the block between two lines of hyphens that holds
//   "【テキスト中に現れる記号について】"; a text without it keeps its start;
// - the colophon: from a line that starts with "底本：" or "翻訳の底本：",
//   or from the note "［＃本文終わり］", to the end;
// - ruby: each 《…》 on one line, and each ｜ that marks where the base of
//   the ruby after it begins;
// - editors' notes: each ［＃…］ (brackets within it belong to it); a line
//   that holds nothing but notes goes with its line end;
// - a character written as ※［＃…］ becomes that character where the note
//   names it (AozoraGaiji), and goes with its note where it does not.
// Everything else stays as it is. A line longer than kLineReach characters
// is cleaned in pieces of that length.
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
    void release(Sink &sink);
    void cleanLine(QStringView line, bool ends, bool continued, Sink &sink);

    Stage stage_ = Stage::Title;
    QString line_;                 // the line being read
    bool lineContinues_ = false;   // line_ goes on a piece cleaned before
    std::vector<Line> held_;       // lines of the title block, kept until it is known
    qsizetype heldChars_ = 0;
    qsizetype titleLines_ = 0;     // lines held before the legend's first line of hyphens
    bool legendSeen_ = false;
    Marks marks_;
    QString cleaned_;
};
