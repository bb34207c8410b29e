/*
 * Gives curve operations checked access to the variables of a curve, their values, units and
 * names. Requise turns a null pointer into EPasDeCourbe and OleCheck turns a failed status into an
 * exception, so callers receive usable results or an error. Copies pass through Lire, then Ecrire,
 * which sizes the destination through Dimensionner when needed.
 */
#include "processing/courbes/accescourbe.h"

#include "core/base/erreurs/erreurs.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace acces_courbe {

ICourbe1D* Requise(ICourbe1D* variable) {
    if (!variable) LeveErreurType<EPasDeCourbe>();
    return variable;
}
ICourbe2D* Requise(ICourbe2D* courbe) {
    if (!courbe) LeveErreurType<EPasDeCourbe>();
    return courbe;
}

ComPtr<ICourbe1D> Abscisse(ICourbe2D* courbe) {
    ComPtr<ICourbe1D> v;
    OleCheck(Requise(courbe)->Get_X(v.Put()));
    if (!v) LeveErreurType<EPasDeCourbe>();
    return v;
}
ComPtr<ICourbe1D> Ordonnee(ICourbe2D* courbe) {
    ComPtr<ICourbe1D> v;
    OleCheck(Requise(courbe)->Get_Y(v.Put()));
    if (!v) LeveErreurType<EPasDeCourbe>();
    return v;
}

int NbPoints(ICourbe2D* courbe) {
    int32_t n = 0;
    OleCheck(Requise(courbe)->NbData(&n));
    return std::max(n, 0);
}
int NbValeurs(ICourbe1D* variable) {
    int32_t n = 0;
    OleCheck(Requise(variable)->Get_NbData(&n));
    return std::max(n, 0);
}

std::vector<double> Lire(ICourbe1D* variable, int n) {
    PSafeArray a = nullptr;
    OleCheck(Requise(variable)->Get_Data(&a));
    const int disponibles = a ? a->Length() : 0;
    if (n < 0) n = disponibles;
    // With n = 5 and 3 stored values, the result holds those 3 followed by 2 NaN.
    std::vector<double> r(static_cast<size_t>(n), NaNPirox);
    if (a) {
        TSafeArrayLock verrou(a);
        std::copy_n(a->Data(), std::min(n, disponibles), r.data());
    }
    return r;
}

void Dimensionner(ICourbe1D* variable, int n) {
    OleCheck(Requise(variable)->Set_NbData(std::max(n, 0)));
}
void Dimensionner(ICourbe2D* courbe, int n) {
    ComPtr<ICourbe1D> x = Abscisse(courbe), y = Ordonnee(courbe);
    Dimensionner(x.Get(), n);
    // X and Y may be one and the same variable, which is then sized once.
    if (y.Get() != x.Get()) Dimensionner(y.Get(), n);
}

void Ecrire(ICourbe1D* variable, const double* valeurs, int n) {
    if (n <= 0) return;
    // Grows but never shrinks: writing 4 values into a variable of 10 leaves values 4 to 9 as they
    // were.
    if (NbValeurs(variable) < n) Dimensionner(variable, n);
    PSafeArray a = nullptr;
    OleCheck(variable->Get_Data(&a));
    // The length is checked again after sizing, because the copy below writes n values without any
    // bound of its own.
    if (!a || a->Length() < n) LeveErreurType<EPointeurNonAlloue>();
    TSafeArrayLock verrou(a);
    std::memcpy(a->Data(), valeurs, sizeof(double) * static_cast<size_t>(n));
}
void Remplacer(ICourbe1D* variable, const double* valeurs, int n) {
    // Sizing first also cuts a longer variable. With n = 0 it ends up empty, as Ecrire then
    // returns at once.
    Dimensionner(variable, n);
    Ecrire(variable, valeurs, n);
}

void CopierValeurs(ICourbe1D* source, int n, ICourbe1D* destination) {
    if (n <= 0) return;
    // When n exceeds the source, the missing values reach the destination as NaN.
    const std::vector<double> v = Lire(source, n);
    Ecrire(Requise(destination), v.data(), n);
}
void CopierUnite(ICourbe1D* source, ICourbe1D* destination) {
    std::string unite;
    OleCheck(Requise(source)->Get_Unite(&unite));
    OleCheck(Requise(destination)->Set_Unite(unite));
}
void CopierUniteEtNom(ICourbe1D* source, ICourbe1D* destination) {
    CopierUnite(source, destination);
    // Both pointers were already checked by CopierUnite, so a null pair raises instead of
    // returning here.
    if (source == destination) return;
    std::string nom;
    OleCheck(source->Get_Nom(&nom));
    OleCheck(destination->Set_Nom(nom));
}

} // namespace acces_courbe
