/*
 * Checks the path from arguments to options to names. TLigneCommande::Analyse turns a list of
 * arguments into a value, and TNomsProcessus::Forme joins that value to an executable path and a
 * TEnvironnement to give names and folders; both get literal data here, so the results don't
 * depend on the machine. The state test goes through the functions that hold the options for the
 * whole process, so it saves them first and puts them back last. The final test looks at the path
 * of the running executable.
 */
#include "core/program/lignecommande.h"
#include "core/program/nomsprocessus.h"

#include <gtest/gtest.h>

namespace {
// Each row gives the full expected result, so a switch that also turns on another flag is caught.
// The four flags are filled by position: reordering them changes the meaning of the table without
// a compile error.
struct CasLigne {
    std::vector<std::string> arguments;
    // Text after the colon with its case kept: " fnl:a/b " gives "ab", since the outer blanks and
    // the slash go. A later FNL replaces an earlier one.
    std::string nomFNL;
    // An argument that isn't exactly a switch lands here, so "BEE" and "SKIN2" are documents
    // although they begin like switches.
    std::string document;
    bool skin, debug, be, superviseur;
};

// "/" removed, trimmed, upper-cased; last document wins, kept exactly as passed.
const CasLigne kCas[] = {
    {{}, "", "", false, false, false, false},
    {{"/SKIN"}, "", "", true, false, false, false},
    {{"sKiN"}, "", "", true, false, false, false},
    {{"  /skin \t"}, "", "", true, false, false, false},
    {{"/s/k/i/n"}, "", "", true, false, false, false},
    {{"/_debug_"}, "", "", false, true, false, false},
    {{"be"}, "", "", false, false, true, false},
    {{"/Superviseur"}, "", "", false, false, false, true},
    {{"MAKEASTCCLIENT"}, "", "", false, false, false, true},
    {{"/makeastcclient", "tp.rx"}, "", "tp.rx", false, false, false, true},
    {{"/fnL:Mon Pirox-Bio"}, "Mon Pirox-Bio", "", false, false, false, false},
    {{"FNL:"}, "", "", false, false, false, false},
    {{" fnl:a/b "}, "ab", "", false, false, false, false},
    {{"FNL:Un", "fnl:Deux"}, "Deux", "", false, false, false, false},
    {{"premier.rx", "second.rx"}, "", "second.rx", false, false, false, false},
    {{"/home/eleve/TP 1/mesure-2.rx"}, "", "/home/eleve/TP 1/mesure-2.rx", false, false, false, false},
    {{"a.rx", "/skin", "_DEBUG_"}, "", "a.rx", true, true, false, false},
    {{"  x.rx "}, "", "  x.rx ", false, false, false, false},
    {{"BEE"}, "", "BEE", false, false, false, false},
    {{"SKIN2"}, "", "SKIN2", false, false, false, false},
    // A blank argument names no file and leaves the document before it.
    {{"a.rx", "  ", "/"}, "", "a.rx", false, false, false, false},
    {{"/SKIN", "/_DEBUG_", "/BE", "/SUPERVISEUR", "/FNL:Labo", "/tmp/t.rx"},
     "Labo",
     "/tmp/t.rx",
     true,
     true,
     true,
     true},
};

TEST(DemarrageLigneCommande, TableDesArguments) {
    for (const CasLigne& c : kCas) {
        // The brackets keep blanks visible in a failure message: {"a.rx", "  ", "/"} is shown as
        // "[a.rx] [  ] [/] ".
        std::string libelle;
        for (const auto& a : c.arguments)
            libelle += "[" + a + "] ";
        SCOPED_TRACE(libelle);
        const TLigneCommande l = TLigneCommande::Analyse(c.arguments);
        EXPECT_EQ(l.NomFNL, c.nomFNL);
        EXPECT_EQ(l.Document, c.document);
        EXPECT_EQ(l.ModeSkin, c.skin);
        EXPECT_EQ(l.ModeDebug, c.debug);
        EXPECT_EQ(l.ModeBE, c.be);
        EXPECT_EQ(l.ModeSuperviseur, c.superviseur);
    }
}

// The application name keeps its spaces and hyphens, the base drops them, and the mutex is the
// base followed by "Mutex".
struct CasNoms {
    std::vector<std::string> arguments;
    std::string exe;
    std::string application, base, mutex;
};

TEST(DemarrageLigneCommande, NomsDerives) {
    // With no FNL name, or an empty one, the executable's file name is used without its extension:
    // "PiroxJunior.bin" gives "PiroxJunior". "/FNL: -" is not empty: the blank after the colon is
    // inside the argument, so trimming leaves it and the application is " -", while its base is
    // empty.
    const CasNoms cas[] = {
        {{}, "/opt/labo/bin/pirox", "pirox", "pirox", "piroxMutex"},
        {{"/fnL:Mon Pirox-Bio"}, "/opt/labo/bin/pirox", "Mon Pirox-Bio", "MonPiroxBio", "MonPiroxBioMutex"},
        {{"FNL:"}, "/opt/labo/bin/pirox", "pirox", "pirox", "piroxMutex"},
        {{"/FNL: -"}, "/opt/labo/bin/pirox", " -", "", "Mutex"},
        {{}, "/usr/bin/PiroxJunior.bin", "PiroxJunior", "PiroxJunior", "PiroxJuniorMutex"},
        {{}, "/usr/bin/Pirox Spec-2", "Pirox Spec-2", "PiroxSpec2", "PiroxSpec2Mutex"},
    };
    TEnvironnement env;
    env.Home = "/home/eleve";
    for (const CasNoms& c : cas) {
        // The first row has no argument, so element 0 may be read only after the test for empty.
        SCOPED_TRACE(c.exe + " " + (c.arguments.empty() ? std::string() : c.arguments[0]));
        const TNomsProcessus n = TNomsProcessus::Forme(c.exe, TLigneCommande::Analyse(c.arguments), env);
        EXPECT_EQ(n.NomApplication, c.application);
        EXPECT_EQ(n.NomBase, c.base);
        EXPECT_EQ(n.NomMutex, c.mutex);
        // The registry root takes the application name unchanged while the files take the base:
        // "Mon Pirox-Bio" ends the key, but its file is MonPiroxBio.cfg.
        EXPECT_EQ(n.RacineRegistre, "\\software\\TAVOMIREL\\" + c.application);
        EXPECT_EQ(n.FichierCfg, "/home/eleve/.config/pirox/" + c.base + ".cfg");
        EXPECT_EQ(n.FichierCfl, "/home/eleve/.config/pirox/" + c.base + ".cfl");
        EXPECT_EQ(n.FichierOpt, "/home/eleve/.config/pirox/" + c.base + ".opt");
        EXPECT_EQ(n.FichierChr, "/home/eleve/.config/pirox/" + c.base + ".chr");
        EXPECT_EQ(n.FichierLng, "/home/eleve/.config/pirox/" + c.base + ".lng");
    }
}

TEST(DemarrageLigneCommande, DossiersDepuisLExecutable) {
    TEnvironnement env;
    // Ends with a slash, unlike the previous test, and must give the same folders without a
    // doubled separator.
    env.Home = "/home/eleve/";
    env.Uid = 1000;
    // The lib and share folders are siblings of bin: "/opt/labo/bin/pirox" leads to
    // "/opt/labo/lib/pirox/" and "/opt/labo/share/pirox/".
    TNomsProcessus n = TNomsProcessus::Forme("/opt/labo/bin/pirox", {}, env);
    EXPECT_EQ(n.RepertoireExe, "/opt/labo/bin/");
    EXPECT_EQ(n.RepertoireObjetCOM, "/opt/labo/lib/pirox/ObjetCOM/");
    EXPECT_EQ(n.RepertoireData, "/opt/labo/share/pirox/");
    EXPECT_EQ(n.RepertoireOptionsDefaut, "/opt/labo/share/pirox/Options/");
    EXPECT_EQ(n.RepertoireSkin, "/opt/labo/share/pirox/Skin/");
    EXPECT_EQ(n.RepertoireOptions, "/home/eleve/.config/pirox/");
    EXPECT_EQ(n.RepertoireDataUtilisateur, "/home/eleve/.local/share/pirox/");
    EXPECT_EQ(n.RepertoireTravail, "/home/eleve/.local/share/pirox/Travail/");
    EXPECT_EQ(n.RepertoireVideo, "/home/eleve/.local/share/pirox/Videos/");
    EXPECT_EQ(n.RepertoirePrive, "/tmp/pirox-1000/");

    // The XDG folders when set to absolute paths; a relative value is ignored.
    env.XdgConfigHome = "/srv/conf/";
    env.XdgDataHome = "donnees";
    // The runtime folder gets a plain "pirox" subfolder, whereas the one under a temporary folder
    // carries the user id.
    env.XdgRuntimeDir = "/run/user/1000";
    n = TNomsProcessus::Forme("/usr/bin/pirox", {}, env);
    EXPECT_EQ(n.RepertoireObjetCOM, "/usr/lib/pirox/ObjetCOM/");
    EXPECT_EQ(n.RepertoireOptions, "/srv/conf/pirox/");
    EXPECT_EQ(n.FichierOpt, "/srv/conf/pirox/pirox.opt");
    EXPECT_EQ(n.RepertoireDataUtilisateur, "/home/eleve/.local/share/pirox/");
    EXPECT_EQ(n.RepertoirePrive, "/run/user/1000/pirox/");

    // A relative runtime folder is passed over, and TmpDir then comes before the "/tmp" seen
    // above.
    env.XdgRuntimeDir = "run";
    env.TmpDir = "/var/tmp";
    EXPECT_EQ(TNomsProcessus::Forme("/usr/bin/pirox", {}, env).RepertoirePrive, "/var/tmp/pirox-1000/");
}

TEST(DemarrageLigneCommande, EtatDuProcessus) {
    // This copy must be taken before the first change. The checks below are EXPECT, which carry on
    // after a failure; an ASSERT would leave the test before the state is put back.
    const TLigneCommande avant = LigneDeCommande();
    AnalyseLigneDeCommande({"/BE", "/tmp/premier.rx"});
    EXPECT_TRUE(ModeBE());
    EXPECT_EQ(FichierLigneDeCommande(), "/tmp/premier.rx");
    // An empty text reads the document, a non-empty one replaces it.
    EXPECT_EQ(FichierLigneDeCommande(""), "/tmp/premier.rx");
    EXPECT_EQ(FichierLigneDeCommande("/tmp/autre.rx"), "/tmp/autre.rx");
    EXPECT_EQ(LigneDeCommande().Document, "/tmp/autre.rx");
    // A latch only ever goes on.
    EXPECT_TRUE(ModeSuperviseur(true));
    EXPECT_TRUE(ModeSuperviseur(false));
    // Analysing an empty list adds to the state instead of replacing it, so the flag and the
    // document survive.
    AnalyseLigneDeCommande({});
    EXPECT_TRUE(ModeBE());
    EXPECT_EQ(FichierLigneDeCommande(), "/tmp/autre.rx");
    // Only a state put back turns a latch off, and the document goes with it.
    RemetLigneDeCommande(TLigneCommande{});
    EXPECT_FALSE(ModeBE());
    EXPECT_FALSE(ModeSuperviseur());
    EXPECT_EQ(FichierLigneDeCommande(), "");
    // The state read before comes back whole (the other tests see none of this).
    RemetLigneDeCommande(avant);
    const TLigneCommande apres = LigneDeCommande();
    EXPECT_EQ(apres.ModeBE, avant.ModeBE);
    EXPECT_EQ(apres.ModeSuperviseur, avant.ModeSuperviseur);
    EXPECT_EQ(apres.Document, avant.Document);
    EXPECT_EQ(apres.NomFNL, avant.NomFNL);
}

TEST(DemarrageLigneCommande, ExecutableDuProcessus) {
    const std::string exe = CheminExecutable();
    ASSERT_FALSE(exe.empty());
    EXPECT_EQ(exe[0], '/');
    // The expected name is that of the test program itself and must follow it if the target is
    // renamed.
    EXPECT_EQ(exe.substr(exe.rfind('/') + 1), "test_core");
}
} // namespace
