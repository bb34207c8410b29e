/*
 * Offers a list's current item for dragging, with a mark that tells which list it came from.
 * startDrag sends what Donnees builds, and a drop target can pass the received data to Accepte,
 * which compares the mark with this list's own.
 */
#include "listeglissable.h"

#include <QDrag>
#include <QGroupBox>
#include <QVBoxLayout>

// Only the pointer `type` is kept, so its text must outlive the list, as a string literal does.
TListeGlissable::TListeGlissable(const char* type, Qt::DropAction action, QWidget* parent)
    : QListWidget(parent), FType(type), FAction(action) {
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
}

TListeGlissable* TListeGlissable::DansGroupe(const QString& titre, const char* type, Qt::DropAction action,
                                             QWidget* parent) {
    auto* groupe = new QGroupBox(titre, parent);
    groupe->setObjectName("bsSkinGroupBoxCourbesDispo");
    auto* rang = new QVBoxLayout(groupe);
    auto* liste = new TListeGlissable(type, action, groupe);
    liste->setObjectName("ListBoxCourbeDispo");
    rang->addWidget(liste);
    return liste;
}

QGroupBox* TListeGlissable::Groupe() const {
    return qobject_cast<QGroupBox*>(parentWidget());
}

QByteArray TListeGlissable::Marque() const {
    // The object's address distinguishes lists alive at the same time, within this process only.
    return QByteArray::number(reinterpret_cast<quintptr>(this));
}

std::unique_ptr<QMimeData> TListeGlissable::Donnees() const {
    auto m = std::make_unique<QMimeData>();
    m->setData(FType, Marque());
    if (currentItem()) m->setText(currentItem()->text());
    return m;
}

bool TListeGlissable::Accepte(const QMimeData* source) const {
    return source && source->hasFormat(FType) && source->data(FType) == Marque();
}

void TListeGlissable::startDrag(Qt::DropActions) {
    if (!currentItem()) return;
    auto* drag = new QDrag(this);
    // QDrag takes ownership of the data, hence the release().
    drag->setMimeData(Donnees().release());
    drag->exec(FAction);
}
