#pragma once

#include <QRect>

#include <optional>

class QWidget;

// A top-level window as the display server holds it now, ahead of Qt's copy, which can lag behind
// the window manager or miss its frame altogether.
struct TCadreServeur {
    // The frame the window manager made around the window; the window itself when it has none.
    QRect Cadre;
    // The window itself on the screen.
    QRect Fenetre;
    // The window manager has put the window in a frame.
    bool Encadree = false;
};

// Nothing off X11, or while the window has no native window or is not shown.
std::optional<TCadreServeur> CadreServeur(const QWidget& fenetre);
