// Base of the dedicated calibration windows: the input selector, a digital display of the reading,
// the step instructions read from rich-text files, and a timer that closes the window when its
// sensor leaves the input. The window frees itself when it closes.
#pragma once

#include "app/main/fichebaseskin.h"
#include "shared/capteurs.h"

#include <QTimer>

#include <cstdint>
#include <functional>
#include <string>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTextEdit;
class TAfficheurDigital;

class TFicheBaseEtalonnage : public TFicheBaseSkin {
    Q_OBJECT
    // Read by F1.
    Q_PROPERTY(int HelpContext MEMBER HelpContext)
public:
    // The folder of the instruction files (the data folder, the language code, "Etalonnage/");
    // tests put their own.
    static inline std::function<std::string()> DossierAideEtalonnage;
    static std::string DossierAide();
    // The windows open now (the dashboard's readings wait while one is).
    static int NombreOuvertes();
    // Closes the open windows: their sensors belong to the libraries of the card and the document,
    // which are unloaded after this on a card change and at the main window's close.
    static void FermeToutes();

    TFicheBaseEtalonnage(QWidget* aOwner, int32_t aNumVoie);
    ~TFicheBaseEtalonnage() override;

    // Shows the window, not modal.
    virtual void Execute();
    // What the CO2-mode window does in place of showing itself.
    virtual void toto() {}

    bool FDeuxiemeVoie() const { return fDeuxiemeVoie; }
    void SetDeuxiemeVoie(bool v);
    std::string NomFichierBase;
    ComPtr<ICapteur> Capteur;

    void AfficheTitreAfficheur(int32_t aCoeff);
    void AlignerAfficheur();
    // Loads an instruction file of the help folder into the text box; a missing file changes nothing.
    void ChargerFichierRTF(const std::string& aNomFichier);
    std::string NomFichierE(int32_t aIndex) const;
    std::string NomFichierE1() const { return NomFichierE(1); }
    std::string NomFichierE2() const { return NomFichierE(2); }

    virtual void FormActivate();
    virtual void FormClose();
    virtual void Timer1Timer();
    void bsSkinButton2Click();
    void bsSkinExPanel1ChangeRollState();
    // The input the selector shows (-1 when none).
    int32_t EntreeSelectionnee() const;

    // The range a reference value typed for the sensor must lie in: its scale's ends times aFacteur
    // (the reference's unit over the scale's), the lower end at least 0. False without a usable scale.
    bool PlageReference(double aFacteur, double& aMin, double& aMax) const;
    // A reference value typed for the calibration: a number above 0 within PlageReference. Otherwise
    // the warning names the field and the range (after aIncorrect for a text that is no number) and
    // the result is false.
    bool LitReference(const QString& aTexte, const std::string& aChamp, double aFacteur, const std::string& aUnite,
                      const std::string& aIncorrect, double& aValeur) const;
    // The same check on a number, and the line that names the field and the range.
    bool ReferenceDansPlage(double aValeur, double aFacteur) const;
    std::string MessageReference(const std::string& aChamp, double aFacteur, const std::string& aUnite) const;

    QLabel* bsSkinLabel1 = nullptr;
    QComboBox* bsSkinComboBoxListeEntree = nullptr;
    TAfficheurDigital* AfficheurDigital1 = nullptr;
    QPushButton* bsSkinButton1 = nullptr;
    QGroupBox* bsSkinExPanel1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* bsSkinButton2 = nullptr;
    QTextEdit* RichEditEtalonnage = nullptr;
    QTimer Timer1;
    int HelpContext = 6200;

    // Closing (any way): the close steps once, then the sensor is let go (the window is deleted later,
    // maybe after its sensor's library is unloaded).
    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool fDeuxiemeVoie = false;
    bool FActive = false;
    bool FFermee = false;
};
