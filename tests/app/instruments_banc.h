// In-process serial instruments for the instrument windows' tests: an oscilloscope driver whose
// behaviour each test sets and which writes its calls to a log.
#pragma once

#include "drivers/serie/appelpilote.h"
#include "drivers/serie/gestionpiloteappareilserie.h"
#include "instruments_banc_commun.h"
#include "shared/appareilserie.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

// Calls that act on the instrument pass through Note, which appends their text to a log, while the
// plain getters answer from the public fields and leave no entry. The mutex covers the log alone,
// because Transferer runs on the driver's worker thread while a test may be reading; the public
// fields have no lock.
class TScopeEssai final : public TInterface_Object, public IOscilloscope {
public:
    explicit TScopeEssai(std::string nom) : Nom(std::move(nom)) {}
    PIROX_COM_OBJECT(IOscilloscope, IAppareilSerie)

    std::string Nom;
    bool Usb = false, Memoire = true, AvantPossible = true, AvantTransfert = false;
    // Port starts at 0, so with these defaults Present answers false until Set_Port(1) is called.
    std::vector<int32_t> PortsQuiRepondent{1};
    bool PresenceLeve = false;
    // Run inside Transferer (on the driver's worker thread).
    std::function<void()> PendantTransfert;
    int32_t Port = 0;

    // Returns a copy made under the lock, so the caller can walk through it while the worker
    // thread adds entries.
    std::vector<std::string> Journal() {
        std::lock_guard<std::mutex> v(m_);
        return journal_;
    }
    // Counts whole entries, arguments included: Nombre("Set_Port(2)") does not count
    // "Set_Port(1)".
    int Nombre(const std::string& appel) {
        const auto j = Journal();
        return static_cast<int>(std::count(j.begin(), j.end(), appel));
    }

    HRESULT Get_IDF(std::string* out) noexcept override { return Reponse(out, "{" + Nom + "}"); }
    HRESULT Get_NomModele(std::string* out) noexcept override { return Reponse(out, Nom); }
    HRESULT Get_NomMarque(std::string* out) noexcept override { return Reponse(out, "Essai"); }
    HRESULT Get_NomType(std::string* out) noexcept override { return Reponse(out, "Oscilloscope"); }
    HRESULT Get_Categorie(std::string* out) noexcept override { return Reponse(out, "Oscilloscope"); }
    HRESULT Fermer() noexcept override { return Note("Fermer"); }
    HRESULT Present(WordBool* out) noexcept override {
        // The method is noexcept, so the exception asked for by PresenceLeve has to stop inside
        // SafeCall. The call is logged first and leaves its trace even when it fails.
        return SafeCall([&] {
            Note("Present");
            if (PresenceLeve) throw std::runtime_error("Port inaccessible");
            const bool ok = Usb || std::find(PortsQuiRepondent.begin(), PortsQuiRepondent.end(), Port) != PortsQuiRepondent.end();
            *out = ok ? -1 : 0;
        });
    }
    HRESULT Get_Port(int32_t* out) noexcept override { return Reponse(out, Port); }
    HRESULT Set_Port(int32_t p) noexcept override {
        Port = p;
        return Note("Set_Port(" + std::to_string(p) + ")");
    }
    HRESULT Set_Edition(IEdition*) noexcept override { return S_OK; }
    HRESULT Get_USB(WordBool* out) noexcept override { return ReponseBooleen(out, Usb); }
    HRESULT Get_AvecMemoire(WordBool* out) noexcept override { return ReponseBooleen(out, Memoire); }
    HRESULT Transferer(WordBool tout, WordBool ajouter, WordBool nouvelle) noexcept override {
        return SafeCall([&] {
            // Flags are logged as numbers, so a true passed as -1 reads "Transferer(-1,0,0)". The
            // entry precedes PendantTransfert, so a test can see the transfer begun while its hook
            // is still running.
            Note("Transferer(" + std::to_string(tout) + "," + std::to_string(ajouter) + "," + std::to_string(nouvelle) + ")");
            if (PendantTransfert) PendantTransfert();
        });
    }
    HRESULT Get_AcquerirAvantTransfert(WordBool* out) noexcept override {
        return ReponseBooleen(out, AvantTransfert);
    }
    HRESULT Set_AcquerirAvantTransfert(WordBool v) noexcept override {
        // Any non-zero value counts as true, but the log keeps the raw number received.
        AvantTransfert = v != 0;
        return Note("Set_AcquerirAvantTransfert(" + std::to_string(v) + ")");
    }
    HRESULT Get_AcquisitionAvantTransfertPossible(WordBool* out) noexcept override {
        return ReponseBooleen(out, AvantPossible);
    }
    HRESULT Set_ManagerCourbe(IUnknown*) noexcept override { return S_OK; }

private:
    HRESULT Note(const std::string& appel) {
        std::lock_guard<std::mutex> v(m_);
        journal_.push_back(appel);
        return S_OK;
    }
    std::mutex m_;
    std::vector<std::string> journal_;
};

// A driver list of in-process oscilloscopes.
struct TBancScopes : TBancPilotes<TScopeEssai, IOscilloscope> {
    // The reference stays valid as long as the bench, whose Appareils list holds a counted pointer
    // to the instrument.
    TScopeEssai& Ajouter(const std::string& nom) { return AjouteAppareil(nom); }
};
