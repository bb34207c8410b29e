// The mosaic window (registry window 1): the user picks one of the layouts offered for the visible
// work-plan windows, may swap two windows by dragging one zone of the preview onto another, and
// confirms with "OK". The last confirmed layout and order are offered again for the same number of
// windows.
#pragma once

#include "app/main/fichebaseskin.h"

#include <QGroupBox>
#include <QStringList>

#include <array>

class QLabel;
class QPushButton;
class QToolButton;
class TManagerPlanDeTravail;
class TFicheMosaique;

// A zone of the preview: titled with the caption of the window it receives; dragged onto another.
class TZoneApercu : public QGroupBox {
    Q_OBJECT
public:
    TZoneApercu(TFicheMosaique& fiche, int index, QWidget* parent);
    int Index() const { return FIndex; }

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    TFicheMosaique& FFiche;
    int FIndex;
    QPoint FDepart;
};

class TFicheMosaique : public TFicheBaseSkin {
    Q_OBJECT
public:
    explicit TFicheMosaique(QWidget* parent = nullptr);
    ~TFicheMosaique() override;

    // The work plan whose windows are tiled (the main window's when not set).
    TManagerPlanDeTravail* Plan = nullptr;

    // Prepares the window for n windows: the layouts offered, the last confirmed one when n has not
    // changed, layout 1 otherwise.
    void Afficher(int aNbFenetres);
    // Layout L (1 to 12) for the current n: zones placed and titled in the work plan's order.
    void SelectionneDisposition(int L);
    // A zone accepts another dropped on it when their titles differ; the drop swaps the titles.
    bool AccepteDepot(int source, int cible) const;
    bool Depose(int source, int cible);
    // "OK": the windows placed as the preview shows, the choice remembered.
    void BoutonOKClick();
    // The main window's "Mosaïque": shown modally for the visible windows (at least one).
    static void Proposer(TManagerPlanDeTravail& plan);
    // The main window's background, where the windows are placed.
    static QSize TailleFond();

    int NbFenetres = 0;
    int MosaiqueSelectionnee = 1;
    int AncienNbFenetres = -1;
    int AncienneDisposition = -1;
    QStringList AncienOrdreDisposition;

    std::array<QToolButton*, 12> Boutons{};
    QGroupBox* GroupeDisposition = nullptr;
    QGroupBox* GroupeAffectation = nullptr;
    QLabel* PanelFond = nullptr;
    std::array<TZoneApercu*, 8> Panels{};
    QPushButton* BoutonOK = nullptr;
    QPushButton* BoutonAnnuler = nullptr;

private:
    TManagerPlanDeTravail* LePlan() const;
    void AffichePanneaux(bool aVisible);
    void RestaureDisposition();
    void MemoriseDisposition();
};

// Registers the window with the registry and gives the main menu its "Mosaïque".
void EnregistreFicheMosaique();
