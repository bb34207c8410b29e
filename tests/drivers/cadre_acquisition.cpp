// Acquisition settings of a card's engine and its channel order.
#include "tests/drivers/cadre_banc.h"

#include <string>
#include <vector>

namespace {

using CadreAcquisition = CadreBanc;

// Drives the acquisition settings and the channel order of a card's engine through IAcquisition,
// and checks each change by reading it back. Two helpers take a snapshot of the order, one reading
// its ten places and the other its three counters, so that a test can compare whole states. The
// fixture asks the driver for a card before each test, so every test starts from the defaults and
// may change what it likes. Calls that must succeed go through OleCheck, which throws on failure;
// calls that must fail are compared by their code, and some also by the text from
// PiroxGetErrorInfo.
std::vector<int32_t> Places(IAcquisition* a) {
    std::vector<int32_t> v;
    // Reads exactly places 0 to 9, so the result has ten elements even for an empty order, with -1
    // wherever a place is free.
    for (int32_t i = 0; i < 10; ++i) {
        int32_t voie = 0;
        OleCheck(a->Get_OrdreVoie_Liste(i, &voie));
        v.push_back(voie);
    }
    return v;
}

// Groups the three counters so that one EXPECT_EQ compares them together. The total may exceed the
// sum of the other two, because some channels count as neither input nor output.
struct Comptes {
    int32_t total, entrees, sorties;
    // EXPECT_EQ needs this operator. The defaulted form compares member by member, so a counter
    // added to the struct takes part in the comparison without a change here.
    bool operator==(const Comptes&) const = default;
};

Comptes Compte(IAcquisition* a) {
    Comptes c{};
    OleCheck(a->Get_OrdreVoie_NombreTotal(&c.total));
    OleCheck(a->Get_OrdreVoie_NombreEntreeAnalogique(&c.entrees));
    OleCheck(a->Get_OrdreVoie_NombreSortieAnalogique(&c.sorties));
    return c;
}

TEST_F(CadreAcquisition, OrdreDesVoiesAjouteViderLire) {
    EXPECT_EQ(Compte(acquisition.Get()), (Comptes{0, 0, 0}));
    // The parentheses matter: they build ten elements of -1, whereas braces would build the two
    // elements 10 and -1.
    EXPECT_EQ(Places(acquisition.Get()), std::vector<int32_t>(10, -1));

    // Outputs first then inputs, as the main window prepares it; 8 to 15 count in the total only.
    for (int32_t voie : {16, 17, 0, 3, 7, 9}) OleCheck(acquisition->OrdreVoie_Ajoute(voie));
    // Inputs are 0, 3 and 7, outputs are 16 and 17, and channel 9 raises only the total: 3 + 2 + 1
    // = 6.
    EXPECT_EQ(Compte(acquisition.Get()), (Comptes{6, 3, 2}));
    // Places follow the order of the calls, not the channel numbers, so 16 and 17 stay ahead of 0.
    EXPECT_EQ(Places(acquisition.Get()), (std::vector<int32_t>{16, 17, 0, 3, 7, 9, -1, -1, -1, -1}));

    // A place outside 0..9 reads as free.
    for (int32_t place : {-1, 10, 1000}) {
        // Starts at 0, which is a real channel number, so the -1 expected below must have been
        // written by the getter. The call itself has to succeed for these places.
        int32_t voie = 0;
        OleCheck(acquisition->Get_OrdreVoie_Liste(place, &voie));
        EXPECT_EQ(voie, -1) << place;
    }

    // Emptying must clear counters and places together: the next additions are expected to fill
    // the list from place 0 again.
    OleCheck(acquisition->OrdreVoie_Vide());
    EXPECT_EQ(Compte(acquisition.Get()), (Comptes{0, 0, 0}));
    EXPECT_EQ(Places(acquisition.Get()), std::vector<int32_t>(10, -1));

    // Inputs first then outputs, as the acquisition library rebuilds it.
    for (int32_t voie : {1, 2, 16}) OleCheck(acquisition->OrdreVoie_Ajoute(voie));
    EXPECT_EQ(Compte(acquisition.Get()), (Comptes{3, 2, 1}));
    EXPECT_EQ(Places(acquisition.Get()), (std::vector<int32_t>{1, 2, 16, -1, -1, -1, -1, -1, -1, -1}));
}

// Once ten places are taken, a further addition still returns S_OK but leaves the list and the
// counters as they were. A caller learns that a channel was dropped only by reading the order
// back.
TEST_F(CadreAcquisition, DixPlacesAuPlus) {
    const std::vector<int32_t> dix{0, 1, 2, 3, 4, 5, 6, 7, 16, 17};
    for (int32_t voie : dix) OleCheck(acquisition->OrdreVoie_Ajoute(voie));
    EXPECT_EQ(Compte(acquisition.Get()), (Comptes{10, 8, 2}));
    // One input and one output are tried, so an addition that got through would raise the 8 or the
    // 2 as well as the total.
    EXPECT_EQ(acquisition->OrdreVoie_Ajoute(5), S_OK);
    EXPECT_EQ(acquisition->OrdreVoie_Ajoute(16), S_OK);
    EXPECT_EQ(Places(acquisition.Get()), dix);
    EXPECT_EQ(Compte(acquisition.Get()), (Comptes{10, 8, 2}));
}

TEST_F(CadreAcquisition, ReglagesParDefautDUnMoteurNeuf) {
    // Each variable starts away from the first default it receives, and the integers expected in
    // turn are 0, 1, 0 and 3, so a getter that wrote nothing would be noticed.
    int32_t i = -1;
    double d = -1;
    WordBool b = WB_TRUE;
    OleCheck(acquisition->Get_NombreDePoint(&i));
    EXPECT_EQ(i, 0);
    OleCheck(acquisition->Get_NombreDeMoyenne(&i));
    EXPECT_EQ(i, 1);
    OleCheck(acquisition->Get_DureeEchantillonnage(&d));
    EXPECT_EQ(d, 0.0);
    OleCheck(acquisition->Get_TemporisationMultiplexeur(&i));
    EXPECT_EQ(i, 0);
    OleCheck(acquisition->Get_AutoSetPrecision(&d));
    EXPECT_EQ(d, 1.0);
    OleCheck(acquisition->Get_AutoSetNbPeriode(&i));
    EXPECT_EQ(i, 3);
    for (auto get : {&IAcquisition::Get_ModePermanent, &IAcquisition::Get_AutoSetPermanent,
                     &IAcquisition::Get_AcquisitionNumerique, &IAcquisition::Get_ModeFrequencemetre}) {
        // Set to true again on each turn, because the previous getter left false and would hide
        // one that writes nothing.
        b = WB_TRUE;
        // The raw pointer comes from Get() because an overloaded -> does not supply ->*. The outer
        // parentheses are needed because the call binds tighter than ->*.
        OleCheck((acquisition.Get()->*get)(&b));
        EXPECT_EQ(b, WB_FALSE);
    }
    for (int32_t c = 0; c < 4; ++c) {
        OleCheck(acquisition->Get_k_KRZ(c, &d));
        EXPECT_EQ(d, 1.0) << c;
        OleCheck(acquisition->Get_Decalage_CO2(c, &d));
        EXPECT_EQ(d, 0.0) << c;
        OleCheck(acquisition->Get_ModeKRZ(c, &b));
        EXPECT_EQ(b, WB_FALSE) << c;
        OleCheck(acquisition->Get_ModeCO2(c, &b));
        EXPECT_EQ(b, WB_FALSE) << c;
    }
    for (int32_t p = 0; p < 8; ++p) {
        OleCheck(acquisition->Get_ModeDifferentiel(p, &b));
        EXPECT_EQ(b, WB_FALSE) << p;
    }
    // All four fields start away from their defaults, so the getter has to fill the whole record
    // for the checks to pass.
    TDeclanchement t{-1, 5.0, 1, 50};
    OleCheck(acquisition->Get_Declanchement(&t));
    EXPECT_EQ(t.Entree, 0);
    EXPECT_EQ(t.Niveau, 0.0);
    EXPECT_EQ(t.Sens, 0);
    EXPECT_EQ(t.PreTrigger, 0);

    // The start-event flag is written through IAcquisition but read through ICarteEssai, so the
    // test also shows that both interfaces reach the same state. Unlike the flags above, it is
    // true by default.
    ComPtr<ICarteEssai> essai = carte.As<ICarteEssai>();
    ASSERT_TRUE(essai);
    OleCheck(essai->EtatEventStart(&b));
    EXPECT_EQ(b, WB_TRUE);
    OleCheck(acquisition->Set_EtatEventStart(WB_FALSE));
    OleCheck(essai->EtatEventStart(&b));
    EXPECT_EQ(b, WB_FALSE);
}

// A count below 1 is not refused: the setter succeeds and stores 1. So 0, -5 and INT32_MIN all
// read back as 1, while 1, 2 and 64 are kept.
TEST_F(CadreAcquisition, NombreDeMoyenneAuMoinsUn) {
    struct Cas {
        int32_t donne, stocke;
    };
    for (Cas c : {Cas{0, 1}, Cas{-5, 1}, Cas{1, 1}, Cas{2, 2}, Cas{64, 64}, Cas{INT32_MIN, 1}}) {
        OleCheck(acquisition->Set_NombreDeMoyenne(c.donne));
        // 0 can never be a stored count, so a getter that left the variable alone would fail in
        // each case.
        int32_t lu = 0;
        OleCheck(acquisition->Get_NombreDeMoyenne(&lu));
        EXPECT_EQ(lu, c.stocke) << c.donne;
    }
}

// All five numeric settings are written, each with a different value, before the first is read. A
// setter that wrote into another one's field would therefore show.
TEST_F(CadreAcquisition, ReglagesRelus) {
    OleCheck(acquisition->Set_NombreDePoint(1000));
    OleCheck(acquisition->Set_DureeEchantillonnage(12.5));
    OleCheck(acquisition->Set_TemporisationMultiplexeur(800));
    OleCheck(acquisition->Set_AutoSetPrecision(2.5));
    OleCheck(acquisition->Set_AutoSetNbPeriode(5));
    int32_t i = 0;
    double d = 0;
    OleCheck(acquisition->Get_NombreDePoint(&i));
    EXPECT_EQ(i, 1000);
    OleCheck(acquisition->Get_DureeEchantillonnage(&d));
    EXPECT_EQ(d, 12.5);
    OleCheck(acquisition->Get_TemporisationMultiplexeur(&i));
    EXPECT_EQ(i, 800);
    OleCheck(acquisition->Get_AutoSetPrecision(&d));
    EXPECT_EQ(d, 2.5);
    OleCheck(acquisition->Get_AutoSetNbPeriode(&i));
    EXPECT_EQ(i, 5);

    // A non-zero WordBool stores true, read back as -1.
    struct Paire {
        HRESULT (IAcquisition::*set)(WordBool);
        HRESULT (IAcquisition::*get)(WordBool*);
    };
    for (Paire p : {Paire{&IAcquisition::Set_ModePermanent, &IAcquisition::Get_ModePermanent},
                    Paire{&IAcquisition::Set_AutoSetPermanent, &IAcquisition::Get_AutoSetPermanent},
                    Paire{&IAcquisition::Set_AcquisitionNumerique, &IAcquisition::Get_AcquisitionNumerique},
                    Paire{&IAcquisition::Set_ModeFrequencemetre, &IAcquisition::Get_ModeFrequencemetre}}) {
        WordBool b = 0;
        OleCheck((acquisition.Get()->*p.set)(2));
        OleCheck((acquisition.Get()->*p.get)(&b));
        EXPECT_EQ(b, WB_TRUE);
        OleCheck((acquisition.Get()->*p.set)(WB_FALSE));
        OleCheck((acquisition.Get()->*p.get)(&b));
        EXPECT_EQ(b, WB_FALSE);
    }

    // Per connector and per pair, each index its own.
    OleCheck(acquisition->Set_k_KRZ(2, 0.75));
    OleCheck(acquisition->Set_Decalage_CO2(3, 400.0));
    OleCheck(acquisition->Set_ModeKRZ(1, 1));
    OleCheck(acquisition->Set_ModeCO2(0, 1));
    OleCheck(acquisition->Set_ModeDifferentiel(6, 1));
    WordBool b = 0;
    // Each setting was changed at a different index (2, 3, 1 and 0). The loop expects the new
    // value there and the default at the three others, which catches storage shared between
    // connectors or between settings.
    for (int32_t c = 0; c < 4; ++c) {
        OleCheck(acquisition->Get_k_KRZ(c, &d));
        EXPECT_EQ(d, c == 2 ? 0.75 : 1.0);
        OleCheck(acquisition->Get_Decalage_CO2(c, &d));
        EXPECT_EQ(d, c == 3 ? 400.0 : 0.0);
        OleCheck(acquisition->Get_ModeKRZ(c, &b));
        EXPECT_EQ(b, c == 1 ? WB_TRUE : WB_FALSE);
        OleCheck(acquisition->Get_ModeCO2(c, &b));
        EXPECT_EQ(b, c == 0 ? WB_TRUE : WB_FALSE);
    }
    for (int32_t p = 0; p < 8; ++p) {
        OleCheck(acquisition->Get_ModeDifferentiel(p, &b));
        EXPECT_EQ(b, p == 6 ? WB_TRUE : WB_FALSE);
    }
}

// Connectors outside 0..3 and pairs outside 0..7 are refused by getters and setters alike, whereas
// a channel-order place out of range succeeds and reads -1.
TEST_F(CadreAcquisition, IndexHorsDesConnecteursEtDesPaires) {
    double d = 0;
    WordBool b = 0;
    for (int32_t c : {-1, 4, 100}) {
        EXPECT_EQ(acquisition->Get_k_KRZ(c, &d), CODE_ERREUR) << c;
        // Read straight after the failing call, before the refused calls below can leave a text of
        // their own.
        TErrorInfo info;
        ASSERT_TRUE(PiroxGetErrorInfo(&info));
        EXPECT_EQ(info.Description, "Connecteur " + std::to_string(c) + " inexistant (0 à 3)");
        // For the remaining calls any negative code will do, since a negative HRESULT means
        // failure.
        EXPECT_LT(acquisition->Set_k_KRZ(c, 2.0), 0);
        EXPECT_LT(acquisition->Get_Decalage_CO2(c, &d), 0);
        EXPECT_LT(acquisition->Set_Decalage_CO2(c, 2.0), 0);
        EXPECT_LT(acquisition->Get_ModeKRZ(c, &b), 0);
        EXPECT_LT(acquisition->Set_ModeKRZ(c, 1), 0);
        EXPECT_LT(acquisition->Get_ModeCO2(c, &b), 0);
        EXPECT_LT(acquisition->Set_ModeCO2(c, 1), 0);
    }
    for (int32_t p : {-1, 8}) {
        EXPECT_EQ(acquisition->Set_ModeDifferentiel(p, 1), CODE_ERREUR) << p;
        TErrorInfo info;
        ASSERT_TRUE(PiroxGetErrorInfo(&info));
        EXPECT_EQ(info.Description, "Paire différentielle " + std::to_string(p) + " inexistante (0 à 7)");
        EXPECT_LT(acquisition->Get_ModeDifferentiel(p, &b), 0);
    }
}

TEST_F(CadreAcquisition, DeclenchementRelu) {
    // The record is stored without any range check: a Sens of 42 and a PreTrigger of -7 come back
    // as given. Exact comparison of Niveau works because the value is only copied.
    for (TDeclanchement t : {TDeclanchement{2, 1.25, -1, 25}, TDeclanchement{-1, -3.5e-3, 2, 100},
                             TDeclanchement{7, 0.0, 3, 0}, TDeclanchement{0, 1e300, 42, -7}}) {
        OleCheck(acquisition->Set_Declanchement(t));
        TDeclanchement lu{};
        OleCheck(acquisition->Get_Declanchement(&lu));
        EXPECT_EQ(lu.Entree, t.Entree);
        EXPECT_EQ(lu.Niveau, t.Niveau);
        EXPECT_EQ(lu.Sens, t.Sens);
        EXPECT_EQ(lu.PreTrigger, t.PreTrigger);
    }
}

TEST_F(CadreAcquisition, TestExceptionEchoueAvecLeTexteTest) {
    EXPECT_EQ(acquisition->TestException(), E_UNEXPECTED);
    TErrorInfo info;
    ASSERT_TRUE(PiroxGetErrorInfo(&info));
    EXPECT_EQ(info.Description, "test");
    // A try block is used instead of EXPECT_THROW because both the text and the code carried by
    // the exception are checked. ADD_FAILURE is reached only when OleCheck did not throw.
    try {
        OleCheck(acquisition->TestException());
        ADD_FAILURE() << "TestException should fail";
    } catch (const EOleSysError& e) {
        EXPECT_STREQ(e.what(), "test");
        EXPECT_EQ(e.ErrorCode, E_UNEXPECTED);
    }
}

// Both entries answer S_OK, so a caller that goes through them is not stopped.
TEST_F(CadreAcquisition, EmplacementsReservesReussissentSansRienFaire) {
    EXPECT_EQ(acquisition->NonImplemente1(), S_OK);
    EXPECT_EQ(acquisition->NonImplemente2(1 << 3), S_OK);
}

} // namespace
