#include "app/main/questionneur.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>

#include <cstdio>

namespace {

TQuestionneur::TRepondeur& Repondeur() {
    static TQuestionneur::TRepondeur r;
    return r;
}

} // namespace

void TQuestionneur::InstalleRepondeur(TRepondeur repondeur) { Repondeur() = std::move(repondeur); }

int32_t TQuestionneur::Demande(TTypeDialogue type, const std::string& texte, uint32_t choix) {
    if (Repondeur()) return Repondeur()(type, texte, choix);
    // Without a display nobody can answer: the text goes to the standard error and the answer that
    // changes nothing is taken (Cancel, else No, else OK).
    const QString plateforme = QGuiApplication::platformName();
    if (plateforme == QLatin1String("offscreen") || plateforme == QLatin1String("minimal")) {
        std::fprintf(stderr, "%s\n", texte.c_str());
        if (choix & boutons::Annuler) return reponse::Annuler;
        if (choix & boutons::Non) return reponse::Non;
        return reponse::OK;
    }
    QMessageBox boite(QApplication::activeWindow());
    boite.setWindowTitle(QApplication::applicationDisplayName());
    boite.setText(QString::fromStdString(texte));
    switch (type) {
    case TTypeDialogue::Avertissement: boite.setIcon(QMessageBox::Warning); break;
    case TTypeDialogue::Erreur: boite.setIcon(QMessageBox::Critical); break;
    case TTypeDialogue::Information: boite.setIcon(QMessageBox::Information); break;
    case TTypeDialogue::Confirmation: boite.setIcon(QMessageBox::Question); break;
    case TTypeDialogue::Personnalise: break;
    }
    struct Bouton {
        uint32_t bit;
        QMessageBox::StandardButton qt;
        int32_t reponse;
    };
    static const Bouton table[] = {{boutons::Oui, QMessageBox::Yes, reponse::Oui},
                                   {boutons::Non, QMessageBox::No, reponse::Non},
                                   {boutons::OK, QMessageBox::Ok, reponse::OK},
                                   {boutons::Annuler, QMessageBox::Cancel, reponse::Annuler}};
    QMessageBox::StandardButtons qtBoutons;
    for (const Bouton& b : table)
        if (choix & b.bit) qtBoutons |= b.qt;
    if (!qtBoutons) qtBoutons = QMessageBox::Ok;
    boite.setStandardButtons(qtBoutons);
    const int r = boite.exec();
    for (const Bouton& b : table)
        if (r == b.qt) return b.reponse;
    return reponse::Annuler;
}
