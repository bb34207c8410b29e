// Language choice of a module: the language file, switching the catalogue, the translation pass.
#include "../chemins_construction.h"
#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/messages.h"
#include "tests/core/langue_messages_table.h"
#include "tests/core/processus_neuf.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {
std::string Lit(const fs::path& chemin) {
    // Binary mode keeps "\r\n" and "\n" apart, which the comparisons of line endings rely on. A
    // file that cannot be opened gives an empty string.
    std::ifstream f(chemin, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

void Ecrit(const fs::path& chemin, const std::string& contenu) {
    // Opening truncates, so the old content is replaced as a whole. The stream closes on return,
    // and the text is on file before the code under test reads it.
    std::ofstream f(chemin, std::ios::binary);
    f << contenu;
}

// Counts the window passes asked of the module.
class TPasseComptee : public TPasseFiches {
public:
    // The flags show the latest pass only, while the counter adds up over the whole test.
    void TraduitFiches(bool retraduire, bool recensementAuto) override {
        ++passes;
        dernierRetraduire = retraduire;
        dernierRecensement = recensementAuto;
    }
    int passes = 0;
    bool dernierRetraduire = false;
    bool dernierRecensement = false;
};

// The path, the code, the catalogue and the installed pass are reached through static calls and
// outlive a test. The fixture therefore sets them before each test and puts back the language and
// the pass afterwards.
class LangueModule : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name into this buffer, so it must be a writable array and not a
        // pointer to a literal.
        char modele[] = "/tmp/pirox-langue-XXXXXX";
        ASSERT_NE(mkdtemp(modele), nullptr);
        dossier = modele;
        fichier = dossier / "Pirox.lng";
        // The file does not exist yet, so naming it brings in no code; the next call then puts
        // French in force. The pass is installed last, which keeps this preparation out of its
        // count.
        TI18N::NomIni(fichier.string());
        TI18N::CodeLangue(TI18N::CodeFrancais, true);
        TI18N::InstallePasseFiches(&passe);
    }
    void TearDown() override {
        // The pass is a member of the fixture and dies with it, so the pointer has to be withdrawn
        // first.
        TI18N::InstallePasseFiches(nullptr);
        TI18N::CodeLangue(TI18N::CodeFrancais, true);
        std::error_code e;
        // With the error code, a failed removal does not throw out of the teardown.
        fs::remove_all(dossier, e);
    }
    fs::path dossier, fichier;
    TPasseComptee passe;
};
} // namespace

TEST(LangueDemarrage, SansFichierDeLangueFrancaisEtCodeNul) {
    // The start state has to be seen before any language is chosen: code 0 cannot be restored
    // later, because passing 0 to CodeLangue only reads.
    EN_PROCESSUS_NEUF({
        EXPECT_EQ(TI18N::CodeLangue(), 0);
        EXPECT_EQ(TI18N::Langue(), "Français");
        EXPECT_EQ(TI18N::ExtLangue(), "FRA");
        EXPECT_EQ(i18n::LangueUtilisee(), "fr");
        // No catalogue loaded: every message is its French text.
        for (const auto& m : langue_test::kMessages)
            EXPECT_EQ(m.fonction(), m.texte) << m.nom;
        EXPECT_EQ(i18n::_(""), "");
    });
}

TEST_F(LangueModule, CatalogueFrancaisDonneLesTextesExacts) {
    // With the French catalogue in force the expected text is TexteFrancais(m), with its mended
    // spelling, and not the raw id that is returned when no catalogue is loaded.
    for (const auto& m : langue_test::kMessages)
        EXPECT_EQ(m.fonction(), langue_test::TexteFrancais(m)) << m.nom;
    EXPECT_EQ(MessageErreurType(typeid(EPasDeCourbe)), "Pas de courbe à traiter");
}

TEST_F(LangueModule, CodesDeLangue) {
    struct Cas {
        int code;
        const char* gettext;
        const char* ext;
        const char* nom;
    };
    // 1031 and -5 have no catalogue of their own: the code is kept as given, while the catalogue,
    // the extension and the name fall back to French. The case with -5 must stay last, as the
    // check after the loop expects that code to be still in force.
    const Cas cas[] = {
        {1036, "fr", "FRA", "Français"}, {1033, "en", "ENU", "English"},  {1034, "es", "ESP", "Español"},
        {1025, "ar", "ARA", "العربية"},  {1031, "fr", "FRA", "Français"}, {-5, "fr", "FRA", "Français"},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(TI18N::CodeLangue(c.code, true), c.code);
        EXPECT_EQ(TI18N::CodeGettext(c.code), c.gettext);
        EXPECT_EQ(i18n::LangueUtilisee(), c.gettext);
        EXPECT_EQ(TI18N::ExtLangue(), c.ext);
        EXPECT_EQ(TI18N::GetExtLangue(), c.ext);
        EXPECT_EQ(TI18N::Langue(), c.nom) << c.code;
    }
    // A zero code only reads.
    EXPECT_EQ(TI18N::CodeLangue(0, true), -5);
}

TEST_F(LangueModule, BasculeVersLAnglaisChangeLesTextes) {
    // The second argument true changes the catalogue at once; with false, as at the end of this
    // test, only the code is stored.
    TI18N::CodeLangue(TI18N::CodeAnglais, true);
    EXPECT_EQ(MsgOui(), "yes");
    EXPECT_EQ(MsgLesCourbes(), "The curves");
    EXPECT_EQ(MsgLaValeurDeEstDe(), "\r\nThe value of %s is: ");
    EXPECT_EQ(MsgDejaCoursExecution(), "%s is already running");
    EXPECT_EQ(MessageErreurType(typeid(EPasDeCourbe)), "No curve to process");
    try {
        LeveArret();
    } catch (const EOleSysError& e) {
        EXPECT_STREQ(e.what(), "Stop");
    }
    std::size_t traduits = 0;
    // Each comparison adds 0 or 1. A text that is the same in both languages does not count, which
    // is why the limit is a number and not the size of the table.
    for (const auto& m : langue_test::kMessages)
        traduits += m.fonction() != m.texte;
    EXPECT_GT(traduits, 280u);

    TI18N::CodeLangue(TI18N::CodeArabe, true);
    EXPECT_EQ(MsgOui(), "نعم");
    TI18N::CodeLangue(TI18N::CodeEspagnol, true);
    EXPECT_EQ(MsgOui(), "sí");
    // Stored without switching: the texts stay in the catalogue in force.
    TI18N::CodeLangue(TI18N::CodeAnglais, false);
    EXPECT_EQ(MsgOui(), "sí");
}

TEST_F(LangueModule, ChoixSansBasculeEnregistreSansRienTraduire) {
    TI18N langue;
    int evenements = 0;
    langue.SetOnChangeLangueEvent([&](TI18N*, int, const std::string&) { ++evenements; });
    // Hot swapping is off by default, so the choice goes no further than the stored code and the
    // language file.
    langue.Anglais();
    EXPECT_EQ(TI18N::CodeLangue(), TI18N::CodeAnglais);
    // A file that did not exist is created with "\n" line ends and nothing but this section.
    EXPECT_EQ(Lit(fichier), "[Enregistrement]\nValeur=1033\n");
    EXPECT_EQ(TI18N::LitCodeFichier(fichier.string()), 1033);
    // The open windows and the texts are left as they are until the next start.
    EXPECT_EQ(MsgOui(), "oui");
    EXPECT_EQ(passe.passes, 0);
    EXPECT_EQ(evenements, 0);
}

// The next start reads the choice from the language file and switches to it.
TEST(LangueDemarrage, LeFichierDeLangueDonneLaLangueAuDemarrage) {
    char modele[] = "/tmp/pirox-langue-XXXXXX";
    ASSERT_NE(mkdtemp(modele), nullptr);
    const fs::path fichier = fs::path(modele) / "Pirox.lng";
    // The file must be complete before the block below starts, since naming it there is what
    // applies the code: the text goes from "oui" to "yes" with no call to CodeLangue that sets
    // anything.
    Ecrit(fichier, "[Enregistrement]\nValeur=1033\n");
    EN_PROCESSUS_NEUF({
        EXPECT_EQ(TI18N::CodeLangue(), 0);
        EXPECT_EQ(MsgOui(), "oui");
        EXPECT_EQ(TI18N::NomIni(fichier.string()), fichier.string());
        EXPECT_EQ(TI18N::CodeLangue(), 1033);
        EXPECT_EQ(TI18N::ExtLangue(), "ENU");
        EXPECT_EQ(MsgOui(), "yes");
        EXPECT_EQ(TI18N::Langue(), "English");
        fs::remove_all(modele);
    });
    // If the block has already removed the folder, this call finds nothing, which remove_all does
    // not take for an error.
    fs::remove_all(modele);
}

TEST_F(LangueModule, ChoisirLaLangueEnVigueurNEcritRien) {
    TI18N langue;
    // Hot swapping is on, so the absence of a pass and of an event comes from the language being
    // unchanged and not from the default setting.
    langue.SetHotSwapLanguage(true);
    int evenements = 0;
    langue.SetOnChangeLangueEvent([&](TI18N*, int, const std::string&) { ++evenements; });
    langue.Francais();
    EXPECT_FALSE(fs::exists(fichier));

    // The comment line and the "\r\n" ends would reveal a rewrite by content, and the time stamp
    // reveals one that puts back the same bytes.
    Ecrit(fichier, "[Enregistrement]\r\nValeur=1036\r\n; note\r\n");
    auto avant = fs::last_write_time(fichier);
    langue.Francais();
    EXPECT_EQ(Lit(fichier), "[Enregistrement]\r\nValeur=1036\r\n; note\r\n");
    EXPECT_EQ(fs::last_write_time(fichier), avant);
    EXPECT_EQ(passe.passes, 0);
    EXPECT_EQ(evenements, 0);
}

TEST_F(LangueModule, BasculeImmediateRetraduitEtPrevientUneFois) {
    TI18N langue;
    EXPECT_TRUE(langue.RecensementFicheAuto());
    EXPECT_FALSE(langue.HotSwapLanguage());
    langue.SetHotSwapLanguage(true);
    std::vector<std::pair<int, std::string>> evenements;
    TI18N* emetteur = nullptr;
    langue.SetOnChangeLangueEvent([&](TI18N* sender, int code, const std::string& ext) {
        emetteur = sender;
        evenements.push_back({code, ext});
        // The windows were handled before the event.
        EXPECT_EQ(passe.passes, int(evenements.size()));
    });

    langue.Anglais();
    EXPECT_EQ(MsgOui(), "yes");
    EXPECT_EQ(TI18N::LitCodeFichier(fichier.string()), 1033);
    EXPECT_EQ(passe.passes, 1);
    // A change of language asks for a new translation of windows already translated, unlike
    // Loaded, which passes false.
    EXPECT_TRUE(passe.dernierRetraduire);
    EXPECT_TRUE(passe.dernierRecensement);
    // Fatal, because the next line reads the first element.
    ASSERT_EQ(evenements.size(), 1u);
    EXPECT_EQ(evenements[0], std::make_pair(1033, std::string("ENU")));
    EXPECT_EQ(emetteur, &langue);

    langue.Espagnol();
    EXPECT_EQ(MsgAnnuler(), "Cancelar");
    EXPECT_EQ(Lit(fichier), "[Enregistrement]\nValeur=1034\n");
    langue.Arabe();
    EXPECT_EQ(TI18N::ExtLangue(), "ARA");
    ASSERT_EQ(evenements.size(), 3u);
    // Each choice of another language sends exactly one event, so the third one belongs to Arabic.
    EXPECT_EQ(evenements[2], std::make_pair(1025, std::string("ARA")));
}

TEST_F(LangueModule, PasseDeTraductionSansFenetresPrevientQuandMeme) {
    TI18N langue;
    int evenements = 0;
    langue.SetOnChangeLangueEvent([&](TI18N*, int code, const std::string& ext) {
        ++evenements;
        EXPECT_EQ(code, TI18N::CodeFrancais);
        EXPECT_EQ(ext, "FRA");
    });
    // This setting reaches the pass as its second argument, so it must be changed before Loaded
    // runs.
    langue.SetRecensementFicheAuto(false);
    langue.Loaded();
    EXPECT_EQ(passe.passes, 1);
    EXPECT_FALSE(passe.dernierRetraduire);
    EXPECT_FALSE(passe.dernierRecensement);
    // With no pass installed, RetraduitFiches has no windows to handle but still sends the event.
    // Together with the one from Loaded that makes two.
    TI18N::InstallePasseFiches(nullptr);
    langue.RetraduitFiches();
    EXPECT_EQ(evenements, 2);
}

TEST_F(LangueModule, EnregistrementGardeLeResteDuFichier) {
    struct Cas {
        const char* avant;
        const char* apres;
    };
    // In order: a missing section is appended with the file's own line ends; an existing value is
    // replaced where it stands; a missing key goes after the last filled line of its section,
    // before the blank line, and "Valeur" in another section is left alone; a last line without an
    // end gets one before the new section; a byte order mark is dropped, and a key in other case
    // or with spaces around it is recognised and written anew.
    const Cas cas[] = {
        {"[Autre]\r\nCle=1\r\n", "[Autre]\r\nCle=1\r\n[Enregistrement]\r\nValeur=1033\r\n"},
        {"[Enregistrement]\nValeur=1036\nAutre=x\n", "[Enregistrement]\nValeur=1033\nAutre=x\n"},
        {"[enregistrement]\nAutre=x\n\n[Suite]\nValeur=5\n",
         "[enregistrement]\nAutre=x\nValeur=1033\n\n[Suite]\nValeur=5\n"},
        {"[Suite]\nValeur=5", "[Suite]\nValeur=5\n[Enregistrement]\nValeur=1033\n"},
        {"\xEF\xBB\xBF[Enregistrement]\n VALEUR = 1\n", "[Enregistrement]\nValeur=1033\n"},
    };
    for (const auto& c : cas) {
        Ecrit(fichier, c.avant);
        // Storing without switching is enough here, as SauveLangue writes the stored code. The
        // temporary object below can save it because the code is shared by all instances.
        TI18N::CodeLangue(TI18N::CodeAnglais, false);
        TI18N().SauveLangue();
        EXPECT_EQ(Lit(fichier), c.apres) << c.avant;
    }
    // Nothing else is left in the folder.
    int fichiers = 0;
    // Counting the entries shows that a save leaves no temporary or backup file beside the
    // language file.
    for ([[maybe_unused]] const auto& f : fs::directory_iterator(dossier))
        ++fichiers;
    EXPECT_EQ(fichiers, 1);
}

TEST_F(LangueModule, LectureDuCode) {
    struct Cas {
        const char* contenu;
        int code;
    };
    // Section and key are matched without regard to case or outer spaces, and the key counts only
    // inside its section. Hexadecimal is accepted with "0x" or "$": 0x409 is 4 * 256 + 9 = 1033.
    // The whole value must be a number, so "1033x" gives 0. A decimal beyond the int range gives 0
    // as well, while 0xFFFFFFFF is taken as a 32-bit pattern and gives -1.
    const Cas cas[] = {
        {"[Enregistrement]\nValeur=1033\n", 1033},
        {"[Enregistrement]\r\nValeur=1025\r\n", 1025},
        {"  [ ENREGISTREMENT ]\n  valeur =  1034 \n", 1034},
        {"[Enregistrement]\nValeur=0x409\n", 1033},
        {"[Enregistrement]\nValeur=$40C\n", 1036},
        {"[Enregistrement]\nValeur=\"1033\"\n", 1033},
        {"[Enregistrement]\nValeur=abc\n", 0},
        {"[Enregistrement]\nValeur=1033x\n", 0},
        {"[Enregistrement]\nValeur=99999999999999999999\n", 0},
        {"[Enregistrement]\nValeur=4294967295\n", 0},
        {"[Enregistrement]\nValeur=0xFFFFFFFF\n", -1},
        {"[Enregistrement]\nValeur=-1036\n", -1036},
        {"[Enregistrement]\nAutre=1033\n", 0},
        {"[Autre]\nValeur=1033\n", 0},
        {"Valeur=1033\n", 0},
        {"", 0},
        {"\x01\x02\xFF\xFE[\n=\n", 0},
    };
    for (const auto& c : cas) {
        Ecrit(fichier, c.contenu);
        EXPECT_EQ(TI18N::LitCodeFichier(fichier.string()), c.code) << c.contenu;
    }
    EXPECT_EQ(TI18N::LitCodeFichier((dossier / "absent.lng").string()), 0);
    // Opening a folder as if it were a file must also end in 0 and not in an exception.
    EXPECT_EQ(TI18N::LitCodeFichier(dossier.string()), 0);
}

TEST_F(LangueModule, FichierSansCodeNeChangeRien) {
    TI18N::CodeLangue(TI18N::CodeEspagnol, true);
    // 0 stands for "no code", so reading this file leaves Spanish in force. The path is still
    // taken over, as the returned value shows.
    Ecrit(fichier, "[Enregistrement]\nValeur=0\n");
    EXPECT_EQ(TI18N::NomIni(fichier.string()), fichier.string());
    EXPECT_EQ(TI18N::CodeLangue(), TI18N::CodeEspagnol);
    Ecrit(fichier, "pas un fichier ini");
    TI18N::NomIni(fichier.string());
    EXPECT_EQ(TI18N::CodeLangue(), TI18N::CodeEspagnol);
    EXPECT_EQ(MsgOui(), "sí");
    // An empty path only reads.
    EXPECT_EQ(TI18N::NomIni(), fichier.string());
}

TEST_F(LangueModule, EchecDEcritureSignale) {
    Ecrit(dossier / "fichier", "x");
    // A regular file stands where the path needs a folder, so the write fails whatever rights the
    // user of the test has; a folder without write permission would not stop root.
    const std::string impossible = (dossier / "fichier" / "Pirox.lng").string();
    TI18N::NomIni(impossible);
    TI18N::CodeLangue(TI18N::CodeAnglais, false);
    try {
        TI18N().SauveLangue();
        // Reached only if SauveLangue returns normally; without it, a silent failure to save would
        // pass the test.
        ADD_FAILURE() << "no error";
    } catch (const EOleSysError& e) {
        EXPECT_EQ(e.ErrorCode, CODE_ERREUR);
        EXPECT_NE(std::string(e.what()).find(impossible), std::string::npos) << e.what();
    }
    EXPECT_EQ(Lit(dossier / "fichier"), "x");

    // Something that is no readable language file is left in place.
    fs::create_directories(dossier / "rep.lng" / "dedans");
    TI18N::NomIni((dossier / "rep.lng").string());
    EXPECT_THROW(TI18N().SauveLangue(), EOleSysError);
    EXPECT_TRUE(fs::is_directory(dossier / "rep.lng" / "dedans"));
    // Two mebibytes of ";" are refused as a language file. The save must throw before it writes,
    // which the unchanged size confirms.
    Ecrit(dossier / "gros.lng", std::string(2 * 1024 * 1024, ';'));
    TI18N::NomIni((dossier / "gros.lng").string());
    EXPECT_THROW(TI18N().SauveLangue(), EOleSysError);
    EXPECT_EQ(fs::file_size(dossier / "gros.lng"), 2u * 1024 * 1024);
}

TEST_F(LangueModule, DossierDesCataloguesTrouveDepuisLeModule) {
    // Both sides go through canonical because paths compare by their text: links or ".." parts
    // would make two names of one folder differ. It also throws if the folder does not exist.
    fs::path attendu = fs::canonical(fs::path(CheminConstruction()) / "share" / "pirox" / "locale");
    EXPECT_EQ(fs::canonical(i18n::DossierCatalogues()), attendu);
}

TEST_F(LangueModule, CatalogueAbsentOuAbimeLaisseLeFrancais) {
    const std::string original = i18n::DossierCatalogues();
    fs::create_directories(dossier / "en" / "LC_MESSAGES");
    // The first four bytes are the right magic number in little-endian order, but the file ends
    // after 10 bytes, short of the 28-byte header. The refusal thus has to come from a check
    // behind the magic number.
    Ecrit(dossier / "en" / "LC_MESSAGES" / "pirox.mo", "\xde\x12\x04\x95 abime");
    i18n::DefinirDossierCatalogues(dossier.string());
    TI18N::CodeLangue(TI18N::CodeAnglais, true);
    EXPECT_EQ(MsgOui(), "oui");
    // Arabic has no file at all in this folder, which covers the absent catalogue after the
    // damaged one.
    TI18N::CodeLangue(TI18N::CodeArabe, true);
    EXPECT_EQ(MsgOui(), "oui");
    // A code that is no plain language name never reaches the file system.
    i18n::UtiliseLangue("../../en");
    EXPECT_EQ(i18n::LangueUtilisee(), "fr");
    // The folder is a setting of the whole module, which TearDown does not reset, so it must be
    // put back here. Choosing English again then shows that the earlier failed load is not
    // remembered.
    i18n::DefinirDossierCatalogues(original);
    TI18N::CodeLangue(TI18N::CodeAnglais, true);
    EXPECT_EQ(MsgOui(), "yes");
}
// A library links its own copy of the language code: switching it leaves the program's alone.
TEST_F(LangueModule, ChaqueModuleASaLangue) {
    const std::string chemin =
        std::string(CheminConstruction()) + "/tests/fixtures/core/libfixture_langue_module.so";
    // RTLD_LOCAL keeps the library's symbols from serving libraries loaded later, and RTLD_NOW
    // makes an unresolved symbol fail here instead of at the first call.
    void* bibliotheque = dlopen(chemin.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(bibliotheque, nullptr) << dlerror();
    // dlsym returns an untyped address, so the compiler cannot check these signatures; they must
    // be changed together with the functions in the library.
    auto choisit = reinterpret_cast<void (*)(int)>(dlsym(bibliotheque, "LangueModule_Choisit"));
    auto texte = reinterpret_cast<const char* (*)()>(dlsym(bibliotheque, "LangueModule_Oui"));
    auto code = reinterpret_cast<int (*)()>(dlsym(bibliotheque, "LangueModule_Code"));
    ASSERT_TRUE(choisit && texte && code);

    // SetUp has already put French in force in the program, so a 0 here proves that the library
    // keeps a code of its own.
    EXPECT_EQ(code(), 0);
    EXPECT_STREQ(texte(), "oui");
    choisit(TI18N::CodeAnglais);
    EXPECT_STREQ(texte(), "yes");
    EXPECT_EQ(code(), TI18N::CodeAnglais);
    EXPECT_EQ(MsgOui(), "oui");
    EXPECT_EQ(TI18N::CodeLangue(), TI18N::CodeFrancais);

    // The same check the other way round: the program goes to Spanish and the library stays in
    // English.
    TI18N::CodeLangue(TI18N::CodeEspagnol, true);
    EXPECT_EQ(MsgOui(), "sí");
    EXPECT_STREQ(texte(), "yes");
    // The three function pointers are invalid from here on, so every call through them has to come
    // before.
    dlclose(bibliotheque);
}
