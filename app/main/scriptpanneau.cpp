#include "app/main/scriptpanneau.h"

#include "app/acquisition/ficheacquisitionpasapas.h"
#include "app/acquisition/frameacquisition.h"
#include "app/main/aidecontexte.h"
#include "app/acquisition/scriptafficheurs.h"
#include "app/acquisition/scriptoutilsboitier.h"
#include "app/acquisition/scriptframesedition.h"
#include "app/capteurs/scriptcapteurs.h"
#include "app/capteurs/scriptetalonnageq7.h"
#include "app/acquisition/parametreacquisition.h"
#include "app/graph/scriptgraphe.h"
#include "app/instruments/scriptinstruments.h"
#include "app/graph/tempsedit.h"
#include "app/graph/uniteedit.h"
#include "app/main/changementcarte.h"
#include "app/main/controleacquisition.h"
#include "app/main/crochetsqt.h"
#include "app/main/demarrage.h"
#include "app/main/dialoguefichier.h"
#include "app/main/fichegraphique.h"
#include "app/main/detectionusb.h"
#include "app/main/fichemainbase.h"
#include "app/main/framelistecourbes.h"
#include "app/main/listedetailcourbe.h"
#include "app/main/managerplandetravail.h"
#include "app/main/menuprincipal.h"
#include "app/main/ouvreuraide.h"
#include "app/main/questionneur.h"
#include "app/main/scriptcollage.h"
#include "app/main/scriptfenetres.h"
#include "app/main/scriptimage.h"
#include "app/main/scriptimportexport.h"
#include "app/main/scriptplacement.h"
#include "app/main/travailfond.h"
#include "app/processing/scriptmodelisation.h"
#include "app/rx4/scriptplatine.h"
#include "app/processing/scriptfiches3d.h"
#include "app/processing/scriptfourier.h"
#include "app/processing/scripttraitement.h"
#include "app/processing/scriptvecteurs.h"
#include "app/video/scriptcapture.h"
#include "app/video/scriptvideo.h"
#include "core/base/texte/fctguid.h"
#include "core/program/cartes.h"
#include "core/program/document/lecturedocument.h"
#include "core/program/gestionmanager.h"
#include "shared/affichages.h"
#include "shared/courbes.h"
#include "shared/safecall.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QElapsedTimer>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QThread>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTabWidget>
#include <QTimer>

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <memory>
#include <optional>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Items clicked by "menu" whose action has not returned yet.
int& MenusEnCours() {
    static int n = 0;
    return n;
}

// Answers queued for the next questions: a button, or a text.
struct TReponse {
    int32_t Bouton = reponse::Oui;
    std::optional<std::string> Texte;
};
struct TEtatScript : std::enable_shared_from_this<TEtatScript> {
    std::vector<std::string> Lignes;
    size_t Suivante = 0;
    std::shared_ptr<std::ofstream> Sortie;
    std::deque<TReponse> Reponses;
    // "attends menus": the next lines wait, without running inside the item's action, until then.
    std::optional<QDeadlineTimer> AttenteMenus;
};

// "suis popups": each pop-up (a menu) reported as it shows and hides, at once.
class TSuiviPopups : public QObject {
public:
    TSuiviPopups(QObject* parent, std::shared_ptr<std::ofstream> sortie) : QObject(parent), sortie_(std::move(sortie)) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if ((e->type() == QEvent::Show || e->type() == QEvent::Hide) && o->isWidgetType() &&
            static_cast<QWidget*>(o)->windowType() == Qt::Popup) {
            *sortie_ << "popup " << (e->type() == QEvent::Show ? "montre " : "cache ") << o->metaObject()->className()
                     << std::endl;
        }
        return QObject::eventFilter(o, e);
    }

private:
    std::shared_ptr<std::ofstream> sortie_;
};

int32_t BoutonNomme(const std::string& nom) {
    if (nom == "non") return reponse::Non;
    if (nom == "ok") return reponse::OK;
    if (nom == "annuler") return reponse::Annuler;
    return reponse::Oui;
}

// The visible control of that name in the open windows, the modal one first.
QWidget* Controle(const QString& nom) {
    QList<QWidget*> racines;
    if (QWidget* m = QApplication::activeModalWidget()) racines << m;
    racines << QApplication::topLevelWidgets();
    for (QWidget* r : racines) {
        if (!r->isVisible()) continue;
        if (r->objectName() == nom) return r;
        for (QWidget* w : r->findChildren<QWidget*>(nom))
            if (w->isVisibleTo(r)) return w;
    }
    return nullptr;
}

void RegleControle(QWidget* w, const std::string& valeur) {
    const QString v = QString::fromStdString(valeur);
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        if (b->isCheckable() && !valeur.empty()) {
            if (b->isChecked() != (v == "1")) b->click();
        } else {
            b->click();
        }
    } else if (auto* s = qobject_cast<QSpinBox*>(w)) {
        s->setValue(v.toInt());
    } else if (auto* d = qobject_cast<QDoubleSpinBox*>(w)) {
        d->setValue(v.toDouble());
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        bool index = false;
        const int i = v.toInt(&index);
        // An editable one takes a text as typed, Enter pressed.
        if (!index && c->isEditable() && c->lineEdit()) {
            c->lineEdit()->setText(v);
            emit c->lineEdit()->editingFinished();
        } else {
            // Chosen as the user chooses an item.
            c->setCurrentIndex(i);
            emit c->activated(i);
        }
    } else if (auto* d = qobject_cast<TbsSkinTempsEdit*>(w)) {
        // A duration is taken as the field is left.
        d->setText(v);
        d->SeparationValeurUnite(v);
        d->DoExit();
    } else if (auto* u = qobject_cast<TbsSkinUniteEdit*>(w)) {
        // A value with a unit is taken as the field is left.
        u->setText(v);
        u->ValiderTexte();
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(v);
        emit e->editingFinished();
    } else if (auto* t = qobject_cast<QPlainTextEdit*>(w)) {
        t->setPlainText(v);
    } else if (auto* r = qobject_cast<QTextEdit*>(w)) {
        r->setPlainText(QString(v).replace(" / ", "\n"));
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
        if (g->isCheckable()) g->setChecked(v == "1");
    } else if (auto* sl = qobject_cast<QAbstractSlider*>(w)) {
        sl->setValue(v.toInt());
    } else if (auto* l = qobject_cast<QListWidget*>(w)) {
        l->setCurrentRow(v.toInt());
    } else if (auto* o = qobject_cast<QTabWidget*>(w)) {
        o->setCurrentIndex(v.toInt());
    }
}

// The titles of the windows shown beside the main window (menus and tooltips aside).
QStringList AutresFenetres(const TFicheMainBase& fiche) {
    QStringList titres;
    for (QWidget* f : QApplication::topLevelWidgets())
        if (f != &fiche && f->isVisible() && f->windowType() != Qt::Popup && f->windowType() != Qt::ToolTip)
            titres << f->windowTitle();
    titres.sort();
    return titres;
}

int PlansVisibles(TFicheMainBase& fiche) {
    const TManagerPlanDeTravail* plan = fiche.ManagerPlanDeTravail();
    return plan ? plan->NombreFicheVisible() : 0;
}

std::string Rapport(TFicheMainBase& fiche, TControleAcquisition* controle) {
    std::ostringstream r;
    TFrameAcquisition* f = controle ? controle->FrameAcquisition() : nullptr;
    // Editions without a card have no panel: the document's part only.
    if (!f) {
        r << "pas de panneau\n";
    } else {
        r << "entrees";
        for (int i = 0; i < 8; ++i)
            if (f->BoutonDown(i)) r << ' ' << i;
        r << "\npoints " << f->EditNbPoint->text().toStdString() << "\nte "
          << f->bsSkinTempsEditTe->text().toStdString() << "\ncadencement " << f->TypeCadencementActuel(false) << '\n';
    }
    TGestionManager* hub = fiche.GestionManager();
    IManagerAcquisition* m = hub ? hub->FManagerAcquisition.Get() : nullptr;
    for (int i = 0; i < 8 && m && f; ++i) {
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

// A document read held after its first piece ("lecture retiens") until "lecture lache".
struct TRetenueLecture {
    std::mutex m;
    std::condition_variable cv;
    bool retenir = false;
    bool retenue = false;
};
TRetenueLecture& RetenueLecture() {
    static TRetenueLecture r;
    return r;
}

void ExecuteLigneLecture(const std::string& ordre, std::ostream& sortie) {
    TRetenueLecture& r = RetenueLecture();
    static std::optional<QDeadlineTimer> attente;
    if (ordre == "retiens") {
        std::lock_guard<std::mutex> l(r.m);
        r.retenir = true;
        fichierdocument::MorceauLuEssai = [] {
            TRetenueLecture& r = RetenueLecture();
            std::unique_lock<std::mutex> l(r.m);
            r.retenue = r.retenir;
            r.cv.notify_all();
            r.cv.wait(l, [&r] { return !r.retenir; });
            r.retenue = false;
        };
    } else if (ordre == "lache") {
        {
            std::lock_guard<std::mutex> l(r.m);
            r.retenir = false;
        }
        r.cv.notify_all();
    } else if (ordre == "attends" || ordre == "echap") {
        // Once the read is held (and, for Escape, its progress window shows), 120 s at most.
        bool pret = false;
        {
            std::lock_guard<std::mutex> l(r.m);
            pret = r.retenue;
        }
        // The progress window of an open or of an import from a document.
        QWidget* progression = Controle("OuvertureDocument");
        if (!progression) progression = Controle("ImportationDocument");
        if (ordre == "echap") pret = pret && progression;
        if (!pret) {
            if (!attente) attente = QDeadlineTimer(120000);
            if (!attente->hasExpired()) {
                TScriptPanneau::Rejoue(20);
                return;
            }
        }
        attente.reset();
        sortie << "lecture " << ordre << ' ' << (pret ? "retenue" : "non retenue") << '\n';
        if (ordre == "echap" && progression) {
            QKeyEvent appui(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(progression, &appui);
            QKeyEvent relache(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(progression, &relache);
        }
    }
}

// A text typed key by key in a line edit, then the field left by Enter, Tab, a click elsewhere or F9.
void ExecuteLigneSaisie(TFicheMainBase& fiche, const std::string& reste, std::ostream& sortie) {
    static std::optional<QDeadlineTimer> attente;
    std::istringstream in(reste);
    std::string nom, sortieChamp;
    in >> nom >> sortieChamp;
    std::string texte;
    std::getline(in, texte);
    if (!texte.empty() && texte.front() == ' ') texte.erase(0, 1);
    QWidget* controle = Controle(QString::fromStdString(nom));
    auto* e = qobject_cast<QLineEdit*>(controle);
    // An editable combo box: its line edit.
    if (auto* c = qobject_cast<QComboBox*>(controle); !e && c && c->isEditable()) e = c->lineEdit();
    if (!e || !e->isEnabled()) {
        attente.reset();
        sortie << "saisie " << nom << " : absent\n";
        return;
    }
    // Focus moves, and so the field's exit happens, only in the active window.
    if (!e->isActiveWindow()) {
        e->window()->activateWindow();
        if (!attente) attente = QDeadlineTimer(60000);
        if (!attente->hasExpired()) {
            TScriptPanneau::Rejoue(20);
            return;
        }
        attente.reset();
        sortie << "saisie " << nom << " : fenêtre inactive\n";
        return;
    }
    attente.reset();
    auto touche = [](QWidget* w, int k, const QString& t = QString()) {
        QKeyEvent appui(QEvent::KeyPress, k, Qt::NoModifier, t);
        QCoreApplication::sendEvent(w, &appui);
        QKeyEvent relache(QEvent::KeyRelease, k, Qt::NoModifier, t);
        QCoreApplication::sendEvent(w, &relache);
    };
    // The text there replaced: selected and deleted first, then typed.
    e->setFocus(Qt::OtherFocusReason);
    e->selectAll();
    touche(e, Qt::Key_Delete);
    for (const QChar c : QString::fromStdString(texte)) {
        touche(e, c.toUpper().unicode(), QString(c));
    }
    if (sortieChamp == "entree") {
        touche(e, Qt::Key_Return, "\r");
    } else if (sortieChamp == "tab") {
        touche(e, Qt::Key_Tab, "\t");
    } else if (sortieChamp == "clic") {
        // A click in the next field of the window (a click that changes nothing else): as a click
        // does, the field under the button takes the focus, then gets the click.
        QWidget* autre = e->nextInFocusChain();
        while (autre && autre != e &&
               !(qobject_cast<QLineEdit*>(autre) && autre->window() == e->window() && autre->isVisible() &&
                 autre->isEnabled() && (autre->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus))
            autre = autre->nextInFocusChain();
        if (!autre || autre == e) {
            sortie << "saisie " << nom << " clic : absent\n";
            return;
        }
        autre->setFocus(Qt::MouseFocusReason);
        EnvoieClicGauche(autre, QPointF(1, 1));
    } else if (sortieChamp == "f9") {
        // The key's shortcut: its item triggered, the focus left in the field.
        QAction* f9 = nullptr;
        for (QAction* a : fiche.findChildren<QAction*>())
            if (a->shortcut() == QKeySequence(Qt::Key_F9) && a->isEnabled()) f9 = a;
        if (!f9)
            sortie << "saisie " << nom << " f9 : absent\n";
        else
            fiche.Execute([f9] { f9->trigger(); });
    } else {
        sortie << "saisie " << nom << ' ' << sortieChamp << " : inconnu\n";
    }
}

void Execute(TFicheMainBase& fiche, TControleAcquisition* controle, const std::string& ligne, TEtatScript& etat) {
    std::ofstream& sortie = *etat.Sortie;
    std::istringstream in(ligne);
    std::string action;
    in >> action;
    std::string reste;
    std::getline(in, reste);
    if (!reste.empty() && reste.front() == ' ') reste.erase(0, 1);
    TFrameAcquisition* f = controle ? controle->FrameAcquisition() : nullptr;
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
    } else if (action == "saisie") {
        ExecuteLigneSaisie(fiche, reste, sortie);
    } else if (action == "acquisition") {
        if (!controle) {
        } else if (reste == "fond") {
            // Started once the line is over: the run serves the events, the next lines run meanwhile.
            QTimer::singleShot(0, &fiche, [&fiche, controle] { fiche.Execute([&] { controle->ActionAcquisition(false); }); });
        } else {
            fiche.Execute([&] { controle->ActionAcquisition(false); });
        }
    } else if (action == "fond") {
        // The line runs once this one is over; the next lines run while it serves the events, and
        // "attends menus" waits for its end.
        ++MenusEnCours();
        QTimer::singleShot(0, &fiche, [&fiche, controle, reste, e = etat.shared_from_this()] {
            struct TFin {
                ~TFin() { --MenusEnCours(); }
            } fin;
            Execute(fiche, controle, reste, *e);
        });
    } else if (action == "enregistre") {
        fiche.Execute([&] { fiche.Save(reste, true); });
    } else if (action == "ouvre" && reste.rfind("fond ", 0) == 0) {
        // Started once the line is over: the next lines run while the file is read; "attends menus"
        // waits for the open's end.
        ++MenusEnCours();
        QTimer::singleShot(0, &fiche, [&fiche, nom = reste.substr(5)] {
            struct TFin {
                ~TFin() { --MenusEnCours(); }
            } fin;
            fiche.Execute([&] { fiche.Open(nom); });
        });
    } else if (action == "ouvre") {
        fiche.Execute([&] { fiche.Open(reste); });
    } else if (action == "lecture") {
        ExecuteLigneLecture(reste, sortie);
    } else if (action == "remplace") {
        // Another program's save: a copy of the source renamed over the file.
        const size_t blanc = reste.find(' ');
        const std::string cible = reste.substr(0, blanc), source = blanc == std::string::npos ? std::string() : reste.substr(blanc + 1);
        std::error_code ec;
        std::filesystem::copy_file(source, cible + ".remplace", std::filesystem::copy_options::overwrite_existing, ec);
        if (!ec) std::filesystem::rename(cible + ".remplace", cible, ec);
        if (ec) sortie << "remplace " << cible << " : " << ec.message() << '\n';
    } else if (action == "ping") {
        sortie << "ping lecture " << (TravailEnFondEnCours() ? 1 : 0) << " | " << fiche.windowTitle().toStdString()
               << '\n';
    } else if (action == "memoire") {
        // The peak of the program's resident memory.
        std::ifstream statut("/proc/self/status");
        long kio = -1;
        for (std::string l; std::getline(statut, l);)
            if (l.rfind("VmHWM:", 0) == 0) kio = std::strtol(l.c_str() + 6, nullptr, 10);
        sortie << "memoire " << (kio < 0 ? -1 : kio / 1024) << " Mio\n";
    } else if (ExecuteLigneOutilsBoitier(fiche, action, reste, sortie)) {
    } else if (ExecuteLigneFramesEdition(fiche, action, reste, sortie)) {
    } else if (ExecuteLigneCapteurs(fiche, action, reste, sortie)) {
    } else if (action == "attends") {
        // Lets the program serve its events until the condition holds or the delay runs out.
        std::istringstream a(reste);
        std::string quoi, fichier;
        int secondes = 10;
        int32_t voulu = 0;
        a >> quoi;
        if (quoi == "courbes" || quoi == "pasapas" || quoi == "demandespas" || quoi == "seule") a >> voulu;
        if (quoi == "fichier") a >> fichier;
        a >> secondes;
        // A line run by an event loop inside a clicked item's action would hold the action up:
        // the script itself is held back instead.
        if (quoi == "menus") etat.AttenteMenus = QDeadlineTimer(secondes * 1000LL);
        auto atteint = [&] {
            if (quoi == "pret") return CartePretee();
            if (quoi == "carte") {
                // As the idle work does: the card's state looked at again, its panel following it.
                if (controle) controle->SurveilleEtatCarte();
                return controle && controle->CartePresente();
            }
            if (quoi == "rendu") return !CartePretee();
            if (quoi == "aide") return OuvreursEnCours() == 0;
            if (quoi == "fichier") return std::filesystem::exists(fichier);
            if (quoi == "seule") return AutresFenetres(fiche).isEmpty() && PlansVisibles(fiche) == voulu;
            if (quoi == "demandespas") return TFicheAcquisitionPasAPas::DemandesTraitees() >= voulu;
            int32_t n = 0;
            TGestionManager* hub = fiche.GestionManager();
            if (quoi == "pasapas") {
                if (IManagerAcquisition* m = hub ? hub->FManagerAcquisition.Get() : nullptr)
                    OleCheck(m->NbDataActuPasAPas(&n));
                return n >= voulu && n < 1000000;
            }
            if (ComPtr<ICourbes2D> c = hub ? hub->FManagerCourbe2D() : ComPtr<ICourbes2D>()) OleCheck(c->Get_NbElement(&n));
            return n >= voulu;
        };
        QElapsedTimer chrono;
        chrono.start();
        while (!etat.AttenteMenus && !atteint() && chrono.elapsed() < secondes * 1000LL) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(10);
        }
    } else if (action == "suis" && reste == "popups") {
        qApp->installEventFilter(new TSuiviPopups(qApp, etat.Sortie));
        // Where a test clicks: the menu bar's items and the graphs' windows, on the screen.
        for (QAction* a : fiche.menuBar()->actions())
            if (a->isVisible()) {
                const QRect r = a->menu() ? fiche.menuBar()->actionGeometry(a) : QRect();
                const QPoint p = fiche.menuBar()->mapToGlobal(r.center());
                sortie << "barre " << a->text().remove('&').toStdString() << " | " << p.x() << ' ' << p.y() << '\n';
            }
        for (QWidget* w : QApplication::allWidgets())
            if (auto* g = qobject_cast<TFicheGraphique*>(w); g && g->isVisible()) {
                const QPoint p = g->mapToGlobal(QPoint(0, 0));
                sortie << "graphe | " << p.x() << ' ' << p.y() << ' ' << g->width() << ' ' << g->height() << '\n';
            }
    } else if (action == "faute") {
        std::istringstream n(reste);
        std::string genre;
        TDemandeFauteSimule d{nullptr, 0, 1, 0, 0};
        std::string commande;
        n >> genre >> d.Points >> d.Nombre >> commande >> d.Apres;
        if (commande.size() == 1 && commande != "-") d.Commande = commande[0];
        d.Genre = genre.c_str();
        if (controle && controle->Carte().Detection().BoitierSimule(BS_Faute, &d) == -2) sortie << "faute inconnue " << genre << '\n';
    } else if (action == "rebranche") {
        // Its plug event handled at once, so that a change soon after is not grouped with it.
        if (controle) {
            controle->Carte().Detection().BoitierSimule(BS_Rebrancher);
            QCoreApplication::processEvents();
            controle->Carte().Detection().TraiteChangementEnAttente();
        }
    } else if (action == "presence") {
        sortie << "presence " << (controle && controle->CartePresente() ? 1 : 0) << '\n';
    } else if (action == "aide") {
        // Inside the modal window that the item clicked by a line before opens: the line is run again
        // until the window shows (a minute at most) or the item has returned.
        static std::optional<QDeadlineTimer> attente;
        QWidget* m = QApplication::activeModalWidget();
        if (MenusEnCours() > 0 && !(m && m->isVisible())) {
            if (!attente) attente = QDeadlineTimer(60000);
            if (!attente->hasExpired()) {
                TScriptPanneau::Rejoue(20);
                return;
            }
        }
        attente.reset();
        QWidget* w = reste.empty() ? nullptr : Controle(QString::fromStdString(reste));
        if ((!reste.empty() && !w) || !AppuieF1(w))
            sortie << "aide" << (reste.empty() ? "" : " " + reste) << " : absent\n";
    } else if (action == "ouvreur" && reste == "bureau") {
        TFicheMainBase::OuvrePageAide = {};
    } else if (action == "statut") {
        sortie << "statut " << fiche.statusBar()->currentMessage().toStdString() << '\n';
    } else if (action == "rapport") {
        sortie << Rapport(fiche, controle);
    } else if (action == "menu") {
        TMenuPrincipal* m = fiche.MenuPrincipal();
        if (m) m->MAJDisponibilite();
        QAction* a = m ? m->ParChemin(reste) : nullptr;
        if (!a)
            sortie << "menu " << reste << " : absent\n";
        else if (!a->isVisible())
            sortie << "menu " << reste << " : caché\n";
        else if (!a->isEnabled())
            sortie << "menu " << reste << " : désactivé (" << a->toolTip().toStdString() << ")\n";
        else {
            // Clicked once this line is over, so that a modal window it opens runs the next lines.
            ++MenusEnCours();
            QTimer::singleShot(0, &fiche, [a] {
                struct TFin {
                    ~TFin() { --MenusEnCours(); }
                } fin;
                a->trigger();
            });
        }
    } else if (action == "reponse") {
        TReponse r;
        if (reste.rfind("texte", 0) == 0) {
            r.Bouton = reponse::OK;
            r.Texte = reste.size() > 6 ? reste.substr(6) : std::string();
        } else {
            r.Bouton = BoutonNomme(reste);
        }
        etat.Reponses.push_back(r);
    } else if (action == "controle") {
        const size_t blanc = reste.find(' ');
        const std::string nom = reste.substr(0, blanc);
        QWidget* w = Controle(QString::fromStdString(nom));
        if (!w)
            sortie << "controle " << nom << " : absent\n";
        else
            RegleControle(w, blanc == std::string::npos ? std::string() : reste.substr(blanc + 1));
    } else if (action == "clic") {
        QWidget* w = Controle(QString::fromStdString(reste));
        auto* b = qobject_cast<QAbstractButton*>(w);
        if (!w)
            sortie << "clic " << reste << " : absent\n";
        else if (b)
            // Once this line is over, so that a modal window it opens runs the next lines.
            QTimer::singleShot(0, b, [b] { b->click(); });
        else
            // A clickable picture: the left button pressed and released on its middle.
            QTimer::singleShot(0, w, [w] { EnvoieClicGauche(w, QPointF(w->width() / 2.0, w->height() / 2.0)); });
    } else if (action == "focus") {
        // The keyboard focus in that control, as a click in it gives it (the user's keys go there).
        QWidget* w = Controle(QString::fromStdString(reste));
        if (!w) {
            sortie << "focus " << reste << " : absent\n";
        } else {
            w->activateWindow();
            w->setFocus(Qt::MouseFocusReason);
        }
    } else if (action == "valeur") {
        QWidget* w = Controle(QString::fromStdString(reste));
        QString v = "absent";
        if (auto* b = qobject_cast<QAbstractButton*>(w)) v = b->isChecked() ? "1" : "0";
        else if (auto* sp = qobject_cast<QSpinBox*>(w)) v = QString::number(sp->value());
        else if (auto* c = qobject_cast<QComboBox*>(w)) v = c->currentText();
        else if (auto* e = qobject_cast<QLineEdit*>(w)) v = e->text();
        else if (auto* t = qobject_cast<QPlainTextEdit*>(w)) v = t->toPlainText();
        else if (auto* r = qobject_cast<QTextEdit*>(w)) v = r->toPlainText().trimmed().replace('\n', " / ");
        else if (auto* g = qobject_cast<QGroupBox*>(w)) v = g->isChecked() ? "1" : "0";
        else if (auto* o = qobject_cast<QTabWidget*>(w)) v = QString::number(o->currentIndex());
        else if (auto* l = qobject_cast<QListWidget*>(w))
            v = QString::number(l->count()) + (l->currentItem() ? " " + l->currentItem()->text() : QString());
        sortie << "valeur " << reste << ' ' << v.toStdString() << '\n';
    } else if (ExecuteLigneCollage(action, reste, sortie)) {
    } else if (action == "presse-papiers") {
        const QImage image = QApplication::clipboard()->image();
        const QScreen* ecran = fiche.screen() ? fiche.screen() : QGuiApplication::primaryScreen();
        const QSize t = ecran ? ecran->size() : QSize();
        sortie << "presse-papiers " << image.width() << 'x' << image.height() << " ecran " << t.width() << 'x'
               << t.height() << '\n';
    } else if (action == "menus") {
        sortie << "menus";
        for (QAction* a : fiche.menuBar()->actions())
            if (a->isVisible()) sortie << " | " << a->text().toStdString();
        sortie << '\n';
    } else if (ExecuteLigneTraitement(action, reste, sortie)) {
    } else if (ExecuteLigneModelisation(action, reste, sortie)) {
    } else if (ExecuteLigneFourier(action, reste, sortie)) {
    } else if (ExecuteLigneFiches3D(action, reste, sortie)) {
    } else if (ExecuteLigneAfficheurs(action, reste, sortie)) {
    } else if (ExecuteLigneFenetres(fiche, action, reste, sortie)) {
    } else if (ExecuteLigneImportExport(action, reste, sortie)) {
    } else if (ExecuteLignePlacement(fiche, action, reste, sortie)) {
    } else if (ExecuteLigneImage(fiche, action, reste, sortie)) {
    } else if (ExecuteLigneGraphe(action, reste, sortie)) {
    } else if (ExecuteLigneVideo(action, reste, sortie)) {
    } else if (ExecuteLigneCapture(action, reste, sortie)) {
    } else if (ExecuteLigneVecteurs(action, reste, sortie)) {
    } else if (ExecuteLigneInstruments(action, reste, sortie)) {
    } else if (ExecuteLigneEtalonnageQ7(action, reste, sortie)) {
    } else if (ExecuteLignePlatine(fiche, action, reste, sortie)) {
    } else if (action == "visibles") {
        sortie << "visibles " << PlansVisibles(fiche);
        for (const QString& t : AutresFenetres(fiche)) sortie << " | " << t.toStdString();
        sortie << '\n';
    } else if (action == "fermeture") {
        // Where the user clicks to close that work-plan window: its title bar's close button.
        const TManagerPlanDeTravail* plan = fiche.ManagerPlanDeTravail();
        TFicheBaseSkinPlanDeTravail* f = nullptr;
        for (int k = 0; TFicheBaseSkinPlanDeTravail* v = plan ? plan->FicheVisible(k) : nullptr; ++k)
            if (v->windowTitle().toStdString() == reste) f = v;
        if (!f) {
            sortie << "fermeture " << reste << " : absent\n";
        } else {
            QStyleOptionTitleBar o;
            o.initFrom(f);
            o.text = f->windowTitle();
            o.subControls = QStyle::SC_All;
            o.titleBarFlags = f->windowFlags();
            o.titleBarState = static_cast<int>(f->windowState());
            o.rect = QRect(0, 0, f->width(), f->style()->pixelMetric(QStyle::PM_TitleBarHeight, &o, f));
            const QRect r = f->style()->subControlRect(QStyle::CC_TitleBar, &o, QStyle::SC_TitleBarCloseButton, f);
            const QPoint p = f->mapToGlobal(r.center());
            sortie << "fermeture " << reste << " | " << p.x() << ' ' << p.y() << '\n';
        }
    } else if (action == "marque") {
        sortie << "marque " << reste << '\n';
    } else if (action == "utilisateur") {
        // The user takes over: the script's lines end, and questions and file dialogs show as without
        // a script (the real keys of the test answer them).
        TQuestionneur::InstalleRepondeur({});
        TQuestionneur::InstalleRepondeurTexte({});
        TDialogueFichier::InstalleRepondeur({});
        etat.Suivante = etat.Lignes.size();
        sortie << "utilisateur\n";
    } else if (action == "quitte") {
        // Reached from inside a work loop that serves the events (a window's reading, a run), the line
        // waits until the loop is over: the window cannot close yet, and its work may still mark the
        // document modified.
        static std::optional<QDeadlineTimer> attente;
        if (PompesEnCours() > 0 || fiche.AcquisitionEnCours()) {
            if (!attente) attente = QDeadlineTimer(60000);
            if (!attente->hasExpired()) {
                TScriptPanneau::Rejoue(20);
                return;
            }
        }
        attente.reset();
        // The other windows first: closing one marks the document modified, which must not ask
        // for a save at the end.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != &fiche && w->isVisible()) w->close();
        fiche.fSauvegardeOk = true;
        // Every window, the splash screen too, so that the program ends with its last window.
        QApplication::closeAllWindows();
        QTimer::singleShot(0, qApp, [f = QPointer<TFicheMainBase>(&fiche)] {
            if (f) f->fSauvegardeOk = true;
            QApplication::quit();
        });
    }
    sortie.flush();
}

// The report, opened before the start when a script is named.
std::shared_ptr<std::ofstream>& SortieScript() {
    static std::shared_ptr<std::ofstream> s;
    return s;
}
bool gScriptLance = false;

// A modal window of the start: reported once the screen shows it (or after a minute), then answered by
// Enter on its focused control as the user would.
void RegardeFenetreDemarrage(QPointer<QWidget> w, QDeadlineTimer limite) {
    // Once the script runs, its lines answer the windows.
    if (!w || !w->isVisible() || gScriptLance) return;
    const int part = PartVueALEcran(*w);
    if (part < 90 && !limite.hasExpired()) {
        QTimer::singleShot(50, w.data(), [w, limite] { RegardeFenetreDemarrage(w, limite); });
        return;
    }
    const TFicheSplachScreenPirox* splash = FicheSplachScreenExistante();
    const bool dessous = splash && splash->isVisible() && splash->frameGeometry().intersects(w->frameGeometry());
    const auto* boite = qobject_cast<QMessageBox*>(w.data());
    const QString texte = boite ? boite->text() : w->windowTitle();
    if (SortieScript())
        *SortieScript() << "demarrage " << w->metaObject()->className() << " | "
                        << texte.simplified().toStdString() << " | splash " << dessous << " | vu " << part
                        << std::endl;
    QWidget* cible = w->focusWidget() ? w->focusWidget() : w.data();
    QKeyEvent appui(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(cible, &appui);
    QKeyEvent relache(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    if (w) QCoreApplication::sendEvent(w->focusWidget() ? w->focusWidget() : w.data(), &relache);
}

class TSurveillanceDemarrage : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && o->isWidgetType() && !gScriptLance) {
            auto* w = static_cast<QWidget*>(o);
            if (w->isWindow() && w->isModal()) {
                QPointer<QWidget> p(w);
                const QDeadlineTimer limite(60000);
                QTimer::singleShot(0, w, [p, limite] { RegardeFenetreDemarrage(p, limite); });
            }
        }
        return QObject::eventFilter(o, e);
    }
};

// Delay before the line just run runs again (TScriptPanneau::Rejoue), -1 for none.
int gRejoue = -1;

// Runs the next line, then schedules the one after it (or the same one again).
void Suivante(TFicheMainBase& fiche, TControleAcquisition* controle, const std::shared_ptr<TEtatScript>& etat) {
    if (etat->Suivante >= etat->Lignes.size()) return;
    if (etat->AttenteMenus) {
        if (MenusEnCours() > 0 && !etat->AttenteMenus->hasExpired()) {
            QTimer::singleShot(20, &fiche, [&fiche, controle, etat] { Suivante(fiche, controle, etat); });
            return;
        }
        etat->AttenteMenus.reset();
    }
    const std::string ligne = etat->Lignes[etat->Suivante++];
    gRejoue = -1;
    Execute(fiche, controle, ligne, *etat);
    int delai = 0;
    if (gRejoue >= 0) {
        --etat->Suivante;
        delai = gRejoue;
        gRejoue = -1;
    }
    QTimer::singleShot(delai, &fiche, [&fiche, controle, etat] { Suivante(fiche, controle, etat); });
}

} // namespace

void TScriptPanneau::Rejoue(int ms) { gRejoue = ms < 0 ? 0 : ms; }

void TScriptPanneau::SurveilleDemarrage() {
    const char* script = std::getenv("PIROX_SCRIPT_PANNEAU");
    if (!script || !*script || SortieScript()) return;
    const char* rapport = std::getenv("PIROX_SCRIPT_RAPPORT");
    SortieScript() = std::make_shared<std::ofstream>(rapport && *rapport ? rapport : "/dev/null", std::ios::trunc);
    QCoreApplication::instance()->installEventFilter(new TSurveillanceDemarrage(QCoreApplication::instance()));
}

bool TScriptPanneau::LanceSiDemande(TFicheMainBase& fiche, TControleAcquisition* controle) {
    const char* script = std::getenv("PIROX_SCRIPT_PANNEAU");
    if (!script || !*script) return false;
    const char* rapport = std::getenv("PIROX_SCRIPT_RAPPORT");
    auto etat = std::make_shared<TEtatScript>();
    gScriptLance = true;
    etat->Sortie = SortieScript() ? SortieScript()
                                  : std::make_shared<std::ofstream>(rapport && *rapport ? rapport : "/dev/null",
                                                                    std::ios::trunc);
    TQuestionneur::InstalleRepondeur([e = etat](TTypeDialogue, const std::string& texte, uint32_t) {
        *e->Sortie << "message " << texte << '\n';
        e->Sortie->flush();
        if (e->Reponses.empty()) return reponse::Oui;
        const TReponse r = e->Reponses.front();
        e->Reponses.pop_front();
        return r.Bouton;
    });
    TQuestionneur::InstalleRepondeurTexte([e = etat](const std::string& titre, const std::string&, std::string& valeur) {
        *e->Sortie << "question " << titre << '\n';
        e->Sortie->flush();
        if (e->Reponses.empty()) return false;
        const TReponse r = e->Reponses.front();
        e->Reponses.pop_front();
        if (r.Texte) valeur = *r.Texte;
        return r.Bouton == reponse::OK || r.Bouton == reponse::Oui;
    });
    TDialogueFichier::InstalleRepondeur([e = etat](const TDemandeFichier& d) {
        *e->Sortie << "dialogue " << d.Titre << '\n';
        e->Sortie->flush();
        if (e->Reponses.empty()) return std::string();
        const TReponse r = e->Reponses.front();
        e->Reponses.pop_front();
        return r.Texte ? *r.Texte : std::string();
    });
    TFicheMainBase::OuvrePageAide = [e = etat](const std::string& page) {
        *e->Sortie << "page d'aide " << page << '\n';
        e->Sortie->flush();
        return true;
    };
    std::ifstream in(script);
    for (std::string l; std::getline(in, l);)
        if (!l.empty()) etat->Lignes.push_back(l);
    QTimer::singleShot(0, &fiche, [&fiche, controle, etat] { Suivante(fiche, controle, etat); });
    return true;
}
