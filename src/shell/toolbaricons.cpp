/*
 * Paints seven small toolbar pictures with QPainter calls in a 16 by 16 coordinate space.
 * toolbarPicture picks a drawing function by number from a table, runs it on a transparent pixmap
 * and wraps the result in an icon. The drawing functions set their own pen and brush and leave
 * them changed, and later shapes cover earlier ones, so the order of the calls matters.
 */
#include "shell/toolbaricons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

constexpr int kPictureSize = 16;

const QColor kInk(40, 40, 40);
const QColor kPaper(255, 255, 250);
const QColor kBlue(40, 90, 190);
const QColor kRed(200, 40, 40);
const QColor kYellow(235, 190, 60);
const QColor kGreen(40, 150, 70);

// A sheet of paper with a folded corner and a few lines of text.
void drawPage(QPainter &p, int lines)
{
    // The half coordinates put a pen of width 1 on the middle of a pixel, so that with
    // antialiasing a straight line fills one row or column instead of blurring over two.
    QPainterPath sheet;
    sheet.moveTo(2.5, 1.5);
    sheet.lineTo(9.5, 1.5);
    sheet.lineTo(12.5, 4.5);
    sheet.lineTo(12.5, 14.5);
    sheet.lineTo(2.5, 14.5);
    sheet.closeSubpath();
    p.setPen(QPen(kInk, 1));
    p.setBrush(kPaper);
    p.drawPath(sheet);
    p.drawLine(QPointF(9.5, 1.5), QPointF(9.5, 4.5));
    p.drawLine(QPointF(9.5, 4.5), QPointF(12.5, 4.5));
    p.setPen(QPen(QColor(120, 120, 120), 1));
    // Four lines end at y = 6.5 + 2 * 3 = 12.5; a fifth would fall on the sheet's lower edge at
    // 14.5.
    for (int i = 0; i < lines; ++i)
        p.drawLine(QPointF(4.5, 6.5 + 2 * i), QPointF(10.5, 6.5 + 2 * i));
}

void drawClear(QPainter &p)
{
    drawPage(p, 4);
    p.setPen(QPen(kRed, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 8), QPointF(14, 14));
    p.drawLine(QPointF(14, 8), QPointF(8, 14));
}

void drawSave(QPainter &p)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(kBlue);
    p.drawRect(QRectF(1.5, 1.5, 13, 13));
    p.setBrush(kPaper);
    p.drawRect(QRectF(4.5, 1.5, 7, 5));
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(QRectF(3.5, 9.5, 9, 5));
    p.fillRect(QRectF(9, 2, 2, 4), kInk);
}

void drawGenerate(QPainter &p)
{
    drawPage(p, 3);
    // A pen writing on the sheet.
    p.setPen(QPen(kInk, 1));
    p.setBrush(kYellow);
    QPolygonF pen;
    pen << QPointF(14.5, 6.5) << QPointF(15.5, 7.5) << QPointF(9, 14) << QPointF(7.5, 14.5) << QPointF(8, 13);
    p.drawPolygon(pen);
}

void drawOpen(QPainter &p)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(kYellow);
    QPolygonF back;
    back << QPointF(1.5, 3.5) << QPointF(6.5, 3.5) << QPointF(7.5, 5.5) << QPointF(13.5, 5.5)
         << QPointF(13.5, 13.5) << QPointF(1.5, 13.5);
    p.drawPolygon(back);
    p.setBrush(kYellow.lighter(120));
    QPolygonF front;
    front << QPointF(3.5, 7.5) << QPointF(15.5, 7.5) << QPointF(13.5, 13.5) << QPointF(1.5, 13.5);
    p.drawPolygon(front);
}

void drawClipboard(QPainter &p)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(170, 120, 60));
    p.drawRoundedRect(QRectF(2.5, 2.5, 11, 12.5), 1.5, 1.5);
    p.setBrush(kPaper);
    p.drawRect(QRectF(4.5, 4.5, 7, 9));
    p.setBrush(QColor(180, 180, 180));
    p.drawRect(QRectF(5.5, 1.5, 5, 3));
    p.setPen(QPen(QColor(120, 120, 120), 1));
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(5.5, 7.5 + 2 * i), QPointF(10.5, 7.5 + 2 * i));
}

void drawSettings(QPainter &p)
{
    // Three sliders.
    p.setPen(QPen(kInk, 1));
    const double knobs[] = {10, 5, 8};
    for (int i = 0; i < 3; ++i) {
        // The rails lie at y = 3.5, 8 and 12.5, and each knob is a 3 by 4 box centred on its rail:
        // the first covers x 8.5 to 11.5 and y 1.5 to 5.5.
        const double y = 3.5 + 4.5 * i;
        p.drawLine(QPointF(1.5, y), QPointF(14.5, y));
        p.setBrush(i == 1 ? kGreen : kBlue);
        p.drawRect(QRectF(knobs[i] - 1.5, y - 2, 3, 4));
    }
}

void drawHelp(QPainter &p)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(kBlue);
    p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    QFont font;
    // A size in pixels keeps the sign in proportion to the 16 pixel picture; a size in points
    // would change with the screen's resolution.
    font.setPixelSize(13);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("?"));
}

} // namespace

QIcon toolbarPicture(int number)
{
    using Draw = void (*)(QPainter &);
    // The order is the numbering of the pictures, with number 1 as the first entry, so moving an
    // entry changes what every later number draws.
    static const Draw drawings[] = {drawClear, drawSave, drawGenerate, drawOpen, drawClipboard, drawSettings, drawHelp};
    if (number < 1 || number > int(std::size(drawings)))
        return {};
    QPixmap pixmap(kPictureSize, kPictureSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    drawings[number - 1](p);
    // Painting ends before the pixmap is shared with the icon.
    p.end();
    return QIcon(pixmap);
}
