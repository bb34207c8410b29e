// "Nom des Ordonnées Clavier": walks through the keyboard-ordinate curves of a step-by-step run one
// by one, giving each a name and a unit. Changes reach the document as the user goes; "Annuler" (or a
// close from the title bar) puts back the names and units found at opening.
#pragma once

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TFicheNomEntreesClavier : public QDialog {
    Q_OBJECT
public:
    explicit TFicheNomEntreesClavier(QWidget* parent = nullptr);

    // Runs the window modally over these curve identifiers (GUID text); the dialog's result.
    int Execute(const std::vector<std::string>& aListeIDF);
    // The steps of Execute before and after the modal run (tests drive the window in between).
    void Prepare(const std::vector<std::string>& aListeIDF);
    void Termine(int resultat);

    void bsSkinButtonPrecedentClick();
    void bsSkinButtonSuivantClick();
    void bsSkinButtonAnnulerClick();
    void bsSkinComboBoxUniteChange();

    int32_t IndexEnCours() const { return FIndexEnCours; }

    QLineEdit* bsSkinEditNom = nullptr;
    QComboBox* bsSkinComboBoxUnite = nullptr;
    QLabel* bsSkinLabelNumEntree = nullptr;
    QPushButton* bsSkinButtonPrecedent = nullptr;
    QPushButton* bsSkinButtonSuivant = nullptr;
    QPushButton* bsSkinButtonAnnuler = nullptr;

private:
    void Affiche(int32_t i);
    // The edit's name given to the current ordinate; false (error shown) when the document refuses it.
    bool ValideNom();
    bool Terminer() const;

    std::vector<std::string> ListeIDF, ListeAnciensNoms, ListeAnciensUnites;
    int32_t FIndexEnCours = -1;
    bool FAnnule = false;
};
