// Stub of the spectrometry edition's acquisition manager, built for the tests: it accepts the calls
// the program makes and writes each one to the file named by PIROX_JOURNAL_MANAGERS, when set (the
// spectrophotometer by its model name, or "nil"). A calibration series records each sample into the
// curve "Absorbance" against "C" (g/L or mol/L as prepared) with the absorbance 0.25·c - 0.01; once a
// line is given, a measure deduces the concentration of an absorbance of 0.49.
#include "shared/courbes.h"
#include "shared/edition.h"
#include "shared/managersedition.h"
#include "shared/safecall.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace {
constexpr const char* GuidGL = "{414DC6E1-054A-48A6-AA4F-221D712E47E5}";
constexpr const char* GuidMolL = "{EBC5E215-731A-4B1F-BD6F-132F3E2D6D34}";
constexpr const char* GuidNul = "{00000000-0000-0000-0000-000000000000}";

void Journal(const std::string& ligne) {
    if (const char* f = std::getenv("PIROX_JOURNAL_MANAGERS")) std::ofstream(f, std::ios::app) << ligne << "\n";
}

std::string Nom(IAppareilSerie* a) {
    std::string n = "nil";
    if (a && Failed(a->Get_NomModele(&n))) n = "?";
    return n;
}
std::string Nombre(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", v);
    return b;
}
std::string B(WordBool b) { return std::to_string(b); }

class TManagerSpecEssai final : public TInterface_Object, public IManagerAcquisitionPiroSpec {
public:
    PIROX_COM_OBJECT(IManagerAcquisitionPiroSpec)
    HRESULT Set_Edition(IEdition* edition) noexcept override {
        edition_ = edition;
        courbe_ = nullptr;
        return Note(std::string("Set_Edition(") + (edition ? "document" : "nil") + ")");
    }
    HRESULT AcquerirSpectre(ISpectro* s, int32_t debut, int32_t fin, int32_t pas, WordBool ajouter,
                            int32_t ligne) noexcept override {
        return Note("AcquerirSpectre(" + Nom(s) + "," + std::to_string(debut) + "," + std::to_string(fin) + "," +
                    std::to_string(pas) + "," + B(ajouter) + "," + std::to_string(ligne) + ")");
    }
    HRESULT PreparerAffichage(ISpectro* s, int32_t mode, WordBool ajouter, double xMin, double xMax, int32_t reserve,
                              WordBool uniteGL, const std::string& idf) noexcept override {
        return Note("PreparerAffichage(" + Nom(s) + "," + std::to_string(mode) + "," + B(ajouter) + "," +
                    Nombre(xMin) + "," + Nombre(xMax) + "," + std::to_string(reserve) + "," + B(uniteGL) + "," +
                    idf + ")");
    }
    HRESULT AcquerirCinetique(ISpectro* s, double total, double intervalle, WordBool ajouter, WordBool calibrer,
                              int32_t lo) noexcept override {
        return Note("AcquerirCinetique(" + Nom(s) + "," + Nombre(total) + "," + Nombre(intervalle) + "," +
                    B(ajouter) + "," + B(calibrer) + "," + std::to_string(lo) + ")");
    }
    HRESULT AjusterSpectre(ISpectro* s, int32_t* debut, int32_t* fin, int32_t* pas) noexcept override {
        return Note("AjusterSpectre(" + Nom(s) + "," + std::to_string(*debut) + "," + std::to_string(*fin) + "," +
                    std::to_string(*pas) + ")");
    }
    HRESULT AjusterCinetique(ISpectro* s, double* total, double* intervalle) noexcept override {
        return Note("AjusterCinetique(" + Nom(s) + "," + Nombre(*total) + "," + Nombre(*intervalle) + ")");
    }
    HRESULT PreparerConcentration(ISpectro* s, WordBool ajouter, int32_t lo, WordBool calibrer, WordBool uniteGL,
                                  WordBool avecDroite, double pente, double ordonnee, WordBool avecGraphique,
                                  const std::string& idf) noexcept override {
        uniteGL_ = uniteGL != 0;
        droite_ = avecDroite != 0;
        pente_ = pente;
        ordonnee_ = ordonnee;
        if (!droite_) {
            points_.clear();
            courbe_ = nullptr;
        }
        return Note("PreparerConcentration(" + Nom(s) + "," + B(ajouter) + "," + std::to_string(lo) + "," +
                    B(calibrer) + "," + B(uniteGL) + "," + B(avecDroite) + "," + Nombre(pente) + "," +
                    Nombre(ordonnee) + "," + B(avecGraphique) + "," + (idf.empty() || idf == GuidNul ? "-" : "graphe") + ")");
    }
    HRESULT AcquerirConcentration(ISpectro* s, double* c) noexcept override {
        const std::string entree = Nombre(*c);
        if (droite_) {
            *c = pente_ != 0 ? (0.49 - ordonnee_) / pente_ : 0;
        } else {
            points_.push_back(*c);
            const HRESULT r = SafeCall([this] { EcritSerie(); });
            if (Failed(r)) return r;
        }
        return Note("AcquerirConcentration(" + Nom(s) + "," + entree + ")");
    }
    HRESULT PeutRecommencer(ISpectro*, WordBool* out) noexcept override {
        *out = points_.empty() ? 0 : -1;
        return S_OK;
    }
    HRESULT RecommencerDernierPoint(ISpectro* s, double* c) noexcept override {
        *c = points_.empty() ? 0 : points_.back();
        if (!points_.empty()) points_.pop_back();
        const HRESULT r = SafeCall([this] { EcritSerie(); });
        if (Failed(r)) return r;
        return Note("RecommencerDernierPoint(" + Nom(s) + ")");
    }

private:
    void EcritSerie() {
        if (!edition_) return;
        if (!courbe_) {
            ICourbes2D* courbes = nullptr;
            OleCheck(edition_->Courbes(&courbes));
            ComPtr<ICourbes2D> c = ComPtr<ICourbes2D>::Attach(courbes);
            ICourbe2D* nouvelle = nullptr;
            OleCheck(c->CreationCourbe2DEx("Absorbance", "C", GuidNul, uniteGL_ ? GuidGL : GuidMolL,
                                           static_cast<int32_t>(points_.size()), 0, -1,
                                           &nouvelle));
            courbe_ = ComPtr<ICourbe2D>::Attach(nouvelle);
        }
        ICourbe1D *x = nullptr, *y = nullptr;
        OleCheck(courbe_->Get_X(&x));
        OleCheck(courbe_->Get_Y(&y));
        ComPtr<ICourbe1D> cx = ComPtr<ICourbe1D>::Attach(x), cy = ComPtr<ICourbe1D>::Attach(y);
        const int32_t n = static_cast<int32_t>(points_.size());
        OleCheck(cx->Set_NbData(n));
        OleCheck(cy->Set_NbData(n));
        for (int32_t i = 0; i < n; ++i) {
            OleCheck(cx->Set_Valeur(points_[static_cast<size_t>(i)], i));
            OleCheck(cy->Set_Valeur(0.25 * points_[static_cast<size_t>(i)] - 0.01, i));
        }
        edition_->Avertir(0, 0, "", 5);
        edition_->Avertir(0, 0, "", 4);
    }
    static HRESULT Note(const std::string& appel) {
        Journal("ManagerAcquisitionPiroSpec." + appel);
        return S_OK;
    }
    IEdition* edition_ = nullptr;
    ComPtr<ICourbe2D> courbe_;
    std::vector<double> points_;
    bool uniteGL_ = true, droite_ = false;
    double pente_ = 1, ordonnee_ = 0;
};
} // namespace

extern "C" __attribute__((visibility("default"))) void Fct_Create(IUnknown** out) {
    ComPtr<IManagerAcquisitionPiroSpec> m(new TManagerSpecEssai);
    *out = m.Detach();
}
