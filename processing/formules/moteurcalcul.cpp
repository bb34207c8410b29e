/*
 * Exposes the formula engine through the IMoteurCalcul interface, running each interface call
 * inside SafeCall and returning its HRESULT. The Execute methods hand their formulas to static
 * engine functions; the Calculer methods use the engine owned by the object, which must have been
 * created by Initialize and given its formula first. The object keeps only that engine and two
 * bounds: the trigonometric mode, the default number of points and the assignment function live
 * outside it.
 */
#include "processing/formules/moteurcalcul.h"

#include "core/base/erreurs/erreurs.h"
#include "processing/formules/prepareformule.h"

namespace {
// One pointer shared by all the objects, null until InstalleAffectation is called.
TMoteurCalcul::TAffectation gAffectation = nullptr;

// A null curve counts as 0 points.
int32_t NbValeurs(ICourbe1D* c) {
    int32_t n = 0;
    if (c) OleCheck(c->Get_NbData(&n));
    return n;
}
// The size of a 2D curve is read from its Y part.
int32_t NbValeurs(ICourbe2D* c) {
    if (!c) return 0;
    ComPtr<ICourbe1D> y;
    OleCheck(c->Get_Y(y.Put()));
    return NbValeurs(y.Get());
}
} // namespace

void TMoteurCalcul::InstalleAffectation(TAffectation f) {
    gAffectation = f;
}

// Must run before any method that uses FMoteurCalcul, which is null until then.
void TMoteurCalcul::Initialize() {
    FMoteurCalcul = std::make_unique<TClass_MoteurCacul>();
}

// Covers the destination from 0 to its current size, so 0 and 500 for 500 points. A formula stored
// by Set_Formule plays no part. The size is read inside SafeCall, so a failure there is handled
// like one in the calculation.
HRESULT TMoteurCalcul::ExecuteCourbe1D(ICourbe1D* destination, const std::string& formule) noexcept {
    return SafeCall([&] {
        TClass_MoteurCacul::Execute(destination, formule, true, 0, NbValeurs(destination), NbPointDefaut());
    });
}
HRESULT TMoteurCalcul::ExecuteCourbe2D(ICourbe2D* destination, const std::string& formuleX,
                                       const std::string& formuleY) noexcept {
    return SafeCall([&] {
        TClass_MoteurCacul::Execute(destination, formuleX, formuleY, true, 0, NbValeurs(destination),
                                    NbPointDefaut());
    });
}
// The caller's bounds are passed on as given, without comparing them with the curve's size.
HRESULT TMoteurCalcul::ExecuteCourbe2DSurPlage(ICourbe2D* destination, const std::string& formuleX,
                                               const std::string& formuleY, int32_t premier,
                                               int32_t dernier) noexcept {
    return SafeCall([&] {
        TClass_MoteurCacul::Execute(destination, formuleX, formuleY, false, premier, dernier,
                                    NbPointDefaut());
    });
}
HRESULT TMoteurCalcul::ExecuteCourbe1DSurPlage(ICourbe1D* destination, const std::string& formule,
                                               int32_t premier, int32_t dernier) noexcept {
    return SafeCall(
        [&] { TClass_MoteurCacul::Execute(destination, formule, false, premier, dernier, NbPointDefaut()); });
}
HRESULT TMoteurCalcul::Get_Formule(std::string* out) noexcept {
    return SafeCall([&] { *out = FMoteurCalcul->Formule(); });
}
HRESULT TMoteurCalcul::Set_Formule(const std::string& formule) noexcept {
    return SafeCall([&] { FMoteurCalcul->SetFormule(formule); });
}
HRESULT TMoteurCalcul::Get_IndexDebut(int32_t* out) noexcept {
    return SafeCall([&] { *out = FindexDebut; });
}
HRESULT TMoteurCalcul::Set_IndexDebut(int32_t valeur) noexcept {
    return SafeCall([&] { FindexDebut = valeur; });
}
HRESULT TMoteurCalcul::Get_IndexFin(int32_t* out) noexcept {
    return SafeCall([&] { *out = FindexFin; });
}
HRESULT TMoteurCalcul::Set_IndexFin(int32_t valeur) noexcept {
    return SafeCall([&] { FindexFin = valeur; });
}
// Uses the stored bounds; if neither was set, both are 0, the same range as CalculerUnPoint for
// point 0.
HRESULT TMoteurCalcul::Calculer(ICourbe1D* destination) noexcept {
    return SafeCall([&] {
        FMoteurCalcul->SetDestination(destination);
        FMoteurCalcul->calcul(false, FindexDebut, FindexFin);
    });
}
// Clears the X destination, which CalculerUnPointXY may have left in the engine by an earlier
// call.
HRESULT TMoteurCalcul::CalculerUnPoint(int32_t point, ICourbe1D* destination) noexcept {
    return SafeCall([&] {
        FMoteurCalcul->SetDestination(destination);
        FMoteurCalcul->SetDestinationX(nullptr);
        FMoteurCalcul->calcul(false, point, point);
    });
}
HRESULT TMoteurCalcul::CalculerUnPointXY(int32_t point, ICourbe1D* destination,
                                         ICourbe1D* destinationX) noexcept {
    return SafeCall([&] {
        FMoteurCalcul->SetDestinationX(destinationX);
        FMoteurCalcul->SetDestination(destination);
        FMoteurCalcul->calcul(false, point, point);
    });
}
HRESULT TMoteurCalcul::FournirVariable(std::string* out) noexcept {
    return SafeCall([&] { *out = FMoteurCalcul->fournirVariable(); });
}
HRESULT TMoteurCalcul::CalculAvecAffectation(const std::string& nom, const std::string& formule,
                                             std::string* out) noexcept {
    return SafeCall([&] {
        // Raises before the null pointer could be called; out is then left unchanged.
        if (!gAffectation) LeveErreurType<EOperation>();
        *out = gAffectation(*FMoteurCalcul, nom, formule);
    });
}
HRESULT TMoteurCalcul::NbPointEnFonctionFormule(const std::string& formule, int32_t* out) noexcept {
    return SafeCall([&] { *out = TClass_MoteurCacul::NbPointEnFonctionFormule(formule); });
}
HRESULT TMoteurCalcul::Get_NbPointDefaut(int32_t* out) noexcept {
    return SafeCall([&] { *out = NbPointDefaut(); });
}
HRESULT TMoteurCalcul::Set_NbPointDefaut(int32_t valeur) noexcept {
    // Assigns through the returned reference, so later Execute calls pass the new value.
    return SafeCall([&] { NbPointDefaut() = valeur; });
}
HRESULT TMoteurCalcul::Get_ModeRadian(int16_t* out) noexcept {
    // COM's boolean convention is -1 for true; the setter accepts any nonzero value, so 1 and -1
    // both select radians.
    return SafeCall([&] { *out = parser_etat::ModeRadian() ? -1 : 0; });
}
HRESULT TMoteurCalcul::Set_ModeRadian(int16_t valeur) noexcept {
    return SafeCall([&] { parser_etat::ModeRadian() = valeur != 0; });
}
HRESULT TMoteurCalcul::Get_ModeTableur(int16_t* out) noexcept {
    // Unlike the radian mode, this flag belongs to the object's own engine.
    return SafeCall([&] { *out = FMoteurCalcul->FModeTableur ? -1 : 0; });
}
HRESULT TMoteurCalcul::Set_ModeTableur(int16_t valeur) noexcept {
    return SafeCall([&] { FMoteurCalcul->FModeTableur = valeur != 0; });
}
