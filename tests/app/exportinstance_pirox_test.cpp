// Two real programs on one virtual display: the one started second lists the first in its
// "Export Pirox" submenu, and its click sends every curve of its document (those without points
// too) to the first, which shows them. The block sent holds every curve, unit texts cut to 38
// characters.
#include "../chemins_construction.h"
#include "app/main/exportinstance.h"
#include "core/program/chargeinterface.h"
#include "core/program/instances/broadcast.h"
#include "shared/courbes.h"
#include "shared/edition.h"
#include "shared/safecall.h"
#include "tests/app/programme_scripte.h"
#include "tests/core/fichiersce_ecriture.h"

namespace {
using namespace std::chrono_literals;

// Checks the passing of curves between programs at two levels. The first test plays it whole: a
// receiver and a sender run as separate processes, steered by script files and judged by the
// reports they write, while a third participant inside the test watches for the receiver's name.
// The second works in one process: it builds a curve collection through a loaded library and
// inspects the names, units and values that CourbesPourInstance makes of it.
TEST(ExportInstancePirox, LeSecondEnvoieSesCourbesAuPremier) {
    if (!TAffichageVirtuel::Installe()) GTEST_SKIP() << "Xvfb absent";
    TDossierTemporaire tmp;
    // Used below as XDG_RUNTIME_DIR, which must be accessible to its owner alone, hence 0700.
    ASSERT_EQ(mkdir((tmp / "run").c_str(), 0700), 0);
    TAffichageVirtuel affichage;
    ASSERT_FALSE(affichage.Display().empty()) << affichage.Sortie();
    // Both programs share the display and directories, and so can find each other; only the script
    // and report are per program.
    const auto environnement = [&](const std::string& nom) {
        return std::map<std::string, std::string>{{"XDG_RUNTIME_DIR", tmp / "run"},
                                                  {"XDG_CONFIG_HOME", tmp / "config"},
                                                  {"XDG_DATA_HOME", tmp / "data"},
                                                  {"HOME", tmp.Chemin()},
                                                  {"QT_QPA_PLATFORM", "xcb"},
                                                  {"DISPLAY", affichage.Display()},
                                                  {"PIROX_SCRIPT_PANNEAU", tmp / (nom + ".txt")},
                                                  {"PIROX_SCRIPT_RAPPORT", tmp / (nom + ".rapport")}};
    };
    // The sender's document: a curve of two recordings, the first without points, and another curve.
    ecriturece::TFichierCE f;
    f.General("1", "1", "0", "0", "");
    f.Courbe(0, "U", "V", {{{}, {}}, {{0, 1, 2}, {3, 4, 5}}});
    f.Courbe(1, "I", "A", {{{0, 1}, {6, 7}}});
    const std::string kce = tmp / "envoi.kce";
    std::ofstream(kce, std::ios::binary) << f.Texte();

    // The script must exist before its program starts. The receiver reports only once three curves
    // have arrived, then quits by itself.
    std::ofstream(tmp / "recoit.txt") << "attends courbes 3 90\nrapport\ngraphe 1\nquitte\n";
    TProcessusTest recoit(kPirox, {"/FNL:PiroxChim"}, environnement("recoit"), tmp.Chemin());
    // The second starts once the first is known to the other programs.
    TBroadCast temoin(tmp / "run/pirox");
    // The witness joins in the run/pirox directory under the programs' shared runtime directory.
    temoin.SetNomApplication("Temoin");
    temoin.Loaded();
    const auto limite = std::chrono::steady_clock::now() + 120s;
    while (temoin.IndexClient("PiroxChim") < 0 && std::chrono::steady_clock::now() < limite) {
        std::this_thread::sleep_for(20ms);
        // Newcomers are noticed while the witness processes its messages, so the loop has to keep
        // calling this.
        temoin.Traite();
    }
    // Also reached when the 120 s run out; the receiver's output then explains the failure.
    ASSERT_GE(temoin.IndexClient("PiroxChim"), 0) << recoit.Sortie();

    std::ofstream(tmp / "envoie.txt") << "ouvre " << kce << "\n"
                                      << "menu &Fichier|Export Pirox|PiroxChim\n"
                                      << "rapport\nquitte\n";
    TProcessusTest envoie(kPirox, {"/FNL:PiroxScope"}, environnement("envoie"), tmp.Chemin());
    EXPECT_EQ(envoie.Attend(120s), 0) << envoie.Sortie();
    EXPECT_EQ(recoit.Attend(120s), 0) << recoit.Sortie();
    const std::string envoi = LitFichierTest(tmp / "envoie.rapport");
    const std::string recu = LitFichierTest(tmp / "recoit.rapport");
    EXPECT_EQ(envoi.find("menu &Fichier|Export Pirox|PiroxChim :"), std::string::npos) << envoi;
    EXPECT_NE(envoi.find("courbes 3\n"), std::string::npos) << envoi;
    EXPECT_NE(recu.find("courbes 3\n"), std::string::npos) << recu;
    EXPECT_NE(recu.find("liste 3\n"), std::string::npos) << recu;
}

TEST(ExportInstance, ToutesLesCourbesEtLesUnitesCoupees) {
    const char* melvane = CheminConstruction("/lib/pirox/ObjetCOM/libMelvane.so");
    CoChargeInterface::Charge(melvane);
    IUnknown* brut = nullptr;
    CoChargeInterface::Create(&brut, melvane);
    ASSERT_NE(brut, nullptr);
    // Attach takes over the reference Create returned, without adding another.
    ComPtr<IEdition> edition = ComPtr<IUnknown>::Attach(brut).As<IEdition>();
    OleCheck(edition->Init(nullptr, nullptr));
    ComPtr<ICourbes2D> courbes;
    OleCheck(edition->Courbes(courbes.Put()));
    // At 45 characters this unit exceeds the limit of 38, while the braced identifier used as the
    // other unit is exactly 38 long and must come through whole.
    const std::string longue(45, 'u');
    {
        ComPtr<ICourbe2D> c;
        OleCheck(courbes->CreationCourbe2DEx("U", "t", longue, "{69405710-DA29-48F9-BF51-15267642CEF1}", 3, WB_FALSE,
                                            WB_TRUE, c.Put()));
        ComPtr<ICourbe1D> y;
        OleCheck(c->Get_Y(y.Put()));
        for (int32_t i = 0; i < 3; ++i) OleCheck(y->Set_Valeur(i + 0.5, i));
        OleCheck(courbes->CreationCourbe2D("vide", 0, c.Put()));
    }
    const TCourbes_Pirox r = CourbesPourInstance(*courbes);
    ASSERT_EQ(r.size(), 2u) << "curves without points go too";
    EXPECT_EQ(NomCourbeVersTexte(r[0].Y.Nom), "U");
    EXPECT_EQ(NomCourbeVersTexte(r[0].X.Nom), "t");
    EXPECT_EQ(r[0].Y.Unite, longue.substr(0, 38));
    EXPECT_EQ(r[0].X.Unite, "{69405710-DA29-48F9-BF51-15267642CEF1}");
    EXPECT_EQ(r[0].Y.Data, (TData{0.5, 1.5, 2.5}));
    EXPECT_EQ(NomCourbeVersTexte(r[1].Y.Nom), "vide");
    EXPECT_TRUE(r[1].Y.Data.empty());
    // References into the library are dropped before it is unloaded, since releasing them runs its
    // code: first the collection, then the edition after its cleanup.
    courbes = nullptr;
    OleCheck(edition->CleanBeforeNil());
    edition = nullptr;
    CoChargeInterface::Decharge(melvane);
}

} // namespace
