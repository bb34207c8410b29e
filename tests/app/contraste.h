// Contrast of rendered text, measured on the pixels: the usual accessibility ratio between the
// text's colour and the colour behind it.
#pragma once

#include <QImage>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <map>

inline double Luminance(QRgb c) {
    auto canal = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * canal(qRed(c)) + 0.7152 * canal(qGreen(c)) + 0.0722 * canal(qBlue(c));
}

inline double Rapport(QRgb a, QRgb b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of the text drawn in that part of the picture: the background is its most frequent
// colour, the text the pixel that differs most from it (a glyph's stem reaches the text colour).
inline double ContrasteTexte(const QImage& image, const QRect& zone, QRgb* texte = nullptr) {
    std::map<QRgb, int> compte;
    const QRect r = zone & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) ++compte[image.pixel(x, y) | 0xFF000000u];
    if (compte.empty()) return 0;
    QRgb fond = compte.begin()->first;
    for (const auto& [c, n] : compte)
        if (n > compte[fond]) fond = c;
    double meilleur = 1;
    for (const auto& [c, n] : compte)
        if (Rapport(c, fond) > meilleur) {
            meilleur = Rapport(c, fond);
            if (texte) *texte = c;
        }
    return meilleur;
}
