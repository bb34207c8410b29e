// The real program under Xvfb, run from a copy of the build's installation that holds a definitions
// file of external functions: the "Fonction Externe" menu lists it, its item opens the dialog, and
// "Calcul" runs the test library, whose curve appears in the document. The build's own installation
// ships no definitions file: there the menu stays hidden.
#include "../chemins_construction.h"
#include "core/program/gestionfctexterne.h"
#include "tests/app/programme_scripte.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

namespace {
using namespace std::chrono_literals;
namespace fs = std::filesystem;

class FonctionsExternesPirox : public TProgrammeScripte {
protected:
    // <tmp>/inst: the program (a link to the build's), its libraries, its data and the definitions.
    void Installe() {
        const fs::path construction = CheminConstruction();
        const fs::path inst = fs::path(tmp.Chemin()) / "inst";
        fs::create_directories(inst / "bin");
        fs::create_directories(inst / "share/pirox/FonctionsExternes");
        std::error_code e;
        fs::create_hard_link(construction / "bin/pirox", inst / "bin/pirox", e);
        if (e) fs::copy_file(construction / "bin/pirox", inst / "bin/pirox");
        fs::create_directory_symlink(construction / "lib", inst / "lib");
        for (const fs::directory_entry& d : fs::directory_iterator(construction / "share/pirox"))
            if (d.path().filename() != "FonctionsExternes")
                fs::create_symlink(d.path(), inst / "share/pirox" / d.path().filename());
        for (const fs::path& p : {inst, inst / "share", inst / "share/pirox", inst / "share/pirox/FonctionsExternes"})
            ::chmod(p.c_str(), 0755);
        TGestionFctExterne g;
        TDefinition_FctExterne* d = g.FListe.Ajoute();
        d->FNom = "Doubler";
        d->FNom_DLL = "libfixture_fonction_externe.so";
        for (const char* p : {"Gain", "Décalage", "Ordre"}) d->FListeParametres.Add(p);
        const std::string fichier = (inst / "share/pirox/FonctionsExternes/Fonctions_Externe.pvx").string();
        g.Ecrire(fichier, TGestionFctExterne::Tag, true);
        ::chmod(fichier.c_str(), 0644);
        Programme = (inst / "bin/pirox").string();
    }
};

TEST_F(FonctionsExternesPirox, MenuDialogAndCalculation) {
    // The build's installation: no definitions, no menu.
    std::string r = Lance("menu Traitements|Fonction Externe\nquitte\n", 120s, {{"LANG", "fr_FR.UTF-8"}});
    EXPECT_NE(r.find("menu Traitements|Fonction Externe : caché"), std::string::npos) << r;

    Installe();
    r = Lance("menu Traitements|Fonction Externe|Doubler\n"
              "controle Champ_0 1\n"
              "controle Champ_2 3\n"
              "valeur Champ_1\n"
              "controle BoutonValider\n"
              "attends courbes 1 60\n"
              "rapport\n"
              "quitte\n",
              120s, {{"LANG", "fr_FR.UTF-8"}});
    EXPECT_EQ(r.find(" : absent"), std::string::npos) << r;
    EXPECT_NE(r.find("valeur Champ_1 \n"), std::string::npos) << r;
    EXPECT_EQ(DerniereLigne(r, "courbes "), "courbes 1") << r;
    EXPECT_EQ(r.find("message "), std::string::npos) << r;
}

} // namespace
