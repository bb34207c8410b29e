/*
 * Links the channel's received text to the main window; with the window as context, Qt drops the
 * connection when it is destroyed, before the captured reference dangles.
 */
#include "app/main/receptiondocuments.h"

#include "app/main/canalinstanceqt.h"

#include <QMainWindow>
#include <QStatusBar>

void RelieReceptionDocuments(TCanalInstanceQt& canal, QMainWindow& fenetre) {
    QObject::connect(&canal, &TCanalInstanceQt::texteRecu, &fenetre, [&fenetre](const QString& texte) {
        if (fenetre.isMinimized()) fenetre.showNormal();
        fenetre.raise();
        fenetre.activateWindow();
        fenetre.setProperty(ProprieteDocumentRecu, texte);
        fenetre.statusBar()->showMessage(texte);
    });
}
