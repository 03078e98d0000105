/*
 * Computes the main window's layout as pure arithmetic in twips, touching no widget. The pane gets
 * what the fixed parts leave, and every other position is then derived from the pane's edges.
 */
#include "shell/mainlayout.h"

#include "common/numbertext.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr double kGapPixels = 4;
constexpr double kCaptionPixels = 30;

} // namespace

std::optional<MainLayout> layoutMainWindow(const MainLayoutInput &in)
{
    const auto gapX = std::int16_t(roundHalfEven(in.twipsPerPixelX * kGapPixels));
    const auto gapY = std::int16_t(roundHalfEven(in.twipsPerPixelY * kGapPixels));
    const auto capY = std::int16_t(roundHalfEven(in.twipsPerPixelY * kCaptionPixels));

    // Three gaps: one left of the pane, two between pane and panel 0. At 15 twips per pixel a gap
    // is 60, so an outer width of 9000 leaves 9000 - 180 - 1605 = 7215.
    const std::int32_t width = roundHalfEven(in.outerWidth - 3 * gapX - in.panel0Width);
    const std::int32_t height = roundHalfEven(in.outerHeight - capY - 6 * gapY - in.panel1Height
                                              - in.paneLabelHeight - in.toolbarHeight);
    if (width < 1 || height < 1)
        return std::nullopt;

    MainLayout out;
    out.pane = QRectF(gapX, in.paneLabelTop + in.paneLabelHeight, width, height);

    out.panel0 = QPointF(out.pane.left() + out.pane.width() + 2 * gapX, out.pane.top());
    out.panel1 = QPointF(out.panel0.x(), out.pane.top() + out.pane.height() + gapY);
    // Uses the list's old left edge; the list itself moves to the pane's.
    out.listLabel = QPointF(in.listLeft, out.pane.top() + out.pane.height() + 2 * gapY);
    out.list = QRectF(out.pane.left(), out.listLabel.y() + in.listLabelHeight, out.pane.width(), in.listHeight);
    out.info = QPointF(out.list.left() + gapX, out.list.top() + out.list.height() + 2 * gapY);
    return out;
}
