#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <cmath>

// Places and sizes of the windows are laid down in twips (1/1440 inch) and
// turned into pixels of the widget's screen: at 96 dots per inch fifteen
// twips make one pixel.
namespace Twips {

constexpr double kPerInch = 1440.0;

inline double perPixelX(const QWidget *widget)
{
    return kPerInch / widget->logicalDpiX();
}

inline double perPixelY(const QWidget *widget)
{
    return kPerInch / widget->logicalDpiY();
}

inline int toPixels(double twips, double perPixel)
{
    return int(std::lround(twips / perPixel));
}

inline double fromPixels(int pixels, double perPixel)
{
    return pixels * perPixel;
}

inline int toPixelsX(const QWidget *widget, int twips)
{
    return toPixels(twips, perPixelX(widget));
}

inline int toPixelsY(const QWidget *widget, int twips)
{
    return toPixels(twips, perPixelY(widget));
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

// Places `widget` at `left`, `top` and sizes it to its content, as a label
// that sizes itself.
inline void place(QWidget *widget, int left, int top)
{
    widget->move(point(widget, left, top));
    widget->adjustSize();
}

// Places `widget` at `left`, `top` with the size `width` x `height`.
inline void place(QWidget *widget, int left, int top, int width, int height)
{
    widget->setGeometry(rect(widget, left, top, width, height));
}

} // namespace Twips
