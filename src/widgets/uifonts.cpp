#include "widgets/uifonts.h"

#include <QLabel>
#include <QStringList>

#include <functional>

namespace {

constexpr double kSmallestPoints = 7;
constexpr double kPointStep = 0.5;

void shrinkUntil(QLabel *label, const std::function<bool()> &fits)
{
    QFont font = label->font();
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
                      QStringLiteral("Noto Sans CJK JP"), QStringLiteral("IPAPGothic"),
                      QStringLiteral("VL PGothic"), QStringLiteral("TakaoPGothic")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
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
