// The filter services of the processing root: thin wrappers over the design and filtering classes.
#include "core/base/erreurs/erreurs.h"
#include "processing/courbes/accescourbe.h"
#include "processing/filtres/calculfiltre.h"
#include "processing/filtres/filtretempsreel.h"
#include "processing/racine/etattraitement.h"

#include <vector>

using namespace acces_courbe;

namespace {
// Stores a factory that creates a T and gives its reference to the receiver through Detach. The
// pointer placed in out is an I*, whose address can differ from that of the T object, so it must
// be read back as the same interface.
template <class T, class I> void Enregistre(TFabrique slot) {
    EnregistreFabrique(slot, [](void** out) {
        ComPtr<I> p = TExceptionCOM::Create<T>();
        *out = p.Detach();
    });
}
// The initialiser runs with the program's static initialisation and exists for its side effect;
// the value itself is never read.
[[maybe_unused]] const bool kEnregistre = [] {
    Enregistre<TCalculFiltre, ICalculFiltre>(TFabrique::CalculFiltre);
    Enregistre<TFiltreTempsReel, IFiltreTempsReel>(TFabrique::FiltreTempsReel);
    Enregistre<TFiltrePostAcquisition, IFiltrePostAcquisition>(TFabrique::FiltrePostAcquisition);
    return true;
}();

// Call it inside the SafeCall lambda: the service methods are noexcept, so an exception leaving
// one of them would end the program. In Sortie(out) = f(), C++17 evaluates f() first, so the null
// check comes after the call and its effects.
template <class T> T& Sortie(T* out) {
    if (!out) LeveErreurType<EPointeurNonAlloue>();
    return *out;
}
} // namespace

HRESULT TCalculFiltre::Get_TypeDeFenetre(int32_t* out) noexcept {
    return SafeCall([&] { Sortie(out) = FCalcul.Get_TypeDeFenetre(); });
}
// The setters store their value unchecked; settings that cannot be designed are reported by
// Calcul, which allows them to be set in any order.
HRESULT TCalculFiltre::Set_TypeDeFenetre(int32_t v) noexcept {
    return SafeCall([&] { FCalcul.Set_TypeDeFenetre(v); });
}
HRESULT TCalculFiltre::Get_TypeDeFiltre(int32_t* out) noexcept {
    return SafeCall([&] { Sortie(out) = FCalcul.Get_TypeDeFiltre(); });
}
HRESULT TCalculFiltre::Set_TypeDeFiltre(int32_t v) noexcept {
    return SafeCall([&] { FCalcul.Set_TypeDeFiltre(v); });
}
HRESULT TCalculFiltre::Get_Fe(double* out) noexcept {
    return SafeCall([&] { Sortie(out) = FCalcul.Get_Fe(); });
}
HRESULT TCalculFiltre::Set_Fe(double v) noexcept {
    return SafeCall([&] { FCalcul.Set_Fe(v); });
}
HRESULT TCalculFiltre::Get_Fc(double* out) noexcept {
    return SafeCall([&] { Sortie(out) = FCalcul.Get_Fc(); });
}
HRESULT TCalculFiltre::Set_Fc(double v) noexcept {
    return SafeCall([&] { FCalcul.Set_Fc(v); });
}
HRESULT TCalculFiltre::Get_LargeurBande(double* out) noexcept {
    return SafeCall([&] { Sortie(out) = FCalcul.Get_LargeurBande(); });
}
HRESULT TCalculFiltre::Set_LargeurBande(double v) noexcept {
    return SafeCall([&] { FCalcul.Set_LargeurBande(v); });
}
// Reads the order actually used, which is bounded by the filter type, so it can differ from the
// value last given to Set_Ordre.
HRESULT TCalculFiltre::Get_Ordre(int32_t* out) noexcept {
    return SafeCall([&] { Sortie(out) = FCalcul.Get_Ordre(); });
}
HRESULT TCalculFiltre::Set_Ordre(int32_t v) noexcept {
    return SafeCall([&] { FCalcul.Set_Ordre(v); });
}
HRESULT TCalculFiltre::Calcul(std::string* out) noexcept {
    return SafeCall([&] { Sortie(out) = FCalcul.Calcul(); });
}
HRESULT TCalculFiltre::CalculEx(int32_t aTypeDeFenetre, int32_t aTypeDeFiltre, double aFe, double aFc,
                                double aLargeurBande, int32_t aOrdre, std::string* out) noexcept {
    return SafeCall([&] {
        Sortie(out) = FCalcul.CalculEx(aTypeDeFenetre, aTypeDeFiltre, aFe, aFc, aLargeurBande, aOrdre);
    });
}
HRESULT TCalculFiltre::CoeefAucunFiltre(std::string* out) noexcept {
    return SafeCall([&] { Sortie(out) = TClass_CalculFiltre::CoeefAucunFiltre(); });
}

HRESULT TFiltreTempsReel::Get_ProprieteDuFiltre(std::string* out) noexcept {
    return SafeCall([&] { Sortie(out) = FFiltre.Get_ProprieteDuFiltre(); });
}
HRESULT TFiltreTempsReel::Set_ProprieteDuFiltre(const std::string& texte) noexcept {
    return SafeCall([&] { FFiltre.Set_ProprieteDuFiltre(texte); });
}
// Needed between two unrelated signals: loading new coefficients keeps the histories, and old
// outputs would go on feeding the recursion.
HRESULT TFiltreTempsReel::Reset() noexcept {
    return SafeCall([&] { FFiltre.Reset(); });
}
// Each call moves the histories on by one sample, so call it once per sample, in time order.
HRESULT TFiltreTempsReel::FiltrePointAcquis(double aValeur, double* out) noexcept {
    return SafeCall([&] { Sortie(out) = FFiltre.FiltrePointAcquis(aValeur); });
}
// Starts a signal at a level other than zero. When the A values and the B values from index 1 add
// up to 1, a constant input gives no transient: A[0] = 0.2, B[1] = 0.8 and a history of 5 give 1 +
// 4 = 5.
HRESULT TFiltreTempsReel::InitSurConstante(double aValeur) noexcept {
    return SafeCall([&] { FFiltre.InitSurConstante(aValeur); });
}

HRESULT TFiltrePostAcquisition::FiltrerCourbe(ICourbe2D* aSource, ICourbe2D* aDestination, double aFc,
                                              double aLargeurBande, int32_t aTypeDeFenetre, int32_t aTypeDeFiltre,
                                              int32_t aOrdre) noexcept {
    return SafeCall([&] {
        const int n = NbPoints(aSource);
        // Too few points ends the call before aDestination is even looked at, so the destination
        // stays as it was.
        if (n < 2) return;
        Requise(aDestination);
        // Both columns are copied out before anything is written, so the destination may be the
        // source curve itself.
        const std::vector<double> X = Lire(Abscisse(aSource).Get(), n), Y = Lire(Ordonnee(aSource).Get(), n);
        // Separate buffers from X and Y, which spares FiltrerTableau its own copies.
        std::vector<double> SX(static_cast<size_t>(n)), SY(SX.size());
        // Designed (and refused when it cannot be) before the destination is touched.
        FiltrerTableau(n, X.data(), Y.data(), aFc, aLargeurBande, aTypeDeFenetre, aTypeDeFiltre, aOrdre, SX.data(),
                       SY.data());
        // The destination receives the n equally spaced abscissas of the resampling, not the
        // source's own.
        Dimensionner(aDestination, n);
        Ecrire(Abscisse(aDestination).Get(), SX.data(), n);
        Ecrire(Ordonnee(aDestination).Get(), SY.data(), n);
    });
}
HRESULT TFiltrePostAcquisition::NomTypeDeFiltre(int32_t index, std::string* out) noexcept {
    // The leading :: is required: without it the name finds this two-parameter member and the call
    // does not compile.
    return SafeCall([&] { Sortie(out) = ::NomTypeDeFiltre(index); });
}
HRESULT TFiltrePostAcquisition::NomTypeDeFenetre(int32_t index, std::string* out) noexcept {
    return SafeCall([&] { Sortie(out) = ::NomTypeDeFenetre(index); });
}
HRESULT TFiltrePostAcquisition::ListeTypeDeFiltre(std::string* out) noexcept {
    return SafeCall([&] { Sortie(out) = ::ListeTypeDeFiltre(); });
}
HRESULT TFiltrePostAcquisition::ListeTypeDeFenetre(std::string* out) noexcept {
    return SafeCall([&] { Sortie(out) = ::ListeTypeDeFenetre(); });
}
