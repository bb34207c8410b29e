// The units window: the maker's and the user's units of measure, each with its name, description,
// symbol and allowed SI prefixes; a unit changed, brought back to its factory definition, created or
// deleted (the user's own).
#pragma once

#include "app/main/fichebaseskin.h"
#include "shared/unites.h"

class QLineEdit;
class QListWidget;
class QMenu;
class QAction;
class QPushButton;
class QRadioButton;

enum TMachineEtatUnite { MEC_IDLE, MEC_MODIFY };

class TFicheUnite : public TFicheBaseSkin {
    Q_OBJECT
public:
    TFicheUnite();
    ~TFicheUnite() override;

    static TFicheUnite* Instance();

    // 1: the maker's units, 2: the user's.
    int32_t TypeUnite() const;
    bool UniteUtilisateur() const;
    void bsSkinRadioGroupTypeUniteClick();
    void RafraichirListe();
    void ListBoxUniteClick();
    void LireUnUnite();
    // Gives the fields to the unit and writes its file; false (unit as it was, message shown) on failure.
    bool EcrireUnUnite();
    void ModeEdition(bool Edition);
    void Nouveau1Click();
    void SupprimeUniteClick();
    void BoutonValiderClick();
    void BoutonAnnulerClick();
    void BoutonValeurUsineClick();

    QRadioButton* RadioTavomirel = nullptr;
    QRadioButton* RadioUtilisateur = nullptr;
    QListWidget* ListBoxUnite = nullptr;
    QMenu* bsSkinPopupMenuListeUnite = nullptr;
    QAction* Nouveau1 = nullptr;
    QAction* SupprimeUnite = nullptr;
    QLineEdit* EditNom = nullptr;
    QLineEdit* EditReference = nullptr;
    QLineEdit* EditNomCourbe = nullptr;
    QListWidget* bsSkinCheckListBoxUnite = nullptr;
    QPushButton* bsSkinButtonValider = nullptr;
    QPushButton* bsSkinButtonAnnuler = nullptr;
    QPushButton* bsSkinButtonValeurUsine = nullptr;
    ComPtr<IUnite> UneUnite;
    TMachineEtatUnite MachineEtatUnite = MEC_IDLE;

protected:
    void showEvent(QShowEvent* e) override;
};
