#include "document/courbes/courbe2d.h"

#include "core/base/erreurs/erreurs.h"
#include "document/base/routinesdocument.h"
#include "shared/capteurs.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>
#include <vector>

using namespace melvane;

namespace {
template <class T> void Sortie(T* out, T v) {
    if (out) *out = std::move(v);
}
} // namespace

TCourbe2D::TCourbe2D(ICourbes2D* parent, IEdition* parentEdition, int32_t styleCourbe)
    : FFinSelectionReel(NaNPirox), FDebutSelectionReel(NaNPirox), FPointZeroHisto(NaNPirox), FParent(parent),
      FParentEdition(parentEdition) {
    FX = ComPtr<TCourbe1D>(new TCourbe1D(parent, parentEdition, styleCourbe));
    FY = ComPtr<TCourbe1D>(new TCourbe1D(parent, parentEdition, styleCourbe));
    FX->SetCourbeX(true);
}

TCourbe2D::~TCourbe2D() = default;

// The manager reference goes too: a curve that kept it would hold its manager alive for ever.
void TCourbe2D::DoCleanBeforeDestroy() {
    FParentEdition = nullptr;
    OleCheck(FY->CleanBeforeDestroy());
    OleCheck(FX->CleanBeforeDestroy());
    FParent = nullptr;
}

void TCourbe2D::AvertirValeurs() {
    if (!FParentEdition) return;
    OleCheck(FParentEdition->Avertir(0, 0, FX->GetIDFText(), 4));
    OleCheck(FParentEdition->Avertir(0, 0, FY->GetIDFText(), 4));
}

void TCourbe2D::SetAvecX(bool v) {
    FAvecX = v;
    if (FParentEdition) OleCheck(FParentEdition->Avertir(0, 0, GUIDToString(GUID_NULL), 1));
}

void TCourbe2D::TrierPoints(bool croissant, bool surAbscisse) {
    const int32_t n = surAbscisse ? NbPoints() : FY->NbData();
    if (n < 2) return;
    double* cles = surAbscisse ? FX->Valeurs() : FY->Valeurs();
    double* compagnons = surAbscisse ? FY->Valeurs() : nullptr;
    // NaN apart first (last when ascending, first when descending), then an iterative sort of the
    // numbers: no recursion depth grows with the number of equal keys.
    std::vector<std::pair<double, double>> p(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) p[static_cast<size_t>(i)] = {cles[i], compagnons ? compagnons[i] : 0.0};
    auto estNombre = [](const std::pair<double, double>& a) { return !std::isnan(a.first); };
    auto cle = [](const std::pair<double, double>& a, const std::pair<double, double>& b) { return a.first < b.first; };
    if (croissant) {
        auto m = std::partition(p.begin(), p.end(), estNombre);
        std::sort(p.begin(), m, cle);
    } else {
        auto m = std::partition(p.begin(), p.end(), [&](const auto& a) { return !estNombre(a); });
        std::sort(m, p.end(), [&](const auto& a, const auto& b) { return cle(b, a); });
    }
    for (int32_t i = 0; i < n; ++i) {
        cles[i] = p[static_cast<size_t>(i)].first;
        if (compagnons) compagnons[i] = p[static_cast<size_t>(i)].second;
    }
}

std::string TCourbe2D::CopierTexte(int32_t debut, int32_t fin) const {
    auto ligne = [](std::string t) {
        if (t.size() >= 2 && t.compare(t.size() - 2, 2, "\r\n") == 0) t.resize(t.size() - 2);
        return RemplaceTout(std::move(t), "\r\n", "\t");
    };
    std::vector<std::string> lignes;
    lignes.push_back(ligne(FX->CopierTexte(debut, fin, false)));
    lignes.push_back(ligne(FY->CopierTexte(debut, fin, false)));
    if (fin < std::max(debut, 0)) return {};
    return TransposerTableau(lignes);
}

void TCourbe2D::SupprimerPointsCourbe(int32_t index, int32_t nombre) {
    FX->Supprimer(index, nombre);
    FY->Supprimer(index, nombre);
}

void TCourbe2D::PlageCapteur(const std::string& idf, TCourbe1D& variable) {
    ComPtr<ICapteur> capteur;
    if (FParentEdition) {
        ComPtr<ICapteurs> capteurs;
        OleCheck(FParentEdition->Capteurs(capteurs.Put()));
        if (capteurs) OleCheck(capteurs->RetrouveCapteurEx(TFctGuid::StringToGuidSecurise(idf), capteur.Put()));
    }
    if (capteur) {
        double mini = 0, maxi = 0;
        OleCheck(capteur->Get_EchelleMin(&mini));
        OleCheck(capteur->Get_EchelleMax(&maxi));
        variable.SetMinPlageCapteur(mini);
        variable.SetMaxPlageCapteur(maxi);
    } else if (!FAcquise) {
        variable.SetMinPlageCapteur(NaNPirox);
        variable.SetMaxPlageCapteur(NaNPirox);
    }
}

HRESULT TCourbe2D::Get_X(ICourbe1D** out) noexcept {
    return SafeCall([&] { ComOut(out, ComPtr<ICourbe1D>(FX.Get())); });
}
HRESULT TCourbe2D::Get_Y(ICourbe1D** out) noexcept {
    return SafeCall([&] { ComOut(out, ComPtr<ICourbe1D>(FY.Get())); });
}
HRESULT TCourbe2D::NbData(int32_t* out) noexcept {
    return SafeCall([&] { Sortie(out, NbPoints()); });
}
HRESULT TCourbe2D::Get_TypeAbsisseCalcul(int32_t* out) noexcept {
    return SafeCall([&] { Sortie(out, FTypeAbsisseCalcul); });
}
HRESULT TCourbe2D::Set_TypeAbsisseCalcul(int32_t v) noexcept {
    return SafeCall([&] { FTypeAbsisseCalcul = v; });
}
HRESULT TCourbe2D::Copier(int32_t debut, int32_t fin, std::string* out) noexcept {
    return SafeCall([&] { Sortie(out, CopierTexte(debut, fin)); });
}
// A text of fewer than two columns is refused before anything changes (with the list-index error the
// paste of a second column would have met).
HRESULT TCourbe2D::Coller(int32_t debut, int32_t fin, const std::string& texte, WordBool remplir) noexcept {
    return SafeCall([&] {
        std::vector<std::string> colonnes = DecoupeLignes(TransposerTableau(texte));
        if (colonnes.size() < 2) throw std::out_of_range("Index de liste hors limites (1)");
        FX->CollerTexte(debut, fin, colonnes[0], remplir != 0);
        FY->CollerTexte(debut, fin, colonnes[1], remplir != 0);
    });
}
HRESULT TCourbe2D::Couper(int32_t debut, int32_t fin, std::string* out) noexcept {
    return SafeCall([&] {
        std::string t = CopierTexte(debut, fin);
        const int32_t d = std::max(debut, 0);
        if (fin >= d) SupprimerPointsCourbe(d, fin - d + 1);
        Sortie(out, std::move(t));
    });
}
HRESULT TCourbe2D::InsererPoints(int32_t index, int32_t nombre) noexcept {
    return SafeCall([&] {
        FX->Inserer(index, nombre);
        FY->Inserer(index, nombre);
    });
}
HRESULT TCourbe2D::SupprimerPoints(int32_t index, int32_t nombre) noexcept {
    return SafeCall([&] { SupprimerPointsCourbe(index, nombre); });
}
HRESULT TCourbe2D::SupprimerPointsNan() noexcept {
    return SafeCall([&] {
        const int32_t n = std::min(FX->DernierNonNan() + 1, FY->DernierNonNan() + 1);
        double* x = FX->Valeurs();
        double* y = FY->Valeurs();
        int32_t k = 0;
        for (int32_t i = 0; i < n; ++i) {
            if (std::isfinite(x[i]) && std::isfinite(y[i])) {
                x[k] = x[i];
                y[k] = y[i];
                ++k;
            }
        }
        FX->SetNbData(k);
        FY->SetNbData(k);
    });
}
HRESULT TCourbe2D::Get_MasquerX(WordBool* out) noexcept {
    return SafeCall([&] { Sortie(out, ToWordBool(FMasquerX)); });
}
HRESULT TCourbe2D::Set_MasquerX(WordBool v) noexcept {
    return SafeCall([&] { FMasquerX = v != 0; });
}
HRESULT TCourbe2D::Get_DebutSelection(int32_t* out) noexcept {
    return SafeCall([&] { Sortie(out, FDebutSelection); });
}
HRESULT TCourbe2D::Set_DebutSelection(int32_t v) noexcept {
    return SafeCall([&] { FDebutSelection = v; });
}
HRESULT TCourbe2D::Get_FinSelection(int32_t* out) noexcept {
    return SafeCall([&] { Sortie(out, FFinSelection); });
}
HRESULT TCourbe2D::Set_FinSelection(int32_t v) noexcept {
    return SafeCall([&] { FFinSelection = v; });
}
HRESULT TCourbe2D::Effacer(int32_t index, int32_t nombre) noexcept {
    return SafeCall([&] {
        FX->EffacerPoints(index, nombre);
        FY->EffacerPoints(index, nombre);
    });
}
HRESULT TCourbe2D::Get_IDFCapteur(std::string* out) noexcept {
    return SafeCall([&] { Sortie(out, FIDFCapteur); });
}
HRESULT TCourbe2D::Set_IDFCapteur(const std::string& idf) noexcept {
    return SafeCall([&] {
        FIDFCapteur = idf;
        PlageCapteur(idf, *FY);
    });
}
HRESULT TCourbe2D::Get_IDFCapteurX(std::string* out) noexcept {
    return SafeCall([&] { Sortie(out, FIDFCapteurX); });
}
HRESULT TCourbe2D::Set_IDFCapteurX(const std::string& idf) noexcept {
    return SafeCall([&] {
        FIDFCapteurX = idf;
        PlageCapteur(idf, *FX);
    });
}
HRESULT TCourbe2D::ValeurYPourX(double x, double* out) noexcept {
    return SafeCall([&] {
        double r = NaNPirox;
        const int32_t n = NbPoints();
        const double* X = FX->Valeurs();
        const double* Y = FY->Valeurs();
        for (int32_t a = 1; a < n; ++a) {
            const double x0 = X[a - 1], x1 = X[a], y0 = Y[a - 1], y1 = Y[a];
            if (!(std::isfinite(x0) && std::isfinite(x1) && std::isfinite(y0) && std::isfinite(y1))) continue;
            if (std::min(x0, x1) <= x && x <= std::max(x0, x1)) {
                if (x == x1)
                    r = y1;
                else if (x == x0)
                    r = y0;
                else
                    r = y0 + (y1 - y0) * (x - x0) / (x1 - x0);
                break;
            }
        }
        Sortie(out, r);
    });
}
HRESULT TCourbe2D::Trier(WordBool croissant) noexcept {
    return SafeCall([&] { TrierPoints(croissant != 0, true); });
}
HRESULT TCourbe2D::TrierEx(WordBool croissant) noexcept {
    return SafeCall([&] { TrierPoints(croissant != 0, false); });
}
HRESULT TCourbe2D::Set_Point(double x, double y, int32_t index, WordBool trier) noexcept {
    return SafeCall([&] {
        FX->SetActiveMessage(false);
        FY->SetActiveMessage(false);
        try {
            FX->SetValeur(x, index);
            FY->SetValeur(y, index);
        } catch (...) {
            FX->SetActiveMessage(true);
            FY->SetActiveMessage(true);
            throw;
        }
        FX->SetActiveMessage(true);
        FY->SetActiveMessage(true);
        if (trier) TrierPoints(true, true);
        AvertirValeurs();
    });
}
HRESULT TCourbe2D::Get_PointZeroHisto(double* out) noexcept {
    return SafeCall([&] { Sortie(out, FPointZeroHisto); });
}
HRESULT TCourbe2D::Set_PointZeroHisto(double v) noexcept {
    return SafeCall([&] { FPointZeroHisto = v; });
}
HRESULT TCourbe2D::Get_ClassDeCourbe(TGUID* out) noexcept {
    return SafeCall([&] { Sortie(out, FClassDeCourbe); });
}
HRESULT TCourbe2D::Set_ClassDeCourbe(TGUID v) noexcept {
    return SafeCall([&] { FClassDeCourbe = v; });
}
HRESULT TCourbe2D::IndexPourX(double x, int32_t mode, int32_t* out) noexcept {
    return SafeCall([&] {
        int32_t r = -1;
        const int32_t n = NbPoints();
        const double* X = FX->Valeurs();
        for (int32_t a = 1; a < n; ++a) {
            const double x0 = X[a - 1], x1 = X[a];
            if (std::isfinite(x0) && std::isfinite(x1) && std::min(x0, x1) <= x && x <= std::max(x0, x1)) {
                switch (mode) {
                case 0: r = a - 1; break;
                case 1: r = a; break;
                case 2: r = (std::fabs(x1 - x) < std::fabs(x - x0)) ? a : a - 1; break;
                default: r = -1; break;
                }
                break;
            }
            if (a == n - 1 && !(x1 >= x)) r = n;
        }
        Sortie(out, r);
    });
}
HRESULT TCourbe2D::Get_Acquise(WordBool* out) noexcept {
    return SafeCall([&] { Sortie(out, ToWordBool(FAcquise)); });
}
HRESULT TCourbe2D::Set_Acquise(WordBool v) noexcept {
    return SafeCall([&] { FAcquise = v != 0; });
}
HRESULT TCourbe2D::Set_FinSelectionReel(double v) noexcept {
    return SafeCall([&] { FFinSelectionReel = v; });
}
HRESULT TCourbe2D::Set_DebutSelectionReel(double v) noexcept {
    return SafeCall([&] { FDebutSelectionReel = v; });
}
HRESULT TCourbe2D::Get_FinSelectionReel(double* out) noexcept {
    return SafeCall([&] { Sortie(out, FFinSelectionReel); });
}
HRESULT TCourbe2D::Get_DebutSelectionReel(double* out) noexcept {
    return SafeCall([&] { Sortie(out, FDebutSelectionReel); });
}
HRESULT TCourbe2D::Set_EquationY(const std::string& v) noexcept {
    return SafeCall([&] { FEquationY = v; });
}
HRESULT TCourbe2D::Get_EquationY(std::string* out) noexcept {
    return SafeCall([&] { Sortie(out, FEquationY); });
}
HRESULT TCourbe2D::Set_AvecX(WordBool v) noexcept {
    return SafeCall([&] { SetAvecX(v != 0); });
}
HRESULT TCourbe2D::Get_AvecX(WordBool* out) noexcept {
    return SafeCall([&] { Sortie(out, ToWordBool(FAvecX)); });
}
HRESULT TCourbe2D::Get_Modelisation_ErreurX(double* out) noexcept {
    return SafeCall([&] { Sortie(out, FModelisation_ErreurX); });
}
HRESULT TCourbe2D::Set_Modelisation_ErreurX(double v) noexcept {
    return SafeCall([&] { FModelisation_ErreurX = v; });
}
HRESULT TCourbe2D::Get_Modelisation_ErreurY(double* out) noexcept {
    return SafeCall([&] { Sortie(out, FModelisation_ErreurY); });
}
HRESULT TCourbe2D::Set_Modelisation_ErreurY(double v) noexcept {
    return SafeCall([&] { FModelisation_ErreurY = v; });
}

// ---- XML

std::string TCourbe2D::GetDataXML(const std::string&) { LeveErreurType<EOperation>(); }
void TCourbe2D::SetDataXML(const std::string&, const std::string&) { LeveErreurType<EOperation>(); }
void TCourbe2D::Lire(const std::string&, const std::string&) { LeveErreurType<EOperation>(); }
void TCourbe2D::Ecrire(const std::string&, const std::string&, bool) { LeveErreurType<EOperation>(); }
