// An angular needle meter: a scale from its minimum to its maximum in three coloured zones (zone 1
// and zone 2 sized in percent of the scale, zone 3 the rest), a needle and a caption whose "|"
// separate its lines.
#pragma once

#include "app/widgets/couleurs.h"

#include <QWidget>

#include <algorithm>
#include <array>
#include <string>

class TAfficheurAiguille : public QWidget {
    Q_OBJECT
public:
    explicit TAfficheurAiguille(QWidget* parent = nullptr);

    double Minimum() const { return FMin; }
    double Maximum() const { return FMax; }
    double Position() const { return FPosition; }
    void SetMinimum(double v);
    void SetMaximum(double v);
    void SetPosition(double v);
    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& c);
    // Zones 1 to 3.
    TCouleur Couleur(int zone) const { return FCouleurs[static_cast<size_t>(std::clamp(zone, 1, 3) - 1)]; }
    void SetCouleur(int zone, TCouleur c);
    int Percent1() const { return FPercent1; }
    int Percent2() const { return FPercent2; }
    void SetPercent1(int v);
    void SetPercent2(int v);
    TCouleur CouleurAiguille() const { return FCouleurAiguille; }
    void SetCouleurAiguille(TCouleur c);
    int Decimales = 1;
    int NombreGraduations = 50;
    int GrandeGraduation = 5;

signals:
    void DoubleClic();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    double FMin = -10, FMax = 10, FPosition = 0;
    std::string FCaption;
    std::array<TCouleur, 3> FCouleurs{RGBCouleur(0, 128, 0), RGBCouleur(242, 149, 64), RGBCouleur(255, 0, 0)};
    int FPercent1 = 60, FPercent2 = 25;
    TCouleur FCouleurAiguille = RGBCouleur(0, 0, 0);
};
