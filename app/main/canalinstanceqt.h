// The first instance's channel served by the Qt event loop: each frame a sender writes becomes a
// signal on the user-interface thread. Each turn reads without waiting within a small budget.
#pragma once

#include "core/program/canalinstance.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;
class QTimer;

class TCanalInstanceQt : public QObject {
    Q_OBJECT
public:
    // The channel stays owned by its creator and must outlive this object.
    explicit TCanalInstanceQt(TCanalInstance& canal, QObject* parent = nullptr);

signals:
    // A text (a document name handed over by a second start), up to its first zero byte.
    void texteRecu(const QString& texte);
    // A block of data of kind 0 or more.
    void donneesRecues(int type, const QByteArray& donnees);

private:
    void Traite();

    TCanalInstance& canal_;
    QSocketNotifier* notificateur_;
    // Turns again soon while connections have not sent their whole frame.
    QTimer* relance_;
};
