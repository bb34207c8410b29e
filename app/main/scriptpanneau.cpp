#include "app/main/scriptpanneau.h"

#include "app/acquisition/frameacquisition.h"
#include "app/acquisition/parametreacquisition.h"
#include "app/graph/tempsedit.h"
#include "app/main/changementcarte.h"
#include "app/main/controleacquisition.h"
#include "app/main/detectionusb.h"
#include "app/main/fichemainbase.h"
#include "app/main/framelistecourbes.h"
#include "app/main/listedetailcourbe.h"
#include "app/main/questionneur.h"
#include "app/processing/scripttraitement.h"
#include "core/base/texte/fctguid.h"
#include "core/program/cartes.h"
#include "core/program/gestionmanager.h"
#include "shared/affichages.h"
#include "shared/courbes.h"
#include "shared/safecall.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QThread>
#include <QTimer>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

std::string Rapport(TFicheMainBase& fiche, TControleAcquisition& controle) {
    std::ostringstream r;
    TFrameAcquisition* f = controle.FrameAcquisition();
    if (!f) return "pas de panneau\n";
    r << "entrees";
    for (int i = 0; i < 8; ++i)
        if (f->BoutonDown(i)) r << ' ' << i;
    r << "\npoints " << f->EditNbPoint->text().toStdString() << "\nte " << f->bsSkinTempsEditTe->text().toStdString()
      << "\ncadencement " << f->TypeCadencementActuel(false) << '\n';
    TGestionManager* hub = fiche.GestionManager();
    IManagerAcquisition* m = hub ? hub->FManagerAcquisition.Get() : nullptr;
    for (int i = 0; i < 8 && m; ++i) {
        if (!f->BoutonDown(i)) continue;
        std::string idf;
        OleCheck(m->IDFCourbe(i, &idf));
        ComPtr<ICourbe2D> c;
        if (!TFctGuid::StringGuidisNull(idf))
            OleCheck(hub->FManagerCourbe2D()->RechercherCourbeParIDF(TFctGuid::StringToGuidSecurise(idf), c.Put()));
        int32_t n = 0;
        std::string nom;
        if (c) {
            ComPtr<ICourbe1D> y;
            OleCheck(c->Get_Y(y.Put()));
            OleCheck(y->NbDataSansNan(&n));
            OleCheck(y->Get_Nom(&nom));
        }
        r << "courbe " << i << ' ' << n << ' ' << nom << '\n';
    }
    if (hub) {
        int32_t n = 0;
        if (ComPtr<IAffichages> a = hub->FManagerAffichage()) OleCheck(a->Get_NbElement(&n));
        r << "affichages " << n << '\n';
    }
    if (hub) {
        int32_t n = 0;
        if (ComPtr<ICourbes2D> c = hub->FManagerCourbe2D()) OleCheck(c->Get_NbElement(&n));
        r << "courbes " << n << '\n';
    }
    r << "carte " << static_cast<int>(IndexCarteCourante()) << " pretee " << (CartePretee() ? 1 : 0) << '\n';
    // The curves the curve list shows (as last drawn).
    if (fiche.FrameListeCourbes1)
        r << "liste " << fiche.FrameListeCourbes1->fListeDetailCourbe->InfoGestion(TG_Courbe).NbElement << '\n';
    return r.str();
}

void Execute(TFicheMainBase& fiche, TControleAcquisition& controle, const std::string& ligne, std::ofstream& sortie) {
    std::istringstream in(ligne);
    std::string action;
    in >> action;
    std::string reste;
    std::getline(in, reste);
    if (!reste.empty() && reste.front() == ' ') reste.erase(0, 1);
    TFrameAcquisition* f = controle.FrameAcquisition();
    if (action == "entrees" && f) {
        std::istringstream n(reste);
        bool voulu[8] = {};
        for (int i; n >> i;)
            if (i >= 0 && i < 8) voulu[i] = true;
        for (int i = 0; i < 8; ++i)
            if (f->PanelEA[static_cast<size_t>(i)]->isChecked() != voulu[i]) f->PanelEA[static_cast<size_t>(i)]->click();
    } else if (action == "points" && f) {
        f->EditNbPoint->setText(QString::fromStdString(reste));
        emit f->EditNbPoint->editingFinished();
    } else if (action == "te" && f) {
        f->bsSkinTempsEditTe->setText(QString::fromStdString(reste));
        f->bsSkinTempsEditTe->SeparationValeurUnite(QString::fromStdString(reste));
        f->bsSkinTempsEditTe->DoExit();
    } else if (action == "acquisition") {
        fiche.Execute([&] { controle.ActionAcquisition(false); });
    } else if (action == "enregistre") {
        fiche.Execute([&] { fiche.Save(reste, true); });
    } else if (action == "ouvre") {
        fiche.Execute([&] { fiche.Open(reste); });
    } else if (action == "attends") {
        // Lets the program serve its events until the condition holds or the delay runs out.
        std::istringstream a(reste);
        std::string quoi;
        int secondes = 10;
        int32_t voulu = 0;
        a >> quoi;
        if (quoi == "courbes") a >> voulu;
        a >> secondes;
        auto atteint = [&] {
            if (quoi == "pret") return CartePretee();
            if (quoi == "rendu") return !CartePretee();
            int32_t n = 0;
            TGestionManager* hub = fiche.GestionManager();
            if (ComPtr<ICourbes2D> c = hub ? hub->FManagerCourbe2D() : ComPtr<ICourbes2D>()) OleCheck(c->Get_NbElement(&n));
            return n >= voulu;
        };
        QElapsedTimer chrono;
        chrono.start();
        while (!atteint() && chrono.elapsed() < secondes * 1000LL) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(10);
        }
    } else if (action == "faute") {
        std::istringstream n(reste);
        std::string genre;
        TDemandeFauteSimule d{nullptr, 0, 1};
        n >> genre >> d.Points >> d.Nombre;
        d.Genre = genre.c_str();
        if (controle.Carte().Detection().BoitierSimule(BS_Faute, &d) == -2) sortie << "faute inconnue " << genre << '\n';
    } else if (action == "statut") {
        sortie << "statut " << fiche.statusBar()->currentMessage().toStdString() << '\n';
    } else if (action == "rapport") {
        sortie << Rapport(fiche, controle);
    } else if (ExecuteLigneTraitement(action, reste, sortie)) {
    } else if (action == "quitte") {
        // The other windows first: closing one marks the document modified, which must not ask
        // for a save at the end.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != &fiche && w->isVisible()) w->close();
        fiche.fSauvegardeOk = true;
        // Every window, the splash screen too, so that the program ends with its last window.
        QApplication::closeAllWindows();
        QTimer::singleShot(0, qApp, [] { QApplication::quit(); });
    }
    sortie.flush();
}

} // namespace

bool TScriptPanneau::LanceSiDemande(TFicheMainBase& fiche, TControleAcquisition& controle) {
    const char* script = std::getenv("PIROX_SCRIPT_PANNEAU");
    if (!script || !*script) return false;
    const char* rapport = std::getenv("PIROX_SCRIPT_RAPPORT");
    auto sortie = std::make_shared<std::ofstream>(rapport && *rapport ? rapport : "/dev/null", std::ios::trunc);
    TQuestionneur::InstalleRepondeur([sortie](TTypeDialogue, const std::string& texte, uint32_t) {
        *sortie << "message " << texte << '\n';
        sortie->flush();
        return reponse::Oui;
    });
    std::ifstream in(script);
    std::vector<std::string> lignes;
    for (std::string l; std::getline(in, l);)
        if (!l.empty()) lignes.push_back(l);
    QTimer::singleShot(0, &fiche, [&fiche, &controle, lignes, sortie] {
        for (const std::string& l : lignes) Execute(fiche, controle, l, *sortie);
    });
    return true;
}
