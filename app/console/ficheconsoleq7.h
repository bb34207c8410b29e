// The Q7 box's service console ("Console Q7"), a plain window opened by the card with the "BE"
// switch: raw sensor messages and the enumeration, the sensors' two records edited, read, written and
// kept in ".CQ7" files, single sensor commands, and three fixed command sequences of the box. The
// user cannot close it; it goes when the card that serves it is released, changed or unplugged.
#pragma once

#include "app/console/modeleconsoleq7.h"
#include "shared/consoleq7.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

class TFicheConsoleQ7 : public QWidget {
    Q_OBJECT
public:
    // Takes a reference on the console and listens to its labels.
    explicit TFicheConsoleQ7(IConsoleQ7* console, std::function<bool()> acquisitionProgramme = {});
    ~TFicheConsoleQ7() override;

    // Drops the console (no call reaches it afterwards) and closes the window.
    void Fermer();
    IConsoleQ7* Console() const { return fConsole.Get(); }

    // The editors' contents, and their filling.
    TEditeurUsine Usine() const;
    TEditeurUser User() const;
    void AfficheUsine(const TEditeurUsine& e);
    void AfficheUser(const TEditeurUser& e);

    // The console window open now, if any.
    static TFicheConsoleQ7* Ouverte();

    // Handlers of the buttons.
    void PresentClick();
    void GoClick();
    void EnumerationClick();
    void EcrireClick();
    void LireClick();
    void EnregistrerSousClick();
    void OuvrirClick();
    void Acq1PtClick();
    void ModeAcquisitionClick();
    void PotarClick();
    void PWMClick();
    void SequenceClick(TSequenceConsole s);

    QTabWidget* Pages;
    // Page 1
    QPushButton* BoutonPresent;
    QLabel* LabelPresent;
    std::array<QLineEdit*, 4> EditAdresse{};
    QLineEdit* EditCommande;
    QLineEdit* EditTaille;
    QLineEdit* EditDonnees;
    QPushButton* BoutonGo;
    std::array<QLineEdit*, 4> EditEcho{};
    std::array<QLineEdit*, 4> EditTailleMISO{};
    std::array<QLineEdit*, 4> EditDataMISO{};
    QPushButton* BoutonEnumeration;
    // Page 2
    QLineEdit* EditNumeroSerie;
    QCheckBox *CaseI2CPresent, *CaseNonProgConfig, *CaseOutPCA, *CaseDeuxPCA;
    QCheckBox *CaseSortie0, *CaseSortie1, *CaseEntreeA3, *CaseNonProgMode;
    std::array<QLineEdit*, 8> EditPotarUsine{};
    std::array<QLineEdit*, 4> EditAUsine{}, EditBUsine{};
    QLineEdit* EditPWMUsine;
    QLineEdit* EditNbPotar;
    std::array<QLineEdit*, 8> EditPotarUser{};
    std::array<QLineEdit*, 4> EditAUser{}, EditBUser{};
    QLineEdit* EditPWMUser;
    QCheckBox* CaseNonProgUser;
    QLineEdit* EditNSCibleEcriture;
    QPushButton* BoutonEcrire;
    QLineEdit* EditNSCibleLecture;
    QPushButton* BoutonLire;
    QPushButton* BoutonEnregistrerSous;
    QPushButton* BoutonOuvrir;
    // Page 3
    QLineEdit* EditNSCible;
    QPushButton* BoutonAcq1Pt;
    QLineEdit* EditAcq1Pt;
    QPushButton* BoutonModeAcquisition;
    QLineEdit* EditModeAcquisition;
    QPushButton* BoutonPotar;
    QLineEdit* EditPotar;
    QPushButton* BoutonPWM;
    QLineEdit* EditPWM;
    // Page 4
    std::array<QLabel*, 4> LabelCapteur{};
    QPushButton* BoutonAcqFast;
    QPushButton* BoutonAcqMedium;
    QPushButton* BoutonAcqSlow;
    QPlainTextEdit* MemoAcquisition;

protected:
    void closeEvent(QCloseEvent* e) override;
    // The program quitting closes every window: this one lets it.
    bool eventFilter(QObject* objet, QEvent* e) override;

private:
    static void Rappel(int32_t slot, const char* libelle, void* contexte);
    void AfficheReponse(const TReponseConsole& r);
    TModeleConsoleQ7 fModele;
    ComPtr<IConsoleQ7> fConsole;
    bool fFermeture = false;
};

namespace consoleq7 {
// Gives the card the program's opener, then asks it for its console (ICarte_Q7.Console). The
// predicate tells whether the program runs an acquisition.
void OuvreConsole(ICarte* carte, std::function<bool()> acquisitionProgramme);
// Closes the console window, if one is open (its box unplugged).
void FermeConsole();
} // namespace consoleq7
