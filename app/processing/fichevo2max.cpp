/*
 * Computes a VO2Max from a QO2 curve and an age, and offers the result as a constant of the
 * current graph. The source curve may also be built here from numbered pairs of constants, then
 * installed as the window's source so that the calculation can follow. The age is the window's
 * specific data: it is saved and restored as text, and the calculation button depends on it.
 */
#include "app/graph/nomcourbe.h"
#include "app/processing/fichevo2max.h"

#include "app/graph/servicesgraphe.h"
#include "app/main/questionneur.h"
#include "app/processing/gestionobjetcom.h"
#include "app/processing/glissiere.h"
#include "core/base/langue/i18n.h"
#include "core/program/routines/routinesvaleurs.h"
#include "shared/constantes.h"
#include "shared/safecall.h"
#include "shared/traitementspecifique.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include <cctype>
#include <unordered_map>

TFicheVO2Max::TFicheVO2Max(QWidget* parent) : TFicheTraitementBase(parent) {
    setWindowTitle(QString::fromStdString(i18n::_("Calcul du VO2Max")));
    LabelSource->setText(QString::fromStdString(i18n::_("Courbe QO2 :")));
    // The result's line holds the age.
    bsSkinPanelDestination->setVisible(false);
    LabelDestination->setText(QString::fromStdString(i18n::_("Age :")));
    bsSkinEditMasse = new QLineEdit(this);
    bsSkinEditMasse->setObjectName("bsSkinEditMasse");
    bsSkinEditMasse->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[0-9]*"), bsSkinEditMasse));
    LayoutSpecifique->addWidget(bsSkinEditMasse);
    bsSkinButton1 =
        new QPushButton(QString::fromStdString(i18n::_("Créer la courbe de consommation QO2 = f(Fc)")), this);
    LayoutSpecifique->addWidget(bsSkinButton1);
    // Typing, restoring or clearing the age re-evaluates the button, since setText and clear emit
    // this signal when the text changes.
    connect(bsSkinEditMasse, &QLineEdit::textChanged, this,
            [this] { BoutonCalcul->setEnabled(BoutonCalculValide()); });
    connect(bsSkinButton1, &QPushButton::clicked, this,
            [this] { ExecuteAction([this] { bsSkinButton1Click(); }); });
    Memoire().SetNomDefautNouveau(i18n::_("VO2Max de "));
    // The result is a number, not a curve.
    NePasCreerLaCourbe = true;
    HelpContext = 1054;
}

int32_t TFicheVO2Max::Age() const {
    return EntierTexte(bsSkinEditMasse->text().toStdString(), 0);
}

// The field is tested before Age(), which dereferences it. An age of 0 counts as not entered.
bool TFicheVO2Max::BoutonCalculValide() {
    return TFicheTraitementBase::BoutonCalculValide() && bsSkinEditMasse && Age() != 0;
}

std::string TFicheVO2Max::GetDataTraitementSpecifique() {
    return bsSkinEditMasse->text().toStdString();
}
void TFicheVO2Max::SetDataTraitementSpecifique(const std::string& aData) {
    bsSkinEditMasse->setText(QString::fromStdString(aData));
}
void TFicheVO2Max::InitDataTraitementSpecifique() {
    if (bsSkinEditMasse) bsSkinEditMasse->clear();
}

void TFicheVO2Max::Calcul() {
    double v = 0;
    OleCheck(Objets().fTraitementSpecifique->VO2Max(Memoire().FournirSource().Get(), Age(), &v));
    VO2Max = ArrondiMillieme(v);
    // Without a current graph the value is still kept in VO2Max, but no constant is proposed.
    if (IEdition* e = EditionGraphe())
        ProposeAjoutConstantes(*e, i18n::_("VO2Max (en L/min)"), i18n::_("VO2Max"),
                               "{0C262A38-470A-4FDA-9FCA-F0AA9FD998F7}", "", "", -1, "¤", VO2Max);
}

// Collects the constants fc_1, qo2_1, fc_2, qo2_2 and so on as (fc, qo2) pairs. Without a graph or
// a table of constants the list is empty.
std::vector<std::pair<double, double>> TFicheVO2Max::PairesConstantes() {
    std::vector<std::pair<double, double>> paires;
    IEdition* e = EditionGraphe();
    if (!e) return paires;
    ComPtr<IConstantes> c;
    OleCheck(e->Constantes(c.Put()));
    if (!c) return paires;
    // One pass over the table: names compared without regard to case.
    std::unordered_map<std::string, double> valeurs;
    int32_t n = 0;
    OleCheck(c->Get_NbConstante(&n));
    for (int32_t i = 0; i < n; ++i) {
        std::string nom;
        double v = 0;
        OleCheck(c->Get_Nom(i, &nom));
        OleCheck(c->ListeValeur(i, &v));
        // The cast to unsigned char is required: tolower is undefined for negative values, which
        // accented bytes may give.
        for (char& ch : nom)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        // emplace keeps the first value when two names differ only by case.
        valeurs.emplace(nom, v);
    }
    // Numbering must be continuous from 1: with pairs 1, 2 and 4, the loop stops at 3 and returns
    // two pairs.
    for (size_t k = 1;; ++k) {
        auto fc = valeurs.find("fc_" + std::to_string(k)), qo2 = valeurs.find("qo2_" + std::to_string(k));
        if (fc == valeurs.end() || qo2 == valeurs.end()) break;
        paires.emplace_back(fc->second, qo2->second);
    }
    return paires;
}

void TFicheVO2Max::bsSkinButton1Click() {
    const std::vector<std::pair<double, double>> paires = PairesConstantes();
    if (paires.size() < 2) {
        TQuestionneur::Informe(TTypeDialogue::Avertissement, i18n::_("Il n'y a pas assez de point"));
        return;
    }
    ComPtr<ICourbe2D> c;
    OleCheck(ManagerCourbes()->CreationCourbe2DEx(i18n::_("Consommation O2"), NomCourbeTraduit("Fréquence cardiaque"),
                                                  "", "{763A49BB-D0B6-4076-89F5-64E4C3C35EFD}",
                                                  static_cast<int32_t>(paires.size()), WB_FALSE, WB_TRUE,
                                                  c.Put()));
    const ComPtr<ICourbe1D> x = VariableTraitement(c, true), y = VariableTraitement(c, false);
    for (size_t i = 0; i < paires.size(); ++i) {
        OleCheck(x->Set_Valeur(paires[i].first, static_cast<int32_t>(i)));
        OleCheck(y->Set_Valeur(paires[i].second, static_cast<int32_t>(i)));
    }
    // The pairs were written in the order of their numbers, not of their abscissas, hence the sort
    // once both variables are filled.
    OleCheck(c->Trier(WB_TRUE));
    TQuestionneur::Informe(TTypeDialogue::Information, i18n::_("La courbe a bien été créer."));
    TGUID g{};
    OleCheck(c->Get_IDF(&g));
    // The new curve serves as both the X and the Y source; the two updates then refresh the window
    // with it.
    Memoire().SetSourceX(g);
    Memoire().SetSource(g);
    MAJTraitement();
    MAJFiche();
}
