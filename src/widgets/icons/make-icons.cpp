// Draws the program icon of Tobelu at every size the desktop and the
// version dialog use, into src/widgets/icons/tobelu-<size>.png. Run once when
// the picture changes; the PNG files are kept in the repository.
//
//   g++ -std=c++17 -fPIC src/widgets/icons/make-icons.cpp -o /tmp/make-icons \
//       $(pkg-config --cflags --libs Qt6Gui)
//   QT_QPA_PLATFORM=offscreen /tmp/make-icons src/widgets/icons
//
// The glyph is drawn with Noto Sans CJK JP Bold (fonts-noto-cjk).

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

QImage drawIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // A blue tile with rounded corners.
    const qreal margin = size / 16.0;
    const QRectF tile(margin, margin, size - 2 * margin, size - 2 * margin);
    QLinearGradient gradient(tile.topLeft(), tile.bottomLeft());
    gradient.setColorAt(0, QColor(0x3d, 0x7e, 0xdb));
    gradient.setColorAt(1, QColor(0x1b, 0x43, 0x8c));
    QPainterPath path;
    path.addRoundedRect(tile, size * 0.18, size * 0.18);
    p.fillPath(path, gradient);

    // The character 文 ("text").
    QFont font(QStringLiteral("Noto Sans CJK JP"));
    font.setWeight(QFont::Bold);
    font.setPixelSize(qRound(size * (size <= 16 ? 0.78 : 0.56)));
    p.setFont(font);
    p.setPen(Qt::white);
    QRectF glyphBox = tile;
    if (size > 16)
        glyphBox.setBottom(tile.bottom() - size * 0.20);
    p.drawText(glyphBox, Qt::AlignCenter, QStringLiteral("文"));

    // A chain of three states below it, for the walk from state to state.
    if (size > 16) {
        const qreal y = tile.bottom() - size * 0.13;
        const qreal r = size * 0.055;
        const QColor amber(0xff, 0xd5, 0x4a);
        QPen line(amber, qMax<qreal>(1.0, size * 0.03));
        p.setPen(line);
        p.drawLine(QPointF(size * 0.30, y), QPointF(size * 0.70, y));
        p.setPen(Qt::NoPen);
        p.setBrush(amber);
        for (const qreal x : {0.30, 0.50, 0.70})
            p.drawEllipse(QPointF(size * x, y), r, r);
    }
    return image;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString file = QStringLiteral("%1/tobelu-%2.png").arg(folder).arg(size);
        if (!drawIcon(size).save(file)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
