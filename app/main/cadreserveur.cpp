/*
 * Asks the X server, through xcb, where a window and its outermost enclosing frame stand, both as
 * rectangles relative to the root window. There is no result on another platform, for a window not
 * shown, or when a query fails. Each reply is allocated by xcb and released with free once its
 * values are copied.
 */
#include "app/main/cadreserveur.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <cstdlib>

#include <xcb/xcb.h>

std::optional<TCadreServeur> CadreServeur(const QWidget& fenetre) {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c || !fenetre.windowHandle() || !fenetre.isVisible()) return std::nullopt;
    const auto propre = static_cast<xcb_window_t>(fenetre.winId());
    // The outermost window under the root holding it: the window manager's frame.
    xcb_window_t w = propre, racine = XCB_WINDOW_NONE;
    // With a client inside one frame, the first pass moves w to the frame and the second finds the
    // root as parent and stops. A window directly under the root leaves w unchanged, hence
    // Encadree false.
    for (int i = 0; i < 16; ++i) {
        xcb_query_tree_reply_t* arbre = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
        if (!arbre) return std::nullopt;
        const xcb_window_t parent = arbre->parent;
        racine = arbre->root;
        std::free(arbre);
        if (parent == racine || parent == XCB_WINDOW_NONE) break;
        w = parent;
    }
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
    if (!g) return std::nullopt;
    TCadreServeur r;
    const int bord = g->border_width;
    // The server's width excludes the border: 800 with a border of 2 gives 804.
    r.Cadre = QRect(g->x, g->y, g->width + 2 * bord, g->height + 2 * bord);
    std::free(g);
    r.Encadree = w != propre;
    g = xcb_get_geometry_reply(c, xcb_get_geometry(c, propre), nullptr);
    if (!g) return std::nullopt;
    const QSize taille(g->width, g->height);
    std::free(g);
    // The geometry gives a position relative to the direct parent, so the window's own origin is
    // translated to the root.
    xcb_translate_coordinates_reply_t* t =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, propre, racine, 0, 0), nullptr);
    if (!t) return std::nullopt;
    r.Fenetre = QRect(QPoint(t->dst_x, t->dst_y), taille);
    std::free(t);
    return r;
}
