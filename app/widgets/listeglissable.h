#pragma once

#include <QListWidget>
#include <QMimeData>

#include <functional>
#include <memory>

// A list whose current item is dragged out (never dropped on): the window that owns it gives the
// dragged data and the drag's action.
class TListeGlissable : public QListWidget {
    Q_OBJECT
public:
    using TFabriqueDonnees = std::function<std::unique_ptr<QMimeData>()>;
    TListeGlissable(TFabriqueDonnees fabrique, Qt::DropAction action, QWidget* parent);

protected:
    void startDrag(Qt::DropActions actions) override;

private:
    TFabriqueDonnees FFabrique;
    Qt::DropAction FAction;
};
