// Environment of the 3-D view tests: the processing windows' environment with the units of the 3-D
// windows, document curves carrying a surface of known values, and a shown host laying out the
// plotter's surfaces and labels as the windows do.
#pragma once

#include "app/graph/imageflicker.h"
#include "app/graph3d/traceur_c3d.h"
#include "core/base/texte/fctguid.h"
#include "tests/app/traitement_environnement.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

inline constexpr const char* IDFUniteTemps3D = "{69405710-DA29-48F9-BF51-15267642CEF1}";
inline constexpr const char* IDFUniteFrequence3D = "{0B40F490-1268-4841-8022-0945716C5EA8}";
inline constexpr const char* IDFUniteAmplitude3D = "{BE8C061A-92EB-4234-8DAD-CA2018A2143C}";
inline constexpr const char* IDFUniteLongueurOnde3D = "{68EA46E0-24D3-4B85-8A00-D44E1824ECB0}";
inline constexpr const char* IDFUniteTransmission3D = "{7E59E629-5C51-4BD8-9CDA-B185FF7E902F}";

// The plotter's five surfaces and seven labels in a shown window: Y strip (97 wide) at the left of
// the map, X strip (41 high) below it, Z scale (105 wide) at its right.
struct THote3D {
    explicit THote3D(int largeur = 300, int hauteur = 200) {
        fenetre = std::make_unique<QWidget>();
        fenetre->setStyleSheet("background: black");
        carte = new TImageFlicker(fenetre.get());
        axeX = new TImageFlicker(fenetre.get());
        axeY = new TImageFlicker(fenetre.get());
        axeZ = new TImageFlicker(fenetre.get());
        coin = new TImageFlicker(fenetre.get());
        carte->setGeometry(97, 30, largeur, hauteur);
        axeY->setGeometry(0, 30, 97, hauteur);
        axeX->setGeometry(97, 30 + hauteur, largeur, 41);
        coin->setGeometry(0, 30 + hauteur, 97, 41);
        axeZ->setGeometry(97 + largeur, 30, 105, hauteur);
        for (QLabel*& l : {std::ref(titre), std::ref(legendeX), std::ref(legendeY), std::ref(legendeZ),
                           std::ref(reticuleX), std::ref(reticuleY), std::ref(reticuleZ)})
            l = new QLabel(fenetre.get());
        for (QLabel* l : {reticuleX, reticuleY, reticuleZ})
            l->hide();
        fenetre->resize(97 + largeur + 105, 30 + hauteur + 41);
        fenetre->show();
        QApplication::processEvents();
        for (TImageFlicker* f : {carte, axeX, axeY, axeZ, coin})
            f->Dimensionne();
    }
    void Lie(TTraceur_C3D& t) {
        t.LiaisonIHM(carte, axeX, legendeZ, legendeY, legendeX, reticuleZ, reticuleY, reticuleX, titre, coin,
                     axeZ, axeY);
    }
    std::unique_ptr<QWidget> fenetre;
    TImageFlicker *carte, *axeX, *axeY, *axeZ, *coin;
    QLabel *titre = nullptr, *legendeX = nullptr, *legendeY = nullptr, *legendeZ = nullptr;
    QLabel *reticuleX = nullptr, *reticuleY = nullptr, *reticuleZ = nullptr;
};

class Environnement3D : public EnvironnementTraitement {
public:
    void SetUp() override {
        EnvironnementTraitement::SetUp();
        AjouteUnitesUtilisateur(*unites, {{IDFUniteTemps3D, "s"},
                                          {IDFUniteFrequence3D, "Hz"},
                                          {IDFUniteAmplitude3D, "V"},
                                          {IDFUniteLongueurOnde3D, "m"},
                                          {IDFUniteTransmission3D, "%"}});
    }

    // A document curve of n points carrying a surface of nx x ny values: X = x0 + i dx,
    // Y = y0 + j dy, Z = f(i, j).
    ComPtr<ICourbe2D> CourbeSurface(const std::string& nom, int nx, int ny, double x0, double dx, double y0,
                                    double dy, const std::function<double(int, int)>& f, int n = 10) {
        std::vector<double> x, y;
        for (int i = 0; i < n; ++i) {
            x.push_back(i);
            y.push_back(0);
        }
        ComPtr<ICourbe2D> c = Courbe(nom, x, y);
        OleCheck(c->CreationCourbe3D(nx, ny));
        ComPtr<ICourbe3D> s = Surface(c);
        for (int i = 0; i < nx; ++i)
            OleCheck(s->Set_ValeurX(i, x0 + i * dx));
        for (int j = 0; j < ny; ++j)
            OleCheck(s->Set_ValeurY(j, y0 + j * dy));
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < ny; ++j)
                OleCheck(s->Set_ValeurZ(i, j, f(i, j)));
        return c;
    }
    static ComPtr<ICourbe3D> Surface(const ComPtr<ICourbe2D>& c) {
        ComPtr<ICourbe3D> s;
        OleCheck(c->Get_C3D(s.Put()));
        return s;
    }
};

// A mouse event sent to a widget.
inline void Souris(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButtons boutons = Qt::NoButton,
                   Qt::MouseButton bouton = Qt::NoButton) {
    QMouseEvent e(type, QPointF(p), w->mapToGlobal(QPointF(p)), bouton, boutons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
