// Test bench of the PCI driver: a simulated card in simulated time below the access layer, the card
// object built over it with an event sink, a deadline on every trigger wait, and helpers to read the
// registers the driver wrote.
#pragma once

#include "drivers/pci/acquisition_pci.h"
#include "drivers/pci/carte_pci.h"
#include "drivers/pci/entree_pci.h"
#include "banc_carte.h"
#include "q7_banc.h"
#include "shared/runtime.h"
#include "sim/pci/cartepcisimulee.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

// An input whose conversions the test gives (the processing library is not loaded here).
class TEntreeFormulePCI : public TEntree_PCI {
public:
    using TEntree_PCI::TEntree_PCI;
    std::function<double(double)> Directe, Inverse;
    HRESULT Convertir(double valeur, double* out) noexcept override {
        if (!Directe) return TEntree_PCI::Convertir(valeur, out);
        return SafeCall([&] { *out = Directe(valeur); });
    }
    HRESULT ConvertirInverse(double valeur, double* out) noexcept override {
        if (!Inverse) return TEntree_PCI::ConvertirInverse(valeur, out);
        return SafeCall([&] { *out = Inverse(valeur); });
    }
};

// A document that counts its notifications and records its questions.
class TDocumentPCI : public TExceptionCOM, public IEdition {
public:
    PIROX_COM_OBJECT(IEdition)
    std::vector<int32_t> Notifications;
    std::vector<std::string> Questions;
    HRESULT Commentaires(ICommentaires**) noexcept override { return E_UNEXPECTED; }
    HRESULT ChargeLangue(int32_t) noexcept override { return S_OK; }
    HRESULT Marqueurs(IMarqueurs**) noexcept override { return E_UNEXPECTED; }
    HRESULT Tableur(ITableur**) noexcept override { return E_UNEXPECTED; }
    HRESULT FeuilleCalcul(IFeuilleCalcul**) noexcept override { return E_UNEXPECTED; }
    HRESULT Fleches(IFleches**) noexcept override { return E_UNEXPECTED; }
    HRESULT Courbes(ICourbes2D**) noexcept override { return E_UNEXPECTED; }
    HRESULT Affichages(IAffichages**) noexcept override { return E_UNEXPECTED; }
    HRESULT Unites(IUnites**) noexcept override { return E_UNEXPECTED; }
    HRESULT Capteurs(ICapteurs**) noexcept override { return E_UNEXPECTED; }
    HRESULT Constantes(IConstantes**) noexcept override { return E_UNEXPECTED; }
    HRESULT TestException() noexcept override { return E_UNEXPECTED; }
    HRESULT Init(IUnknown*, ICallBackEdition*) noexcept override { return S_OK; }
    HRESULT CleanBeforeNil() noexcept override { return S_OK; }
    HRESULT Avertir(int32_t, int32_t, const std::string&, int32_t type) noexcept override {
        Notifications.push_back(type);
        return S_OK;
    }
    HRESULT QuestionReponse(int32_t, int32_t, int32_t, const std::string& texte, int32_t* reponse, WordBool*,
                            std::string*, int32_t*) noexcept override {
        Questions.push_back(texte);
        if (reponse) *reponse = 1;
        return S_OK;
    }
};

class BancPCI : public ::testing::Test, protected BancCarte<TCarte_PCI, TAcquisition_PCI, PCI_VOIE_SORTIE> {
protected:
    void SetUp() override {
        sim = std::make_shared<TCartePCISimulee>();
        DefinirAccesPCI(sim);
        // Far beyond any sound wait: a trigger that never comes fails instead of hanging.
        DefinirEcheanceDeclenchementPCI(600'000'000);
    }
    void TearDown() override {
        Liberer();
        DefinirAccesPCI(nullptr);
        DefinirEcheanceDeclenchementPCI(0);
        TemporisationMultiplexeurPCI() = 0;
        TableauIDFCapteurPCI().fill(0);
        AvertissementPCI() = nullptr;
        PiroxSetEscapeHook(nullptr);
        PiroxSetMarqueurHook(nullptr);
        gEchapEnfonce = false;
    }

    TMoteurKaltoPCI& Moteur() { return *carte->MoteurKaltoPCI; }
    IEntrees* Entree(int32_t n) {
        IEntrees* e = nullptr;
        OleCheck(carte->Entrees(n, &e));
        return e;
    }
    // Puts an input with given conversions in place of input n (same ranges, active range kept at 0).
    TEntreeFormulePCI& EntreeFormule(int32_t n) {
        auto e = std::make_unique<TEntreeFormulePCI>(carte.Get());
        const std::string nom = "EA" + std::to_string(n);
        e->Init(n, nom, nom, "");
        auto calibres = std::make_unique<TCalibres>(carte.Get(), n);
        const double lim[4] = {10, 5, 2.5, 1};
        for (int32_t k = 0; k < 4; ++k) {
            auto c = std::make_unique<TCalibre_PCI>(carte.Get());
            c->Init("", -lim[k], lim[k], 0, 4095);
            calibres->Place(k, c.release());
        }
        e->AssigneCalibres(std::move(calibres));
        TEntreeFormulePCI& r = *e;
        carte->FEntrees->Place(n, e.release());
        return r;
    }
    std::string DerniereErreur() {
        TErrorInfo info;
        PiroxGetErrorInfo(&info);
        return info.Description;
    }
    // Values written to a register, in order.
    std::vector<uint32_t> Ecrits(uint32_t offset) const {
        std::vector<uint32_t> r;
        for (const auto& [o, v] : sim->Ecritures())
            if (o == offset) r.push_back(v);
        return r;
    }
    // Last value written to a register (the control register without its port bits).
    uint32_t Dernier(uint32_t offset) const {
        const std::vector<uint32_t> v = Ecrits(offset);
        EXPECT_FALSE(v.empty()) << std::hex << offset;
        if (v.empty()) return 0;
        return offset == REG_PCI_CONTROLE ? v.back() & ~0x07FF0000u : v.back();
    }

    std::shared_ptr<TCartePCISimulee> sim;
};
