#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <QtMath>

// Places and sizes of the dialogs are laid down in twips (1/1440 inch) and
// turned into pixels of the widget's screen: at 96 dots per inch fifteen
// twips make one pixel.
namespace Twips {

constexpr double kPerInch = 1440.0;

inline int toPixelsX(const QWidget *widget, int twips)
{
    return qRound(twips * widget->logicalDpiX() / kPerInch);
}

inline int toPixelsY(const QWidget *widget, int twips)
{
    return qRound(twips * widget->logicalDpiY() / kPerInch);
}

inline QPoint point(const QWidget *widget, int left, int top)
{
    return {toPixelsX(widget, left), toPixelsY(widget, top)};
}

inline QSize size(const QWidget *widget, int width, int height)
{
    return {toPixelsX(widget, width), toPixelsY(widget, height)};
}

inline QRect rect(const QWidget *widget, int left, int top, int width, int height)
{
    return {point(widget, left, top), size(widget, width, height)};
}

} // namespace Twips
