#include "core/program/routines/routinescourbes.h"

#include "shared/carte.h"
#include "shared/courbes.h"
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
