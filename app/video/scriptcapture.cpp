/*
 * Runs the "capture" lines of the test script against the advanced window. The first word after
 * the action picks the order, which drives the window's own widgets, actions and capture object,
 * so the effects are those of a user's gestures. Reports go to the output stream. Orders that wait
 * serve Qt events meanwhile, and dialogs are opened through a zero timer so that the script can go
 * on inside them.
 */
#include "app/video/scriptcapture.h"

#include "app/graph/servicesgraphe.h"
#include "app/main/fichemainbase.h"
#include "app/video/ficheavance.h"
#include "sim/horlogecapturemanuelle.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QSlider>
#include <QTabBar>
#include <QThread>
#include <QTimer>

#include <cmath>
#include <sstream>

namespace {

// Gives null when there is no main window, no work plan, or a window of another type; the caller
// then reports "capture absent".
TFicheAvance* Fenetre() {
    TFicheMainBase* m = TFicheMainBase::Instance();
    TManagerPlanDeTravail* plan = m ? m->ManagerPlanDeTravail() : nullptr;
    return plan ? dynamic_cast<TFicheAvance*>(plan->FournirFicheAvance()) : nullptr;
}

} // namespace

bool ExecuteLigneCapture(const std::string& action, const std::string& reste, std::ostream& sortie) {
    // False means only that the line belongs to another action; an unknown order still returns
    // true and does nothing.
    if (action != "capture") return false;
    TFicheAvance* a = Fenetre();
    if (!a) {
        sortie << "capture absent\n";
        return true;
    }
    TFicheCaptureVideo& f = *a->FicheCaptureVideo();
    std::istringstream in(reste);
    std::string ordre;
    in >> ordre;
    const TPlayerVideo& p = f.Player()->Player();
    if (ordre.empty()) {
        const double t = TempsVideoGraphe();
        // Separate streams keep the 12-digit precision off the caller's stream.
        std::ostringstream marqueur, periode;
        marqueur.precision(12);
        periode.precision(12);
        if (std::isnan(t))
            marqueur << "nan";
        else
            marqueur << t;
        periode << p.TimePerFrame();
        sortie << "capture " << (a->GetVisible() ? "visible" : "cachee") << " | traitement "
               << a->TypeTraitement() << " | mode " << (f.Mode() == MT_Capture ? "capture" : "lecture")
               << " | camera " << f.Capture().Connecte() << " | images " << (p.Open() ? p.FrameCount() : 0)
               << " | piste " << f.VideoTBar->isEnabled() << " | position " << f.Data().Position
               << " | deltat " << f.Data().DeltaT << " | periode " << periode.str() << " | marqueur "
               << marqueur.str() << " | fichier " << f.Data().fNomFichierLecture << " | codec "
               << f.Capture().Compression.Codec << '\n';
    } else if (ordre == "onglet") {
        std::string quoi;
        in >> quoi;
        f.bsSkinPageControl->setCurrentIndex(quoi == "lecture" ? 1 : 0);
    } else if (ordre == "position") {
        int n = 0;
        in >> n;
        f.VideoTBar->setValue(n);
    } else if (ordre == "attends") {
        std::string quoi;
        // A line without a number keeps these 10 s.
        int secondes = 10;
        in >> quoi >> secondes;
        QElapsedTimer chrono;
        chrono.start();
        TImage24 image;
        // For "image" the wait ends once a frame can be fetched; for other words, once reading
        // mode is set, its timer is idle and recording is off.
        auto atteint = [&] {
            int64_t numero = 0;
            if (quoi == "image") return f.Capture().DerniereImage(image, numero);
            return f.Mode() == MT_Lecture && !f.Timermodelecture.isActive() && !f.Capture().CaptureOn();
        };
        while (!atteint() && chrono.elapsed() < secondes * 1000LL) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(10);
        }
    } else if (ordre == "images") {
        int n = 0;
        in >> n;
        // The space after the number makes the test exact: 1 does not match an item starting with
        // "10 ".
        for (QAction* x : f.Cadences)
            if (x->text().toStdString().rfind(std::to_string(n) + " ", 0) == 0) x->trigger();
    } else if (ordre == "horloge") {
        double secondes = 1;
        in >> secondes;
        auto horloge = std::make_shared<THorlogeCaptureManuelle>();
        const auto duree = std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::duration<double>(secondes));
        TCaptureVideo& c = f.Capture();
        const bool connectee = c.Connecte();
        // The camera is released before the clock changes; setting capture mode again below
        // follows only if it was connected.
        if (connectee) f.LibereCamera();
        c.SetHorloge(horloge);
        // Each recording lasts that long on the test clock: the clock moves when it begins.
        c.OnStatus = [horloge, duree, suite = c.OnStatus](int32_t id, const std::string& texte) {
            // Status 300 moves the clock by the duration asked. The handler that was in place is
            // still called afterwards, so the window goes on receiving its statuses.
            if (id == 300) horloge->Avance(duree);
            if (suite) suite(id, texte);
        };
        if (connectee && f.Mode() == MT_Capture) f.SetMode(MT_Capture);
    } else if (ordre == "menu") {
        sortie << "capture menu";
        for (QAction* x : f.PopupMenu->actions())
            if (x->isVisible() && !x->isSeparator())
                sortie << " | " << x->text().toStdString() << ' ' << x->isEnabled();
        sortie << '\n';
    } else if (ordre == "reglages" || ordre == "action") {
        std::string quoi;
        in >> quoi;
        // Words not listed here, "flux" among them, select ConfigureFlux.
        QAction* x = quoi == "camera"        ? f.ConfigureCamera
                     : quoi == "affichage"   ? f.ConfigureAffichage
                     : quoi == "compression" ? f.ConfigureCompression
                     : quoi == "image"       ? f.CaptureImage
                                             : f.ConfigureFlux;
        // Once this line is over, so that the modal dialog runs the next lines.
        QTimer::singleShot(0, x, [x] { x->trigger(); });
    }
    return true;
}
