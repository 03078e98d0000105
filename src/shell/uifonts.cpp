/*
 * Builds the Japanese interface font from a list of families and fits a label to a width by
 * shrinking its font step by step.
 */
#include "shell/uifonts.h"

#include <QLabel>
#include <QStringList>

namespace {
constexpr double kSmallestPoints = 7;
constexpr double kPointStep = 0.5;
} // namespace

QFont japaneseFont(double pointSize, bool bold)
{
    QFont font;
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
                      QStringLiteral("Noto Sans CJK JP"), QStringLiteral("IPAPGothic"),
                      QStringLiteral("VL PGothic"), QStringLiteral("TakaoPGothic")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

void shrinkToWidth(QLabel *label, int width)
{
    QFont font = label->font();
    // The next size is tested before it is taken, so 7.5 still goes to 7 but 7 stays. A font sized
    // in pixels reports -1 points and is left alone.
    while (label->sizeHint().width() > width && font.pointSizeF() - kPointStep >= kSmallestPoints) {
        font.setPointSizeF(font.pointSizeF() - kPointStep);
        label->setFont(font);
    }
    label->adjustSize();
}
