// Learning a text into the store, one character at a time by the rule of
// learning, with every check:
//
//   1. the state s of the key: looked up in the states list, and added
//      when it is not there;
//   2. the character's index c: looked up in the kinds list, and added when
//      it is not there;
//   3. the transition (s, c) counted: gTrans(s, c) and gStaCount(s) grow
//      by 1, unless a limit refuses it;
//   4. the key moved on: its last N - 1 characters followed by the
//      character.
//
// Where it can, learnText() hands a run of characters to FastLearning,
// which gives the same result faster.

#include "model/modelstore.h"

#include "model/fastlearning.h"
#include "model/statecache.h"

qsizetype ModelStore::learnText(QStringView text, LearnCursor &cursor, CountResult *stop)
{
    const QChar *chars = text.data();
    const qsizetype n = text.size();
    const bool fast = tablesMade_ && dim_ <= StateCache::kOrderMax;
    qsizetype i = 0;
    while (i < n) {
        if (fast && cursor.plainKey.plain()) {
            bool stopped = false;
            i += fast_->learnRun(chars + i, n - i, cursor, stop, &stopped);
            if (stopped)
                return i;
            if (i == n)
                break;
        }
        if (!learnOne(chars[i], cursor, stop))
            return i;
        ++i;
    }
    return n;
}

bool ModelStore::learnOne(QChar ch, LearnCursor &cursor, CountResult *stop)
{
    // 1. The state, unless the transition before remembered it.
    if (cursor.state == 0) {
        const bool cached = cursor.plainKey.plain() && dim_ <= StateCache::kOrderMax;
        cursor.state = cached ? plainStateOf(std::uint64_t(cursor.key)) : findPackedKey(cursor.key);
        if (cursor.state == 0)
            cursor.state = addPackedKey(cursor.key);
        if (cursor.leadsTo && cursor.state <= kIndexMax)
            *cursor.leadsTo = std::uint16_t(cursor.state);
    }
    // 2. The character.
    int c = FindString(ch);
    if (c == 0)
        c = AddString(ch);
    // 3. The count.
    std::uint16_t *next = nullptr;
    const CountResult result = countTransition(cursor.state, c, &next);
    if (result != CountResult::Counted) {
        *stop = result;
        return false;
    }
    // 4. The next key, and whether the count may remember its state.
    cursor.key = nextPackedKey(cursor.key, ch);
    cursor.leadsTo = cursor.plainKey.step(ch, dim_) ? next : nullptr;
    cursor.state = cursor.leadsTo ? *cursor.leadsTo : 0;
    return true;
}
