// The main window's menu duties: options applied to the window, the options behind their password,
// the screen copy and the expert flag.
#include "app/main/controleacquisition.h"
#include "app/main/exportinstance.h"
#include "app/main/fichemainbase.h"
#include "app/main/gestionfiche.h"
#include "app/main/icone.h"
#include "app/main/managerplandetravail.h"
#include "app/main/menuprincipal.h"
#include "app/main/ouvreuraide.h"
#include "app/main/premierplan.h"
#include "app/main/questionneur.h"
#include "app/main/textesskin.h"
#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/messages.h"
#include "core/program/cartes.h"
#include "core/program/configurations.h"
#include "core/program/instances/broadcast.h"
#include "core/program/lignecommande.h"
#include "shared/courbes.h"
#include "shared/safecall.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include <cmath>
#include <filesystem>
#include <random>

// Pushes the current options into the menus, curve library, work plan, icon bar and acquisition
// side, and can be run again at will. Without the network configuration or the main menu it
// returns before touching anything, so an early call is harmless.
void TFicheMainBase::RepercuteOptionSurPirox(bool aInit, bool aNouveau) {
    TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau();
    if (!r || !FMenuPrincipal) return;
    // Applying the options changes nothing of the document.
    struct Garde {
        // Holds a reference to the flag and a copy of its value on entry. The destructor puts the
        // copy back on every way out, including an exception raised by OleCheck halfway through.
        bool& sauve;
        bool valeur;
        ~Garde() { sauve = valeur; }
    } garde{fSauvegardeOk, fSauvegardeOk};
    TConfiguration_Fonction_Local* l = Configuration_Fonction_Local();
    // Must be read before the options are applied: the comparison near the end needs the mode as
    // it was on entry.
    const bool frequencemetreAvant = FControleAcquisition && FControleAcquisition->ModeFrequencemetre();
    FMenuPrincipal->AppliqueOptions(
        TOptionsMenu::Depuis(*r, l ? l->TypeCarte() : IC_Aucune, ModeDebug(), ModeExpert));
    if (QAction* timer = FMenuPrincipal->Action("timer1")) {
        // Only a card with a timer offers it, and only in expert mode.
        TInfos infos;
        ICarte* carte = GetInstanceCarte();
        // The order of the tests matters: Infos is called only when a card exists, and the timer
        // count is read only once that call has succeeded.
        timer->setVisible(ModeExpert && carte && Succeeded(carte->Infos(&infos)) && infos.NombreTimmer > 0);
    }
    if (FControleAcquisition) {
        FControleAcquisition->MenusModes(GetInstanceCarte() != nullptr);
        if (QAction* logique = FMenuPrincipal->Action("Testlogique1"))
            logique->setVisible(r->FModuleLogique && (TIndexCarteEstPCI() || TIndexCarteEstRX4() || TIndexCarteEstZELK()));
    }
    if (FHub) {
        if (ComPtr<ICourbes2D> c = FHub->FManagerCourbe2D()) {
            int32_t style = 0;
            OleCheck(c->Get_StyleDefaut(&style));
            // Written only on a difference, so reapplying unchanged options never calls the setter
            // of the curve library.
            if (style != r->GetValueInteger(Fct_StyleDefaut)) OleCheck(c->Set_StyleDefaut(r->GetValueInteger(Fct_StyleDefaut)));
        }
        FHub->AppliqueNotation();
        GestionFiche().MettreAJourNotation();
    }
    if (FManagerPlanDeTravail) {
        FManagerPlanDeTravail->ModifierDeplacementGraphique(r->GetValueBoolean(Fct_FenetreGraphiqueMouvante));
        FManagerPlanDeTravail->GereOption();
    }
    // The dashboard needs a card, and the study board and the motor module have none of theirs.
    if (QAction* tdb = FMenuPrincipal->Action("TableauDeBord1"))
        tdb->setVisible(r->FDEFINE_Carte && !r->FDEFINE_GKORDAVI && !r->FDEFINE_VORSA);
    if (FControleAcquisition) FControleAcquisition->MAJMenuTableauDeBord();
    // Comes after the individual items above have been shown or hidden, so that the submenus are
    // worked out from their new state.
    FMenuPrincipal->MAJVisibiliteSousMenus();
    if (PanneauMiniChronometre) PanneauMiniChronometre->setVisible(r->GetValueBoolean(Fct_Minichronometre));
    if (TIcone* barre = BarreIcones()) {
        barre->MAJ_Inhibe_Icone(TVerrousIcone::DepuisConfiguration());
        std::string choix;
        // A setting that cannot be read leaves the choice empty; the bar still receives it, and
        // the rest of the options are still applied.
        try {
            choix = r->GetValueString(Fct_ChoixIcones);
        } catch (const std::exception&) {
        }
        barre->SetEtatGeneral(choix);
    }
    if (FControleAcquisition) {
        // At creation (aNouveau true) the mode is applied unconditionally. Later it is applied
        // only when it changed: after the options window, a frequency meter that was on and stays
        // on skips the call.
        if (aNouveau || FControleAcquisition->ModeFrequencemetre() != frequencemetreAvant)
            FControleAcquisition->Modefrquencemtre1Click();
        FControleAcquisition->AcquisitionTRMS1Click();
    }
    (void)aInit;
    // Cached here for LanceCalculAuto(), which therefore follows a changed option only after this
    // method has run.
    FLanceCalculAuto = r->GetValueBoolean(Fct_LanceCalcul);
}

void TFicheMainBase::ActionFicheOptions() {
    TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau();
    if (r && r->GetValueBoolean(Fct_ActiveMotDePasse)) {
        std::string saisi;
        // Cancelling the question leaves quietly, whereas a wrong password raises an error for the
        // caller to report.
        if (!TQuestionneur::DemandeTexte(i18n::_("Veuillez saisir le mot de passe"), i18n::_("Mot de passe :"), saisi,
                                         true))
            return;
        if (!VerifieMotDePasseOptions(saisi)) LeveErreurNiveau1(i18n::_("Mot de passe incorrect"));
    }
    // No sensor look-up while the options are open.
    struct Restaure {
        // Puts back the earlier value rather than true: a look-up already forbidden before the
        // options were opened stays forbidden afterwards. It also runs when OuvreFenetre throws.
        bool& d;
        bool v;
        ~Restaure() { d = v; }
    } restaure{FDetectionAutoriser, FDetectionAutoriser};
    FDetectionAutoriser = false;
    TMenuPrincipal::OuvreFenetre(3, true);
}

void TFicheMainBase::SaveOPT(const std::string& aAncienNomConfig) {
    TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau();
    TConfiguration_Fonction_Local* l = Configuration_Fonction_Local();
    if (!r) return;
    bool reseau = false;
    try {
        // A missing local configuration or an unreadable option counts as false, so the shared
        // file is then saved. Only an option read as true stops the save.
        reseau = l && l->GetValueBoolean(FctL_OptionsProf);
    } catch (const std::exception&) {
    }
    if (reseau) return;
    try {
        r->SaveOption(aAncienNomConfig);
    } catch (const std::exception&) {
    }
}

// Does not depend on FctL_OptionsProf: the local file is written even when SaveOPT leaves the
// shared one alone.
void TFicheMainBase::SaveOPTLocal() {
    if (TConfiguration_Fonction_Local* l = Configuration_Fonction_Local()) try {
            l->SaveOption();
        } catch (const std::exception&) {
        }
}

void TFicheMainBase::CopieEcranPressePapier() {
    QPixmap image;
    // Window 0 stands for the whole desktop of the screen. The screen showing this window is
    // preferred, then the primary one; with neither, the image stays null and the fallback below
    // applies.
    if (QScreen* ecran = screen() ? screen() : QGuiApplication::primaryScreen()) image = ecran->grabWindow(0);
    // A platform that cannot grab the desktop gives the main window.
    if (image.isNull()) image = grab();
    QGuiApplication::clipboard()->setPixmap(image);
}

// The order is the rule here: the camera is released first, because both ways on, raising the
// running program or starting it, may need the device.
void TFicheMainBase::CaptureVideoLogiciel() {
    // The synchronised capture lets the camera go, so that the other program can open it.
    if (IFicheAvancePlan* avance = FManagerPlanDeTravail ? FManagerPlanDeTravail->FicheAvancePlan() : nullptr)
        if (avance->CameraConnectee()) avance->DeconnecteCamera();
    // A negative index means that no such client is known. Returning after the message avoids
    // starting a second copy.
    if (BroadCast && BroadCast->IndexClient("PiroxCapture") >= 0) {
        BroadCast->Send_String("BringToFront", "PiroxCapture");
        return;
    }
    // Only the program of the installation, started without a shell.
    std::error_code ec;
    // The error code overload keeps a file system failure from throwing; it simply counts as a
    // missing file. The start is attempted only when the file exists, and both failures end in the
    // same message.
    if (!std::filesystem::is_regular_file(ProgrammeCaptureVideo, ec) ||
        !QProcess::startDetached(QString::fromStdString(ProgrammeCaptureVideo), {}))
        LeveErreurNiveau1(i18n::_("Impossible de trouver ") + ProgrammeCaptureVideo);
}

void TFicheMainBase::ViderMenuExportPirox() {
    QMenu* sous = FMenuPrincipal ? FMenuPrincipal->Menu("&Fichier|Export Pirox") : nullptr;
    if (!sous) return;
    // actions() returns a list of its own, so removing entries from the menu does not disturb the
    // loop. Removing an action does not destroy it, hence the delete, which also drops its
    // connection.
    for (QAction* a : sous->actions()) {
        sous->removeAction(a);
        delete a;
    }
    sous->setEnabled(false);
}

void TFicheMainBase::MAJClientExportPirox(const std::string& listeClient) {
    // Rebuilt from nothing on each call, so instances that have ended disappear and none is listed
    // twice.
    ViderMenuExportPirox();
    QMenu* sous = FMenuPrincipal ? FMenuPrincipal->Menu("&Fichier|Export Pirox") : nullptr;
    if (!sous) return;
    // Splitting on runs of CR and LF accepts either line ending. A line "a b Pirox2 c" gives the
    // item "Pirox2"; a line with fewer than three words is skipped.
    for (const QString& ligne : QString::fromStdString(listeClient).split(QRegularExpression("[\r\n]+"),
                                                                          Qt::SkipEmptyParts)) {
        const QStringList mots = ligne.split(' ', Qt::SkipEmptyParts);
        if (mots.size() < 3) continue;
        const std::string nom = mots[2].toStdString();
        QAction* a = sous->addAction(mots[2]);
        // The name is captured by value because the click comes long after the loop's strings are
        // gone. Execute reports a failed export instead of letting it escape into Qt.
        connect(a, &QAction::triggered, this, [this, nom] { Execute([this, nom] { ExporterversPiroxClick(nom); }); });
    }
    sous->setEnabled(!sous->actions().isEmpty());
}

void TFicheMainBase::ExporterversPiroxClick(const std::string& nomInstance) {
    ComPtr<ICourbes2D> courbes = FHub ? FHub->FManagerCourbe2D() : ComPtr<ICourbes2D>();
    if (!courbes || !BroadCast) return;
    ExporteVersInstance(*courbes, *BroadCast, nomInstance);
}

void TFicheMainBase::ExportVersCorvalin() {
    const TExporteVersCorvalin& exporte = ::ExporteVersCorvalin();
    // Both an installed export function and a hub are required, since the hub supplies the edition
    // passed on; otherwise the command does nothing.
    if (!exporte || !FHub) return;
    exporte(FHub->Edition(), "PiroScope", 3, "T", "CH\r\nFréq",
            "{BE8C061A-92EB-4234-8DAD-CA2018A2143C}\r{0B40F490-1268-4841-8022-0945716C5EA8}");
}

void TFicheMainBase::AfficheAide(int contexte, QWidget* fenetre) {
    // Asked from event filters and slots too: the message is shown here, never thrown through Qt.
    Execute([this, contexte, fenetre] { OuvrePage(contexte, fenetre); });
}

void TFicheMainBase::OuvrePage(int contexte, QWidget* fenetre) {
    std::string page;
    if (!CheminsAide.DossierAideHTML.empty()) {
        // The folder is joined without a separator, so DossierAideHTML has to end with one.
        // Context 100 gives the folder followed by "100.html".
        page = CheminsAide.DossierAideHTML + std::to_string(contexte) + ".html";
        std::error_code ec;
        // Clearing the name brings a missing page and an unset folder to the same error below.
        if (!std::filesystem::is_regular_file(page, ec)) page.clear();
    }
    if (page.empty()) {
        QString message = QString::fromStdString(i18n::_("La page d'aide %d est introuvable."));
        message.replace("%d", QString::number(contexte));
        LeveErreurNiveau1(message.toStdString());
    }
    // The dialog asking, kept in front of the others, would hide the page.
    if (!fenetre) fenetre = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
    if (fenetre && fenetre->window() != this) LaissePasserDevant(fenetre->window());
    // The page is captured by value because the opener may call this after OuvrePage has returned.
    auto sansProgramme = [page] {
        QString message = QString::fromStdString(i18n::_("Aucun programme ne peut ouvrir la page d'aide %s"));
        message.replace("%s", QString::fromStdString(page));
        LeveErreurNiveau1(message.toStdString());
    };
    if (OuvrePageAide) {
        if (!OuvrePageAide(page)) sansProgramme();
        return;
    }
    // The opener's failure is known once it has ended.
    const bool lance = OuvreFichierBureau(page, [sansProgramme] {
        // By now the Execute of AfficheAide has finished, so the error needs a new one. The window
        // is looked up again because it may have been closed in the meantime.
        if (TFicheMainBase* m = Instance()) m->Execute(sansProgramme);
    });
    // A start that fails at once is raised here, within the caller's Execute.
    if (!lance) sansProgramme();
}

void TFicheMainBase::LiaisonAide() {
    if (ModeDebug()) return;
    std::error_code ec;
    if (CheminsAide.DossierAideHTML.empty() || !std::filesystem::is_directory(CheminsAide.DossierAideHTML, ec))
        TQuestionneur::Informe(TTypeDialogue::Avertissement, MsgFichierAideIntrouvable());
}

void TFicheMainBase::I18NChangeLangueEvent() {
    // The texts are read again first, as both the list and the translator depend on the language
    // now in force.
    ResStrings = QString::fromStdString(TexteRessourcesSkin()).split("\r\n");
    if (TIcone* barre = BarreIcones()) barre->MAJTextes();
    if (!FTraducteurSkin) return;
    // The translator is taken out while its texts change, then installed again; Qt announces each
    // of these steps to the widgets with a language change event, which makes them ask for their
    // texts anew.
    QCoreApplication::removeTranslator(FTraducteurSkin.get());
    FTraducteurSkin->Charge(ResStrings);
    QCoreApplication::installTranslator(FTraducteurSkin.get());
}

void TFicheMainBase::ChangeLangue(int code) {
    // The language is switched before anything else, since the skin texts reloaded last are taken
    // in that language. The hub follows only once its edition and its processing part both exist.
    TI18N::CodeLangue(code, true);
    if (FHub && FHub->FEdition && FHub->FTraitement) FHub->ChargeLangue(code);
    I18NChangeLangueEvent();
}

void TFicheMainBase::CreePanneauDebug() {
    auto* dock = new QDockWidget(this);
    dock->setObjectName("PanneauDebug");
    dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    PanneauDebug = new QWidget(dock);
    auto* ligne = new QHBoxLayout(PanneauDebug);
    // Each button goes through Execute, so the error raised on purpose by "1" reaches the
    // application handler. The object name carries the label, for example "BoutonDebug_fr".
    auto bouton = [&](const char* texte, std::function<void()> action) {
        auto* b = new QPushButton(texte, PanneauDebug);
        b->setObjectName(QString("BoutonDebug_") + texte);
        connect(b, &QPushButton::clicked, this, [this, action] { Execute(action); });
        ligne->addWidget(b);
    };
    bouton("1", [] { LeveErreurNiveau1(i18n::_("Division par zéro")); });
    bouton("2", [this] { CreeDonneesTest(); });
    bouton("fr", [this] { ChangeLangue(TI18N::CodeFrancais); });
    bouton("en", [this] { ChangeLangue(TI18N::CodeAnglais); });
    bouton("ar", [this] { ChangeLangue(TI18N::CodeArabe); });
    dock->setWidget(PanneauDebug);
    addDockWidget(Qt::BottomDockWidgetArea, dock);
}

void TFicheMainBase::CreeDonneesTest() {
    ComPtr<ICourbes2D> courbes = FHub ? FHub->FManagerCourbe2D() : ComPtr<ICourbes2D>();
    if (!courbes) return;
    constexpr int n = 2000;
    ComPtr<ICourbe2D> c;
    OleCheck(courbes->CreationCourbe2D("Tension", n, c.Put()));
    ComPtr<ICourbe1D> x, y;
    OleCheck(c->Get_X(x.Put()));
    OleCheck(c->Get_Y(y.Put()));
    OleCheck(x->Set_Nom("Temps"));
    std::mt19937 alea(std::random_device{}());
    std::uniform_int_distribution<int> bruit(0, 1);
    for (int i = 0; i < n; ++i) {
        const double t = 0.001 * i;
        // Runs from 50 at i = 0 to 130 at i = 1999. As it multiplies t inside the sine, the
        // instantaneous frequency climbs faster, to about 210 at the end, still well below half
        // the 1000 Hz sampling rate.
        const double f = 50 + 80.0 * i / (n - 1);
        OleCheck(x->Set_Valeur(t, i));
        // The difference of two draws of 0 or 1 gives noise of -1, 0 or 1, with 0 twice as likely
        // as either other value. Added to the sine of amplitude 2, the points stay between -3 and
        // 3.
        OleCheck(y->Set_Valeur(2 * std::sin(2 * M_PI * f * t) + bruit(alea) - bruit(alea), i));
    }
    // The test surface: 10 x 10 values of a bump over its axes, on a curve of its own.
    constexpr int cote = 10;
    ComPtr<ICourbe2D> porteuse;
    OleCheck(courbes->CreationCourbe2D("Surface", cote, porteuse.Put()));
    OleCheck(porteuse->CreationCourbe3D(cote, cote));
    ComPtr<ICourbe3D> surface;
    OleCheck(porteuse->Get_C3D(surface.Put()));
    if (surface)
        for (int i = 0; i < cote; ++i) {
            OleCheck(surface->Set_ValeurX(i, i));
            OleCheck(surface->Set_ValeurY(i, i));
            // The product is zero along the edges (i or j equal to 0 or 9, within rounding) and
            // highest at the four middle points, about 0.97 for i = j = 4.
            for (int j = 0; j < cote; ++j)
                OleCheck(surface->Set_ValeurZ(i, j, std::sin(M_PI * i / (cote - 1)) * std::sin(M_PI * j / (cote - 1))));
        }
    // Deferred notifications are replayed once both curves are filled, so that their receivers do
    // not meet half-built data.
    RejoueMessagesDifferes();
}

void TFicheMainBase::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    if (!FPremierAffichage) return;
    // Cleared before the work is queued, so hiding and showing the window again does not apply the
    // first-show options twice.
    FPremierAffichage = false;
    // After the card is set up for the first show.
    QTimer::singleShot(0, this, [this] { Execute([this] { RepercuteOptionSurPirox(true, false); }); });
}

void TFicheMainBase::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F8 && (e->modifiers() & Qt::ControlModifier) && (e->modifiers() & Qt::ShiftModifier)) {
        // Only the flag flips here; the menu items that depend on it follow at the next
        // RepercuteOptionSurPirox. Returning without the base class consumes the key.
        ModeExpert = !ModeExpert;
        return;
    }
    QMainWindow::keyPressEvent(e);
}
