#pragma once

#include "model/copyindex.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

class QPalette;
class QPlainTextEdit;

// The marks on the stretches of the generated-text pane that were copied
// from the sources: a background of the palette's highlight family, drawn
// as extra selections, so that they are never part of the text and never
// saved. The pane's positions are those of its text with a line end as one
// character.
class CopyMarks {
public:
    explicit CopyMarks(QPlainTextEdit &pane) : pane_(pane) {}

    // Marks `stretches`, replacing the marks before.
    void mark(const QList<CopyStretch> &stretches);
    void clear();
    bool empty() const { return count_ == 0; }

    // The marks' background: the highlight colour mixed into the base, so
    // that the text keeps its own colour and stays readable, dark themes
    // included.
    static QColor background(const QPalette &palette);

private:
    QPlainTextEdit &pane_;
    int count_ = 0;
};

// The shortest copied run that the pane marks.
constexpr int kMarkedCopyLength = 20;

// The message on the copies of `text` (line ends as line feeds): the
// longest run, its length and its source's entry in `entries` (the first
// entry of each source, in order), and the share of the text in runs of at
// least kMarkedCopyLength characters.
QString copiesReport(const CopyMatches &matches, const QString &text, const QStringList &entries);
