/*
 * Checks layoutMainWindow(), which turns the outer size of the main window, in twips, into the
 * places of its parts, or gives no layout when the window is too small. One size is compared part
 * by part, the limits of the guard are tried one twip apart, and growth and another screen
 * resolution are checked against the same base size.
 */
#include "shell/mainlayout.h"

#include <QTest>

class tst_MainLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void workedExample_data();
    void workedExample();
    void guard_data();
    void guard();
    void enlargingGrowsThePane();
};

namespace {

MainLayoutInput atSize(double width, double height)
{
    MainLayoutInput in;   // 15 twips per pixel, toolbar 420, label heights 180
    in.outerWidth = width;
    in.outerHeight = height;
    return in;
}

} // namespace

void tst_MainLayout::workedExample_data()
{
    QTest::addColumn<QRectF>("place");
    QTest::addColumn<QRectF>("expected");

    // The pane gets what the fixed parts leave: 7125 - 1785 = 5340 wide and 6045 - 3585 = 2460
    // high.
    const std::optional<MainLayout> l = layoutMainWindow(atSize(7125, 6045));
    QVERIFY(l);
    // Parts with only a position become rectangles of size zero, so they fit the same column as
    // the pane and the list.
    auto at = [](const QPointF &p) { return QRectF(p, QSizeF(0, 0)); };
    QTest::newRow("rtxtMain") << l->pane << QRectF(60, 660, 5340, 2460);
    QTest::newRow("picStatic0") << at(l->panel0) << QRectF(5520, 660, 0, 0);
    QTest::newRow("picStatic1") << at(l->panel1) << QRectF(5520, 3180, 0, 0);
    QTest::newRow("lblStatic0") << at(l->listLabel) << QRectF(60, 3240, 0, 0);
    QTest::newRow("lstRead") << l->list << QRectF(60, 3420, 5340, 1500);
    QTest::newRow("lblInfo") << at(l->info) << QRectF(120, 5040, 0, 0);
}

void tst_MainLayout::workedExample()
{
    QFETCH(QRectF, place);
    QFETCH(QRectF, expected);
    QCOMPARE(place, expected);
}

void tst_MainLayout::guard_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<bool>("laidOut");
    QTest::addColumn<QSizeF>("pane");

    // 3 x gapX + 1605 = 1785; capY + 6 x gapY + 2175 + 180 + 420 = 3585.
    QTest::newRow("width_1785_too_small") << 1785.0 << 6045.0 << false << QSizeF();
    QTest::newRow("width_1786_pane_1_wide") << 1786.0 << 6045.0 << true << QSizeF(1, 2460);
    QTest::newRow("height_3585_too_small") << 7125.0 << 3585.0 << false << QSizeF();
    QTest::newRow("height_3586_pane_1_high") << 7125.0 << 3586.0 << true << QSizeF(5340, 1);
    // 1786.5 - 1785 leaves 1.5, whose even neighbour is 2.
    QTest::newRow("half_twip_rounds_to_even") << 1786.5 << 6045.0 << true << QSizeF(2, 2460);
}

void tst_MainLayout::guard()
{
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(bool, laidOut);
    QFETCH(QSizeF, pane);

    const std::optional<MainLayout> l = layoutMainWindow(atSize(width, height));
    QCOMPARE(l.has_value(), laidOut);
    if (l)
        QCOMPARE(l->pane.size(), pane);
}

void tst_MainLayout::enlargingGrowsThePane()
{
    const MainLayout base = *layoutMainWindow(atSize(7125, 6045));
    const MainLayout big = *layoutMainWindow(atSize(7125 + 300, 6045 + 450));
    // All the extra height goes to the pane; the list grows in width only.
    QCOMPARE(big.pane.size(), base.pane.size() + QSizeF(300, 450));
    QCOMPARE(big.list.width(), base.list.width() + 300);
    QCOMPARE(big.list.height(), base.list.height());
    // picStatic(0) ends at the outer right edge.
    QCOMPARE(big.panel0.x() + 1605, 7125.0 + 300);

    MainLayoutInput at120dpi = atSize(7125, 6045);
    // Gaps and caption are fixed in pixels, 4 and 30, so they shrink from 60 and 450 twips, while
    // the other sizes and the pane's top at 660 stay.
    at120dpi.twipsPerPixelX = at120dpi.twipsPerPixelY = 12;   // gaps 48, caption 360
    QCOMPARE(layoutMainWindow(at120dpi)->pane, QRectF(48, 660, 7125 - 144 - 1605, 6045 - 360 - 288 - 2175 - 180 - 420));
}

QTEST_MAIN(tst_MainLayout)
#include "tst_mainlayout.moc"
