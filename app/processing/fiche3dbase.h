// Base of the windows showing a document curve's attached 3-D curve: a colour map with its axis
// strips, legends and read-out, or at the press of "2D / 3D" a surface turned with the mouse. A curve
// dropped on the map or the 3-D view becomes the source and the window's processing runs.
#pragma once

#include "app/graph3d/traceur_c3d.h"
#include "app/processing/fichetraitementbase.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <memory>

class TImageFlicker;
class TGraph3D;

class TFiche3DBase : public TFicheTraitementBase {
    Q_OBJECT
public:
    explicit TFiche3DBase(QWidget* parent = nullptr);
    ~TFiche3DBase() override;

    void Calcul() override;
    virtual void Calcul3D();
    // The processing run from a drop or a button (errors reported, nothing thrown).
    void LanceCalcul() { BoutonCalculClick(); }
    // The source's attached 3-D curve (nullptr without one).
    ComPtr<ICourbe3D> Courbe3DSource() const;
    // "2D / 3D" pressed.
    virtual void Bascule2D3D();
    bool Vue3DVisible() const;
    // The drop on the map or the 3-D view.
    virtual void DeposeSurVue(const TInfoDragDrop& aInfo);

    std::unique_ptr<TTraceur_C3D> fTraceur_C3D;
    QWidget* PanelFond = nullptr;
    QWidget* BarreOutils = nullptr;
    TImageFlicker* ImageFlickerSpectrogramme = nullptr;
    TImageFlicker* ImageFlickerAxeX = nullptr;
    TImageFlicker* ImageFlickerAxeY = nullptr;
    TImageFlicker* ImageFlickerAxeZ = nullptr;
    TImageFlicker* ImageFlickerBasGauche = nullptr;
    QLabel* LabelTitre = nullptr;
    QLabel* LabelLegendeX = nullptr;
    QLabel* LabelLegendeY = nullptr;
    QLabel* LabelLegendeZ = nullptr;
    QLabel* LabelReticuleX = nullptr;
    QLabel* LabelReticuleY = nullptr;
    QLabel* LabelReticuleZ = nullptr;
    TGraph3D* Graph3D = nullptr;
    QPushButton* bsSkinSpeedButton2D3D = nullptr;
    QPushButton* Buttonmoins = nullptr;
    QPushButton* Buttonplus = nullptr;
    QTimer* Timer = nullptr;
    QTimer* TimerRepaintResize = nullptr;

protected:
    // Run once a resize is over: the window's processing by default.
    virtual void RedessineApresRedimension() { Calcul(); }
    // The map's controls tied to the plotter once its settings are made (by the windows' creation).
    void LieTraceur();
    // Places the drawing's parts in the background panel; the right part is left to the window.
    virtual void Dispose();
    // Width kept at the right of the map for the window's own plots.
    virtual int LargeurDroite() const { return 0; }
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    // Rectangle of the map in the background panel.
    QRect fZoneCarte;
};
