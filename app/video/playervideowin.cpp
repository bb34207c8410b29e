/*
 * Shows the player's current frame in a widget and drives playback from a Qt timer. Each tick asks
 * the player for the next frame, OnRepaint schedules a repaint, and paintEvent draws the frame in
 * the rectangle the player gives for the size sent by resizeEvent. Mouse events and overlays go to
 * the owner through callbacks.
 */
#include "app/video/playervideowin.h"

#include "app/main/travailfond.h"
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
    TravailEnFond(i18n::_("Ouverture de la vidéo"), i18n::_("Ouverture de la vidéo") + " " + nom, "OuvertureVideo",
                  annule, {}, travail);
}

// The lambda runs at static initialisation, so the wait handler is installed without a call from
// elsewhere.
const bool kAttenteInstallee = [] {
    TPlayerVideo::DefinirAttenteOuverture(&AttenteOuvertureFenetre);
    return true;
}();

} // namespace

TPlayerVideo_Win::TPlayerVideo_Win(QWidget* parent) : QWidget(parent) {
    (void)kAttenteInstallee;
    setMouseTracking(true);
    // Qt no longer clears the background, so paintEvent must fill the whole rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    fPlayer.OnRepaint = [this] { update(); };
    connect(&fTimerLecture, &QTimer::timeout, this, [this] {
        // Pause is called only if the player still says it is playing, so a state set elsewhere is
        // kept.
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
    // Seconds per frame become whole milliseconds: 0.04 gives 40, and 1/30 gives 33. A zero or
    // negative period falls back to 40.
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
        // The image wraps the frame's pixels without copying them, so it must not outlive the
        // frame.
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
