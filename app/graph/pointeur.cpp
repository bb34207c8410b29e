#include "app/graph/pointeur.h"

#include "app/graph/ensembleadaptation.h"
#include "app/graph/feuillegraphique.h"
#include "app/graph/listeemplacementcourbe.h"
#include "app/graph/servicesgraphe.h"
#include "shared/safecall.h"

#include <cmath>
#include <cstdlib>

namespace {
std::function<void()>& SurActivation() {
    static std::function<void()> f;
    return f;
}
} // namespace

TPointeur* TFeuilleGraphique::Pointeur() const {
    return static_cast<TPointeur*>(TabOutils[11].get());
}

TPointeur::TPointeur(TFeuilleGraphique* f) : TOutilsDeBase(f) {
    FCuseurSpecialise = CuPointeur;
    FDeplacementOK = false;
}

void TPointeur::InstalleSurActivation(std::function<void()> f) {
    SurActivation() = std::move(f);
}

void TPointeur::SetActif(bool Value) {
    TOutilsDeBase::SetActif(Value);
    if (Value && SurActivation()) SurActivation()();
}

void TPointeur::Init() {
    TOutilsDeBase::Init();
    fCourbeLiee = TGUID{};
    x1ok = -1;
    FPremierPointOk = false;
}

bool TPointeur::TrouvePoint(int X, int Y) {
    TEnsembleAdaptation* ad = Adaptation();
    if (!ad) return false;
    TGUID courbe{};
    bool abscissePropre = false, principale = true;
    ComPtr<ICourbe2D> vue;
    int point = -1;
    const bool trouve = RecherchePointProcheAbscisse(*ad, FFeuilleGraphique->IDF(), X, 10, courbe, abscissePropre,
                                                     principale, vue, point, Y);
    if (!trouve || !vue || point < 0) {
        x1ok = -1;
        fCourbeLiee = TGUID{};
        return false;
    }
    ComPtr<ICourbe1D> vx, vy;
    OleCheck(vue->Get_X(vx.Put()));
    OleCheck(vue->Get_Y(vy.Put()));
    OleCheck(vx->Get_Valeur(point, &x1okreel));
    OleCheck(vy->Get_Valeur(point, &y1okreel));
    x1ok = static_cast<int>(ad->AbscisseReelToPixel(x1okreel));
    y1ok = ad->OrdonneeReelToPixel(y1okreel, principale);
    fPointEnCours = point;
    fOrdonneePrincipale = principale;
    fCourbeLiee = courbe;
    return true;
}

void TPointeur::SourisDown(Qt::MouseButton Button, int X, int Y) {
    if (!FActif || Button != Qt::LeftButton) return;
    FPremierPointOk = TrouvePoint(X, Y);
    Y2 = y1ok;
    Y2Zero = false;
    SourisMove(X, Y);
}

void TPointeur::SourisMove(int X, int Y) {
    TOutilsDeBase::SourisMove(X, Y);
    if (!FActif) return;
    if (!FPremierPointOk) {
        TrouvePoint(X, Y);
        return;
    }
    TEnsembleAdaptation* ad = Adaptation();
    if (!ad) return;
    Y2 = Y;
    const int zero = ad->OrdonneeReelToPixel(0, fOrdonneePrincipale);
    Y2Zero = std::abs(zero - Y) < 5;
    if (Y2Zero) Y2 = zero;
}

void TPointeur::SourisUp(Qt::MouseButton Button, int, int) {
    if (!FActif || Button != Qt::LeftButton || !FPremierPointOk) return;
    Applique();
    FPremierPointOk = false;
}

void TPointeur::Applique() {
    TEnsembleAdaptation* ad = Adaptation();
    ComPtr<ICourbes2D> m = ManagerCourbes();
    if (!ad || !m || fCourbeLiee.IsNull() || fPointEnCours < 0) return;
    ComPtr<ICourbe2D> c;
    if (m->RechercherCourbeParIDF(fCourbeLiee, c.Put()) != S_OK || !c) return;
    const double v = Y2Zero ? 0 : ad->OrdonneePixelToReel(Y2, fOrdonneePrincipale);
    ComPtr<ICourbe1D> y;
    OleCheck(c->Get_Y(y.Put()));
    OleCheck(y->Set_Valeur(v, fPointEnCours));
}
