/*
 * Checks the folder walk, the integer list and the choice of a skin file. The walk and skin file
 * tests work on real files in a temporary folder, removed with its content when the test ends. The
 * walk reports through callbacks, which the fixture records as text in order of arrival, so
 * comparing one vector covers both what was found and when. The skin tests go from validating and
 * cleaning a name to choosing a path and reading the style sheet, with a callback that receives
 * the replacement name.
 */
#include "core/program/dossiers/fichierskin.h"
#include "core/program/dossiers/integerlist.h"
#include "core/program/dossiers/scrutedossier.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
class DossierTemporaire {
public:
    DossierTemporaire() {
        // mkdtemp writes the unique suffix over the X characters, so it needs a modifiable buffer.
        std::string modele = (fs::temp_directory_path() / "pirox-dossiers-XXXXXX").string();
        chemin_ = mkdtemp(modele.data());
    }
    ~DossierTemporaire() {
        // With an error code remove_all reports a failure there instead of throwing out of the
        // destructor.
        std::error_code ec;
        fs::remove_all(chemin_, ec);
    }
    const std::string& Chemin() const { return chemin_; }
    // The default content is one byte, which the file size check relies on. The stream is a
    // temporary, closed at the end of its statement, so the content is written before a walk
    // starts.
    void Fichier(const std::string& relatif, const std::string& contenu = "x") const {
        fs::create_directories((fs::path(chemin_) / relatif).parent_path());
        std::ofstream(fs::path(chemin_) / relatif) << contenu;
    }

private:
    std::string chemin_;
};

// A tree: a.txt, b.csv, c.TXT, d.dat, sous/e.txt, sous/plus/f.txt, .cache/g.txt
class ScruteDossier : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* f :
             {"a.txt", "b.csv", "c.TXT", "d.dat", "sous/e.txt", "sous/plus/f.txt", ".cache/g.txt"})
            d.Fichier(f);
    }
    // Replaces only the file and folder callbacks; a test's OnFinExecute stays in place. Both
    // lambdas refer to the local r and remain in s after the return, so run s again through Scrute
    // or set new callbacks first.
    std::vector<std::string> Scrute(TScruteDossier& s) {
        std::vector<std::string> r;
        s.OnFichier = [&](TScruteDossier&, const std::string& nom) { r.push_back("F " + Relatif(nom)); };
        s.OnDossier = [&](TScruteDossier&, const std::string& nom) { r.push_back("D " + Relatif(nom)); };
        s.execute();
        return r;
    }
    // A path that doesn't start with the test folder gets a "?" in front, so it fails the
    // comparison visibly.
    std::string Relatif(const std::string& nom) const {
        const std::string base = d.Chemin() + "/";
        return nom.compare(0, base.size(), base) == 0 ? nom.substr(base.size()) : "?" + nom;
    }
    DossierTemporaire d;
};
} // namespace

TEST_F(ScruteDossier, MasquesDansLOrdreAvantLesSousDossiers) {
    TScruteDossier s;
    s.Dossier = d.Chemin();
    // Masks are applied one after the other, ignoring case, which puts c.TXT before b.csv. d.dat
    // matches neither and must not appear.
    s.Filtre = "*.txt;*.csv";
    const std::vector<std::string> attendu = {"F a.txt",      "F c.TXT",        "F b.csv",
                                              "D .cache",     "F .cache/g.txt", "D sous",
                                              "F sous/e.txt", "D sous/plus",    "F sous/plus/f.txt"};
    EXPECT_EQ(Scrute(s), attendu);
}

TEST_F(ScruteDossier, ProfondeurEtSousDossiers) {
    TScruteDossier s;
    s.Dossier = d.Chemin() + "/"; // a trailing separator gives the same names
    s.Filtre = "*.txt";
    // At depth 0 the subfolders are still reported but not entered.
    s.MaxPenetration = 0;
    EXPECT_EQ(Scrute(s), (std::vector<std::string>{"F a.txt", "F c.TXT", "D .cache", "D sous"}));

    // One level down, sous/plus is reported but its f.txt is not.
    s.MaxPenetration = 1;
    EXPECT_EQ(Scrute(s), (std::vector<std::string>{"F a.txt", "F c.TXT", "D .cache", "F .cache/g.txt",
                                                   "D sous", "F sous/e.txt", "D sous/plus"}));
    // -1 sets no limit: five .txt files and three folders make 8 entries.
    s.MaxPenetration = -1;
    EXPECT_EQ(Scrute(s).size(), 8u);

    // Takes precedence over the unlimited depth still set above, giving the same result as depth
    // 0.
    s.SousDossier = false;
    EXPECT_EQ(Scrute(s), (std::vector<std::string>{"F a.txt", "F c.TXT", "D .cache", "D sous"}));
}

TEST_F(ScruteDossier, StopEtEvenementsDeFin) {
    TScruteDossier s;
    s.Dossier = d.Chemin();
    std::vector<std::string> r;
    int debuts = 0, fins = 0;
    s.OnExecute = [&](TScruteDossier&) { ++debuts; };
    s.OnFinExecute = [&](TScruteDossier& x) {
        ++fins;
        EXPECT_TRUE(x.Stop);
    };
    s.OnFichier = [&](TScruteDossier& x, const std::string& nom) {
        r.push_back(nom);
        x.Stop = true;
    };
    // Folders go into the same list as files, so one reported after the stop would break the
    // comparison below.
    s.OnDossier = [&](TScruteDossier&, const std::string& nom) { r.push_back(nom); };
    s.execute();
    EXPECT_EQ(r, (std::vector<std::string>{d.Chemin() + "/a.txt"}));
    EXPECT_EQ(debuts, 1);
    EXPECT_EQ(fins, 1);
    // The getters still describe the last file reported once the walk is over.
    EXPECT_EQ(s.GetNomFichierSimple(), "a.txt");
    EXPECT_EQ(s.GetCheminFichier(), d.Chemin() + "/");
    EXPECT_EQ(s.GetTailleFichier(), 1);
    EXPECT_GT(s.GetDateHeureFichier(), 40000); // after 2009
}

TEST_F(ScruteDossier, DossierAbsentEtLienEnBoucle) {
    TScruteDossier s;
    s.Dossier = d.Chemin() + "/absent";
    int fins = 0;
    // The end event is expected even when the folder doesn't exist and nothing else is reported.
    s.OnFinExecute = [&](TScruteDossier&) { ++fins; };
    EXPECT_TRUE(Scrute(s).empty());
    EXPECT_EQ(fins, 1);

    // The link points to an ancestor of itself, so following it without a depth limit would come
    // back to sous again and again. It is reported as a folder but not entered.
    fs::create_directory_symlink(d.Chemin(), d.Chemin() + "/sous/boucle");
    s.Dossier = d.Chemin() + "/sous";
    s.MaxPenetration = -1;
    EXPECT_EQ(Scrute(s), (std::vector<std::string>{"F sous/e.txt", "D sous/boucle", "D sous/plus",
                                                   "F sous/plus/f.txt"}));
}

TEST(IntegerList, OperationsEtErreursDIndex) {
    TIntegerList l;
    EXPECT_EQ(l.IndexOf(5), -1);
    EXPECT_THROW(l.Remove(5), EListError);
    EXPECT_THROW(l.GetItem(0), EListError);
    l.Add(10);
    l.Add(20);
    l.Add(10);
    // The list is now 10, 15, 20, 10. Remove takes out the first match and returns the index it
    // had, leaving 15, 20, 10.
    l.Insert(1, 15);
    EXPECT_EQ(l.Count(), 4);
    EXPECT_EQ(l.IndexOf(10), 0);
    EXPECT_EQ(l.Remove(10), 0);
    EXPECT_EQ(l.GetItem(0), 15);
    EXPECT_EQ(l.IndexOf(10), 2);
    EXPECT_THROW(l.Remove(99), EListError);
    EXPECT_THROW(l.Insert(9, 1), EListError);
    EXPECT_THROW(l.Delete(-1), EListError);

    // i is the index of the current value: GetNext moves it on, then reads. Starting from 0 it
    // gives 20 at index 1 and 10 at index 2; index 3 equals the count and throws.
    int32_t v = 0, i = 0;
    EXPECT_TRUE(l.GetFirst(v));
    EXPECT_EQ(v, 15);
    EXPECT_TRUE(l.GetNext(v, i));
    EXPECT_EQ(v, 20);
    EXPECT_EQ(i, 1);
    EXPECT_TRUE(l.GetNext(v, i));
    EXPECT_EQ(v, 10);
    EXPECT_THROW(l.GetNext(v, i), EListError); // callers bound their loops by the count
    EXPECT_TRUE(l.GetLast(v));
    EXPECT_EQ(v, 10);
    l.Clear();
    EXPECT_EQ(l.Count(), 0);
    EXPECT_THROW(l.GetLast(v), EListError);
}

// An empty list accepts the name, case is ignored, and lines may end in CR LF or LF. An empty name
// is refused even when the list has a blank line.
TEST(Skin, Validite) {
    EXPECT_TRUE(EstSkinValide("xp bleu", ""));
    EXPECT_TRUE(EstSkinValide("XP BLEU", "Autre\r\nXP Bleu\r\n"));
    EXPECT_FALSE(EstSkinValide("XP Bleu", "Autre\nNoir"));
    EXPECT_TRUE(EstSkinValide("noir", "Autre\nNoir"));
    EXPECT_FALSE(EstSkinValide("", "Autre\n\nNoir"));
}

// Separators, "..", reserved characters and the newline are dropped, while spaces and accented
// letters stay. The result can be empty.
TEST(Skin, NomsSurs) {
    EXPECT_EQ(NomSkinSur("XP Bleu"), "XP Bleu");
    EXPECT_EQ(NomSkinSur("../../etc/passwd"), "etcpasswd");
    EXPECT_EQ(NomSkinSur("a\\b:c*?\"<>|\n"), "abc");
    EXPECT_EQ(NomSkinSur("Été"), "Été");
    EXPECT_EQ(NomSkinSur("/.."), "");
}

TEST(Skin, FichierEtRepli) {
    DossierTemporaire d;
    d.Fichier("Skin/XP Bleu.bsf", "QWidget { color: blue; }");
    d.Fichier("Skin/Noir.bsf", "QWidget { color: black; }");
    d.Fichier("secret.bsf", "hors du dossier");
    fs::create_symlink(d.Chemin() + "/secret.bsf", d.Chemin() + "/Skin/Lien.bsf");

    std::vector<std::string> enregistres;
    TContexteSkin c;
    c.RepertoireExe = d.Chemin() + "/";
    // Lien is listed as valid so that its refusal below comes from where the link leads, not from
    // the list.
    c.ListeSkinsValides = "XP Bleu\nNoir\nLien";
    c.PremierSkinDeListe = "XP Bleu";
    c.EnregistreNomSkin = [&](const std::string& n) { enregistres.push_back(n); };

    c.NomSkin = "Noir";
    EXPECT_EQ(CheminFichierSkin(c), d.Chemin() + "/Skin/Noir.bsf");
    EXPECT_TRUE(enregistres.empty());
    EXPECT_EQ(LitFeuilleStyleSkin(CheminFichierSkin(c)), "QWidget { color: black; }");

    c.NomSkin = "Disparu"; // no file any more: the first skin of the list becomes the stored one
    EXPECT_EQ(CheminFichierSkin(c), d.Chemin() + "/Skin/XP Bleu.bsf");
    EXPECT_EQ(enregistres, std::vector<std::string>{"XP Bleu"});

    c.NomSkin = "../secret"; // reduced to a name inside the folder, which does not exist
    EXPECT_EQ(CheminFichierSkin(c), d.Chemin() + "/Skin/XP Bleu.bsf");

    c.NomSkin = "Lien"; // a link leading outside the folder is refused
    EXPECT_EQ(CheminFichierSkin(c), d.Chemin() + "/Skin/XP Bleu.bsf");

    c.NomSkin = "Noir";
    c.ListeSkinsValides = "XP Bleu";
    EXPECT_EQ(CheminFichierSkin(c), d.Chemin() + "/Skin/XP Bleu.bsf"); // not valid
    c.ModeSkin = true;
    EXPECT_EQ(CheminFichierSkin(c), d.Chemin() + "/Skin/Noir.bsf"); // the "SKIN" switch takes any skin

    // Neither the skin nor the fallback exists in this folder, and reading the resulting path
    // gives an empty style sheet.
    c.RepertoireSkin = d.Chemin() + "/autre";
    c.ModeSkin = false;
    EXPECT_EQ(LitFeuilleStyleSkin(CheminFichierSkin(c)), "");
}
