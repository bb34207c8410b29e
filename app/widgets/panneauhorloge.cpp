/*
 * Shows a number of seconds on six digit widgets and places them, with four dots, inside a black
 * panel. Affiche changes only the digits' values, while Dispose changes only sizes and positions
 * and runs again at each resize.
 */
#include "app/widgets/panneauhorloge.h"

#include "app/widgets/afficheurdigital.h"
#include "app/widgets/couleurs.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr TCouleur kAllume = 0xFF8000;
constexpr TCouleur kEteint = 0x2A1500;
constexpr TCouleur kPoint = 0xFF9C3C;

// Nearest whole number, a half to the even one.
int Pres(double x) { return static_cast<int>(std::nearbyint(x)); }

class TPoint : public QWidget {
public:
    // Lets mouse events on a dot reach the panel beneath.
    explicit TPoint(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(VersQColor(kPoint));
        p.drawEllipse(rect());
    }
};

} // namespace

TPanneauHorloge::TPanneauHorloge(QWidget* parent) : QWidget(parent) {
    // Without this the black Window colour set below would not be painted.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    for (size_t i = 0; i < Digits.size(); ++i) {
        auto* d = new TDigit7Segment(this);
        d->setObjectName(QString("Digit7Segment%1").arg(i + 1));
        d->SetCouleurAutomatique(false);
        d->SetCouleurFond(RGBCouleur(0, 0, 0));
        d->SetCouleurDigit(kAllume);
        d->SetCouleurDigitEteint(kEteint);
        Digits[i] = d;
    }
    for (size_t i = 0; i < Points.size(); ++i) {
        Points[i] = new TPoint(this);
        Points[i]->setObjectName(QString("Shape%1").arg(i + 1));
    }
    Affiche(0);
}

void TPanneauHorloge::Affiche(uint64_t s) {
    // For s = 445506, h = 123, m = 45 and c = 6, so the digits read 2 3 4 5 0 6: the hundreds of
    // hours are dropped by the % 10.
    const uint64_t h = s / 3600, r = s % 3600, m = r / 60, c = r % 60;
    const uint64_t v[6] = {(h / 10) % 10, h % 10, m / 10, m % 10, c / 10, c % 10};
    for (size_t i = 0; i < 6; ++i) Digits[i]->SetValeur(static_cast<int>(v[i]));
}

std::array<int, 6> TPanneauHorloge::Chiffres() const {
    std::array<int, 6> r{};
    for (size_t i = 0; i < r.size(); ++i) r[i] = Digits[i]->Valeur();
    return r;
}

void TPanneauHorloge::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    Dispose();
}

void TPanneauHorloge::Dispose() {
    const int W = width(), H = height();
    const int largeur = Pres(W / 7.0), hauteur = Pres(H / 1.2);
    // True when a digit of full height still fits in a seventh of the width; otherwise the width
    // sets the size. The digit's other dimension is read back below, after this sizing.
    const bool parHauteur = largeur >= TDigit7Segment::DonneRapportLargeurHauteur() * hauteur;
    for (TDigit7Segment* d : Digits) {
        if (parHauteur)
            d->SetHauteur(hauteur);
        else
            d->SetLargeur(largeur);
    }
    const int h = Digits[0]->height(), w = Digits[0]->width();
    const int haut = (H - h) / 2;
    // The four gaps are the two sides and the two spaces between pairs. With W = 700 and w = 100,
    // b is 25 and the digits start at 25, 125, 250, 350, 475 and 575.
    const double b = (W - 6.0 * w) / 4;
    const int x[6] = {Pres(b), Pres(b) + w, 2 * w + Pres(2 * b), 2 * w + Pres(2 * b) + w, 4 * w + Pres(3 * b),
                      4 * w + Pres(3 * b) + w};
    for (size_t i = 0; i < 6; ++i) Digits[i]->move(x[i], haut);
    const int cote = Pres(std::min(h / 10.0, w / 5.0));
    // Two dots leave three equal vertical gaps: for h = 160 and cote = 16, g is 42.67, so the dots
    // start 43 and 101 below the digits' top.
    const double g = (h - 2.0 * cote) / 3;
    const int gauche = x[1] + w + Pres((b - cote) / 2), droite = x[3] + w + Pres((b - cote) / 2);
    const int yHaut = haut + Pres(g), yBas = haut + Pres(2 * g) + cote;
    Points[0]->setGeometry(gauche, yHaut, cote, cote);
    Points[2]->setGeometry(gauche, yBas, cote, cote);
    Points[1]->setGeometry(droite, yHaut, cote, cote);
    Points[3]->setGeometry(droite, yBas, cote, cote);
}
