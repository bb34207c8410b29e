// The start of the windowed program: splash screen (also the about box), profile choice, and the
// post-start step once the main window exists.
#pragma once

#include "core/program/lignecommande.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QWidget>

#include <string>

class TFicheMainBase;
class TPlasmaForm;

class TFicheSplachScreenPirox : public QWidget {
    Q_OBJECT
public:
    TFicheSplachScreenPirox();
    // Picture "SPLACH_" and mask "MASK_" + the key Fct_InitialSN from the program's resources (a
    // drawn picture with cut corners without them), and the version label colour (Fct_CouleurVersion).
    void ChargeImage();
    // The shaped picture that makes the window.
    TPlasmaForm* Plasma() const { return FPlasma; }
    void MAJCommentaire(const std::string& texte);
    void AjouteAuCommentaire(const std::string& texte);
    void Point() { AjouteAuCommentaire("."); }
    // Shown modally until a click or a key other than Shift.
    void APropos();
    QString TexteVersion() const { return FVersion->text(); }
    QString TexteInfo() const { return FInfo->text(); }
    bool FermetureOk = false;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    void FermeSiPermis();
    QPixmap ImageParDefaut() const;
    TPlasmaForm* FPlasma;
    QLabel* FVersion;
    QLabel* FInfo;
    QColor FCouleur;
};

// The splash screen stays in front of the other windows; while it shows, a modal window (a message
// box or a question of the start) keeps in front of it until it hides.

// The splash screen, made on first call; with liberer true it is freed instead (nullptr returned).
TFicheSplachScreenPirox* FicheSplachScreen(bool liberer = false);
// The splash screen if it exists, never made: progress texts reach it only while it is there.
TFicheSplachScreenPirox* FicheSplachScreenExistante();
// Shows and paints the splash screen, unless the debug switch is on.
void AfficheSplashScreen();

class TFicheChoixProfil : public QDialog {
    Q_OBJECT
public:
    TFicheChoixProfil(TFicheMainBase* principale);
    QComboBox* ListeProfil() const { return FListe; }
    int NombreProfils() const { return FListe->count(); }
    // Shown at start only with several profiles whose options are not the teacher's copy.
    bool AProposer() const;
    // "Valider": selects the chosen profile, writes the list, reads its options, applies them.
    void Valide();

private:
    TFicheMainBase* FPrincipale;
    QComboBox* FListe;
    std::string Ancien_CheminEtNomSkin;
};

// The post-start step: title, main window shown maximised and marked saved, splash screen freed,
// detection allowed as configured, command-line document opened.
void FinDemarrage(TFicheMainBase& principale, const std::string& document = FichierLigneDeCommande());
