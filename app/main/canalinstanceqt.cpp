#include "app/main/canalinstanceqt.h"

#include <QSocketNotifier>

#include <cstring>

TCanalInstanceQt::TCanalInstanceQt(TCanalInstance& canal, QObject* parent)
    : QObject(parent), canal_(canal),
      notificateur_(new QSocketNotifier(canal.Descripteur(), QSocketNotifier::Read, this)) {
    connect(notificateur_, &QSocketNotifier::activated, this, &TCanalInstanceQt::Traite);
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
}
