// Sensor detection: notification 8 and its text for plugged, unplugged and user sensors, sent only
// when something changed.
#include "tests/acquisition/banc_acquisition.h"

#include "core/base/texte/fctguid.h"
#include "shared/capteurs.h"

namespace {
// Detection text of 8 inputs: flag words, "/", codes, each followed by CR.
std::string Texte(const std::vector<int32_t>& flags, const std::vector<int32_t>& codes) {
    // With two inputs, flags {5, 0} and codes {811, 0} would give "5\r0\r/811\r0\r".
    std::string t;
    for (int32_t f : flags) t += std::to_string(f) + "\r";
    t += "/";
    for (int32_t c : codes) t += std::to_string(c) + "\r";
    return t;
}
} // namespace

// Runs a table of steps on one card. State carries over from step to step, so their order matters:
// the sensor plugged in step two is still there when the user sensor is added.
TEST_F(BancAcquisition, DetectionDesCapteursBranchesDebranchesEtUtilisateur) {
    BrancheCarte();
    WordBool present = WB_FALSE;
    // The answer is not checked, but the call is needed: until the card has been seen present, a
    // search reports nothing.
    OleCheck(manager->Get_CartePresente(&present));
    OleCheck(manager->Set_DetectionCapteurActive(WB_TRUE));
    struct Etape {
        const char* quoi;
        std::function<void()> action;
        bool message;
        std::vector<int32_t> flags, codes;
    };
    // In the expected flags, 4 marks a plugged sensor, 2 a user sensor and 1 a change since the
    // last report. EA0 thus goes from 5 when plugged to 4 when only EA1 changes, then to 1 when
    // unplugged. User sensor 2 has the code 65538, which is 65536 + 2.
    const std::vector<Etape> etapes = {
        {"rien de branché", [] {}, false, {}, {}},
        {"capteur 811 branché sur EA0", [&] { OleCheck(factice->SetIdCapteur(0, 811)); }, true,
         {5, 0, 0, 0, 0, 0, 0, 0}, {811, 0, 0, 0, 0, 0, 0, 0}},
        {"le même capteur encore", [] {}, false, {}, {}},
        {"capteur utilisateur 2 sur EA1", [&] { OleCheck(manager->Set_CapteurUtilisateur(1, 2)); }, true,
         {4, 3, 0, 0, 0, 0, 0, 0}, {811, 65538, 0, 0, 0, 0, 0, 0}},
        {"EA0 débranché", [&] { OleCheck(factice->SetIdCapteur(0, 0)); }, true, {1, 2, 0, 0, 0, 0, 0, 0},
         {0, 65538, 0, 0, 0, 0, 0, 0}},
        {"plus rien ne change", [] {}, false, {}, {}},
    };
    for (const Etape& e : etapes) {
        SCOPED_TRACE(e.quoi);
        // Cleared before the action, so a message sent by the action itself would be counted too.
        rappel->Notifications.clear();
        e.action();
        OleCheck(manager->ChercheCapteur());
        const auto messages = DeType(8);
        ASSERT_EQ(messages.size(), e.message ? 1u : 0u);
        if (e.message) {
            EXPECT_EQ(messages[0].P3, Texte(e.flags, e.codes));
        }
    }
    int32_t k = -1;
    OleCheck(manager->Get_CapteurUtilisateur(1, &k));
    EXPECT_EQ(k, 2);
}

TEST_F(BancAcquisition, PasDeDetectionSansAutorisationNiCarteVueNiPendantUneCourse) {
    BrancheCarte();
    // A sensor is plugged from the start, so each silence below comes from a blocked search and
    // not from a lack of change.
    OleCheck(factice->SetIdCapteur(2, 830));
    // Detection off, then on but the card never answered present.
    OleCheck(manager->ChercheCapteur());
    OleCheck(manager->Set_DetectionCapteurActive(WB_TRUE));
    OleCheck(manager->ChercheCapteur());
    EXPECT_TRUE(DeType(8).empty());
    // During a run the search is suspended; after it, the change is reported once.
    OleCheck(manager->Set_DetectionCapteurActive(WB_FALSE));
    WordBool present = WB_FALSE;
    OleCheck(manager->Get_CartePresente(&present));
    Parametre(0b1);
    Regle(2, 1000);
    OleCheck(manager->Set_DetectionCapteurActive(WB_TRUE));
    rappel->Notifications.clear();
    rappel->Reaction = [&](int32_t type) {
        // Type 53 arrives while Start is still executing, which places this search inside the run.
        if (type == 53) OleCheck(manager->ChercheCapteur());
    };
    int32_t n = 0;
    OleCheck(manager->Start(&n));
    rappel->Reaction = nullptr;
    EXPECT_TRUE(DeType(8).empty());
    OleCheck(manager->ChercheCapteur());
    EXPECT_EQ(DeType(8).size(), 1u);
}

TEST_F(BancAcquisition, CapteurUtilisateurDonneSonNomSonUniteEtSaFormuleALEntree) {
    BrancheCarte();
    ComPtr<ICapteurs> catalogue;
    OleCheck(edition->Capteurs(catalogue.Put()));
    ASSERT_TRUE(catalogue);
    ComPtr<ICapteur> capteur;
    OleCheck(catalogue->NouveauCapteurUser(capteur.Put()));
    const std::string celsius = "{696C1371-FC65-4F17-9DA3-A221BEF7EF85}";
    OleCheck(capteur->Set_NomCourbe("Temp"));
    OleCheck(capteur->Set_UniteCourbe(celsius));
    OleCheck(capteur->Set_Formule("x*20"));
    OleCheck(capteur->Set_EchelleMin(0));
    OleCheck(capteur->Set_EchelleMax(100));
    TGUID idf;
    OleCheck(static_cast<IElementBase*>(capteur.Get())->Get_IDF(&idf));
    // Index 0 is the sensor just created. It is assigned before Parametre, which makes the curve
    // that takes its name and unit.
    OleCheck(manager->Set_CapteurUtilisateur(1, 0));
    Parametre(0b10);
    ComPtr<ICourbe2D> c = Courbe(IDF(1));
    ASSERT_TRUE(c);
    EXPECT_EQ(Nom(c), "Temp");
    EXPECT_EQ(Unite(c), celsius);
    std::string s;
    OleCheck(c->Get_IDFCapteur(&s));
    EXPECT_EQ(s, GUIDToString(idf));
    ComPtr<IEntrees> entree;
    OleCheck(carte->Entrees(1, entree.Put()));
    OleCheck(entree->Get_Formule(&s));
    // The formula reaches the card's input as well, not just the curve.
    EXPECT_EQ(s, "x*20");
    // The sensor leaves the user list: the input has no user sensor any more.
    OleCheck(catalogue->SupprimeCapteurUser(idf));
    // Starts at 0, the index assigned above, so the -1 expected must come from the call.
    int32_t k = 0;
    OleCheck(manager->Get_CapteurUtilisateur(1, &k));
    EXPECT_EQ(k, -1);
}
