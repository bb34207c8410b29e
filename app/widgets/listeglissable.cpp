#include "listeglissable.h"

#include <QDrag>

TListeGlissable::TListeGlissable(TFabriqueDonnees fabrique, Qt::DropAction action, QWidget* parent)
    : QListWidget(parent), FFabrique(std::move(fabrique)), FAction(action) {
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
}

void TListeGlissable::startDrag(Qt::DropActions) {
    if (!currentItem()) return;
    auto* drag = new QDrag(this);
    drag->setMimeData(FFabrique().release());
    drag->exec(FAction);
}
