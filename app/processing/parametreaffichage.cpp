/*
 * Draws the trajectory of a moving point, given as x(t) and y(t), with its velocity and
 * acceleration vectors. AjusteCourbe fetches the two curves and derives them into VX, VY, AX and
 * AY; AjusteDimenssion then computes the axis transformation, the vector scales, the background
 * and finally the vectors. That order matters, since the scales use the transformation and both
 * drawings use the scales or the transformation. The background holds grid, axes and trajectory,
 * so a change of current point or of shown vectors only needs Peindre. Missing values travel as
 * NaN and are skipped when drawing.
 */
#include "app/graph/nomcourbe.h"
#include "app/processing/parametreaffichage.h"

#include "app/graph/imageflicker.h"
#include "app/graph/servicesgraphe.h"
#include "app/graph/unitesgraphe.h"
#include "app/main/questionneur.h"
#include "app/processing/fichetraitementbase.h"
#include "app/processing/gestionobjetcom.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/marquetexte.h"
#include "core/base/texte/fctguid.h"
#include "shared/safearray.h"
#include "shared/safecall.h"
#include "shared/traitementcourbes.h"
#include "shared/unites.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

namespace {

constexpr TColor kCouleurTexte = 3103867;
constexpr TColor kCouleurGrille = 15791359;
constexpr TColor kCouleurGrilleForte = 11591935;
constexpr double kAngleBarbe = 2.6166666666666667;
constexpr int kDistancePointMax = 12;
const char* const kUniteTemps = "{69405710-DA29-48F9-BF51-15267642CEF1}";
const char* const kUniteVitesse = "{5D825BB5-3B48-40F2-8CB6-E30F94BC951E}";
const char* const kUniteAcceleration = "{475D5BB1-D856-44A4-9E0C-1BA97BCB7AED}";

QFont PoliceFond(int taille = 12) {
    QFont f("Verdana");
    // Points are turned into pixels at 96 dots per inch, 12 points giving 16 pixels, so margins
    // and labels measure the same on any device.
    f.setPixelSize(taille * 4 / 3);
    return f;
}

ComPtr<ICourbe1D> Var(const ComPtr<ICourbe2D>& c, bool x) {
    ComPtr<ICourbe1D> v;
    if (c) OleCheck(x ? c->Get_X(v.Put()) : c->Get_Y(v.Put()));
    return v;
}

double Valeur(const ComPtr<ICourbe1D>& v, int32_t i) {
    // A missing variable or an index outside the data gives NaN instead of an error, so callers
    // can loop over n points even when one curve is shorter.
    double d = NaNPirox;
    if (!v) return d;
    int32_t n = 0;
    OleCheck(v->Get_NbData(&n));
    if (i < 0 || i >= n) return NaNPirox;
    OleCheck(v->Get_Valeur(i, &d));
    return d;
}

// Smallest and largest of the first n values, NaN left out; false when all are NaN.
bool Bornes(const ComPtr<ICourbe1D>& v, int32_t n, double& mini, double& maxi) {
    // Starting from crossed infinities makes the final test enough: without a finite value mini
    // stays above maxi and the answer is false. A single value gives mini == maxi and true.
    // Infinite values are skipped like NaN.
    mini = std::numeric_limits<double>::infinity();
    maxi = -mini;
    for (int32_t i = 0; i < n; ++i) {
        const double d = Valeur(v, i);
        if (!std::isfinite(d)) continue;
        mini = std::min(mini, d);
        maxi = std::max(maxi, d);
    }
    return mini <= maxi;
}

// The name of a curve's ordinate, with " en <symbol>" when its unit has a symbol.
std::string NomAvecUnite(const ComPtr<ICourbe2D>& c) {
    const ComPtr<ICourbe1D> y = Var(c, false);
    std::string nom, unite;
    OleCheck(y->Get_NomAvecIndex(&nom));
    OleCheck(y->Get_Unite(&unite));
    if (ComPtr<IUnites> u = ManagerUnites()) {
        const std::string symbole = SymboleUnite(UniteDe(u.Get(), TFctGuid::StringToGuidSecurise(unite)).Get());
        if (!symbole.empty()) nom += " " + i18n::_("en") + " " + symbole;
    }
    return nom;
}

} // namespace

int TypeTransformation::Pixel(double v) const {
    const double p = v * ampli + offset;
    // NaN becomes a position far off the image. Half of the smallest int leaves room for callers
    // to subtract it from the height or add a shift without overflow.
    if (std::isnan(p)) return std::numeric_limits<int>::min() / 2;
    // The clamp keeps the rounded value within int when a point lies far outside the frame.
    return static_cast<int>(std::lround(std::clamp(p, -1e8, 1e8)));
}

double ArrondiEchelleVecteur(double v) {
    if (!std::isfinite(v) || v == 0) return v;
    // e is the power of ten of the third significant digit: for 12.34 it is 1 - 2 = -1, so p = 0.1
    // and r = 12.3.
    const double e = std::floor(std::log10(std::fabs(v))) - 2;
    const double p = std::pow(10.0, e);
    double r = std::round(v / p) * p;
    // Back to the shortest decimal writing of the three digits.
    r = std::stod(QString::number(r, 'g', 3).toStdString());
    // Above 1 the scale moves to the next integer, 12.3 giving 13 and an exact 20 giving 21. A
    // larger scale means shorter vectors, so this rounding does not lengthen them.
    if (r > 1) r = std::trunc(r) + 1;
    return r;
}

// ---------------------------------------------------------------------------------------------
// Saved properties

const TClasseInfo& TParametreAffichage::StaticClassInfo() {
    using M = TParametreAffichage;
    using P = TProp<M>;
    // The properties declared with Acces go through their setters during loading too. Setters that
    // repaint do nothing then if no image is attached, because Peindre returns at once.
    static const TClasseInfo info(
        "TParametreAffichage", &TMemorisationTraitement::StaticClassInfo(), FabriqueDe<M>,
        {
            P::Acces("VecteurAfficher", tkWString, "WideString", &M::VecteurAfficher, &M::SetVecteurAfficher),
            P::Booleen("Animation", &M::Animation),
            P::Acces("EchelleVecteurVit", tkFloat, "Double", &M::EchelleVecteurVit, &M::SetEchelleVecteurVit),
            P::Acces("EchelleVecteurAcc", tkFloat, "Double", &M::EchelleVecteurAcc, &M::SetEchelleVecteurAcc),
            P::Acces("PointCourant", tkInteger, "Integer", &M::PointCourant, &M::SetPointCourant),
            P::Acces("AfficheVecteurVit", tkEnumeration, "Boolean", &M::AfficheVecteurVit,
                     &M::SetAfficheVecteurVit, {"False", "True"}),
            P::Acces("AfficheVecteurAcc", tkEnumeration, "Boolean", &M::AfficheVecteurAcc,
                     &M::SetAfficheVecteurAcc, {"False", "True"}),
        });
    return info;
}

namespace {
const TEnregistreClasse enregistreParametreAffichage(TParametreAffichage::StaticClassInfo());
} // namespace

TParametreAffichage::TParametreAffichage() {
    InitValeur();
    FImage = nullptr;
    // The four work curves receive the derivatives. Without a curve manager they stay null, and
    // reading them gives NaN.
    if (ComPtr<ICourbes2D> m = ManagerCourbes()) {
        for (ComPtr<ICourbe2D>* c : {&VX, &VY, &AX, &AY})
            OleCheck(m->NouvelleCourbe2D(c->Put()));
    }
}

TParametreAffichage::~TParametreAffichage() {
    TabVecteur.clear();
    Abscisse = nullptr;
    Ordonne = nullptr;
    LibereCourbesTravail();
}

void TParametreAffichage::LibereCourbesTravail() {
    for (ComPtr<ICourbe2D>* c : {&VX, &VY, &AX, &AY}) {
        // CleanBeforeDestroy is called through the pointer, so it has to come before the reference
        // is dropped.
        if (*c) (*c)->CleanBeforeDestroy();
        *c = nullptr;
    }
}

void TParametreAffichage::InitValeur() {
    Animation = false;
    DecalageX = DecalageY = 0;
    TX = TY = TypeTransformation{};
    StyleCourbe = SA_TraitRond;
    FPointCourant = 0;
    MAJValeursPointCourant();
    // These setters ignore their value while the scales are automatic, so the automatic flag is
    // raised only after them; raised first, it would make both calls do nothing.
    SetEchelleVecteurVit(50);
    SetEchelleVecteurAcc(50);
    FAfficheVecteurVit = FAfficheVecteurAcc = true;
    FEchelleVecteurAuto = true;
    CouleurCourbe = CouleurQt(kCouleurTexte);
    CouleurVecteurVit = CouleurQt(16711680);
    CouleurVecteurAcc = CouleurQt(255);
    CouleurFond = Qt::white;
}

void TParametreAffichage::AfterSet() {
    TMemorisationTraitement::AfterSet();
    // An animation is started only by the user: a document never restarts one.
    Animation = false;
}

std::string TParametreAffichage::VecteurAfficher() const {
    std::string t;
    t.reserve(TabVecteur.size());
    // One character per point: marks on the first and third of three points give "101".
    for (const bool b : TabVecteur) t += b ? '1' : '0';
    return t;
}

void TParametreAffichage::SetVecteurAfficher(std::string v) {
    // The text's length decides the number of marks, and any character but '1' counts as unmarked.
    // AjusteCourbe later fits the length to the curves.
    TabVecteur.assign(v.size(), false);
    for (size_t i = 0; i < v.size(); ++i) TabVecteur[i] = v[i] == '1';
}

void TParametreAffichage::SetEchelleVecteurVit(double v) {
    // A manual scale is taken only while the automatic mode is off. Nothing is redrawn here, so
    // the caller must call Peindre for it to show.
    if (v != FEchelleVecteurVit && !FEchelleVecteurAuto) FEchelleVecteurVit = v;
}

void TParametreAffichage::SetEchelleVecteurAcc(double v) {
    if (v != FEchelleVecteurAcc && !FEchelleVecteurAuto) FEchelleVecteurAcc = v;
}

void TParametreAffichage::SetEchelleVecteurAuto(bool v) {
    FEchelleVecteurAuto = v;
    // Turning the automatic mode on computes the scales at once, without repainting. Turning it
    // off keeps the last computed scales as the starting point for manual values.
    if (v) CalculerLesEchelles();
}

void TParametreAffichage::SetPointCourant(int32_t v) {
    // The values are refreshed even for the same index, since the curves may have changed; only a
    // real change of index repaints.
    const bool change = v != FPointCourant;
    FPointCourant = v;
    MAJValeursPointCourant();
    if (change) Peindre();
}

void TParametreAffichage::SetAfficheVecteurVit(bool v) {
    FAfficheVecteurVit = v;
    Peindre();
}

void TParametreAffichage::SetAfficheVecteurAcc(bool v) {
    FAfficheVecteurAcc = v;
    Peindre();
}

void TParametreAffichage::SetImageFlickerGraphique(TImageFlicker* image) {
    FImage = image;
    // The margins are computed only once an image is attached, so they must be worked out again
    // here.
    CalculeBords();
}

// ---------------------------------------------------------------------------------------------
// Curves and values

bool TParametreAffichage::CourbesValides() const {
    // At least three points in each curve, the same minimum CalculVitesseEtAcc demands of the
    // points that have a time.
    return Abscisse && Ordonne && NbDataCourbe(Abscisse) > 2 && NbDataCourbe(Ordonne) > 2;
}

int32_t TParametreAffichage::NombreDePoints() const {
    if (!CourbesValides()) return 0;
    // The shorter curve sets the count, so an index below it is valid in both.
    return std::min(NbDataCourbe(Abscisse), NbDataCourbe(Ordonne));
}

double TParametreAffichage::ValeurY(const ComPtr<ICourbe2D>& c, int32_t i) const {
    return Valeur(Var(c, false), i);
}

double TParametreAffichage::ValeurX(const ComPtr<ICourbe2D>& c, int32_t i) const {
    return Valeur(Var(c, true), i);
}

void TParametreAffichage::AjusteCourbe(bool aForceMessage) {
    Abscisse = GetSourceDirect();
    Ordonne = GetSource2Direct();
    if (!CourbesValides()) {
        // Without usable curves the displayed values become NaN; the transformation and the images
        // are left as they are.
        MAJValeursPointCourant();
        return;
    }
    // Marks of points that still exist are kept and added points start unmarked. This comes before
    // the painting that reads the marks.
    TabVecteur.resize(static_cast<size_t>(NombreDePoints()), false);
    CalculVitesseEtAcc(aForceMessage);
    MAJValeursPointCourant();
    AjusteDimenssion();
}

void TParametreAffichage::AjusteDimenssion() {
    // The scales need TX.ampli and TY.ampli, so the transformation comes first. PeindreFond only
    // fills the background; the image is refreshed by the Peindre that follows.
    DetermineTransformationXY();
    CalculerLesEchelles();
    PeindreFond();
    Peindre();
}

namespace {
// A free curve holding the points kept of c (X and Y values at those indexes).
ComPtr<ICourbe2D> CopieRetenue(ICourbes2D& m, const ComPtr<ICourbe2D>& c, const std::vector<int32_t>& retenus) {
    ComPtr<ICourbe2D> r;
    OleCheck(m.NouvelleCourbe2D(r.Put()));
    for (bool x : {true, false}) {
        const ComPtr<ICourbe1D> source = Var(c, x), cible = Var(r, x);
        // The size is set before the values, which are then packed: with indexes 0, 2 and 3 kept,
        // point 2 goes to slot 1.
        OleCheck(cible->Set_NbData(static_cast<int32_t>(retenus.size())));
        for (size_t k = 0; k < retenus.size(); ++k)
            OleCheck(cible->Set_Valeur(Valeur(source, retenus[k]), static_cast<int32_t>(k)));
    }
    return r;
}

// Spreads the values computed on the kept points back over n points, NaN at the others.
void Etale(const ComPtr<ICourbe2D>& compacte, const ComPtr<ICourbe2D>& cible, const std::vector<int32_t>& retenus,
           int32_t n) {
    for (bool x : {true, false}) {
        const ComPtr<ICourbe1D> source = Var(compacte, x), v = Var(cible, x);
        OleCheck(v->Set_NbData(n));
        // NaN is written everywhere first, so results of an earlier calculation do not remain at
        // skipped points. Slot 1 of the packed curve then returns to index 2, and index i means
        // the same point in the derivatives as in the sources.
        for (int32_t i = 0; i < n; ++i)
            OleCheck(v->Set_Valeur(NaNPirox, i));
        for (size_t k = 0; k < retenus.size(); ++k)
            OleCheck(v->Set_Valeur(Valeur(source, static_cast<int32_t>(k)), retenus[k]));
    }
}
} // namespace

void TParametreAffichage::CalculVitesseEtAcc(bool aForceMessage) {
    if (!CourbesValides()) return;
    try {
        // Errors in this block, this one included, end in the handler below as a message to the
        // user; they do not reach the caller.
        TGestionObjetCOM* g = GestionObjetCOM();
        if (!g || !g->fTraitementCourbe2D)
            throw std::runtime_error(i18n::_("Le service de traitement des courbes est absent"));
        ITraitementCourbe2D& t = *g->fTraitementCourbe2D;
        // Frames without a time (skipped while pointing a video) are left out of the derivatives.
        const int32_t n = NombreDePoints();
        std::vector<int32_t> retenus;
        // A point is kept only if it has a time in both curves: the two packed copies must stay
        // aligned, since x and y of one index are combined into one vector.
        for (int32_t i = 0; i < n; ++i)
            if (std::isfinite(ValeurX(Abscisse, i)) && std::isfinite(ValeurX(Ordonne, i))) retenus.push_back(i);
        const int32_t ignores = n - static_cast<int32_t>(retenus.size());
        ComPtr<ICourbes2D> m = ManagerCourbes();
        // With no point to leave out, the curves are derived directly and no copy is made. The
        // same path serves when no manager is there to create the copies.
        if (ignores == 0 || !m) {
            OleCheck(t.Deriver(Abscisse.Get(), VX.Get(), 0));
            OleCheck(t.Deriver(Ordonne.Get(), VY.Get(), 0));
            OleCheck(t.DeriveeSeconde(Abscisse.Get(), AX.Get(), 3));
            OleCheck(t.DeriveeSeconde(Ordonne.Get(), AY.Get(), 3));
        } else {
            if (retenus.size() < 3) throw std::runtime_error(i18n::_("Il n'y a pas assez de point"));
            const ComPtr<ICourbe2D> x = CopieRetenue(*m.Get(), Abscisse, retenus);
            const ComPtr<ICourbe2D> y = CopieRetenue(*m.Get(), Ordonne, retenus);
            // cible refers to the same curve object as the member, so Etale writes straight into
            // VX, VY, AX and AY.
            struct TResultat {
                ComPtr<ICourbe2D> compacte, cible;
            } r[4] = {{nullptr, VX}, {nullptr, VY}, {nullptr, AX}, {nullptr, AY}};
            for (TResultat& e : r)
                OleCheck(m->NouvelleCourbe2D(e.compacte.Put()));
            // The temporary curves are cleaned by a destructor, so this happens even when a
            // derivation or the spreading throws.
            struct TLibere {
                std::vector<ComPtr<ICourbe2D>> c;
                ~TLibere() {
                    for (auto& e : c)
                        if (e) e->CleanBeforeDestroy();
                }
            } libere{{x, y, r[0].compacte, r[1].compacte, r[2].compacte, r[3].compacte}};
            OleCheck(t.Deriver(x.Get(), r[0].compacte.Get(), 0));
            OleCheck(t.Deriver(y.Get(), r[1].compacte.Get(), 0));
            OleCheck(t.DeriveeSeconde(x.Get(), r[2].compacte.Get(), 3));
            OleCheck(t.DeriveeSeconde(y.Get(), r[3].compacte.Get(), 3));
            for (const TResultat& e : r)
                Etale(e.compacte, e.cible, retenus, n);
        }
        // A success re-arms the error message, so the next failure is shown again.
        ErreurDejaAffichee = false;
        // The notice appears only when the number of skipped points changes: 3 skipped points are
        // announced once, stay silent on the next calculation, and are announced again after a
        // calculation with none or another number.
        if (ignores != PointsSansTemps && ignores > 0) {
            char texte[200];
            std::snprintf(texte, sizeof texte,
                          i18n::_("%d image(s) sans temps ignorée(s) : vitesses et accélérations calculées sur les "
                                  "%d autres").c_str(),
                          ignores, static_cast<int>(retenus.size()));
            TQuestionneur::Informe(TTypeDialogue::Information, i18n::_("Tracé de vecteurs en mécanique") + "\r\n" + texte);
        }
        PointsSansTemps = ignores;
    } catch (const std::exception& e) {
        // Recalculations that keep failing show their message once, unless the caller forces it.
        if (aForceMessage || !ErreurDejaAffichee)
            TQuestionneur::Informe(TTypeDialogue::Information,
                                   i18n::_("Tracé de vecteurs en mécanique") + "\r\n" + i18n::_(e.what()));
        ErreurDejaAffichee = true;
    }
}

void TParametreAffichage::MAJValeursPointCourant() {
    const double nan = NaNPirox;
    // Everything starts as NaN, so the early return below leaves no value from the previous point
    // on display.
    PositionT = PositionX = PositionY = NormeVitesseX = NormeVitesseY = NormeVitesse = NormeAccelerationX =
        NormeAccelerationY = NormeAcceleration = nan;
    const int32_t n = NombreDePoints();
    if (n <= 0 || FPointCourant < 0 || FPointCourant > n - 1) return;
    const int32_t i = FPointCourant;
    // Time is the X of the abscissa curve; the position's two coordinates are the Y values of the
    // two curves.
    PositionT = ValeurX(Abscisse, i);
    PositionX = ValeurY(Abscisse, i);
    PositionY = ValeurY(Ordonne, i);
    NormeVitesseX = ValeurY(VX, i);
    NormeVitesseY = ValeurY(VY, i);
    NormeAccelerationX = ValeurY(AX, i);
    NormeAccelerationY = ValeurY(AY, i);
    // A NaN component makes the norm NaN, so a partly known vector shows no misleading length.
    NormeVitesse = std::sqrt(NormeVitesseX * NormeVitesseX + NormeVitesseY * NormeVitesseY);
    NormeAcceleration = std::sqrt(NormeAccelerationX * NormeAccelerationX + NormeAccelerationY * NormeAccelerationY);
}

TypeVecteur TParametreAffichage::DonneVecteurVitesse(int32_t aIndex) const {
    // The components are raw values in the curves' units; TraceVecteur divides them by the scale
    // when drawing.
    return {aIndex, ValeurY(Abscisse, aIndex), ValeurY(Ordonne, aIndex), ValeurY(VX, aIndex), ValeurY(VY, aIndex)};
}

TypeVecteur TParametreAffichage::DonneVecteurAcc(int32_t aIndex) const {
    return {aIndex, ValeurY(Abscisse, aIndex), ValeurY(Ordonne, aIndex), ValeurY(AX, aIndex), ValeurY(AY, aIndex)};
}

// ---------------------------------------------------------------------------------------------
// Frame and scales

int TParametreAffichage::LargeurImage() const {
    return FImage ? FImage->BitmapFond().width() : 0;
}

int TParametreAffichage::HauteurImage() const {
    return FImage ? FImage->BitmapFond().height() : 0;
}

void TParametreAffichage::CalculeBords() {
    if (!FImage) return;
    const QFontMetrics fm(PoliceFond());
    // Rounds up to a multiple of 25, 57 giving 75 and 50 staying 50. TraceAxes draws a strong grid
    // line every 25 pixels from the left, so the vertical axis falls on one of them.
    auto multiple25 = [](int v) { return (v + 24) / 25 * 25; };
    BordGauche = multiple25(fm.horizontalAdvance("X999X9X"));
    BordBas = multiple25(fm.height());
}

QRect TParametreAffichage::ZoneDessin() const {
    return QRect(QPoint(BordGauche, 0), QPoint(LargeurImage(), HauteurImage() - BordBas));
}

void TParametreAffichage::DetermineTransformationXY() {
    // Reset first, so that the early returns below do not leave the scale of earlier curves in
    // place.
    TX = TY = TypeTransformation{};
    if (!CourbesValides()) return;
    const int32_t n = NombreDePoints();
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    if (!Bornes(Var(Abscisse, false), n, xmin, xmax) || !Bornes(Var(Ordonne, false), n, ymin, ymax)) return;
    const double W = LargeurImage() - BordGauche, H = HauteurImage() - BordBas;
    if (W <= 0 || H <= 0) return;
    // A trajectory along one axis (or a still point) is scaled by the other axis alone.
    const double sx = xmax > xmin ? 0.8 * W / (xmax - xmin) : std::numeric_limits<double>::infinity();
    const double sy = ymax > ymin ? 0.8 * H / (ymax - ymin) : std::numeric_limits<double>::infinity();
    // One scale serves both axes, so shapes and vector directions are not distorted. With W = 400,
    // H = 300, x over 2 units and y over 1, sx is 160 and sy 240, so s = 160 and the trajectory
    // fills at most 80 % of each side.
    double s = std::min(sx, sy);
    // Both ranges are zero for a point that does not move; any finite scale will do, and the point
    // is centred.
    if (!std::isfinite(s)) s = 1;
    TX.ampli = TY.ampli = s;
    // Centres the range in the free width. With s = 160, W = 400 and x from 0 to 2, the width
    // shows 2.5 units, so 0.25 unit or 40 pixels stay free on each side. The same is done for y,
    // measured from the bottom of the image.
    TX.offset = BordGauche - s * (xmin - (W / s - (xmax - xmin)) / 2);
    TY.offset = BordBas - s * (ymin - (H / s - (ymax - ymin)) / 2);
}

void TParametreAffichage::CalculerLesEchelles() {
    if (!FEchelleVecteurAuto || !CourbesValides()) return;
    const double W = LargeurImage() - BordGauche, H = HauteurImage() - BordBas;
    auto extreme = [](const ComPtr<ICourbe2D>& c, double& v) {
        // Without a derivative curve or data there is no extreme, and the scale concerned keeps
        // its value.
        if (!c || NbDataCourbe(c) == 0) return false;
        double mini = 0, maxi = 0;
        OleCheck(Var(c, false)->Get_DataMin(&mini));
        OleCheck(Var(c, false)->Get_DataMax(&maxi));
        if (std::isnan(mini) || std::isnan(maxi)) return false;
        v = std::max(std::fabs(mini), std::fabs(maxi));
        return true;
    };
    auto echelle = [&](const ComPtr<ICourbe2D>& cx, const ComPtr<ICourbe2D>& cy, double diviseur, double& cible) {
        double mx = 0, my = 0;
        // A missing value leaves the scale as it was (the velocity's rule, kept for the acceleration
        // too: a NaN scale would draw nothing and show nothing sensible).
        if (!extreme(cx, mx) || !extreme(cy, my)) return;
        // A zero scale could not be used: TraceVecteur divides by it and therefore draws nothing
        // for 0.
        if (mx == 0 && my == 0) return;
        // The scale that brings the largest component down to W / diviseur or H / diviseur,
        // whichever asks for more. With ampli 160, a component of 5, W = 400 and diviseur 3, it is
        // 800 / 133.3 = 6, rounded to 7, so the vector spans about 114 pixels.
        const double e = std::max(TX.ampli * mx / (W / diviseur), TY.ampli * my / (H / diviseur));
        if (std::isfinite(e)) cible = ArrondiEchelleVecteur(e);
    };
    // Velocities may span up to a third of the drawing area and accelerations up to half.
    echelle(VX, VY, 3, FEchelleVecteurVit);
    echelle(AX, AY, 2, FEchelleVecteurAcc);
}

// ---------------------------------------------------------------------------------------------
// Drawing

QImage* TParametreAffichage::CanvasCourant() const {
    if (!FImage || LargeurImage() <= 1 || HauteurImage() <= 1) return nullptr;
    // ModeFond chooses the layer, so the drawing code need not know which one it works on.
    return ModeFond ? &FImage->CanvasFond() : &FImage->Canvas();
}

void TParametreAffichage::PeindreFond() {
    if (!FImage) return;
    FImage->EffaceFond();
    // Raised only while the background is drawn. If it stayed true, Peindre would put its vectors
    // into the background, where they would remain after the current point moved.
    ModeFond = true;
    if (QImage* image = CanvasCourant()) {
        QPainter p(image);
        // The axes come first because TraceAxes starts by filling the whole image with white.
        TraceAxes(p);
        TraceNomsAxes(p);
        TraceTrajectoire(p);
    }
    ModeFond = false;
}

void TParametreAffichage::TraceAxes(QPainter& p) {
    const int L = LargeurImage(), H = HauteurImage();
    p.fillRect(0, 0, L, H, Qt::white);
    const QColor fine = CouleurQt(kCouleurGrille), forte = CouleurQt(kCouleurGrilleForte);
    for (int k = 0, x = 0; x < L; ++k, x += 5) {
        p.setPen(QPen(k % 5 == 0 ? forte : fine, 1));
        p.drawLine(x, 0, x, H - 1);
    }
    // The horizontal lines are counted from the bottom row, like the y positions, so the grid
    // keeps its place at the bottom whatever the image height.
    for (int k = 0, y = H - 1; y >= 0; ++k, y -= 5) {
        p.setPen(QPen(k % 5 == 0 ? forte : fine, 1));
        p.drawLine(0, y, L - 1, y);
    }
    p.setPen(QPen(CouleurQt(kCouleurTexte), 2));
    p.drawLine(0, H - BordBas, L - 1, H - BordBas);
    p.drawLine(BordGauche, 0, BordGauche, H - 1);
    TraceGraduation(p, true);
    TraceGraduation(p, false);
}

void TParametreAffichage::TraceGraduation(QPainter& p, bool axeX) {
    const int L = LargeurImage(), H = HauteurImage();
    const TypeTransformation& T = axeX ? TX : TY;
    const double etendue = (axeX ? L - BordGauche : H - BordBas) / T.ampli;
    // Aims at about five labels over the visible range. The test below also rejects NaN, and zero
    // would keep the first loop from ending.
    double m = etendue / 5;
    if (!(m > 0) || !std::isfinite(m)) return;
    int e = 0;
    // The two loops bring m above 1 and at most 10, and e records the power of ten used. For a
    // visible range of 2.5, m goes from 0.5 to 50 and back to 5, with e = 1.
    while (m < 10) {
        m *= 10;
        ++e;
    }
    while (m > 10) {
        m /= 10;
        --e;
    }
    // An integer step just above m, between 2 and 11, so at most five steps fit in the range. For
    // m = 5 the step is 6, which stands for 0.6 when e = 1.
    const int64_t pas = static_cast<int64_t>(m) + 1;
    const double puissance = std::pow(10.0, e);
    const double bord = T.Valeur(axeX ? BordGauche : BordBas) * puissance;
    // Keeps the conversion to a 64-bit integer below within its range.
    if (!std::isfinite(bord) || std::fabs(bord) > 1e15) return;
    // The first label is brought to a multiple of the step, so 0 is labelled when it is visible.
    // With an edge value of -0.25 and e = 1, bord is -2.5, premier becomes -1, then 0, and the
    // labels are 0, 6, 12, 18.
    int64_t premier = static_cast<int64_t>(std::trunc(bord)) + 1;
    premier -= premier % pas;

    p.setFont(PoliceFond());
    p.setPen(CouleurQt(kCouleurTexte));
    const QFontMetrics fm(PoliceFond());
    // The exponent box: "x10" and the exponent, bottom right for x, top left for y.
    QRect boite;
    if (e != 0) {
        const QFont petite = PoliceFond(static_cast<int>(std::lround(12 * 0.7)));
        // Labels are values multiplied by 10^e, so the reader has to multiply them by 10^-e: label
        // 6 with exponent -1 means 0.6.
        const QString exposant = QString::number(-e);
        const int l = fm.horizontalAdvance("x10") + QFontMetrics(petite).horizontalAdvance(exposant) + 6;
        const int h = fm.height() + 4;
        boite = axeX ? QRect(L - l - 2, H - h - 1, l, h) : QRect(2, 2, l, h);
        p.setBrush(Qt::white);
        p.drawRect(boite);
        p.drawText(boite.left() + 3, boite.bottom() - fm.descent() - 2, "x10");
        p.setFont(petite);
        p.drawText(boite.left() + 3 + fm.horizontalAdvance("x10"), boite.top() + QFontMetrics(petite).ascent() + 1,
                   exposant);
        p.setFont(PoliceFond());
        p.setBrush(Qt::NoBrush);
    }
    // More candidates than can be visible, some before the first label; the tests below drop those
    // that fall outside.
    for (int k = -3; k <= 8; ++k) {
        const int64_t etiquette = premier + k * pas;
        const QString texte = QString::number(etiquette);
        const int pos = T.Pixel(static_cast<double>(etiquette) / puissance);
        const int l = fm.horizontalAdvance(texte);
        if (axeX) {
            const int gauche = pos - l / 2;
            // A label that would be cut by the axis or the image edge is left out whole. The next
            // test keeps 10 pixels free before the exponent box.
            if (gauche < BordGauche || gauche + l > L) continue;
            if (e != 0 && gauche + l > boite.left() - 10) continue;
            p.drawText(gauche, H - BordBas + 2 + fm.ascent(), texte);
        } else {
            // T.Pixel counts from the bottom, so it is turned into a screen row. Labels near the
            // top are dropped, with a wider band when the exponent box stands there.
            const int y = H - pos;
            if (y >= H - BordBas || y <= 9) continue;
            if (e != 0 && y <= 27) continue;
            p.drawText(8, y - fm.height() / 2 + fm.ascent(), texte);
        }
    }
}

void TParametreAffichage::TraceNomsAxes(QPainter& p) {
    if (!CourbesValides()) return;
    const int L = LargeurImage(), H = HauteurImage();
    p.setFont(PoliceFond());
    p.setPen(CouleurQt(kCouleurTexte));
    p.setBackgroundMode(Qt::TransparentMode);
    const QFontMetrics fm(PoliceFond());
    const QString nx = QString::fromStdString(NomAvecUnite(Abscisse));
    const QString ny = QString::fromStdString(NomAvecUnite(Ordonne));
    // The x name ends at the right edge just above the horizontal axis, and the y name starts at
    // the top just right of the vertical one.
    p.drawText(L - fm.horizontalAdvance(nx) - 4, H - BordBas - fm.descent() - 3, nx);
    p.drawText(BordGauche + 4, fm.ascent() + 2, ny);
}

bool TParametreAffichage::LigneClippee(const QRect& r, QPointF& a, QPointF& b, bool* aPremiereCoupee) {
    // Liang-Barsky on the rectangle's edges.
    const double x0 = r.left(), x1 = r.right(), y0 = r.top(), y1 = r.bottom();
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    double t0 = 0, t1 = 1;
    const double pp[4] = {-dx, dx, -dy, dy};
    const double qq[4] = {a.x() - x0, x1 - a.x(), a.y() - y0, y1 - a.y()};
    for (int i = 0; i < 4; ++i) {
        // The segment is parallel to this edge: it is either wholly on the wrong side or not
        // limited by it. This also avoids dividing by zero when both ends coincide.
        if (pp[i] == 0) {
            if (qq[i] < 0) return false;
            continue;
        }
        const double t = qq[i] / pp[i];
        // A negative pp means the line enters through this edge, which can only raise t0;
        // otherwise it leaves and can only lower t1. From (-10, 5) to (10, 5) with the left edge
        // at 0, t0 = -10 / -20 = 0.5 and a becomes (0, 5).
        if (pp[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    // a may be overwritten before b is computed, and both need the original start.
    const QPointF debut = a;
    if (aPremiereCoupee) *aPremiereCoupee = t0 > 0;
    if (t0 > 0) a = QPointF(std::round(debut.x() + t0 * dx), std::round(debut.y() + t0 * dy));
    if (t1 < 1) b = QPointF(std::round(debut.x() + t1 * dx), std::round(debut.y() + t1 * dy));
    return true;
}

bool TParametreAffichage::PositionEcran(int32_t i, QPoint& p) const {
    const double x = ValeurY(Abscisse, i), y = ValeurY(Ordonne, i);
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    // Values grow upwards and screen rows downwards, hence the subtraction from the height. Both
    // the trajectory and CherchePoint use this method, so a click is compared with the positions
    // actually drawn.
    p = QPoint(TX.Pixel(x) + DecalageX, HauteurImage() - TY.Pixel(y) + DecalageY);
    return true;
}

void TParametreAffichage::TraceTrajectoire(QPainter& p) {
    if (!CourbesValides()) return;
    p.setPen(QPen(CouleurCourbe, 1, Qt::SolidLine));
    p.setBrush(CouleurCourbe);
    const QRect zone = ZoneDessin();
    auto dedans = [&](const QPoint& q) {
        // Strict comparisons keep point marks whose centre lies on an axis or on the edge from
        // being drawn.
        return q.x() > zone.left() && q.x() < zone.right() && q.y() > zone.top() && q.y() < zone.bottom();
    };
    const bool trait = StyleCourbe == SA_Trait || StyleCourbe == SA_TraitCroix || StyleCourbe == SA_TraitRond;
    const int32_t n = NombreDePoints();
    QPoint precedent;
    bool avecPrecedent = false;
    for (int32_t i = 0; i < n; ++i) {
        QPoint q;
        if (!PositionEcran(i, q)) {
            // A missing point breaks the line: its two neighbours are not joined across the gap.
            avecPrecedent = false;
            continue;
        }
        if (trait && avecPrecedent) {
            QPointF a(precedent), b(q);
            if (LigneClippee(zone, a, b)) p.drawLine(a, b);
        }
        if (dedans(q)) {
            switch (StyleCourbe) {
            case SA_Point: p.drawEllipse(q, 1, 1); break;
            case SA_Croix:
            case SA_TraitCroix:
                p.drawLine(q.x() - 3, q.y(), q.x() + 3, q.y());
                p.drawLine(q.x(), q.y() - 3, q.x(), q.y() + 3);
                break;
            case SA_Rond:
            case SA_TraitRond: p.drawEllipse(q, 3, 3); break;
            case SA_Trait: break;
            }
        }
        // Kept even when the point lies outside the zone, so that the segment coming back in is
        // drawn from the border.
        precedent = q;
        avecPrecedent = true;
    }
    p.setBrush(Qt::NoBrush);
}

void TParametreAffichage::Peindre() {
    if (!FImage) return;
    if (CourbesValides()) {
        if (QImage* image = CanvasCourant()) {
            QPainter p(image);
            const int32_t n = NombreDePoints();
            for (int32_t i = 0; i < n; ++i) {
                const bool courant = i == FPointCourant;
                // The current point shows its vectors even when unmarked. The size test is needed
                // because marks loaded from a document may be fewer than the curves' points.
                if (!courant && !(static_cast<size_t>(i) < TabVecteur.size() && TabVecteur[static_cast<size_t>(i)]))
                    continue;
                if (FAfficheVecteurVit)
                    TraceVecteur(p, DonneVecteurVitesse(i), FEchelleVecteurVit, CouleurVecteurVit, courant);
                if (FAfficheVecteurAcc)
                    TraceVecteur(p, DonneVecteurAcc(i), FEchelleVecteurAcc, CouleurVecteurAcc, courant);
            }
        }
    }
    // Done even without valid curves, so the display still follows the background.
    FImage->Trace(true);
}

void TParametreAffichage::TraceVecteur(QPainter& p, const TypeVecteur& v, double echelle, const QColor& couleur,
                                       bool courant) {
    const int tete = 10;
    p.setPen(QPen(couleur, courant ? 2 : 1));
    // A zero vector has no direction and a zero scale cannot divide; NaN is caught by the next
    // test.
    if ((v.NormeX == 0 && v.NormeY == 0) || echelle == 0) return;
    if (!std::isfinite(v.X) || !std::isfinite(v.Y) || !std::isfinite(v.NormeX) || !std::isfinite(v.NormeY) ||
        !std::isfinite(echelle))
        return;
    const int H = HauteurImage();
    const QPointF debut(TX.Pixel(v.X) + DecalageX, H - TY.Pixel(v.Y) + DecalageY);
    // The components are divided by the scale in axis units, then placed by the same
    // transformation as the points, so the arrow starts exactly on its point.
    const QPointF fin(TX.Pixel(v.X + v.NormeX / echelle) + DecalageX, H - TY.Pixel(v.Y + v.NormeY / echelle) + DecalageY);
    if (debut == fin) return;
    const QRect zone = ZoneDessin();
    // A vector whose point lies outside the drawing zone is left out, even if its tip would fall
    // inside.
    if (!(debut.x() > zone.left() && debut.x() < zone.right() && debut.y() > zone.top() && debut.y() < zone.bottom()))
        return;
    // The tip is passed as the first end, because LigneClippee reports whether that end was cut.
    QPointF a = fin, b = debut;
    bool coupee = false;
    if (!LigneClippee(zone, a, b, &coupee)) return;
    // The barbs start as the tip itself. For a cut arrow they stay there and add no head, which
    // shows that the vector goes on beyond the frame.
    QPointF barbe1 = a, barbe2 = a;
    if (!coupee) {
        const double dx = a.x() - b.x(), dy = a.y() - b.y();
        const double l = std::hypot(dx, dy);
        if (l > 0) {
            const double ux = dx / l, uy = dy / l;
            // Turns the arrow's unit direction by an angle in radians and moves 10 pixels from the
            // tip. About 150 degrees either way points the barbs backwards, 30 degrees off the
            // shaft.
            auto tourne = [&](double angle) {
                return QPointF(a.x() + tete * (ux * std::cos(angle) - uy * std::sin(angle)),
                               a.y() + tete * (ux * std::sin(angle) + uy * std::cos(angle)));
            };
            barbe1 = tourne(kAngleBarbe);
            barbe2 = tourne(-kAngleBarbe);
        }
    }
    p.drawLine(a, b);
    p.drawLine(a, barbe1);
    p.drawLine(a, barbe2);
}

// ---------------------------------------------------------------------------------------------
// Points and vectors shown

int32_t TParametreAffichage::CherchePoint(int X, int Y) const {
    const int32_t n = NombreDePoints();
    int32_t meilleur = -1;
    double distance = 0;
    for (int32_t i = 0; i < n; ++i) {
        QPoint q;
        if (!PositionEcran(i, q)) continue;
        const double d = std::hypot(static_cast<double>(q.x() - X), static_cast<double>(q.y() - Y));
        // The strict comparison keeps the lower index when two points are equally near.
        if (meilleur < 0 || d < distance) {
            meilleur = i;
            distance = d;
        }
    }
    // Gives -1 when the nearest point is more than 12 pixels away, or when no point has a
    // position; exactly 12 is accepted.
    return meilleur >= 0 && distance <= kDistancePointMax ? meilleur : -1;
}

void TParametreAffichage::MemoriseVecteur(bool aValue, int32_t aUnSurN) {
    const int32_t pas = std::max(aUnSurN, 1);
    // With aUnSurN = 3, points 0, 3, 6 and so on are marked and the others unmarked. With aValue
    // false all marks go, whatever the step. The minimum of 1 above avoids a modulo by zero.
    for (size_t i = 0; i < TabVecteur.size(); ++i) TabVecteur[i] = aValue && i % static_cast<size_t>(pas) == 0;
    Peindre();
}

void TParametreAffichage::MemoriseVecteurPointCourant(bool aValue) {
    if (FPointCourant < 0 || static_cast<size_t>(FPointCourant) >= TabVecteur.size()) return;
    TabVecteur[static_cast<size_t>(FPointCourant)] = aValue;
    Peindre();
}

void TParametreAffichage::ChangeMemorisationVecteurPointCourant() {
    // Tested here as well as in the method called below, because the mark is read before that
    // call.
    if (FPointCourant < 0 || static_cast<size_t>(FPointCourant) >= TabVecteur.size()) return;
    MemoriseVecteurPointCourant(!TabVecteur[static_cast<size_t>(FPointCourant)]);
}

void TParametreAffichage::EnvoyerVersTableur() {
    ComPtr<ICourbes2D> m = ManagerCourbes();
    if (!m || !CourbesValides()) return;
    const auto n = static_cast<int32_t>(TabVecteur.size());
    // Both curves get n points and share the same time unit. The names are marked with N_ at the
    // calls for extraction and translated here.
    auto cree = [&](const char* nom, const char* unite) {
        ComPtr<ICourbe2D> c;
        OleCheck(m->CreationCourbe2DEx(i18n::_(nom), NomCourbeTraduit("Temps"), unite, kUniteTemps, n, WB_FALSE, WB_TRUE,
                                       c.Put()));
        return c;
    };
    ComPtr<ICourbe2D> vitesse = cree(N_("Norme Vecteurs Vitesse"), kUniteVitesse);
    ComPtr<ICourbe2D> acceleration = cree(N_("Norme Vecteurs Accélération"), kUniteAcceleration);
    const ComPtr<ICourbe1D> tv = Var(vitesse, true), v = Var(vitesse, false);
    const ComPtr<ICourbe1D> ta = Var(acceleration, true), a = Var(acceleration, false);
    for (int32_t i = 0; i < n; ++i) {
        // The same times go into both curves. Where a derivative is missing the norm is NaN, so
        // rows stay aligned with the points.
        const double t = ValeurX(Abscisse, i);
        const double vx = ValeurY(VX, i), vy = ValeurY(VY, i), ax = ValeurY(AX, i), ay = ValeurY(AY, i);
        OleCheck(tv->Set_Valeur(t, i));
        OleCheck(ta->Set_Valeur(t, i));
        OleCheck(v->Set_Valeur(std::sqrt(vx * vx + vy * vy), i));
        OleCheck(a->Set_Valeur(std::sqrt(ax * ax + ay * ay), i));
    }
    // Sent once, after both curves are complete.
    AvertirGraphe(0, 0, "", 4);
}
