#pragma once

#include <QPointF>
#include <QRectF>

#include <optional>

// What the layout of the main window reads, all in twips.
struct MainLayoutInput {
    double outerWidth = 0;        // the window's outer size: frame, caption and menu bar included
    double outerHeight = 0;
    double twipsPerPixelX = 15;
    double twipsPerPixelY = 15;
    double toolbarHeight = 420;   // tbrMain
    double paneLabelTop = 480;    // lblStatic(1)
    double paneLabelHeight = 180;
    double listLabelHeight = 180; // lblStatic(0)
    double listLeft = 60;         // lstRead, before the layout moves it
    double listHeight = 1500;
    double panel0Width = 1605;    // picStatic(0)
    double panel1Height = 2175;   // picStatic(1)
};

// Where the layout puts the controls, in twips.
struct MainLayout {
    QRectF pane;        // rtxtMain
    QPointF panel0;     // picStatic(0), size unchanged
    QPointF panel1;     // picStatic(1), size unchanged
    QPointF listLabel;  // lblStatic(0)
    QRectF list;        // lstRead
    QPointF info;       // lblInfo
};

// Lays the main window out for its outer size: the pane takes the room that
// the fixed parts leave, the panels follow its right and bottom edges, the
// source list its bottom edge and width, the statistics line the list.
// Nothing (every control stays where it is) when the pane would be less
// than 1 twip wide or high.
std::optional<MainLayout> layoutMainWindow(const MainLayoutInput &in);
