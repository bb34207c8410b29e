/*
 * Filters the keys of a numeric edit and lays out two labelled time edits on a page. A typed
 * character goes from keyPressEvent through FiltreTouche, which accepts, converts or drops it, and
 * an accepted one reaches QLineEdit in a rebuilt event.
 */
#include "app/instruments/editinstrument.h"

#include "app/graph/tempsedit.h"
#include "core/base/langue/i18n.h"
#include "shared/runtime.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>

TEditNombreInstrument::TEditNombreInstrument(bool decimales, QWidget* parent)
    : QLineEdit(parent), FDecimales(decimales) {}

bool TEditNombreInstrument::FiltreTouche(QChar& c) const {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return true;
    if (FDecimales && (u == '.' || u == ',')) {
        c = QChar(PiroxSeparateurDecimal());
        return true;
    }
    return false;
}

void TEditNombreInstrument::keyPressEvent(QKeyEvent* e) {
    // Enter ends here without the base handler, so the accepted event does not travel on to a
    // dialog's default button.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (OnEntree) OnEntree();
        return;
    }
    const QString t = e->text();
    if (t.size() != 1 || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) || !t[0].isPrint()) {
        // Backspace, moves and shortcuts.
        QLineEdit::keyPressEvent(e);
        return;
    }
    QChar c = t[0];
    if (!FiltreTouche(c)) return;
    // QLineEdit inserts the text of the event it gets, so a converted separator needs a new event:
    // "," typed while the separator is "." is inserted as ".".
    QKeyEvent filtre(e->type(), e->key(), e->modifiers(), QString(c));
    QLineEdit::keyPressEvent(&filtre);
}

QGridLayout* PageCinetique(QWidget* parent, QWidget*& page, TbsSkinTempsEdit*& total, TbsSkinTempsEdit*& intervalle) {
    page = new QWidget(parent);
    page->setObjectName("TS_Cinetique");
    auto* grille = new QGridLayout(page);
    auto ajoute = [&](int ligne, const std::string& texte, const char* nom) {
        grille->addWidget(new QLabel(QString::fromStdString(texte), page), ligne, 0);
        auto* edit = new TbsSkinTempsEdit(page);
        edit->setObjectName(nom);
        edit->SetNomDuChampPourErreur(texte);
        grille->addWidget(edit, ligne, 1);
        return edit;
    };
    total = ajoute(0, i18n::_("Temps total"), "EditDureeTotal");
    intervalle = ajoute(1, i18n::_("Intervalle"), "EditDureeIntervalle");
    return grille;
}
