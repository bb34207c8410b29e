/*
 * Paints a gradient from a table of shades. CalculerNuances fills entries 1 to N from the two
 * colours and the law; the setters of these values call it, while those of direction and
 * visibility just ask for a repaint. Image lays the shades out in cells, and both paintEvent and
 * CouleurEn build it afresh.
 */
#include "app/widgets/degrade.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// One step of the bouncing shade counter: back down after N, back up after 1.
void Avance(int& s, int& pas, int n) {
    // With one shade the counter must stay put, or it would step down to entry 0, which holds no
    // shade.
    if (n <= 1) {
        s = 1;
        return;
    }
    // The turn is decided before the step, so s stays within 1..n and an end is not repeated: n =
    // 3 gives 1, 2, 3, 2, 1.
    if (s >= n)
        pas = -1;
    else if (s <= 1)
        pas = 1;
    s += pas;
}

int Arrondi(double v) { return static_cast<int>(std::nearbyint(v)); }

} // namespace

TDegrade::TDegrade(QWidget* parent) : QWidget(parent), FColor1(RGBCouleur(0, 0, 255)), FColor2(RGBCouleur(0, 255, 255)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (parent) setGeometry(parent->rect());
    // The setters skip unchanged values, so the table needs this first filling.
    CalculerNuances();
}

void TDegrade::SetColor1(TCouleur c) {
    if (c == FColor1) return;
    FColor1 = c;
    CalculerNuances();
}
void TDegrade::SetColor2(TCouleur c) {
    if (c == FColor2) return;
    FColor2 = c;
    CalculerNuances();
}
void TDegrade::SetNbNuances(int n) {
    n = std::clamp(n, 1, 255);
    if (n == FNbNuances) return;
    FNbNuances = n;
    CalculerNuances();
}
void TDegrade::SetSens(TSens s) {
    if (s == FSens) return;
    FSens = s;
    update();
}
void TDegrade::SetInverser(bool v) {
    if (v == FInverser) return;
    FInverser = v;
    CalculerNuances();
}
void TDegrade::SetLoi(TLoi l) {
    if (l == FLoi) return;
    FLoi = l;
    CalculerNuances();
}
void TDegrade::SetFacteurLoi(int f) {
    // At least 1 keeps the laws' divisors, exp(f) - 1 and 1 - exp(-f), away from 0.
    f = std::clamp(f, 1, 100);
    if (f == FFacteurLoi) return;
    FFacteurLoi = f;
    CalculerNuances();
}
void TDegrade::SetVisible(bool v) {
    if (v == FVisible) return;
    FVisible = v;
    update();
}

void TDegrade::CalculerNuances() {
    TCouleur a = FColor1, b = FColor2;
    if (FInverser) std::swap(a, b);
    FTable.fill(0);
    const int n = FNbNuances;
    const double f = FFacteurLoi;
    auto loi = [&](int ca, int cb, int k) {
        // One shade: the first colour (the formulas divide 0 by 0).
        if (n == 1) return ca;
        const double t = static_cast<double>(k - 1) / (n - 1);
        switch (FLoi) {
        // Both curves go from 0 at t = 0 to 1 at t = 1. With f = 3 and t = 0.5, this one has
        // covered 18 % of the way and Exponentielle 82 %.
        case TLoi::Logarithme: return Arrondi(ca + (cb - ca) * (std::exp(f * t) - 1) / (std::exp(f) - 1));
        case TLoi::Exponentielle: return Arrondi(ca + (cb - ca) * (1 - std::exp(-f * t)) / (1 - std::exp(-f)));
        case TLoi::Lineaire: break;
        }
        return Arrondi(ca + static_cast<double>((k - 1) * (cb - ca)) / (n - 1));
    };
    for (int k = 1; k <= n; ++k)
        FTable[static_cast<size_t>(k)] = RGBCouleur(loi(RougeDe(a), RougeDe(b), k), loi(VertDe(a), VertDe(b), k),
                                                    loi(BleuDe(a), BleuDe(b), k));
    update();
}

// Each index counts from its nearer edge and the smaller count decides, which makes rings of odd
// shades: n = 10 gives 1 at the border and 2 * 5 - 1 = 9 at the centre.
int TDegrade::NuanceDepuisCentre(int i, int j, int n) {
    auto f = [n](int v) { return std::max(1, v <= n / 2 ? v : n - v + 1); };
    return 2 * std::min(f(i), f(j)) - 1;
}

QImage TDegrade::Image() const {
    QImage image(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    image.fill(Qt::white);
    const int n = FNbNuances, l = width(), h = height();
    const float dx = FSens == TSens::Vertical ? static_cast<float>(l) : static_cast<float>(l) / n;
    const float dy = FSens == TSens::Horizontal ? static_cast<float>(h) : static_cast<float>(h) / n;
    QPainter p(&image);
    int debut = FSens == TSens::CoinDroit ? n : 1;
    int pasDebut = FSens == TSens::CoinDroit ? -1 : 1;
    for (int i = 1;; ++i) {
        // With h = 10 and n = 4, dy is 2.5 and rows start at 0, 3, 6 and 8. Their height, int(dy +
        // 1) = 3, leaves no gap, and a later row paints over any overlap.
        const int y = i == 1 ? 0 : static_cast<int>((i - 1) * dy) + 1;
        if (y > h) break;
        int s = FSens == TSens::DepuisCentre ? 1 : debut, pas = 1;
        for (int j = 1;; ++j) {
            const int x = j == 1 ? 0 : static_cast<int>((j - 1) * dx) + 1;
            if (x > l) break;
            const int nuance = FSens == TSens::DepuisCentre ? NuanceDepuisCentre(i, j, n) : s;
            p.fillRect(x, y, static_cast<int>(dx + 1), static_cast<int>(dy + 1),
                       VersQColor(FTable[static_cast<size_t>(std::clamp(nuance, 0, 255))]));
            Avance(s, pas, n);
        }
        // The next row starts one shade further, which slants the bands in the corner directions.
        Avance(debut, pasDebut, n);
    }
    return image;
}

TCouleur TDegrade::CouleurEn(int x, int y) const {
    const QImage i = Image();
    if (!i.rect().contains(x, y)) return 0;
    return DepuisQColor(QColor(i.pixel(x, y)));
}

void TDegrade::paintEvent(QPaintEvent*) {
    if (!FVisible) return;
    QPainter p(this);
    p.drawImage(0, 0, Image());
}
