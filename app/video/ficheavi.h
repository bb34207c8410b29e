// The video study window "Séquence vidéo": the player with its buttons, the guided steps (origin,
// scale, axes, pointing by hand or by the motion detector) enabled in order, and the study saved
// with the document.
#pragma once

#include "app/main/fichebaseskin.h"
#include "app/video/etudeavi.h"
#include "app/video/playervideowin.h"

#include <functional>
#include <memory>
#include <string>

class QAbstractButton;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QCheckBox;
class QToolButton;

class TFicheAVI : public TFicheBaseSkin {
    Q_OBJECT
public:
    explicit TFicheAVI(QWidget* parent = nullptr);
    ~TFicheAVI() override;

    void LireUnFichierVideo(const std::string& nom);
    void VerificationAvancement();
    void Clear() override;
    void Ecrire(const std::string& aNomfichier, const std::string& aTag, bool aRewrite) override;
    void Lire(const std::string& aTexte, const std::string& aTag) override;
    // "xCLOSE_VIDEOx": closes the study when it is on that file (letter case ignored).
    void FermeVideo(const std::string& nom);
    std::string SuffixeImagesParSeconde();
    void AfficherNumeroImage();
    // The text said once when the video's frames come at irregular intervals (empty otherwise).
    std::string MessageTempsIrreguliers() const;

    TEtudeAVI& EtudeAVI() { return *fEtudeAVI; }
    // Runs an action of the window; its errors reach the program's handler.
    void Action(const std::function<void()>& f);
    TPlayerVideo_Win* PlayerVideo_Win = nullptr;
    QPushButton *Button2, *Button11, *Button7, *Button6, *Button1, *Button8, *bsSkinButton1;
    QLabel *LabelImageEnCours, *bsSkinLabelEtalonSaisi;
    QWidget* bsSkinPanel2;
    QGroupBox* bsSkinExPanel3;
    QPushButton *ButtonOrigine, *bsSkinButtonEtalon, *ButtonPoint, *ButtonPointAuto, *BoutonNouvelleEtude,
        *bsSkinButtonVecteur;
    QGroupBox *bsSkinGroupBoxSensAxe, *bsSkinGroupBoxMode;
    QToolButton *SpeedButtonAxeHautDroit, *SpeedButtonAxeHautGauche, *SpeedButtonAxeBasDroit, *SpeedButtonAxeBasGauche;
    QRadioButton *CaseMvtRelatif, *CaseMvtAbsolue;
    QCheckBox* CheckBoxAfficherTousLesPoints;
    QGroupBox* bsSkinExPanel4;
    QLabel* ImageFlicker2;
    QPushButton *bsSkinButton2, *bsSkinButton7;
    QGroupBox* bsSkinExPanel1;
    QLabel *ImageZoneMobile, *ImageFondVirtuel;
    QPushButton *bsSkinButtonZone, *bsSkinButtonObjet, *bsSkinButtonDetection, *BoutonInterrompre,
        *BoutonFermerModeAuto;
    QMenu* PopupMenuPoint;
    // Hands both curves (x, y identifiers) to the vectors window and shows it.
    static inline std::function<void(const std::string&, const std::string&)> TransfertVersVecteurs;
    bool fModeAnalyse = true, fModeAnalyseRelatif = true, fModeAnalyseAutomatique = true;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void Fichiers();
    void Axes();
    void Point();
    void PointAuto();
    void FermerModeAuto();
    void Detection();
    void Interrompre();
    void NouvelleEtude();
    void TransfertVecteurs();
    void SourisBas(QMouseEvent* e);
    void MAJCaption(const std::string& nom);
    void MAJApercus();

    std::unique_ptr<TEtudeAVI> fEtudeAVI;
    QImage fZoom;
    std::string fDossierInitial;
};

// Registers the window in the window registry (index 15).
void EnregistreFichesVideo();

class TCibleReceptionQt;
// "xVIDEOx" shows the window and opens the file for study; "xCLOSE_VIDEOx" closes the study.
void RelieCibleVideo(TCibleReceptionQt& cible);
