// The sibling program's curve files and lab-work templates: the INI reading, the value chunks, the
// markers, the template and the GPS coordinates, on small files written by the tests.
#include "core/base/fichiers/lecteurini.h"
#include "core/program/fichiersce/courbesce.h"
#include "demarrage_processus.h"
#include "fichiersce_ecriture.h"
#include "shared/safearray.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <fstream>

TEST(LecteurIni, PremiereOccurrenceCasseEtReelsTolerants) {
    const TLecteurIni ini("; commentaire\n"
                          "[General]\r\n"
                          "  Cle = valeur  \r\n"
                          "cle=seconde\n"
                          "Reel=1,5\n"
                          "Blancs= 2 .25 \n"
                          "Mauvais=1.2.3\n"
                          "Hexa=$FF\n"
                          "Negatif=-12\n"
                          "Vide=\n"
                          "[general]\n"
                          "Autre=1\n"
                          "[Courbe_0]\n"
                          "Nom=x=y\n");
    // Section and key are found whatever their case, blanks around the key and the value are
    // dropped, and the first of two equal keys wins: "valeur", not "seconde".
    EXPECT_EQ(ini.LitTexte("GENERAL", "CLE"), "valeur");
    EXPECT_FALSE(ini.ValeurExiste("General", "Autre")) << "a later section of the same name is not read";
    // The line is cut at its first equals sign, so the value may contain others.
    EXPECT_EQ(ini.LitTexte("Courbe_0", "Nom"), "x=y");
    EXPECT_EQ(ini.LitTexte("Absente", "Nom", "defaut"), "defaut");
    // A comma serves as decimal point and inner blanks are skipped, so "2 .25" gives 2.25. A
    // malformed, empty or absent value gives the default, chosen here as 7, 3 and 4 so that it
    // cannot be taken for a zero.
    const std::tuple<const char*, double, double> reels[] = {
        {"Reel", 0, 1.5}, {"Blancs", 0, 2.25}, {"Mauvais", 7, 7}, {"Vide", 3, 3}, {"Absent", 4, 4}, {"Negatif", 0, -12}};
    for (auto [cle, defaut, attendu] : reels) EXPECT_EQ(ini.LitReel("General", cle, defaut), attendu) << cle;
    // A leading dollar sign marks hexadecimal, so $FF is 255. "1,5" is no integer and is not
    // rounded: the default 9 comes back.
    EXPECT_EQ(ini.LitEntier("General", "Hexa", 0), 255);
    EXPECT_EQ(ini.LitEntier("General", "Negatif", 0), -12);
    EXPECT_EQ(ini.LitEntier("General", "Reel", 9), 9);
    // A number other than zero counts as true, even a negative one.
    EXPECT_TRUE(ini.LitBooleen("General", "Negatif", false));
    EXPECT_FALSE(ini.LitBooleen("General", "Vide", false));
}

TEST(FichiersCE, ValeursHexadecimales) {
    // The values cover what a careless conversion would lose: the sign of zero, a number below the
    // normal range, both infinities and a NaN.
    const double valeurs[] = {0.0, -0.0, 1.5, -1234.5678, 1e-310, INFINITY, -INFINITY, NaNPirox, 5e300};
    const std::string hexa = ecriturece::Hexa(std::vector<double>(std::begin(valeurs), std::end(valeurs)));
    // A trailing part shorter than one value is ignored; lower-case digits are read too.
    std::string minuscules = hexa + "ABC";
    for (char& c : minuscules) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::vector<double> lues = TCourbes_CE::DecodeValeurs(minuscules, "Courbe_0");
    // The size is asserted before the loop because the loop indexes the fixed array by the decoded
    // count. Nine values make 144 digits; the three extra ones must not become a tenth value.
    ASSERT_EQ(lues.size(), std::size(valeurs));
    // Bits are compared rather than numbers: a NaN differs from itself, and 0.0 equals -0.0.
    for (size_t i = 0; i < lues.size(); ++i)
        EXPECT_EQ(std::bit_cast<uint64_t>(lues[i]), std::bit_cast<uint64_t>(valeurs[i])) << i;
    // The two zeros differ only in the sign bit, which shows as a leading 8, so the most
    // significant digit is written first.
    EXPECT_EQ(hexa.substr(0, 32), "00000000000000008000000000000000");
    // Each text is 16 characters long, a full value, so it is the wrong character that is refused
    // and not the length.
    for (const char* mauvais : {"3FF000000000000G", "3FF0 00000000000", "-3FF000000000000"})
        EXPECT_THROW(TCourbes_CE::DecodeValeurs(mauvais, "Courbe_0"), EFichierCE) << mauvais;
}

TEST(FichiersCE, Marqueurs) {
    using L = std::vector<std::vector<uint32_t>>;
    // A slash starts the next list and a semicolon separates the values within one. An empty item
    // ends its list: in "5;;7/" the 7 is dropped, and the final slash opens an empty second list.
    // An empty text still gives one empty list.
    const std::pair<const char*, L> cas[] = {
        {"1200;3500/800", {{1200, 3500}, {800}}},
        {"", {{}}},
        {" 12 ; 13 ", {{12, 13}}},
        {"5;;7/", {{5}, {}}},
        {"/9", {{}, {9}}},
        {"4294967295", {{4294967295u}}},
    };
    for (const auto& [texte, attendu] : cas) EXPECT_EQ(TCourbes_CE::LireMarqueurs(texte), attendu) << texte;
    // 4294967296 is one more than 32 unsigned bits can hold and must be refused, not wrapped round
    // to 0.
    for (const char* mauvais : {"12;x", "-1", "4294967296", "1.5", "3/ 8a"})
        EXPECT_THROW(TCourbes_CE::LireMarqueurs(mauvais), EFichierCE) << mauvais;
}

TEST(FichiersCE, CoordonneesGPS) {
    // Degrees are followed by minutes, so 45 degrees 30.0 is 45 + 30/60 = 45.5, and S or W makes
    // it negative. The literals are split after the degree sign because a hexadecimal escape would
    // swallow the digits that follow.
    const std::pair<const char*, double> cas[] = {
        {"45\xC2\xB0" "30.0N", 45.5},  {"45\xC2\xB0" "30.0S", -45.5}, {" 2 \xC2\xB0 15,0 E", 2.25},
        {"2\xC2\xB0" "15W", -2.25},    {"0\xC2\xB0" "0N", 0.0},
    };
    for (auto [texte, attendu] : cas) EXPECT_DOUBLE_EQ(CoordonneeGPS(texte), attendu) << texte;
    // Without a degree sign, or without a number on either side of it, the result is NaN, which
    // cannot be mistaken for the valid coordinate 0.
    for (const char* mauvais : {"", "N", "45.5N", "a\xC2\xB0" "3N", "45\xC2\xB0xN"})
        EXPECT_TRUE(std::isnan(CoordonneeGPS(mauvais))) << mauvais;
}

namespace {
class FichiersCELecture : public ::testing::Test {
protected:
    // Calls that keep the default name overwrite the same file, so each text must be read before
    // the next one is written. Binary mode leaves the line endings as given.
    std::string Ecrit(const std::string& texte, const std::string& nom = "c.kce") {
        const std::string chemin = dossier / nom;
        std::ofstream(chemin, std::ios::binary) << texte;
        return chemin;
    }
    TDossierTemporaire dossier;
};
} // namespace

TEST_F(FichiersCELecture, CourbesEnregistrementsEtTextes) {
    // 17 values make 272 digits, while a chunk holds 256, or 16 values; the last value therefore
    // falls into a second chunk that the reader has to join to the first.
    std::vector<double> y17(17), x17(17);
    for (int i = 0; i < 17; ++i) {
        y17[static_cast<size_t>(i)] = 0.5 * i;
        x17[static_cast<size_t>(i)] = 0.01 * i;
    }
    ecriturece::TFichierCE f;
    f.General("1", "0", "1", "0", "1200;3500/800");
    // Names carrying the letters whose second UTF-8 byte has no Windows-1252 character.
    f.Courbe(0, "\xC3\x81\xC3\x8D\xC3\x8F\xC3\x90\xC3\x9D", "m\xC2\xB3", {{x17, y17}, {{1, 2, 3}, {4, 5}}})
        .Cle("IDFCapteur", "824")
        .Cle("Couleur", "255")
        .Cle("Ampli_Unite", "0")
        .Cle("Guid_Unite", "{be8c061a-92eb-4234-8dad-ca2018a2143c}")
        .Cle("MinY_0", "-2,5");
    // Curve 1 is absent: its section, though damaged, is never read.
    f.Courbe(1, "Ignoree", "", {{{1}, {1}}}).Cle("Guid_Unite", "pas un guid");
    // Neither text is valid UTF-8: 0xC3 needs a continuation byte, which 0x28 is not, and 0xFF
    // occurs in no valid sequence.
    f.Courbe(2, "\xC3\x28", "\xFF", {}).Cle("Ampli_Unite", "2");
    const std::string texte = f.Texte();
    // This checks the written text itself, so that the later comparison with y17 really exercises
    // the joining of two chunks.
    ASSERT_NE(texte.find("DataY0_1=" + ecriturece::Hexa({y17[16]}) + "\n"), std::string::npos)
        << "17 values: a chunk of 256 characters and one of 16";

    TCourbes_CE c;
    c.Lire(Ecrit(texte));
    EXPECT_EQ(c.TabMarqueurAcquisition, (std::vector<std::vector<uint32_t>>{{1200, 3500}, {800}}));
    EXPECT_TRUE(c.C[0].Active);
    EXPECT_FALSE(c.C[1].Active);
    EXPECT_TRUE(c.C[1].Enregistrements.empty());
    EXPECT_TRUE(c.C[2].Active);
    EXPECT_FALSE(c.C[3].Active);
    EXPECT_EQ(c.C[0].Nom, "\xC3\x81\xC3\x8D\xC3\x8F\xC3\x90\xC3\x9D");
    EXPECT_EQ(c.C[0].Unite, "m\xC2\xB3");
    EXPECT_EQ(c.C[2].Nom, "") << "invalid UTF-8 gives an empty text";
    EXPECT_EQ(c.C[2].Unite, "");
    EXPECT_EQ(c.C[0].IDFCapteur, 824);
    EXPECT_EQ(c.C[0].Couleur, 0x0000FFu);
    EXPECT_EQ(c.C[0].Ampli_Unite, 1) << "0 reads as 1";
    EXPECT_EQ(c.C[2].Ampli_Unite, 2);
    // The identifier was written in lower case and comes back in upper case; curve 2 has no such
    // key and gets GuidNul.
    EXPECT_EQ(c.C[0].Guid_Unite, "{BE8C061A-92EB-4234-8DAD-CA2018A2143C}");
    EXPECT_EQ(c.C[2].Guid_Unite, GuidNul);
    ASSERT_EQ(c.C[0].Enregistrements.size(), 2u);
    EXPECT_EQ(c.C[0].Enregistrements[0].fTabDataY, y17);
    EXPECT_EQ(c.C[0].Enregistrements[0].fTabDataX, x17);
    // The suffix of MinY_0 is the number of the recording. Its maximum was not written, hence the
    // default of 10 below.
    EXPECT_EQ(c.C[0].Enregistrements[0].fMin_Y, -2.5);
    EXPECT_EQ(c.C[0].Enregistrements[0].fMax_Y, 10) << "the default range";
    // The recording has three abscissas for two ordinates; each list keeps its own length and is
    // neither padded nor cut to match the other.
    EXPECT_EQ(c.C[0].Enregistrements[1].fTabDataX, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(c.C[0].Enregistrements[1].fTabDataY, (std::vector<double>{4, 5}));
    EXPECT_TRUE(c.C[2].Enregistrements.empty());
}

TEST_F(FichiersCELecture, FichiersEndommagesRefuses) {
    // The damaged key goes in front of the sound one the writer adds later, and the reader keeps
    // the first: with NbCourbe, 1001 is read and the 1 after it ignored.
    const auto avec = [](const char* cle, const char* valeur) {
        ecriturece::TFichierCE f;
        f.General("1", "0", "0", "0", "");
        f.Courbe(0, "U", "V", {{{1, 2}, {3, 4}}}, {{cle, valeur}});
        return f.Texte();
    };
    const std::pair<std::string, const char*> cas[] = {
        {avec("Guid_Unite", "{BE8C061A-92EB-4234-8DAD}"), "identifiant"},
        {avec("DataY0_0", "3FF00000000000Z0"), "hexadécimaux"},
        {avec("NbCourbe", "1001"), "enregistrements"},
    };
    // Looking for a word of the message ensures that the file was refused for the damage under
    // test and not for something else.
    for (const auto& [texte, motif] : cas) {
        TCourbes_CE c;
        try {
            c.Lire(Ecrit(texte));
            ADD_FAILURE() << motif;
        } catch (const EFichierCE& e) {
            EXPECT_NE(std::string(e.what()).find(motif), std::string::npos) << e.what();
        }
    }
    // A huge point count reads only the chunks present, at once.
    ecriturece::TFichierCE f;
    f.General("1", "0", "0", "0", "");
    // The count is the largest 32-bit signed integer; room for that many doubles would take about
    // 17 gigabytes, so it cannot serve as a size to reserve.
    f.Courbe(0, "U", "V", {{{1, 2}, {3, 4}}}, {{"NbDataCourbe_0", "2147483647"}});
    TCourbes_CE c;
    c.Lire(Ecrit(f.Texte()));
    EXPECT_EQ(c.C[0].Enregistrements[0].fTabDataY, (std::vector<double>{3, 4}));
    EXPECT_THROW(c.Lire(dossier.Chemin()), EFichierCE) << "a folder is refused";
}

TEST_F(FichiersCELecture, Gabarit) {
    TTravauxPratique defaut;
    // An empty General section leaves every setting at its default, which the following lines pin
    // down.
    defaut.LireTP(Ecrit("[General]\n"), false);
    EXPECT_EQ(defaut.NbPoint, 100);
    EXPECT_EQ(defaut.NomAbscisse, "X");
    EXPECT_EQ(defaut.facteurAbscisse, 1);
    EXPECT_EQ(defaut.fFenetre, (std::array<int32_t, 4>{-1, -1, -1, -1}));
    EXPECT_EQ(defaut.CapteurCouleur, (std::array<TColor, 4>{0xFF0000, 0x0000FF, 0x008000, 0xFF00FF}));
    EXPECT_EQ(defaut.CapteurActif, (std::array<bool, 4>{true, true, true, true}));
    EXPECT_EQ(defaut.VoieNom[3], "EA3");

    // Keys ending in a number set one of four slots, and the others keep their defaults:
    // Reference_1=12 gives -1, 12, -1, -1. Couleur_2 is read as hexadecimal without a prefix,
    // whereas the curve files above write their colour in decimal.
    const std::string chemin = Ecrit("[Description]\nNom=TP \xC3\xA9lectricit\xC3\xA9\n"
                                     "[Acquisition]\nNbPoint=500\nTe=0,5\nUniteTe=1\n"
                                     "[PASAPAS]\nActif=1\nNomAbscisse=V\nGuidAbscisse={BE8C061A-92EB-4234-8DAD-CA2018A2143C}\n"
                                     "FacteurAbscisse=0,001\n"
                                     "[Capteurs]\nReference_1=12\nCouleur_2=00FF00\nActif_3=0\n"
                                     "[Affichage]\nFenetre_0=2\nAfficheur_1=0\n");
    for (bool force : {false, true}) {
        TTravauxPratique tp;
        tp.LireTP(chemin, force);
        EXPECT_EQ(tp.Nom, "TP \xC3\xA9lectricit\xC3\xA9");
        EXPECT_EQ(tp.NbPoint, 500);
        EXPECT_EQ(tp.Te, 0.5);
        EXPECT_TRUE(tp.ModePASAS);
        EXPECT_EQ(tp.NomAbscisse, "V");
        EXPECT_EQ(tp.facteurAbscisse, 0.001);
        EXPECT_EQ(tp.fCapteurReference, (std::array<int32_t, 4>{-1, 12, -1, -1}));
        EXPECT_EQ(tp.CapteurCouleur[2], 0x00FF00u);
        // The flag changes only this result among those checked: Actif_3=0 switches the sensor
        // off, unless force is true, in which case it stays active.
        EXPECT_EQ(tp.CapteurActif[3], force);
        EXPECT_EQ(tp.fFenetre, (std::array<int32_t, 4>{2, -1, -1, -1}));
        EXPECT_EQ(tp.fAfficheur, (std::array<int32_t, 4>{-1, 0, -1, -1}));
    }
}
