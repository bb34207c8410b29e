// The program's colour choice: 36 basic colours, and behind "Avancé..." a hue picture, a track bar
// and two shade bars centred on the chosen colour.
#pragma once

#include "app/main/fichebaseskin.h"
#include "app/widgets/couleurs.h"

#include <array>

class QFrame;
class QLabel;
class QPushButton;
class QSlider;
class TDegrade;

class TFicheChoixCouleur : public TFicheBaseSkin {
    Q_OBJECT
public:
    // The 36 basic colours, row by row.
    static const std::array<TCouleur, 36>& CouleursDeBase();

    // Shows the window modally: the colour chosen with "OK", else the starting colour.
    static TCouleur Execute(TCouleur depart);

    TFicheChoixCouleur();
    void Prepare(TCouleur depart);

    TCouleur CouleurSelectionnee = 0;
    std::array<QFrame*, 36> PanelNumCouleur{};
    QFrame* PanelCouleur = nullptr;
    QPushButton* BoutonAvance = nullptr;
    QPushButton* BoutonOK = nullptr;
    QPushButton* BoutonAnnuler = nullptr;
    QWidget* bsSkinPanel1 = nullptr;
    QLabel* ImageChoixCouleur = nullptr;
    QSlider* bsSkinTrackBar1 = nullptr;
    TDegrade* DegradeChoixCouleur1 = nullptr;
    TDegrade* DegradeChoixCouleur2 = nullptr;

    void ClicCouleurDeBase(int index);
    void ClicAvance();
    // A press on the hue picture at that point.
    void ClicImage(const QPoint& p);
    void TrackBarChange(int v);
    // The hue picture: hue along the width, strength along the height, medium lightness.
    static QImage ImageTeintes();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void RelacherPanneaux();
    void MontreCouleur();
    void CentreBarres(TCouleur c);
    QImage FImage;
};
