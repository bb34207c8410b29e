#include "app/graph/selection.h"

#include "app/graph/feuillegraphique.h"
#include "app/graph/framegraphique2d.h"
#include "app/graph/servicesgraphe.h"
#include "core/base/texte/fctguid.h"
#include "shared/safecall.h"

#include <stdexcept>

TSelection::TSelection(TFeuilleGraphique* f)
    : TOutilsDeBase(f), XLimiteDebutReel(NaNGraphe()), XLimiteFinReel(NaNGraphe()) {
    FDeplacementOK = false;
    FWhellOK = false;
    FCuseurSpecialise = CuSelection;
}

ComPtr<ICourbe2D> TSelection::CourbeLiee() const {
    ComPtr<ICourbe2D> c;
    if (fCourbeLiee.IsNull()) return c;
    if (ComPtr<ICourbes2D> m = ManagerCourbes()) OleCheck(m->RechercherCourbeParIDF(fCourbeLiee, c.Put()));
    return c;
}

void TSelection::SetCourbeLiee(ICourbe2D* c) {
    fCourbeLiee = TGUID{};
    if (c) OleCheck(c->Get_IDF(&fCourbeLiee));
}

void TSelection::Init2() {
    if (!CourbeLiee()) return;
    XLimiteDebutReel = NaNGraphe();
    XLimiteFinReel = NaNGraphe();
}

void TSelection::ActiveSelection(const std::string& aIDFCourbe, double aXDebut, double aXFin,
                                 bool AvecInitDebutEtFin) {
    TGUID g{};
    if (!TryStringToGUID(aIDFCourbe, g))
        throw std::invalid_argument("'" + aIDFCourbe + "' n'est pas un GUID valide");
    fCourbeLiee = g;
    XLimiteDebutReel = aXDebut;
    XLimiteFinReel = aXFin;
    if (AvecInitDebutEtFin) Init2();
    Execute(true);
}

void TSelection::Execute(bool Etat) {
    if (Etat == Actif()) return;
    if (Etat) FFeuilleGraphique->DesactiverLesOutils();
    TOutilsDeBase::Execute(Etat);
    if (!Etat) Fin();
}

TSelection* TFeuilleGraphique::Selection() const {
    return static_cast<TSelection*>(TabOutils[3].get());
}

void TFrameGraphique2D::ActiveSelection(const std::string& aIDFCourbe, double aXDebut, double aXFin,
                                        bool AvecInitDebutEtFin) {
    FeuilleGraphique->Selection()->ActiveSelection(aIDFCourbe, aXDebut, aXFin, AvecInitDebutEtFin);
}

bool TFrameGraphique2D::SelectionActive() const {
    return FeuilleGraphique->Selection()->Actif();
}

void TFrameGraphique2D::DesactiveSelection() {
    FeuilleGraphique->Selection()->DesactiveSelection();
}
