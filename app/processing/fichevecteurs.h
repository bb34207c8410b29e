// The window "Tracé de vecteurs en mécanique": the trajectory of a point from its horizontal and
// vertical position curves, the velocity and acceleration vectors at chosen points, the values at
// the current point, an animation along the trajectory, and the norms exported as two curves.
// The dialog "Echelles des Vecteurs" sets the vector scales.
#pragma once

#include "app/main/fichebaseskin.h"
#include "app/processing/fichetraitementbase.h"
#include "app/processing/parametreaffichage.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>

#include <functional>
#include <string>

class TImageFlicker;

class TFicheEchellesVecteur : public TFicheBaseSkin {
    Q_OBJECT
public:
    explicit TFicheEchellesVecteur(QWidget* parent = nullptr);

    // The three values are read and, when the dialog closes with OK, written back.
    static bool Execute(bool& aEchellesAuto, double& aEchelleVitesse, double& aEchelleAcceleration);
    // Tests answer the dialog in place of the user: true stands for OK.
    using TRepondeur = std::function<bool(TFicheEchellesVecteur&)>;
    static void InstalleRepondeur(TRepondeur r);

    QCheckBox* bsSkinCheckRadioBoxEchellesAuto = nullptr;
    QGroupBox* PanelVitesse = nullptr;
    QGroupBox* PanelAcceleration = nullptr;
    QLineEdit* EditVitesse = nullptr;
    QLineEdit* EditAcceleration = nullptr;
    QPushButton* BoutonValider = nullptr;
    QPushButton* BoutonAnnuler = nullptr;

private:
    void EchellesAutoClick();
};

class TFicheVecteurs : public TFicheTraitementBase {
    Q_OBJECT
public:
    explicit TFicheVecteurs(QWidget* parent = nullptr);
    ~TFicheVecteurs() override;

    TParametreAffichage& ParametreAffichage() const {
        return static_cast<TParametreAffichage&>(*FMemorisationTraitement);
    }
    void Activer(bool aEtat);
    void AjusteCourbe(bool aForceMessage);
    void AjusteDimenssion();
    void AfficheInfoPoint();

    void Calcul() override {}
    bool BoutonCalculValide() override { return false; }
    void InitDataTraitementSpecifique() override;
    void MAJFiche() override;
    void VerifieCourbe(const std::string& aIDF) override;
    void VerifieNomCourbe() override;
    void CourbeModifier(const std::string& aString) override;
    void Lire(const std::string& aTexte, const std::string& aTag) override;

    // Animation on or off (the button and the menu entry).
    void BasculeAnimation();
    void PasAnimation();
    void ChangeVitesseAnimation(int aPosition);
    void Echelles();
    void Imprimer();
    // The pop-up menu's entries as they stand when it opens.
    void PreparePopup();

    QGroupBox* GroupeCommandes = nullptr;
    QLabel* Labelpoint = nullptr;
    QSpinBox* SpinEditPoint = nullptr;
    QLabel *LabelPX, *LabelPY, *LabelPT;
    QLabel *EditX, *EditY, *EditT;
    QCheckBox* CaseVitesse = nullptr;
    QLabel *LabelVx, *LabelVy, *LabelVNorme;
    QLabel *EditVx, *EditVy, *EditVNorme;
    QCheckBox* CaseAcceleration = nullptr;
    QLabel *LabelAx, *LabelAy, *LabelANorma;
    QLabel *EditAx, *EditAy, *EditANorme;
    QPushButton* BoutonEchelles = nullptr;
    QGroupBox* GroupeOptions = nullptr;
    QPushButton* BoutonAnimation = nullptr;
    QSlider* TrackBarVitesseAnimation = nullptr;
    QFrame* bsSkinPanel1 = nullptr;
    TImageFlicker* ImageFlickerGraphique = nullptr;
    QPushButton* BoutonImprimer = nullptr;
    QTimer* TimerAnimation = nullptr;
    QMenu* PopupVecteur = nullptr;
    QAction *SMenuAfficherTous, *SMenuEffacerTous, *SMenuAfficher1sur3, *SMenuAnimation, *EnvoyerVersTableur1;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void PointChange(int aValeur);
    void CaseVitesseClick();
    void CaseAccelerationClick();
    void SourisBouge(const QPoint& p);
    void SourisPresse(const QPoint& p);
    void Action(const std::function<void()>& a) { ExecuteAction(a); }
};

// Interval of the animation's timer for a position of its speed track bar (1 to 1000), in ms.
int IntervalleAnimationVecteurs(int aPosition);
// The video study's transfer: x(t) and y(t) (GUID texts) become the vectors window's sources and
// the window is shown.
void TransfertVersFicheVecteurs(const std::string& aCourbeX, const std::string& aCourbeY);
