// Stub of the chemistry edition's acquisition manager, built for the tests: it accepts the calls the
// program makes and writes each one to the file named by PIROX_JOURNAL_MANAGERS, when set. A device is
// written by its model name, or "nil"; the manual titration proposes 0.5 mL after each point. A
// kinetics writes the curve "pH" of 3 points into the document, all at 7 the first time and one more at
// each kinetics after it.
#include "shared/courbes.h"
#include "shared/edition.h"
#include "shared/managersedition.h"
#include "shared/safecall.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace {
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

class TManagerChimEssai final : public TInterface_Object, public IManagerAcquisitionPiroxChim {
public:
    PIROX_COM_OBJECT(IManagerAcquisitionPiroxChim)
    HRESULT Set_Edition(IEdition* edition) noexcept override {
        edition_ = edition;
        if (!edition) courbe_ = nullptr;
        return Note(std::string("Set_Edition(") + (edition ? "document" : "nil") + ")");
    }
    HRESULT TitrageAutomatique(IAppareilChimieCommande* c, IAppareilChimie* a0, IAppareilChimie* a1, double v,
                               WordBool ajouter) noexcept override {
        return Note("TitrageAutomatique(" + Nom(c) + "," + Nom(a0) + "," + Nom(a1) + "," + Nombre(v) + "," +
                    std::to_string(ajouter) + ")");
    }
    HRESULT TitrageDebitFixe(IAppareilChimieCommande* c, IAppareilChimie* a0, IAppareilChimie* a1, double v, double d,
                             double p, WordBool ajouter) noexcept override {
        return Note("TitrageDebitFixe(" + Nom(c) + "," + Nom(a0) + "," + Nom(a1) + "," + Nombre(v) + "," + Nombre(d) +
                    "," + Nombre(p) + "," + std::to_string(ajouter) + ")");
    }
    HRESULT PreparerAffichage(IAppareilChimieCommande* c, IAppareilChimie* a0, IAppareilChimie* a1, WordBool cinetique,
                              WordBool ajouter, WordBool modifies) noexcept override {
        return Note("PreparerAffichage(" + Nom(c) + "," + Nom(a0) + "," + Nom(a1) + "," + std::to_string(cinetique) +
                    "," + std::to_string(ajouter) + "," + std::to_string(modifies) + ")");
    }
    HRESULT Cinetique(IAppareilChimie* a0, IAppareilChimie* a1, double total, double intervalle,
                      WordBool ajouter) noexcept override {
        if (edition_) {
            const HRESULT r = SafeCall([this] { EcritCinetique(); });
            if (Failed(r)) return r;
        }
        return Note("Cinetique(" + Nom(a0) + "," + Nom(a1) + "," + Nombre(total) + "," + Nombre(intervalle) + "," +
                    std::to_string(ajouter) + ")");
    }
    HRESULT AjusterTitrage(IAppareilChimieCommande* c, double* v, double* d) noexcept override {
        return Note("AjusterTitrage(" + Nom(c) + "," + Nombre(*v) + "," + Nombre(*d) + ")");
    }
    HRESULT AjusterCinetique(double* total, double* intervalle) noexcept override {
        return Note("AjusterCinetique(" + Nombre(*total) + "," + Nombre(*intervalle) + ")");
    }
    HRESULT DebuterTitrageManuel(IAppareilChimie* a0, IAppareilChimie* a1, WordBool ajouter,
                                 double graduation) noexcept override {
        points_.clear();
        return Note("DebuterTitrageManuel(" + Nom(a0) + "," + Nom(a1) + "," + std::to_string(ajouter) + "," +
                    Nombre(graduation) + ")");
    }
    HRESULT AcquerirPointTitrage(IAppareilChimie* a0, IAppareilChimie* a1, double volume,
                                 double* propose) noexcept override {
        points_.push_back(volume);
        *propose = 0.5;
        return Note("AcquerirPointTitrage(" + Nom(a0) + "," + Nom(a1) + "," + Nombre(volume) + ")");
    }
    HRESULT PeutRecommencer(WordBool* out) noexcept override {
        *out = points_.empty() ? 0 : -1;
        return S_OK;
    }
    HRESULT RecommencerDernierPoint(double* cumule, double* propose) noexcept override {
        if (!points_.empty()) points_.pop_back();
        *cumule = points_.empty() ? 0.0 : points_.back() * 1000.0;
        *propose = 0.5;
        return Note("RecommencerDernierPoint");
    }

private:
    void EcritCinetique() {
        if (!courbe_) {
            ICourbes2D* courbes = nullptr;
            OleCheck(edition_->Courbes(&courbes));
            ComPtr<ICourbes2D> c = ComPtr<ICourbes2D>::Attach(courbes);
            ICourbe2D* nouvelle = nullptr;
            OleCheck(c->CreationCourbe2DEx("pH", "t", "{00000000-0000-0000-0000-000000000000}",
                                           "{BE8C061A-92EB-4234-8DAD-CA2018A2143C}", 3, -1, -1, &nouvelle));
            courbe_ = ComPtr<ICourbe2D>::Attach(nouvelle);
        }
        ICourbe1D *x = nullptr, *y = nullptr;
        OleCheck(courbe_->Get_X(&x));
        OleCheck(courbe_->Get_Y(&y));
        ComPtr<ICourbe1D> cx = ComPtr<ICourbe1D>::Attach(x), cy = ComPtr<ICourbe1D>::Attach(y);
        for (int i = 0; i < 3; ++i) {
            OleCheck(cx->Set_Valeur(i, i));
            OleCheck(cy->Set_Valeur(7.0 + cinetiques_, i));
        }
        ++cinetiques_;
        edition_->Avertir(0, 0, "", 5);
        edition_->Avertir(0, 0, "", 4);
    }
    static HRESULT Note(const std::string& appel) {
        Journal("ManagerAcquisitionPiroxChim." + appel);
        return S_OK;
    }
    std::vector<double> points_;
    IEdition* edition_ = nullptr;
    ComPtr<ICourbe2D> courbe_;
    int cinetiques_ = 0;
};
} // namespace

extern "C" __attribute__((visibility("default"))) void Fct_Create(IUnknown** out) {
    ComPtr<IManagerAcquisitionPiroxChim> m(new TManagerChimEssai);
    *out = m.Detach();
}
