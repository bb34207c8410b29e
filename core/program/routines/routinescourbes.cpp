#include "core/program/routines/routinescourbes.h"

#include "core/base/texte/fctguid.h"
#include "shared/carte.h"
#include "shared/courbes.h"
#include "shared/edition.h"
#include "shared/traitementcourbes.h"
#include "shared/safecall.h"

#include <cmath>

std::string RetourneNomSansIndexation(const std::string& nom) {
    std::string r = nom;
    if (const size_t p = r.find("{1}"); p != std::string::npos) r.erase(p, 3);
    if (const size_t p = r.find('{'); p != std::string::npos) r[p] = '_';
    if (const size_t p = r.find('}'); p != std::string::npos) r.erase(p, 1);
    return r;
}

int32_t IndexNanToIndexSansNan(int32_t index, ICourbe2D& courbe) {
    ComPtr<ICourbe1D> x, y;
    OleCheck(courbe.Get_X(x.Put()));
    OleCheck(courbe.Get_Y(y.Put()));
    int32_t n = 0;
    OleCheck(courbe.NbData(&n));
    int32_t r = -1;
    for (int32_t p = 0; p <= index && p < n; ++p) {
        double vx = NAN, vy = NAN;
        OleCheck(x->Get_Valeur(p, &vx));
        OleCheck(y->Get_Valeur(p, &vy));
        if (!std::isnan(vx) && !std::isnan(vy)) ++r;
    }
    return r;
}

TDeclanchement CreeDeclanchement(int32_t entree, int32_t sens, int32_t preTrigger, double niveau) {
    TDeclanchement d;
    d.Entree = entree;
    d.Niveau = niveau;
    d.Sens = sens;
    d.PreTrigger = preTrigger;
    return d;
}

namespace {

bool MemeObjet(IUnknown* a, IUnknown* b) {
    if (!a || !b) return false;
    ComPtr<IUnknown> ua, ub;
    a->QueryInterface(IUnknown::IID, reinterpret_cast<void**>(ua.Put()));
    b->QueryInterface(IUnknown::IID, reinterpret_cast<void**>(ub.Put()));
    return ua.Get() == ub.Get();
}

ComPtr<ICourbe1D> Variable(ICourbe2D& c, bool abscisse) {
    ComPtr<ICourbe1D> v;
    OleCheck(abscisse ? c.Get_X(v.Put()) : c.Get_Y(v.Put()));
    return v;
}

bool CapteurDefini(const std::string& idf) {
    return !idf.empty() && TFctGuid::StringToGuidSecurise(idf) != TGUID{};
}

} // namespace

ComPtr<ICourbe2D> CreeCourbe2DDepuisCourbes1D(IEdition& edition, ICourbe2D& cy, ICourbe2D& cx, ICourbe1D* a,
                                              ICourbe1D* b) {
    if (!a || !b) return {};
    ComPtr<ICourbes2D> courbes;
    OleCheck(edition.Courbes(courbes.Put()));
    ComPtr<ICourbe2D> nouvelle;
    OleCheck(courbes->NouvelleCourbe2D(nouvelle.Put()));

    ComPtr<ICourbe1D> nx = Variable(*nouvelle, true), ny = Variable(*nouvelle, false);
    OleCheck(nx->Set_ActiveMessage(WB_FALSE));
    OleCheck(nx->Assigner(a, WB_TRUE));

    std::string nom, nomComplexe;
    OleCheck(b->Get_Nom(&nom));
    OleCheck(b->Get_NomComplexe(&nomComplexe));
    bool valide = false;
    try {
        WordBool ok = WB_FALSE;
        OleCheck(courbes->ValideNom(nom, WB_FALSE, &ok));
        valide = ok != 0;
    } catch (const std::exception&) {
        valide = false;
    }
    if (!valide) OleCheck(b->Set_Nom("C"));
    OleCheck(ny->Set_ActiveMessage(WB_FALSE));
    OleCheck(ny->Assigner(b, WB_TRUE));
    OleCheck(b->Set_Nom(nom));
    OleCheck(b->Set_NomComplexe(nomComplexe));

    WordBool acquise = WB_FALSE;
    OleCheck(cy.Get_Acquise(&acquise));
    OleCheck(nouvelle->Set_Acquise(acquise));

    const bool bOrdonneeDeCy = MemeObjet(b, Variable(cy, false).Get());
    const bool aAbscisseDeCx = MemeObjet(a, Variable(cx, true).Get());
    if (bOrdonneeDeCy && aAbscisseDeCx && MemeObjet(&cy, &cx)) {
        double zero = NAN;
        int32_t debut = -1, fin = -1;
        OleCheck(cy.Get_PointZeroHisto(&zero));
        OleCheck(cy.Get_DebutSelection(&debut));
        OleCheck(cy.Get_FinSelection(&fin));
        OleCheck(nouvelle->Set_PointZeroHisto(zero));
        OleCheck(nouvelle->Set_DebutSelection(debut));
        OleCheck(nouvelle->Set_FinSelection(fin));
    } else {
        OleCheck(nouvelle->Set_DebutSelection(-1));
        OleCheck(nouvelle->Set_FinSelection(-1));
        OleCheck(nouvelle->Set_PointZeroHisto(NAN));
    }

    std::string capteur;
    if (bOrdonneeDeCy) {
        OleCheck(cy.Get_IDFCapteur(&capteur));
        if (CapteurDefini(capteur)) OleCheck(nouvelle->Set_IDFCapteur(capteur));
        TGUID classe{};
        OleCheck(cy.Get_ClassDeCourbe(&classe));
        OleCheck(nouvelle->Set_ClassDeCourbe(classe));
    } else {
        OleCheck(cy.Get_IDFCapteurX(&capteur));
        if (CapteurDefini(capteur)) OleCheck(nouvelle->Set_IDFCapteur(capteur));
        OleCheck(nouvelle->Set_ClassDeCourbe(TGUID{}));
    }

    if (aAbscisseDeCx) {
        double mini = NAN, maxi = NAN;
        OleCheck(nx->Get_MinPlageCapteur(&mini));
        OleCheck(nx->Get_MaxPlageCapteur(&maxi));
        OleCheck(cx.Get_IDFCapteurX(&capteur));
        if (CapteurDefini(capteur)) OleCheck(nouvelle->Set_IDFCapteurX(capteur));
        OleCheck(nx->Set_MinPlageCapteur(mini));
        OleCheck(nx->Set_MaxPlageCapteur(maxi));
    } else {
        OleCheck(cx.Get_IDFCapteur(&capteur));
        if (CapteurDefini(capteur)) OleCheck(nouvelle->Set_IDFCapteurX(capteur));
    }
    return nouvelle;
}

void ReechantillonneCourbe(IEdition& edition, ITraitementCourbe2D& traitement, double duree, int32_t passes,
                           int32_t nbPoints, ICourbe2D& destination, ICourbe2D& source) {
    ComPtr<ICourbe1D> sx = Variable(source, true), sy = Variable(source, false);
    int32_t valeursX = 0;
    OleCheck(sx->NbDataSansNan(&valeursX));
    if (valeursX > 0) {
        OleCheck(traitement.InterpolationSegment(&source, &destination, nbPoints, passes));
        return;
    }
    ComPtr<ICourbe2D> temp = CreeCourbe2DDepuisCourbes1D(edition, source, source, sx.Get(), sy.Get());
    if (!temp) return;
    struct Nettoyage {
        ICourbe2D* c;
        ~Nettoyage() { c->CleanBeforeDestroy(); }
    } nettoyage{temp.Get()};
    int32_t n = 0;
    OleCheck(sy->Get_NbData(&n));
    ComPtr<ICourbe1D> tx = Variable(*temp, true);
    OleCheck(tx->Set_NbData(n));
    for (int32_t i = 0; i < n; ++i)
        OleCheck(tx->Set_Valeur(n > 1 ? duree / (n - 1) * i : 0.0, i));
    OleCheck(traitement.InterpolationSegment(temp.Get(), &destination, nbPoints, passes));
}
