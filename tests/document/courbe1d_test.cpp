// A variable: values, statistics, field rules, names and notifications, and the editing of ranges.
#include "tests/document/aide_document.h"

#include "shared/runtime.h"

namespace {
// N marks an empty slot in the expected lists. These lists are checked through MemeValeurs because
// NaN == NaN is false, and the tests rely on that helper matching a NaN with a NaN.
const double N = NaNPirox;
const double INF = HUGE_VAL;
} // namespace

TEST_F(DocumentTest, NouvelleVariableEtCroissance) {
    ComPtr<ICourbe1D> v;
    OleCheck(courbes->NouvelleCourbe1D(v.Put()));
    int32_t n = -1;
    OleCheck(v->Get_NbData(&n));
    EXPECT_EQ(n, 0);
    double d = 0;
    // Reading an index past the end is not an error: the call succeeds and yields NaN, so a caller
    // has to test the value and not the return code.
    OleCheck(v->Get_Valeur(0, &d));
    EXPECT_TRUE(std::isnan(d));
    EXPECT_EQ(Nom(v), "{1}");
    // The value comes first and the index second. Writing 7 at index 5 of an empty variable grows
    // it to six values, and the skipped indices 0 to 4 become NaN.
    OleCheck(v->Set_Valeur(7, 5));
    EXPECT_TRUE(MemeValeurs(Valeurs(v), {N, N, N, N, N, 7}));
    int32_t p = 0;
    // An out-of-range setting is accepted and altered rather than refused: the prefix 25 reads
    // back as 10, and an LSB of 0 reads back as NaN.
    OleCheck(v->Set_PrefixeUnite(25));
    OleCheck(v->Get_PrefixeUnite(&p));
    EXPECT_EQ(p, 10);
    OleCheck(v->Set_LSB(0));
    OleCheck(v->Get_LSB(&d));
    EXPECT_TRUE(std::isnan(d));
    OleCheck(v->Get_MinPlageCapteur(&d));
    EXPECT_TRUE(std::isnan(d));
    // A variable made by NouvelleCourbe1D is not held in the manager's list, so emptying the list
    // would not reach it and the test has to clean it up itself.
    OleCheck(v->CleanBeforeDestroy());
}

TEST_F(DocumentTest, LesNotificationsDeLaVariable) {
    auto c = Cree("U");
    auto y = Y(c);
    // Creating the curve sends a notification of its own; clearing here leaves just those of the
    // setters below to compare.
    cb->Recues.clear();
    OleCheck(y->Set_Couleur(0x123456));
    OleCheck(y->Set_Style(2));
    OleCheck(y->Set_Unite("V"));
    OleCheck(y->Set_Unite("V")); // unchanged: nothing
    OleCheck(y->Set_Valeur(1.5, 0));
    OleCheck(y->Set_Nom("W"));
    // In order: colour 2, style 2, unit 1, value 4, name 1. The last field is the type, and the
    // repeated unit adds no entry. The identifier is the null text, although the variable belongs
    // to a listed curve, because no identity has been assigned to it yet.
    std::vector<TNotification> attendues = {
        {0, 0, GuidNulTexte, 2}, {0, 0, GuidNulTexte, 2}, {0, 0, GuidNulTexte, 1},
        {0, 0, GuidNulTexte, 4}, {0, 0, GuidNulTexte, 1}};
    EXPECT_EQ(cb->Recues, attendues);

    // Quiet variable: the colour changes, nothing is sent.
    cb->Recues.clear();
    OleCheck(y->Set_ActiveMessage(WB_FALSE));
    OleCheck(y->Set_Couleur(0xFF));
    EXPECT_TRUE(cb->Recues.empty());
    TColor col = 0;
    OleCheck(y->Get_Couleur(&col));
    EXPECT_EQ(col, 0xFFu);

    // After Assigner with the identity flag the notifications carry the source's identifier.
    OleCheck(y->Set_ActiveMessage(WB_TRUE));
    auto source = Cree("S");
    TGUID gs;
    OleCheck(Y(source)->Get_IDF(&gs));
    OleCheck(y->Assigner(Y(source).Get(), WB_TRUE));
    // The clear has to follow Assigner, so that whatever the assignment itself sends does not
    // count towards the single notification expected from the colour.
    cb->Recues.clear();
    OleCheck(y->Set_Couleur(1));
    ASSERT_EQ(cb->Recues.size(), 1u);
    EXPECT_EQ(cb->Recues[0].P3, GuidTexte(gs));
}

// Values written one after the other carry the identifier the variable has at each write, however
// often it changes between them.
TEST_F(DocumentTest, LesValeursSignaleesPortentLIdentifiantDuMoment) {
    auto y = Y(Cree("U"));
    auto a = Cree("A"), b = Cree("B");
    TGUID ga, gb;
    OleCheck(Y(a)->Get_IDF(&ga));
    OleCheck(Y(b)->Get_IDF(&gb));
    struct Etape {
        ICourbe2D* source; // assigned with its identity first, or nothing
        std::string attendu;
    };
    // A null source leaves the identity of the step before, so the third step still expects A. The
    // last step goes back to A after B, which shows that an identifier used earlier returns
    // correctly and no stale one is sent.
    const std::vector<Etape> etapes = {
        {nullptr, GuidNulTexte}, {a.Get(), GuidTexte(ga)}, {nullptr, GuidTexte(ga)},
        {b.Get(), GuidTexte(gb)}, {a.Get(), GuidTexte(ga)}};
    for (size_t k = 0; k < etapes.size(); ++k) {
        if (etapes[k].source) {
            ComPtr<ICourbe1D> s;
            OleCheck(etapes[k].source->Get_Y(s.Put()));
            OleCheck(y->Assigner(s.Get(), WB_TRUE));
        }
        cb->Recues.clear();
        // Each write sends its own notification of type 4, hence three equal entries. Step k
        // writes k, k + 0.5 and k + 1 at indices 0 to 2, so for k = 3 index 2 must read 4. These
        // values are exact in binary, which allows a strict comparison.
        for (int32_t i = 0; i < 3; ++i) OleCheck(y->Set_Valeur(k + i * 0.5, i));
        const std::vector<TNotification> attendues(3, TNotification{0, 0, etapes[k].attendu, 4});
        EXPECT_EQ(cb->Recues, attendues) << "étape " << k;
        double v = 0;
        OleCheck(y->Get_Valeur(2, &v));
        EXPECT_EQ(v, k + 1.0) << "étape " << k;
    }
}

TEST_F(DocumentTest, RenommageInvalideLaisseLeNom) {
    auto y = Y(Cree("U"));
    // Echec runs the call and hands back its code with the error text. The name is read again
    // afterwards because a refusal must leave the old one in place.
    auto [code, texte] = Echec([&] { return y->Set_Nom("a/b"); });
    EXPECT_EQ(code, CODE_INFORMATION);
    EXPECT_EQ(texte, "Nom invalide");
    std::string s;
    OleCheck(y->Get_Nom(&s));
    EXPECT_EQ(s, "U");
    // A change of letter case only touches the complex name.
    OleCheck(y->Set_Nom("u"));
    OleCheck(y->Get_Nom(&s));
    EXPECT_EQ(s, "u");
}

TEST_F(DocumentTest, StatistiquesSurLesValeursFinies) {
    auto y = Y(Cree("U"));
    // NaN and infinity are left out of the figures: 3, 1 and 2 remain, so the minimum is 1, the
    // maximum 3 and the mean 6 / 3 = 2. Counting INF would make both the maximum and the mean
    // infinite.
    Remplit(y, {N, 3, INF, 1, 2});
    double mini = 0, maxi = 0, moy = 0, eff = 0;
    OleCheck(y->Get_DataMin(&mini));
    OleCheck(y->Get_DataMax(&maxi));
    OleCheck(y->Get_DataMoy(&moy));
    OleCheck(y->Get_DataEff(&eff));
    EXPECT_EQ(mini, 1);
    EXPECT_EQ(maxi, 3);
    EXPECT_EQ(moy, 2);
    // Column of NaN: the previous values stay.
    Remplit(y, {N, N});
    OleCheck(y->Get_DataMin(&mini));
    OleCheck(y->Get_DataMoy(&moy));
    EXPECT_EQ(mini, 1);
    EXPECT_EQ(moy, 2);
    // A constant has no whole period: RMS NaN, mean the constant.
    Remplit(y, {4, 4, 4, 4});
    OleCheck(y->Get_DataEff(&eff));
    OleCheck(y->Get_DataMoy(&moy));
    EXPECT_TRUE(std::isnan(eff));
    EXPECT_EQ(moy, 4);
}

TEST_F(DocumentTest, ValeurEfficaceSurDesPeriodesEntieres) {
    auto y = Y(Cree("U"));
    std::vector<double> v;
    const int parPeriode = 40;
    // This gives 87 samples: two periods of 40 and 7 left over. The half-sample shift keeps every
    // sample away from zero, so each sign change falls between two samples and never on one.
    for (int i = 0; i < parPeriode * 2 + 7; ++i) v.push_back(std::sin(2 * M_PI * (i + 0.5) / parPeriode));
    Remplit(y, v);
    double eff = 0;
    OleCheck(y->Get_DataEff(&eff));
    EXPECT_NEAR(eff, std::sqrt(0.5), 0.01);
    // Over all samples the value would differ; the whole periods give the sine's own RMS.
    double tout = 0;
    for (double x : v) tout += x * x;
    // The 7 extra samples lie at the start of a period, where the sine is small, and pull the RMS
    // over all 87 down to about 0.697 against 0.7071. The measured value must come closer than
    // that.
    EXPECT_GT(std::fabs(std::sqrt(tout / static_cast<double>(v.size())) - std::sqrt(0.5)), std::fabs(eff - std::sqrt(0.5)));
}

TEST_F(DocumentTest, CopierLesValeursEnTexte) {
    // The decimal separator is set outside the variable and Copier follows it, so the test fixes
    // it first and puts the point back at the end for whatever runs next.
    PiroxSetSeparateurDecimal('.');
    auto y = Y(Cree("U"));
    Remplit(y, {1.5, N, INF, -INF, 0.1});
    // Both bounds are included. Indices past the end give empty lines (3 to 6 on five values ends
    // with two of them), negative indices are skipped, and a reversed range gives no text. With
    // nanVide set, NaN and both infinities become empty lines, so the line count still matches the
    // range.
    struct Cas {
        int32_t d, f;
        bool nanVide;
        std::string texte;
    } cas[] = {
        {0, 4, false, "1.5\r\nNAN\r\nINF\r\n-INF\r\n0.1\r\n"},
        {0, 4, true, "1.5\r\n\r\n\r\n\r\n0.1\r\n"},
        {3, 6, false, "-INF\r\n0.1\r\n\r\n\r\n"},
        {-2, 0, false, "1.5\r\n"},
        {2, 1, false, ""},
    };
    for (const auto& k : cas) {
        std::string t;
        OleCheck(y->Copier(k.d, k.f, ToWordBool(k.nanVide), &t));
        EXPECT_EQ(t, k.texte) << k.d << ".." << k.f;
    }
    // Exponents carry neither a plus sign nor padding zeros. The last value needs all 17
    // significant digits, since a shorter text would read back as 0.3, a different double.
    Remplit(y, {1e20, 1.5e-7, 0.30000000000000004});
    std::string t;
    OleCheck(y->Copier(0, 2, WB_FALSE, &t));
    EXPECT_EQ(t, "1E20\r\n1.5E-7\r\n0.30000000000000004\r\n");
    PiroxSetSeparateurDecimal(',');
    OleCheck(y->Copier(1, 1, WB_FALSE, &t));
    EXPECT_EQ(t, "1,5E-7\r\n");
    PiroxSetSeparateurDecimal('.');
}

// Range editing: paste, cut, insert, remove, clear, fills, as a table of cases on [1, 2, 3, 4, 5].
TEST_F(DocumentTest, EditionDesPlagesDeValeurs) {
    enum Op { Coller, CollerRemplir, Couper, Inserer, Supprimer, Effacer, Remplir, RemplirDepuis };
    // The meaning of a and b depends on the operation. For Coller they are the first and last
    // index, both included; for Inserer, Supprimer and Effacer an index and a count. Remplir reads
    // a as the count and ignores b, while RemplirDepuis takes the count in a and the start index
    // in b.
    struct Cas {
        const char* nom;
        Op op;
        int32_t a, b;
        std::string texte;
        double pas;
        std::vector<double> attendu;
        bool refuse = false;
    } cas[] = {
        {"coller deux valeurs", Coller, 0, 1, "1.5\t2,5", 0, {1.5, 2.5, 3, 4, 5}},
        {"coller une valeur sur dix", Coller, 0, 9, "7", 0, {7, 7, 7, 7, 7, 7, 7, 7, 7, 7}},
        {"coller trois valeurs sur cinq", Coller, 0, 4, "7\r\n8\r\n9\r\n", 0, {7, 8, 9, 4, 5}},
        {"coller trois valeurs sur six", Coller, 1, 6, "7\n8\n9", 0, {1, 7, 8, 9, 7, 8, 9}},
        {"coller avec remplissage", CollerRemplir, 3, 7, "7\r\n8", 0, {1, 2, 3, 7, 8, 7, 8, 7}},
        {"coller après la fin", Coller, 7, 7, "x", 0, {1, 2, 3, 4, 5, N, N, N}},
        {"coller un texte vide", Coller, 0, 3, "", 0, {1, 2, 3, 4, 5}},
        {"coller à un index négatif", Coller, -1, 3, "1", 0, {1, 2, 3, 4, 5}, true},
        {"couper le milieu", Couper, 1, 2, "", 0, {1, N, N, 4, 5}},
        {"couper la fin", Couper, 3, 9, "", 0, {1, 2, 3}},
        {"insérer au début", Inserer, 0, 2, "", 0, {N, N, 1, 2, 3, 4, 5}},
        {"insérer à la fin", Inserer, 5, 1, "", 0, {1, 2, 3, 4, 5, N}},
        {"insérer zéro", Inserer, 2, 0, "", 0, {1, 2, 3, 4, 5}},
        {"insérer après la fin", Inserer, 6, 1, "", 0, {1, 2, 3, 4, 5}, true},
        {"insérer un nombre négatif", Inserer, 0, -1, "", 0, {1, 2, 3, 4, 5}, true},
        {"supprimer le milieu", Supprimer, 1, 2, "", 0, {1, 4, 5}},
        {"supprimer au-delà de la fin", Supprimer, 3, 10, "", 0, {1, 2, 3}},
        {"supprimer à la fin", Supprimer, 5, 3, "", 0, {1, 2, 3, 4, 5}},
        {"supprimer après la fin", Supprimer, 9, 3, "", 0, {1, 2, 3, 4, 5}},
        {"supprimer à un index négatif", Supprimer, -1, 3, "", 0, {1, 2, 3, 4, 5}, true},
        {"effacer le milieu", Effacer, 1, 2, "", 0, {1, N, N, 4, 5}},
        {"effacer la fin raccourcit", Effacer, 3, 2, "", 0, {1, 2, 3}},
        {"effacer tout", Effacer, 0, 5, "", 0, {}},
        {"effacer une plage vide", Effacer, 2, 0, "", 0, {1, 2, 3, 4, 5}},
        {"effacer après la fin", Effacer, 8, 2, "", 0, {1, 2, 3, 4, 5}},
        {"effacer un nombre négatif", Effacer, 1, -2, "", 0, {1, 2, 3, 4, 5}, true},
        {"remplir avec un pas", Remplir, 3, 0, "", 0.5, {0, 0.5, 1}},
        {"remplir zéro", Remplir, 0, 0, "", 0.5, {}},
        {"remplir un nombre négatif", Remplir, -1, 0, "", 0.5, {1, 2, 3, 4, 5}},
        {"remplir depuis un index", RemplirDepuis, 2, 2, "", 0.5, {1, 2, 2.5, 3}},
        {"remplir depuis après la fin", RemplirDepuis, 2, 7, "", 1, {1, 2, 3, 4, 5, N, N, 0, 1}},
        {"remplir depuis un index négatif", RemplirDepuis, 2, -1, "", 1, {1, 2, 3, 4, 5}, true},
    };
    for (const auto& k : cas) {
        auto y = Y(Cree("U"));
        Remplit(y, {1, 2, 3, 4, 5});
        HRESULT hr = S_OK;
        std::string t;
        switch (k.op) {
        // Without the fill flag the text is repeated just when the range holds a whole number of
        // copies. Three values on six slots are written twice; on five slots they are written once
        // and the old 4 and 5 stay. A range past the end grows the variable, and text that is no
        // number becomes NaN.
        case Coller: hr = y->Coller(k.a, k.b, k.texte, WB_FALSE); break;
        // With the fill flag the values repeat until the range is full, even when the last copy is
        // cut short: 7 and 8 over indices 3 to 7 give 7, 8, 7, 8, 7.
        case CollerRemplir: hr = y->Coller(k.a, k.b, k.texte, WB_TRUE); break;
        case Couper: hr = y->Couper(k.a, k.b, &t); break;
        // The index may equal the size, which appends: 5 is accepted on five values and 6 is
        // refused.
        case Inserer: hr = y->InsererPoints(k.a, k.b); break;
        // Unlike insertion, a start past the end is accepted and does nothing; a negative index is
        // refused. A count that runs too far is cut at the end.
        case Supprimer: hr = y->SupprimerPoints(k.a, k.b); break;
        // Clearing writes NaN in the middle but shortens the variable when the range reaches the
        // end: index 3 with count 2 leaves 1, 2, 3.
        case Effacer: hr = y->Effacer(k.a, k.b); break;
        // The whole content is replaced from 0, so count 3 with step 0.5 gives 0, 0.5, 1 and count
        // 0 empties the variable. A negative count returns S_OK and changes nothing.
        case Remplir: hr = y->RemplirAvecPas(k.pas, k.a); break;
        // The series continues from the value before the start, and whatever followed is dropped:
        // from index 2 the 2 leads to 2.5 and 3. Starting at index 7 pads indices 5 and 6 with
        // NaN, so there is no number to continue and the series begins at 0.
        case RemplirDepuis: hr = y->RemplirAvecPasDepuis(k.pas, k.a, k.b); break;
        }
        if (k.refuse) {
            EXPECT_EQ(hr, CODE_INFORMATION) << k.nom;
            TErrorInfo info;
            PiroxGetErrorInfo(&info);
            EXPECT_EQ(info.Description, "Numéro de point incorrect") << k.nom;
        } else {
            EXPECT_EQ(hr, S_OK) << k.nom;
        }
        // Checked for refused cases too: their expected list is the starting one, so an edit that
        // fails halfway would show here.
        EXPECT_TRUE(MemeValeurs(Valeurs(y), k.attendu)) << k.nom;
        // Emptying the manager lets the next case create a "U" that is alone under its name.
        OleCheck(courbes->Vider());
    }
}

TEST_F(DocumentTest, RemplirDepuisContinueLaValeurPrecedente) {
    auto y = Y(Cree("U"));
    Remplit(y, {0, 0, 0, 10});
    // Step 0.5, count 3, start index 4, which is just past the end. The 10 at index 3 is kept and
    // the next values are 10.5, 11 and 11.5.
    OleCheck(y->RemplirAvecPasDepuis(0.5, 3, 4));
    EXPECT_TRUE(MemeValeurs(Valeurs(y), {0, 0, 0, 10, 10.5, 11, 11.5}));
}

TEST_F(DocumentTest, CompterEtLocaliserLesValeursFinies) {
    auto y = Y(Cree("U"));
    Remplit(y, {N, 1, INF, 2, N});
    int32_t n = 0;
    OleCheck(y->NbDataSansNan(&n));
    EXPECT_EQ(n, 2);
    OleCheck(y->DernierPointNonNan(&n));
    EXPECT_EQ(n, 3);
    // Ranks count finite values from 0, so rank 0 is index 1 and rank 1 is index 3, with INF
    // skipped. Rank 2 does not exist, yet the call succeeds and returns 4, the last index.
    struct Cas {
        int32_t rang, index;
    } cas[] = {{0, 1}, {1, 3}, {2, 4}};
    for (const auto& k : cas) {
        OleCheck(y->IndexPointNonNan(k.rang, &n));
        EXPECT_EQ(n, k.index) << k.rang;
    }
    Remplit(y, {});
    OleCheck(y->DernierPointNonNan(&n));
    EXPECT_EQ(n, -1);
    // An empty variable gives 0 here but -1 from DernierPointNonNan, so a result of 0 does not
    // prove that a finite value exists.
    OleCheck(y->IndexPointNonNan(0, &n));
    EXPECT_EQ(n, 0);
}

TEST_F(DocumentTest, CopierDonneesSurUnModele) {
    auto p = Y(Cree("P"));
    auto v = Y(Cree("V"));
    Remplit(p, {1, N, 2, N});
    Remplit(v, {7, 8});
    // The finite slots of P are the places to fill: V's 7 and 8 go in order to indices 0 and 2,
    // and P's NaN are kept at 1 and 3. This needs as many values in V as P has finite ones, here
    // two.
    OleCheck(v->CopierDonnees(p.Get()));
    EXPECT_TRUE(MemeValeurs(Valeurs(v), {7, N, 8, N}));
    // Counts that do not match: nothing changes.
    Remplit(v, {7, 8, 9});
    OleCheck(v->CopierDonnees(p.Get()));
    EXPECT_TRUE(MemeValeurs(Valeurs(v), {7, 8, 9}));
}

TEST_F(DocumentTest, SommeDeControle) {
    auto y = Y(Cree("U"));
    uint32_t crc = 0;
    // With no bytes to process, the checksum is simply its starting value.
    OleCheck(y->CalculCRC(&crc));
    EXPECT_EQ(crc, 0xFFFFFFFFu);
    Remplit(y, {1.0});
    OleCheck(y->CalculCRC(&crc));
    // The 8 bytes 00 00 00 00 00 00 F0 3F, reflected table, start all ones, no final inversion.
    uint32_t attendu = 0xFFFFFFFFu;
    const uint8_t octets[8] = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
    for (uint8_t o : octets) {
        attendu ^= o;
        for (int k = 0; k < 8; ++k) attendu = (attendu & 1) ? (0xEDB88320u ^ (attendu >> 1)) : (attendu >> 1);
    }
    EXPECT_EQ(crc, attendu);
    // NaN counts with its own bit pattern.
    uint32_t avant = crc;
    OleCheck(y->Set_Valeur(NaNPirox, 0));
    OleCheck(y->CalculCRC(&crc));
    EXPECT_NE(crc, avant);
}

TEST_F(DocumentTest, TableauVerrouilleRefuseLeRedimensionnement) {
    auto y = Y(Cree("U"));
    Remplit(y, {1, 2});
    PSafeArray a = nullptr;
    OleCheck(y->Get_Data(&a));
    // Get_Data hands out the variable's own array, not a copy, so a lock taken on it blocks the
    // variable. The resize to 10 then fails with the out-of-memory text and the two values must
    // survive.
    a->Lock();
    auto [code, texte] = Echec([&] { return y->Set_NbData(10); });
    a->Unlock();
    EXPECT_EQ(code, CODE_ERREUR);
    EXPECT_EQ(texte, "Windows ne dispose plus assez de mémoire pour stocker des données supplémentaires");
    EXPECT_TRUE(MemeValeurs(Valeurs(y), {1, 2}));
}
