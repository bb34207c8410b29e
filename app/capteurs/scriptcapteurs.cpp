#include "app/capteurs/scriptcapteurs.h"

#include "app/capteurs/fichedetectioncapteur.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QListWidget>

#include <sstream>

bool ExecuteLigneCapteurs(const std::string& action, const std::string& reste, std::ostream& sortie) {
    if (action != "detection") return false;
    if (reste.rfind("attends", 0) == 0) {
        int secondes = 30;
        std::istringstream(reste.substr(7)) >> secondes;
        auto liste = [] {
            TFicheDetectionCapteur* f = FicheDetectionCapteurExistante();
            return f && f->ListBoxCapteurTavomirel->count() > 0;
        };
        QElapsedTimer chrono;
        chrono.start();
        while (!liste() && chrono.elapsed() < secondes * 1000LL) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(10);
        }
        return true;
    }
    TFicheDetectionCapteur* f = FicheDetectionCapteurExistante();
    if (!f) {
        sortie << "detection absente\n";
        return true;
    }
    QListWidget* l = f->ListBoxCapteurTavomirel;
    sortie << "detection " << l->count() << '\n';
    for (int i = 0; i < l->count(); ++i)
        sortie << "detection ligne " << l->item(i)->data(Qt::UserRole).toInt() << ' ' << l->item(i)->text().toStdString()
               << '\n';
    for (QAction* a : f->EntreesEtalonnage())
        sortie << "etalonnage " << a->text().toStdString() << " | " << a->toolTip().toStdString() << '\n';
    return true;
}
