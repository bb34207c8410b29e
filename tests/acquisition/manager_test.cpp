// The acquisition manager: card description and presence, card change, identifier lists, accessors.
#include "../chemins_construction.h"
#include "tests/acquisition/banc_acquisition.h"

TEST_F(BancAcquisition, DescriptionDeLaCarteSansEtAvecCarte) {
    std::string info;
    OleCheck(manager->Get_InfoCarte(&info));
    EXPECT_EQ(info, "AUCUNE CENTRALE");
    // Starts at the opposite of the expected answer, so the check below passes only if the call
    // really writes its result.
    WordBool present = WB_TRUE;
    OleCheck(manager->Get_CartePresente(&present));
    EXPECT_EQ(present, WB_FALSE);
    BrancheCarte();
    OleCheck(manager->Get_InfoCarte(&info));
    EXPECT_EQ(info, "Carte factice - Pirox");
    OleCheck(manager->Get_CartePresente(&present));
    EXPECT_EQ(present, WB_TRUE);
}

TEST_F(BancAcquisition, ChangementsDeCarteEtClear) {
    BrancheCarte();
    std::string ids;
    OleCheck(manager->FournirIDFCourbeLieeEntree(&ids));
    EXPECT_EQ(Lignes(ids).size(), 8u);
    // A second card change appends 8 more lines; Clear nulls all of them.
    OleCheck(manager->ChangementCarte(carte.Get()));
    Parametre(0b11);
    OleCheck(manager->FournirIDFCourbeLieeEntree(&ids));
    ASSERT_EQ(Lignes(ids).size(), 16u);
    EXPECT_NE(Lignes(ids)[0], NUL);
    OleCheck(manager->Clear());
    OleCheck(manager->FournirIDFCourbeLieeEntree(&ids));
    for (const std::string& l : Lignes(ids)) EXPECT_EQ(l, NUL);

    // With sixteen lines the last index is 15, so 16 is one past the end: the call still succeeds
    // and empties the string, which is preset to "x" to show it.
    std::string s = "x";
    OleCheck(manager->IDFCourbe(16, &s));
    EXPECT_EQ(s, "");
    int32_t ligne = 0;
    OleCheck(manager->RechercheIDFCourbe("{12345678-0000-0000-0000-000000000000}", &ligne));
    EXPECT_EQ(ligne, -1);
    // After Clear all sixteen lines hold NUL, so the search has sixteen matches and must return
    // the first, 0. An identifier found nowhere gives -1, not an error.
    OleCheck(manager->RechercheIDFCourbe(NUL, &ligne));
    EXPECT_EQ(ligne, 0);
}

TEST_F(BancAcquisition, CarteRetireeNeRecoitPlusRienEtNeGardeAucunTableau) {
    BrancheCarte();
    Parametre(0b1);
    Regle(10, 1000);
    int32_t n = 0;
    OleCheck(manager->Start(&n));
    EXPECT_EQ(n, 10);
    OleCheck(manager->ChangementCarte(nullptr));
    std::string ids;
    OleCheck(manager->FournirIDFCourbeLieeEntree(&ids));
    EXPECT_EQ(Lignes(ids).size(), 8u);
    // Drops the notifications of the run made with the card attached, so that the check below sees
    // only those of the next run.
    rappel->Notifications.clear();
    // The card runs on its own: no sink, no notification.
    OleCheck(acquisition->Start(&n));
    EXPECT_TRUE(rappel->Notifications.empty());
    ComPtr<IEntrees> e;
    OleCheck(carte->Entrees(0, e.Put()));
    // A non-null marker that is never dereferenced: reading null afterwards proves that the call
    // wrote it.
    PSafeArray a = reinterpret_cast<PSafeArray>(1);
    OleCheck(e->Get_DataY(&a));
    EXPECT_EQ(a, nullptr);
}

TEST_F(BancAcquisition, AccesseursDesModesDeCapteur) {
    // Without a card the getter succeeds and leaves the caller's value alone, hence the 42 found
    // again.
    double k = 42;
    OleCheck(manager->Get_k_KRZ(0, &k));
    EXPECT_EQ(k, 42);
    BrancheCarte();
    OleCheck(manager->Set_k_KRZ(2, 3.5));
    OleCheck(manager->Get_k_KRZ(2, &k));
    EXPECT_EQ(k, 3.5);
    OleCheck(manager->Set_ModeCO2(1, WB_TRUE));
    OleCheck(manager->Set_Decalage_CO2(1, 0.25));
    // Set through the manager but read back from the acquisition object, which shows that the
    // manager passes the setting on.
    WordBool co2 = WB_FALSE;
    OleCheck(acquisition->Get_ModeCO2(1, &co2));
    EXPECT_EQ(co2, WB_TRUE);
    double decalage = 0;
    OleCheck(acquisition->Get_Decalage_CO2(1, &decalage));
    EXPECT_EQ(decalage, 0.25);
    HRESULT code = 0;
    EXPECT_NE(Echec(manager->Set_ModeKRZ(4, WB_TRUE), &code), "");
    EXPECT_EQ(code, CODE_INFORMATION);
    EXPECT_NE(Echec(manager->Set_NomPourXY(16, "t")), "");
    std::string nom;
    EXPECT_NE(Echec(manager->Get_NomPourXY(-1, &nom)), "");
}

TEST_F(BancAcquisition, CourbeDeSortieNulleAvantPreparation) {
    BrancheCarte();
    // Preset to a non-null value so that a null result must come from the call. Output 1 exists
    // but has no curve yet, while 2 is refused with an error.
    TGUID g = GuidLiteral("{12345678-0000-0000-0000-000000000000}");
    OleCheck(manager->IDF_CourbeSortie(1, &g));
    EXPECT_TRUE(g.IsNull());
    EXPECT_NE(Echec(manager->IDF_CourbeSortie(2, &g)), "");
}

TEST_F(BancAcquisition, CableAuTraitementDeuxFois) {
    // The processing library gives the step-by-step smoothing filters; a second wiring keeps them.
    void* bib = nullptr;
    ComPtr<IUnknown> traitement = ChargeRacine(CHEMIN_COM("libDorvane.so"), bib);
    ASSERT_TRUE(traitement);
    OleCheck(manager->Init(edition.Get(), traitement.Get()));
    OleCheck(manager->Init(edition.Get(), traitement.Get()));
    // The order matters from here: the manager cleans up first, then the last local reference
    // goes, and only then is the library unloaded, because releasing an object runs code that
    // lives in that library.
    OleCheck(manager->CleanBeforeNil());
    traitement = nullptr;
    dlclose(bib);
}
