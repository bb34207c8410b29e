// Graph tests driving the plotting pane's real mouse handlers: press, move, release and double click
// at pixels or curve coordinates, the graph's ranges, and readers of the screen and notifications.
#pragma once

#include "app/graph/imageflicker.h"
#include "tests/app/graph_environnement.h"
#include "tests/app/graph_plage.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>

inline constexpr const char* kSecondes = "{69405710-DA29-48F9-BF51-15267642CEF1}";
// Curves in blue, apart from the tools' red marks (colours as the document stores them, 0xBBGGRR).
inline constexpr TColor kBleu = 0x00FF0000;

class OutilsGraphe : public EnvironnementGraphe, protected PlageGraphe {
protected:
    static void ExpectPlage(const TPlage& a, const TPlage& b) {
        EXPECT_DOUBLE_EQ(a.XMin, b.XMin);
        EXPECT_DOUBLE_EQ(a.XMax, b.XMax);
        EXPECT_DOUBLE_EQ(a.Y1Min, b.Y1Min);
        EXPECT_DOUBLE_EQ(a.Y1Max, b.Y1Max);
    }
    // The pane's real handlers: press, move (button held after a press) and release of the left button.
    void Presse(TFrameGraphique2D* f, int x, int y) {
        FEnfonce = true;
        Envoie(f, QEvent::MouseButtonPress, x, y, Qt::LeftButton);
    }
    void Deplace(TFrameGraphique2D* f, int x, int y) { Envoie(f, QEvent::MouseMove, x, y, Qt::NoButton); }
    void Relache(TFrameGraphique2D* f, int x, int y) {
        FEnfonce = false;
        Envoie(f, QEvent::MouseButtonRelease, x, y, Qt::LeftButton);
    }
    void Glisse(TFrameGraphique2D* f, QPoint a, QPoint b) {
        Presse(f, a.x(), a.y());
        Deplace(f, (a.x() + b.x()) / 2, (a.y() + b.y()) / 2);
        Deplace(f, b.x(), b.y());
        Relache(f, b.x(), b.y());
    }
    // The right button pressed and released (its menu is not opened).
    void ClicDroit(TFrameGraphique2D* f, int x, int y) {
        Envoie(f, QEvent::MouseButtonPress, x, y, Qt::RightButton);
        Envoie(f, QEvent::MouseButtonRelease, x, y, Qt::RightButton);
    }
    void DoubleClic(TFrameGraphique2D* f, int x, int y) {
        Deplace(f, x, y);
        Envoie(f, QEvent::MouseButtonDblClick, x, y, Qt::LeftButton);
    }
    static TEnsembleAdaptation& Echelles(TFrameGraphique2D* f) { return *f->FeuilleGraphique->FAdaptation; }
    static QPoint Point(TFrameGraphique2D* f, double x, double y, bool principale = true) {
        return {Echelles(f).AbscisseReelToPixel(x), Echelles(f).OrdonneeReelToPixel(y, principale)};
    }
    std::vector<TAvertissement> Avis(int32_t type) const {
        std::vector<TAvertissement> r;
        for (const TAvertissement& a : callback->Recus)
            if (a.Type == type) r.push_back(a);
        return r;
    }
    static std::vector<std::string> Visibles(QMenu* m) {
        std::vector<std::string> r;
        for (QAction* a : m->actions())
            if (a->isVisible()) r.push_back(a->isSeparator() ? "-" : a->objectName().toStdString());
        return r;
    }
    static double Valeur(const ComPtr<ICourbe2D>& c, bool abscisse, int i) {
        double v = 0;
        OleCheck(Variable(c, abscisse)->Get_Valeur(i, &v));
        return v;
    }
    // Red pixels of a column of what the plotting pane shows.
    static int Rouges(TFrameGraphique2D* f, int x) {
        const QImage i = f->ImageFlickerCentre->ImageEcran();
        int n = 0;
        for (int y = 0; y < i.height(); ++y)
            if (::Pixel(i, x, y) == 0xFF0000u) ++n;
        return n;
    }
    // Pixel of what the plotting pane shows.
    static uint32_t Ecran(TFrameGraphique2D* f, int x, int y) { return ::Pixel(f->ImageFlickerCentre->ImageEcran(), x, y); }

private:
    void Envoie(TFrameGraphique2D* f, QEvent::Type t, int x, int y, Qt::MouseButton b) {
        TImageFlicker* c = f->ImageFlickerCentre;
        const QPointF p(x, y);
        QMouseEvent e(t, p, c->mapToGlobal(p), b, FEnfonce ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(c, &e);
    }
    bool FEnfonce = false;
};

