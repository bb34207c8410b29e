// Base of the calibration windows of the Q7 box's smart sensors: the sensor runs its own calibration
// script step by step, the window passes the reference values the user types, runs the steps on
// "Etalonner" and shows the live value. The check box stops the sensor detection from opening the
// window by itself (its configuration key).
#pragma once

#include "app/capteurs/fichebaseetalonnage.h"
#include "core/program/typefonction.h"
#include "shared/carte.h"

#include <cstdint>
#include <functional>
#include <string>

class QCheckBox;
class QLineEdit;

class TFicheEtalonnageBaseCPT_Q7 : public TFicheBaseEtalonnage {
    Q_OBJECT
public:
    // The folder of the calibration scripts (the data folder, "Etalonnage CPT_Q7/"); tests put their own.
    static inline std::function<std::string()> DossierEtalonnageCPT_Q7;
    static std::string DossierEtalonnage();
    // The smart sensor of an input (CapteurQ7DeLEntree unless a test gives its own).
    static inline std::function<ComPtr<ICapteur_Q7>(int32_t entree)> SourceCapteurQ7;

    TFicheEtalonnageBaseCPT_Q7(QWidget* aOwner, int32_t aNumVoie);

    // The calibration script of the sensor now on the input: NomFichierBase, " (", the hardware
    // identifier, ")" and ".ec7", in the scripts' folder; empty when the identifier is unusable.
    std::string NomFichierEtalonnage() const;
    ComPtr<ICapteur_Q7> CapteurQ7() const;

    void FormActivate() override;
    void FormClose() override;
    void Timer1Timer() override;
    // "Etalonner": the window's calls to its sensor, with the buttons disabled and the hourglass.
    void bsSkinButton1Click();

    QPushButton* bsSkinButton3 = nullptr;
    QCheckBox* CaseMasquerBoite = nullptr;
    int32_t NumVoie = -1;
    TTypeFonction Cle = Fct_Afficher_Etalonnage_KRZQ7;

protected:
    // The creation steps after the window's own: the check box from the key, the input list, the
    // display's title, the calibration script loaded when it exists.
    void Initialise(TTypeFonction aCle);
    // The window's calls on "Etalonner"; false when it stops before calling the sensor (refused input).
    virtual bool Etapes(ICapteur_Q7& aCapteur) = 0;
    // After the calls: the message and the end of the modal display (two-step windows override).
    virtual void Termine();
    // The live value on the display (the input's value unless the window reads its own).
    virtual double ValeurLue();
    // The window closes when the sensor leaves its input (VOLZ and GRUMAX stay open).
    virtual bool SuitLeCapteur() const { return true; }
    // The hardware identifier of the sensor on the selected input now (0 without one).
    int32_t IdentifiantSurEntree() const;
    bool CapteurParti() const;
    // "Etalonnage impossible", the reason, nothing written.
    static void EtalonnageImpossible(const std::string& aRaison);
    static void MessageTermine(const std::string& aTexte);
    // A decimal text as the user typed it ("," or "."); false for anything else or a non-finite value.
    static bool LitNombre(const QString& aTexte, double& aValeur);
    // Only the keys of a number pass; "," and "." become the decimal separator.
    static void FiltreNumerique(QLineEdit* aEdit);

    bool CleLue = true;
    // The window's caption, put after the base activation's (empty: the sensor's name).
    QString Legende;
};

// The dedicated windows of the smart sensors made available to the calibration management.
void EnregistreFichesEtalonnageCPT_Q7();
