/*
 * Formats a number into six characters and shows them on seven-segment digits, with a decimal
 * point, an exponent sign and an information text. A new value or precision goes through
 * FormateAfficheur, whose pattern fills the digits; the layout is recomputed only when the decimal
 * count or the exponent cell changes. Calcule derives all positions from the height alone, and
 * redimensionne applies them and announces the new size. An outer widget uses that signal to keep
 * the display centred and fits it to its own area when resized.
 */
#include "app/widgets/afficheurdigital.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Under the default rounding mode, halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int Arrondi(double v) {
    return static_cast<int>(std::nearbyint(v));
}
int Tronque(double v) {
    return static_cast<int>(std::trunc(v));
}

// One bit per segment, in the order IndexSegment gives, so that Allume can shift by that index.
constexpr uint8_t A = 1, B = 2, C = 4, D = 8, E = 16, F = 32, G = 64;

// A panel filled with its colour (kept in its palette's window colour too).
class TPanneauUni : public QWidget {
public:
    using QWidget::QWidget;
    void SetCouleur(const QColor& c) {
        // The palette is tested apart from FCouleur: that field starts black, so a first call with
        // black would otherwise return before the palette had been set.
        if (palette().color(QPalette::Window) != c) {
            QPalette p = palette();
            p.setColor(QPalette::Window, c);
            setPalette(p);
        }
        if (c == FCouleur) return;
        FCouleur = c;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), FCouleur); }

private:
    QColor FCouleur = Qt::black;
};

// The information text in the lit colour on the display's background, enabled or not.
class TEtiquetteInfo : public QLabel {
public:
    using QLabel::QLabel;
    void SetCouleurs(const QColor& fond, const QColor& texte) {
        // As in the panel above, the palette is brought up to date before the early return on
        // unchanged drawing colours.
        if (palette().color(QPalette::WindowText) != texte) {
            QPalette p = palette();
            p.setColor(QPalette::WindowText, texte);
            setPalette(p);
        }
        if (fond == FFond && texte == FTexte) return;
        FFond = fond;
        FTexte = texte;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), FFond);
        p.setPen(FTexte);
        p.setFont(font());
        p.drawText(contentsRect(), static_cast<int>(alignment()), text());
    }

private:
    QColor FFond = Qt::black, FTexte = Qt::green;
};

int IndexSegment(char s) {
    return s >= 'A' && s <= 'G' ? s - 'A' : -1;
}

// The general format with 5 significant digits: fixed from 1e-4 to below 1e5, else one digit, the
// fraction, "E" and the exponent (no "+", no leading zeros); no trailing zeros.
std::string TexteGeneral5(double v) {
    if (v == 0) return "0";
    char tampon[64];
    std::snprintf(tampon, sizeof tampon, "%.4E", v);
    const std::string s = tampon;
    const bool negatif = s[0] == '-';
    const size_t debut = negatif ? 1 : 0;
    std::string chiffres;
    for (size_t i = debut; i < s.size() && s[i] != 'E'; ++i)
        if (s[i] != '.') chiffres += s[i];
    // atoi reads the sign and drops leading zeros, so "+03" becomes 3.
    const int e = std::atoi(s.c_str() + s.find('E') + 1);
    auto sansZeros = [](std::string f) {
        while (!f.empty() && f.back() == '0')
            f.pop_back();
        return f;
    };
    std::string r = negatif ? "-" : "";
    if (e >= -4 && e <= 4) {
        std::string entier, fraction;
        if (e >= 0) {
            entier = chiffres.substr(0, static_cast<size_t>(e) + 1);
            fraction = chiffres.substr(static_cast<size_t>(e) + 1);
        } else {
            entier = "0";
            // Puts back the zeros after the point: 0.00012 has exponent -4, so three zeros precede
            // the digits and the result is "0.00012".
            fraction = std::string(static_cast<size_t>(-e - 1), '0') + chiffres;
        }
        fraction = sansZeros(fraction);
        r += entier + (fraction.empty() ? "" : "." + fraction);
    } else {
        const std::string fraction = sansZeros(chiffres.substr(1));
        // 1234567 ends here as "1.2346E6".
        r += chiffres.substr(0, 1) + (fraction.empty() ? "" : "." + fraction) + "E" + std::to_string(e);
    }
    return r;
}

// An exponential ramp from 0 at t = 0 to 1 at t = 1. A small p keeps it low for longer (p = 0.01,
// t = 0.5 gives about 0.09), and a large p makes it nearly straight. The lower clamp on p avoids a
// division by zero.
double CourbeOmbre(double p, double t) {
    const double q = std::clamp(p, 1e-6, 1e6);
    t = std::clamp(t, 0.0, 1.0);
    return q * std::pow((q + 1) / q, t) - q;
}

} // namespace

// Takes either a digit's value or its character. B and D light the shapes of "b" and "d", which
// keeps them distinct from 8 and 0. Other codes, the space included, light nothing.
uint8_t SegmentsAllumes(int valeur) {
    switch (valeur) {
    case 0:
    case '0':
        return A | B | C | D | E | F;
    case 1:
    case '1':
        return B | C;
    case 2:
    case '2':
        return A | B | D | E | G;
    case 3:
    case '3':
        return A | B | C | D | G;
    case 4:
    case '4':
        return B | C | F | G;
    case 5:
    case '5':
        return A | C | D | F | G;
    case 6:
    case '6':
        return A | C | D | E | F | G;
    case 7:
    case '7':
        return A | B | C;
    case 8:
    case '8':
        return A | B | C | D | E | F | G;
    case 9:
    case '9':
        return A | B | C | D | F | G;
    case '-':
        return G;
    case 'A':
        return A | B | C | E | F | G;
    case 'B':
        return C | D | E | F | G;
    case 'C':
        return A | D | E | F;
    case 'D':
        return B | C | D | E | G;
    case 'E':
        return A | D | E | F | G;
    case 'F':
        return A | E | F | G;
    default:
        return 0;
    }
}

// Finds the power of ten to round to, with the change of decade near 3: 20 gives 1, 50 gives 2,
// 0.05 gives -1 and 0.02 gives -2. The loop limits hold the result from -7 to 6, so a precision of
// 0 or NaN gives -7 and an infinite one gives 6.
int BitTruncPrecision(double precision) {
    double x = std::fabs(precision);
    if (std::isnan(x)) x = 0;
    int n = 0;
    if (x >= 1) {
        while (x > 1 && n < 6) {
            x /= 10;
            ++n;
        }
        // The last division went one decade too far for a small leading digit: 20 has become 0.2
        // with n = 2, so n returns to 1.
        if (x < 1.0 / 3) --n;
    } else {
        do {
            x *= 10;
            --n;
        } while (x < 1 && n > -7);
        if (x > 3) ++n;
    }
    return n;
}

// Builds the six cells and the "integer/fraction/exponent" pattern. With precision 0.1, 12.345 is
// rounded to 12.3, the pattern is "  +12/3/" and the cells hold three blanks, then 1, 2, 3. A
// value that is not finite is shown as 0.
TMotifAfficheur FormateAfficheur(double valeur, double precision) {
    TMotifAfficheur r;
    const int bitTrunc = BitTruncPrecision(precision);
    double v = std::isfinite(valeur) ? valeur : 0;
    const double echelle = std::pow(10.0, -bitTrunc);
    if (!(v * echelle >= 4e7)) {
        const double s = v * echelle;
        // Scales, rounds to a whole number and scales back; larger magnitudes are left as they
        // are.
        if (std::fabs(s) < 1e20) v = std::nearbyint(s) / echelle;
    }
    const std::string texte = TexteGeneral5(v);
    const size_t posE = texte.find('E');
    const std::string mantisse = texte.substr(0, posE);
    std::string exposant = posE == std::string::npos ? std::string() : texte.substr(posE + 1);
    const size_t point = mantisse.find_first_of(".,");
    std::string entier = mantisse.substr(0, point);
    std::string fraction = point == std::string::npos ? std::string() : mantisse.substr(point + 1);
    // The sign takes a cell even when positive, so a number keeps its place when it changes sign;
    // the "+" becomes a blank cell below.
    if (entier.find('-') == std::string::npos) entier = "+" + entier;
    const bool avecExposant = posE != std::string::npos;
    if (avecExposant) {
        if (exposant.find('-') == std::string::npos) exposant = "+" + exposant;
        // Brings the exponent to a sign and two digits, "6" becoming "+06". Longer ones do not fit
        // their cells and show as dashes.
        if (exposant.size() == 2)
            exposant.insert(1, "0");
        else if (exposant.size() > 3)
            exposant = "+--";
        exposant = "E" + exposant;
        // Ensures at least one decimal. Sign, digit, one decimal, "E" and two exponent digits then
        // fill exactly six cells, with "E" in the fourth.
        fraction += "0";
    } else if (bitTrunc < 0) {
        // Pads to the precision: 2 with a precision of 0.01 gives "2.00".
        while (static_cast<int>(fraction.size()) < -bitTrunc)
            fraction += "0";
    }
    // The exponent's sign is not counted, because PanelMoins shows it instead of a cell.
    auto compte = [&] {
        return static_cast<int>(entier.size() + fraction.size() + exposant.size()) - (avecExposant ? 1 : 0);
    };
    // Only decimals are dropped to fit: 12345.6 at precision 0.1 becomes "+12346" with one padded
    // decimal, seven cells, so that decimal goes.
    if (const int n = compte(); n > 6)
        fraction.resize(fraction.size() - std::min(fraction.size(), static_cast<size_t>(n - 6)));
    r.Motif = std::string(static_cast<size_t>(std::max(0, 6 - compte())), ' ') + entier + "/" + fraction +
              "/" + exposant;
    r.NbreDecimal = static_cast<int>(fraction.size());
    std::string motif = r.Motif;
    if (avecExposant) {
        const size_t e = motif.find('E');
        // The sign is saved, then removed from the copy that fills the cells. For 1234567 at
        // precision 1 they hold a blank, 1, 2, E, 0, 6.
        r.SignePuissanceNegatif = motif[e + 1] == '-';
        motif.erase(e + 1, 1);
        // The three exponent cells count as decimals here, so that Calcule still finds the point's
        // place from the right: 4 puts it after the second cell.
        r.NbreDecimal += 3;
        r.DigitExposant = 4;
    }
    size_t k = 0;
    for (char c : motif) {
        if (c == '/') continue;
        if (k < 6) r.Caracteres[k++] = (c == '+') ? ' ' : c;
    }
    return r;
}

// ---------------------------------------------------------------------------------------------

TDigit7Segment::TDigit7Segment(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    DeriveCouleurs();
    setGeometry(10, 10, 70, 100);
    CalculerGeometrie(false);
    FDigits = SegmentsAllumes(0);
}

// In automatic mode a lit colour of luminosity 110 or more gets a black background, a darker one a
// grey background, and the unlit colour is a weakened form of the lit one. In manual mode nothing
// changes.
void TDigit7Segment::DeriveCouleurs() {
    if (!FCouleurAutomatique) return;
    FCouleurFond = LuminositeCouleur(FCouleurDigit) >= 110 ? RGBCouleur(0, 0, 0) : RGBCouleur(192, 192, 192);
    FCouleurDigitEteint = FCouleurDigit;
    if (FCouleurFond == RGBCouleur(192, 192, 192))
        AttenuerCouleur(FCouleurDigitEteint, 9);
    else
        AssombrirCouleur(FCouleurDigitEteint, 20);
}

void TDigit7Segment::SetCouleurFond(TCouleur c) {
    // Automatic mode ignores the call, because DeriveCouleurs sets this colour then.
    if (FCouleurAutomatique || c == FCouleurFond) return;
    FCouleurFond = c;
    update();
}

void TDigit7Segment::SetCouleurDigit(TCouleur c) {
    if (c == FCouleurDigit) return;
    FCouleurDigit = c;
    DeriveCouleurs();
    update();
}

void TDigit7Segment::SetCouleurDigitEteint(TCouleur c) {
    if (FCouleurAutomatique || c == FCouleurDigitEteint) return;
    FCouleurDigitEteint = c;
    update();
}

void TDigit7Segment::SetCouleurAutomatique(bool v) {
    FCouleurAutomatique = v;
    DeriveCouleurs();
    update();
}

void TDigit7Segment::SetValeur(int v) {
    if (v == FValeur) return;
    FValeur = v;
    const uint8_t d = SegmentsAllumes(v);
    // 0 and '0' differ as values but light the same segments, so no repaint is needed.
    if (d != FDigits) {
        FDigits = d;
        update();
    }
}

void TDigit7Segment::SetEffetOmbre(bool v) {
    if (v != FEffetOmbre) {
        FEffetOmbre = v;
        update();
    }
}
void TDigit7Segment::SetDeltaOmbreFonce(int v) {
    FDeltaOmbreFonce = std::clamp(v, 0, 255);
    update();
}
void TDigit7Segment::SetDeltaOmbreClair(int v) {
    FDeltaOmbreClair = std::clamp(v, 0, 255);
    update();
}
void TDigit7Segment::SetHauteurOmbre(int v) {
    FHauteurOmbre = std::clamp(v, 0, 255);
    update();
}

void TDigit7Segment::SetHauteur(int h) {
    h = std::max(h, 1);
    // Digits keep a 69:118 ratio, and the geometry below is derived from the side that was given.
    resize(Tronque(h * 69.0 / 118), h);
    CalculerGeometrie(true);
    update();
}

void TDigit7Segment::SetLargeur(int w) {
    w = std::max(w, 1);
    resize(w, Tronque(w * 118.0 / 69));
    CalculerGeometrie(false);
    update();
}

// Splits the digit into margin, thickness, gap and segment length. For a width of 70, u is about
// 35.5, which gives margin 5, thickness 10, gap 2 and, with a height of 119, length (119 - 10 - 30
// - 8) / 2 = 35. The length is held at 0 or more for tiny digits.
void TDigit7Segment::CalculerGeometrie(bool depuisHauteur) {
    const double u = depuisHauteur ? height() / (118.0 / 35) : width() / (69.0 / 35);
    FEpaisseur = Tronque(u * 2 / 7);
    FBord = Tronque(u / 7);
    FEspace = Tronque(u * 2 / 35);
    if (depuisHauteur)
        FLongueur = width() - 2 * FBord - 2 * FEspace - 2 * FEpaisseur;
    else
        FLongueur = (Tronque(width() * 118.0 / 69) - 2 * FBord - 3 * FEpaisseur - 4 * FEspace) / 2;
    FLongueur = std::max(FLongueur, 0);
}

bool TDigit7Segment::Allume(char segment) const {
    const int i = IndexSegment(segment);
    return i >= 0 && (FDigits >> i) & 1;
}

// Gives the top left corner of a segment before its ends are bevelled. With margin 5, thickness
// 10, gap 2 and length 35, A starts at (17, 5), B at (54, 17), G at (17, 54) and D at (17, 103).
// Unlisted letters give G's corner.
QPoint TDigit7Segment::OrigineSegment(char s) const {
    const int b = FBord, t = FEpaisseur, e = FEspace, l = FLongueur;
    switch (s) {
    case 'A':
        return {b + t + e, b};
    case 'B':
        return {b + t + 2 * e + l, b + t + e};
    case 'C':
        return {b + t + 2 * e + l, b + 2 * t + 3 * e + l};
    case 'D':
        return {b + t + e, b + 2 * t + 4 * e + 2 * l};
    case 'E':
        return {b, b + 2 * t + 3 * e + l};
    case 'F':
        return {b, b + t + e};
    default:
        return {b + t + e, b + t + 2 * e + l};
    }
}

QPoint TDigit7Segment::CentreSegment(char s) const {
    const QPoint o = OrigineSegment(s);
    // Selects the longest line of the segment, the fifth for a thickness of 10; the floor keeps
    // the index at 0 for very thin segments.
    const int rang = std::max(FEpaisseur / 2, 1) - 1;
    const bool horizontal = s == 'A' || s == 'D' || s == 'G';
    return horizontal ? QPoint(o.x() + FLongueur / 2, o.y() + rang)
                      : QPoint(o.x() + rang, o.y() + FLongueur / 2);
}

void TDigit7Segment::DessinerSegment(QPainter& p, char s, bool allume) const {
    const QPoint o = OrigineSegment(s);
    const bool horizontal = s == 'A' || s == 'D' || s == 'G';
    const int t = FEpaisseur, h = t / 2, l = FLongueur;
    const TCouleur base = allume ? FCouleurDigit : FCouleurDigitEteint;
    // The added 0.01 keeps the curve's parameter above zero when the shadow height is 0.
    const double pOmbre = FHauteurOmbre / 255.0 + 0.01;
    int c = -1;
    for (int i = 1; i <= t; ++i) {
        // c lengthens each one-pixel line at both ends up to the middle, then shortens it, which
        // makes the pointed ends. For a thickness of 10 it runs 0, 1, 2, 3, 4, 3, 2, 1, 0, -1.
        c += (i <= h) ? 1 : -1;
        TCouleur couleur = base;
        if (allume && FEffetOmbre) {
            if (i <= h) {
                // Lightening is full on the first line and fades to none at the middle; h = 1
                // would divide by zero.
                const double tt = h == 1 ? 0 : static_cast<double>(h - i) / (h - 1);
                couleur = CouleurPlusClaire(base, Arrondi(FDeltaOmbreClair * CourbeOmbre(pOmbre, tt)));
            } else {
                // Darkening starts at none just past the middle and grows towards the last line.
                const double tt = h == 0 ? 0 : static_cast<double>(i - h - 1) / h;
                couleur = CouleurPlusFoncee(base, Arrondi(FDeltaOmbreFonce * CourbeOmbre(pOmbre, tt)));
            }
        }
        const int longueur = l + 2 * c;
        if (longueur <= 0) continue;
        if (horizontal)
            p.fillRect(o.x() - c, o.y() + i - 1, longueur, 1, VersQColor(couleur));
        else
            p.fillRect(o.x() + i - 1, o.y() - c, 1, longueur, VersQColor(couleur));
    }
}

void TDigit7Segment::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), VersQColor(FCouleurFond));
    // Recomputed from the current width, so a resize made without the setters is drawn correctly
    // too.
    CalculerGeometrie(false);
    for (char s = 'A'; s <= 'G'; ++s)
        DessinerSegment(p, s, Allume(s));
}

// ---------------------------------------------------------------------------------------------

struct TAfficheurDigital::TGeometrie {
    // Hd and Ld size an ordinary digit, He and Le the smaller "E" of the exponent, and Haut is the
    // digits' top. Positions are relative to PanelFond.
    int HauteurInfo = 0, Hd = 0, Ld = 0, He = 0, Le = 0, Haut = 0;
    std::array<int, 6> Gauche{};
    QRect Point, Moins;
    int Largeur = 0;
};

TAfficheurDigital::TAfficheurDigital(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(Bordure);
    PanelFond = new TPanneauUni(this);
    PanelInfo = new TEtiquetteInfo(PanelFond);
    PanelInfo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont f("Arial", 10);
    f.setBold(true);
    PanelInfo->setFont(f);
    for (size_t i = 0; i < 6; ++i) {
        TableauAfficheur[i] = new TDigit7Segment(PanelFond);
        TableauAfficheur[i]->SetValeur('-');
        // Mouse events pass through the digits and panels, so the display itself receives them and
        // emits its click signals.
        TableauAfficheur[i]->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    PanelPoint = new TPanneauUni(PanelFond);
    PanelMoins = new TPanneauUni(PanelFond);
    for (QWidget* w : {static_cast<QWidget*>(PanelInfo), PanelPoint, PanelMoins})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    PanelFond->setAttribute(Qt::WA_TransparentForMouseEvents);
    FMotif.Caracteres = {'-', '-', '-', '-', '-', '-'};
    // The colours derived by the first digit become the stored manual ones, which
    // SetCouleurAutomatique gives back when automatic mode ends.
    FCouleurFond = TableauAfficheur[0]->CouleurFond();
    FCouleurDigitEteint = TableauAfficheur[0]->CouleurDigitEteint();
    move(10, 10);
    // Must follow the creation of all digits and panels, since the layout moves each of them.
    SetHauteur(65);
    RecolorePanneaux();
}

TCouleur TAfficheurDigital::CouleurFond() const {
    return TableauAfficheur[0]->CouleurFond();
}
TCouleur TAfficheurDigital::CouleurDigit() const {
    return TableauAfficheur[0]->CouleurDigit();
}
TCouleur TAfficheurDigital::CouleurDigitEteint() const {
    return TableauAfficheur[0]->CouleurDigitEteint();
}

void TAfficheurDigital::SetCouleurFond(TCouleur c) {
    // Stored even when the digits ignore it in automatic mode, so that it applies once that mode
    // is turned off.
    FCouleurFond = c;
    for (TDigit7Segment* d : TableauAfficheur)
        d->SetCouleurFond(c);
    RecolorePanneaux();
}

void TAfficheurDigital::SetCouleurDigit(TCouleur c) {
    for (TDigit7Segment* d : TableauAfficheur)
        d->SetCouleurDigit(c);
    RecolorePanneaux();
}

void TAfficheurDigital::SetCouleurDigitEteint(TCouleur c) {
    // An unlit colour equal to the lit one is refused, as the digits could no longer be read.
    if (c == CouleurDigit()) return;
    FCouleurDigitEteint = c;
    for (TDigit7Segment* d : TableauAfficheur)
        d->SetCouleurDigitEteint(c);
    RecolorePanneaux();
}

void TAfficheurDigital::SetCouleurAutomatique(bool v) {
    FCouleurAutomatique = v;
    for (TDigit7Segment* d : TableauAfficheur) {
        // The digit leaves automatic mode first; its colour setters would ignore the two calls
        // below otherwise.
        d->SetCouleurAutomatique(v);
        if (!v) {
            d->SetCouleurDigitEteint(FCouleurDigitEteint);
            d->SetCouleurFond(FCouleurFond);
        }
    }
    RecolorePanneaux();
}

void TAfficheurDigital::RecolorePanneaux() {
    const QColor fond = VersQColor(CouleurFond()), digit = VersQColor(CouleurDigit());
    static_cast<TPanneauUni*>(PanelFond)->SetCouleur(fond);
    static_cast<TPanneauUni*>(PanelPoint)->SetCouleur(digit);
    PanelMoins->setVisible(true);
    // Without a negative exponent the bar takes the unlit colour, like any segment that is off.
    static_cast<TPanneauUni*>(PanelMoins)
        ->SetCouleur(FMotif.SignePuissanceNegatif ? digit : VersQColor(CouleurDigitEteint()));
    static_cast<TEtiquetteInfo*>(PanelInfo)->SetCouleurs(fond, digit);
    if (palette().color(QPalette::Window) != fond) {
        QPalette p = palette();
        p.setColor(QPalette::Window, fond);
        setPalette(p);
        update();
    }
}

void TAfficheurDigital::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), VersQColor(CouleurFond()));
    drawFrame(&p);
}

void TAfficheurDigital::SetValeur(double v) {
    // The flag lets the first value through even if it equals the field's initial one, so the
    // starting dashes are replaced.
    if (FValeurDonnee && v == FValeur) return;
    FValeur = v;
    FValeurDonnee = true;
    Affiche();
}

void TAfficheurDigital::SetPrecision(double p) {
    if (p == FPrecision) return;
    FPrecision = p;
    // Before a first value, the dashes stay.
    if (FValeurDonnee) Affiche();
}

void TAfficheurDigital::SetEspacePoint(bool v) {
    FEspacePoint = v;
    redimensionne();
}

void TAfficheurDigital::Affiche() {
    const TMotifAfficheur m = FormateAfficheur(FValeur, FPrecision);
    // Compared before FMotif is overwritten; these two fields are the only ones of the pattern
    // that Calcule reads.
    const bool relayout = m.NbreDecimal != FMotif.NbreDecimal || m.DigitExposant != FMotif.DigitExposant;
    FMotif = m;
    for (size_t i = 0; i < 6; ++i)
        TableauAfficheur[i]->SetValeur(m.Caracteres[i] == ' ' ? ' ' : m.Caracteres[i]);
    RecolorePanneaux();
    if (relayout) redimensionne();
}

std::string TAfficheurDigital::Caracteres() const {
    return FMotif.Texte();
}

std::string TAfficheurDigital::Texte() const {
    const std::string t = PanelInfo->text().toStdString();
    // Removes the two leading spaces that SetTexte adds as a left margin.
    return t.size() >= 2 ? t.substr(2) : std::string();
}

void TAfficheurDigital::SetTexte(const std::string& t) {
    PanelInfo->setText(QString::fromStdString("  " + t));
    // A longer text may need a smaller font, which redimensionne chooses.
    if (FTailleTexteAutomatique) redimensionne();
}

void TAfficheurDigital::SetTailleTexteAutomatique(bool v) {
    FTailleTexteAutomatique = v;
    redimensionne();
}

int TAfficheurDigital::TailleTexte() const {
    return std::abs(PanelInfo->font().pointSize());
}

void TAfficheurDigital::SetTailleTexte(int taille) {
    if (FTailleTexteAutomatique) return;
    QFont f = PanelInfo->font();
    f.setPointSize(std::max(1, std::abs(taille)));
    PanelInfo->setFont(f);
    // With a manual font size the information band is twice the font's height, where automatic
    // mode takes a quarter of the inner height.
    FHauteurInfo = Arrondi(2.0 * QFontMetrics(f).height());
    redimensionne();
}

// Computes the whole layout for a height without touching a widget, so that LargeurPourHauteur can
// try heights freely.
TAfficheurDigital::TGeometrie TAfficheurDigital::Calcule(int H) const {
    TGeometrie g;
    const int b = Bordure, hFond = std::max(H - 2 * b, 1);
    g.HauteurInfo = FTailleTexteAutomatique ? Tronque(hFond * 0.25) : FHauteurInfo;
    g.Hd = std::max(Tronque((H - g.HauteurInfo - 2 * b) * 0.9), 1);
    g.Ld = Tronque(g.Hd * 69.0 / 118);
    g.He = std::max(Tronque(0.6 * g.Hd), 1);
    g.Le = Tronque(g.He * 69.0 / 118);
    const int a = Tronque(0.2 * g.Hd), m = Tronque(0.12 * g.Hd);
    g.Haut = g.HauteurInfo + (hFond - g.Hd - g.HauteurInfo) / 2;
    const int nd = FMotif.NbreDecimal, ex = FMotif.DigitExposant;
    // Cells after the decimal point move right by a to leave it room: with two decimals, cells 5
    // and 6. With no decimals, FEspacePoint moves all six.
    auto avecPoint = [&](int i) { return i > 6 - nd || (nd == 0 && FEspacePoint); };
    for (int i = 1; i <= 6; ++i) {
        int x = g.Ld * (i - 1) + m + (avecPoint(i) ? a : 0) + (ex > 0 && i > ex ? Arrondi(0.1 * g.Hd) : 0);
        // The smaller "E" is set a third of a further in; the cells after it get a tenth of the
        // digit height for the exponent's sign.
        if (i == ex) x = a / 3 + m + (avecPoint(i) ? a : 0) + g.Ld * (i - 1);
        g.Gauche[static_cast<size_t>(i - 1)] = x;
    }
    auto largeurDe = [&](int i) { return i == ex ? g.Le : g.Ld; };
    const int cote = std::max(Tronque(hFond * 0.08), 1);
    if (nd > 0 && nd < 6) {
        // Two decimals give k = 4, so the point is centred between the fourth and fifth cells.
        const int k = 6 - nd;
        const int fin = g.Gauche[static_cast<size_t>(k - 1)] + largeurDe(k),
                  suivant = g.Gauche[static_cast<size_t>(k)];
        g.Point = QRect((fin + suivant) / 2 - cote / 2, Tronque(hFond * 0.8), cote, cote);
    } else {
        // With no point to show, the panel is parked left of the visible area instead of being
        // hidden.
        g.Point = QRect(-cote - 10, Tronque(hFond * 0.8), cote, cote);
    }
    const int lm = std::max(Tronque(hFond / 6.0), 1), hm = std::max(Arrondi(lm / 4.0), 1);
    if (ex > 0) {
        const int fin = g.Gauche[3] + largeurDe(4), suivant = g.Gauche[4];
        g.Moins = QRect((fin + suivant) / 2 - lm / 2, g.Haut + g.Hd / 2 - hm / 2, lm, hm);
    } else {
        // Without an exponent the minus is parked below the visible area.
        g.Moins = QRect(0, H + 10, lm, hm);
    }
    // The first cell's offset is repeated as the right margin. When FEspacePoint has moved all the
    // cells, that offset includes the point's room, which is taken off once here.
    g.Largeur =
        g.Gauche[5] + g.Ld + g.Gauche[0] + 2 * b - (nd == 0 && FEspacePoint ? Tronque(0.2 * g.Hd) : 0);
    return g;
}

int TAfficheurDigital::LargeurPourHauteur(int H) const {
    return Calcule(H).Largeur;
}

// Keeps the height and lets the width follow from it. The signal comes last, once the children are
// in place, so a listener reads the final size.
void TAfficheurDigital::redimensionne() {
    const int H = height(), b = Bordure;
    const TGeometrie g = Calcule(H);
    resize(g.Largeur, H);
    PanelFond->setGeometry(b, b, std::max(g.Largeur - 2 * b, 1), std::max(H - 2 * b, 1));
    PanelInfo->setGeometry(0, 0, std::max(g.Largeur - 2 * b, 1), g.HauteurInfo);
    if (FTailleTexteAutomatique && g.HauteurInfo > 0) {
        QFont f = PanelInfo->font();
        int taille = std::max(1, Arrondi(0.8 * g.HauteurInfo));
        f.setPixelSize(taille);
        // Smaller when the text would be wider than the display.
        const int place = PanelInfo->contentsRect().width();
        for (int n = 0; n < 4 && taille > 1; ++n) {
            const int besoin = QFontMetrics(f).horizontalAdvance(PanelInfo->text());
            if (besoin <= place) break;
            // Shrinks in proportion and by at least one pixel: size 20 with a text of 150 in a
            // space of 120 gives 16. Rounding can leave it too wide, hence up to four tries.
            taille = std::max(1, std::min(taille - 1, taille * place / std::max(besoin, 1)));
            f.setPixelSize(taille);
        }
        PanelInfo->setFont(f);
    }
    for (int i = 1; i <= 6; ++i) {
        TDigit7Segment* d = TableauAfficheur[static_cast<size_t>(i - 1)];
        const bool exposant = i == FMotif.DigitExposant;
        d->SetHauteur(exposant ? g.He : g.Hd);
        // The smaller "E" is lowered by the height difference so that it shares the digits'
        // baseline.
        d->move(g.Gauche[static_cast<size_t>(i - 1)], g.Haut + (exposant ? g.Hd - g.He : 0));
    }
    PanelPoint->setGeometry(g.Point);
    PanelMoins->setGeometry(g.Moins);
    emit TailleChangee();
}

void TAfficheurDigital::SetHauteur(int h) {
    resize(width(), std::max(h, 8));
    redimensionne();
}

void TAfficheurDigital::SetLargeur(int w) {
    // A first guess, 79 for a width of 200. The loops then raise the height until the display is
    // wide enough and lower it while it is too wide, with 8 as the floor and a bound on the steps.
    int h = std::max(Arrondi((w + 10) / 2.67), 8);
    for (int n = 0; n < 10000 && LargeurPourHauteur(h) < w; ++n)
        ++h;
    for (int n = 0; n < 10000 && h > 8 && LargeurPourHauteur(h) > w; ++n)
        --h;
    SetHauteur(h);
}

// Fits the display in L by H: the height decides unless it would make the display wider than L.
void TAfficheurDigital::LargeurHauteur(int L, int H) {
    if (LargeurPourHauteur(std::max(H, 8)) > L)
        SetLargeur(L);
    else
        SetHauteur(H);
}

void TAfficheurDigital::mousePressEvent(QMouseEvent* e) {
    QFrame::mousePressEvent(e);
    emit Clic();
}

void TAfficheurDigital::mouseDoubleClickEvent(QMouseEvent* e) {
    QFrame::mouseDoubleClickEvent(e);
    emit DoubleClic();
}

// ---------------------------------------------------------------------------------------------

TAfficheurDigitalAutoSize::TAfficheurDigitalAutoSize(QWidget* parent) : QWidget(parent) {
    QPalette p = palette();
    p.setColor(QPalette::Window, FFond);
    setPalette(p);
    FAfficheur = new TAfficheurDigital(this);
    connect(FAfficheur, &TAfficheurDigital::TailleChangee, this, [this] {
        // Only recentres, for instance when a new decimal count changes the width. Calling Ajuste
        // here would resize the display, emit TailleChangee again and recurse without end.
        FAfficheur->move((width() - FAfficheur->width()) / 2, (height() - FAfficheur->height()) / 2);
    });
}

void TAfficheurDigitalAutoSize::Ajuste() {
    FAfficheur->LargeurHauteur(width(), height());
    FAfficheur->move((width() - FAfficheur->width()) / 2, (height() - FAfficheur->height()) / 2);
}

void TAfficheurDigitalAutoSize::SetCouleurFond(const QColor& c) {
    if (c == FFond) return;
    FFond = c;
    QPalette p = palette();
    p.setColor(QPalette::Window, c);
    setPalette(p);
    update();
}

void TAfficheurDigitalAutoSize::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), FFond);
}

void TAfficheurDigitalAutoSize::resizeEvent(QResizeEvent* e) {
    // Each resize of the outer widget refits the display, which does not follow its parent's size
    // by itself.
    QWidget::resizeEvent(e);
    Ajuste();
}
