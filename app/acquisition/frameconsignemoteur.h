// The brake set-point frame of the motor edition, in place of the outputs panel: the points of the
// profile with their values and times, and output 0's samples built from it before and during runs.
// The torque-law points shown in the graphs come back here when they are dragged.
#pragma once

#include "app/acquisition/parametreconsignemoteur.h"

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;
class TFrameAcquisition;

// One point of the profile, read-only.
class TFrameEtapeConsigneMoteur : public QWidget {
    Q_OBJECT
public:
    explicit TFrameEtapeConsigneMoteur(QWidget* parent = nullptr);
    QLabel* bsSkinAbscisse = nullptr;
    QLabel* bsSkinEditValeur = nullptr;
};

class TFrameConsigneMoteur : public QWidget {
    Q_OBJECT
public:
    explicit TFrameConsigneMoteur(QWidget* parent = nullptr);
    ~TFrameConsigneMoteur() override;

    // The acquisition panel whose points and timing the output follows (may be null).
    TFrameAcquisition* FrameAcquisition = nullptr;
    TParametreConsigneMoteur& Parametre() { return *fParametreConsigneMoteur; }

    void ParametreToIHTM();
    // Output 0's samples rebuilt from the profile (Definitif: just before a run, the card prepared
    // already). Nothing without a card that answers or with an invalid timing.
    void GestionSortie(bool Definitif);
    void AfficherLesPointLoiCouple();
    void MasqueLesPointLoiCouple();
    // Points dragged in a graph; a text that cannot be read raises its message and changes nothing.
    void DeplaceLesPointLoiCouple(const std::string& aTexte);
    // A new document.
    void Clear();
    void AjouteUneEtape();
    void SupprimeUneEtape();

    // "33.3 %"
    static std::string ValeurPourcentToString(double v);
    // The time of v percent of the panel's run, on a whole sample.
    std::string ValeurPourcentToStringTemps(double v) const;
    // GUID text of the output curve (empty until the first output).
    std::string idfSortie2D;
    bool chargement = false;

    QPushButton* bsSkinSpeedButtonAjouteEtape = nullptr;
    QPushButton* bsSkinSpeedButtonSupprimeEtape = nullptr;
    QLabel* bsSkinEditValeurInitiale = nullptr;
    QLabel* bsSkinEditValeurFinale = nullptr;
    QScrollArea* bsSkinScrollBox = nullptr;
    std::vector<TFrameEtapeConsigneMoteur*> FListeFrameParametres;

private:
    void AfficheUneEtape(int i);
    // Panel's points (0 when not an integer) and period in seconds (NaN when unknown) and duration.
    bool TimingPanneau(int32_t& n, double& te) const;
    double DureePanneau() const;

    std::unique_ptr<TParametreConsigneMoteur> fParametreConsigneMoteur;
    QWidget* PanelFrame = nullptr;
};
