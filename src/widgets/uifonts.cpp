/*
 * Supplies the Japanese window fonts and caption texts, and fits labels to their space. Both
 * shrinking functions hand shrinkUntil() their own measure of the label, which it asks again after
 * setting a smaller font.
 */
#include "widgets/uifonts.h"

#include <QLabel>
#include <QStringList>

#include <functional>

namespace {

constexpr double kSmallestPoints = 7;
constexpr double kPointStep = 0.5;
constexpr double kWindowPoints = 9;

void shrinkUntil(QLabel *label, const std::function<bool()> &fits)
{
    QFont font = label->font();
    // The next size is checked before it is set: from 9 points it tries 8.5, 8, 7.5 and 7, and a
    // text still too large at 7 stays cut.
    while (!fits() && font.pointSizeF() - kPointStep >= kSmallestPoints) {
        font.setPointSizeF(font.pointSizeF() - kPointStep);
        label->setFont(font);
    }
}

} // namespace

QFont japaneseFont(double pointSize, bool bold)
{
    QFont font;
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
                      QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP"),
                      QStringLiteral("VL PGothic"), QStringLiteral("TakaoPGothic")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

QFont windowFont()
{
    return japaneseFont(kWindowPoints);
}

QString withoutAccessKeys(const QString &caption)
{
    QString shown;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // "&&" skips the first and keeps the second; a lone "&" at the end is kept.
        if (caption.at(i) == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        shown += caption.at(i);
    }
    return shown;
}

void shrinkToWidth(QLabel *label, int width)
{
    shrinkUntil(label, [label, width] { return label->sizeHint().width() <= width; });
    label->adjustSize();
}

void shrinkToBox(QLabel *label)
{
    shrinkUntil(label, [label] { return label->heightForWidth(label->width()) <= label->height(); });
}
