/*
 * Hands a file to the desktop through an xdg-open child process or, without one, through
 * QDesktopServices, and counts the children still running. The finished and errorOccurred signals
 * share one closing step that lowers the count, releases the QProcess and reports a failure.
 */
#include "app/main/ouvreuraide.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

int gEnCours = 0;

} // namespace

bool OuvreFichierBureau(const std::string& fichier, std::function<void()> echec) {
    const QString chemin = QString::fromStdString(fichier);
    const QString ouvreur = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (ouvreur.isEmpty()) return QDesktopServices::openUrl(QUrl::fromLocalFile(chemin));
    auto* p = new QProcess(QCoreApplication::instance());
    p->setProgram(ouvreur);
    p->setArguments({chemin});
    // The browser it starts may outlive it and write much: nothing is kept.
    p->setStandardInputFile(QProcess::nullDevice());
    p->setStandardOutputFile(QProcess::nullDevice());
    p->setStandardErrorFile(QProcess::nullDevice());
    ++gEnCours;
    auto fin = [p, echec](bool reussi) {
        --gEnCours;
        p->deleteLater();
        if (!reussi && echec) echec();
    };
    QObject::connect(p, &QProcess::finished, p, [fin](int code, QProcess::ExitStatus etat) {
        fin(etat == QProcess::NormalExit && code == 0);
    });
    // Qt emits no finished() after FailedToStart, so it is closed here. A crash emits both
    // signals; handling it here too would lower the count twice.
    QObject::connect(p, &QProcess::errorOccurred, p, [fin](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) fin(false);
    });
    p->start();
    return true;
}

int OuvreursEnCours() { return gEnCours; }
