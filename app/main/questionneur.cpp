/*
 * Puts questions to the user through Qt dialogs, or to installed functions that answer in their
 * place. Both question methods try the answerer first, then check for a platform without a
 * display, and open a modal dialog last. For button questions, CreeBoite stores the answer code on
 * each button it adds and Reponse reads it back after the click. The answerers live in two
 * process-wide slots.
 */
#include "app/main/questionneur.h"

#include "core/base/langue/i18n.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QVariant>

#include <cstdio>

namespace {

// A static local is built on first use, so an answerer can be installed at any point of start-up.
// The reference lets InstalleRepondeur assign to it.
TQuestionneur::TRepondeur& Repondeur() {
    static TQuestionneur::TRepondeur r;
    return r;
}

TQuestionneur::TRepondeurTexte& RepondeurTexte() {
    static TQuestionneur::TRepondeurTexte r;
    return r;
}

// Under these two Qt platforms a modal dialog would wait for ever, since nobody can see or close
// it.
bool SansAffichage() {
    const QString plateforme = QGuiApplication::platformName();
    return plateforme == QLatin1String("offscreen") || plateforme == QLatin1String("minimal");
}

} // namespace

void TQuestionneur::InstalleRepondeur(TRepondeur repondeur) {
    // Tested before the move below, which leaves the parameter unspecified. Installing a real
    // answerer keeps the current text answerer.
    if (!repondeur) RepondeurTexte() = {};
    Repondeur() = std::move(repondeur);
}
void TQuestionneur::InstalleRepondeurTexte(TRepondeurTexte repondeur) { RepondeurTexte() = std::move(repondeur); }

bool TQuestionneur::DemandeTexte(const std::string& titre, const std::string& invite, std::string& valeur,
                                 bool motDePasse) {
    if (RepondeurTexte()) return RepondeurTexte()(titre, invite, valeur);
    if (SansAffichage()) {
        std::fprintf(stderr, "%s\n", titre.c_str());
        // The caller's text is left as it was, as after a cancel.
        return false;
    }
    bool ok = false;
    const QString t = QInputDialog::getText(QApplication::activeWindow(), QString::fromStdString(titre),
                                            QString::fromStdString(invite),
                                            motDePasse ? QLineEdit::Password : QLineEdit::Normal,
                                            QString::fromStdString(valeur), &ok);
    // On cancel getText returns an empty string, so the caller's value is replaced only after OK.
    if (ok) valeur = t.toStdString();
    return ok;
}

int32_t TQuestionneur::Demande(TTypeDialogue type, const std::string& texte, uint32_t choix) {
    if (Repondeur()) return Repondeur()(type, texte, choix);
    // Without a display nobody can answer: the text goes to the standard error and the answer that
    // changes nothing is taken (Cancel, else No, else OK).
    if (SansAffichage()) {
        std::fprintf(stderr, "%s\n", texte.c_str());
        // Yes, No and Cancel together give Cancel (2); Yes and No give No (7). A set with neither
        // gives OK (1), even if OK was not offered.
        if (choix & boutons::Annuler) return reponse::Annuler;
        if (choix & boutons::Non) return reponse::Non;
        return reponse::OK;
    }
    std::unique_ptr<QMessageBox> boite = CreeBoite(type, texte, choix);
    boite->exec();
    return Reponse(*boite, boite->clickedButton());
}

namespace {
// Links a bit of the request, the Qt button that shows it and the code returned to the caller.
struct TBouton {
    uint32_t bit;
    QMessageBox::StandardButton qt;
    int32_t reponse;
};
// The twelve buttons of the bit set, in its order; "All" has no standard button of its own.
const TBouton kBoutons[] = {
    {boutons::Oui, QMessageBox::Yes, reponse::Oui},
    {boutons::Non, QMessageBox::No, reponse::Non},
    {boutons::OK, QMessageBox::Ok, reponse::OK},
    {boutons::Annuler, QMessageBox::Cancel, reponse::Annuler},
    {boutons::Abandonner, QMessageBox::Abort, reponse::Abandonner},
    {boutons::Reessayer, QMessageBox::Retry, reponse::Reessayer},
    {boutons::Ignorer, QMessageBox::Ignore, reponse::Ignorer},
    {boutons::Tous, QMessageBox::NoButton, reponse::Tous},
    {boutons::NonATous, QMessageBox::NoToAll, reponse::NonATous},
    {boutons::OuiATous, QMessageBox::YesToAll, reponse::OuiATous},
    {boutons::Aide, QMessageBox::Help, reponse::Aide},
    {boutons::Fermer, QMessageBox::Close, reponse::Fermer},
};
// The key shared by CreeBoite, which writes the property, and Reponse, which reads it.
constexpr const char* kProprieteReponse = "reponsePirox";
} // namespace

std::unique_ptr<QMessageBox> TQuestionneur::CreeBoite(TTypeDialogue type, const std::string& texte, uint32_t choix) {
    auto boite = std::make_unique<QMessageBox>(QApplication::activeWindow());
    boite->setWindowTitle(QApplication::applicationDisplayName());
    boite->setText(QString::fromStdString(texte));
    switch (type) {
    case TTypeDialogue::Avertissement: boite->setIcon(QMessageBox::Warning); break;
    case TTypeDialogue::Erreur: boite->setIcon(QMessageBox::Critical); break;
    case TTypeDialogue::Information: boite->setIcon(QMessageBox::Information); break;
    case TTypeDialogue::Confirmation: boite->setIcon(QMessageBox::Question); break;
    case TTypeDialogue::Personnalise: break;
    }
    // The mask keeps the twelve known bits. A request of 0, or with higher bits alone, would give
    // a box without buttons, so OK is added.
    if (!(choix & ((1u << 12) - 1))) choix = boutons::OK;
    for (const TBouton& b : kBoutons) {
        if (!(choix & b.bit)) continue;
        // NoButton in the table marks the entry that needs its own translated caption.
        QAbstractButton* bouton = b.qt != QMessageBox::NoButton
                                      ? boite->addButton(b.qt)
                                      : boite->addButton(QString::fromStdString(i18n::_("Tous")), QMessageBox::YesRole);
        bouton->setProperty(kProprieteReponse, b.reponse);
    }
    return boite;
}

int32_t TQuestionneur::Reponse(const QMessageBox&, const QAbstractButton* bouton) {
    // No clicked button, or one without the property, counts as Cancel.
    if (!bouton) return reponse::Annuler;
    const QVariant r = bouton->property(kProprieteReponse);
    return r.isValid() ? r.toInt() : reponse::Annuler;
}
