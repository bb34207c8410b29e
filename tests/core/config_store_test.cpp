// Configuration store: key resolution, typed getters, function file signature, profiles and the
// profile-mode option file.
#include "core/base/configuration/configurationfonction.h"
#include "shared/safecall.h"
#include "core/base/texte/general.h"
#include "tests/core/config_dossier.h"

#include <cmath>
#include <memory>

namespace {

// Keys declared without this bit keep their declared default whatever SetValue is given.
constexpr TEtatsFonction Option = EtatBit(EF_Option);

// EcritFonctions has to run before Ouvre: without the function file the store opens with no
// declarations and every key reads empty.
class ConfigStore : public DossierTemporaire {
protected:
    // Both paths lie in the folder made for the running test and removed after it, so each test
    // starts with neither file.
    std::string Cfg() const { return Chemin("essai.cfg"); }
    std::string Opt() const { return Chemin("essai.opt"); }

    // Function file of the tests: keys 0..6 declared, 7 left out.
    void EcritFonctions() {
        TConfiguration_Fonction c("Essai", true, std::string(), Cfg());
        c.Ajoute(0, "Entier option", "Sous A", 12, Option, "", "Cat B");
        c.Ajoute(1, "Texte fixe", "Sous A", "défaut", 0, "Un texte", "Cat A");
        c.Ajoute(2, "Booléen", "Sous B", true, Option, "", "Cat A");
        c.Ajoute(3, "Réel", "Sous B", 2.5, Option, "", "Cat A");
        c.Ajoute(4, "Vide", "Sous B", TVariantConfig(), Option, "", "Cat A");
        c.Ajoute(5, "Texte option", "Sous A", "abc", Option, "", "Cat B");
        c.Ajoute(6, "Nombre texte", "Sous A", "1,25", Option, "", "Cat B");
        // The destructor otherwise saves the options, and this object has an empty option path.
        c.FSaveOnDestroy = false;
        c.Ecriture();
    }

    // The store name "Es-sai X" differs from the "Essai" that wrote the function file, and the
    // declarations still load. Saving on destruction is off, so the option file changes only when
    // a test saves explicitly.
    std::unique_ptr<TConfiguration_Fonction> Ouvre(bool profils = true) {
        auto c = std::make_unique<TConfiguration_Fonction>("Es-sai X", profils, Opt(), Cfg());
        c->FSaveOnDestroy = false;
        return c;
    }
};

TEST_F(ConfigStore, ResolutionDesCles) {
    EcritFonctions();
    auto c = Ouvre();
    // The hyphen and the space are dropped from "Es-sai X".
    EXPECT_EQ(c->NomLogiciel(), "EssaiX");
    EXPECT_EQ(c->Fonctions.Count(), 7);
    EXPECT_EQ(c->Declaration(1)->Descriptif, "Un texte");
    EXPECT_EQ(c->Declaration(0)->Descriptif, "Entier option"); // the name when declared empty

    c->SetValue(0, 99);      // an option: the user's value
    c->SetValue(1, "réglé"); // not an option: the default stays
    c->SetValue(7, "perdu"); // undeclared: empty
    c->SetValue(5, "xyz");

    struct Cas {
        int32_t cle;
        std::string texte;
    } cas[] = {{0, "99"}, {1, "défaut"}, {2, "True"}, {4, ""}, {5, "xyz"}, {6, "1,25"}, {7, ""}};
    // Key 0 was declared with 12 and reads the user's 99. Key 6 reads as text with its comma
    // untouched; only the numeric getter interprets it.
    for (const Cas& k : cas)
        EXPECT_EQ(c->GetValueString(k.cle), k.texte) << "clé " << k.cle;

    EXPECT_EQ(c->GetValueInteger(0), 99);
    EXPECT_TRUE(c->GetValueBoolean(2));
    EXPECT_FALSE(c->GetValueBoolean(4)); // empty reads false
    EXPECT_FALSE(c->GetValueBoolean(7));
    EXPECT_DOUBLE_EQ(c->GetValueDouble(3), 2.5);
    EXPECT_DOUBLE_EQ(c->GetValueDouble(6), 1.25); // "," or "." alike
    c->SetValue(6, "1.5");
    EXPECT_DOUBLE_EQ(c->GetValueDouble(6), 1.5);

    // Typed getters that cannot convert fail.
    EXPECT_THROW(c->GetValueInteger(4), EConvertError); // empty
    EXPECT_THROW(c->GetValueInteger(5), EConvertError); // "xyz"
    EXPECT_THROW(c->GetValueInteger(7), EConvertError); // undeclared
    EXPECT_THROW(c->GetValueDouble(5), EConvertError);
    EXPECT_THROW(c->GetValueBoolean(5), EConvertError);

    // This changes the declaration's default itself, so it takes effect on key 1, where SetValue
    // had none.
    c->SetValueDefaut(1, "nouveau");
    EXPECT_EQ(c->GetValueString(1), "nouveau");
    c->SetValueDefaut(7, "rien"); // undeclared: nothing
    EXPECT_EQ(c->Declaration(7), nullptr);

    // Names come sorted, without duplicates, each ended by CRLF: keys 1 to 4 all declare "Cat A"
    // and it appears once, ahead of the "Cat B" of key 0.
    EXPECT_EQ(c->ExtraireCategorie(), "Cat A\r\nCat B\r\n");
    EXPECT_EQ(c->ExtraireElement("Cat A"), "Booléen\r\nRéel\r\nVide\r\n"); // options only
    // Key 6 comes before key 5, so the order is by name and not by key; key 1 also belongs to
    // "Sous A" but is not an option and is left out.
    EXPECT_EQ(c->ExtraireSousElement("Sous A"), "Entier option\r\nNombre texte\r\nTexte option\r\n");
}

TEST_F(ConfigStore, FichierFonctionSigne) {
    EcritFonctions();
    const std::string octets = Octets(Cfg());
    ASSERT_GT(octets.size(), 300u);
    EXPECT_NE(Texte(Cfg()).find("<HASH>"), std::string::npos);

    // One changed character: refused, nothing declared, nothing written.
    std::string abime = octets;
    const size_t p = Texte(Cfg()).find("défaut");
    ASSERT_NE(p, std::string::npos);
    std::string change = octets;
    // Start at 2 to pass the byte-order mark and step by 2 to stay on UTF-16LE units, low byte
    // first: an "a" is the byte 'a' followed by 0. Replacing the first one keeps the file's
    // length, so only its content differs.
    for (size_t k = 2; k + 1 < change.size(); k += 2)
        if (change[k] == 'a' && change[k + 1] == 0) {
            change[k] = 'b';
            break;
        }
    Ecrit(Cfg(), change);
    try {
        // The check happens during construction, so the exception leaves no object on which
        // FSaveOnDestroy could be cleared; hence the test below that no option file appeared.
        TConfiguration_Fonction c("Essai", true, Opt(), Cfg());
        FAIL() << "signature acceptée";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Signature Invalide !!!");
    }
    EXPECT_FALSE(std::filesystem::exists(Opt()));

    // Missing function file: every key reads empty.
    std::filesystem::remove(Cfg());
    // Unlike an altered file, an absent one raises nothing.
    auto c = Ouvre();
    EXPECT_EQ(c->Fonctions.Count(), 0);
    EXPECT_EQ(c->GetValueString(0), "");
}

TEST_F(ConfigStore, NomsDeProfils) {
    TConfiguration_ListeCompte vide;
    // The name is not even checked here: its "é" would be refused in a list that already has an
    // entry.
    vide.AjouteUnCompte("ignoré"); // an empty list receives "DEFAUT" and nothing else
    EXPECT_EQ(vide.FData, (std::vector<std::string>{"DEFAUT"}));

    TConfiguration_ListeCompte l;
    // Asking for the text puts "DEFAUT" into the empty list. Without this call the next
    // AjouteUnCompte would only add "DEFAUT", as above.
    EXPECT_EQ(l.ListeCompteText(), "DEFAUT\r\n");
    // The outer spaces are trimmed and the letters put in upper case; the inner space stays.
    l.AjouteUnCompte("  Classe 2b_1 ");
    EXPECT_EQ(l.FData.back(), "CLASSE 2B_1");

    struct Refus {
        std::string nom, message;
    } refus[] = {
        {"   ", "Ce nom est invalide car il ne comporte que des espaces."},
        {"seconde-A", "Le nom comporte au moins un caractère invalide\r\n"
                      "Les caractères valides sont : \"a\"..\"z\" , \"0\"..\"9\" ,\" \" et  \"_\""},
        {"été", "Le nom comporte au moins un caractère invalide\r\n"
                "Les caractères valides sont : \"a\"..\"z\" , \"0\"..\"9\" ,\" \" et  \"_\""},
        {"classe 2B_1", "Une configuration porte déja ce nom."},
        {"defaut", "Une configuration porte déja ce nom."},
    };
    // Duplicates are compared after the change to upper case, so "classe 2B_1" and "defaut"
    // collide. A refused name leaves the list as it was, which the indexes used below depend on.
    for (const Refus& r : refus) {
        try {
            l.AjouteUnCompte(r.nom);
            ADD_FAILURE() << r.nom;
        } catch (const EOleSysError& e) {
            EXPECT_EQ(e.what(), r.message) << r.nom;
        }
    }

    // Returns "(rien)" when nothing is thrown, so one comparison catches both a wrong message and
    // a missing exception.
    auto Message = [&](auto&& f) {
        try {
            f();
        } catch (const EOleSysError& e) {
            return std::string(e.what());
        }
        return std::string("(rien)");
    };
    EXPECT_EQ(Message([&] { l.RenomeUnCompte(0, "AUTRE"); }),
              "Impossible de faire cette opération sur cette configuration.");
    EXPECT_EQ(Message([&] { l.SupprimeUnCompte(0); }),
              "Impossible de faire cette opération sur cette configuration.");
    EXPECT_EQ(Message([&] { l.SupprimeUnCompte(5); }), "Cette configuration n'existe pas.");
    // The list holds indexes 0 and 1, so 2 is the first one out of range.
    EXPECT_EQ(Message([&] { l.SelectionneUnCompte(2); }), "Cette configuration n'existe pas.");

    l.AjouteUnCompte("tp");
    l.RenomeUnCompte(2, "td");
    EXPECT_EQ(l.CompteActu(), "TD"); // renaming selects
    // A negative index falls back to profile 0, whereas one past the end is refused.
    l.SelectionneUnCompte(-5);
    EXPECT_EQ(l.CompteActu(), "DEFAUT");
    // The default profile has an empty name here, in line with the plain "<OPT " tag of its block
    // in the option file, against "<OPTPROF " for a named one.
    EXPECT_EQ(l.GetCompteActu_fic(), "");
    l.SelectionneUnCompte(std::string("td"));
    EXPECT_EQ(l.GetCompteActu_fic(), "TD");
    l.SupprimeUnCompte(2);
    EXPECT_EQ(l.CompteActu(), "DEFAUT"); // no longer listed: profile 0
    EXPECT_EQ(l.ListeCompteText(), "DEFAUT\r\nCLASSE 2B_1\r\n");
}

// Three profiles, each selected and saved with its own values; each reads back its own.
TEST_F(ConfigStore, TroisProfilsEnregistres) {
    EcritFonctions();
    {
        auto c = Ouvre();
        EXPECT_EQ(c->ListeCompteText(), "DEFAUT\r\n"); // an empty list holds "DEFAUT"
        c->AjouteUnCompte("Salle 12");
        c->AjouteUnCompte("prof");
        const struct {
            int index;
            int valeur;
            const char* texte;
        } profils[] = {{0, 10, "zéro"}, {1, 11, "un"}, {2, 12, "deux"}};
        for (const auto& p : profils) {
            // Select first: SetValue and SaveOption act on the current profile.
            c->SelectionneUnCompte(p.index);
            c->SetValue(0, p.valeur);
            c->SetValue(5, p.texte);
            c->SaveOption(); // the first save creates the file
        }
        // Saving the first profile again keeps the two others.
        c->SelectionneUnCompte(0);
        // The last pass left 12 in key 0, so reading 10 shows that selecting a profile brings back
        // its saved values.
        EXPECT_EQ(c->GetValueInteger(0), 10);
        c->SetValue(3, 7.5);
        c->SaveOption();
    }
    const std::string texte = Texte(Opt());
    const size_t liste = texte.find("<ListeCompte ");
    const size_t salle = texte.find("<OPTSALLE 12 ");
    const size_t prof = texte.find("<OPTPROF ");
    // The trailing space in "<OPT " below keeps it from matching "<OPTPROF " or "<OPTSALLE 12 ".
    const size_t defaut = texte.find("<OPT ");
    ASSERT_NE(salle, std::string::npos);
    ASSERT_NE(prof, std::string::npos);
    ASSERT_NE(defaut, std::string::npos);
    EXPECT_EQ(liste, 0u);
    EXPECT_LT(salle, prof);  // the others in the order of the list
    EXPECT_LT(prof, defaut); // the current profile last
    // Profile 0 was saved twice; its block was replaced, not added again.
    EXPECT_EQ(texte.find("<OPT ", defaut + 1), std::string::npos);
    EXPECT_NE(texte.find(TConfiguration_Fonction::SeparateurBlocs()), std::string::npos);

    auto c = Ouvre();
    EXPECT_EQ(c->CompteActu(), "DEFAUT");
    EXPECT_EQ(c->ListeCompteText(), "DEFAUT\r\nSALLE 12\r\nPROF\r\n");
    const struct {
        int index;
        int valeur;
        const char* texte;
        double reel;
    } attendus[] = {{0, 10, "zéro", 7.5}, {1, 11, "un", 2.5}, {2, 12, "deux", 2.5}};
    // Only profile 0 was given 7.5 for key 3, so the declared 2.5 in the two others shows that
    // nothing leaks between profiles.
    for (const auto& a : attendus) {
        c->SelectionneUnCompte(a.index);
        EXPECT_EQ(c->GetValueInteger(0), a.valeur) << a.index;
        EXPECT_EQ(c->GetValueString(5), a.texte) << a.index;
        EXPECT_DOUBLE_EQ(c->GetValueDouble(3), a.reel) << a.index;
    }
}

TEST_F(ConfigStore, BlocManquantEtModeSimple) {
    EcritFonctions();
    {
        auto c = Ouvre();
        c->AjouteUnCompte("b");
        c->SaveListeCompte(); // only the list: no block yet
        // Profile 1 is listed but has no block in the file, which is not an error.
        c->SelectionneUnCompte(1);
        EXPECT_EQ(c->GetValueInteger(0), 12); // no block: defaults
    }
    {
        // Single-set mode: one "OPT" block in a new file, read back.
        TConfiguration_Fonction s("Essai", false, Chemin("local.chr"), Cfg());
        // FSaveOnDestroy keeps its initial value here, so the scope must close before the file is
        // read.
        s.SetValue(0, 5);
    } // saved when freed
    // Position 0 means that no "<ListeCompte " block comes first, as it does with profiles.
    EXPECT_EQ(Texte(Chemin("local.chr")).find("<OPT "), 0u);
    TConfiguration_Fonction s("Essai", false, Chemin("local.chr"), Cfg());
    s.FSaveOnDestroy = false;
    EXPECT_EQ(s.GetValueInteger(0), 5);
}

} // namespace
