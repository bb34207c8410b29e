// The options window (registry window 3): the card, the number format, paths, profiles, the options
// password, the language, the skin and the feature boxes of the current profile. Changes stay in
// the controls until "OK"; "Annuler" discards them.
#pragma once

#include "app/main/fichebaseskin.h"

#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class TIcone;

class TFicheOption : public TFicheBaseSkin {
    Q_OBJECT
public:
    TFicheOption();
    ~TFicheOption() override;

    // The dependants of a parent key (dependent options table).
    static const std::vector<int>& Dependants(int parent);
    // The skins offered from a folder: those with their ".dia" and ".too" companions, valid (or any
    // with the "SKIN" switch), in name order.
    static std::vector<std::string> ScruteDossierFichier(const std::string& dossier, const std::string& valides,
                                                         bool modeSkin);

    // Controls from the configuration.
    void OptionToIHM();
    // A parent box clicked (or applied at creation): its dependants follow it.
    void TraiterClickCaseOption(int cle);
    // Asks the new password twice; false when abandoned; raises when the two entries differ.
    bool ChangementMotDePasse();
    // Profile buttons: 0 create, 1 rename, 2 delete, 3 select.
    void TraiterActionCompte(int bouton);
    // The option boxes shown by the card kind selected in the combo.
    void VisibiliteParCarte();
    // The categories listed, in order.
    QStringList Categories() const;

    QListWidget* bsSkinListBoxCategorie = nullptr;
    QStackedWidget* Pages = nullptr;
    QComboBox* bsSkinComboBoxInterface = nullptr;
    QCheckBox* CaseAutoDetection = nullptr;
    QLabel* LabelNumSerie = nullptr;
    QLabel* LabelDateEtalonnage = nullptr;
    QLabel* LabelFirmware = nullptr;
    QComboBox* ComboSkin = nullptr;
    QFrame* ApercuSkin = nullptr;
    // The skin's inert miniature window inside the preview panel.
    QWidget* FenetreApercu = nullptr;
    QComboBox* ComboStyle = nullptr;
    QRadioButton* RadioIngenieur = nullptr;
    QRadioButton* RadioIntelligente = nullptr;
    QLabel* LabelChiffresSignificatifs = nullptr;
    QSpinBox* SpinChiffresSignificatifs = nullptr;
    QLabel* LabelChiffresApresVirgule = nullptr;
    QSpinBox* SpinChiffresApresVirgule = nullptr;
    QSpinBox* SpinSeuilZero = nullptr;
    QLabel* LabelSeuilZero = nullptr;
    QCheckBox* CaseUnitesAuto = nullptr;
    QCheckBox* CaseArrondirTempsTotal = nullptr;
    QLineEdit* EditCheminTravail = nullptr;
    QLabel* LabelCheminVideo = nullptr;
    QLineEdit* EditCheminVideo = nullptr;
    QLineEdit* EditCheminReseau = nullptr;
    QCheckBox* CaseFichiersReseau = nullptr;
    QCheckBox* CaseOptionsReseau = nullptr;
    QListWidget* ListeProfils = nullptr;
    QLabel* LabelConfigActuelle = nullptr;
    QPushButton* BoutonCapteurs = nullptr;
    QPushButton* BoutonUnites = nullptr;
    QGroupBox* GroupeMotDePasse = nullptr;
    QPushButton* BoutonModifierMotDePasse = nullptr;
    // The icon bar's buttons that are not locked, ticked when shown.
    QListWidget* ListeIcones = nullptr;
    // Working copy of the icon bar's state (no button).
    std::unique_ptr<TIcone> FIcone;
    QRadioButton* RadioFrancais = nullptr;
    QRadioButton* RadioAnglais = nullptr;
    QRadioButton* RadioArabe = nullptr;
    QPushButton* BoutonOK = nullptr;
    QPushButton* BoutonAnnuler = nullptr;
    // The option box of each configuration key (nullptr for a key without one).
    std::vector<QCheckBox*> FlisteCaseOption;
    // For each category entry, the index of its page.
    std::vector<int> FCorrespondanceIndex;
    int AncienNumInterface = 0;
    std::string Ancien_CheminEtNomSkin;

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void ConstruitCasesOption(QWidget* page, const std::vector<std::string>& categories, int haut);
    void RetireCategorie(const QString& nom);
    void MotDePasseGroupe(bool coche);
    void Confirme();
    QStringList FSkins;
    std::string FMotDePasseEnAttente;
    bool FMotDePasseChange = false;
    bool FStopEvent = false;
};

// The options window's class in the registry (window 3).
void EnregistreFicheOption();
