/*
 * Runs the "video" lines of the test script against the video study window. Each order acts
 * through the window's player, buttons or synthetic events, then may write a report line. Long
 * openings are queued on a zero timer and leave their outcome in gOuverture, which a later line
 * reads. Orders that must wait do not block: they ask the script to replay the same line and count
 * the tries in gEssaisEchap.
 */
#include "app/video/scriptvideo.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <sstream>

#include "app/main/dialoguefichier.h"
#include "app/main/scriptpanneau.h"
#include "app/video/ficheavi.h"
#include "core/base/erreurs/erreurs.h"
#include "shared/safecall.h"

namespace {

// How the last "video ouvre-attente" ended: "ok", "annulee" (Escape) or "refusee <message>".
std::string gOuverture;
// Tries of the line "video echap" waiting for the progress window.
int gEssaisEchap = 0;

// Takes the first study window among the top-level ones, or null when none is open.
TFicheAVI* Fenetre() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TFicheAVI*>(w)) return f;
    return nullptr;
}

// Copies one axis of a curve into a vector. A null curve, a failed getter or a missing axis gives
// an empty vector, so the report simply has no points.
std::vector<double> Valeurs(const ComPtr<ICourbe2D>& c, bool x) {
    std::vector<double> r;
    ComPtr<ICourbe1D> v;
    if (!c || (x ? c->Get_X(v.Put()) : c->Get_Y(v.Put())) != S_OK || !v) return r;
    int32_t n = 0;
    v->Get_NbData(&n);
    for (int32_t i = 0; i < n; ++i) {
        // Starting from 0 means a read that writes nothing still adds an entry, which keeps the X
        // and Y indices aligned.
        double d = 0;
        v->Get_Valeur(i, &d);
        r.push_back(d);
    }
    return r;
}

} // namespace

bool ExecuteLigneVideo(const std::string& action, const std::string& reste, std::ostream& sortie) {
    if (action != "video") return false;
    TFicheAVI* f = Fenetre();
    if (!f) {
        sortie << "video absent\n";
        return true;
    }
    std::istringstream in(reste);
    std::string ordre;
    in >> ordre;
    TPlayerVideo& p = f->PlayerVideo_Win->Player();
    TEtudeAVI& e = f->EtudeAVI();
    if (ordre == "ouvre") {
        std::string nom;
        std::getline(in >> std::ws, nom);
        // A refusal is reported as the window reports it.
        f->Action([&] { f->LireUnFichierVideo(nom); });
        // Pausing first stops the widget's timer, so no tick can move on from frame 0.
        f->PlayerVideo_Win->Pause();
        p.SetPosition(0);
    } else if (ordre == "ouvre-attente") {
        // Once this line is over, so that the progress window of a long opening runs the next lines.
        std::string nom;
        std::getline(in >> std::ws, nom);
        // Cleared before the opening is queued, because "video ouverture" takes an empty text as
        // "not ended yet".
        gOuverture.clear();
        // The guarded pointer becomes null if the window is destroyed before the queued call runs.
        QPointer<TFicheAVI> fenetre(f);
        QTimer::singleShot(0, f, [fenetre, nom] {
            if (!fenetre) return;
            try {
                fenetre->LireUnFichierVideo(nom);
                gOuverture = "ok";
            } catch (const EOleSysError& e) {
                // CODE_ARRET is the one error code reported as a cancellation; the others are
                // refusals with their message.
                gOuverture = e.ErrorCode == CODE_ARRET ? "annulee" : "refusee " + std::string(e.what());
            } catch (const std::exception& e) {
                gOuverture = "refusee " + std::string(e.what());
            }
        });
    } else if (ordre == "echap") {
        // Escape on the progress window once it shows (within 5 s), else on the study window.
        QWidget* cible = QApplication::activeModalWidget();
        // Replaying every 20 ms for up to 250 tries gives the 5 s. Returning at once leaves the
        // event loop free to show the progress window.
        if (!cible && ++gEssaisEchap < 250) {
            TScriptPanneau::Rejoue(20);
            return true;
        }
        // The counter is shared with "video ouverture", so each order resets it when its wait
        // ends.
        gEssaisEchap = 0;
        if (!cible) cible = f;
        sortie << "video echap " << cible->objectName().toStdString() << '\n';
        QKeyEvent appui(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(cible, &appui);
        QKeyEvent relache(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(cible, &relache);
    } else if (ordre == "ouverture") {
        // Waits for the opening's end (60 s at most).
        if (gOuverture.empty() && ++gEssaisEchap < 3000) {
            TScriptPanneau::Rejoue(20);
            return true;
        }
        gEssaisEchap = 0;
        sortie << "video ouverture " << (gOuverture.empty() ? "-" : gOuverture) << '\n';
    } else if (ordre == "image") {
        int64_t n = 0;
        in >> n;
        p.SetPosition(n);
    } else if (ordre == "clic") {
        double x = 0, y = 0;
        in >> x >> y;
        double cx = 0, cy = 0;
        // The point is given in video pixels and converted to widget coordinates, so the event
        // takes the path of a real click through mousePressEvent and OnMouseDown.
        p.XYVideoTOXYPlayer(x, y, cx, cy);
        QMouseEvent ev(QEvent::MouseButtonPress, QPointF(cx, cy), f->PlayerVideo_Win->mapToGlobal(QPointF(cx, cy)),
                       Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        // sendEvent returns after the event is handled, so the next script line sees the click's
        // effect.
        QApplication::sendEvent(f->PlayerVideo_Win, &ev);
    } else if (ordre == "detection") {
        f->bsSkinButtonDetection->click();
    } else if (ordre == "fichiers") {
        // The "Fichiers" button; its dialog, answered by nothing, gives the request it was made.
        std::string demande = "-";
        const TDialogueFichier::TRepondeur avant = TDialogueFichier::RepondeurInstalle();
        // The responder writes to a local variable by reference, so the previous one must be put
        // back before this function ends.
        TDialogueFichier::InstalleRepondeur([&demande](const TDemandeFichier& d) {
            demande = d.Titre + " | " + d.Filtre;
            return std::string();
        });
        f->bsSkinButton1->click();
        TDialogueFichier::InstalleRepondeur(avant);
        sortie << "video fichiers " << demande << '\n';
    } else if (ordre == "etiquette") {
        f->AfficherNumeroImage();
        sortie << "video etiquette " << f->LabelImageEnCours->text().toStdString() << " | "
               << f->windowTitle().toStdString() << " | lecture " << f->Button2->isEnabled() << '\n';
    } else if (ordre == "rapport") {
        sortie << "video " << p.FileName() << " image " << p.Position() << '/' << p.StopFrame() << " origine "
               << e.OrigineOK << " echelle " << e.EchelleOK() << " mode " << e.StatusSaisie() << " illisible "
               << (p.Open() && p.ImageIllisible()) << '\n';
        // Times come from the X curve's abscissas; the loop stops at the shortest of the three
        // vectors.
        const auto t = Valeurs(e.FournirCourbeX(), true), x = Valeurs(e.FournirCourbeX(), false),
                   y = Valeurs(e.FournirCourbeY(), false);
        sortie.precision(9);
        for (size_t i = 0; i < x.size() && i < y.size() && i < t.size(); ++i)
            sortie << "mouvement " << i << ' ' << t[i] << ' ' << x[i] << ' ' << y[i] << '\n';
    }
    return true;
}
