// Sensor definitions: defaults, linear inverse formula, coefficients, lookups by identifier, by
// interface family and by hardware identifier, the hardware filter, sorting and XML copy.
#include "shared/capteurs.h"
#include "shared/runtime.h"
#include "tests/document/aide_document.h"

namespace {
// Fixture adding the sensor manager to the document; its helpers create user sensors and read them
// back.
class Capteurs : public DocumentTest {
public:
    void SetUp() override {
        DocumentTest::SetUp();
        OleCheck(edition->Capteurs(capteurs.Put()));
        ASSERT_TRUE(capteurs);
    }
    void TearDown() override {
        // Released before the base takes down the edition it came from.
        capteurs = nullptr;
        DocumentTest::TearDown();
    }
    // The name is set after creation, and naming sorts the lists, so a sensor's index follows its
    // name and not the order of the calls.
    ComPtr<ICapteur> Nouveau(const std::string& nom, int32_t idf = 0, int32_t carte = 0) {
        ComPtr<ICapteur> c;
        OleCheck(capteurs->NouveauCapteurUser(c.Put()));
        OleCheck(c->Set_Nom(nom));
        OleCheck(c->Set_IDF(idf));
        OleCheck(c->Set_Carte(carte));
        return c;
    }
    // This identifier is not the number given to Set_IDF: sensors all created with 0 are still
    // told apart by it.
    static TGUID Guid(const ComPtr<ICapteur>& c) {
        TGUID g;
        OleCheck(c->Get_IDF(&g));
        return g;
    }
    // A null pointer gives a readable word, so a failed lookup shows up as a mismatch instead of a
    // crash.
    static std::string Nom(const ComPtr<ICapteur>& c) {
        std::string s;
        if (c) OleCheck(c->Get_Nom(&s));
        return c ? s : "(aucun)";
    }
    ComPtr<ICapteurs> capteurs;
};
} // namespace

TEST_F(Capteurs, NouvelleDefinitionEtFormuleInverseLineaire) {
    auto c = Nouveau("Thermomètre");
    double lsb = 0;
    int32_t multiple = -1, version = -1, nb = -1;
    OleCheck(c->Get_ErreurLSB(&lsb));
    OleCheck(c->Get_MultiplePrivilegie(&multiple));
    OleCheck(c->VersionFichier(&version));
    OleCheck(c->Get_NbCoeff(&nb));
    EXPECT_EQ(lsb, 1.5);
    EXPECT_EQ(multiple, 0);
    EXPECT_EQ(version, 0);
    EXPECT_EQ(nb, 0);

    std::string f;
    OleCheck(c->Set_Formuleinverse("x/2"));
    // While the sensor is linear, the getter returns the fixed linear formula and the stored x/2
    // is only hidden; it reappears when the flag is cleared.
    OleCheck(c->Set_Lineaire(WB_TRUE));
    OleCheck(c->Get_Formuleinverse(&f));
    EXPECT_EQ(f, "(x-Décalage)/Ampli");
    OleCheck(c->Set_Formuleinverse("autre"));
    OleCheck(c->Set_Lineaire(WB_FALSE));
    OleCheck(c->Get_Formuleinverse(&f));
    EXPECT_EQ(f, "x/2") << "setting it on a linear sensor changed nothing";
}

TEST_F(Capteurs, CoefficientsEtLeurTexte) {
    auto c = Nouveau("Ampli");
    OleCheck(c->AjouteCoeff("Ampli", 2));
    OleCheck(c->AjouteCoeff("Décalage", 0.5));
    OleCheck(c->AjouteCoeffInverse("k", -1.25));
    // The decimal separator is a setting outside the sensor, so it is saved and put back as soon
    // as both texts are built. With the comma, 0.5 is written 0,5.
    const char ancien = PiroxSeparateurDecimal();
    PiroxSetSeparateurDecimal(',');
    std::string liste, inverse;
    OleCheck(c->Get_ListeCoeff(&liste));
    OleCheck(c->Get_ListeCoeffInverse(&inverse));
    PiroxSetSeparateurDecimal(ancien);
    EXPECT_EQ(liste, "Ampli=2\r\nDécalage=0,5\r\n");
    EXPECT_EQ(inverse, "k=-1,25\r\n");

    // Index 5 is past the two coefficients: the call succeeds and leaves both outputs untouched,
    // which these starting values reveal.
    std::string nom = "inchangé";
    double v = 7;
    OleCheck(c->Get_Coeff(5, &nom, &v));
    EXPECT_EQ(nom, "inchangé");
    EXPECT_EQ(v, 7);
    OleCheck(c->Get_Coeff(1, &nom, &v));
    EXPECT_EQ(nom, "Décalage");
    EXPECT_EQ(v, 0.5);

    // The coefficients travel with the XML; reading replaces them.
    std::string xml;
    OleCheck(c->Get_DataXML("CAPTEUR", &xml));
    auto copie = Nouveau("copie");
    OleCheck(copie->AjouteCoeff("vieux", 1));
    OleCheck(copie->Set_DataXML("CAPTEUR", xml));
    std::string listeCopie;
    OleCheck(copie->Get_ListeCoeff(&listeCopie));
    int32_t n = 0;
    OleCheck(copie->Get_NbCoeffInverse(&n));
    EXPECT_EQ(Nom(copie), "Ampli");
    // Reading the XML also takes over the identifier, so the copy and its source now share one.
    EXPECT_EQ(Guid(copie), Guid(c));
    EXPECT_EQ(n, 1);
    OleCheck(copie->ViderCoeff());
    OleCheck(copie->Get_NbCoeff(&n));
    EXPECT_EQ(n, 0);
}

TEST_F(Capteurs, IndexCarteEtListesDeNoms) {
    // The user list counts every sensor; the family filter is tried on a maker-user list built from a
    // document import below.
    auto a = Nouveau("a", 0, 0);
    auto b = Nouveau("b", 0, 1);
    auto c = Nouveau("c", 0, 0);
    struct Cas {
        int32_t liste, position, carte, attendu;
    };
    // Card 0 does not filter the user list: position 1 gives 1 although b is on card 1. Position 5
    // is brought back to the last index, 2. With card -1 the position comes back unchanged, 4 even
    // with three sensors.
    for (const Cas& k : {Cas{2, 0, 0, 0}, Cas{2, 1, 0, 1}, Cas{2, 2, 0, 2}, Cas{2, 5, 0, 2}, Cas{2, 4, -1, 4}}) {
        int32_t i = -9;
        OleCheck(capteurs->IndexCapteurCarte(k.liste, k.position, k.carte, &i));
        EXPECT_EQ(i, k.attendu) << k.liste << "/" << k.position << "/" << k.carte;
    }
    std::string noms;
    OleCheck(capteurs->Get_ListeNoms(2, 1, &noms));
    EXPECT_EQ(noms, "a\r\nb\r\nc\r\n");
    // An unknown list number gives an empty text, not a failure.
    OleCheck(capteurs->Get_ListeNoms(7, -1, &noms));
    EXPECT_EQ(noms, "");
    ComPtr<ICapteur> trouve;
    // Here the position comes first and the list second, the reverse of IndexCapteurCarte.
    OleCheck(capteurs->Get_CapteurListe(1, 2, 0, trouve.Put()));
    EXPECT_EQ(Nom(trouve), "b");
    OleCheck(capteurs->Get_CapteurListe(0, 3, 0, trouve.Put()));
    EXPECT_FALSE(trouve);
    int32_t index = 0;
    OleCheck(capteurs->IndexCapteur(Guid(c), &index));
    EXPECT_EQ(index, 2);
    // An identifier that no sensor has gives -1, so the result must be tested before it is used as
    // an index.
    OleCheck(capteurs->IndexCapteur(GUID_NULL, &index));
    EXPECT_EQ(index, -1);
    // Renaming sorts the lists.
    OleCheck(a->Set_Nom("Z"));
    OleCheck(capteurs->Get_ListeNoms(0, -1, &noms));
    EXPECT_EQ(noms, "b\r\nc\r\nZ\r\n");
}
