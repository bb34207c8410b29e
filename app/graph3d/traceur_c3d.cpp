/*
 * Draws a 3-D curve as a colour map with ruled strips beside it, and turns mouse events on the map
 * into a read-out and two cut lines. DecritAxes stores the texts, LiaisonIHM then receives the
 * surfaces and labels, and Trace redraws everything. Lasting content goes to a surface's
 * CanvasFond, markers and cut lines to its Canvas, and the surface's own Trace shows them. Pixels
 * and values are converted through the curve when it has data, and through the linear scales Xa to
 * Zb otherwise.
 */
#include "app/graph3d/traceur_c3d.h"

#include "app/graph/imageflicker.h"
#include "app/graph/servicesgraphe.h"
#include "app/main/erreursapplication.h"
#include "app/main/routinesdessin.h"
#include "app/widgets/texteqt.h"
#include "core/base/langue/messages.h"
#include "core/base/texte/fctarrondie.h"
#include "core/base/texte/general.h"
#include "core/program/routines/routinesvaleurs.h"
#include "shared/arrondie.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Ticks are never searched further than this (a step too small for the strip).
constexpr int kGraduationsMax = 2000;

int Arrondi(double v) {
    return PixelBorne(v);
}

// The format with its %s replaced by the text.
QString Remplit(const std::string& format, const QString& texte) {
    QString f = Q(format);
    const qsizetype p = f.indexOf(QStringLiteral("%s"));
    if (p >= 0) f.replace(p, 2, texte);
    return f;
}

QPainter& Preparer(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::white);
    p.setFont(PoliceGraphe("Verdana", 7));
    return p;
}

} // namespace

// Three attempts in order: the value with its unit, the notation of the rounding object, then four
// significant digits, where 1234.56 gives 1235. Only the first uses unite, precision and zeros. An
// exception there is swallowed, while the Notation call lies outside the try block.
std::string TexteValeur3D(const std::string& unite, int32_t precision, bool zeros, double valeur) {
    if (IEdition* e = EditionGraphe()) {
        try {
            return ValeurAvecUniteEnTexteEx(*e, unite, true, precision, zeros, valeur);
        } catch (const std::exception&) {
            // Unknown unit: the number alone.
        }
    }
    std::string t;
    if (IArrondie* a = ArrondieGraphe()) OleCheck(a->Notation(valeur, &t));
    if (t.empty()) t = QString::number(valeur, 'g', 4).toStdString();
    return t;
}

double AuQuart3D(double valeur, int32_t type) {
    // NaN and infinity come back unrounded, so callers test the result with isfinite before
    // looping on it.
    if (!std::isfinite(valeur)) return valeur;
    double r = valeur;
    if (IArrondie* a = ArrondieGraphe())
        OleCheck(a->AuQuart(valeur, type, &r));
    else
        r = static_cast<double>(TFctArrondie().AuQuart(valeur, type));
    return r;
}

TTraceur_C3D::TTraceur_C3D(QObject* parent) : QObject(parent) {}

// Only stores the texts. LiaisonIHM copies them to the labels, so this has to be called before it.
// A legend "Temps" gives the format "Temps %s", which Remplit completes later.
void TTraceur_C3D::DecritAxes(const std::string& titre, const TAxe& x, const TAxe& y, const TAxe& z) {
    Titre = titre;
    auto decrit = [](const TAxe& a, std::string& legende, std::string& reticule, std::string& unite, int& precision) {
        legende = a.Legende;
        reticule = a.Legende + " %s";
        unite = a.Unite;
        precision = a.Precision;
    };
    decrit(x, Legende_X, Reticule_X, Unite_X, PrecisionX);
    decrit(y, Legende_Y, Reticule_Y, Unite_Y, PrecisionY);
    decrit(z, Legende_Z, Reticule_Z, Unite_Z, PrecisionZ);
}

TTraceur_C3D::~TTraceur_C3D() {
    if (fFlicker_Spectrogramme) fFlicker_Spectrogramme->removeEventFilter(this);
}

// Any control may be null, and the drawing methods skip what is missing. Label texts are copied
// once here, so a later change of Titre or of a legend does not show by itself; InitZ refreshes
// the Z legend alone. The scales need the map's size, and the first Trace needs the scales.
void TTraceur_C3D::LiaisonIHM(TImageFlicker* aFlicker_Spectrogramme, TImageFlicker* aFlicker_AxeX,
                              QLabel* aLabelLegendeZ, QLabel* aLabelLegendeY, QLabel* aLabelLegendeX,
                              QLabel* aLabelReticuleZ, QLabel* aLabelReticuleY, QLabel* aLabelReticuleX,
                              QLabel* aLabelTitre, TImageFlicker* aFlicker_AxeBasGauche,
                              TImageFlicker* aFlicker_AxeZ, TImageFlicker* aFlicker_AxeY) {
    fFlicker_Spectrogramme = aFlicker_Spectrogramme;
    fFlicker_AxeX = aFlicker_AxeX;
    fFlicker_AxeY = aFlicker_AxeY;
    fFlicker_AxeZ = aFlicker_AxeZ;
    fFlicker_AxeBasGauche = aFlicker_AxeBasGauche;
    fLabelLegendeX = aLabelLegendeX;
    fLabelLegendeY = aLabelLegendeY;
    fLabelLegendeZ = aLabelLegendeZ;
    fLabelReticuleX = aLabelReticuleX;
    fLabelReticuleY = aLabelReticuleY;
    fLabelReticuleZ = aLabelReticuleZ;
    fLabelTitre = aLabelTitre;
    if (fLabelTitre) fLabelTitre->setText(Q(Titre));
    if (fLabelLegendeX) fLabelLegendeX->setText(Q(Legende_X));
    if (fLabelLegendeY) fLabelLegendeY->setText(Q(Legende_Y));
    InitZ();
    if (fFlicker_Spectrogramme) {
        // Without tracking, Qt reports moves only while a button is held, and the read-out has to
        // follow a free pointer.
        fFlicker_Spectrogramme->setMouseTracking(true);
        fFlicker_Spectrogramme->installEventFilter(this);
    }
    EchellesParDefaut();
    Trace(true);
}

void TTraceur_C3D::InitZ() {
    if (fLabelLegendeZ) fLabelLegendeZ->setText(Q(Legende_Z));
}

// A null curve is accepted: the map then shows its message and, while ReticuleActif is set, the
// redraw drops a stored cut position.
void TTraceur_C3D::SetC3D(ICourbe3D* v) {
    fC3D = ComPtr<ICourbe3D>(v);
    Trace(true);
}

bool TTraceur_C3D::AvecDonnees() const {
    if (!fC3D) return false;
    int32_t nx = 0, ny = 0;
    OleCheck(fC3D->Get_NbX(&nx));
    OleCheck(fC3D->Get_NbY(&ny));
    return nx > 0 && ny > 0;
}

// Scales for use without data, as pixel = value * a + b. On a map 600 wide, X runs from 0 to 300
// with Xa = 2 and Xb = 0. Y has 8e-7 on row 0 and 3.3e-7 at the bottom, so Ya is negative. Z maps
// 0 to 3 onto the normalised range 0 to 1.
void TTraceur_C3D::EchellesParDefaut() {
    const int w = fFlicker_Spectrogramme ? fFlicker_Spectrogramme->width() : 300;
    const int h = fFlicker_Spectrogramme ? fFlicker_Spectrogramme->height() : 300;
    DroiteParDeuxPoints(0, 300, 0, w, Xa, Xb);
    DroiteParDeuxPoints(8e-7, 3.3e-7, 0, h, Ya, Yb);
    DroiteParDeuxPoints(0, 3, 0, 1, Za, Zb);
}

// With data the pixel itself is the curve's index, because TraceSpectrogramme asks for an image
// with the size of the map's surface. Otherwise the default line is inverted: with Xa = 2 and Xb =
// 0, pixel 100 gives 50.
double TTraceur_C3D::PixelVersValeur(bool axeY, int pixel) const {
    if (AvecDonnees()) {
        double v = 0;
        OleCheck(axeY ? fC3D->YPourIndex(pixel, &v) : fC3D->XPourIndex(pixel, &v));
        return v;
    }
    return axeY ? (pixel - Yb) / Ya : (pixel - Xb) / Xa;
}

int TTraceur_C3D::ValeurVersPixel(bool axeY, double valeur) const {
    if (AvecDonnees()) {
        int32_t p = 0;
        OleCheck(axeY ? fC3D->IndexY(valeur, &p) : fC3D->IndexX(valeur, &p));
        return p;
    }
    return axeY ? Arrondi(valeur * Ya + Yb) : Arrondi(valeur * Xa + Xb);
}

double TTraceur_C3D::ValeurDeNormalise(double position) const {
    if (AvecDonnees()) {
        double v = 0;
        OleCheck(fC3D->ZReel(position, &v));
        return v;
    }
    return (position - Zb) / Za;
}

double TTraceur_C3D::NormaliseDeValeur(double valeur) const {
    if (AvecDonnees()) {
        double v = 0;
        OleCheck(fC3D->ZNormalise(valeur, &v));
        return v;
    }
    return valeur * Za + Zb;
}

TCouleur TTraceur_C3D::CouleurDe(double position) const {
    return CouleurEchelle(static_cast<int>(CouleurRepresentation), Degrade_C1, Degrade_C2, position,
                          NomVariationCouleurRepresentation);
}

QString TTraceur_C3D::TexteAxe(int axe, double valeur) const {
    switch (axe) {
    case 0:
        return Q(TexteValeur3D(Unite_X, PrecisionX, false, valeur));
    case 1:
        return Q(TexteValeur3D(Unite_Y, PrecisionY, false, valeur));
    default:
        return Q(TexteValeur3D(Unite_Z, PrecisionZ, true, valeur));
    }
}

// The map comes first because it gives the curve its image size, and the axes then use their
// pixels as indexes into that curve. The cut lines are put back last, on the overlay of the
// redrawn map; -1 means no position. Passing false keeps the curve's present image, which is
// enough after a change of colours.
void TTraceur_C3D::Trace(bool AvecRecalcul) {
    TraceSpectrogramme(AvecRecalcul);
    TraceAxeZ();
    TraceAxeX();
    TraceAxeY();
    TraceAxeBasGauche();
    if (fReticule_TCX >= 0 && fReticule_TCY >= 0) ReticuleCoupe(fReticule_TCX, fReticule_TCY);
}

void TTraceur_C3D::RemplitCarte(QImage& fond) {
    const TImage2D* image = nullptr;
    OleCheck(fC3D->Get_Image2D(&image));
    const int w = fond.width(), h = fond.height();
    // Holds what the pixels depend on. fGeneration is included because DefinirImage can change the
    // image while the curve's address and the size stay the same. A new setting that affects
    // CouleurDe has to join this key, or the old map would be kept.
    const TCleCarte cle{fC3D.Get(),
                        fGeneration,
                        w,
                        h,
                        static_cast<int>(CouleurRepresentation),
                        Degrade_C1,
                        Degrade_C2,
                        static_cast<int>(NomVariationCouleurRepresentation)};
    if (!(cle == fCleCarte) || fCarte.size() != fond.size()) {
        ++fNombreRemplissages;
        fCarte = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
        const size_t colonnes = image ? image->size() : 0;
        // Row by row from the normalised values, straight into the 32-bit pixels.
        for (int y = 0; y < h; ++y) {
            auto* ligne = reinterpret_cast<uint32_t*>(fCarte.scanLine(y));
            for (int x = 0; x < w; ++x) {
                const auto cx = static_cast<size_t>(x);
                // The image is indexed by column, then row, and may be smaller than the surface.
                // Both sizes are tested before the access, and pixels beyond the image become 0.
                if (cx < colonnes && static_cast<size_t>(y) < (*image)[cx].size())
                    ligne[x] = CouleurVersPixel(CouleurDe((*image)[cx][static_cast<size_t>(y)]));
                else
                    ligne[x] = 0;
            }
        }
        fCleCarte = cle;
    }
    // Copied even when the kept map is still valid, because the background may since have received
    // something else, such as the message shown without data.
    TImageFlicker::Copie(fCarte, fond);
}

void TTraceur_C3D::TraceSpectrogramme(bool AvecRecalcul) {
    if (!fFlicker_Spectrogramme) return;
    TImageFlicker& f = *fFlicker_Spectrogramme;
    QImage& fond = f.CanvasFond();
    if (AvecDonnees()) {
        // A recalculation has to raise fGeneration, otherwise RemplitCarte would take the kept map
        // for current.
        if (AvecRecalcul && f.height() > 1) {
            OleCheck(fC3D->DefinirImage(fond.height(), fond.width()));
            ++fGeneration;
        }
        RemplitCarte(fond);
    } else {
        TImageFlicker::Remplit(fond, 0);
        QPainter p(&fond);
        Preparer(p).setFont(PoliceGraphe("Verdana", 9));
        p.drawText(fond.rect(), Qt::AlignCenter, Q(MsgGlisserCourbeSourceIci()));
    }
    f.Trace(true);
}

void TTraceur_C3D::TraceAxeX() {
    if (!fFlicker_AxeX) return;
    TImageFlicker& f = *fFlicker_AxeX;
    QImage& fond = f.CanvasFond();
    TImageFlicker::Remplit(fond, 0);
    const int w = fond.width();
    {
        QPainter p(&fond);
        Preparer(p);
        DessineFlecheHorizontale(p, 0, w - 1, 20, 6);
        // One interval per 75 pixels: a strip 300 wide gets 4, and one narrower than 75 gets 0,
        // which has to be kept out of the division below.
        const int nb = w / 75;
        const double v0 = PixelVersValeur(false, 0);
        const double debut = AuQuart3D(v0, 2);
        const double pas = nb > 0 ? AuQuart3D((PixelVersValeur(false, w) - v0) / nb, 2) : 0;
        // Strips too small for one interval get no tick.
        if (nb > 0 && std::isfinite(pas) && std::isfinite(debut) && pas != 0) {
            const QFontMetrics fm(p.font());
            int finDernier = -1000000;
            // Starting at k = 1 leaves out the origin. The loop ends when px reaches the right
            // margin, or at the limit if it never does. A label has to fit between the 7-pixel
            // margins and start more than 5 pixels after the previous one; its tick is drawn even
            // when the text is dropped.
            for (int k = 1; k <= kGraduationsMax; ++k) {
                const double v = debut + k * pas;
                const QString t = TexteAxe(0, v);
                const int px = ValeurVersPixel(false, v);
                const int tw = fm.horizontalAdvance(t);
                const int gauche = px - tw / 2;
                if (gauche >= 7 && gauche + tw <= w - 7 && gauche > finDernier + 5) {
                    p.drawText(gauche, 30 + fm.ascent(), t);
                    finDernier = gauche + tw;
                }
                if (px >= 7 && px <= w - 7) p.drawLine(px, 15, px, 25);
                if (px >= w - 7) break;
            }
        }
    }
    f.Trace(true);
}

void TTraceur_C3D::TraceAxeY() {
    if (!fFlicker_AxeY) return;
    TImageFlicker& f = *fFlicker_AxeY;
    QImage& fond = f.CanvasFond();
    TImageFlicker::Remplit(fond, 0);
    const int w = fond.width(), h = fond.height();
    {
        QPainter p(&fond);
        Preparer(p);
        DessineFlecheVerticale(p, w - 20, h - 1, 0, 6);
        if (Wavelength) {
            for (int r = 0; r < h; ++r) {
                p.setPen(CouleurQt(LongueurOndeVersCouleur(PixelVersValeur(true, r))));
                p.drawLine(w - 30, r, w - 40, r);
            }
            p.setPen(Qt::white);
        }
        const int nb = h / 30;
        const double haut = PixelVersValeur(true, 0), bas = PixelVersValeur(true, h);
        const double pas = nb > 0 ? AuQuart3D((bas - haut) / nb, 2) : 0;
        if (nb > 0 && std::isfinite(pas) && pas != 0 && std::isfinite(haut)) {
            // Puts the ticks on multiples of the step, which is negative when values fall down the
            // strip. With haut = 8.1e-7 and a step of -5e-8, the quotient -16.2 rounds to -16, the
            // start is 8e-7 and the first tick is at 7.5e-7.
            const double debut = pas * std::nearbyint(haut / pas);
            const QFontMetrics fm(p.font());
            int finDernier = -1000000;
            for (int k = 1; k <= kGraduationsMax; ++k) {
                const double v = debut + k * pas;
                const QString t = TexteAxe(1, v);
                const int py = ValeurVersPixel(true, v);
                const int th = fm.height();
                const int dessus = py - th / 2;
                if (dessus >= 7 && dessus + th <= h - 7 && dessus > finDernier + 5) {
                    p.drawText(w - 20 - 70, dessus + fm.ascent(), t);
                    finDernier = dessus + th;
                }
                if (py >= 7 && py <= h - 7) p.drawLine(w - 25, py, w - 15, py);
                if (py >= h - 7) break;
            }
        }
    }
    f.Trace(true);
}

void TTraceur_C3D::TraceAxeZ() {
    if (!fFlicker_AxeZ) return;
    TImageFlicker& f = *fFlicker_AxeZ;
    QImage& fond = f.CanvasFond();
    const int w = fond.width(), h = fond.height();
    for (int r = 0; r < h; ++r) {
        auto* ligne = reinterpret_cast<uint32_t*>(fond.scanLine(r));
        // The top row is position 1 and the bottom row 0: with h = 101, row 75 gives 0.25. A
        // single row takes 1, which avoids a division by zero. The loop below writes the full
        // width, so the strip needs no clearing beforehand.
        const uint32_t c = CouleurVersPixel(CouleurDe(h > 1 ? 1 - static_cast<double>(r) / (h - 1) : 1));
        for (int x = 0; x < w; ++x)
            ligne[x] = (x >= 20 && x <= 40) ? c : 0;
    }
    {
        QPainter p(&fond);
        Preparer(p);
        const int nb = h / 30;
        const double v0 = ValeurDeNormalise(0), v1 = ValeurDeNormalise(1);
        const double pas = nb > 0 ? AuQuart3D(std::fabs(v1 - v0) / nb, 2) : 0;
        if (nb > 0 && std::isfinite(pas) && pas > 0 && std::isfinite(v0)) {
            const QFontMetrics fm(p.font());
            // Multiples of the step counted from 0, from just below the scale's lower end.
            const double kMin = std::min(-1.0, std::floor(std::min(v0, v1) / pas) - 1);
            // Climbs from below the strip until py passes its top. On the default scale 0 to 3,
            // with h = 300 and a step of 0.25, kMin is -1: -0.25 falls on row 325 and gets no
            // label, and 0.25 is written around row 275. A lower end above 0 also starts at -1,
            // and values below the strip are skipped in the same way.
            for (int n = 0; n <= kGraduationsMax; ++n) {
                const double v = (kMin + n) * pas;
                const int py = Arrondi((1 - NormaliseDeValeur(v)) * h);
                if (py < 0) break;
                const QString t = TexteAxe(2, v);
                const int th = fm.height();
                const int dessus = py - th / 2 - 1;
                if (dessus >= 0 && dessus + th <= h) p.drawText(48, dessus + fm.ascent(), t);
            }
        }
    }
    f.Trace(true);
}

void TTraceur_C3D::TraceAxeBasGauche() {
    if (!fFlicker_AxeBasGauche) return;
    TImageFlicker& f = *fFlicker_AxeBasGauche;
    QImage& fond = f.CanvasFond();
    TImageFlicker::Remplit(fond, 0);
    {
        QPainter p(&fond);
        Preparer(p);
        // Row 20 is that of the X strip's arrow, and 20 pixels from the right is the column of the
        // Y strip's arrow, so the lines continue both axes into the corner.
        p.drawLine(0, 20, fond.width(), 20);
        p.drawLine(fond.width() - 20, 0, fond.width() - 20, fond.height());
    }
    f.Trace(true);
}

void TTraceur_C3D::Reticule(int aX, int aY) {
    if (!AvecDonnees() || !fFlicker_Spectrogramme) return;
    const TImage2D* image = nullptr;
    OleCheck(fC3D->Get_Image2D(&image));
    const int w = fFlicker_Spectrogramme->width(), h = fFlicker_Spectrogramme->height();
    // The control and the image can differ in size, so the point has to lie inside both before the
    // image is read. ReticuleOff passes -1 to fail this test.
    const bool on = aX != -1 && aY != -1 && aX >= 0 && aY >= 0 && aX < w && aY < h && image &&
                    static_cast<size_t>(aX) < image->size() &&
                    static_cast<size_t>(aY) < (*image)[static_cast<size_t>(aX)].size();
    fReticuleOn = on;
    if (on) {
        ReticuleZ((*image)[static_cast<size_t>(aX)][static_cast<size_t>(aY)]);
        ReticuleX(aX);
        ReticuleY(aY);
    }
    // Traced in both cases: to show the new markers, or to take away the previous ones when none
    // was drawn. ReticuleX, ReticuleY and ReticuleZ only draw on the overlay, so a direct call to
    // one of them needs a Trace of its strip afterwards.
    for (TImageFlicker* f : {fFlicker_AxeZ, fFlicker_AxeX, fFlicker_AxeY})
        if (f) f->Trace(true);
    for (QLabel* l : {fLabelReticuleX, fLabelReticuleY, fLabelReticuleZ})
        if (l) l->setVisible(on);
}

namespace {
void Triangle(QImage& calque, const QPoint (&pts)[3]) {
    QPainter p(&calque);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(CouleurQt(TTraceur_C3D::CouleurReticule));
    p.setBrush(CouleurQt(TTraceur_C3D::CouleurReticule));
    p.drawPolygon(pts, 3);
}
} // namespace

// aValue is a normalised position, not a value in the axis unit; ValeurDeNormalise converts it for
// the text. The row matches the gradient of TraceAxeZ: 0.25 on a strip 101 high points at row 75.
void TTraceur_C3D::ReticuleZ(double aValue) {
    if (fFlicker_AxeZ) {
        const int r = Arrondi((1 - aValue) * (fFlicker_AxeZ->height() - 1));
        Triangle(fFlicker_AxeZ->Canvas(), {QPoint(19, r), QPoint(9, r - 2), QPoint(9, r + 2)});
    }
    if (fLabelReticuleZ)
        fLabelReticuleZ->setText(Remplit(Reticule_Z, TexteAxe(2, ValeurDeNormalise(aValue))));
}

void TTraceur_C3D::ReticuleX(int aValue) {
    if (fFlicker_AxeX)
        Triangle(fFlicker_AxeX->Canvas(),
                 {QPoint(aValue, 20), QPoint(aValue - 2, 10), QPoint(aValue + 2, 10)});
    if (fLabelReticuleX)
        fLabelReticuleX->setText(Remplit(Reticule_X, TexteAxe(0, PixelVersValeur(false, aValue))));
}

void TTraceur_C3D::ReticuleY(int aValue) {
    if (fFlicker_AxeY) {
        const int w = fFlicker_AxeY->width();
        Triangle(fFlicker_AxeY->Canvas(),
                 {QPoint(w - 20, aValue), QPoint(w - 10, aValue - 2), QPoint(w - 10, aValue + 2)});
    }
    if (fLabelReticuleY)
        fLabelReticuleY->setText(Remplit(Reticule_Y, TexteAxe(1, PixelVersValeur(true, aValue))));
}

// With ReticuleActif off, even the stored position stays as it was. A negative coordinate, which
// Qt can report while a drag leaves the map, counts as no position.
void TTraceur_C3D::ReticuleCoupe(int X, int Y) {
    if (!ReticuleActif) return;
    if (fC3D) {
        fReticule_TCX = X;
        fReticule_TCY = Y;
    } else {
        fReticule_TCX = fReticule_TCY = -1;
    }
    if (!fFlicker_Spectrogramme) return;
    // Without a position the lines drawn before go.
    if (fReticule_TCX < 0 || fReticule_TCY < 0) {
        fFlicker_Spectrogramme->Trace(true);
        return;
    }
    QImage& calque = fFlicker_Spectrogramme->Canvas();
    {
        QPainter p(&calque);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(CouleurQt(CouleurCoupeHorizontale));
        p.drawLine(0, fReticule_TCY, calque.width() - 1, fReticule_TCY);
        p.setPen(CouleurQt(CouleurCoupeVerticale));
        p.drawLine(fReticule_TCX, 0, fReticule_TCX, calque.height() - 1);
    }
    fFlicker_Spectrogramme->Trace(true);
}

void TTraceur_C3D::ReticuleCoupeOff() {
    fReticule_TCX = fReticule_TCY = -1;
    if (fFlicker_Spectrogramme) fFlicker_Spectrogramme->Trace(true);
}

// The window's handler runs last, so it finds Reticule_TCX, Reticule_TCY and the read-out already
// updated.
void TTraceur_C3D::SourisDeplacee(int X, int Y, bool boutonGauche) {
    if (boutonGauche) ReticuleCoupe(X, Y);
    Reticule(X, Y);
    if (fMem_Flicker_Spectrogramme_MouseMove) fMem_Flicker_Spectrogramme_MouseMove(X, Y, boutonGauche);
}

void TTraceur_C3D::SourisEnfoncee(int X, int Y) {
    ReticuleCoupe(X, Y);
    if (fMem_Flicker_Spectrogramme_MouseDown) fMem_Flicker_Spectrogramme_MouseDown(X, Y);
}

void TTraceur_C3D::SourisSortie() {
    ReticuleOff();
    if (fMem_Flicker_Spectrogramme_MouseLeave) fMem_Flicker_Spectrogramme_MouseLeave();
}

bool TTraceur_C3D::eventFilter(QObject* o, QEvent* e) {
    if (o != fFlicker_Spectrogramme) return QObject::eventFilter(o, e);
    // Errors are reported here because an exception must not travel through Qt's event dispatch.
    // The base filter then returns false, so the control still receives the event.
    try {
        Evenement(e);
    } catch (const std::exception& ex) {
        RapporteErreur(AnalyseErreur(ex), false, {});
    }
    return QObject::eventFilter(o, e);
}

void TTraceur_C3D::Evenement(QEvent* e) {
    switch (e->type()) {
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(e);
        const QPoint pt = m->position().toPoint();
        SourisDeplacee(pt.x(), pt.y(), (m->buttons() & Qt::LeftButton) != 0);
        break;
    }
    // Any button places the cut, whereas a move shifts it only while the left button is held.
    case QEvent::MouseButtonPress: {
        const QPoint pt = static_cast<QMouseEvent*>(e)->position().toPoint();
        SourisEnfoncee(pt.x(), pt.y());
        break;
    }
    case QEvent::Leave:
        SourisSortie();
        break;
    default:
        break;
    }
}
