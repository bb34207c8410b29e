// Test helpers of the spreadsheet and calculation sheet: a formula engine that records what it is
// asked, and both real libraries wired as the program wires them.
#pragma once

#include "../chemins_construction.h"
#include "shared/courbes.h"
#include "shared/edition.h"
#include "shared/moteurcalcul.h"
#include "shared/traitement.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// What the recording engines of one test share.
struct TJournalMoteur {
    // Reference list of each formula text.
    std::map<std::string, std::string> Liens;
    // "formula@row" for each value computed; "nom|formule" for each assignment.
    std::vector<std::string> Appels;
    // Result text of an assignment by formula; a formula absent here answers "= formula".
    std::map<std::string, std::string> Resultats;
    int Crees = 0;
    // Values are written into the destination unless this is false.
    bool Ecrit = true;
};

// Compiles any formula but one containing "ERREUR"; an assignment whose formula contains "ECHEC"
// fails with that formula as message.
class TMoteurEnregistreur : public TExceptionCOM, public IMoteurCalcul {
public:
    PIROX_COM_OBJECT(IMoteurCalcul)
    explicit TMoteurEnregistreur(std::shared_ptr<TJournalMoteur> j) : J(std::move(j)) { ++J->Crees; }
    std::shared_ptr<TJournalMoteur> J;
    std::string Formule;
    bool Tableur = false;
    int32_t Debut = 0, Fin = 0;

    HRESULT ExecuteCourbe1D(ICourbe1D*, const std::string&) noexcept override { return E_UNEXPECTED; }
    HRESULT ExecuteCourbe2D(ICourbe2D*, const std::string&, const std::string&) noexcept override {
        return E_UNEXPECTED;
    }
    HRESULT ExecuteCourbe2DSurPlage(ICourbe2D*, const std::string&, const std::string&, int32_t,
                                    int32_t) noexcept override {
        return E_UNEXPECTED;
    }
    HRESULT ExecuteCourbe1DSurPlage(ICourbe1D*, const std::string&, int32_t, int32_t) noexcept override {
        return E_UNEXPECTED;
    }
    HRESULT Get_Formule(std::string* out) noexcept override { return *out = Formule, S_OK; }
    HRESULT Set_Formule(const std::string& f) noexcept override {
        return SafeCall([&] {
            Formule = f;
            if (f.find("ERREUR") != std::string::npos) throw std::runtime_error("Erreur dans la formule");
        });
    }
    HRESULT Get_IndexDebut(int32_t* out) noexcept override { return *out = Debut, S_OK; }
    HRESULT Set_IndexDebut(int32_t v) noexcept override { return Debut = v, S_OK; }
    HRESULT Get_IndexFin(int32_t* out) noexcept override { return *out = Fin, S_OK; }
    HRESULT Set_IndexFin(int32_t v) noexcept override { return Fin = v, S_OK; }
    // A range is recorded point by point.
    HRESULT Calculer(ICourbe1D* d) noexcept override {
        for (int32_t p = Debut; p <= Fin; ++p) {
            HRESULT hr = CalculerUnPointXY(p, d, nullptr);
            if (hr != S_OK) return hr;
        }
        return S_OK;
    }
    HRESULT CalculerUnPoint(int32_t, ICourbe1D*) noexcept override { return E_UNEXPECTED; }
    HRESULT CalculerUnPointXY(int32_t point, ICourbe1D* d, ICourbe1D*) noexcept override {
        return SafeCall([&] {
            J->Appels.push_back(Formule + "@" + std::to_string(point));
            if (d && J->Ecrit) OleCheck(d->Set_Valeur(point, point));
        });
    }
    HRESULT FournirVariable(std::string* out) noexcept override {
        auto it = J->Liens.find(Formule);
        *out = it == J->Liens.end() ? std::string() : it->second;
        return S_OK;
    }
    HRESULT CalculAvecAffectation(const std::string& nom, const std::string& formule,
                                  std::string* out) noexcept override {
        return SafeCall([&] {
            J->Appels.push_back(nom + "|" + formule);
            if (formule.find("ECHEC") != std::string::npos) throw std::runtime_error(formule);
            auto it = J->Resultats.find(formule);
            *out = it == J->Resultats.end() ? "= " + formule : it->second;
        });
    }
    HRESULT NbPointEnFonctionFormule(const std::string&, int32_t*) noexcept override { return E_UNEXPECTED; }
    HRESULT Get_NbPointDefaut(int32_t*) noexcept override { return S_OK; }
    HRESULT Set_NbPointDefaut(int32_t) noexcept override { return S_OK; }
    HRESULT Get_ModeRadian(int16_t*) noexcept override { return S_OK; }
    HRESULT Set_ModeRadian(int16_t) noexcept override { return S_OK; }
    HRESULT Get_ModeTableur(int16_t* out) noexcept override { return *out = Tableur ? -1 : 0, S_OK; }
    HRESULT Set_ModeTableur(int16_t v) noexcept override { return Tableur = v != 0, S_OK; }
};

inline std::function<ComPtr<IMoteurCalcul>()> FabriqueEnregistreur(const std::shared_ptr<TJournalMoteur>& j) {
    return [j] { return ComPtr<IMoteurCalcul>(new TMoteurEnregistreur(j)); };
}

// The document and processing libraries loaded from the build tree and wired to each other.
class DocumentEtTraitement {
public:
    // The receiver, when given, gets the document's messages.
    explicit DocumentEtTraitement(ICallBackEdition* retour = nullptr) {
        melvane = dlopen(CheminConstruction("/lib/pirox/ObjetCOM/libMelvane.so"), RTLD_NOW | RTLD_LOCAL);
        dorvane = dlopen(CheminConstruction("/lib/pirox/ObjetCOM/libDorvane.so"), RTLD_NOW | RTLD_LOCAL);
        if (!melvane || !dorvane) throw std::runtime_error(dlerror());
        using TFct = void (*)(IUnknown**);
        IUnknown* brut = nullptr;
        reinterpret_cast<TFct>(dlsym(melvane, "Fct_Create"))(&brut);
        edition = ComPtr<IUnknown>::Attach(brut).As<IEdition>();
        brut = nullptr;
        reinterpret_cast<TFct>(dlsym(dorvane, "Fct_Create"))(&brut);
        traitement = ComPtr<IUnknown>::Attach(brut).As<ITraitement>();
        OleCheck(edition->Init(traitement.Get(), retour));
        OleCheck(traitement->Init(edition.Get()));
        OleCheck(edition->Courbes(courbes.Put()));
    }
    ~DocumentEtTraitement() {
        courbes = nullptr;
        if (traitement) traitement->CleanBeforeNil();
        if (edition) edition->CleanBeforeNil();
        traitement = nullptr;
        edition = nullptr;
        dlclose(dorvane);
        dlclose(melvane);
    }
    DocumentEtTraitement(const DocumentEtTraitement&) = delete;
    DocumentEtTraitement& operator=(const DocumentEtTraitement&) = delete;

    void* melvane = nullptr;
    void* dorvane = nullptr;
    ComPtr<IEdition> edition;
    ComPtr<ITraitement> traitement;
    ComPtr<ICourbes2D> courbes;
};
