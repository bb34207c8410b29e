/*
 * Turns the frames read from an instance channel into Qt signals: a socket notifier and a 5 ms
 * single-shot timer both lead to Traite, which sends text and data out separately.
 */
#include "app/main/canalinstanceqt.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cstring>

TCanalInstanceQt::TCanalInstanceQt(TCanalInstance& canal, QObject* parent)
    : QObject(parent), canal_(canal),
      notificateur_(new QSocketNotifier(canal.Descripteur(), QSocketNotifier::Read, this)), relance_(new QTimer(this)) {
    connect(notificateur_, &QSocketNotifier::activated, this, &TCanalInstanceQt::Traite);
    relance_->setSingleShot(true);
    relance_->setInterval(5);
    connect(relance_, &QTimer::timeout, this, &TCanalInstanceQt::Traite);
}

void TCanalInstanceQt::Traite() {
    canal_.TraiterConnexions([this](int32_t type, const std::string& donnees) -> int32_t {
        if (type == TCanalInstance::TypeTexte) {
            const size_t fin = std::min(donnees.size(), std::strlen(donnees.c_str()));
            emit texteRecu(QString::fromUtf8(donnees.data(), static_cast<qsizetype>(fin)));
        } else {
            emit donneesRecues(type, QByteArray(donnees.data(), static_cast<qsizetype>(donnees.size())));
        }
        return 0;
    });
    // Senders still pending after this turn get another one; a timer already running is not
    // restarted, so its delay is never pushed back.
    if (canal_.EnAttente() > 0 && !relance_->isActive()) relance_->start();
}
