#pragma once

#include <QChar>

// Follows whether a key that grows by one character a step holds Chr(1): a
// Chr(1) stays in the key for N steps. Between two keys without it, a
// transition's memory of the state it leads to may be used (see
// ModelStore::countTransition()); any other key must be looked up.
class PlainKeyTracker {
public:
    // The key takes `ch` as its last character at order `order`. True when
    // the key before and the key after both hold no Chr(1).
    bool step(QChar ch, int order)
    {
        const bool plainBefore = age_ == 0;
        if (ch == QChar(u'\x01'))
            age_ = order;
        else if (age_ > 0)
            --age_;
        return plainBefore && age_ == 0;
    }

    // True when the key holds no Chr(1).
    bool plain() const { return age_ == 0; }

private:
    int age_ = 0; // how many more steps a Chr(1) stays in the key
};
