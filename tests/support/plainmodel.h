#pragma once

// The state-transition model done the plain way, as an oracle for the
// program's model: the states list and the character-kinds list are texts
// searched from their start, the counts live in a dense table, and learning
// and the walk follow their rules one step at a time with no shortcut.
// Tests and the fuzzer compare the program's model and walk with it.

#include <QString>

#include <cstdint>
#include <vector>

class ModelStore;
class RandomSource;
struct GenerateResult;
struct LearnResult;

class PlainModel {
public:
    enum class Outcome { Completed, LimitOverrun, CountLimit };

    struct Walk {
        QString output;
        int steps = 0;
        bool failed = false;
        QString lastChar; // drawn by the last completed step
        QString lastKey;  // the key that step led to
    };

    int order = 2;
    int statueMax = 10000;
    int stringMax = 1200;
    QString statueList;
    QString stringList;
    qint64 total = 0;
    int readCount = 0;

    // Forgets every source and makes the counts anew, as InitSource does.
    void initSource();
    // Makes the counts anew for the current limits; the lists stay.
    void initTable();

    int findStatue(const QString &key) const;
    int addStatue(const QString &key);
    int findString(QChar ch) const;
    int addString(QChar ch);
    int trans(int s, int c) const;
    int staCount(int s) const;
    // The counts of row s by column (as far as it was ever counted).
    const std::vector<std::int16_t> &row(int s) const;
    int stateCount() const { return int(statueList.size() / (order + 1)); }
    // Adds `times` to the count of (s, c) and to the state's count at once,
    // as a saved model gives them back.
    void restoreCount(int s, int c, int times);

    // Learns the characters of one source file, already decoded: its lines
    // (ending at CR LF, CR or LF, the last one needing none), a line feed
    // after each, and after the last line N - 1 line feeds unless a limit or
    // a count stopped the reading. `secondEntry` receives the source list's
    // second entry.
    Outcome learn(const QString &text, QString *secondEntry = nullptr);

    // The random walk of `length` steps from the start state.
    Walk generate(int length, bool lineBreaks, RandomSource &random) const;

    QString infoText() const;

private:
    // Counts (s, c), both counts checked before either grows; false with
    // the outcome set when it cannot be counted.
    bool count(int s, int c, Outcome *outcome);
    bool step(QString &key, QChar ch, Outcome *outcome);
    std::int16_t &cell(int s, int c);

    // Row s, column c; grown as states and kinds come, bounded by the limits.
    std::vector<std::vector<std::int16_t>> counts_;
    std::vector<std::int16_t> staCount_;
};

// What differs between the program's model and the plain one (both lists,
// the order, gTotal, gReadCount, the statistics line, every count of either
// and every row's total); empty when they agree.
QString modelDifference(const ModelStore &model, const PlainModel &plain);

// What differs between the program's outcome of learning a source and the
// plain one; empty when they agree.
QString learnDifference(const LearnResult &result, PlainModel::Outcome outcome, const QString &secondEntry);

// What differs between the program's walk and the plain one, the failure
// report included; empty when they agree.
QString walkDifference(const GenerateResult &walk, const PlainModel::Walk &plain);
