#pragma once

#include <QList>
#include <QString>

class ModelStore;

// Visible marks for the characters that a single-line field cannot show:
// a line feed as "(\n)", a blank as "(半SP)", an ideographic space as "(全SP)".
QString CharToDisp(const QString &text);
QString DispToChar(const QString &text);

// The state that the text `before` ends in: its last `order` characters,
// with line feeds in place of those before its start, as for the start
// state. Line ends in `before` are single line feeds.
QString stateEndingText(const QString &before, int order);

// One following character of a state, as the viewer lists it.
struct StateRow {
    QString mark;     // the character in visible-mark form
    int count = 0;
    QString countText;    // "###0"
    QString percentText;  // "##0.00"
};

struct StateLookup {
    // False when the typed text does not make a state of the order's length;
    // the viewer then keeps what it showed.
    bool matched = false;
    int index = 0;        // FindStatue of the state, 0 when unknown
    int occurrences = 0;  // gStaCount of the state
    QString countLine;    // "\"typed\"の登場回数 = n"
    QList<StateRow> rows; // largest count first; equal counts in order of first appearance
};

// The count line of the state typed as `typed` that occurred `occurrences` times.
QString stateCountLine(const QString &typed, qint64 occurrences);

// Looks up the state typed as `typed` (visible-mark form). A state whose
// index lies beyond the tables shows 0 occurrences and no rows.
StateLookup LookupState(const ModelStore &model, const QString &typed);

// The text the field holds after a click on the following character shown
// as `mark`: the state it leads to, in visible-mark form.
QString NextStateText(const ModelStore &model, const QString &typed, const QString &mark);
