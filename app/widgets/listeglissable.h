#pragma once

#include <QListWidget>
#include <QMimeData>

#include <functional>
#include <memory>

class QGroupBox;

// A list whose current item is dragged out (never dropped on) with the given action, as data of the
// given type marked with this list, so that a drop target can accept only its own window's drags.
class TListeGlissable : public QListWidget {
    Q_OBJECT
public:
    TListeGlissable(const char* type, Qt::DropAction action, QWidget* parent);
    // The list in its own group box (named "bsSkinGroupBoxCourbesDispo") titled `titre`.
    static TListeGlissable* DansGroupe(const QString& titre, const char* type, Qt::DropAction action,
                                       QWidget* parent);
    QGroupBox* Groupe() const;

    // The current item's text, of this list's type and mark.
    std::unique_ptr<QMimeData> Donnees() const;
    // Data dragged from this very list.
    bool Accepte(const QMimeData* source) const;

protected:
    void startDrag(Qt::DropActions actions) override;

private:
    QByteArray Marque() const;
    const char* FType;
    Qt::DropAction FAction;
};
