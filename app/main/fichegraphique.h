// One of the four graph windows of the work plan: it hosts a graph frame, registers its graph as
// active while shown, takes the curves dragged from the curve list onto its panes and chooses their
// abscissa, and hooks into the frame's keys and popup menus.
#pragma once

#include "app/main/fichebaseskin.h"
#include "app/main/infodragdrop.h"
#include "core/program/dispatch/fenetresnotifiees.h"

#include <functional>
#include <string>
#include <vector>

class QAction;
class QLineEdit;
class QMimeData;
class TFrameGraphique2D;

class TFicheGraphique : public TFicheBaseSkinPlanDeTravail, public IGrapheNotifie {
    Q_OBJECT
public:
    enum class TZoneDepot { Aucune, Abscisse, OrdonneeSecondaire, Centre, OrdonneePrincipale };

    explicit TFicheGraphique(QWidget* parent = nullptr);
    ~TFicheGraphique() override;

    // The graph's content travels in the work plan's block: nothing of its own to save or clear.
    void Clear() override {}
    void Ecrire(const std::string&, const std::string&, bool) override {}
    void Lire(const std::string&, const std::string&) override {}
    void SetVisible(bool aValeur) override;

    // Zone of a drop at X on a pane of the frame (the top band takes none).
    TZoneDepot ZoneDepot(const QObject* pane, int X) const;
    // A drop of what the curve list designated, at (X, Y) of that pane.
    void Graphique2D1DragDrop(QObject* Sender, const TInfoDragDrop& info, int X, int Y);
    // Fills the own abscissa of curve IDFy (a GUID text) up to its ordinate's length; the reference
    // display is the first one on the given ordinate.
    void RemplissageAutoDesX(const std::string& IDFy, bool referenceSecondaire);
    // The abscissa for a new curve on an ordinate; the null GUID for the curve's own.
    TGUID AbscisseCommune(bool aPrincipale);
    bool AbscisseYPresente();
    // The graph's displays.
    std::vector<ComPtr<IAffichage>> Affichages(IAffichages* a);

    // IGrapheNotifie
    TGUID IDFGraphique() override;
    void TraiterMessage(int32_t type, int32_t p1, int32_t p2, const std::string& p3) override;
    void AugmenterCalibrageOrdonnees(const std::string& courbe) override;
    void AugmenterCalibrageAbscisse(const std::string& courbe) override;
    void CalibragePlageCapteurUnAxe(bool secondaire) override;
    void CalibragePlageCapteur(bool plageDuCapteur) override;
    void CalibreCourbeApresGlisser(const TGUID& courbe) override;
    void AjouteAffichage(const TGUID& courbe, const TGUID& abscisse, bool secondaire, bool calibrerApresAjout) override;
    void TraceCourbe() override;
    void TraceLesMarqueurAcquisition() override;
    bool AccepteAbscisseDe(const TGUID& courbe) override;

    // Copies the graph's picture to the clipboard.
    void Capturedecran1Click();
    // Before the curve menu opens: its properties item only while no acquisition runs.
    void PopupMenuCourbePopup();

    QLineEdit* Edit1;
    TFrameGraphique2D* FrameGraphique2D1;
    // "Copie graphique de la fenêtre", in the plot area's popup menu.
    QAction* Capturedecran1;
    // After a close (the window is hidden): the work plan sends its list of graphs again.
    std::function<void()> OnFerme;
    // The main window runs an acquisition (the graph settings' flag when not given).
    std::function<bool()> AcquisitionEnCours;
    // Shown by a run for its curves: when the run's engine starts, CalibrageMesure gives the graph the
    // run's range.
    bool PourLaMesure = false;
    std::function<void(TFicheGraphique&)> CalibrageMesure;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    bool EstPanneauDepot(const QObject* o) const;
};
