/*
 * Compares the texts that Messages hands back with the expected ones: line ends turned into line
 * feeds, and the sentence for a limit that was clamped. The _data methods fill tables whose rows
 * Qt Test feeds, one at a time, to the test of the same name; the last test has no table and
 * passes a translating function instead.
 */
#include "common/messages.h"

#include <QTest>

class tst_Messages : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void withLineFeeds_data();
    void withLineFeeds();
    void limitClamped_data();
    void limitClamped();
    void limitClampedTranslatedBeforeTheNumber();
};

void tst_Messages::withLineFeeds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("cr_lf") << QStringLiteral("a\r\nb") << QStringLiteral("a\nb");
    QTest::newRow("bare_cr") << QStringLiteral("a\rb") << QStringLiteral("a\nb");
    QTest::newRow("lf_kept") << QStringLiteral("a\nb") << QStringLiteral("a\nb");
    // The first CR stands alone and the second belongs to the LF after it, which makes two line
    // feeds, not three.
    QTest::newRow("cr_cr_lf_is_two_breaks") << QStringLiteral("a\r\r\nb") << QStringLiteral("a\n\nb");
}

void tst_Messages::withLineFeeds()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(Messages::withLineFeeds(text), shown);
}

void tst_Messages::limitClamped_data()
{
    QTest::addColumn<Messages::Limit>("limit");
    QTest::addColumn<int>("value");
    QTest::addColumn<LimitReading::Clamp>("clamp");
    QTest::addColumn<QString>("message");
    QTest::newRow("kinds_too_large") << Messages::Limit::Kinds << 32767 << LimitReading::Clamp::TooLarge
                                     << QStringLiteral("文字種類数上限は最大で 32767 までです。");
    QTest::newRow("kinds_too_small") << Messages::Limit::Kinds << 10 << LimitReading::Clamp::TooSmall
                                     << QStringLiteral("文字種類数上限は最小で 10 までです。");
    QTest::newRow("states_too_large") << Messages::Limit::States << 32767 << LimitReading::Clamp::TooLarge
                                      << QStringLiteral("状態数上限は最大で 32767 までです。");
    QTest::newRow("states_too_small") << Messages::Limit::States << 10 << LimitReading::Clamp::TooSmall
                                      << QStringLiteral("状態数上限は最小で 10 までです。");
    // The number must come from the reading, not from a built-in highest of 32767.
    QTest::newRow("another_store_s_highest") << Messages::Limit::States << 65535 << LimitReading::Clamp::TooLarge
                                             << QStringLiteral("状態数上限は最大で 65535 までです。");
    // With no clamp the 500 was taken as it is, and the result must be empty.
    QTest::newRow("taken_as_read_says_nothing") << Messages::Limit::Kinds << 500 << LimitReading::Clamp::None
                                                << QString();
}

void tst_Messages::limitClamped()
{
    QFETCH(Messages::Limit, limit);
    QFETCH(int, value);
    QFETCH(LimitReading::Clamp, clamp);
    QFETCH(QString, message);
    QCOMPARE(Messages::limitClamped(limit, LimitReading{value, clamp}), message);
}

namespace {

// Knows a single sentence, with %1 still in it, and hands back any other text as it came.
QString toEnglish(const QString &message)
{
    return message == Messages::kKindsTooLarge ? QStringLiteral("the character kinds limit is at most %1") : message;
}

} // namespace

// The translation is looked up by the text with its place for the number,
// which only then goes in.
void tst_Messages::limitClampedTranslatedBeforeTheNumber()
{
    // Were 32767 put in first, the text would no longer equal kKindsTooLarge, toEnglish would hand
    // it back untranslated and the comparison would fail.
    QCOMPARE(Messages::limitClamped(Messages::Limit::Kinds, {32767, LimitReading::Clamp::TooLarge}, toEnglish),
             QStringLiteral("the character kinds limit is at most 32767"));
}

QTEST_GUILESS_MAIN(tst_Messages)
#include "tst_messages.moc"
