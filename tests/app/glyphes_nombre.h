// The glyphs of a rendered number, read from its pixels: columns of ink separated by blank columns,
// each with its extent, so a test can tell where the minus sign was drawn.
#pragma once

#include <QImage>
#include <QRect>

#include <functional>
#include <vector>

struct TGlyphe {
    int gauche = 0, droite = 0, haut = 0, bas = 0;
    int Largeur() const { return droite - gauche + 1; }
    int Hauteur() const { return bas - haut + 1; }
    // A minus: a bar at least twice as wide as it is high.
    bool EstMoins() const { return Largeur() >= 2 && 2 * Hauteur() <= Largeur(); }
};

inline std::vector<TGlyphe> Glyphes(const QImage& image, QRect zone, const std::function<bool(QRgb)>& encre) {
    zone = zone.intersected(image.rect());
    std::vector<TGlyphe> r;
    bool dedans = false;
    for (int x = zone.left(); x <= zone.right() + 1; ++x) {
        int haut = -1, bas = -1;
        if (x <= zone.right())
            for (int y = zone.top(); y <= zone.bottom(); ++y)
                if (encre(image.pixel(x, y))) {
                    if (haut < 0) haut = y;
                    bas = y;
                }
        if (haut >= 0) {
            if (!dedans) r.push_back({x, x, haut, bas});
            TGlyphe& g = r.back();
            g.droite = x;
            g.haut = std::min(g.haut, haut);
            g.bas = std::max(g.bas, bas);
        }
        dedans = haut >= 0;
    }
    return r;
}

// Every minus stands just before a glyph (its digits) and apart from the glyph on its left; at
// least one minus is seen. A minus drawn after its digits ("3.355-") fails.
inline bool MoinsDevantChiffres(const std::vector<TGlyphe>& g, int ecart = 3) {
    int moins = 0;
    for (size_t i = 0; i < g.size(); ++i) {
        if (!g[i].EstMoins()) continue;
        ++moins;
        if (i + 1 == g.size() || g[i + 1].gauche - g[i].droite > ecart) return false;
        if (i > 0 && g[i].gauche - g[i - 1].droite <= ecart) return false;
    }
    return moins > 0;
}
