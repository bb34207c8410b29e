// Smart-sensor calibration files: layout, round trip, partial texts, and the scripts refused whole
// before they can reach a sensor.
#include "core/base/xml/fichierblocs.h"
#include "drivers/usb/etalonnagecapteurq7.h"
#include "shared/safecall.h"
#include "tests/core/sans_blocage.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// Reads the file in binary so that the byte-order mark and the CR LF pairs come back untouched. A
// file that cannot be opened gives an empty string, not an error.
std::string Octets(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Runs the call and returns the text of its EOleSysError. An exception of another type goes
// through and fails the test, and the fixed text returned without an error can be told apart from
// an empty message.
std::string Message(const std::function<void()>& f) {
    try {
        f();
    } catch (const EOleSysError& e) {
        return e.what();
    }
    return "(aucune erreur)";
}

// Both identifiers must come out of GetDataXML exactly as spelled here: the refusal table searches
// the generated text for kIdEtape to replace it.
const char* const kIdScript = "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}";
const char* const kIdEtape = "{11111111-2222-3333-4444-555555555555}";

// Three steps touching every kind of field, one formula holding the characters XML must escape.
void Remplir(TEtalonnageCapteurQ7& s) {
    // Steps are appended and none is removed first, so call this on a new object: a second call on
    // the same script would give six steps where the tests count three.
    TryStringToGUID(kIdScript, s.IDF);
    s.AdresseCapteur = 0x12345678;
    s.TypeEtalonnage = TE_User;
    // Each step reference is finished with before the next AjouteEtape, so nothing here relies on
    // an earlier reference staying valid once the list grows.
    TEtape_EtalonnageCapteurQ7& a = s.AjouteEtape();
    TryStringToGUID(kIdEtape, a.IDF);
    a.TypeEtape = TE_Calcul;
    a.FormuleMath = "si(TEMP0<TEMP1 & 1>0;(TEMP1-TEMP0)/(ECH1-ECH0);0,5)";
    a.CibleResultat = CR_A0;
    a.TempsEtablissement = 100;
    TEtape_EtalonnageCapteurQ7& b = s.AjouteEtape();
    b.TypeEtape = TE_ControleSAR;
    b.FormuleMath = "acq_pwm($8000)/2";
    b.PotentiometreARegler = PR_PWM;
    // This is the longest settling time accepted. The refusal table moves it to 600001 to get just
    // past the limit, so the two values go together.
    b.TempsEtablissement = 600000;
    b.ReglageSensMontant = true;
    b.TypeReglage = TR_HIOKI;
    b.TypeSAR = TS_Superieur;
    b.ModeAcq = MA_7;
    // This step sets no identifier, formula, settling time or direction, so the round trip also
    // covers fields left at their initial values.
    TEtape_EtalonnageCapteurQ7& c = s.AjouteEtape();
    c.TypeEtape = TE_GainKIVO;
    c.CibleResultat = CR_Ech7;
    c.PotentiometreARegler = PR_AUCUN;
    c.TypeReglage = TR_KIVO;
    c.TypeSAR = TS_Inferieure;
    c.ModeAcq = MA_0;
}

void AttendMemes(const TEtalonnageCapteurQ7& x, const TEtalonnageCapteurQ7& y) {
    EXPECT_EQ(x.TexteIDF(), y.TexteIDF());
    EXPECT_EQ(x.AdresseCapteur, y.AdresseCapteur);
    EXPECT_EQ(x.TypeEtalonnage, y.TypeEtalonnage);
    // The counts must agree before the loop indexes y with x's count. ASSERT leaves this helper
    // only, and the calling test carries on after it.
    ASSERT_EQ(x.NombreEtapes(), y.NombreEtapes());
    for (int i = 0; i < x.NombreEtapes(); ++i) {
        const auto &a = x.Etape(i), &b = y.Etape(i);
        // The trace shows the index from 0, while the refusal messages number the steps from 1:
        // trace 1 is "étape 2".
        SCOPED_TRACE(i);
        EXPECT_EQ(a.TexteIDF(), b.TexteIDF());
        EXPECT_EQ(a.TypeEtape, b.TypeEtape);
        EXPECT_EQ(a.FormuleMath, b.FormuleMath);
        EXPECT_EQ(a.CibleResultat, b.CibleResultat);
        EXPECT_EQ(a.PotentiometreARegler, b.PotentiometreARegler);
        EXPECT_EQ(a.TempsEtablissement, b.TempsEtablissement);
        EXPECT_EQ(a.ReglageSensMontant, b.ReglageSensMontant);
        EXPECT_EQ(a.TypeReglage, b.TypeReglage);
        EXPECT_EQ(a.TypeSAR, b.TypeSAR);
        EXPECT_EQ(a.ModeAcq, b.ModeAcq);
    }
}

class FichierEtalonnage : public ::testing::Test {
protected:
    void SetUp() override {
        // The process number keeps test processes running at the same time out of each other's
        // folder. A number can come round again, so SetUp first clears what an earlier run may
        // have left.
        dossier = fs::temp_directory_path() / ("pirox-ec7-" + std::to_string(::getpid()));
        fs::remove_all(dossier);
        fs::create_directories(dossier);
    }
    // Symbolic links are removed as links and not followed, so the link to /dev/zero made by a
    // later test can be cleaned up here.
    void TearDown() override { fs::remove_all(dossier); }
    fs::path dossier;
};
} // namespace

TEST_F(FichierEtalonnage, EcritPuisRelitALIdentique) {
    TEtalonnageCapteurQ7 s;
    Remplir(s);
    fs::path f = dossier / "GLAV-Q7 (801).ec7";
    s.EnregistrerFichier(f.string());

    std::string octets = Octets(f);
    // The substr(2) below throws on a text shorter than two bytes, so the size has to stop the
    // test first.
    ASSERT_GE(octets.size(), 2u);
    EXPECT_EQ(octets.substr(0, 2), std::string("\xFF\xFE", 2));
    std::string texte = fichierblocs::Utf16LEVersUtf8(std::string_view(octets).substr(2));
    // Searching backwards from position 0 can match at the start only, which makes this a prefix
    // test. The same form is used below for the error messages.
    EXPECT_EQ(texte.rfind("<ETALONNAGE_CPT_Q7 TYPE=\"TEtalonnageCapteurQ7\">\r\n <IDF>", 0), 0u) << texte;
    EXPECT_NE(texte.find("<ETAPES TYPE=\"TCollection\">"), std::string::npos) << texte;
    EXPECT_NE(texte.find("<Etape_EtalonnageCapteurQ7 TYPE=\"TEtape_EtalonnageCapteurQ7\">"), std::string::npos);
    EXPECT_NE(texte.find(" <REGLAGESENSMONTANT>True</REGLAGESENSMONTANT>\r\n"), std::string::npos);
    EXPECT_NE(texte.find(" <TYPEETALONNAGE>TE_User</TYPEETALONNAGE>\r\n"), std::string::npos);
    // The address is written in decimal: 0x12345678 is 305419896. The refusal table searches for
    // the same digits.
    EXPECT_NE(texte.find("<ADRESSECAPTEUR>305419896</ADRESSECAPTEUR>"), std::string::npos);
    // Values are escaped: the formula's "<" and "&" never open a tag.
    EXPECT_NE(texte.find("TEMP0&lt;TEMP1 &amp; 1&gt;0"), std::string::npos);
    EXPECT_EQ(texte.find("TEMP0<TEMP1"), std::string::npos);
    // Properties in their order, each line ending with CR LF.
    size_t p = 0;
    // Each search starts where the previous tag was found, so a property written too early is
    // missed and reported by name. The first IDF met is the script's own, just after the root; the
    // other names are then found from there on.
    for (const char* nom : {"IDF", "TypeEtape", "FormuleMath", "CibleResultat", "PotentiometreARegler",
                            "TempsEtablissement", "ReglageSensMontant", "TypeReglage", "TypeSAR", "ModeAcq"}) {
        std::string tag = nom;
        // The cast matters because toupper is undefined for a negative char.
        for (char& ch : tag) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        size_t q = texte.find(std::string("\r\n <") + tag + ">", p);
        ASSERT_NE(q, std::string::npos) << nom;
        p = q;
    }
    EXPECT_EQ(texte.substr(texte.size() - 2), "\r\n");

    TEtalonnageCapteurQ7 relu;
    relu.LireFichier(f.string());
    AttendMemes(s, relu);
    // Written back, the file is the same to the byte.
    fs::path g = dossier / "copie.ec7";
    relu.EnregistrerFichier(g.string());
    EXPECT_EQ(Octets(g), octets);
}

TEST_F(FichierEtalonnage, TexteSansMarqueOuPartiel) {
    TEtalonnageCapteurQ7 s;
    Remplir(s);
    std::string xml = s.GetDataXML(TEtalonnageCapteurQ7::Racine);

    // Without Etapes the steps stay; an empty Etapes leaves none.
    TEtalonnageCapteurQ7 t;
    Remplir(t);
    // The loads on t build on one another: this one changes the address alone, the next empties
    // the three steps that stayed, and the last therefore finds its single step at index 0.
    t.ChargeData("<ETALONNAGE_CPT_Q7 TYPE=\"TEtalonnageCapteurQ7\"><ADRESSECAPTEUR>7</ADRESSECAPTEUR>"
                 "</ETALONNAGE_CPT_Q7>");
    EXPECT_EQ(t.AdresseCapteur, 7);
    EXPECT_EQ(t.NombreEtapes(), 3);
    t.ChargeData("<ETALONNAGE_CPT_Q7 TYPE=\"TEtalonnageCapteurQ7\"><Etapes TYPE=\"TCollection\">\r\n</Etapes>"
                 "</ETALONNAGE_CPT_Q7>");
    EXPECT_EQ(t.NombreEtapes(), 0);

    // A step without ModeAcq keeps MA_Defaut; "False" reads as false; a non-GUID identifier is
    // refused rather than read as the null one.
    t.ChargeData("<ETALONNAGE_CPT_Q7 TYPE=\"TEtalonnageCapteurQ7\"><Etapes TYPE=\"TCollection\">"
                 "<Etape_EtalonnageCapteurQ7 TYPE=\"TEtape_EtalonnageCapteurQ7\"><TYPEETAPE>TE_Acquisition"
                 "</TYPEETAPE><REGLAGESENSMONTANT>False</REGLAGESENSMONTANT><CIBLERESULTAT>CR_Ech2</CIBLERESULTAT>"
                 "</Etape_EtalonnageCapteurQ7></Etapes></ETALONNAGE_CPT_Q7>");
    ASSERT_EQ(t.NombreEtapes(), 1);
    EXPECT_EQ(t.Etape(0).ModeAcq, MA_Defaut);
    EXPECT_FALSE(t.Etape(0).ReglageSensMontant);
    EXPECT_EQ(t.Etape(0).TypeEtape, TE_Acquisition);
    EXPECT_EQ(t.Etape(0).CibleResultat, CR_Ech2);

    // A file without byte-order mark, in UTF-16 or as 8-bit text, reads the same.
    fs::path f = dossier / "sans-marque.ec7";
    // AjouteUtf16LE appends to the string it is given. Starting from an empty one leaves the mark
    // out, whereas the refusal test starts from FF FE to have it.
    std::string utf16;
    fichierblocs::AjouteUtf16LE(utf16, xml);
    // The temporary stream is closed at the end of this statement, so the bytes are on file before
    // LireFichier opens it.
    std::ofstream(f, std::ios::binary) << utf16;
    TEtalonnageCapteurQ7 u;
    u.LireFichier(f.string());
    AttendMemes(s, u);
    // The 8-bit text takes half the bytes of the UTF-16 one, so without truncation the tail of the
    // old content would follow it.
    std::ofstream(f, std::ios::binary | std::ios::trunc) << xml;
    TEtalonnageCapteurQ7 v;
    v.LireFichier(f.string());
    AttendMemes(s, v);
}

TEST_F(FichierEtalonnage, NomsDeFichierRefuses) {
    TEtalonnageCapteurQ7 s;
    Remplir(s);
    EXPECT_EQ(Message([&] { s.LireFichier(""); }), "Nom de fichier vide");
    EXPECT_EQ(Message([&] { s.LireFichier((dossier / "absent.ec7").string()); }), "Nom de fichier invalide");
    EXPECT_EQ(s.NombreEtapes(), 3);
}

// A script that cannot be read whole is refused with a message naming the fault, and the script in
// memory stays as it was.
TEST_F(FichierEtalonnage, ScriptsRefusesSansRienChanger) {
    TEtalonnageCapteurQ7 modele;
    Remplir(modele);
    const std::string bon = modele.GetDataXML(TEtalonnageCapteurQ7::Racine);
    // Replaces the first occurrence only, in a copy of the valid text, so the step named in a
    // message follows from the pattern: "<CIBLERESULTAT>CR_A0<" is in step 1, "TE_GainKIVO" in
    // step 3. A pattern no longer found fails the test instead of quietly leaving a valid script.
    // EXPECT is used because ASSERT cannot stand in a lambda that returns a value.
    auto remplace = [&](const std::string& de, const std::string& par) {
        std::string t = bon;
        size_t p = t.find(de);
        EXPECT_NE(p, std::string::npos) << de;
        if (p != std::string::npos) t.replace(p, de.size(), par);
        return t;
    };
    std::string etapes;
    // One step above the limit of 1000, each with a known type, so that the count is what gets
    // refused.
    for (int i = 0; i < 1001; ++i)
        etapes += "<Etape_EtalonnageCapteurQ7 TYPE=\"TEtape_EtalonnageCapteurQ7\"><TYPEETAPE>TE_Calcul"
                  "</TYPEETAPE></Etape_EtalonnageCapteurQ7>";
    // The message is a fragment looked for inside the error text, so a case may give just its
    // telling part; nom merely labels the failure.
    struct Cas {
        const char* nom;
        std::string texte;
        const char* message;
    };
    const Cas cas[] = {
        {"coupé au milieu", bon.substr(0, bon.size() / 2), "élément non fermé : ETALONNAGE_CPT_Q7"},
        {"coupé dans une étape", remplace("</Etape_EtalonnageCapteurQ7>", ""), "élément non fermé : Etape_EtalonnageCapteurQ7"},
        {"élément inconnu dans une étape", remplace("<MODEACQ>MA_7</MODEACQ>", "<MODE>MA_7</MODE>"),
         "étape 2 : élément inconnu « MODE »"},
        {"sans racine", "<AUTRE TYPE=\"X\"></AUTRE>", "élément ETALONNAGE_CPT_Q7 absent"},
        {"étape inconnue", remplace("<TYPEETAPE>TE_GainKIVO<", "<TYPEETAPE>TE_Pompe<"),
         "étape 3 : type d'étape inconnu « TE_Pompe »"},
        {"classe d'étape inconnue", remplace("TYPE=\"TEtape_EtalonnageCapteurQ7\"", "TYPE=\"TCollection\""),
         "étape 1 : type d'étape inconnu « TCollection »"},
        {"cible inconnue", remplace("<CIBLERESULTAT>CR_A0<", "<CIBLERESULTAT>CR_A9<"),
         "étape 1 : valeur « CR_A9 » incorrecte pour CibleResultat"},
        {"booléen", remplace("<REGLAGESENSMONTANT>True<", "<REGLAGESENSMONTANT>Oui<"),
         "valeur « Oui » incorrecte pour ReglageSensMontant"},
        {"temps négatif", remplace("<TEMPSETABLISSEMENT>100<", "<TEMPSETABLISSEMENT>-5<"),
         "étape 1 : temps d'établissement hors limites (0 à 600000 ms) : -5"},
        {"temps trop long", remplace("<TEMPSETABLISSEMENT>600000<", "<TEMPSETABLISSEMENT>600001<"),
         "étape 2 : temps d'établissement hors limites"},
        {"temps non numérique", remplace("<TEMPSETABLISSEMENT>100<", "<TEMPSETABLISSEMENT>1e3<"),
         "temps d'établissement hors limites"},
        {"PWM trop grand", remplace("acq_pwm($8000)", "acq_pwm(70000)"),
         "étape 2 : valeur de acq_pwm hors limites (0 à 65535) : 70000"},
        {"PWM illisible", remplace("acq_pwm($8000)", "acq_pwm(x)"), "valeur de acq_pwm hors limites (0 à 65535) : x"},
        {"PWM sans valeur", remplace("acq_pwm($8000)", "acq_pwm()"), "valeur de acq_pwm hors limites"},
        // After "$" the digits are decimal ones, read as hexadecimal.
        {"PWM en lettres", remplace("acq_pwm($8000)", "acq_pwm($FF)"), "valeur de acq_pwm hors limites (0 à 65535) : $ff"},
        {"identifiant", remplace(kIdEtape, "{1234}"), "étape 1 : identifiant incorrect « {1234} »"},
        {"adresse", remplace("<ADRESSECAPTEUR>305419896<", "<ADRESSECAPTEUR>99999999999<"),
         "adresse de capteur incorrecte"},
        {"type d'étalonnage", remplace("<TYPEETALONNAGE>TE_User<", "<TYPEETALONNAGE>TE_Autre<"),
         "valeur « TE_Autre » incorrecte pour TypeEtalonnage"},
        {"approximation sans réglage", remplace("<POTENTIOMETREAREGLER>PR_PWM<", "<POTENTIOMETREAREGLER>PR_AUCUN<"),
         "étape 2 : réglage par approximations successives sans potentiomètre ni PWM"},
        {"trop d'étapes",
         "<ETALONNAGE_CPT_Q7 TYPE=\"TEtalonnageCapteurQ7\"><Etapes TYPE=\"TCollection\">" + etapes +
             "</Etapes></ETALONNAGE_CPT_Q7>",
         "trop d'étapes (1001, au plus 1000)"},
    };
    fs::path f = dossier / "mauvais.ec7";
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        TEtalonnageCapteurQ7 s;
        Remplir(s);
        // Most of the refused texts carry the same values as Remplir. This formula is in none of
        // them, so a load that changed the first step before failing would show.
        s.Etape(0).FormuleMath = "avant";
        std::string m = Message([&] { s.ChargeData(c.texte); });
        EXPECT_EQ(m.rfind("Fichier d'étalonnage refusé : ", 0), 0u) << m;
        EXPECT_NE(m.find(c.message), std::string::npos) << m;
        ASSERT_EQ(s.NombreEtapes(), 3);
        EXPECT_EQ(s.Etape(0).FormuleMath, "avant");
        EXPECT_EQ(s.AdresseCapteur, 0x12345678);
        // The same from a file.
        std::string octets("\xFF\xFE", 2);
        fichierblocs::AjouteUtf16LE(octets, c.texte);
        std::ofstream(f, std::ios::binary | std::ios::trunc) << octets;
        // The whole message must equal the one from ChargeData, so reading from a file adds
        // nothing to it, not even the path.
        EXPECT_EQ(Message([&] { s.LireFichier(f.string()); }), m);
        EXPECT_EQ(s.Etape(0).FormuleMath, "avant");
    }
}

TEST_F(FichierEtalonnage, EcritureRateeGardeLAncienFichier) {
    TEtalonnageCapteurQ7 ancien;
    Remplir(ancien);
    fs::path f = dossier / "capteur.ec7";
    ancien.EnregistrerFichier(f.string());
    const std::string avant = Octets(f);

    // The temporary file cannot be made (a folder holds its name): the write fails, the previous
    // file is whole and no temporary is left behind.
    fs::create_directory(f.string() + ".tmp" + std::to_string(::getpid()));
    // Still an empty script, so if the write did go through, the bytes compared below would differ
    // from the filled one.
    TEtalonnageCapteurQ7 nouveau;
    std::string m = Message([&] { nouveau.EnregistrerFichier(f.string()); });
    EXPECT_EQ(m.rfind("Impossible d'écrire le fichier : ", 0), 0u) << m;
    EXPECT_EQ(Octets(f), avant);
    fs::remove(f.string() + ".tmp" + std::to_string(::getpid()));
    // Counted once the blocking folder is gone: the one entry left must be capteur.ec7, and a
    // leftover temporary would make two.
    EXPECT_EQ(std::distance(fs::directory_iterator(dossier), fs::directory_iterator()), 1);
    // A link put at the temporary name is not followed: the file it names is left alone.
    fs::path autre = dossier / "autre.txt";
    std::ofstream(autre) << "intact";
    fs::create_symlink(autre, f.string() + ".tmp" + std::to_string(::getpid()));
    Remplir(nouveau);
    nouveau.EnregistrerFichier(f.string());
    EXPECT_EQ(Octets(autre), "intact");
    // Had the link itself been renamed into place, the calibration file would now be a link to
    // autre.txt.
    EXPECT_FALSE(fs::is_symlink(f));
    TEtalonnageCapteurQ7 relu;
    relu.LireFichier(f.string());
    EXPECT_EQ(relu.NombreEtapes(), 3);
    // In a folder that does not exist.
    EXPECT_NE(Message([&] { nouveau.EnregistrerFichier((dossier / "absent" / "x.ec7").string()); }),
              "(aucune erreur)");
}

// A calibration file that is not one (a named pipe, a folder, a device, a looping link) is refused at
// once with its reason, and the script in memory stays as it was.
TEST_F(FichierEtalonnage, UnFichierQuiNEnEstPasUnEstRefuseSansBloquer) {
    const auto chemin = [&](const char* n) { return (dossier / n).string(); };
    // Opening a pipe that has no writer normally waits for one, which is why the reading below
    // runs under SansBlocage.
    ASSERT_EQ(::mkfifo(chemin("tube.ec7").c_str(), 0600), 0);
    fs::create_directory(chemin("dossier.ec7"));
    // Reading /dev/zero never reaches an end, so the device has to be recognised before its
    // content is read.
    fs::create_symlink("/dev/zero", chemin("zero.ec7"));
    // A link can be made before its target exists, which lets these two point at each other.
    fs::create_symlink(chemin("boucle2.ec7"), chemin("boucle.ec7"));
    fs::create_symlink(chemin("boucle.ec7"), chemin("boucle2.ec7"));
    struct Cas {
        const char* nom;
        std::string message;
    };
    for (const Cas& c : {Cas{"tube.ec7", chemin("tube.ec7") + " est un tube nommé et non un fichier."},
                         Cas{"dossier.ec7", chemin("dossier.ec7") + " est un dossier et non un fichier."},
                         Cas{"zero.ec7", chemin("zero.ec7") + " est un périphérique et non un fichier."},
                         Cas{"boucle.ec7", chemin("boucle.ec7") + " est un lien symbolique qui boucle."}}) {
        SCOPED_TRACE(c.nom);
        TEtalonnageCapteurQ7 s;
        Remplir(s);
        const std::string vu = SansBlocage([&] {
            try {
                s.LireFichier(chemin(c.nom));
            } catch (const std::exception& e) {
                // Both returns build a std::string because the lambda's return type is deduced and
                // they must agree.
                return std::string(e.what());
            }
            return std::string("(aucune erreur)");
        });
        EXPECT_EQ(vu, c.message);
        EXPECT_EQ(s.NombreEtapes(), 3);
    }
}
