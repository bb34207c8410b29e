// Shared part of the card test benches: the card object built with an event sink that records what
// it hears (and can fail or press Escape on a chosen event), and arrays bound to the inputs and the
// output as the acquisition library binds them.
#pragma once

#include "drivers/framework/carte.h"
#include "shared/runtime.h"
#include "shared/safecall.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TPuitsQ7 : public TExceptionCOM, public IAcquisitionEvents {
public:
    PIROX_COM_OBJECT(IAcquisitionEvents)

    std::vector<std::string> Journal;
    // Called on each event with its text ("Start", "Point 3", "Termine 1000", ...); a failure code
    // other than S_OK makes the event fail with the text "Panne du puits".
    std::function<HRESULT(const std::string&)> Reaction;

    HRESULT OnAcquisitionStart() noexcept override { return Noter("Start"); }
    HRESULT OnAcquisitionTermine(int32_t n) noexcept override {
        return Noter("Termine " + std::to_string(n));
    }
    HRESULT OnNouveauPointAcquis(int32_t n) noexcept override { return Noter("Point " + std::to_string(n)); }
    HRESULT OnErreurAcquisition(int32_t n) noexcept override { return Noter("Erreur " + std::to_string(n)); }
    HRESULT OnNouveauCapteur() noexcept override { return Noter("Capteur"); }
    HRESULT OnStopUtilisateur(int32_t n) noexcept override { return Noter("Stop " + std::to_string(n)); }
    HRESULT OnMarqueurAcquisition() noexcept override { return Noter("Marqueur"); }
    HRESULT OnBoucleAcquisition(int32_t n) noexcept override { return Noter("Boucle " + std::to_string(n)); }

    // The journal without the new-point lines.
    std::vector<std::string> SansPoints() const {
        std::vector<std::string> r;
        for (const auto& l : Journal)
            if (l.rfind("Point ", 0) != 0) r.push_back(l);
        return r;
    }

private:
    HRESULT Noter(const std::string& e) {
        Journal.push_back(e);
        HRESULT hr = Reaction ? Reaction(e) : S_OK;
        if (hr == S_OK) return S_OK;
        return SafeCall([&] { throw EOleSysError("Panne du puits", hr); });
    }
};

// Mixed into a bench: Carte is the card class, Acquisition its acquisition object, VoieSortie the
// channel of its output.
template <class Carte, class Acquisition, int32_t VoieSortie> class BancCarte {
protected:
    void Creer() {
        Liberer();
        carte = TCarte::Creer<Carte>();
        acq = static_cast<Acquisition*>(carte->fAcquisition.get());
        puits = TExceptionCOM::Create<TPuitsQ7>();
        OleCheck(carte->Set_Events(puits.Get()));
    }
    void Liberer() {
        if (carte) OleCheck(carte->Set_Events(nullptr));
        acq = nullptr;
        carte = nullptr;
        tableaux.clear();
    }
    bool Present() {
        WordBool p = WB_FALSE;
        OleCheck(carte->Present(&p));
        return p != 0;
    }
    // Channel list, points, period (µs).
    void Regler(std::initializer_list<int32_t> voies, int32_t n, double te) {
        OleCheck(acq->OrdreVoie_Vide());
        for (int32_t v : voies)
            OleCheck(acq->OrdreVoie_Ajoute(v));
        OleCheck(acq->Set_NombreDePoint(n));
        OleCheck(acq->Set_DureeEchantillonnage(te));
    }
    // Arrays of n values bound to an input or the output.
    TSafeArrayDouble& X(int32_t voie) { return *tableaux.at(voie).first; }
    TSafeArrayDouble& Y(int32_t voie) { return *tableaux.at(voie).second; }
    void Lier(int32_t voie, size_t n) {
        auto& t = tableaux[voie];
        t.first = std::make_unique<TSafeArrayDouble>(n);
        t.second = std::make_unique<TSafeArrayDouble>(n);
        if (voie == VoieSortie) {
            ISorties* s = nullptr;
            OleCheck(carte->Sorties(0, &s));
            OleCheck(s->Set_DataX(t.first.get()));
            OleCheck(s->Set_DataY(t.second.get()));
        } else {
            IEntrees* e = nullptr;
            OleCheck(carte->Entrees(voie, &e));
            OleCheck(e->Set_DataX(t.first.get()));
            OleCheck(e->Set_DataY(t.second.get()));
        }
    }
    // Prepares and runs; the count, or the failure's text in `erreur`.
    HRESULT Lancer(int32_t& count) {
        count = -7;
        HRESULT hr = acq->Preparer();
        if (hr == S_OK) hr = acq->Start(&count);
        erreur.clear();
        if (Failed(hr)) {
            TErrorInfo info;
            PiroxGetErrorInfo(&info);
            erreur = info.Description;
        }
        return hr;
    }

    ComPtr<Carte> carte;
    Acquisition* acq = nullptr;
    ComPtr<TPuitsQ7> puits;
    std::map<int32_t, std::pair<std::unique_ptr<TSafeArrayDouble>, std::unique_ptr<TSafeArrayDouble>>>
        tableaux;
    std::string erreur;
};
