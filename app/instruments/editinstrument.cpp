#include "app/instruments/editinstrument.h"

#include "shared/runtime.h"

#include <QKeyEvent>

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
    QKeyEvent filtre(e->type(), e->key(), e->modifiers(), QString(c));
    QLineEdit::keyPressEvent(&filtre);
}
