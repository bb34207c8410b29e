#include "app/video/scriptvideo.h"

#include <QApplication>
#include <QMouseEvent>

#include <sstream>

#include "app/video/ficheavi.h"
#include "shared/safecall.h"

namespace {

TFicheAVI* Fenetre() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TFicheAVI*>(w)) return f;
    return nullptr;
}

std::vector<double> Valeurs(const ComPtr<ICourbe2D>& c, bool x) {
    std::vector<double> r;
    ComPtr<ICourbe1D> v;
    if (!c || (x ? c->Get_X(v.Put()) : c->Get_Y(v.Put())) != S_OK || !v) return r;
    int32_t n = 0;
    v->Get_NbData(&n);
    for (int32_t i = 0; i < n; ++i) {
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
        f->LireUnFichierVideo(nom);
        f->PlayerVideo_Win->Pause();
        p.SetPosition(0);
    } else if (ordre == "image") {
        int64_t n = 0;
        in >> n;
        p.SetPosition(n);
    } else if (ordre == "clic") {
        double x = 0, y = 0;
        in >> x >> y;
        double cx = 0, cy = 0;
        p.XYVideoTOXYPlayer(x, y, cx, cy);
        QMouseEvent ev(QEvent::MouseButtonPress, QPointF(cx, cy), f->PlayerVideo_Win->mapToGlobal(QPointF(cx, cy)),
                       Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f->PlayerVideo_Win, &ev);
    } else if (ordre == "detection") {
        f->bsSkinButtonDetection->click();
    } else if (ordre == "rapport") {
        sortie << "video " << p.FileName() << " image " << p.Position() << '/' << p.StopFrame() << " origine "
               << e.OrigineOK << " echelle " << e.EchelleOK() << " mode " << e.StatusSaisie() << '\n';
        const auto t = Valeurs(e.FournirCourbeX(), true), x = Valeurs(e.FournirCourbeX(), false),
                   y = Valeurs(e.FournirCourbeY(), false);
        sortie.precision(9);
        for (size_t i = 0; i < x.size() && i < y.size() && i < t.size(); ++i)
            sortie << "mouvement " << i << ' ' << t[i] << ' ' << x[i] << ' ' << y[i] << '\n';
    }
    return true;
}
