/*
 * Draws a light spectrum as an image: axes, columns in the colour of each wavelength, marked
 * peaks, a colour band and a crosshair. LiaisonIHM attaches the widgets, and TraceFond then sets
 * the scale and keeps the axes as a background image. TraceSpectrographie copies that background,
 * reads the instrument, computes the sums and peaks and draws over it; Montre hands the images to
 * the widgets. The scale coefficients are shared by all the drawing, so a change of scale has to
 * redraw the background before the spectrum.
 */
#include "app/instruments/traceur_str.h"

#include "app/graph/servicesgraphe.h"
#include "app/main/routinesdessin.h"
#include "app/widgets/couleurs.h"
#include "core/base/texte/fctarrondie.h"
#include "core/program/routines/routinesvaleurs.h"
#include "shared/arrondie.h"
#include "shared/safecall.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
// Wavelengths are held in metres throughout; this factor converts from nanometres.
constexpr double Nm = 1e-9;
// Full opacity: the RGB32 format expects 0xFF in the top byte of each pixel written directly.
constexpr uint32_t Noir = 0xFF000000u;

// CIE 1924 photopic luminous efficiency function V(λ), 380 to 780 nm by 5 nm (the CIE's tabulated
// values, as published in CIE 018:2019 and ISO 23539/CIE S 010).
constexpr double kV5nm[81] = {
    0.000039, 0.000064, 0.00012,  0.000217, 0.000396, 0.00064,  0.00121,  0.00218,  0.004,    0.0073,
    0.0116,   0.01684,  0.023,    0.0298,   0.038,    0.048,    0.06,     0.0739,   0.09098,  0.1126,
    0.13902,  0.1693,   0.20802,  0.2586,   0.323,    0.4073,   0.503,    0.6082,   0.71,     0.7932,
    0.862,    0.91485,  0.954,    0.9803,   0.99495,  1.0,      0.995,    0.9786,   0.952,    0.9154,
    0.87,     0.8163,   0.757,    0.6949,   0.631,    0.5668,   0.503,    0.4412,   0.381,    0.321,
    0.265,    0.217,    0.175,    0.1382,   0.107,    0.0816,   0.061,    0.04458,  0.032,    0.0232,
    0.017,    0.01192,  0.00821,  0.005723, 0.004102, 0.002929, 0.002091, 0.001484, 0.001047, 0.00074,
    0.00052,  0.000361, 0.000249, 0.000172, 0.00012,  0.0000848, 0.00006, 0.0000424, 0.00003, 0.0000212,
    0.000015};

// Uses the program's rounding service when there is one and the local function otherwise. A value
// that is not finite comes back unchanged, so callers have to test the result.
double AuQuart(double valeur) {
    if (!std::isfinite(valeur)) return valeur;
    double r = valeur;
    if (IArrondie* a = ArrondieGraphe())
        OleCheck(a->AuQuart(valeur, 2, &r));
    else
        r = static_cast<double>(TFctArrondie().AuQuart(valeur, 2));
    return r;
}

// Limits the value before the conversion, because a huge coordinate would not fit an int. NaN
// fails the comparison and gives -1000000, which is far outside the image.
int Arrondi(double v) {
    if (!std::isfinite(v)) return v > 0 ? 1000000 : -1000000;
    return static_cast<int>(std::lround(std::clamp(v, -1e6, 1e6)));
}
} // namespace

// One entry per nanometre: index 0 is 380 nm and index 400 is 780 nm. The extra entry 401 is zero,
// so that interpolation from 780 nm has a right-hand neighbour.
const std::array<double, 402>& TableSensibiliteOeil() {
    static const std::array<double, 402> t = [] {
        std::array<double, 402> r{};
        for (int k = 0; k <= 400; ++k) {
            // For 383 nm, k is 3, so i is 0 and reste 3: 0.000039 + (0.000064 - 0.000039) × 3 / 5
            // = 0.000054. At k = 400 reste is 0, so the value after the last one is not read.
            const int i = k / 5, reste = k % 5;
            r[static_cast<size_t>(k)] =
                reste == 0 ? kV5nm[i] : kV5nm[i] + (kV5nm[i + 1] - kV5nm[i]) * reste / 5.0;
        }
        r[401] = 0;
        return r;
    }();
    return t;
}

double SensibiliteOeilHumain(double longueurOnde, double y) {
    const double nm = longueurOnde * 1e9;
    // The finite test comes before the conversion to int, which is undefined for NaN or infinity.
    // The limit is 781 and not 780: the response fades to zero over the last nanometre.
    if (!std::isfinite(nm) || nm < 380 || nm >= 781) return 0;
    // For 555.5 nm, k is 555 and the entries 175 and 176 are 1.0 and 0.999, so y is multiplied by
    // 0.9995.
    const int k = static_cast<int>(nm);
    if (k < 380 || k > 780) return 0;
    const auto& t = TableSensibiliteOeil();
    const double v0 = t[static_cast<size_t>(k - 380)], v1 = t[static_cast<size_t>(k - 379)];
    return y * (v0 + (v1 - v0) * (nm - k));
}

// Keeps the highest value met and marks it once the curve has fallen more than seuil below it.
// With seuil 15 and the values 0 5 40 30 12 11 13, the 40 is kept, 30 is only 10 lower, 12 is 28
// lower, and index 2 is marked. A rise that has not fallen that far by the end of the range is not
// marked.
void DetecterPics(const double* v, int32_t premier, int32_t dernier, double seuil,
                  std::array<bool, NbPointsSpectreMax>& marques) {
    // Cleared before the range is checked, so a rejected range leaves no marks of the previous
    // spectrum.
    marques.fill(false);
    dernier = std::min(dernier, NbPointsSpectreMax - 1);
    if (premier < 0 || premier > dernier) return;
    double max = 0;
    int32_t indexMax = 0;
    int32_t i = premier;
    // Walks down a falling slope. Comparing with the second next value lets it pass over a single
    // point that rises by noise.
    auto flanc = [&] {
        while (i <= dernier - 2 && v[i + 2] < v[i]) ++i;
    };
    flanc();
    do {
        if (v[i] > max) {
            max = v[i];
            indexMax = i;
        }
        if (max - v[i] > seuil) {
            marques[static_cast<size_t>(indexMax)] = true;
            // The search starts afresh after the slope; otherwise the rest of the same descent
            // would be taken as the start of a new peak.
            max = 0;
            flanc();
        }
        ++i;
    } while (i <= dernier - 2);
}

// ---- TImageSpectre

TImageSpectre::TImageSpectre(QWidget* parent) : QWidget(parent) {
    // Move events are wanted without a button pressed, for the crosshair to follow the mouse.
    setMouseTracking(true);
    // Qt then does not erase the background first, so paintEvent fills the widget itself while
    // there is no image.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TImageSpectre::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (Image.isNull())
        p.fillRect(rect(), Qt::black);
    else
        p.drawImage(0, 0, Image);
}

void TImageSpectre::mouseMoveEvent(QMouseEvent* e) {
    // The image is drawn at the origin without scaling, so widget coordinates are also image
    // pixels.
    if (SurDeplacement) SurDeplacement(e->position().toPoint().x(), e->position().toPoint().y());
    QWidget::mouseMoveEvent(e);
}

void TImageSpectre::leaveEvent(QEvent* e) {
    if (SurSortie) SurSortie();
    QWidget::leaveEvent(e);
}

void TImageSpectre::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (SurRedimensionnement) SurRedimensionnement();
}

// ---- TTraceur_STR

TTraceur_STR::TTraceur_STR()
    : fDataRelativeIrradianceY(NbPointsSpectreMax, 0.0), fDataRelativeIrradianceY_Oeil(NbPointsSpectreMax, 0.0),
      fDataRelativeIrradianceX(NbPointsSpectreMax, 0.0) {}

// Each widget may be null and is tested where it is used. The closing TraceFond shows the axes
// before the first spectrum arrives.
void TTraceur_STR::LiaisonIHM(TImageSpectre* spectre, TImageSpectre* bande, QLabel* legendeY, QLabel* legendeX,
                              QLabel* reticuleY, QLabel* reticuleX) {
    fSpectre = spectre;
    fBande = bande;
    fLabelLegendeY = legendeY;
    fLabelLegendeX = legendeX;
    fLabelReticuleY = reticuleY;
    fLabelReticuleX = reticuleX;
    if (fLabelLegendeX) fLabelLegendeX->setText(QString::fromStdString(FLegende_X));
    if (fLabelLegendeY) fLabelLegendeY->setText(QString::fromStdString(FLegende_Y));
    if (fLabelReticuleX) fLabelReticuleX->hide();
    if (fLabelReticuleY) fLabelReticuleY->hide();
    if (fSpectre) {
        // The callbacks capture this tracer, so it must not be destroyed while the widget can
        // still call them.
        fSpectre->SurDeplacement = [this](int x, int y) { Reticule(x, y); };
        fSpectre->SurSortie = [this] { ReticuleOff(); };
    }
    TraceFond();
}

void TTraceur_STR::Taille(int largeur, int hauteur, int hauteurBande) {
    // The minimum keeps the plotting width W - 50 positive: 10 pixels at the least.
    W = std::max(60, largeur);
    H = std::max(60, hauteur);
    HBande = std::max(1, hauteurBande);
}

int TTraceur_STR::PixelX(double x) const { return Arrondi(x * Xa + Xb); }
int TTraceur_STR::PixelY(double y) const { return Arrondi(y * Ya + Yb); }

// Sets the linear maps from values to pixels: Xmin falls on column 50 and Xmax on W, Ymax on row
// 55 and Ymin on H - 30. For 600 × 400 pixels and 350 to 800 nm, 575 nm falls on column 325, and
// zero on row 370. Equal bounds give a factor of 1 instead of a division by zero.
void TTraceur_STR::CalculCoeef(double Ymax, double Ymin, double Xmax, double Xmin) {
    Xa = Xmax != Xmin ? (W - 50) / (Xmax - Xmin) : 1;
    Xb = 50 - Xmin * Xa;
    Ya = Ymax != Ymin ? (85 - H) / (Ymax - Ymin) : 1;
    Yb = 55 - Ymax * Ya;
}

// Prefers the program's own formatting with units. Without an edition, or if that fails, the
// wavelength is written in whole nanometres and the other value with no fewer than 0 decimals.
QString TTraceur_STR::TexteValeur(bool x, double v) const {
    const std::string& unite = x ? FUnite_X : FUnite_Y;
    if (IEdition* e = EditionGraphe()) {
        try {
            return QString::fromStdString(ValeurAvecUniteEnTexteEx(*e, unite, false, x ? FPrecisionX : FPrecisionY, false, v));
        } catch (const std::exception&) {
            // Written plainly below.
        }
    }
    if (x) return QString::number(v / Nm, 'f', 0) + " nm";
    return QString::number(v, 'f', std::max(0, FPrecisionY));
}

void TTraceur_STR::TraceAxeX(QPainter& p) {
    p.setPen(Qt::white);
    DessineFlecheHorizontale(p, 40, W - 1, H - 25, 6);
    const double premier = AuQuart(ValeurX(50));
    // Aims at one mark per 75 pixels: a width of 600 gives 550 / 75 = 7 intervals. The step is
    // then rounded, so the real number may differ.
    const int intervalles = std::max(1, (W - 50) / 75);
    const double pas = AuQuart((ValeurX(W) - ValeurX(50)) / intervalles);
    // The loop ends by reaching the right edge, which a zero, negative or invalid step would not
    // do.
    if (!std::isfinite(premier) || !std::isfinite(pas) || pas <= 0) return;
    const QFontMetrics fm(p.font());
    for (int n = 1; n < 10000; ++n) {
        const double v = premier + n * pas;
        const int px = PixelX(v);
        const QString t = TexteValeur(true, v);
        // Set again at each turn, because the grid line of the previous mark left the pen dark
        // grey.
        p.setPen(Qt::white);
        p.drawText(px - fm.horizontalAdvance(t) / 2, H - 15 + fm.ascent() / 2, t);
        // No mark is drawn close to the vertical axis or under the arrow head; the label is
        // written in any case.
        if (px > 56 && px <= W - 7) {
            p.drawLine(px, H - 30, px, H - 20);
            p.setPen(QColor(48, 48, 48));
            p.drawLine(px, 0, px, H - 30);
        }
        if (px >= W - 7) break;
    }
}

void TTraceur_STR::TraceAxeY(QPainter& p) {
    p.setPen(Qt::white);
    DessineFlecheVerticale(p, 50, H - 16, 0, 6);
    const int intervalles = std::max(1, H / 30);
    const double pas = AuQuart((ValeurY(H - 25) - ValeurY(0)) / intervalles);
    // Going down the screen lowers the value, so a usable step is negative here.
    if (!std::isfinite(pas) || pas >= 0) return;
    // Starts from the multiple of the step nearest the top value, so that the marks fall on
    // multiples, zero included. With a top of 1100 and a step of -100, the first mark is 1000.
    const double debut = pas * std::nearbyint(ValeurY(0) / pas);
    const QFontMetrics fm(p.font());
    for (int n = 1; n < 10000; ++n) {
        const double v = debut + n * pas;
        const int py = PixelY(v);
        // The small tolerance keeps the label of a zero that rounding has made slightly negative,
        // while values really below zero get none.
        if (v >= -0.001) {
            p.setPen(Qt::white);
            p.drawText(5, py + fm.ascent() / 2 - 1, TexteValeur(false, v));
        }
        if (py > 6 && py <= H - 32) {
            p.setPen(Qt::white);
            p.drawLine(45, py, 55, py);
            p.setPen(QColor(48, 48, 48));
            p.drawLine(55, py, W, py);
        }
        if (py >= H - 32) break;
    }
}

void TTraceur_STR::TraceFond() {
    // The widget's current size is taken again each time, so calling this after a resize is
    // enough.
    if (fSpectre) Taille(fSpectre->width(), fSpectre->height(), fBande ? fBande->height() : HBande);
    // Used when neither a widget nor Taille has given a size.
    if (W <= 0 || H <= 0) Taille(600, 400);
    CalculCoeef(MaxRelativeIradianceVide, 0, 800 * Nm, 350 * Nm);
    fImageFond = QImage(W, H, QImage::Format_RGB32);
    fImageFond.fill(Noir);
    {
        // The braces end the painter before the image is shared with fImageSpectre below.
        QPainter p(&fImageFond);
        p.setFont(QFont("Verdana", 8));
        TraceAxeX(p);
        TraceAxeY(p);
    }
    // The plain axes replace the previous spectrum until TraceSpectrographie draws one again.
    fImageSpectre = fImageFond;
    fImageBande = QImage(W, HBande, QImage::Format_RGB32);
    fImageBande.fill(Noir);
    Montre();
}

void TTraceur_STR::TraceSpectrographie() {
    if (fImageFond.isNull() || fImageFond.width() != W || fImageFond.height() != H) TraceFond();
    // 1. The instrument's spectrum.
    if (fMesureActive && Lecteur) {
        // The reader gets a copy of the count, so ndata changes only on success, and then within
        // the size of the arrays.
        int32_t n = ndata;
        if (Lecteur(fDataRelativeIrradianceY.data(), fDataRelativeIrradianceX.data(), FTempsIntegration, n, FGainAuto,
                    fSaturation))
            ndata = std::clamp(n, 0, NbPointsSpectreMax);
    }
    // Limited again for the case where nothing was read and the count was set elsewhere.
    ndata = std::clamp(ndata, 0, NbPointsSpectreMax);
    // 2-3. The values plotted and their sums.
    double somme = 0;
    for (int32_t i = 0; i < ndata; ++i) {
        const double y = fDataRelativeIrradianceY[static_cast<size_t>(i)];
        const double v = fSensbiliteOeilHumainActif ? SensibiliteOeilHumain(fDataRelativeIrradianceX[static_cast<size_t>(i)], y) : y;
        fDataRelativeIrradianceY_Oeil[static_cast<size_t>(i)] = v;
        // One invalid sample is left out of the sum, where it would make the whole integral
        // invalid.
        if (std::isfinite(v)) somme += v;
    }
    // Divided by the integration time, so that measurements with different times can be compared.
    // A time of zero gives 0, with which the two calibration methods change nothing.
    CalculIntegrale = FTempsIntegration > 0 ? somme / FTempsIntegration : 0;
    Lux = CalculIntegrale * coeff4Lux;
    WattM2 = CalculIntegrale * coeff4WattM2;
    // 4. The plotted range.
    const double* x = fDataRelativeIrradianceX.data();
    const double* y = fDataRelativeIrradianceY_Oeil.data();
    // The samples must be in rising order of wavelength. The negated tests also step over NaN, for
    // which any comparison is false.
    fIndexDebut = 0;
    while (fIndexDebut < ndata && !(x[fIndexDebut] >= 350 * Nm)) ++fIndexDebut;
    fIndexFin = fIndexDebut;
    while (fIndexFin < ndata - 1 && !(x[fIndexFin] >= 800 * Nm)) ++fIndexFin;
    const bool vide = fIndexDebut >= ndata;
    // One below the first index: the loops over the range then do nothing.
    if (vide) fIndexFin = fIndexDebut - 1;
    // 5. Peaks, with the threshold of the previous spectrum.
    SeuilPics = IrradianceMax / 10 > 10 ? IrradianceMax / 10 : 10;
    // The threshold is a tenth of the maximum but not below 10: 50 after a maximum of 500, and 10
    // after one of 60.
    if (vide)
        fPics.fill(false);
    else
        DetecterPics(y, fIndexDebut, fIndexFin, SeuilPics, fPics);
    // 6. The largest plotted value.
    IrradianceMax = -1;
    // With no sample the maximum stays at -1, which TraceBande and Calibration both treat as a
    // dark spectrum.
    for (int32_t i = fIndexDebut; i <= fIndexFin; ++i)
        if (y[i] > IrradianceMax) IrradianceMax = y[i];
    // 7. The spectrum over the background.
    fImageSpectre = fImageFond;
    const int bas = H - 25;
    // Asking for writable pixels gives this image its own copy, so the kept background is not
    // drawn on. It is done before the painter starts, so both write to the same memory.
    uint32_t* pixels = reinterpret_cast<uint32_t*>(fImageSpectre.bits());
    // Row length in pixels, as the image states it; rows are addressed with this and not with W.
    const qsizetype pas = fImageSpectre.bytesPerLine() / 4;
    QPainter p(&fImageSpectre);
    p.setPen(QColor(0, 255, 0));
    int xPrec = 0, yPrec = 0;
    int xCour = 0, yCour = 0;
    if (!vide) {
        xCour = PixelX(x[fIndexDebut]);
        yCour = PixelY(y[fIndexDebut]);
        xPrec = xCour;
        yPrec = yCour;
    }
    std::vector<int32_t> pics;
    for (int32_t i = fIndexDebut; i <= fIndexFin; ++i) {
        const bool dernier = i == fIndexFin;
        // The last sample has no next one and uses its own position, as the first does for its
        // previous one.
        const int xSuiv = dernier ? xCour : PixelX(x[i + 1]);
        const int ySuiv = dernier ? yCour : PixelY(y[i + 1]);
        const double nm = x[i] / Nm;
        if (nm >= 370 && nm <= 790) {
            const uint32_t c = CouleurVersPixel(LongueurOndeVersCouleur(x[i])) | Noir;
            // A column runs halfway to each neighbour, so that no gap is left: with samples at
            // pixels 100, 110 and 124, the middle one fills 105 to 117.
            const int c0 = std::max(0, (xPrec + xCour) / 2), c1 = std::min(W - 1, (xSuiv + xCour) / 2);
            // Limited to the image because the pixels are written directly, without the painter's
            // clipping.
            const int y0 = std::clamp(yCour, 0, H), y1 = std::min(bas, H - 1);
            for (int r = y0; r <= y1; ++r) {
                uint32_t* ligne = pixels + r * pas;
                for (int col = c0; col <= c1; ++col) ligne[col] = c;
            }
        } else {
            p.drawLine(xPrec, yPrec, xCour, yCour);
        }
        // Only noted here and drawn after the loop, so that the columns of later samples do not
        // cover the marks.
        if (fPics[static_cast<size_t>(i)]) pics.push_back(i);
        xPrec = xCour;
        yPrec = yCour;
        xCour = xSuiv;
        yCour = ySuiv;
    }
    if (!pics.empty()) {
        p.setPen(Qt::yellow);
        p.setFont(QFont("Verdana", 8));
        for (int32_t i : pics) {
            const int px = PixelX(x[i]), py = PixelY(y[i]);
            p.drawLine(px - 7, py, px + 7, py);
            p.drawLine(px, py - 7, px, py + 7);
            // The label is turned to read upwards; restoring the state keeps the shift and
            // rotation from adding up on the next peak.
            p.save();
            p.translate(px - 7, py - 12);
            p.rotate(-90);
            p.drawText(0, 0, QString::number(static_cast<int>(std::lround(x[i] / Nm))) + " nm");
            p.restore();
        }
    }
    // Drawing must be finished before Montre shares the image with the widget.
    p.end();
    // 8. The colour band.
    TraceBande();
    // 9.
    Montre();
    // Montre has just shown an image without the crosshair, so it is drawn again at its last
    // position.
    if (fReticuleOn && fReticuleActif) Reticule(fReticule_PX, fReticule_PY);
}

void TTraceur_STR::TraceBande() {
    const int largeur = W, hauteur = HBande;
    if (fImageBande.width() != largeur || fImageBande.height() != hauteur)
        fImageBande = QImage(largeur, hauteur, QImage::Format_RGB32);
    fImageBande.fill(Noir);
    // A dark spectrum has no band (nothing to scale it by).
    if (!(IrradianceMax > 0) || fIndexDebut > fIndexFin) return;
    const double* x = fDataRelativeIrradianceX.data();
    const double* y = fDataRelativeIrradianceY_Oeil.data();
    uint32_t* pixels = reinterpret_cast<uint32_t*>(fImageBande.bits());
    const qsizetype pas = fImageBande.bytesPerLine() / 4;
    int32_t i = fIndexDebut;
    const int32_t fin = ndata - 1;
    // Column and sample advance together: i moves on while the next sample is nearer to the
    // column's wavelength. It does not go back, which relies on rising wavelengths.
    for (int c = 0; c < largeur; ++c) {
        const double lambda = ValeurX(c);
        // Columns outside this range keep the black of the fill.
        if (!(lambda >= 370 * Nm && lambda <= 790 * Nm)) continue;
        while (i < fin && std::fabs(x[i + 1] - lambda) < std::fabs(x[i] - lambda)) ++i;
        // Scaled to the maximum: the highest value gives 100 × 2.55 × 1.8 = 459, a quarter of it
        // 114.75, rounded to 115. Above 500 it is cut, and an invalid sample counts as 0.
        double lumiere = y[i] * 100 / IrradianceMax * 2.55 * 1.8;
        lumiere = std::isfinite(lumiere) ? std::clamp(lumiere, 0.0, 500.0) : 0;
        TCouleur couleur = LongueurOndeVersCouleur(lambda);
        AssombrirCouleur(couleur, static_cast<int>(std::lround(lumiere)));
        const uint32_t v = CouleurVersPixel(couleur) | Noir;
        for (int r = 0; r < hauteur; ++r) pixels[r * pas + c] = v;
    }
}

// The widgets repaint at the next turn of the event loop, since update only asks for it.
void TTraceur_STR::Montre() {
    if (fSpectre) {
        fSpectre->Image = fImageSpectre;
        fSpectre->update();
    }
    if (fBande) {
        fBande->Image = fImageBande;
        fBande->update();
    }
}

void TTraceur_STR::Reticule(int x, int y) {
    // Only the plotting area counts: right of the vertical axis and above the horizontal one.
    fReticuleOn = x != -1 && y != -1 && x >= 50 && x <= W - 1 && y >= 0 && y <= H - 26;
    const bool montre = fReticuleOn && fReticuleActif;
    if (fLabelReticuleX) fLabelReticuleX->setVisible(montre);
    if (fLabelReticuleY) fLabelReticuleY->setVisible(montre);
    if (!fSpectre) return;
    if (!montre) {
        // Puts the image without the crosshair back, which removes the one drawn before.
        fSpectre->Image = fImageSpectre;
        fSpectre->update();
        return;
    }
    // Kept only for a position that is shown, so a later redraw starts from a valid point.
    fReticule_PX = x;
    fReticule_PY = y;
    // Drawn on a copy, so that moving the mouse does not need the spectrum to be drawn again.
    QImage image = fImageSpectre;
    {
        QPainter p(&image);
        const QColor c(111, 142, 196);
        p.setPen(c);
        p.setBrush(c);
        p.drawPolygon(QPolygon({QPoint(50, y), QPoint(60, y - 2), QPoint(60, y + 2)}));
        p.drawLine(60, y, W, y);
        p.drawPolygon(QPolygon({QPoint(x, H - 25), QPoint(x - 2, H - 35), QPoint(x + 2, H - 35)}));
        p.drawLine(x, 0, x, H - 35);
    }
    fSpectre->Image = image;
    fSpectre->update();
    auto remplit = [](const std::string& format, const QString& valeur) {
        QString f = QString::fromStdString(format);
        return f.replace("%s", valeur);
    };
    if (fLabelReticuleX) fLabelReticuleX->setText(remplit(FReticule_X, TexteValeur(true, ValeurX(x))));
    if (fLabelReticuleY) fLabelReticuleY->setText(remplit(FReticule_Y, TexteValeur(false, ValeurY(y))));
}

void TTraceur_STR::PleineEchelle() {
    MaxRelativeIradianceVide = 15647;
    // The background comes first, as it computes the coefficients the spectrum is placed with. If
    // measuring is active, the second call also reads the instrument again.
    TraceFond();
    TraceSpectrographie();
}

void TTraceur_STR::Calibration() {
    // A dark spectrum keeps the scale it has.
    if (IrradianceMax > 0) MaxRelativeIradianceVide = IrradianceMax;
    TraceFond();
    TraceSpectrographie();
}

void TTraceur_STR::SetSensbiliteOeilHumainActif(bool actif) {
    fSensbiliteOeilHumainActif = actif;
    // Drawn on the same vertical scale as before; only the weighting changes.
    TraceSpectrographie();
}

void TTraceur_STR::EtalonnerLux(double valeur) {
    // Chosen so that the current integral reads as valeur: 500 for an integral of 250 gives 2. Lux
    // itself changes at the next TraceSpectrographie. Without a measured integral the coefficient
    // is kept.
    if (CalculIntegrale != 0) coeff4Lux = valeur / CalculIntegrale;
}

void TTraceur_STR::EtalonnerWattM2(double valeur) {
    // Works from the same integral but sets its own coefficient, so the two calibrations do not
    // affect each other.
    if (CalculIntegrale != 0) coeff4WattM2 = valeur / CalculIntegrale;
}
