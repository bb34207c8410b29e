/*
 * Builds a 2-D curve from two variables that may come from either axis of two source curves. The
 * values are copied first, abscissa then ordinate, and the attributes follow. Object identity
 * decides what is carried over: a variable still on its original axis keeps that axis's
 * attributes, while one that changed axis takes its sensor from the other side.
 */
#include "core/base/courbes/courbe2ddepuisvariables.h"

#include "core/base/texte/fctguid.h"
#include "shared/safecall.h"

#include <bit>
#include <cmath>

namespace {

// COM guarantees a stable pointer only for IUnknown, so two interface pointers are compared after
// asking each object for that interface. A null on either side never matches.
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

void RemplitCourbe2DDepuisVariables(ICourbe2D& nouvelle, ICourbe2D& cy, ICourbe2D& cx, ICourbe1D& a, ICourbe1D& b,
                                    const std::function<void()>& avantOrdonnee,
                                    const std::function<void()>& apresOrdonnee) {
    ComPtr<ICourbe1D> nx = Variable(nouvelle, true), ny = Variable(nouvelle, false);
    OleCheck(nx->Set_ActiveMessage(WB_FALSE));
    OleCheck(nx->Assigner(&a, WB_TRUE));
    if (avantOrdonnee) avantOrdonnee();
    OleCheck(ny->Set_ActiveMessage(WB_FALSE));
    OleCheck(ny->Assigner(&b, WB_TRUE));
    if (apresOrdonnee) apresOrdonnee();

    WordBool acquise = WB_FALSE;
    OleCheck(cy.Get_Acquise(&acquise));
    OleCheck(nouvelle.Set_Acquise(acquise));

    // When b is not cy's ordinate it is taken to be cy's abscissa, and likewise a is taken to be
    // cx's ordinate when it is not its abscissa. Swapping the axes of one curve makes both flags
    // false.
    const bool bOrdonneeDeCy = MemeObjet(&b, Variable(cy, false).Get());
    const bool aAbscisseDeCx = MemeObjet(&a, Variable(cx, true).Get());
    // The selection and the histogram origin only make sense for the very curve they were set on.
    if (bOrdonneeDeCy && aAbscisseDeCx && MemeObjet(&cy, &cx)) {
        double zero = NAN;
        int32_t debut = -1, fin = -1;
        OleCheck(cy.Get_PointZeroHisto(&zero));
        OleCheck(cy.Get_DebutSelection(&debut));
        OleCheck(cy.Get_FinSelection(&fin));
        OleCheck(nouvelle.Set_PointZeroHisto(zero));
        OleCheck(nouvelle.Set_DebutSelection(debut));
        OleCheck(nouvelle.Set_FinSelection(fin));
    } else {
        // A selection index of -1 means no selection, and the histogram origin is reset to a
        // not-a-number value.
        OleCheck(nouvelle.Set_DebutSelection(-1));
        OleCheck(nouvelle.Set_FinSelection(-1));
        OleCheck(nouvelle.Set_PointZeroHisto(std::bit_cast<double>(uint64_t{0xFFF8000000000000})));
    }

    std::string capteur;
    if (bOrdonneeDeCy) {
        OleCheck(cy.Get_IDFCapteur(&capteur));
        // An empty or null sensor identifier is not written, so the new curve keeps what it had.
        if (CapteurDefini(capteur)) OleCheck(nouvelle.Set_IDFCapteur(capteur));
        TGUID classe{};
        OleCheck(cy.Get_ClassDeCourbe(&classe));
        OleCheck(nouvelle.Set_ClassDeCourbe(classe));
    } else {
        OleCheck(cy.Get_IDFCapteurX(&capteur));
        if (CapteurDefini(capteur)) OleCheck(nouvelle.Set_IDFCapteur(capteur));
        // The curve class describes an ordinate, so it is cleared when b comes from an abscissa.
        OleCheck(nouvelle.Set_ClassDeCourbe(TGUID{}));
    }

    if (aAbscisseDeCx) {
        // Setting the sensor copies its range: the variable keeps its own.
        double mini = NAN, maxi = NAN;
        // The range is read before the sensor is set and written back afterwards; reading it later
        // would return the sensor's range instead of the variable's.
        OleCheck(nx->Get_MinPlageCapteur(&mini));
        OleCheck(nx->Get_MaxPlageCapteur(&maxi));
        OleCheck(cx.Get_IDFCapteurX(&capteur));
        if (CapteurDefini(capteur)) OleCheck(nouvelle.Set_IDFCapteurX(capteur));
        OleCheck(nx->Set_MinPlageCapteur(mini));
        OleCheck(nx->Set_MaxPlageCapteur(maxi));
    } else {
        OleCheck(cx.Get_IDFCapteur(&capteur));
        if (CapteurDefini(capteur)) OleCheck(nouvelle.Set_IDFCapteurX(capteur));
    }
}
