#include "app/processing/depotcourbe.h"

#include "app/graph/imageflicker.h"
#include "app/main/framelistecourbes.h"
#include "app/main/listedetailcourbe.h"
#include "shared/courbes.h"
#include "shared/safecall.h"

#include <QApplication>
#include <QDropEvent>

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
    return false;
}
