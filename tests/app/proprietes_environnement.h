// Environment of the property windows' tests: the graph tests' document and processing libraries with
// the shipped units copied into a folder of the test's own, the property windows registered with the
// window registry (given back as they were after the test), the questions recorded and answered, and a
// way to act on a modal window while it is shown.
#pragma once

#include "../chemins_construction.h"
#include "app/graph/comboboxunite.h"
#include "app/graph/ficheproprieteconstante.h"
#include "app/graph/ficheproprietecourbe.h"
#include "app/main/gestionfiche.h"
#include "app/main/questionneur.h"
#include "shared/constantes.h"
#include "tests/app/graph_environnement.h"
#include "tests/core/demarrage_processus.h"

#include <QApplication>
#include <QTimer>

#include <filesystem>
#include <functional>

class EnvironnementProprietes : public EnvironnementGraphe {
public:
    static constexpr const char* kVolt = "{BE8C061A-92EB-4234-8DAD-CA2018A2143C}";
    static constexpr const char* kSeconde = "{69405710-DA29-48F9-BF51-15267642CEF1}";
    static constexpr const char* kHertz = "{0B40F490-1268-4841-8022-0945716C5EA8}";

    void SetUp() override {
        EnvironnementGraphe::SetUp();
        std::filesystem::copy(CheminConstruction("/share/pirox/Unites"), dossier.Chemin() + "/Unites",
                              std::filesystem::copy_options::recursive);
        OleCheck(unites->InfoFichier(dossier.Chemin() + "/Unites/"));
        OleCheck(unites->Lire());
        OleCheck(edition->Constantes(constantes.Put()));
        for (int n : {2, 5, 39}) anciennes[n] = TGestionFiche::EnregistreClasse(n, {});
        EnregistreFichesProprietes();
        TQuestionneur::InstalleRepondeur([this](TTypeDialogue, const std::string& texte, uint32_t) {
            Questions.push_back(texte);
            return Reponse;
        });
    }
    void TearDown() override {
        FinAttentes();
        GestionFiche().Init();
        for (auto& [n, f] : anciennes) TGestionFiche::EnregistreClasse(n, f);
        TQuestionneur::InstalleRepondeur({});
        AcquisitionPourProprietes() = TAcquisitionPourProprietes{};
        TFicheProprieteCourbe::ChoisirStyle = {};
        TFicheProprieteCourbe::ChoisirCouleur = {};
        constantes = nullptr;
        EnvironnementGraphe::TearDown();
    }

    // Runs `action` on the modal window of type F once it is shown, then closes it with Cancel if the
    // action left it open; `vu` tells whether it came. The wait ends with the test.
    template <class F>
    void QuandModal(std::function<void(F*)> action, bool* vu = nullptr) {
        auto active = std::make_shared<bool>(true);
        Attentes.push_back(active);
        auto essai = std::make_shared<std::function<void()>>();
        const std::weak_ptr<std::function<void()>> soi = essai;
        *essai = [action, vu, active, soi] {
            if (!*active) return;
            if (auto* f = qobject_cast<F*>(QApplication::activeModalWidget())) {
                *active = false;
                if (vu) *vu = true;
                action(f);
                if (QApplication::activeModalWidget() == f) f->reject();
                return;
            }
            // The timer holds the wait; it ends with the last timer.
            if (const auto e = soi.lock()) QTimer::singleShot(10, qApp, [e] { (*e)(); });
        };
        QTimer::singleShot(0, qApp, [essai] { (*essai)(); });
    }
    void FinAttentes() {
        for (auto& a : Attentes) *a = false;
        Attentes.clear();
    }

    // The codes of the notifications received since the last call.
    std::vector<int32_t> Codes() {
        std::vector<int32_t> r;
        for (const TAvertissement& a : callback->Recus) r.push_back(a.Type);
        callback->Recus.clear();
        return r;
    }
    static bool Contient(const std::vector<int32_t>& v, int32_t code) {
        return std::find(v.begin(), v.end(), code) != v.end();
    }
    static std::string Nom(const ComPtr<ICourbe1D>& v) {
        std::string s;
        OleCheck(v->Get_Nom(&s));
        return s;
    }
    static std::string Unite(const ComPtr<ICourbe1D>& v) {
        std::string s;
        OleCheck(v->Get_Unite(&s));
        return s;
    }
    // Position of a unit in the window's lists.
    int32_t Position(const std::string& idf) {
        int32_t p = -1;
        OleCheck(unites->RetrouveIndexUniteText(idf, &p));
        // The unit lists are sorted in the language shown: the entry of that position.
        TComboBoxUnite liste;
        liste.Remplir();
        return liste.EntreeDePosition(p);
    }

    std::vector<std::shared_ptr<bool>> Attentes;
    TDossierTemporaire dossier;
    ComPtr<IConstantes> constantes;
    std::map<int, TGestionFiche::TFabrique> anciennes;
    std::vector<std::string> Questions;
    int32_t Reponse = reponse::Oui;
};
