/*
 * Asks for a file name, either from the installed answerer, which takes precedence and opens no
 * window, or from the program's own dialog run modally.
 */
#include "app/main/dialoguefichier.h"

#include "app/main/fichemainbase.h"

#include <QFileDialog>

namespace {
TDialogueFichier::TRepondeur& Repondeur() {
    static TDialogueFichier::TRepondeur r;
    return r;
}
} // namespace

std::string TDialogueFichier::Demande(QWidget* parent, const TDemandeFichier& demande) {
    if (Repondeur()) return Repondeur()(demande);
    std::unique_ptr<QFileDialog> d = TDialoguesFichier::Cree(parent, demande.Ouvrir, demande.Dossier, demande.Filtre);
    d->setWindowTitle(QString::fromStdString(demande.Titre));
    if (!demande.Ouvrir) {
        // A name typed without extension gets the filter's.
        const QStringList morceaux = QString::fromStdString(demande.Filtre).split('|');
        const qsizetype point = morceaux.size() > 1 ? morceaux[1].indexOf('.') : -1;
        // Only the first pattern counts: "Texte|*.txt;*.log" gives "*.txt;*.log", and the text
        // between its first dot and the semicolon, "txt", becomes the suffix. A filter without
        // patterns or without a dot sets none.
        if (point >= 0) d->setDefaultSuffix(morceaux[1].mid(point + 1).section(';', 0, 0));
    }
    if (d->exec() != QDialog::Accepted || d->selectedFiles().isEmpty()) return {};
    return d->selectedFiles().first().toStdString();
}

void TDialogueFichier::InstalleRepondeur(TRepondeur repondeur) { Repondeur() = std::move(repondeur); }

TDialogueFichier::TRepondeur TDialogueFichier::RepondeurInstalle() { return Repondeur(); }
