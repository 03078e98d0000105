#pragma once

#include "generate/generator.h"
#include "generate/randomsource.h"
#include "learn/sourcereader.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <functional>

class ModelStore;

// A folder for one test's files, removed with it.
class TempFiles {
public:
    TempFiles();
    // Writes `bytes` to a file named `name` in the folder; returns its path.
    QString write(const QString &name, const QByteArray &bytes);
    QString path(const QString &name) const;
    QByteArray read(const QString &name) const;

private:
    QTemporaryDir dir_;
};

// A model at the start-up defaults (order 2, limits 1200 and 10000), reset.
void resetModel(ModelStore &model, int dim = 2, int statueMax = 10000, int stringMax = 1200);

// Learns `text` (UTF-8 in the test, written in code page 932) as one source.
LearnResult learnText(ModelStore &model, TempFiles &files, const QString &text);

// Random numbers in the order given, then 0 for ever.
class ScriptedRandom : public RandomSource {
public:
    explicit ScriptedRandom(QList<float> values = {}) : values_(std::move(values)) {}
    float next() override { return index_ < values_.size() ? values_.at(index_++) : 0.0f; }
    int drawn() const { return int(index_); }

private:
    QList<float> values_;
    qsizetype index_ = 0;
};

// Records what learning or a run reports; can run an action at the n-th
// event processing (counted from 1), can ask to cancel from the n-th on, and
// can let `quiet` points pass over after each that it hears.
class RecordingProgress : public ProgressReporter {
public:
    QList<int> percents;
    int startedCalls = 0;
    int processCalls = 0;
    int actAt = 0;
    std::function<void()> action;
    int cancelFrom = 0;
    int quiet = 0;

    bool cancelRequested() override { return cancelFrom > 0 && processCalls >= cancelFrom; }
    int quietPoints() override { return quiet; }

    void started() override { ++startedCalls; }
    void setPercent(int percent) override { percents.append(percent); }
    void processEvents() override
    {
        ++processCalls;
        if (processCalls == actAt && action)
            action();
    }
};

// Every counted transition of the model, one "key>char=count" per cell in
// state and column order, with line feeds written as "(\n)".
QStringList transitions(const ModelStore &model);

// The longest prefix of text[position..] that occurs in one of `sources`,
// found by trying every place of every source.
qsizetype plainCopyAt(const QStringList &sources, QStringView text, qsizetype position);
// The longest stretch of `text` that occurs in one of `sources`.
qsizetype plainLongestCopy(const QStringList &sources, QStringView text);

// Whether the model learned every transition of `text` walked from the state
// of `key`: each character followed the key before it.
bool walksLearnedTransitions(const ModelStore &model, QString key, QStringView text);
