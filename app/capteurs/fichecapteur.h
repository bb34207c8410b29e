// The sensor editor "Capteurs Tavomirel et Utilisateur...": browses the document's sensor
// definitions, changes the maker's sensors and creates, changes and deletes the user's own. It edits
// the name, the curve's name and unit, the scale and, for a linear sensor, the two coefficients of
// its linear calibration. Every field is checked before any is applied; "Annuler" leaves the sensor
// as it was. Single window of the registry (number 0), shown modally.
#pragma once

#include "app/main/fichebaseskin.h"
#include "shared/capteurs.h"

#include <cstdint>
#include <functional>
#include <string>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;

// Scoped: the units window has states of the same names.
enum class TMachineEtatCapteur { MEC_IDLE, MEC_MODIFY };

class TFicheCapteur : public TFicheBaseSkin {
    Q_OBJECT
public:
    explicit TFicheCapteur(QWidget* parent = nullptr);
    ~TFicheCapteur() override;

    void FormShow();
    void FormClose();
    void ListBoxCapteurClick();
    void bsSkinRadioGroupTypeCapteurClick();
    // The list filled again (after a card change too), the selection kept within its count.
    void RafraichirListe();
    void LireUnCapteur(ICapteur* aCapteur);
    // The edits written into the sensor and saved; every field is read first, and an invalid one
    // raises its error with nothing written.
    void EcrireUnCapteur(ICapteur* aCapteur);
    void ModeEdition(bool Edition);
    void GestionBouton(QPushButton* aBouton);
    void Nouveau1Click();
    void Supprimelecapteur1Click();

    ComPtr<ICapteur> Capteur;
    TMachineEtatCapteur MachineEtatCapteur = TMachineEtatCapteur::MEC_IDLE;
    bool FCreationDirect = false;
    bool VoirUniquementCapteurUtilisateur = false;
    std::string NomPrec;
    int32_t NbOccurencePrec = 0;

    QGroupBox* bsSkinExPanelCapteurTavomirel = nullptr;
    QListWidget* ListBoxCapteur = nullptr;
    QMenu* PopupListe = nullptr;
    QGroupBox* bsSkinRadioGroupTypeCapteur = nullptr;
    QRadioButton* RadioTavomirel = nullptr;
    QRadioButton* RadioUtilisateur = nullptr;
    QLineEdit* EditNom = nullptr;
    QLineEdit* EditNomCourbe = nullptr;
    QComboBox* EditUnite = nullptr;
    QLineEdit* EditMin = nullptr;
    QLineEdit* EditMax = nullptr;
    QLineEdit* EditAmplification = nullptr;
    QLineEdit* EditDecalage = nullptr;
    QLabel* LabelAmplification = nullptr;
    QLabel* LabelDecalage = nullptr;
    QPushButton* bsSkinButtonValider = nullptr;
    QPushButton* bsSkinButtonAnnuler = nullptr;
    QPushButton* bsSkinButtonValeurUsine = nullptr;
    QPushButton* bsSkinButtonEtalonner = nullptr;

    // Replaces the generic two-point calibration of "Etalonner" when set: true with the two
    // coefficients when the user confirms.
    static inline std::function<bool(double& aAmpli, double& aOffset)> EtalonneLineaire;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* objet, QEvent* e) override;

private:
    bool ListeUtilisateur() const;
    int32_t TypeCarteCapteurs() const;
    int32_t ListeCourante() const { return ListeUtilisateur() ? 2 : 1; }
    int32_t FiltreCourant() const { return ListeUtilisateur() ? -1 : TypeCarteCapteurs(); }
    void Selectionne(int32_t index);
    int32_t LigneDuCapteur(ICapteur* aCapteur);
};

// Registers the editor as window 0 and the main menu's "Capteurs utilisateurs" (which shows it in the
// user's view).
void EnregistreFicheCapteur();
// Opens the editor modally as the acquisition panel's "Créer Capteur utilisateur" does: a new user
// sensor at once, only the user's sensors when the key Fct_CapteurUser_Menu is on.
void CreerCapteurUtilisateur();
