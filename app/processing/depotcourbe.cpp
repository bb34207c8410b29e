#include "app/processing/depotcourbe.h"

#include "app/graph/imageflicker.h"
#include "app/main/framelistecourbes.h"
#include "app/main/listedetailcourbe.h"
#include "shared/courbes.h"
#include "shared/safecall.h"

#include <QApplication>
#include <QDropEvent>

#include <algorithm>
#include <optional>

namespace {
// Drops the curve of that name when the list's page shows it: whether the target took it; nothing
// when the page does not show it.
std::optional<bool> DeposeSurLaPage(TListeDetailCourbe& detail, QWidget* surface, int x, QWidget* aCible,
                                    const std::string& aNomCourbe, QPoint aPosition) {
    for (int y = 0; y < surface->height(); ++y) {
        const ComPtr<ICourbe2D> c = detail.CourbeEnY(x, y);
        if (!c) continue;
        ComPtr<ICourbe1D> v;
        OleCheck(c->Get_Y(v.Put()));
        std::string nom, nomIndex;
        OleCheck(v->Get_Nom(&nom));
        OleCheck(v->Get_NomAvecIndex(&nomIndex));
        if (nom != aNomCourbe && nomIndex != aNomCourbe) continue;
        TMonDragControlObjectEx objet(surface);
        objet.Depart = surface->mapToGlobal(QPoint(x, y));
        const QPoint centre = aPosition.x() >= 0 ? aPosition : aCible->rect().center();
        QDragEnterEvent entree(centre, Qt::CopyAction, &objet, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(aCible, &entree);
        if (!entree.isAccepted()) return false;
        QDropEvent depot(QPointF(centre), Qt::CopyAction, &objet, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(aCible, &depot);
        return depot.isAccepted();
    }
    return std::nullopt;
}
} // namespace

bool DeposeCourbeDeLaListe(QWidget* aCible, const std::string& aNomCourbe, QPoint aPosition) {
    TFrameListeCourbes* liste = TFrameListeCourbes::Principale();
    if (!liste || !aCible) return false;
    // The list brought forward with room for its lines, as when the user drags from it.
    if (!liste->isVisible() || liste->height() < 200) {
        liste->window()->show();
        liste->show();
        liste->setMinimumHeight(200);
        QApplication::processEvents();
    }
    TListeDetailCourbe& detail = *liste->fListeDetailCourbe;
    detail.Resize();
    detail.Rafraichir();
    QWidget* surface = liste->ImageFlicker1;
    const int x = 20;
    // The page shown first, then every page from the first, turned with the list's own arrows.
    const int pages = std::max(1, detail.InfoGestion(TG_Courbe).NbPage);
    for (int essai = 0; essai <= pages; ++essai) {
        if (essai == 1)
            for (int k = 0; k < 1000 && detail.InfoGestion(TG_Courbe).PageCourante > 0; ++k) {
                const QRect f = detail.InfoGestion(TG_Courbe).RectPrecedent;
                detail.Flicker_Click(f.center().x(), f.center().y());
            }
        else if (essai > 1) {
            const TInfoGestion g = detail.InfoGestion(TG_Courbe);
            if (g.PageCourante >= g.NbPage - 1) break;
            detail.Flicker_Click(g.RectSuivant.center().x(), g.RectSuivant.center().y());
        }
        const std::optional<bool> r = DeposeSurLaPage(detail, surface, x, aCible, aNomCourbe, aPosition);
        if (r) return *r;
    }
    return false;
}
