// Every caption of every window is shown whole: each label, push button,
// check box and option button has room for its text in the font that the
// control actually resolved, and no sibling or edge of an enclosing panel
// or window covers it. The suite runs once at the normal scale and once at
// scale 2 (QT_SCALE_FACTOR), where the fonts are hinted differently.
#include "mainwindowfixture.h"

#include "common/messages.h"
#include "dialogs/frmoption.h"
#include "dialogs/frmview.h"
#include "dialogs/frmversion.h"
#include "dialogs/frmwait.h"
#include "widgets/uifonts.h"

#include <QCheckBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>

#include <optional>

namespace {

QString describe(const QWidget *w, const QString &text, const QSize &needed, const QRect &room)
{
    return QStringLiteral("%1 \"%2\" in %3 %4pt: needs %5x%6, has %7x%8")
        .arg(w->objectName(), text, QFontInfo(w->font()).family())
        .arg(w->font().pointSizeF())
        .arg(needed.width())
        .arg(needed.height())
        .arg(room.width())
        .arg(room.height());
}

// The part of a button that its text is drawn in.
QRect buttonTextRoom(const QAbstractButton *button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    QStyle::SubElement element = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox *>(button)) {
        element = QStyle::SE_CheckBoxContents;
    } else if (qobject_cast<const QRadioButton *>(button)) {
        element = QStyle::SE_RadioButtonContents;
    } else if (auto *push = qobject_cast<const QPushButton *>(button)) {
        if (push->autoDefault())
            option.features |= QStyleOptionButton::AutoDefaultButton;
        if (push->isDefault())
            option.features |= QStyleOptionButton::DefaultButton;
    }
    return button->style()->subElementRect(element, &option, button);
}

struct Caption {
    QString text;   // as shown
    QSize needed;   // its size in the control's font
    QRect room;     // where the control can draw it
    QRect drawn;    // where it is drawn, a check mark included
};

// The caption of a label or button; nothing for other controls and empty captions.
std::optional<Caption> captionOf(const QWidget *w)
{
    Caption c;
    const QFontMetrics metrics = w->fontMetrics();
    if (auto *label = qobject_cast<const QLabel *>(w)) {
        if (label->text().isEmpty())
            return std::nullopt;
        c.text = label->buddy() ? withoutAccessKeys(label->text()) : label->text();
        c.room = label->contentsRect();
        c.needed = label->wordWrap() ? QSize(c.room.width(), label->heightForWidth(c.room.width()))
                                     : metrics.size(Qt::TextSingleLine, c.text);
        c.drawn = QStyle::alignedRect(label->layoutDirection(), label->alignment(), c.needed, c.room);
        return c;
    }
    auto *button = qobject_cast<const QAbstractButton *>(w);
    if (!button || qobject_cast<const QToolButton *>(w) || button->text().isEmpty())
        return std::nullopt;
    c.text = withoutAccessKeys(button->text());
    c.room = buttonTextRoom(button);
    c.needed = metrics.size(Qt::TextSingleLine, c.text);
    if (qobject_cast<const QPushButton *>(button)) {
        c.drawn = QStyle::alignedRect(button->layoutDirection(), Qt::AlignCenter, c.needed, c.room);
    } else {
        QStyleOptionButton option;
        option.initFrom(button);
        const QStyle::SubElement mark =
            qobject_cast<const QCheckBox *>(button) ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator;
        c.drawn = QStyle::alignedRect(button->layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter, c.needed, c.room)
                      .united(button->style()->subElementRect(mark, &option, button));
    }
    return c;
}

// What `w` paints over whatever lies behind it, in its parent's coordinates:
// a caption where it is drawn, a borderless panel what its children paint,
// any other control its whole rectangle.
QList<QRect> paintedParts(const QWidget *w)
{
    if (const std::optional<Caption> c = captionOf(w))
        return {c->drawn.translated(w->pos())};
    auto *frame = qobject_cast<const QFrame *>(w);
    const bool bare = w->metaObject() == &QWidget::staticMetaObject
                      || (frame && frame->metaObject() == &QFrame::staticMetaObject && frame->frameShape() == QFrame::NoFrame);
    if (!bare || w->autoFillBackground())
        return {w->geometry()};
    QList<QRect> parts;
    for (const QObject *o : w->children()) {
        auto *child = qobject_cast<const QWidget *>(o);
        if (child && !child->isWindow() && child->isVisible()) {
            for (const QRect &part : paintedParts(child))
                parts.append(part.translated(w->pos()).intersected(w->geometry()));
        }
    }
    return parts;
}

// Problems with the caption of `w`, empty when it is shown whole.
QStringList captionProblems(const QWidget *w)
{
    const std::optional<Caption> c = captionOf(w);
    if (!c)
        return {};
    const QString caption = c->text;
    const QSize needed = c->needed;
    const QRect room = c->room;
    const QRect drawn = c->drawn;
    QStringList problems;
    if (needed.width() > room.width() || needed.height() > room.height())
        problems.append(describe(w, caption, needed, room));

    // Nothing in front of it or around it hides a part of it.
    const QWidget *child = w;
    QRect shown = drawn;
    for (const QWidget *parent = w->parentWidget(); parent; child = parent, parent = parent->parentWidget()) {
        shown.translate(child->pos());
        for (const QObject *o : parent->children()) {
            auto *sibling = qobject_cast<const QWidget *>(o);
            if (!sibling || sibling == child || sibling->isWindow() || !sibling->isVisible())
                continue;
            for (const QRect &part : paintedParts(sibling)) {
                if (part.intersects(shown))
                    problems.append(QStringLiteral("%1 is covered by %2").arg(w->objectName(), sibling->objectName()));
            }
        }
        if (!parent->rect().contains(shown))
            problems.append(QStringLiteral("%1 reaches out of %2").arg(w->objectName(), parent->objectName()));
        if (parent->isWindow())
            break;
    }
    return problems;
}

QStringList problemsOfWindow(const QWidget &window)
{
    QStringList problems;
    const QList<QWidget *> widgets = window.findChildren<QWidget *>();
    for (const QWidget *w : widgets) {
        if (qobject_cast<const QToolButton *>(w) || !w->isVisible() || w->window() != &window)
            continue;
        problems += captionProblems(w);
    }
    return problems;
}

// Shows `window`, lets the window system lay it out, and returns the
// problems of its captions; the window is hidden again.
QStringList problemsWhileShown(QWidget &window)
{
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return {QStringLiteral("%1 was not shown").arg(window.objectName())};
    QCoreApplication::processEvents();
    const QStringList problems = problemsOfWindow(window);
    window.hide();
    return problems;
}

} // namespace

class tst_Captions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void mainWindow();
    void mainWindowAfterLearning();
    void settingsDialog_data();
    void settingsDialog();
    void viewer_data();
    void viewer();
    void progressDialog_data();
    void progressDialog();
    void versionDialog();

private:
    std::unique_ptr<MainWindowFixture> f;
};

void tst_Captions::init()
{
    f = std::make_unique<MainWindowFixture>();
}

void tst_Captions::cleanup()
{
    f.reset();
    verifyNoWindowLeftVisible();
}

void tst_Captions::mainWindow()
{
    // The scale the run asked for is the scale the windows are drawn at.
    QCOMPARE(f->w->devicePixelRatioF(), qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble());
    const QStringList problems = problemsWhileShown(*f->w);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

void tst_Captions::mainWindowAfterLearning()
{
    // A longer statistics line: four- and five-digit numbers.
    QString text;
    for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < 1000; ++i)
            text += QChar(0x4e00 + i);
    }
    f->learn(text);
    const QStringList problems = problemsWhileShown(*f->w);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

void tst_Captions::settingsDialog_data()
{
    QTest::addColumn<int>("limit");
    QTest::newRow("start_up_limits") << 0;
    QTest::newRow("largest_limits") << 32767;
}

void tst_Captions::settingsDialog()
{
    QFETCH(int, limit);
    if (limit > 0)
        f->w->model().setOrderAndLimits(f->w->model().gDim, limit, limit);
    frmOption dlg(f->w->model(), f->platform, f->w.get());
    const QStringList problems = problemsWhileShown(dlg);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

void tst_Captions::viewer_data()
{
    QTest::addColumn<int>("order");
    QTest::newRow("order_2") << 2;
    QTest::newRow("order_8") << 8;
}

void tst_Captions::viewer()
{
    QFETCH(int, order);
    f->w->model().setOrderAndLimits(order, f->w->model().gStatueMax, f->w->model().gStringMax);
    f->w->InitSource();
    frmView dlg(f->w->model(), f->w.get());
    const QStringList problems = problemsWhileShown(dlg);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

void tst_Captions::progressDialog_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("percent");
    QTest::newRow("reading_0") << Messages::kReadingSource << 0;
    QTest::newRow("generating_100") << Messages::kGenerating << 100;
}

void tst_Captions::progressDialog()
{
    QFETCH(QString, text);
    QFETCH(int, percent);
    frmWait dlg(f->w.get());
    dlg.SetText(text);
    dlg.SetPercent(percent);
    const QStringList problems = problemsWhileShown(dlg);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

void tst_Captions::versionDialog()
{
    frmVersion dlg(f->w.get(), f->w.get());
    const QStringList problems = problemsWhileShown(dlg);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

QTEST_MAIN(tst_Captions)
#include "tst_captions.moc"
