// The main window's smaller duties: the skin's three files, the options applied to the window (number
// format, default curve style, timing page), the hidden expert flag, the screen copy, the option
// files saved by the local choice, and the recent files kept across a restart.
#include "../chemins_construction.h"
#include "app/main/broadcastqt.h"
#include "app/main/exportinstance.h"
#include "app/main/menuprincipal.h"
#include "app/main/skin.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/general.h"
#include "core/base/xml/fichierblocs.h"
#include "core/program/nomsprocessus.h"
#include "shared/arrondie.h"
#include "shared/traitement.h"
#include "tests/app/panneau_environnement.h"
#include "tests/app/pages_aide_test.h"
#include "tests/app/programme_scripte.h"

#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <chrono>
#include <filesystem>
#include <thread>
#include <fstream>

namespace {

// Each test gets a fresh main window from the base fixture. Vus collects the messages shown, each
// stored as a digit, a colon and the text. It is emptied after the base SetUp, so messages from
// building the window don't count and a test can compare the whole vector.
class FicheMainActions : public PanneauFenetre {
protected:
    void SetUp() override {
        PanneauFenetre::SetUp();
        Vus.clear();
    }
    TMenuPrincipal& Menu() { return *fiche->MenuPrincipal(); }
};

TEST(SkinFichiers, ThreeFilesOfOneSkin) {
    // The process number in the folder name keeps two runs at the same time from writing over each
    // other's skin files.
    const std::string d = (std::filesystem::temp_directory_path() / ("pirox-skin-trois-" + std::to_string(getpid()))).string() + "/";
    std::filesystem::create_directories(d);
    std::ofstream(d + "B.bsf") << "QWidget { color: #010101; }";
    std::ofstream(d + "B.dia") << "QDialog { color: #020202; }";
    std::ofstream(d + "B.too") << "QDialog { color: #030303; }";
    // Only the .bsf path is given; the .dia and .too companions are found beside it under the same
    // base name. The ofstream temporaries above are closed at the end of their statements, so the
    // three files are complete by now.
    const TFeuillesSkin f = ChargeFeuillesSkin(d + "B.bsf");
    EXPECT_TRUE(f.Fiche.contains("#010101"));
    EXPECT_FALSE(f.Fiche.contains("#020202"));
    EXPECT_TRUE(f.Dialogue.contains("#010101"));
    EXPECT_TRUE(f.Dialogue.contains("#020202"));
    EXPECT_FALSE(f.Dialogue.contains("#030303"));
    EXPECT_TRUE(f.Outils.contains("#030303"));
    EXPECT_FALSE(f.Outils.contains("#020202"));
    // The companions' own rules come after the windows' ones, so that they win.
    EXPECT_GT(f.Dialogue.indexOf("#020202"), f.Dialogue.indexOf("#010101"));
    // Without its .too companion, the tools sheet falls back to the window rules alone. Both sides
    // are trimmed so that blanks left by joining the sheets don't matter.
    std::filesystem::remove(d + "B.too");
    EXPECT_EQ(ChargeFeuillesSkin(d + "B.bsf").Outils.trimmed(), f.Fiche.trimmed());
    std::filesystem::remove_all(d);
}

TEST_F(FicheMainActions, OptionsReachTheRoundingObjectAndTheCurveStyle) {
    TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau();
    IArrondie* a = nullptr;
    OleCheck(fiche->GestionManager()->FTraitement->CoArrondie(&a));
    ASSERT_NE(a, nullptr);
    // Each pass uses its own numbers, so a value left by the pass before can't satisfy the checks:
    // (false, true) gives 6 digits and style 2, (true, false) gives 5 and 1, (false, false) gives
    // 7 and 3.
    for (const auto& [init, nouveau] : {std::pair{false, true}, std::pair{true, false}, std::pair{false, false}}) {
        const int chiffres = init ? 5 : nouveau ? 6 : 7;
        r->SetValue(Fct_TypeNotation, 0);
        r->SetValue(Fct_NombreChiffresIngenieur, chiffres);
        r->SetValue(Fct_StyleDefaut, chiffres - 4);
        r->MAJ();
        fiche->RepercuteOptionSurPirox(init, nouveau);
        // The starting values differ from the expected ones: type must come back as 0 and c as 5,
        // 6 or 7, so a call that fills in nothing is noticed.
        int32_t type = -1, c = 0, apres = 0, smin = 0, smax = 0;
        int16_t zero = 0;
        OleCheck(a->RecupereParametreNotation(&type, &zero, &c, &apres, &smin, &smax));
        EXPECT_EQ(type, 0);
        EXPECT_EQ(c, chiffres);
        int32_t style = -1;
        OleCheck(fiche->GestionManager()->FManagerCourbe2D()->Get_StyleDefaut(&style));
        EXPECT_EQ(style, chiffres - 4);
    }
}

TEST_F(FicheMainActions, ExpertFlagTogglesAndTimerNeedsACardWithATimer) {
    // ModeExpert is static and outlives the window, so the first checks compare with the value
    // found here rather than assume one.
    const bool avant = TFicheMainBase::ModeExpert;
    // sendEvent delivers the key press straight to the window before returning, so the flag can be
    // read on the next line without waiting.
    auto ctrlMajF8 = [&] {
        QKeyEvent e(QEvent::KeyPress, Qt::Key_F8, Qt::ControlModifier | Qt::ShiftModifier);
        QApplication::sendEvent(fiche.get(), &e);
    };
    ctrlMajF8();
    EXPECT_NE(TFicheMainBase::ModeExpert, avant);
    ctrlMajF8();
    EXPECT_EQ(TFicheMainBase::ModeExpert, avant);
    // From a known false, the key press below turns the flag on, and timer1 must not appear from
    // the toggle alone. The options are then applied a second time with the flag already true.
    TFicheMainBase::ModeExpert = false;
    fiche->RepercuteOptionSurPirox(false, false);
    EXPECT_FALSE(Menu().Action("timer1")->isVisible());
    ctrlMajF8();
    EXPECT_FALSE(Menu().Action("timer1")->isVisible());
    // Applied again in expert mode: still hidden, no driver of the system has a timer (a card with
    // one: tests/app/logique_timer_test.cpp).
    fiche->RepercuteOptionSurPirox(false, false);
    EXPECT_TRUE(TFicheMainBase::ModeExpert);
    EXPECT_FALSE(Menu().Action("timer1")->isVisible());
    // Put back by hand, because the static flag would otherwise carry expert mode into the tests
    // that follow in this process.
    TFicheMainBase::ModeExpert = false;
}

TEST_F(FicheMainActions, ScreenCopyOnTheClipboard) {
    fiche->resize(400, 300);
    fiche->show();
    // Emptied first, so that an image found afterwards can only come from the action.
    QApplication::clipboard()->clear();
    // trigger() does nothing on a disabled action, so this check separates a menu state problem
    // from a failed copy.
    ASSERT_TRUE(Menu().Action("CopieGraphique1")->isEnabled());
    Menu().Action("CopieGraphique1")->trigger();
    const QImage image = QApplication::clipboard()->image();
    // Offscreen, the platform cannot grab the desktop: the main window is taken.
    EXPECT_FALSE(image.isNull());
    // Lower bounds only: a grab of the whole desktop would be larger than the 400 x 300 window and
    // is just as valid.
    EXPECT_GE(image.width(), 400);
    EXPECT_GE(image.height(), 300);
    fiche->hide();
}

TEST_F(FicheMainActions, MissingCaptureProgramNamedByItsPath) {
    QAction* capture = Menu().Action("CapturevideoLogiciel");
    capture->setVisible(true);
    ASSERT_TRUE(capture->isEnabled());
    capture->trigger();
    // weakly_canonical accepts a path whose last parts don't exist, which is the case tested here,
    // and still yields the normalised spelling that the message must contain.
    const std::string attendu =
        std::filesystem::weakly_canonical(std::filesystem::path(CheminConstruction()) / "CaptureVideo" / "CaptureVideo")
            .string();
    // Comparing the whole vector also proves that there was exactly one message.
    EXPECT_EQ(Vus, (std::vector<std::string>{"1:Impossible de trouver " + attendu}));
}

// "Capture vidéo" starts the program found at its path, without a shell and without arguments; a
// file there that cannot be run is reported like a missing one.
TEST_F(FicheMainActions, CaptureProgramStartedFromItsPath) {
    QAction* capture = Menu().Action("CapturevideoLogiciel");
    capture->setVisible(true);
    const std::string dossier = Chemin("installation/CaptureVideo");
    std::filesystem::create_directories(dossier);
    // The script's output file doubles as proof that it ran: the shell creates lance.txt only when
    // the program is really started.
    const std::string programme = dossier + "/CaptureVideo", marque = dossier + "/lance.txt";
    // The stand-in writes its arguments beside itself.
    std::ofstream(programme) << "#!/bin/sh\necho \"[$#]$*\" > '" << marque << "'\n";
    // The order matters: the file without execute permission comes first, while lance.txt can't
    // exist yet. The second pass creates it, and nothing removes it in between.
    const struct {
        std::filesystem::perms droits;
        bool lance;
    } cas[] = {{std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, false},
               {std::filesystem::perms::owner_all, true}};
    fiche->ProgrammeCaptureVideo = programme;
    for (const auto& c : cas) {
        Vus.clear();
        // By default permissions() replaces the whole set, so the first case leaves no execute bit
        // for anyone.
        std::filesystem::permissions(programme, c.droits);
        capture->trigger();
        if (c.lance) {
            EXPECT_TRUE(Vus.empty()) << Vus.front();
            // The program runs on its own after trigger() returns, so its trace has to be waited
            // for.
            ASSERT_TRUE(Attends([&] { return std::filesystem::exists(marque); }));
            std::string recu;
            // A second wait is needed because the shell creates the file for the redirection
            // before echo writes into it; for a moment it exists but is empty.
            ASSERT_TRUE(Attends([&] {
                std::ifstream in(marque);
                std::getline(in, recu);
                return !recu.empty();
            }));
            // The script prints the argument count in brackets, then the arguments. "[0]" with
            // nothing after it therefore means that none were passed.
            EXPECT_EQ(recu, "[0]");
        } else {
            EXPECT_EQ(Vus, (std::vector<std::string>{"1:Impossible de trouver " + programme}));
            EXPECT_FALSE(std::filesystem::exists(marque));
        }
    }
}

TEST_F(FicheMainActions, OptionFilesChosenByTheLocalNetworkKey) {
    TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau();
    TConfiguration_Fonction_Local* l = Configuration_Fonction_Local();
    const std::string opt = r->NomFichier_Option(), chr = l->NomFichier_Option();
    // Both files are removed first, so that finding one later proves which call wrote it. The
    // error code keeps a failed removal from throwing.
    std::error_code ec;
    std::filesystem::remove(opt, ec);
    std::filesystem::remove(chr, ec);
    // With the local key on, SaveOPT must leave the network option file unwritten and SaveOPTLocal
    // writes the local one. With it off, further down, SaveOPT writes the network file again.
    l->SetValue(FctL_OptionsProf, true);
    fiche->SaveOPT();
    EXPECT_FALSE(std::filesystem::exists(opt));
    fiche->SaveOPTLocal();
    EXPECT_TRUE(std::filesystem::exists(chr));
    l->SetValue(FctL_OptionsProf, false);
    fiche->SaveOPT();
    EXPECT_TRUE(std::filesystem::exists(opt));
}

TEST_F(FicheMainActions, DebugPanelButtons) {
    fiche->CreePanneauDebug();
    // The panel's buttons are found by object name, "BoutonDebug_" followed by the key: "1" and
    // "2" for the actions, a language code for the others.
    auto bouton = [&](const char* t) {
        auto* b = fiche->PanneauDebug->findChild<QPushButton*>(QString("BoutonDebug_") + t);
        EXPECT_NE(b, nullptr) << t;
        return b;
    };
    // This button provokes a division by zero. The program must survive it and report it as an
    // ordinary message.
    bouton("1")->click();
    ASSERT_FALSE(Vus.empty());
    EXPECT_EQ(Vus.back(), "1:Division par zéro");
    // One click creates both the "Tension" curve and the "Surface" one looked up further down.
    bouton("2")->click();
    ComPtr<ICourbe2D> c;
    OleCheck(fiche->GestionManager()->FManagerCourbe2D()->RechercherCourbe("Tension", c.Put()));
    ASSERT_TRUE(c);
    ComPtr<ICourbe1D> x, y;
    OleCheck(c->Get_X(x.Put()));
    OleCheck(c->Get_Y(y.Put()));
    std::string nom;
    OleCheck(x->Get_Nom(&nom));
    EXPECT_EQ(nom, "Temps");
    int32_t n = 0;
    OleCheck(y->Get_NbData(&n));
    EXPECT_EQ(n, 2000);
    double t = 0;
    // The last of the 2000 points, index 1999, lies at 1.999, which fits a time step of 0.001
    // starting from 0.
    OleCheck(x->Get_Valeur(1999, &t));
    EXPECT_DOUBLE_EQ(t, 1.999);
    // A sine from 50 to 130 Hz with a noise of -1, 0 or 1.
    for (int i = 0; i < n; i += 37) {
        double ti = 0, v = 0;
        OleCheck(x->Get_Valeur(i, &ti));
        OleCheck(y->Get_Valeur(i, &v));
        // The frequency rises linearly with the index: 50 at i = 0, about 90 at i = 999 and 130 at
        // i = 1999. The loop samples every 37th point, up to 1998.
        const double f = 50 + 80.0 * i / (n - 1);
        // Taking away the sine of amplitude 2 leaves the noise alone. It is random, so only its
        // form can be checked: a whole number to within 1e-9, and no larger than 1 in size.
        const double bruit = v - 2 * std::sin(2 * M_PI * f * ti);
        EXPECT_NEAR(bruit, std::round(bruit), 1e-9) << i;
        EXPECT_LE(std::abs(std::round(bruit)), 1.0) << i;
    }
    // The 10 x 10 test surface.
    ComPtr<ICourbe2D> porteuse;
    OleCheck(fiche->GestionManager()->FManagerCourbe2D()->RechercherCourbe("Surface", porteuse.Put()));
    ASSERT_TRUE(porteuse);
    // A surface isn't looked up directly: it hangs from a 2D curve, which is found by name and
    // then asked for its 3D part.
    ComPtr<ICourbe3D> surface;
    OleCheck(porteuse->Get_C3D(surface.Put()));
    ASSERT_TRUE(surface);
    int32_t nx = 0, ny = 0;
    OleCheck(surface->Get_NbX(&nx));
    OleCheck(surface->Get_NbY(&ny));
    EXPECT_EQ(nx, 10);
    EXPECT_EQ(ny, 10);
    double zMax = 0;
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j) {
            double z = 0;
            OleCheck(surface->Get_ValeurZ(i, j, &z));
            zMax = std::max(zMax, z);
        }
    // The maximum starts at 0, so a surface left flat at zero would fail here.
    EXPECT_GT(zMax, 0.5);
    // French comes last on purpose: the check after the loop reads a French text, and the window
    // is left in that language.
    for (const auto& [b, langue] : {std::pair{"en", "en"}, std::pair{"ar", "ar"}, std::pair{"fr", "fr"}}) {
        bouton(b)->click();
        EXPECT_EQ(i18n::LangueUtilisee(), langue);
        // The entry has to be present after each switch, which shows that the window's strings
        // were filled for that language too.
        EXPECT_FALSE(fiche->ResStrings.filter("MORECOLORS=").isEmpty());
    }
    EXPECT_TRUE(fiche->ResStrings.contains("MSG_BTN_YES=&Oui"));
}

TEST_F(FicheMainActions, DocumentCarriesTheProgramVersionAndKeepsTheOneRead) {
    const std::string doc = Chemin("version" + SuffixeDocument());
    ASSERT_TRUE(fiche->Save(doc, true));
    std::string texte;
    bool ansi = false;
    ASSERT_TRUE(fichierdocument::Lit(doc, texte, ansi));
    // The expected version is computed rather than written out, so the test holds when the
    // program's version changes.
    const std::string version = TexteVersionFichier(false, "", "");
    EXPECT_NE(texte.find("<VERSIONFICHIER>" + version + "</VERSIONFICHIER>"), std::string::npos);
    // A document written by another version: that version is kept as the last read.
    const size_t p = texte.find("<VERSIONFICHIER>" + version);
    ASSERT_NE(p, std::string::npos);
    // 16 is the length of "<VERSIONFICHIER>", so p + 16 is the first character of the version.
    // Only version.size() characters are replaced, which leaves the closing tag intact.
    texte.replace(p + 16, version.size(), "9.8.7.6");
    fichierblocs::EcritFichier(doc, {texte}, true);
    ASSERT_TRUE(fiche->Open(doc));
    EXPECT_EQ(fiche->FParametreDiversPirox.VersionDuDernierFichierLu, "9.8.7.6");
}

TEST_F(FicheMainActions, RecentFilesKeptAcrossARestart) {
    const std::string doc = Chemin("recent" + SuffixeDocument());
    ASSERT_TRUE(fiche->Save(doc, true));
    // The old window is destroyed before the new one is built. Assigning directly would construct
    // the second while the first still lived, which is no restart. The list must then come from
    // what outlived the first window.
    fiche.reset();
    fiche = std::make_unique<TFicheMainBase>();
    ASSERT_FALSE(fiche->FichiersRecents.isEmpty());
    EXPECT_EQ(fiche->FichiersRecents.front().toStdString(), doc);
    QMenu* recents = nullptr;
    // The submenu is found by its text among the items of the File menu that carry a menu.
    for (QAction* a : Menu().Menu("&Fichier")->actions())
        if (a->menu() && a->text() == "Fichiers récents") recents = a->menu();
    ASSERT_NE(recents, nullptr);
    ASSERT_FALSE(recents->actions().isEmpty());
    // The newest file comes first, both in the window's list and in the submenu.
    EXPECT_EQ(recents->actions().front()->text().toStdString(), doc);
}

} // namespace

namespace {
// "Export Pirox" through the program's own wiring: the list of the running instances makes the
// submenu's items (disabled with none); an item sends the document's curves to that instance.
TEST_F(FicheMainActions, ExportPiroxListsTheInstancesAndSendsTheCurves) {
    QMenu* sous = Menu().Menu("&Fichier|Export Pirox");
    ASSERT_NE(sous, nullptr);
    EXPECT_FALSE(sous->isEnabled());
    EXPECT_TRUE(sous->actions().isEmpty());
    // Two curves in the document.
    ComPtr<ICourbes2D> gestionnaire = fiche->GestionManager()->FManagerCourbe2D();
    // The curves have different lengths, 3 and 2, so that a swap or a size taken from the wrong
    // curve shows in the data received.
    for (const auto& [nom, valeurs] : {std::pair<std::string, std::vector<double>>{"Ucap", {1, 2, 3}},
                                       std::pair<std::string, std::vector<double>>{"Icap", {4, 5}}}) {
        ComPtr<ICourbe2D> c;
        OleCheck(gestionnaire->CreationCourbe2D(nom, static_cast<int32_t>(valeurs.size()), c.Put()));
        ComPtr<ICourbe1D> y;
        OleCheck(c->Get_Y(y.Put()));
        // Set_Valeur takes the value first and the index second, the reverse of Get_Valeur's
        // order.
        for (size_t i = 0; i < valeurs.size(); ++i) OleCheck(y->Set_Valeur(valeurs[i], static_cast<int32_t>(i)));
    }

    // Both instances are built on this same path, within the test's own folder.
    const std::string prive = Chemin("prive");
    TBroadCast pirox(prive);
    pirox.SetNomApplication("Pirox");
    // The target and the reception are linked to the window and to pirox before Loaded() is
    // called.
    TCibleReceptionQt cible(fiche.get());
    RelieCibleReception(cible, *fiche);
    TReceptionInstance reception(cible, {});
    RelieReception(pirox, reception);
    pirox.Loaded();
    // This test never calls pirox.Traite() itself, unlike the capture program's test, whose wait
    // does so.
    TBroadCastQt service(pirox);
    TFicheMainBase::BroadCast = &pirox;
    // The static pointer refers to a local object. This guard resets it on every way out, a failed
    // ASSERT included. Being declared after pirox, it is destroyed before it, so the pointer never
    // dangles.
    struct Remet {
        ~Remet() { TFicheMainBase::BroadCast = nullptr; }
    } remet;

    // The other instance, in its own thread as another process would be.
    std::atomic<bool> pret{false}, arret{false};
    // A plain string is enough: while the thread runs, only the thread uses it, and the test reads
    // it after join(). The two flags are atomic because both threads use them at the same time.
    std::string recu;
    std::thread autre([&] {
        TBroadCast bio(prive);
        bio.SetNomApplication("PiroxBio");
        // Only data of type 0 is kept, so anything else received neither ends the loop nor
        // overwrites the curves.
        bio.OnReceiveData = [&](TBroadCast&, const std::string&, int32_t, const std::string& d, int32_t type) {
            if (type == 0) recu = d;
        };
        bio.Loaded();
        // The time limit ends the thread even if nothing arrives, so that the join can't block for
        // good.
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!arret && recu.empty() && std::chrono::steady_clock::now() < limite) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            bio.Traite();
            // Seeing Pirox from this side is half of the meeting; the main thread waits for this
            // flag and for its own submenu item.
            if (bio.IndexClient("Pirox") >= 0) pret = true;
        }
    });
    // A failed ASSERT returns from the test at once, and destroying a thread that is still
    // joinable ends the process. This guard asks the thread to stop and joins it first. The
    // joinable() test covers the normal path, where join() was already called.
    struct Joint {
        std::thread& t;
        std::atomic<bool>& arret;
        ~Joint() {
            arret = true;
            if (t.joinable()) t.join();
        }
    } joint{autre, arret};
    ASSERT_TRUE(Attends([&] { return pret && !sous->actions().isEmpty(); }));
    ASSERT_EQ(sous->actions().size(), 1);
    EXPECT_TRUE(sous->isEnabled());
    EXPECT_EQ(sous->actions()[0]->text(), "PiroxBio");
    sous->actions()[0]->trigger();
    // The thread leaves its loop once data has arrived or the limit has passed. Joining here makes
    // recu safe to read and also ends the other instance, which lives inside the thread.
    autre.join();
    TCourbes_Pirox courbes;
    ASSERT_TRUE(DecompacteCourbes(recu.data(), recu.size(), courbes)) << recu.size();
    ASSERT_EQ(courbes.size(), 2u);
    EXPECT_EQ(NomCourbeVersTexte(courbes[0].Y.Nom), "Ucap");
    EXPECT_EQ(courbes[0].Y.Data, (TData{1, 2, 3}));
    EXPECT_EQ(NomCourbeVersTexte(courbes[1].Y.Nom), "Icap");
    EXPECT_EQ(courbes[1].Y.Data, (TData{4, 5}));
    // The abscissae travel with the ordinates, one for each point of the two-point curve.
    EXPECT_EQ(courbes[1].X.Data.size(), 2u);
    // The other instance has ended: no item any more.
    EXPECT_TRUE(Attends([&] { return sous->actions().isEmpty(); }));
    EXPECT_FALSE(sous->isEnabled());
}

// "Exporter vers Corvalin" is there once the companion link is, with the window's arguments.
TEST_F(FicheMainActions, CompanionExportWithTheWindowsArguments) {
    QAction* corvalin = Menu().Action("ExporterVersCorvalin");
    ASSERT_NE(corvalin, nullptr);
    // As the editions that offer it show it.
    corvalin->setVisible(true);
    // Availability is recomputed only on request here, so it is called once before the link is
    // registered and once after.
    Menu().MAJDisponibilite();
    EXPECT_FALSE(corvalin->isEnabled());
    EXPECT_EQ(corvalin->toolTip().toStdString(), TMenuPrincipal::IndisponibleTexte);
    std::vector<std::string> vus;
    EnregistreExporteVersCorvalin([&](IEdition* d, const std::string& nom, int mode, const std::string& prefixe,
                                      const std::string& noms, const std::string& unites) {
        // The edition passed must be the window's own object, not merely an equal one, hence the
        // comparison of pointers.
        EXPECT_EQ(d, fiche->GestionManager()->Edition());
        vus = {nom, std::to_string(mode), prefixe, noms, unites};
    });
    // The registered function refers to locals of this test and the registration would outlive
    // them. The guard registers an empty function on the way out, before vus is destroyed.
    struct Retire {
        ~Retire() { EnregistreExporteVersCorvalin({}); }
    } retire;
    Menu().MAJDisponibilite();
    EXPECT_TRUE(corvalin->isEnabled());
    corvalin->trigger();
    // Five arguments are expected, the mode turned into text. The names are separated by "\r\n"
    // but the units by "\r" alone, and the two bracketed identifiers are adjacent literals that
    // form a single string.
    EXPECT_EQ(vus, (std::vector<std::string>{"PiroScope", "3", "T", "CH\r\nFréq",
                                             "{BE8C061A-92EB-4234-8DAD-CA2018A2143C}\r"
                                             "{0B40F490-1268-4841-8022-0945716C5EA8}"}));
}
} // namespace

namespace {
// "Aide de Pirox": context 100's page of the installed HTML help folder; a missing folder or
// page gives its message.
TEST_F(FicheMainActions, HelpPagesByContextNumber) {
    TPagesAideOuvertes pagesAide;
    // A reference, not a copy, so clear() empties the very list in which the opened pages are
    // recorded.
    std::vector<std::string>& ouvertes = pagesAide.pages;
    QAction* aide = Menu().ParChemin("Aide|Aide de Pirox");
    ASSERT_NE(aide, nullptr);
    ASSERT_TRUE(aide->isEnabled());
    // The final slash is part of the path: page names such as "100.html" are appended to it
    // directly.
    const std::string dossier = Chemin("Aide pirox_FRA/");
    std::filesystem::create_directories(dossier);
    std::ofstream(dossier + "2900.html") << "<html></html>";
    // No folder, then a folder without page 100, then with it. The page is created in the last
    // pass and stays, so that case can't come earlier. Page 2900 is there from the start, which
    // shows that the message concerns the page asked for and not an empty folder.
    const struct {
        std::string dossier;
        bool page100;
    } cas[] = {{"", false}, {dossier, false}, {dossier, true}};
    for (const auto& c : cas) {
        Vus.clear();
        ouvertes.clear();
        fiche->CheminsAide.DossierAideHTML = c.dossier;
        if (c.page100) std::ofstream(dossier + "100.html") << "<html></html>";
        aide->trigger();
        if (c.page100) {
            EXPECT_TRUE(Vus.empty()) << Vus.front();
            EXPECT_EQ(ouvertes, (std::vector<std::string>{dossier + "100.html"}));
        } else {
            EXPECT_EQ(Vus, (std::vector<std::string>{"1:La page d'aide 100 est introuvable."})) << c.dossier;
            EXPECT_TRUE(ouvertes.empty());
        }
    }
    // Any other context, as the windows' help buttons ask.
    ouvertes.clear();
    // AfficheAide is run through the window's Execute, and for the absent page 1300 below the
    // failure arrives as a message in Vus.
    fiche->Execute([&] { fiche->AfficheAide(2900); });
    EXPECT_EQ(ouvertes, (std::vector<std::string>{dossier + "2900.html"}));
    Vus.clear();
    fiche->Execute([&] { fiche->AfficheAide(1300); });
    EXPECT_EQ(Vus, (std::vector<std::string>{"1:La page d'aide 1300 est introuvable."}));
}

// At start, a warning when the help of the language in force is not installed, none when it is.
TEST_F(FicheMainActions, MissingHelpWarnedAtStart) {
    const std::string dossier = Chemin("Aide pirox_FRA/");
    const struct {
        std::string chemin;
        bool cree;
        bool avertit;
    } cas[] = {{"", false, true}, {dossier, false, true}, {dossier, true, false}};
    // The second case names a folder that doesn't exist yet; the third creates it at the same
    // path. So it is the folder's presence that silences the warning, not a path being set.
    for (const auto& c : cas) {
        if (c.cree) std::filesystem::create_directories(dossier);
        fiche->CheminsAide.DossierAideHTML = c.chemin;
        Vus.clear();
        // This message carries the prefix "0:", whereas a page that can't be found when asked for
        // gives "1:".
        fiche->LiaisonAide();
        if (c.avertit)
            EXPECT_EQ(Vus, (std::vector<std::string>{"0:Le fichier d'aide est introuvable"})) << c.chemin;
        else
            EXPECT_TRUE(Vus.empty()) << Vus.front();
    }
}

// The program's French help is installed where each edition looks for it: its contents page and
// context 100's page are there, every link of the contents leads to a page, and "Aide de Pirox"
// opens context 100's page.
TEST_F(FicheMainActions, ShippedHelpOpenedByTheMenu) {
    // Works out the help folder as a program installed at bin/pirox would, with the edition passed
    // through the command line's NomFNL. "PiroxBio" leads to share/pirox/Aide/Aide PiroxBio_FRA/.
    const auto aideDe = [](const std::string& edition) {
        TLigneCommande ligne;
        ligne.NomFNL = edition;
        const TNomsProcessus noms = TNomsProcessus::Forme(std::string(CheminConstruction()) + "/bin/pirox", ligne,
                                                          TEnvironnement::DuProcessus());
        return TCheminsAide::Forme(noms, std::string(), "FRA");
    };
    for (const char* edition : {"PiroxPro", "PiroxBio", "PiroxJunior", "PiroxQXL", "PiroxChim", "PiroxScope",
                                "PiroxSpec", "PiroxMoteur", "PiroxKordavi", "PiroxVorsa"}) {
        const std::string dossier = aideDe(edition).DossierAideHTML;
        EXPECT_EQ(dossier, std::string(CheminConstruction()) + "/share/pirox/Aide/Aide " + edition + "_FRA/");
        EXPECT_TRUE(std::filesystem::is_regular_file(dossier + "100.html")) << edition;
    }
    // An empty edition name selects the general help, whose folder is spelled with a lower-case
    // "pirox".
    const TCheminsAide aide = aideDe(std::string());
    ASSERT_EQ(aide.DossierAideHTML, std::string(CheminConstruction()) + "/share/pirox/Aide/Aide pirox_FRA/");
    const std::string sommaire = LitFichierTest(aide.DossierAideHTML + "index.html");
    ASSERT_NE(sommaire.find("<title>Aide de Pirox</title>"), std::string::npos);
    // Captures a link's target up to the closing quote or a "#", so "12.html#a" is checked as the
    // file "12.html".
    const QRegularExpression lien("href=\"([^\"#]*)");
    int liens = 0;
    for (auto m = lien.globalMatch(QString::fromStdString(sommaire)); m.hasNext(); ++liens) {
        const std::string cible = m.next().captured(1).toStdString();
        EXPECT_TRUE(std::filesystem::is_regular_file(aide.DossierAideHTML + cible)) << cible;
    }
    // Without this, a contents page with no links would pass, since the loop would check nothing.
    EXPECT_GT(liens, 0);

    TPagesAideOuvertes pagesAide;
    std::vector<std::string>& ouvertes = pagesAide.pages;
    fiche->CheminsAide = aide;
    Vus.clear();
    // Vus is read only after the click, so its being empty covers both the start-up check and the
    // opening of the page.
    fiche->LiaisonAide();
    Menu().ParChemin("Aide|Aide de Pirox")->trigger();
    EXPECT_TRUE(Vus.empty()) << Vus.front();
    EXPECT_EQ(ouvertes, (std::vector<std::string>{aide.DossierAideHTML + "100.html"}));
}

// "Capture vidéo" with the capture program running: it is brought to front, nothing started.
TEST_F(FicheMainActions, RunningCaptureProgramBroughtToFront) {
    const std::string prive = Chemin("prive");
    TBroadCast pirox(prive);
    pirox.SetNomApplication("Pirox");
    pirox.Loaded();
    TFicheMainBase::BroadCast = &pirox;
    struct Remet {
        ~Remet() { TFicheMainBase::BroadCast = nullptr; }
    } remet;
    std::atomic<bool> connu{false}, arret{false};
    // As in the export test, this is written in the thread and read here only after join().
    std::string recu;
    std::thread capture([&] {
        TBroadCast c(prive);
        c.SetNomApplication("PiroxCapture");
        // The order is expected as a string message, not as the typed data used for curves.
        c.OnReceiveString = [&](TBroadCast&, const std::string&, int32_t, const std::string& t) { recu = t; };
        c.Loaded();
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!arret && recu.empty() && std::chrono::steady_clock::now() < limite) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            c.Traite();
            if (c.IndexClient("Pirox") >= 0) connu = true;
        }
    });
    struct Joint {
        std::thread& t;
        std::atomic<bool>& arret;
        ~Joint() {
            arret = true;
            if (t.joinable()) t.join();
        }
    } joint{capture, arret};
    // Both sides must know each other before the click: if Pirox didn't yet see the capture
    // program, the action would have no instance to bring forward. Here pirox is made to process
    // its messages by hand at each attempt.
    ASSERT_TRUE(Attends([&] {
        pirox.Traite();
        return connu && pirox.IndexClient("PiroxCapture") >= 0;
    }));
    QAction* action = Menu().Action("CapturevideoLogiciel");
    action->setVisible(true);
    action->trigger();
    capture.join();
    EXPECT_EQ(recu, "BringToFront");
    // No message either: the "Impossible de trouver" path wasn't taken.
    EXPECT_TRUE(Vus.empty()) << Vus.front();
}
} // namespace

namespace {
// Input 3's button: its own skin element on the Q7 box, except with the QXL skin or the "SKIN"
// switch; the panel wears it after the skin is loaded.
TEST_F(FicheMainActions, InputThreeButtonSkinElement) {
    // Only the first case gives "buttonI"; each of the others changes one condition: the skin, the
    // switch or the card. IC_KaltoQ7B doesn't count as the Q7, and the QXL skin is recognised with
    // or without a folder before its name.
    const struct {
        int32_t carte;
        bool modeSkin;
        const char* chemin;
        const char* element;
    } cas[] = {
        {IC_KaltoQ7, false, "/skins/XP Bleu.bsf", "buttonI"},  {IC_KaltoQ7, false, "/skins/PiroxQXL.bsf", "button"},
        {IC_KaltoQ7, true, "/skins/XP Bleu.bsf", "button"},    {IC_KaltoRX4, false, "/skins/XP Bleu.bsf", "button"},
        {IC_KaltoQ7B, false, "/skins/XP Bleu.bsf", "button"},  {IC_KaltoQ7, false, "PiroxQXL.bsf", "button"},
    };
    for (const auto& c : cas)
        EXPECT_STREQ(ElementSkinEntree3(c.carte, c.modeSkin, c.chemin), c.element) << c.carte << c.chemin;
    // The check on the panel only makes sense with this card configured, so the test stops here if
    // the environment has another.
    ASSERT_EQ(Configuration_Fonction_Local()->TypeCarte(), IC_KaltoQ7);
    fiche->ChargerSkin();
    EXPECT_EQ(f->PanelEA[3]->property("elementSkin").toString(), "buttonI");
}
} // namespace
