#pragma once

#include "generate/randomsource.h"
#include "model/modelstore.h"

#include <QString>

#include <cmath>

// One random walk over the model, a step at a time: each step draws the
// next character from the counts of the current state, with a probability
// proportional to its count, and moves on to the state of the last gDim
// characters. The walk only reads the model.
class Walk {
public:
    // A walk from the start state, state 1.
    explicit Walk(const ModelStore &model)
        : model_(model), kinds_(model.gStringList()), key_(model.startPackedKey()), state_(1)
    {
    }

    // A walk from the state of `key`, gDim characters; state() is 0 when
    // the model holds no such state.
    Walk(const ModelStore &model, const QString &key)
        : model_(model), kinds_(model.gStringList()), key_(model.packKey(key)), state_(model.FindStatue(key))
    {
        for (QChar ch : key)
            plainKey_.step(ch, model.gDim);
    }

    // The current state's index; 0 when the walk started from a key that is
    // no state.
    int state() const { return state_; }
    // The key of the last gDim characters.
    QString key() const { return model_.unpackKey(key_); }

    // Draws the next character into `*drawn`. False when the step fails: a
    // dead end (no recorded successor), a state beyond the tables or missing
    // tables; the walk then stays where it was.
    bool step(RandomSource &random, QChar *drawn)
    {
        // The draw, with the product in single precision.
        const float r = random.next();
        const int count = model_.gStaCount(state_);
        const int pick = int(std::floor(r * float(count))) + 1;
        int remembered = 0; // the state that the picked transition leads to, when learning remembered it
        const int column = model_.tablesMade() && state_ >= 1 && state_ <= model_.gStatueMax
                               ? model_.pickColumn(state_, pick, &remembered)
                               : 0;
        if (column == 0 || column > kinds_.size())
            return false;
        const QChar ch = kinds_.at(column - 1);
        key_ = model_.nextPackedKey(key_, ch);
        // Between keys without Chr(1) the state that learning remembered for
        // the transition is the one a lookup of the new key gives.
        const int known = plainKey_.step(ch, model_.gDim) ? remembered : 0;
        state_ = known != 0 ? known : model_.findPackedKey(key_);
        *drawn = ch;
        return true;
    }

private:
    const ModelStore &model_;
    const QString &kinds_;
    PackedKey key_;
    PlainKeyTracker plainKey_;
    int state_;
};
