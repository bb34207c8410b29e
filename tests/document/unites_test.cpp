// Units: lookups by identifier and by symbol, prefixes, sorting, the fixed identifiers.
#include "tests/document/aide_document.h"

namespace {
// The new unit belongs to the catalogue's user list as well as to the returned pointer, so it can
// be found by later lookups even if the caller drops the pointer.
ComPtr<IUnite> Nouvelle(IUnites* unites, const std::string& nom, const std::string& symbole) {
    ComPtr<IUnite> u;
    OleCheck(unites->NouvelleUniteUser(u.Put()));
    OleCheck(u->Set_Nom(nom));
    OleCheck(u->Set_Symbole(symbole));
    return u;
}
} // namespace

TEST_F(DocumentTest, PrefixesAutorisesPositionsEtRangs) {
    auto u = Nouvelle(unites.Get(), "ampère", "A");
    // Index 13 (kilo) is allowed before index 7 (milli) on purpose: the results below must follow
    // the index order, not the order of the calls.
    OleCheck(u->Set_PrefixeAutorise(13, WB_TRUE));
    OleCheck(u->Set_PrefixeAutorise(7, WB_TRUE));
    struct Cas {
        // A position counts through the allowed prefixes. Position 2 is past the last of the two
        // and gives 10, the index without prefix, instead of an error.
        int32_t position, index;
    } positions[] = {{0, 7}, {1, 13}, {2, 10}};
    for (const auto& k : positions) {
        // Starting from -9, which no case expects, shows a call that succeeds without writing its
        // result.
        int32_t r = -9;
        OleCheck(u->IndexPrefixeAutorise(k.position, &r));
        EXPECT_EQ(r, k.index) << k.position;
    }
    struct Rang {
        // The reverse lookup. Index 10 was not allowed here yet has rank 0, while index 3, in the
        // table but not allowed, gives -1, as do 21 and -1, which are outside it.
        int32_t index, rang;
    } rangs[] = {{7, 0}, {13, 1}, {10, 0}, {3, -1}, {21, -1}, {-1, -1}};
    for (const auto& k : rangs) {
        int32_t r = -9;
        OleCheck(u->RangPrefixeAutorise(k.index, &r));
        EXPECT_EQ(r, k.rang) << k.index;
    }
    std::string s;
    OleCheck(u->Get_Info(WB_TRUE, &s));
    EXPECT_EQ(s, "milli (m)\r\nkilo (k)\r\n");
    OleCheck(u->Get_Info(WB_FALSE, &s));
    EXPECT_EQ(s, "m\r\nk\r\n");
    WordBool b = 0;
    // The table ends at index 20. Reading the permission of index 21 is a failure, unlike the rank
    // lookup above, which answers -1 for the same index.
    EXPECT_EQ(u->Get_PrefixeAutorise(21, &b) < 0, true);
    TGUID g;
    OleCheck(u->Get_IDF(&g));
    int32_t r = 0;
    // The catalogue finds the unit by its identifier and must then give the same answers as the
    // unit itself.
    OleCheck(unites->IndexPrefixeAutoriseUnite(g, 1, &r));
    EXPECT_EQ(r, 13);
    OleCheck(unites->RangPrefixeAutoriseUnite(g, 13, &r));
    EXPECT_EQ(r, 1);
    OleCheck(unites->Get_InfoUnite(g, WB_FALSE, &s));
    EXPECT_EQ(s, "m\r\nk\r\n");
}

TEST_F(DocumentTest, KilogrammeSymboleCompletEtIdentifiantsFixes) {
    auto kg = Nouvelle(unites.Get(), "kilogramme", "g");
    // The stored symbol stays "g"; it is the fixed identifier that makes the complete symbol "kg".
    // The same holds for g/m³, which becomes kg/m³.
    OleCheck(kg->Set_IDF(IDF_UniteKilogramme));
    auto kgm3 = Nouvelle(unites.Get(), "masse volumique", "g/m³");
    OleCheck(kgm3->Set_IDF(IDF_UniteKilogrammeParMetreCube));
    std::string s;
    OleCheck(kg->Get_SymboleComplet(&s));
    EXPECT_EQ(s, "kg");
    OleCheck(kg->Get_Symbole(&s));
    EXPECT_EQ(s, "g");
    OleCheck(kgm3->Get_SymboleComplet(&s));
    EXPECT_EQ(s, "kg/m³");
    ComPtr<IUnite> r;
    OleCheck(unites->RetrouveUnite(IDF_UniteKilogramme, r.Put()));
    // Pointers are compared: the lookup must return the very unit that was created, not a copy.
    EXPECT_EQ(r.Get(), kg.Get());
    EXPECT_EQ(GuidTexte(IDF_UniteSeconde), "{69405710-DA29-48F9-BF51-15267642CEF1}");
    EXPECT_EQ(GuidTexte(IDF_UniteCO2Dissous), "{A2AE7860-7E41-11DD-AD8B-0800200C9A66}");
}

TEST_F(DocumentTest, RechercheParIdentifiantEtIndexCombine) {
    auto v = Nouvelle(unites.Get(), "volt", "V");
    OleCheck(v->Set_IDF(IDF_UniteVolt));
    // Unknown identifier and no "no unit" unit: nothing.
    ComPtr<IUnite> r;
    OleCheck(unites->RetrouveUnite(IDF_UniteHertz, r.Put()));
    EXPECT_FALSE(r);
    int32_t i = 0;
    OleCheck(unites->RetrouveIndexUnite(IDF_UniteVolt, &i));
    EXPECT_EQ(i, 0);
    OleCheck(unites->RetrouveIndexUniteText("{BE8C061A-92EB-4234-8DAD-CA2018A2143C}", &i));
    EXPECT_EQ(i, 0);
    // Text that is not an identifier counts as not found: the call succeeds and gives -1.
    OleCheck(unites->RetrouveIndexUniteText("pas un guid", &i));
    EXPECT_EQ(i, -1);
    std::string s;
    OleCheck(unites->Get_IDFUnite(0, &s));
    EXPECT_EQ(s, "{BE8C061A-92EB-4234-8DAD-CA2018A2143C}");
    int32_t total = 0;
    OleCheck(unites->Get_NbUniteListe(0, &total));
    EXPECT_EQ(total, 1);
    // The count is used as an index, so it points one past the last unit. The answer is the text
    // of the null identifier, not a failure.
    OleCheck(unites->Get_IDFUnite(total, &s));
    EXPECT_EQ(s, GuidNulTexte);
    // List 2 is the user list, which holds the volt. List 0 gave the same total, list 1 is empty,
    // and the number 7 gives 0 without failing.
    OleCheck(unites->Get_NbUniteListe(2, &i));
    EXPECT_EQ(i, 1);
    OleCheck(unites->Get_NbUniteListe(1, &i));
    EXPECT_EQ(i, 0);
    OleCheck(unites->Get_NbUniteListe(7, &i));
    EXPECT_EQ(i, 0);
    // The position comes first and the list number second. A position past the end, or a list with
    // nothing at that position, succeeds with no unit.
    OleCheck(unites->Get_UniteListe(0, 2, r.Put()));
    EXPECT_EQ(r.Get(), v.Get());
    OleCheck(unites->Get_UniteListe(0, 3, r.Put()));
    EXPECT_FALSE(r);
    OleCheck(unites->Get_UniteListe(5, 2, r.Put()));
    EXPECT_FALSE(r);
    int32_t p = -5;
    OleCheck(v->Get_IndexListe(&p));
    EXPECT_EQ(p, 0);
    // A lookup that finds no unit fails for the operations that need one.
    EXPECT_LT(unites->Get_InfoUnite(IDF_UniteHertz, WB_TRUE, &s), 0);
}

TEST_F(DocumentTest, ChangerUnSymboleTrieLesListes) {
    auto a = Nouvelle(unites.Get(), "milliampère", "mA");
    auto h = Nouvelle(unites.Get(), "hertz", "Hz");
    auto k = Nouvelle(unites.Get(), "kilogramme", "g");
    OleCheck(k->Set_IDF(IDF_UniteKilogramme));
    // The symbol is set again after the identifier, so that a symbol change takes place once the
    // complete symbol is kg. The expected order Hz, kg, mA uses that complete symbol.
    OleCheck(k->Set_Symbole("g"));
    std::string s;
    OleCheck(unites->Get_ListeSymboles(&s));
    EXPECT_EQ(s, "Hz\r\nkg\r\nmA\r\n");
    OleCheck(unites->Get_Liste(2, &s));
    EXPECT_EQ(s, "-  Hz\r\n-  kg\r\n-  mA\r\n");
    OleCheck(unites->Get_ListeNoms(2, &s));
    EXPECT_EQ(s, "hertz\r\nkilogramme\r\nmilliampère\r\n");
    int32_t p = -1;
    OleCheck(a->Get_IndexListe(&p));
    // This unit was created first and now stands last, so an index kept from before a symbol
    // change may point to another unit.
    EXPECT_EQ(p, 2);
}

TEST_F(DocumentTest, TableDesPrefixes) {
    int32_t i = 0;
    // The argument is a power of ten and the result a table index: -2 gives 8. No prefix stands
    // for 10^5, so 5 falls back to index 10, whose symbol is empty.
    OleCheck(unites->IndexPrefixe(-2, &i));
    EXPECT_EQ(i, 8);
    OleCheck(unites->IndexPrefixe(5, &i));
    EXPECT_EQ(i, 10);
    std::string s;
    OleCheck(unites->Get_NomPrefixe(6, &s));
    EXPECT_EQ(s, "micro");
    OleCheck(unites->Get_SymbolePrefixe(6, &s));
    EXPECT_EQ(s, "µ");
    OleCheck(unites->Get_SymbolePrefixe(10, &s));
    EXPECT_EQ(s, "");
    // The factor is given as a power of ten: 24 means 10^24.
    OleCheck(unites->Get_FacteurPrefixe(20, &i));
    EXPECT_EQ(i, 24);
    OleCheck(unites->Get_NomPrefixe(11, &s));
    EXPECT_EQ(s, "déca");
    EXPECT_LT(unites->Get_FacteurPrefixe(21, &i), 0);
}

#include "document/unites/unites.h"

// Unknown identifiers fall back to the maker-user list's unit of quantities without unit.
TEST_F(DocumentTest, IdentifiantInconnuDonneLUniteSansUnite) {
    // The interface has no access here to the separate lists, so the test goes through the
    // concrete class; the cast relies on the fixture's catalogue being a TUnites.
    auto* catalogue = static_cast<TUnites*>(unites.Get());
    auto sans = catalogue->NouvelleUnite(catalogue->ListeTavomirelUser());
    // The null identifier is what makes this unit the fallback. Without such a unit, the same
    // search for the hertz returns nothing.
    sans->SetIDFText("{00000000-0000-0000-0000-000000000000}");
    auto volt = catalogue->NouvelleUnite(catalogue->ListeUser());
    OleCheck(volt->Set_IDF(IDF_UniteVolt));
    ComPtr<IUnite> r;
    OleCheck(unites->RetrouveUnite(IDF_UniteHertz, r.Put()));
    EXPECT_EQ(r.Get(), static_cast<IUnite*>(sans.Get()));
    WordBool nul = 0;
    OleCheck(r->Get_IDFNul(&nul));
    EXPECT_TRUE(nul);
    int32_t i = 0;
    OleCheck(unites->RetrouveIndexUnite(IDF_UniteVolt, &i));
    // The combined index runs through the maker-user list before the user list: the fallback unit
    // takes 0 and the volt 1.
    EXPECT_EQ(i, 1);
    // The factory list is never searched.
    auto usine = catalogue->NouvelleUnite(catalogue->ListeUsine());
    OleCheck(usine->Set_IDF(IDF_UniteOhm));
    OleCheck(unites->RetrouveIndexUnite(IDF_UniteOhm, &i));
    EXPECT_EQ(i, -1);
}

TEST_F(DocumentTest, UneUniteSeCopieParSonXML) {
    auto* catalogue = static_cast<TUnites*>(unites.Get());
    auto a = catalogue->NouvelleUnite(catalogue->ListeUser());
    a->SetNom("ampère");
    a->SetSymbole("A");
    a->SetVersion(3);
    a->SetPrefixeAutorise(7, true);
    a->SetPrefixeAutorise(20, true);
    const std::string xml = a->GetDataXML("U");
    // One character for each prefix index from 0 to 20, so 21 in all, with a 1 at positions 7 and
    // 20.
    EXPECT_NE(xml.find("<PREFIXEAUTORISETEXT>000000010000000000001</PREFIXEAUTORISETEXT>"), std::string::npos);
    auto b = catalogue->NouvelleUnite(catalogue->ListeUser());
    b->Assign_Ex(*a);
    // The copy takes the identifier too, so the list now holds two units with the same one.
    EXPECT_EQ(b->IDF(), a->IDF());
    EXPECT_EQ(b->Symbole(), "A");
    EXPECT_EQ(b->Version(), 3);
    EXPECT_EQ(b->PrefixeAutoriseText(), a->PrefixeAutoriseText());
    // A shorter text leaves the missing positions not allowed.
    b->SetPrefixeAutoriseText("0000001");
    // The seven characters cover indexes 0 to 6. Index 7 came allowed from the copy and is now
    // refused, which shows that the text replaces the whole set rather than adding to it.
    EXPECT_TRUE(b->PrefixeAutorise(6));
    EXPECT_FALSE(b->PrefixeAutorise(7));
}
