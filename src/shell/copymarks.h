#pragma once

#include "copies/copyindex.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

class QPalette;
class QPlainTextEdit;

// The marks on the stretches of the generated-text pane that were copied
// from the sources: a background of the palette's highlight family, set as
// the character format of the marked characters, so that the pane's text
// reports them to a screen reader (a background-color attribute) as it
// shows them. They are no part of the text: never saved (a copy to the
// clipboard carries them only in its HTML form, as the pane shows them),
// and taken off again by the first change of the text. While they stand
// the pane keeps no undo history, so that no undo or redo can bring back
// the marks of a text or a model that has gone; the history starts again
// when they go. The pane's positions are those of its text with a line end
// as one character.
class CopyMarks {
public:
    explicit CopyMarks(QPlainTextEdit &pane) : pane_(pane) {}

    // Marks `stretches`, replacing the marks before.
    void mark(const QList<CopyStretch> &stretches);
    // Takes every mark off, also from characters typed or inserted next to
    // one (which take its format); does nothing while mark() or clear()
    // changes the formats itself, whose change of the pane comes back here.
    // Called before the pane is emptied as a whole (QPlainTextEdit::clear()),
    // which keeps the text cursor's format and the undo setting it found.
    void clear();
    bool empty() const { return count_ == 0; }

    // The marks' background: the highlight colour mixed into the base, so
    // that the text keeps its own colour and stays readable, dark themes
    // included.
    static QColor background(const QPalette &palette);

private:
    QPlainTextEdit &pane_;
    int count_ = 0;
    bool changing_ = false; // mark() or clear() is changing the formats
};

// The shortest copied run that the pane marks.
constexpr int kMarkedCopyLength = 20;

// The message on the copies of `text` (line ends as line feeds): the
// longest run, its length and its source's entry in `entries` (the first
// entry of each source, in order), and the share of the text in runs of at
// least kMarkedCopyLength characters.
QString copiesReport(const CopyMatches &matches, const QString &text, const QStringList &entries);
