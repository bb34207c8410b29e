/*
 * Replays a drag and drop in the import window without a mouse: it checks the request, selects the
 * column, then sends the chosen slot the enter and drop events a real drag would bring.
 */
#include "app/main/scriptimportexport.h"

#include "app/main/ficheimport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>

#include <sstream>

bool ExecuteLigneImportExport(const std::string& action, const std::string& reste, std::ostream& sortie) {
    if (action != "import") return false;
    std::istringstream in(reste);
    int k = 0, ligne = -1;
    std::string genre;
    in >> k >> genre >> ligne;
    auto* fiche = qobject_cast<TFicheImport*>(QApplication::activeModalWidget());
    // A missing row leaves ligne at -1 and is refused here. Frames count from 1, rows from 0.
    if (!fiche || k < 1 || static_cast<size_t>(k) > fiche->FFrameList.size() || ligne < 0 ||
        ligne >= fiche->ListBoxCourbeDispo->count()) {
        sortie << "import : absent\n";
        return true;
    }
    TFrameImport* frame = fiche->FFrameList[static_cast<size_t>(k - 1)];
    TCaseColonne* cible = genre == "abscisse" ? frame->bsSkinStdLabelAbscisseG : frame->bsSkinStdLabelOrdonneesG;
    // The drag start takes no row argument, so the row is made current before it.
    fiche->ListBoxCourbeDispo->setCurrentRow(ligne);
    // The events hold only a bare pointer to this data, so it must live until both are delivered;
    // sendEvent returns after delivery.
    std::unique_ptr<QMimeData> donnees = fiche->ListBoxCourbeDispoStartDrag();
    const QPointF centre(cible->width() / 2.0, cible->height() / 2.0);
    QDragEnterEvent entree(centre.toPoint(), Qt::CopyAction, donnees.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(cible, &entree);
    QDropEvent depot(centre, Qt::CopyAction, donnees.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(cible, &depot);
    sortie << "import " << k << ' ' << genre << ' ' << cible->text().toStdString() << '\n';
    return true;
}
