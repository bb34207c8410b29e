// The card object model as a driver library hands it out: information record, collections, items.
#include "tests/drivers/cadre_banc.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using CadreModele = CadreBanc;

// Checks the objects a driver's card hands out: its information record, its collections of inputs,
// outputs, logic ports and timers, and the items in them. Items are reached through the card and
// live as long as it does, because their AddRef and Release count nothing. A place with no item,
// or an active index that names none, gives a null pointer from a successful call, so a caller
// must test the pointer as well as the code. Settings are written and read back to show which are
// kept as given and which are reduced to true or false.
TEST_F(CadreModele, InfosRendUneCopieIndependante) {
    TInfos infos;
    OleCheck(carte->Infos(&infos));
    EXPECT_EQ(infos.Nom, "Carte d'essai");
    EXPECT_EQ(infos.Constructeur, "Pirox");
    EXPECT_EQ(infos.NumSerie, "E-0001");
    EXPECT_EQ(infos.VersionFirmware, "1.0");
    EXPECT_EQ(infos.DateEtalonnage, "13/12/2026");
    EXPECT_EQ(infos.NombreEntree, 3);
    EXPECT_EQ(infos.NombreSortie, 2);
    EXPECT_EQ(infos.NombreLogique, 1);
    EXPECT_EQ(infos.NombreTimmer, 1);
    EXPECT_EQ(infos.NombreCan, 1);
    EXPECT_EQ(infos.NombreDac, 2);
    EXPECT_EQ(infos.NbPointMaxParVoie, 16000);
    EXPECT_EQ(infos.NbPointMaxTotal, 64000);
    EXPECT_EQ(infos.SynchroExterne2Front, WB_TRUE);
    EXPECT_EQ(infos.ModeDifferentielDispo, WB_TRUE);
    EXPECT_EQ(infos.NombreBlocLogiqueUtilisable, 1);
    EXPECT_EQ(infos.TrigPremiereVoie, WB_FALSE);
    EXPECT_EQ(infos.PreTrig, WB_TRUE);
    // Whatever the driver's Initialize wrote there.
    EXPECT_EQ(infos.FrontIndifferent, WB_FALSE);
    EXPECT_EQ(infos.SynchroDispo, WB_TRUE);

    // Changes a string, a number and a flag in the caller's record. The second read must still
    // give the card's own values, so the record is filled by copying and not shared.
    infos.Nom = "modifié";
    infos.NombreEntree = 99;
    infos.SynchroDispo = WB_FALSE;
    TInfos relu;
    OleCheck(carte->Infos(&relu));
    EXPECT_EQ(relu.Nom, "Carte d'essai");
    EXPECT_EQ(relu.NombreEntree, 3);
    EXPECT_EQ(relu.SynchroDispo, WB_TRUE);
}

TEST_F(CadreModele, CollectionsRendentRienPourUnEmplacementVide) {
    struct Cas {
        const char* collection;
        std::vector<int32_t> occupes;
    };
    // Tells whether place n of the named collection holds an item. The pointer is only compared
    // with null, never used.
    auto present = [&](const std::string& c, int32_t n) {
        // Starts non-null, so an empty place counts as empty only if the card really wrote null.
        IUnknown* item = reinterpret_cast<IUnknown*>(1);
        // Stays a failure if no name matches, so a misspelt collection fails the check below and
        // is not taken for an empty place.
        HRESULT hr = E_UNEXPECTED;
        if (c == "Entrees") hr = carte->Entrees(n, reinterpret_cast<IEntrees**>(&item));
        if (c == "Sorties") hr = carte->Sorties(n, reinterpret_cast<ISorties**>(&item));
        if (c == "Logiques") hr = carte->Logiques(n, reinterpret_cast<ILogiques**>(&item));
        if (c == "Timers") hr = carte->Timers(n, reinterpret_cast<ITimers**>(&item));
        EXPECT_EQ(hr, S_OK) << c << " " << n;
        return item != nullptr;
    };
    for (const Cas& cas : {Cas{"Entrees", {0, 1, 2}}, Cas{"Sorties", {0, 1}}, Cas{"Logiques", {0}},
                           Cas{"Timers", {0}}}) {
        // Covers the places just before 0 and well past the last item, since the largest
        // collection has three; the call has to succeed for all of them.
        for (int32_t n = -2; n <= 17; ++n) {
            const bool attendu = std::find(cas.occupes.begin(), cas.occupes.end(), n) != cas.occupes.end();
            EXPECT_EQ(present(cas.collection, n), attendu) << cas.collection << " " << n;
        }
        EXPECT_FALSE(present(cas.collection, 1000000));
    }
}

TEST_F(CadreModele, EntreesAvecCalibresEtGains) {
    struct Cas {
        int32_t numero;
        int32_t calibres;
        int32_t gains;
    };
    // The three inputs differ in their numbers of ranges and gains, so a count taken from another
    // input would show.
    for (const Cas& cas : {Cas{0, 2, 2}, Cas{1, 2, 1}, Cas{2, 1, 1}}) {
        IEntrees* e = Entree(cas.numero);
        ASSERT_NE(e, nullptr);
        std::string nom, defaut, unite;
        int32_t numero = -1, nbCalibres = 0, nbGains = 0;
        OleCheck(e->Get_Nom(&nom));
        OleCheck(e->Get_NomDefaut(&defaut));
        OleCheck(e->Get_Unite(&unite));
        OleCheck(e->Get_NumeroEntree(&numero));
        OleCheck(e->Get_NombreCalibre(&nbCalibres));
        OleCheck(e->Get_NombreGain(&nbGains));
        EXPECT_EQ(nom, "EA" + std::to_string(cas.numero));
        // Until it is renamed, an input carries its default name.
        EXPECT_EQ(defaut, nom);
        EXPECT_EQ(unite, "V");
        EXPECT_EQ(numero, cas.numero);
        EXPECT_EQ(nbCalibres, cas.calibres);
        EXPECT_EQ(nbGains, cas.gains);
        ICalibres* c = reinterpret_cast<ICalibres*>(1);
        // An index equal to the count is the first one past the end.
        OleCheck(e->Calibres(cas.calibres, &c));
        EXPECT_EQ(c, nullptr) << "past the last range";
        IGains* g = reinterpret_cast<IGains*>(1);
        OleCheck(e->Gains(-1, &g));
        EXPECT_EQ(g, nullptr);
    }

    IEntrees* e = Entree(0);
    ICalibres* c = nullptr;
    // No index has been set on this input, so this also shows that range 0 is the active one at
    // the start.
    OleCheck(e->CalibreActif(&c));
    ASSERT_NE(c, nullptr);
    std::string nom;
    double minA = 0, maxA = 0;
    int32_t minN = -1, maxN = -1;
    WordBool actif = WB_TRUE;
    OleCheck(c->Get_Nom(&nom));
    OleCheck(c->Get_MinAnalogique(&minA));
    OleCheck(c->Get_MaxAnalogique(&maxA));
    OleCheck(c->Get_MinNumerique(&minN));
    OleCheck(c->Get_MaxNumerique(&maxN));
    OleCheck(c->Get_Actif(&actif));
    EXPECT_EQ(nom, "-10/+10");
    EXPECT_EQ(minA, -10.0);
    EXPECT_EQ(maxA, 10.0);
    EXPECT_EQ(minN, 0);
    EXPECT_EQ(maxN, 4095);
    // This is the input's active range, yet its own flag reads false: the flag and
    // IndexCalibreActif are separate settings.
    EXPECT_EQ(actif, WB_FALSE);
    // Any non-zero value is stored as true, so 5 reads back as WB_TRUE.
    OleCheck(c->Set_Actif(5));
    OleCheck(c->Get_Actif(&actif));
    EXPECT_EQ(actif, WB_TRUE);

    OleCheck(e->Set_IndexGainActif(1));
    IGains* g = nullptr;
    OleCheck(e->GainActif(&g));
    ASSERT_NE(g, nullptr);
    double facteur = 0;
    OleCheck(g->Get_Nom(&nom));
    OleCheck(g->Get_Valeur(&facteur));
    EXPECT_EQ(nom, "10x");
    EXPECT_EQ(facteur, 10.0);
    // Reads gain 0 while gain 1 is active: Gains goes by the index given, not by the active one.
    OleCheck(e->Gains(0, &g));
    OleCheck(g->Get_Nom(&nom));
    OleCheck(g->Get_Valeur(&facteur));
    EXPECT_EQ(nom, "1x");
    EXPECT_EQ(facteur, 1.0);

    // An index outside the collection is stored as given; the active item is then none.
    OleCheck(e->Set_IndexGainActif(7));
    int32_t index = 0;
    OleCheck(e->Get_IndexGainActif(&index));
    EXPECT_EQ(index, 7);
    // g still points to gain 0 from above, so the null must come from this call.
    OleCheck(e->GainActif(&g));
    EXPECT_EQ(g, nullptr);
}

TEST_F(CadreModele, ItemsSansCompteurEtLeursInterfaces) {
    IEntrees* e = Entree(0);
    ASSERT_NE(e, nullptr);
    // Both calls report 0 because an item keeps no count. The second Release has no AddRef to
    // match it and still does not destroy the input.
    EXPECT_EQ(e->AddRef(), 0u);
    EXPECT_EQ(e->Release(), 0u);
    EXPECT_EQ(e->Release(), 0u);
    std::string nom;
    OleCheck(e->Get_Nom(&nom)); // still alive: its life is the card's
    EXPECT_EQ(nom, "EA0");

    // A ComPtr around an item is therefore harmless but keeps nothing alive; the card must outlast
    // it.
    ComPtr<IEntrees> memeEntree = ComPtr<IUnknown>(e).As<IEntrees>();
    EXPECT_EQ(memeEntree.Get(), e);
    void* autre = reinterpret_cast<void*>(1);
    EXPECT_EQ(e->QueryInterface(ICarte::IID, &autre), E_NOINTERFACE);
    // A refused QueryInterface also clears the output, so the marker set above must be gone.
    EXPECT_EQ(autre, nullptr);
    memeEntree = nullptr;

    EXPECT_TRUE(ComPtr<IAcquisition>(acquisition).As<IAcquisition>());
    EXPECT_FALSE(ComPtr<IAcquisition>(acquisition).As<IEntrees>());
}

TEST_F(CadreModele, DonneesTenuesSansCopie) {
    // The caller owns both arrays. The item keeps only their address, so an array has to exist for
    // as long as the item may use it.
    TSafeArrayDouble x(4), y(4);
    IEntrees* e = Entree(1);
    OleCheck(e->Set_DataX(&x));
    OleCheck(e->Set_DataY(&y));
    PSafeArray lu = nullptr;
    OleCheck(e->Get_DataX(&lu));
    // Compares addresses, not contents: a copy with equal values would fail here.
    EXPECT_EQ(lu, &x);
    OleCheck(e->Get_DataY(&lu));
    EXPECT_EQ(lu, &y);

    ISorties* s = Sortie(0);
    // The same array can serve an input and an output at once, as neither takes ownership.
    OleCheck(s->Set_DataY(&y));
    OleCheck(s->Get_DataY(&lu));
    EXPECT_EQ(lu, &y);
    OleCheck(e->Set_DataX(nullptr));
    OleCheck(e->Get_DataX(&lu));
    EXPECT_EQ(lu, nullptr);
}

TEST_F(CadreModele, DrapeauxEtReglagesDeLaCarte) {
    WordBool drapeau = WB_TRUE;
    OleCheck(carte->Get_ValeurReelHorsCapteur(&drapeau));
    EXPECT_EQ(drapeau, WB_FALSE);
    // 3 is neither of the two named values, so reading WB_TRUE shows that the setter reduces it.
    OleCheck(carte->Set_ValeurReelHorsCapteur(3));
    OleCheck(carte->Get_ValeurReelHorsCapteur(&drapeau));
    EXPECT_EQ(drapeau, WB_TRUE);
    OleCheck(carte->Set_ValeurReelHorsCapteur(WB_FALSE));
    OleCheck(carte->Get_ValeurReelHorsCapteur(&drapeau));
    EXPECT_EQ(drapeau, WB_FALSE);

    // A second argument that is no processing root fails the call; nil is accepted.
    ComPtr<IUnknown> pasUnTraitement(carte.Get());
    EXPECT_LT(carte->InitG(nullptr, pasUnTraitement.Get(), 0), 0);
    EXPECT_EQ(carte->InitG(nullptr, nullptr, 0), S_OK);
    // Cleaning up must succeed even when no processing root was accepted.
    EXPECT_EQ(carte->CleanBeforeNil(), S_OK);
}

TEST_F(CadreModele, SortiesPortsEtTimers) {
    ISorties* s = Sortie(1);
    ASSERT_NE(s, nullptr);
    std::string nom;
    OleCheck(s->Get_Nom(&nom));
    // The number in an output's name is one ahead of its index here, whereas input 0 is named EA0.
    EXPECT_EQ(nom, "SA2");
    double d = -1;
    WordBool b = WB_TRUE;
    OleCheck(s->Get_AmpliSup(&d));
    EXPECT_EQ(d, 1.0);
    OleCheck(s->Get_OffsetSup(&d));
    EXPECT_EQ(d, 0.0);
    // Each pair joins a getter with its setter, so the three flags go through the same steps:
    // false at first, then true after any non-zero value.
    for (auto [get, set] : {std::pair{&ISorties::Get_Active, &ISorties::Set_Active},
                            std::pair{&ISorties::Get_Start, &ISorties::Set_Start},
                            std::pair{&ISorties::Get_ModePermanent, &ISorties::Set_ModePermanent}}) {
        OleCheck((s->*get)(&b));
        EXPECT_EQ(b, WB_FALSE);
        OleCheck((s->*set)(2));
        OleCheck((s->*get)(&b));
        EXPECT_EQ(b, WB_TRUE);
    }
    OleCheck(s->Get_ModePermanentDispo(&b));
    EXPECT_EQ(b, WB_FALSE);
    OleCheck(s->Set_Te(0.001));
    OleCheck(s->Get_Te(&d));
    // Exact equality holds because the value is stored and returned without any arithmetic.
    EXPECT_EQ(d, 0.001);
    EXPECT_EQ(s->TouteSortieOFF(), S_OK);
    EXPECT_EQ(s->TouteSortieON(), S_OK);

    ILogiques* port = nullptr;
    OleCheck(carte->Logiques(0, &port));
    ASSERT_NE(port, nullptr);
    int32_t n = 0;
    OleCheck(port->Get_Nom(&nom));
    OleCheck(port->Get_NombreDeBit(&n));
    EXPECT_EQ(nom, "Port A");
    EXPECT_EQ(n, 4);
    OleCheck(port->Get_DirectionPossible(&n));
    EXPECT_EQ(n, 2);
    // The name belongs to the item and can be replaced, so code should find a port by its index
    // and not by its name.
    OleCheck(port->Set_Nom("Port B"));
    OleCheck(port->Get_Nom(&nom));
    EXPECT_EQ(nom, "Port B");

    // Timers keep their WordBool values as given.
    ITimers* timer = nullptr;
    OleCheck(carte->Timers(0, &timer));
    ASSERT_NE(timer, nullptr);
    OleCheck(timer->Set_FrontMontant(5));
    OleCheck(timer->Get_FrontMontant(&b));
    EXPECT_EQ(b, 5);
    OleCheck(timer->Set_Mode(2));
    OleCheck(timer->Get_Mode(&n));
    EXPECT_EQ(n, 2);
    OleCheck(timer->Set_TempsComptage(1.5));
    OleCheck(timer->Get_TempsComptage(&d));
    EXPECT_EQ(d, 1.5);
}

} // namespace
