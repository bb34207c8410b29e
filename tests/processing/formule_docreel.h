// The document and processing libraries loaded and wired as the program wires them, with a callback
// that answers the document's questions from a script, for the assignment and special-call tests.
#pragma once

#include "tests/processing/bibliotheques_reelles.h"
#include "shared/constantes.h"
#include "shared/courbes.h"
#include "shared/edition.h"
#include "shared/moteurcalcul.h"
#include "shared/traitement.h"
#include "tests/valeurs_courbe.h"

#include <gtest/gtest.h>


#include <deque>
#include <string>
#include <vector>

namespace docreel {

// Records every question and answers with the next scripted button (Cancel when the script is empty).
class TReponses : public TExceptionCOM, public ICallBackEdition {
public:
    PIROX_COM_OBJECT(ICallBackEdition)
    static constexpr int32_t OK = 1;
    static constexpr int32_t Annuler = 2;
    std::deque<int32_t> script;
    std::vector<std::string> questions;
    std::vector<int32_t> boutons;

    HRESULT Avertir(int32_t, int32_t, const std::string&, int32_t) noexcept override { return S_OK; }
    HRESULT OnQuestionReponse(int32_t, int32_t, int32_t b, const std::string& texte, int32_t* reponse,
                              WordBool*, std::string*, int32_t*) noexcept override {
        questions.push_back(texte);
        boutons.push_back(b);
        *reponse = Annuler;
        if (!script.empty()) {
            *reponse = script.front();
            script.pop_front();
        }
        return S_OK;
    }
    HRESULT Test() noexcept override { return S_OK; }
};

class DocumentReel : public ::testing::Test, protected ValeursCourbe {
protected:
    void SetUp() override {
        bibliotheques.Charge(reponses.Get());
        if (::testing::Test::HasFatalFailure()) return;
        edition = bibliotheques.edition;
        traitement = bibliotheques.traitement;
        OleCheck(edition->Courbes(courbes.Put()));
        OleCheck(edition->Constantes(constantes.Put()));
        OleCheck(traitement->CoMoteurCalcul(moteur.Put()));
        ASSERT_TRUE(courbes && constantes && moteur);
    }
    void TearDown() override {
        moteur = nullptr;
        courbes = nullptr;
        constantes = nullptr;
        traitement = nullptr;
        edition = nullptr;
        bibliotheques.Libere();
    }

    // A curve of the document; with abscissas it has its own, otherwise its abscissa is the index.
    ComPtr<ICourbe2D> Courbe(const std::string& nom, const std::vector<double>& y,
                             const std::vector<double>& x = {}) {
        ComPtr<ICourbe2D> c;
        OleCheck(courbes->CreationCourbe2DEx(nom, "tps", "V", "s", 0, WB_FALSE,
                                             x.empty() ? WB_FALSE : WB_TRUE, c.Put()));
        Remplir(Variable(c, false), y);
        if (!x.empty()) Remplir(Variable(c, true), x);
        return c;
    }
    ComPtr<ICourbe2D> Cherche(const std::string& nom) {
        ComPtr<ICourbe2D> c;
        OleCheck(courbes->RechercherCourbe(nom, c.Put()));
        return c;
    }

    bool EstConstante(const std::string& nom) {
        WordBool existe = WB_FALSE;
        OleCheck(constantes->Existe(nom, &existe));
        return existe != WB_FALSE;
    }
    double Constante(const std::string& nom) {
        double v = 0;
        OleCheck(constantes->Get_ValeurParNom(nom, &v));
        return v;
    }
    // The assignment's text, or the message of its failure preceded by "!".
    std::string Affecte(const std::string& nom, const std::string& formule) {
        std::string texte;
        try {
            OleCheck(moteur->CalculAvecAffectation(nom, formule, &texte));
        } catch (const EOleSysError& e) {
            return std::string("!") + e.what();
        }
        return texte;
    }

    TBibliothequesReelles bibliotheques;
    ComPtr<TReponses> reponses = TExceptionCOM::Create<TReponses>();
    ComPtr<IEdition> edition;
    ComPtr<ITraitement> traitement;
    ComPtr<ICourbes2D> courbes;
    ComPtr<IConstantes> constantes;
    ComPtr<IMoteurCalcul> moteur;
};

} // namespace docreel
