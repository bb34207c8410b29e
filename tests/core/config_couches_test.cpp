// Configuration layers: the editions' shipped files, the cached flags, the local layer (card kind,
// library and driver names, teacher's copy of the options), filters, skins and the options password.
#include "core/program/cartes.h"
#include "core/program/configurations.h"
#include "core/base/texte/general.h"
#include "tests/core/config_environnement.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

class ConfigCouches : public EnvironnementConfig {};

// Starts the plain edition without writing any file first, so what is read here comes from the
// shipped files and built-in defaults.
TEST_F(ConfigCouches, EditionParDefautEtFichiersDeDepart) {
    const TNomsProcessus n = Noms();
    EXPECT_EQ(n.NomApplication, "pirox");
    ASSERT_TRUE(fs::exists(n.RepertoireOptionsDefaut + "pirox.cfg"));
    InitialiseConfigurations(n);
    TConfiguration_Fonction_Reseau& r = *Configuration_Fonction_Reseau();
    EXPECT_EQ(r.Fonctions.Count(), NbTypeFonction);
    EXPECT_TRUE(r.FDEFINE_PRO); // the plain program is the professional edition
    EXPECT_FALSE(r.FDEFINE_CHIM);
    EXPECT_TRUE(r.FDEFINE_Carte);
    EXPECT_TRUE(r.FDEFINE_FrameAcquisition);
    EXPECT_TRUE(r.FDEFINE_FeuilleCalcul);
    EXPECT_FALSE(r.ChargementOPT_Prof);
    EXPECT_DOUBLE_EQ(r.fSeuilZero, 1e-12);
    EXPECT_EQ(SuffixeDocument(), ".pirox");
    EXPECT_EQ(FiltreDocument(), "Fichiers pirox (*.pirox)|*.pirox");
    // The filter is a chain of label and pattern pairs separated by bars, with the program's own
    // document type first.
    EXPECT_EQ(FiltreOuverture(), "Fichiers pirox (*.pirox)|*.pirox|Fichiers Pirox-CE (*.kce)|*.kce|"
                                 "Fichiers Pirox-CE GPS (*.kcegps)|*.kcegps");
    EXPECT_EQ(FiltreTexte(), "Fichiers Texte (*.txt,*.csv)|*.txt;*.csv|Fichiers pirox (*.pirox)|*.pirox");
    EXPECT_EQ(SkinsValides(), "XP Bleu");
    // Defaults of the folders: the user's work and video folders.
    EXPECT_EQ(r.GetValueString(Fct_CheminTravail), n.RepertoireTravail);
    // Declarations are read where they ship; nothing is copied for them.
    EXPECT_FALSE(fs::exists(n.FichierCfg));

    TConfiguration_Fonction_Local& l = *Configuration_Fonction_Local();
    // No local value was set in this test: the card kind is Q7 and the edition library name is
    // empty.
    EXPECT_EQ(l.TypeCarte(), IC_KaltoQ7);
    EXPECT_EQ(l.Nom_DLL_Edition(), "");
}

// Each row gives an edition name, the flag it must switch on, and whether it has the card and the
// acquisition frame. The flag is a pointer to member, so one loop can check a different field per
// row.
TEST_F(ConfigCouches, DrapeauxDesEditions) {
    const struct {
        const char* edition;
        bool TConfiguration_Fonction_Reseau::*drapeau;
        bool carte;
        bool trame;
    } cas[] = {
        {"PiroxChim", &TConfiguration_Fonction_Reseau::FDEFINE_CHIM, false, false},
        {"PiroxScope", &TConfiguration_Fonction_Reseau::FDEFINE_SCOPE, false, false},
        {"PiroxSpec", &TConfiguration_Fonction_Reseau::FDEFINE_SPEC, false, false},
        {"PiroxVorsa", &TConfiguration_Fonction_Reseau::FDEFINE_VORSA, true, false},
        {"PiroxMoteur", &TConfiguration_Fonction_Reseau::FDEFINE_MOTEUR, true, true},
        {"PiroxKordavi", &TConfiguration_Fonction_Reseau::FDEFINE_GKORDAVI, true, false},
        {"PiroxBio", &TConfiguration_Fonction_Reseau::FDEFINE_BIO, true, true},
        {"PiroxJunior", &TConfiguration_Fonction_Reseau::FDEFINE_Junior, true, true},
        {"PiroxQXL", &TConfiguration_Fonction_Reseau::FDEFINE_QXL, true, true},
        {"Pirox-Pro", &TConfiguration_Fonction_Reseau::FDEFINE_PRO, true, true}, // without "-"
    };
    for (const auto& c : cas) {
        InitialiseConfigurations(Noms(c.edition));
        // Fetched again after each initialisation rather than kept from the previous edition.
        TConfiguration_Fonction_Reseau& r = *Configuration_Fonction_Reseau();
        EXPECT_TRUE(r.*c.drapeau) << c.edition;
        EXPECT_EQ(r.FDEFINE_Carte, c.carte) << c.edition;
        EXPECT_EQ(r.FDEFINE_FrameAcquisition, c.trame) << c.edition;
        // The serial module is the exact opposite of the card. PiroxChim has no card, so this is
        // true; PiroxMoteur has one, so it is false.
        EXPECT_EQ(r.DEFINE_ModuleSerie(), !c.carte) << c.edition;
        // Of these editions, PiroxVorsa alone loses the choice of mosaic.
        EXPECT_EQ(r.FDEFINE_PasChoixMosaique, r.FDEFINE_VORSA) << c.edition;
        EXPECT_EQ(SuffixeDocument(), ".pirox") << c.edition;
    }
    // The stepper-motor module has no choice of card: the forced kind (HOMR) becomes the local one.
    InitialiseConfigurations(Noms("PiroxKordavi"));
    EXPECT_EQ(Configuration_Fonction_Local()->TypeCarte(), IC_KaltoHOMR);
}

// Writes a local file, starts the program's configurations from it and reads the values back
// through the accessors, which filter out paths that do not exist.
TEST_F(ConfigCouches, CoucheLocale) {
    const TNomsProcessus n = Noms();
    fs::create_directories(n.RepertoireOptions);
    // A real file is needed here, since the accessor for a missing library gives an empty name.
    const std::string driver = Fixture("libfixture_KaltoQ7.so");
    {
        // The computer's own values: another Q7 driver, a missing library, a data folder.
        TConfiguration_Fonction_Local l(n.NomBase, n.FichierChr, FichierDeclarations(n, ".cfl"));
        // PCI differs from the Q7 kind found without local values, so reading it back proves the
        // file was used.
        l.SetValue(FctL_TypeCarte, IC_KaltoPCI);
        l.SetValue(FctL_DLL_Q7, driver);
        l.SetValue(FctL_DLL_Edition, (dossier_ / "absente.so").string());
        l.SetValue(FctL_Repertoire_Data, dossier_.string());
        l.SetValue(FctL_Repertoire_Skin, (dossier_ / "absent").string());
    } // saved when freed
    ASSERT_TRUE(fs::exists(n.FichierChr));
    InitialiseConfigurations(n);
    TConfiguration_Fonction_Local& l = *Configuration_Fonction_Local();
    EXPECT_EQ(l.TypeCarte(), IC_KaltoPCI);
    EXPECT_EQ(l.Nom_DLL_Q7(), driver);
    EXPECT_EQ(l.Nom_DLL_Edition(), ""); // a file that does not exist
    EXPECT_EQ(l.Repertoire_Data(), dossier_.string());
    // A missing folder reads as empty, just like a missing library.
    EXPECT_EQ(l.Repertoire_Skin(), "");
    EXPECT_EQ(CheminDriverCarte(IC_KaltoQ7), driver);
    // Q7 and Q7-B share one driver, so the single local path replaces both.
    EXPECT_EQ(CheminDriverCarte(IC_KaltoQ7B), driver);
    // No local path was given for PCI, so the usual folder and file name apply.
    EXPECT_EQ(CheminDriverCarte(IC_KaltoPCI), n.RepertoireObjetCOM + "libKaltoPCI.so");
    // An unknown kind has no file name, which leaves the folder alone.
    EXPECT_EQ(CheminDriverCarte(42), n.RepertoireObjetCOM);
}

// Starts twice with the teacher's options requested: first with an empty shared folder, then with
// an options file in it.
TEST_F(ConfigCouches, CopieDuProfesseur) {
    const TNomsProcessus n = Noms();
    const fs::path partage = dossier_ / "serveur";
    // The shared folder exists but is empty, so the first start fails on the missing file and not
    // on the folder.
    fs::create_directories(partage);
    fs::create_directories(n.RepertoireOptions);
    std::vector<std::string> messages;
    // The function captures a local vector by reference, so it must be removed before the test
    // ends.
    SetAfficheurMessagesConfigurations([&](const std::string& m) { messages.push_back(m); });
    {
        TConfiguration_Fonction_Local l(n.NomBase, n.FichierChr, FichierDeclarations(n, ".cfl"));
        // Both values are needed: the request for the teacher's options and the folder where they
        // are found. They reach the disk when l is freed at the end of the block.
        l.SetValue(FctL_OptionsProf, true);
        l.SetValue(FctL_RepertoirePartage, partage.string());
    }
    // No teacher's file yet: the message, then the usual options.
    InitialiseConfigurations(n);
    // The failure is reported once and does not stop the start.
    EXPECT_FALSE(Configuration_Fonction_Reseau()->ChargementOPT_Prof);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Impossible de récupérer les options sur le serveur");

    // The teacher's options: copied beside the user's as ".opt_Prof" and used.
    {
        // The teacher's file is produced with the same class and the same declarations as a
        // user's, only at another path.
        TConfiguration_Fonction_Reseau prof("pirox", (partage / "pirox.opt").string(),
                                            FichierDeclarations(n, ".cfg"));
        prof.SetValue(Fct_TypeNotation, 0);
        prof.SaveOption();
    }
    InitialiseConfigurations(n);
    EXPECT_TRUE(Configuration_Fonction_Reseau()->ChargementOPT_Prof);
    EXPECT_EQ(Configuration_Fonction_Reseau()->FTypeNotation, 0);
    // The local copy must match the server's file byte for byte.
    EXPECT_EQ(Octets(n.FichierOpt + "_Prof"), Octets((partage / "pirox.opt").string()));
    // Still the one message from the first start: the successful copy reports nothing.
    EXPECT_EQ(messages.size(), 1u);
    SetAfficheurMessagesConfigurations(nullptr);
}

// An administrator's declaration file takes the place of the shipped one instead of being merged
// with it, so whatever it leaves out is off.
TEST_F(ConfigCouches, DeclarationsDeLAdministrateur) {
    const TNomsProcessus n = Noms();
    fs::create_directories(n.RepertoireOptions);
    {
        TConfiguration_Fonction c("pirox", false, std::string(), n.FichierCfg);
        // With saving on destruction turned off, the explicit Ecriture is the one write of this
        // file.
        c.FSaveOnDestroy = false;
        c.Ajoute(Fct_ExtFichier, "Extension", "", "tp", 0, "", "Fichiers");
        c.Ecriture();
    }
    InitialiseConfigurations(n);
    // The extension is declared without a dot, and the suffix adds it: "tp" gives ".tp".
    EXPECT_EQ(SuffixeDocument(), ".tp");
    EXPECT_FALSE(Configuration_Fonction_Reseau()->FDEFINE_Carte); // undeclared: off
}

TEST_F(ConfigCouches, MotDePasseBrouille) {
    const std::string a = ChiffreMotDePasse("secret"), b = ChiffreMotDePasse("secret");
    EXPECT_EQ(DechiffreMotDePasse(a), "secret");
    EXPECT_EQ(DechiffreMotDePasse(b), "secret");
    // Two scramblings differ (the seed comes from the clock); retry in the rare equal case.
    std::string c = ChiffreMotDePasse("secret");
    // Tries at most five more times, so a clock that does not move cannot hang the test.
    for (int k = 0; k < 5 && c == a; ++k)
        c = ChiffreMotDePasse("secret");
    EXPECT_NE(a, c);

    const std::string vide = ChiffreMotDePasse("");
    EXPECT_EQ(DechiffreMotDePasse(vide), "");
    // Even an empty password gives a text of even length, from 4 + 40 = 44 to 4 + 78 + 78 = 160
    // characters. The length varies, so only its bounds can be checked.
    EXPECT_EQ(vide.size() % 2, 0u);
    EXPECT_GE(vide.size(), 4u + 40u);
    EXPECT_LE(vide.size(), 4u + 2u * 39u + 2u * 39u);
    // Only the low 8 bits of a code above 255 come back (U+0141 -> U+0041).
    EXPECT_EQ(DechiffreMotDePasse(ChiffreMotDePasse("\xC5\x81z")), "Az");
    // These accented letters have codes below 256 and come back whole, unlike the letter above.
    EXPECT_EQ(DechiffreMotDePasse(ChiffreMotDePasse("été")), "été");
    // Malformed text raises an error instead of yielding a wrong password.
    EXPECT_THROW(DechiffreMotDePasse("XYZ1"), EConvertError);
    EXPECT_THROW(DechiffreMotDePasse("12"), EConvertError);
}

TEST_F(ConfigCouches, MotDePasseHache) {
    const TNomsProcessus n = Noms();
    InitialiseConfigurations(n);
    TConfiguration_Fonction_Reseau& r = *Configuration_Fonction_Reseau();
    // While no password is set, the empty one is accepted and anything else is refused.
    EXPECT_TRUE(VerifieMotDePasseOptions(""));
    EXPECT_FALSE(VerifieMotDePasseOptions("x"));

    // An old scrambled password: accepted once, then stored as a hash and saved.
    r.SetValue(Fct_MotDePasse, ChiffreMotDePasse("labo"));
    // A wrong try comes first, differing only in case: it must be refused and leave the stored
    // password usable for the next line.
    EXPECT_FALSE(VerifieMotDePasseOptions("Labo"));
    EXPECT_TRUE(VerifieMotDePasseOptions("labo"));
    const std::string stocke = r.GetValueString(Fct_MotDePasse);
    // rfind from position 0 can match only at the start, so this tests the prefix of the stored
    // hash.
    EXPECT_EQ(stocke.rfind("$argon2", 0), 0u);
    EXPECT_EQ(stocke.find("labo"), std::string::npos);
    // This second success goes through the hash, since the scrambled form has been replaced.
    EXPECT_TRUE(VerifieMotDePasseOptions("labo"));
    EXPECT_FALSE(VerifieMotDePasseOptions("lab"));
    // The test never saves by itself, so the hash is in the file because the successful check
    // wrote it.
    EXPECT_EQ(Texte(n.FichierOpt).find(stocke) != std::string::npos, true);

    EnregistreMotDePasseOptions("nouveau");
    EXPECT_NE(r.GetValueString(Fct_MotDePasse), stocke);
    EXPECT_TRUE(VerifieMotDePasseOptions("nouveau"));
    // Once a new password is recorded, the old one stops working.
    EXPECT_FALSE(VerifieMotDePasseOptions("labo"));
}

// Detection is allowed when the option is on, or when the card is a ZELK and initialisation is
// over. The steps change one condition at a time.
TEST_F(ConfigCouches, DetectionDesCapteurs) {
    InitialiseConfigurations(Noms());
    TConfiguration_Fonction_Reseau& r = *Configuration_Fonction_Reseau();
    r.SetDetectionCapteur(false);
    EXPECT_FALSE(r.GetValueBoolean(Fct_DetectionCapteur));
    SetInitialisationEnCours(false);
    // Option off and initialisation over, but the card kind is not ZELK yet: refused.
    EXPECT_FALSE(DetectionCapteurAutorisee());
    Configuration_Fonction_Local()->SetValue(FctL_TypeCarte, IC_KaltoZELK);
    EXPECT_TRUE(DetectionCapteurAutorisee());
    SetInitialisationEnCours(true);
    // The ZELK exception does not hold during initialisation.
    EXPECT_FALSE(DetectionCapteurAutorisee());
    r.SetDetectionCapteur(true);
    // With the option on, initialisation in progress no longer matters.
    EXPECT_TRUE(DetectionCapteurAutorisee());
}

} // namespace
