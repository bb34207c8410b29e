// The dashboard: outside acquisitions, the present value of each active input in a large display,
// read once a second through the card driver. An acquisition asked for while it is open waits for
// it to close (at its next tick) and then starts with the same settings.
#pragma once

#include "app/main/fichebaseskin.h"

#include <QTimer>

#include <array>
#include <functional>
#include <string>
#include <vector>

class TAfficheurDigitalAutoSize;

// One input's display.
class TFrameTableauDeBord : public QWidget {
    Q_OBJECT
public:
    explicit TFrameTableauDeBord(QWidget* parent = nullptr);
    TAfficheurDigitalAutoSize* AfficheurDigitalAutoSize1 = nullptr;
};

class TFicheTableauDeBord : public TFicheBaseSkin {
    Q_OBJECT
public:
    // What the dashboard reads of the main window (the program sets them; tests may set their own).
    struct TEnvironnement {
        // The acquisition panel exists; an input's button is down; the inputs' captions.
        std::function<bool()> AvecPanneau;
        std::function<bool(int)> BoutonDown;
        std::function<std::vector<std::string>()> NomsBoutons;
        // Starts an acquisition (true RMS or not).
        std::function<void(bool)> DemarreAcquisition;
        // Holds the main window's sensor look-up off (true) or gives it back.
        std::function<void(bool)> SuspendDetection;
        // The averaging readings of one input and of a pair (MesureMoyenneEntree and ...Ex).
        std::function<double(int32_t entree, bool configurer, double periode, int32_t nombre)> Lecture;
        std::function<void(int32_t plus, int32_t moins, double periode, int32_t nombre, bool configurer,
                           double& moyenne1, double& moyenne2)>
            LecturePaire;
    };
    static TEnvironnement& Environnement();
    // The program's own environment (tests put it back after theirs).
    static TEnvironnement EnvironnementParDefaut();

    explicit TFicheTableauDeBord(QWidget* parent = nullptr);
    ~TFicheTableauDeBord() override;

    // The dashboard while it exists.
    static TFicheTableauDeBord* Instance();
    // A calibration window is open: the periodic readings are skipped.
    bool EtalonnageEnCours = false;
    // Opens it (the menu item), or brings it forward.
    static TFicheTableauDeBord* Ouvre();

    void ActualiserLesEntrees();
    // An acquisition asked for: recorded, and the dashboard closes at its next tick.
    void DemandeMAJTableauDeBord(bool aDemarrer, bool aForceTRMS);
    bool EntreeExclue(int i) const;
    bool EntreeAffichable(int i) const;
    int NombreEntreesAffichables() const;
    void MiseEnPage();
    std::vector<std::string> NomsEntrees() const;
    bool EntreeEnModeCO2(int i) const;
    void PlaceFrames();
    int NombreFramesVisibles() const;
    int NombreFramesVisiblesAvant(int i) const;
    void TimerEntreesTimer();

    std::array<TFrameTableauDeBord*, 8> ListeFrameTDB{};
    std::array<std::string, 8> ListeEnteteTDB;
    std::array<double, 8> ListeValeurTDB{};
    bool MAJ_EnCours = false;
    bool First = true;
    // A tick is reading the inputs.
    bool LectureEnCours = false;
    QTimer TimerEntrees;
    int NombreLectures = 0;

    // Shared with the main window.
    static inline bool DemandeFermeture = false;
    static inline bool FermetureAutorisee = false;
    static inline bool AcquisitionDemandee = false;
    static inline bool AcquisitionDemandeeTRMS = false;

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
};

// For the main window: whether the dashboard is open, and the acquisition command's detour (true
// when the request was recorded by an open dashboard).
bool TableauDeBordOuvert();
bool TableauDeBordRetientAcquisition(bool aForceTRMS);
void ActualiseTableauDeBord();
