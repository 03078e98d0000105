#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>

// Every window test's cleanup() ends with this: no top-level window may be
// left visible by the test row.
inline void verifyNoWindowLeftVisible()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows)
        QVERIFY2(!w->isVisible(), qPrintable(w->objectName() + QStringLiteral(" left visible")));
}
