// The acquisition record alone: defaults, the timing type setter, the saved block
// "BLOC-REGLAGE ACQUISITON" read back field for field, and the sensors saved by the library's block.
#include "app/acquisition/parametreacquisition.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Every value is read from a freshly constructed record, with no window or card. The loop goes
// through the indexed accessors, where 0 and 1 are the two outputs, which must start out
// identical.
TEST(PanneauParametre, ValeursParDefaut) {
    TParametreAcquisition p;
    EXPECT_EQ(p.TypeCadencement(), 2);
    // These two defaults go together: 0.02 s over 200 points is 1e-4 s per point, the same step as
    // TeCadencementPeriodiqueAvancee below.
    EXPECT_DOUBLE_EQ(p.TempsTotalCadencementTemporelle, 0.02);
    EXPECT_EQ(p.NbPointsCadencementTemporelle, 200);
    EXPECT_DOUBLE_EQ(p.TeCadencementPeriodiqueAvancee, 1e-4);
    EXPECT_EQ(p.NbPeriodesCadencementPeriodiqueSimple, 3);
    for (int i = 0; i < 2; ++i) {
        EXPECT_DOUBLE_EQ(p.SortieAmplitudeMinN(i), -5);
        EXPECT_DOUBLE_EQ(p.SortieAmplitudeMaxN(i), 5);
        EXPECT_DOUBLE_EQ(p.SortieFrequenceN(i), 1000);
        EXPECT_EQ(p.SortieNbPeriodesN(i), 2);
        EXPECT_EQ(p.SortieRapportCycliqueN(i), 50);
    }
    EXPECT_EQ(p.SortieType, TS_Sinus);
    EXPECT_EQ(p.TypeDeclanchement, TD_Aucun);
    // Input numbers start at 0, so -1 stands for no input chosen; a default of 0 would select the
    // first input.
    EXPECT_EQ(p.NumeroVoieAbscisse, -1);
    EXPECT_EQ(p.IndexAbscisseInstrumentePasas, -1);
    EXPECT_NEAR(TParametreAcquisition::QualiteAutoset(), 1.5849, 5e-5);
    // NaN marks a value that was never set: the first argument is then returned, otherwise the
    // second one wins.
    EXPECT_DOUBLE_EQ(TParametreAcquisition::ValeurOuDefaut(-5, std::nan("")), -5);
    EXPECT_DOUBLE_EQ(TParametreAcquisition::ValeurOuDefaut(-5, 2.5), 2.5);
}

TEST(PanneauParametre, CadencementUnDevientDeuxEtTeParType) {
    TParametreAcquisition p;
    // Type 1 is never kept: the setter stores 2 in its place, so code that reads the type back
    // must not expect 1.
    p.SetTypeCadencement(1);
    EXPECT_EQ(p.TypeCadencement(), 2);
    p.SetTypeCadencement(5);
    // The fields hold seconds and this getter returns microseconds: the default step of 1e-4 s
    // gives 100. With type 0 the getter follows TeCadencementPeriodiqueAvancee, so 2.5e-3 s gives
    // 2500.
    EXPECT_DOUBLE_EQ(p.TeEnMicroSeconde(), 100);
    p.SetTypeCadencement(0);
    p.TeCadencementPeriodiqueAvancee = 2.5e-3;
    EXPECT_DOUBLE_EQ(p.TeEnMicroSeconde(), 2500);
}

TEST(PanneauParametre, LesDeuxSortiesComptentPourLaLimiteDePoints) {
    TParametreAcquisition p;
    EXPECT_EQ(p.NombreDeSortieActive(), 0);
    // The second output is switched on first, to show that it counts even while the first is off.
    p.SortieActive2 = true;
    EXPECT_EQ(p.NombreDeSortieActive(), 1);
    p.SortieActive = true;
    EXPECT_EQ(p.NombreDeSortieActive(), 2);
    p.SetVoieActive(0, true);
    p.SetVoieActive(5, true);
    // The mask has one bit per input, 0 to 7, so index 9 must be ignored. Bits 0 and 5 give 1 + 32
    // = 0x21; an index wrapped modulo 8 would also set bit 1 and give 0x23.
    p.SetVoieActive(9, true);
    EXPECT_EQ(p.VoiesActivesByte, 0x21);
    EXPECT_EQ(p.NombreDeVoieActive(), 2);
    p.SetVoieActive(0, false);
    EXPECT_FALSE(p.VoieActive(0));
}

// Fields are given values away from their defaults, such as 250 instead of 1000 for the frequency,
// so that one forgotten by the writer or the reader comes back as its default and fails here.
TEST(PanneauParametre, BlocRelu) {
    TParametreAcquisition a;
    a.Wattmetre = true;
    a.Titrage = true;
    a.SortieActive = true;
    a.SortiePermanent = true;
    a.SortieType = TS_Carre;
    a.SortieRapportCyclique = 30;
    a.SortieAmplitudeMin = -2.5;
    a.SortieAmplitudeMax = 3.75;
    a.SortieNbPeriodes = 4;
    a.SortieFrequence = 250;
    a.SortieActive2 = true;
    a.SortieType2 = TS_Utilisateur;
    // An unset amplitude has to survive the text form as NaN. It is checked with std::isnan,
    // because NaN compares unequal even to itself.
    a.SortieAmplitudeMin2 = std::nan("");
    a.SetTypeCadencement(4);
    a.PreTrig = 75;
    a.NbPeriodesCadencementPeriodiqueSimple = 7;
    a.TeCadencementPeriodiqueAvancee = 2e-3;
    a.NbPointsCadencementTemporelle = 1000;
    a.TempsTotalCadencementTemporelle = 2;
    a.NbEntreeClavierCadencementPasAPas = 3;
    a.VariationCadencementXY = 0.25;
    a.NumeroVoieAbscisse = 2;
    a.NumeroVoieReference = 1;
    a.AjouterLesCourbes = true;
    a.ModePermanent = true;
    a.ModeDifferentiel = 5;
    a.TypeDeclanchement = TD_FrontIndifferent;
    a.NumeroVoieDeclanchement = 3;
    a.IndexAbscisseInstrumentePasas = 6;
    a.SeuilDeclanchement = -1.5;
    // The name holds markup characters and accents: without escaping on writing and the reverse on
    // reading, "<versé>" would be taken for a tag.
    a.NomAbscisseCadencementPasAPas = "Volume <versé> & mesuré";
    a.UniteAbscisseCadencementPasAPas = "{69405710-DA29-48F9-BF51-15267642CEF1}";
    const std::string texte = a.GetDataXML(TParametreAcquisition::Tag);
    EXPECT_NE(texte.find("<BLOC-REGLAGE ACQUISITON"), std::string::npos) << texte;
    // Enumerations are saved by name, not by number, so renaming an enumerator changes the text of
    // saved documents.
    EXPECT_NE(texte.find("TD_FrontIndifferent"), std::string::npos);
    EXPECT_NE(texte.find("TS_Utilisateur"), std::string::npos);

    TParametreAcquisition b;
    b.SetDataXML(TParametreAcquisition::Tag, texte);
    EXPECT_TRUE(b.Wattmetre);
    EXPECT_TRUE(b.Titrage);
    EXPECT_TRUE(b.SortieActive && b.SortiePermanent && b.SortieActive2);
    EXPECT_EQ(b.SortieType, TS_Carre);
    EXPECT_EQ(b.SortieType2, TS_Utilisateur);
    EXPECT_EQ(b.SortieRapportCyclique, 30);
    EXPECT_DOUBLE_EQ(b.SortieAmplitudeMin, -2.5);
    EXPECT_DOUBLE_EQ(b.SortieAmplitudeMax, 3.75);
    EXPECT_TRUE(std::isnan(b.SortieAmplitudeMin2));
    EXPECT_EQ(b.SortieNbPeriodes, 4);
    EXPECT_DOUBLE_EQ(b.SortieFrequence, 250);
    EXPECT_EQ(b.TypeCadencement(), 4);
    EXPECT_EQ(b.PreTrig, 75);
    EXPECT_EQ(b.NbPeriodesCadencementPeriodiqueSimple, 7);
    EXPECT_DOUBLE_EQ(b.TeCadencementPeriodiqueAvancee, 2e-3);
    EXPECT_EQ(b.NbPointsCadencementTemporelle, 1000);
    EXPECT_DOUBLE_EQ(b.TempsTotalCadencementTemporelle, 2);
    EXPECT_EQ(b.NbEntreeClavierCadencementPasAPas, 3);
    EXPECT_DOUBLE_EQ(b.VariationCadencementXY, 0.25);
    EXPECT_EQ(b.NumeroVoieAbscisse, 2);
    EXPECT_EQ(b.NumeroVoieReference, 1);
    EXPECT_TRUE(b.AjouterLesCourbes && b.ModePermanent);
    EXPECT_EQ(b.ModeDifferentiel, 5);
    EXPECT_EQ(b.TypeDeclanchement, TD_FrontIndifferent);
    EXPECT_EQ(b.NumeroVoieDeclanchement, 3);
    EXPECT_EQ(b.IndexAbscisseInstrumentePasas, 6);
    EXPECT_DOUBLE_EQ(b.SeuilDeclanchement, -1.5);
    EXPECT_EQ(b.NomAbscisseCadencementPasAPas, "Volume <versé> & mesuré");
    EXPECT_EQ(b.UniteAbscisseCadencementPasAPas, a.UniteAbscisseCadencementPasAPas);
}

TEST(PanneauParametre, CapteursSauvesParLaBibliotheque) {
    TParametreAcquisition a;
    // Gives the source a non-zero input mask (0x02), so that the zero expected at the end comes
    // from the reading and not from an empty source.
    a.SetVoieActive(1, true);
    // The library's block as the serializer writes it.
    TClass_ManagerAcquisition bloc;
    // One line per input, in input order. "abc" is no number and reads as 0 but keeps its place,
    // so -3 stays at index 2; index 3, past the end of the list, also reads as 0.
    bloc.SetListeIDFCapteur("811\r\nabc\r\n-3\r\n");
    bloc.NomCarte = "Kalto-Q7";
    const std::string texte = bloc.GetDataXML(TParametreAcquisition::TagManager) +
                              a.GetDataXML(TParametreAcquisition::Tag);
    TParametreAcquisition b;
    // Only Tag is passed, yet the sensors and the card name are restored too: the reader looks for
    // the library's block in the same text.
    b.SetDataXML(TParametreAcquisition::Tag, texte);
    EXPECT_EQ(b.ClassManager().IDFCapteur(0), 811);
    EXPECT_EQ(b.ClassManager().IDFCapteur(1), 0);
    EXPECT_EQ(b.ClassManager().IDFCapteur(2), -3);
    EXPECT_EQ(b.ClassManager().IDFCapteur(3), 0);
    EXPECT_EQ(b.ClassManager().NomCarte, "Kalto-Q7");
    // Without a card no input is restored.
    EXPECT_EQ(b.VoiesActivesByte, 0);
}

} // namespace
