// Environment of the spreadsheet tests: the real document and processing libraries, a shown
// spreadsheet window, units with symbols "V" and "s", and helpers over its columns.
#pragma once

#include "app/processing/fichetableur.h"
#include "shared/arrondie.h"
#include "shared/tableur.h"
#include "tests/app/traitement_environnement.h"
#include "tests/unites_essai.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

class EnvironnementTableur : public EnvironnementTraitement {
public:
    static constexpr const char* kVolt = "{BE8C061A-92EB-4234-8DAD-CA2018A2143C}";
    static constexpr const char* kSeconde = "{69405710-DA29-48F9-BF51-15267642CEF1}";

    void SetUp() override {
        EnvironnementTraitement::SetUp();
        AjouteUnitesUtilisateur(*unites, {{kVolt, "V"}, {kSeconde, "s"}}, true, true);
        // The program's default notation: hybrid, 3 decimals, powers from -3 to 4.
        ASSERT_NE(ArrondieGraphe(), nullptr);
        OleCheck(ArrondieGraphe()->Applique(1, 0, 4, 3, -3, 4, 1e-300));
        ReglagesGraphe().TypeNotation = 1;
        OleCheck(edition->Tableur(tableur.Put()));
        fiche = std::make_unique<TFicheTableur>();
        fiche->resize(900, 500);
        fiche->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        fiche.reset();
        tableur = nullptr;
        EnvironnementTraitement::TearDown();
    }

    static std::string Y(const ComPtr<ICourbe2D>& c) { return "Y" + Texte(c); }
    static std::string X(const ComPtr<ICourbe2D>& c) { return "X" + Texte(c); }
    // The curve shown by column k.
    ComPtr<ICourbe2D> CourbeColonne(int k) {
        return TManagerTableur::Courbe(fiche->Manager().FournirAffichage(k));
    }
    std::string Formule(const std::string& entree, int index) {
        std::string f;
        OleCheck(tableur->Get_FormuleCellule(entree, index, &f));
        return f;
    }
    // Values of a column's variable.
    std::vector<double> ValeursColonne(int k) {
        bool x = false;
        ComPtr<ICourbe1D> v;
        TManagerTableur::Courbe(fiche->Manager().FournirAffichage(k), &x, &v);
        if (!v) return {};
        return Valeurs(v);
    }
    // Message types received since the last Vide().
    std::vector<int32_t> Types() const {
        std::vector<int32_t> r;
        for (const TAvertissement& a : callback->Recus)
            r.push_back(a.Type);
        return r;
    }
    void Vide() { callback->Recus.clear(); }
    // A grid cell's centre, in viewport coordinates.
    QPoint Centre(int colonne, int ligne) {
        return fiche->StringGridTableur->visualRect(fiche->StringGridTableur->Modele().index(ligne, colonne))
            .center();
    }

    ComPtr<ITableur> tableur;
    std::unique_ptr<TFicheTableur> fiche;
};

inline bool MemeValeurs(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i] || (std::isnan(a[i]) && std::isnan(b[i])) ||
              std::fabs(a[i] - b[i]) < 1e-12 * std::fabs(b[i])))
            return false;
    return true;
}
