#include "app/video/playervideowin.h"

#include "core/base/langue/i18n.h"
#include "shared/runtime.h"

#include <QApplication>
#include <QEventLoop>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

// A video is opened on a thread of its own while the window thread waits in an event loop: after a
// moment a progress window, whose "Annuler" and Escape (there or on any window) stop the opening.
void AttenteOuvertureFenetre(const std::string& nom, const std::function<void()>& travail,
                             std::atomic<bool>& annule) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!qobject_cast<QApplication*>(app) || QThread::currentThread() != app->thread()) {
        travail();
        return;
    }
    std::atomic<bool> fini{false};
    std::thread fil([&] {
        travail();
        fini = true;
    });
    QProgressDialog progression(QString::fromStdString(i18n::_("Ouverture de la vidéo") + " " + nom + "\n" +
                                                       i18n::_("(Échap pour annuler)")),
                                QString::fromStdString(i18n::_("Annuler")), 0, 0,
                                QApplication::activeWindow());
    progression.setObjectName("OuvertureVideo");
    progression.setWindowTitle(QString::fromStdString(i18n::_("Ouverture de la vidéo")));
    progression.setWindowModality(Qt::ApplicationModal);
    progression.setMinimumDuration(0);
    progression.setAutoClose(false);
    progression.setAutoReset(false);
    progression.reset();
    QObject::connect(&progression, &QProgressDialog::canceled, [&] { annule = true; });
    QObject::connect(&progression, &QDialog::rejected, [&] { annule = true; });
    QEventLoop boucle;
    QTimer tic;
    const auto debut = std::chrono::steady_clock::now();
    QObject::connect(&tic, &QTimer::timeout, [&] {
        if (fini) {
            boucle.quit();
            return;
        }
        if (PiroxEscapeEnfonce()) annule = true;
        // Shown only when the opening lasts.
        if (!progression.isVisible() &&
            std::chrono::steady_clock::now() - debut > std::chrono::milliseconds(200))
            progression.show();
    });
    tic.start(10);
    boucle.exec();
    fil.join();
    progression.hide();
}

const bool kAttenteInstallee = [] {
    TPlayerVideo::DefinirAttenteOuverture(&AttenteOuvertureFenetre);
    return true;
}();

} // namespace

TPlayerVideo_Win::TPlayerVideo_Win(QWidget* parent) : QWidget(parent) {
    (void)kAttenteInstallee;
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    fPlayer.OnRepaint = [this] { update(); };
    connect(&fTimerLecture, &QTimer::timeout, this, [this] {
        if (fPlayer.PlayState() != TPlayerSate::PLAYED || !fPlayer.NextFrame()) {
            fTimerLecture.stop();
            if (fPlayer.PlayState() == TPlayerSate::PLAYED) fPlayer.Pause();
        }
    });
}

void TPlayerVideo_Win::Play() {
    if (!fPlayer.Open() || fPlayer.ModeJPEG()) return;
    fPlayer.Play();
    const double t = fPlayer.TimePerFrame();
    fTimerLecture.start(t > 0 ? std::clamp(static_cast<int>(std::lround(t * 1000)), 1, 1000) : 40);
}

void TPlayerVideo_Win::Pause() {
    fTimerLecture.stop();
    fPlayer.Pause();
}

void TPlayerVideo_Win::Stop() {
    fTimerLecture.stop();
    fPlayer.Stop();
    update();
}

void TPlayerVideo_Win::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (!fPlayer.Open()) return;
    const TImage24& f = fPlayer.Frame();
    if (!f.Vide()) {
        const QImage image(f.Pixels.data(), f.Largeur, f.Hauteur, f.Pas, QImage::Format_BGR888);
        const TRectImage r = fPlayer.RectImage();
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect(r.Gauche, r.Haut, r.Largeur, r.Hauteur), image);
    }
    if (OnPaint) OnPaint(p);
}

void TPlayerVideo_Win::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    fPlayer.TailleControle(width(), height());
}

void TPlayerVideo_Win::mousePressEvent(QMouseEvent* e) {
    if (OnMouseDown) OnMouseDown(e);
}

void TPlayerVideo_Win::mouseMoveEvent(QMouseEvent* e) {
    if (OnMouseMove) OnMouseMove(e);
}
