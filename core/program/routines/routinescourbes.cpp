/*
 * Works on curves through the document's interfaces: it cleans up curve names, turns point indices
 * into ranks, and builds or resamples 2-D curves. Resampling hands a source that has abscissa
 * values straight to the processing interface. Without them it first builds a temporary curve with
 * the creation routine, fills in an even abscissa and resamples that one instead. Results of
 * interface calls go through OleCheck, so a failure leaves these routines as an exception.
 */
#include "core/program/routines/routinescourbes.h"

#include "core/base/courbes/courbe2ddepuisvariables.h"
#include "shared/carte.h"
#include "shared/courbes.h"
#include "shared/edition.h"
#include "shared/traitementcourbes.h"
#include "shared/safecall.h"

#include <cmath>

// The "{1}" mark must go before the braces are rewritten, or "U{1}" would become "U_1". Each step
// handles the first match only: "U{1}{2}" becomes "U{2}", then "U_2}", then "U_2".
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
    // An incomplete point takes the rank of the last complete one before it. With (1,2), (NaN,3),
    // (4,5), index 0 gives 0, index 1 also gives 0 and index 2 gives 1.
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

ComPtr<ICourbe1D> Variable(ICourbe2D& c, bool abscisse) {
    ComPtr<ICourbe1D> v;
    OleCheck(abscisse ? c.Get_X(v.Put()) : c.Get_Y(v.Put()));
    return v;
}

} // namespace

ComPtr<ICourbe2D> CreeCourbe2DDepuisCourbes1D(IEdition& edition, ICourbe2D& cy, ICourbe2D& cx, ICourbe1D* a,
                                              ICourbe1D* b) {
    if (!a || !b) return {};
    ComPtr<ICourbes2D> courbes;
    OleCheck(edition.Courbes(courbes.Put()));
    ComPtr<ICourbe2D> nouvelle;
    OleCheck(courbes->NouvelleCourbe2D(nouvelle.Put()));

    std::string nom, nomComplexe;
    OleCheck(b->Get_Nom(&nom));
    OleCheck(b->Get_NomComplexe(&nomComplexe));
    // A name the document would refuse travels as "C" while it is copied.
    auto avant = [&] {
        bool valide = false;
        // A failing ValideNom counts as a refusal: the exception stops here and b is renamed like
        // one with an invalid name.
        try {
            WordBool ok = WB_FALSE;
            OleCheck(courbes->ValideNom(nom, WB_FALSE, &ok));
            valide = ok != 0;
        } catch (const std::exception&) {
            valide = false;
        }
        if (!valide) OleCheck(b->Set_Nom("C"));
    };
    // Puts both names back whether or not avant changed them, which is why they are read before
    // the copy begins.
    auto apres = [&] {
        OleCheck(b->Set_Nom(nom));
        OleCheck(b->Set_NomComplexe(nomComplexe));
    };
    // Both callbacks capture locals by reference, so they may only be called before this function
    // returns.
    RemplitCourbe2DDepuisVariables(*nouvelle, cy, cx, *a, *b, avant, apres);
    return nouvelle;
}

void ReechantillonneCourbe(IEdition& edition, ITraitementCourbe2D& traitement, double duree, int32_t passes,
                           int32_t nbPoints, ICourbe2D& destination, ICourbe2D& source) {
    ComPtr<ICourbe1D> sx = Variable(source, true), sy = Variable(source, false);
    int32_t valeursX = 0;
    OleCheck(sx->NbDataSansNan(&valeursX));
    // One abscissa value that is a number is enough to use the source as it stands.
    if (valeursX > 0) {
        OleCheck(traitement.InterpolationSegment(&source, &destination, nbPoints, passes));
        return;
    }
    ComPtr<ICourbe2D> temp = CreeCourbe2DDepuisCourbes1D(edition, source, source, sx.Get(), sy.Get());
    if (!temp) return;
    // Cleans the temporary curve on each way out, exceptions included. Declared after temp, it is
    // destroyed first, while temp still holds the curve.
    struct Nettoyage {
        ICourbe2D* c;
        ~Nettoyage() { c->CleanBeforeDestroy(); }
    } nettoyage{temp.Get()};
    int32_t n = 0;
    OleCheck(sy->Get_NbData(&n));
    ComPtr<ICourbe1D> tx = Variable(*temp, true);
    OleCheck(tx->Set_NbData(n));
    // The first point falls on 0 and the last on duree: 10 over 5 points gives 0, 2.5, 5, 7.5, 10.
    // The test on n avoids dividing by zero for a single point. Set_Valeur takes the value first,
    // then the index, the reverse of Get_Valeur.
    for (int32_t i = 0; i < n; ++i)
        OleCheck(tx->Set_Valeur(n > 1 ? duree / (n - 1) * i : 0.0, i));
    OleCheck(traitement.InterpolationSegment(temp.Get(), &destination, nbPoints, passes));
}
