/*
 * Finds an equivalence point by the parallel tangents construction and, on a click, keeps its
 * three lines as curves. Each mouse move looks for the hovered point, takes the tangent there,
 * searches for a second point of similar slope, places a median line halfway and intersects it
 * with the curve. The result stays in the members and is shown in a label and as red lines. A left
 * click uses that stored result, or reports the exception saved by the last move.
 */
#include "app/graph/methodetangente.h"

#include "app/graph/feuillegraphique.h"
#include "app/graph/imageflicker.h"
#include "app/graph/monhint.h"
#include "app/graph/servicesgraphe.h"
#include "app/graph/tangente.h"
#include "app/main/erreursapplication.h"
#include "app/main/fichebaseskin.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/fctguid.h"
#include "core/program/routines/routinesvaleurs.h"
#include "shared/arrondie.h"
#include "shared/moteurcalcul.h"
#include "shared/traitementcourbes.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

std::vector<double> Valeurs(ICourbe1D* v) {
    std::vector<double> r;
    if (!v) return r;
    int32_t n = 0;
    OleCheck(v->Get_NbData(&n));
    r.resize(static_cast<size_t>(std::max(0, n)));
    for (int32_t i = 0; i < n; ++i) OleCheck(v->Get_Valeur(i, &r[static_cast<size_t>(i)]));
    return r;
}

// The count is set first, so that the indexes written next exist.
void Ecrit(ICourbe1D* v, const std::vector<double>& valeurs) {
    OleCheck(v->Set_NbData(static_cast<int32_t>(valeurs.size())));
    for (size_t i = 0; i < valeurs.size(); ++i) OleCheck(v->Set_Valeur(valeurs[i], static_cast<int32_t>(i)));
}

// Both bounds are included, and a NaN distance is refused.
bool DansIntervalle(double d) {
    return d >= 0.0005 && d <= 0.01;
}

} // namespace

// Returns the index j of a point whose slope is close to a, with the intercepts of the parallel
// through it (Offset3) and of the median line (Offset2). On false, j and the offsets are left
// untouched.
bool RechercheTangenteParallele(ITraitementCourbe2D& traitement, const std::vector<double>& Xc,
                                const std::vector<double>& Y, int i0, double a, double b1, int& j, double& Offset2,
                                double& Offset3) {
    const int n = static_cast<int>(std::min(Xc.size(), Y.size()));
    if (i0 < 0 || i0 >= n) return false;
    // The abscissas are adjusted in a copy, leaving the caller's intact: {1, 1, 1} becomes {1 -
    // 2e-6, 1 - 1e-6, 1}.
    std::vector<double> X(Xc.begin(), Xc.begin() + n);
    // From the end, so that three equal abscissas or more also come out strictly increasing.
    for (int i = n - 1; i >= 1; --i)
        if (X[static_cast<size_t>(i)] <= X[static_cast<size_t>(i - 1)]) X[static_cast<size_t>(i - 1)] = X[static_cast<size_t>(i)] - 1e-6;
    ComPtr<ICourbes2D> courbes = ManagerCourbes();
    if (!courbes) return false;
    ComPtr<ICourbe2D> K, D;
    OleCheck(courbes->NouvelleCourbe2D(K.Put()));
    OleCheck(courbes->NouvelleCourbe2D(D.Put()));
    ComPtr<ICourbe1D> kx, ky, dy;
    OleCheck(K->Get_X(kx.Put()));
    OleCheck(K->Get_Y(ky.Put()));
    Ecrit(kx.Get(), X);
    Ecrit(ky.Get(), std::vector<double>(Y.begin(), Y.begin() + n));
    // A curve the derivative refuses (NaN abscissas) has no parallel tangent.
    if (traitement.Deriver(K.Get(), D.Get(), 0) != S_OK) return false;
    OleCheck(D->Get_Y(dy.Put()));
    const std::vector<double> d = Valeurs(dy.Get());
    // Replaces a zero slope as divisor in the relative gap below.
    const double s = a == 0 ? 1 : a;
    const double xRef = X[static_cast<size_t>(i0)];
    std::vector<int> candidats;
    const int nd = static_cast<int>(std::min(d.size(), X.size()));
    // Collection stops at 1000 candidates, taken in index order.
    for (int k = 0; k < nd && candidats.size() < 1000; ++k) {
        if (k == i0) continue;
        // Gap between the slopes in percent: for a = 2, a slope of 2.1 gives 5 and is kept, 2.3
        // gives 15 and is refused.
        const double e = std::fabs(1 - d[static_cast<size_t>(k)] / s) * 100;
        // The distance must lie from 0.0005 to 0.01, or from 0.5 to 10 since it is also tested
        // divided by 1000. The points must also be more than 8 indexes apart, which excludes the
        // neighbours of the first tangent point.
        const double dx = std::fabs(xRef - X[static_cast<size_t>(k)]);
        if (e <= 10 && (DansIntervalle(dx) || DansIntervalle(dx / 1000)) && std::abs(i0 - k) > 8) candidats.push_back(k);
    }
    if (candidats.empty()) return false;
    // The candidate nearest in abscissa wins; on a tie the lowest index stays.
    j = candidats.front();
    for (int k : candidats)
        if (std::fabs(xRef - X[static_cast<size_t>(k)]) < std::fabs(xRef - X[static_cast<size_t>(j)])) j = k;
    // The line goes through point j but takes slope a, not the slope measured there, so the two
    // tangents are exactly parallel. The median intercept is the mean: 4 and 10 give 7.
    Offset3 = Y[static_cast<size_t>(j)] - a * X[static_cast<size_t>(j)];
    Offset2 = (Offset3 + b1) / 2;
    return true;
}

// Walks the curve from i0 towards j until it changes side of the median line, then intersects that
// line with the last segment crossed. i0 and j must differ and be valid indexes in both arrays.
void PointEquivalence(const std::vector<double>& X, const std::vector<double>& Y, int i0, int j, double a,
                      double Offset2, double& x, double& y) {
    const int pas = i0 < j ? 1 : -1;
    auto Cote = [&](int k) { return Y[static_cast<size_t>(k)] > a * X[static_cast<size_t>(k)] + Offset2; };
    const bool s0 = Cote(i0);
    int k = i0;
    while (k + pas != j && Cote(k) == s0) k += pas;
    // Happens when j is the immediate neighbour of i0: one step is still needed for k - pas to be
    // a point of the walk.
    if (k == i0) k += pas;
    const double xk = X[static_cast<size_t>(k)], yk = Y[static_cast<size_t>(k)];
    const double xp = X[static_cast<size_t>(k - pas)], yp = Y[static_cast<size_t>(k - pas)];
    // A vertical segment takes slope a, which leads to the midpoint below instead of a division by
    // zero.
    const double c = xk == xp ? a : (yk - yp) / (xk - xp);
    const double m = yk - c * xk;
    if (c != a) {
        // Solves c * x + m = a * x + Offset2. With a = 0, Offset2 = 7 and points (1, 5) and (2,
        // 9), c is 4 and m is 1, so x = 1.5 and y = 7.
        x = (Offset2 - m) / (c - a);
        y = c * x + m;
    } else {
        x = (xk + xp) / 2;
        y = (yk + yp) / 2;
    }
}

TMethodeTangente::TMethodeTangente(TFeuilleGraphique* f) : TOutilsDeBase(f) {
    FCuseurSpecialise = CuMethodeTangente;
}

void TMethodeTangente::ChangementWin() {
    TOutilsDeBase::ChangementWin();
    QWidget* w = Win();
    // The label is created once, as soon as a window exists; later calls keep it.
    if (!w || Hint) return;
    Hint = new TMonHint(w);
    Hint->LesCouleurs(QColor(0, 0, 128), Qt::white);
    Hint->hide();
}

void TMethodeTangente::Init() {
    TOutilsDeBase::Init();
    PointInflectionValide = false;
    EchecTangente = nullptr;
    fOrdonneePrincipale = true;
}

void TMethodeTangente::SetActif(bool Value) {
    TOutilsDeBase::SetActif(Value);
    if (!Hint) return;
    if (Value) {
        Hint->SetTexte(QStringLiteral("------"));
        MontreEtiquette();
    } else {
        Hint->hide();
    }
}

// Sizes the label from its current text, so the text must be set beforehand, then centres it just
// above the bottom pane: a pane at 50 of width 400 puts a label of width 200 at 150.
void TMethodeTangente::MontreEtiquette() {
    if (!Hint || !FActif) return;
    TImageFlicker* bas = FFeuilleGraphique->FImageFlicker.Bas;
    const int marge = Hint->Label1->x();
    const int largeur = 2 * marge + QFontMetrics(Hint->Label1->font()).horizontalAdvance(Hint->Texte());
    Hint->resize(largeur, Hint->height());
    if (bas) Hint->move(bas->x() + (bas->width() - largeur) / 2, bas->y() - Hint->height());
    Hint->show();
    Hint->raise();
    Hint->update();
}

void TMethodeTangente::ChercheTangente(int X, int Y) {
    TFeuilleGraphique& f = *FFeuilleGraphique;
    TEnsembleAdaptation& a = *f.FAdaptation;
    // Cleared before anything can fail, so that an early end leaves no earlier result for a click
    // to use.
    PointInflectionValide = false;
    RecherchePointProche(a, f.IDF(), X, InfoCourbeSurvole, Y);
    ComPtr<ITraitementCourbe2D> t;
    if (ITraitement* tr = TraitementGraphe()) OleCheck(tr->CoTraitementCourbe2D(t.Put()));
    const int i0 = InfoCourbeSurvole.NumeroPointEncours;
    if (InfoCourbeSurvole.OK && i0 >= 0 && t) {
        ICourbe2D* c = InfoCourbeSurvole.CourbeSurvolee.Get();
        // NaN beforehand, so that values Tangente does not fill in are recognised as no tangent.
        Ampli = Offset1 = NaNGraphe();
        OleCheck(t->Tangente(c, i0, &Ampli, &Offset1, WB_FALSE));
        if (Ampli == Ampli && Offset1 == Offset1) {
            ComPtr<ICourbe1D> vx, vy;
            OleCheck(c->Get_X(vx.Put()));
            OleCheck(c->Get_Y(vy.Put()));
            const std::vector<double> xs = Valeurs(vx.Get()), ys = Valeurs(vy.Get());
            int j = -1;
            if (RechercheTangenteParallele(*t, xs, ys, i0, Ampli, Offset1, j, Offset2, Offset3)) {
                PointEquivalence(xs, ys, i0, j, Ampli, Offset2, FPointInflectionX, FPointInflectionY);
                PointInflectionValide = true;
            }
        }
    }
    std::string texte = "------";
    if (PointInflectionValide) {
        QImage* canvas = GetCanvasCentre();
        if (canvas && !canvas->isNull()) {
            QPainter p(canvas);
            p.setPen(QPen(QColor(255, 0, 0), 1, Qt::SolidLine));
            const int W = a.LargeurCentre();
            // Each line is drawn between its ordinates at the left and right edges of the pane, on
            // the principal axis.
            const double x0 = a.AbscissePixelToReel(0), xW = a.AbscissePixelToReel(W);
            for (double o : {Offset1, Offset2, Offset3})
                p.drawLine(0, a.OrdonneeReelToPixel(Ampli * x0 + o, true), W, a.OrdonneeReelToPixel(Ampli * xW + o, true));
        }
        ComPtr<ICourbe1D> vx, vy;
        OleCheck(InfoCourbeSurvole.CourbeSurvolee->Get_X(vx.Put()));
        OleCheck(InfoCourbeSurvole.CourbeSurvolee->Get_Y(vy.Put()));
        std::string nx, ny, ux, ty;
        OleCheck(vx->Get_Nom(&nx));
        OleCheck(vx->Get_Unite(&ux));
        OleCheck(vy->Get_Nom(&ny));
        if (IArrondie* ar = ArrondieGraphe()) OleCheck(ar->Notation(FPointInflectionY, &ty));
        IEdition* e = EditionGraphe();
        texte = nx + "= " + (e ? ValeurAvecUniteEnTexte(*e, ux, true, FPointInflectionX) : std::string()) + "  " + ny +
                "= " + ty;
    }
    if (Hint) {
        Hint->SetTexte(QString::fromStdString(texte));
        MontreEtiquette();
    }
}

void TMethodeTangente::SourisMove(int X, int Y) {
    TOutilsDeBase::SourisMove(X, Y);
    if (!FActif) return;
    // A failure belongs to one mouse position, so each move forgets the previous one.
    EchecTangente = nullptr;
    try {
        ChercheTangente(X, Y);
    } catch (const std::exception&) {
        // A curve the construction cannot use shows no result; a click says why.
        EchecTangente = std::current_exception();
        PointInflectionValide = false;
        if (Hint) Hint->SetTexte(QStringLiteral("------"));
    }
}

void TMethodeTangente::SourisDown(Qt::MouseButton Button, int X, int Y) {
    TOutilsDeBase::SourisDown(Button, X, Y);
    if (!FActif || Button != Qt::LeftButton) return;
    try {
        // Rethrown here, the failure of the last move goes through the same report as an error of
        // the tracing itself.
        if (EchecTangente) std::rethrow_exception(EchecTangente);
        TracerLesDroitesDefinitives(FFeuilleGraphique->IDF());
    } catch (const std::exception& x) {
        RapporteErreur(AnalyseErreur(x), false, {});
    }
}

bool TMethodeTangente::TracerLesDroitesDefinitives(const TGUID& FIDF) {
    if (!PointInflectionValide || !InfoCourbeSurvole.CourbeSurvolee || !InfoCourbeSurvole.AffichageSurvolee) return false;
    IEdition* edition = EditionGraphe();
    ITraitement* traitement = TraitementGraphe();
    ComPtr<ICourbes2D> courbes = ManagerCourbes();
    if (!edition || !traitement || !courbes) return false;
    IAffichage* aff = InfoCourbeSurvole.AffichageSurvolee.Get();
    const double ampli = Ampli, px = FPointInflectionX, py = FPointInflectionY;
    const double offsets[3] = {Offset1, Offset2, Offset3};
    ComPtr<ICourbe1D> vx;
    OleCheck(InfoCourbeSurvole.CourbeSurvolee->Get_X(vx.Put()));
    std::string nomX, uniteX;
    OleCheck(vx->Get_Nom(&nomX));
    OleCheck(vx->Get_Unite(&uniteX));
    const std::string A = NomAbscisseFormule(aff);
    // The formula is tested with the first offset before any curve is created, so a refused
    // abscissa name leaves nothing half done.
    if (!NomFormuleValide(A, NombreFormule15(Offset1) + "+(" + NombreFormule15(ampli) + "*" + A + ")")) return false;
    // The unit of the hovered curve serves by default; that of the display's abscissa curve
    // replaces it when that curve is found.
    std::string uniteAbscisse = uniteX;
    {
        TGUID ia{};
        OleCheck(aff->Get_IDFAbscisee(&ia));
        ComPtr<ICourbe2D> ca;
        ComPtr<ICourbe1D> cax;
        if (courbes->RechercherCourbeParIDF(ia, ca.Put()) == S_OK && ca) OleCheck(ca->Get_X(cax.Put()));
        if (cax) OleCheck(cax->Get_Unite(&uniteAbscisse));
    }
    WordBool principale = WB_TRUE;
    OleCheck(aff->Get_OrdonneePrincipale(&principale));
    if (TEnvironnementFenetres::DocumentModifie) TEnvironnementFenetres::DocumentModifie();
    ComPtr<IMoteurCalcul> moteur;
    OleCheck(traitement->CoMoteurCalcul(moteur.Put()));
    const char* noms[3] = {"Droite1", "Droite2", "Droite3"};
    // Read from the first line and given to the other two, so that the three share one colour.
    TColor couleur = 0;
    for (int i = 0; i < 3; ++i) {
        ComPtr<ICourbe2D> c;
        OleCheck(courbes->CreationCourbe2DEx(i18n::_(noms[i]), nomX, std::string(), uniteX, 0, WB_FALSE, WB_TRUE,
                                             c.Put()));
        if (!c) continue;
        ComPtr<ICourbe1D> y;
        OleCheck(c->Get_Y(y.Put()));
        if (i == 0)
            OleCheck(y->Get_Couleur(&couleur));
        else
            OleCheck(y->Set_Couleur(couleur));
        // The line is written as offset+(slope*abscissa): offset 7, slope 2 and abscissa V give
        // 7+(2*V).
        const std::string F = NombreFormule15(offsets[i]) + "+(" + NombreFormule15(ampli) + "*" + A + ")";
        OleCheck(moteur->ExecuteCourbe2D(c.Get(), A, F));
        TGUID g{};
        OleCheck(c->Get_IDF(&g));
        // The line is its own source, and the name text carries the graph's identifier. With type
        // 7 it is sent unchanged. The first option is set for each line and the second on the
        // secondary ordinate, so the option bits are 1 or 3.
        MemoriseEmplacementCourbe(g, g, 7, GUIDToString(FIDF) + "¤0", std::string(), true, principale == WB_FALSE,
                                  false, false, false, false, false, false);
    }
    ProposeAjoutConstantes(*edition, i18n::_("Point d'équivalence :"), i18n::_("pH équivalent"), std::string(),
                           std::string(), uniteAbscisse, px, i18n::_("Volume équivalent"), py);
    // Sent once, after the three lines and the proposed constants.
    AvertirGraphe(0, 0, std::string(), 2);
    return true;
}
