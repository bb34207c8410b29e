// Acquisition events of a card: fired into the one registered sink, synchronously.
#include "tests/drivers/cadre_banc.h"

#include <string>
#include <vector>

namespace {

// A sink that writes down each call and can fail on one event.
class TPuits : public TExceptionCOM, public IAcquisitionEvents {
public:
    // Checks how a card reports acquisition events to the sink registered with Set_Events, and
    // what happens when that sink fails or detaches. Declenche fires one chosen event, while Start
    // runs the engine's own sequence; both reach the sink's Note, which records the call and may
    // then detach or throw. A failure travels back as the return code of the same call, with its
    // text left for PiroxGetErrorInfo. Reference counts show when the card takes and drops its
    // hold on the sink.
    PIROX_COM_OBJECT(IAcquisitionEvents)

    HRESULT OnAcquisitionStart() noexcept override { return Note(EE_Start, 0); }
    HRESULT OnAcquisitionTermine(int32_t n) noexcept override { return Note(EE_Termine, n); }
    HRESULT OnNouveauPointAcquis(int32_t n) noexcept override { return Note(EE_NouveauPoint, n); }
    HRESULT OnErreurAcquisition(int32_t code) noexcept override { return Note(EE_Erreur, code); }
    HRESULT OnNouveauCapteur() noexcept override { return Note(EE_NouveauCapteur, 0); }
    HRESULT OnStopUtilisateur(int32_t n) noexcept override { return Note(EE_StopUtilisateur, n); }
    HRESULT OnMarqueurAcquisition() noexcept override { return Note(EE_Marqueur, 0); }
    HRESULT OnBoucleAcquisition(int32_t n) noexcept override { return Note(EE_Boucle, n); }

    // Pairs of event and argument in the order of arrival; an event without an argument is
    // recorded with 0.
    std::vector<std::pair<int32_t, int32_t>> appels;
    // Events are numbered from 0, so -1 matches none and the sink succeeds by default.
    int32_t echecSur = -1;
    HRESULT codeEchec = CODE_AVERTISSEMENT;
    bool echecHorsOle = false;
    // A plain pointer without a reference: the card already holds the sink, and a counted pointer
    // back would keep both alive.
    ICarte* seDetacheDe = nullptr;

private:
    HRESULT Note(int32_t evenement, int32_t argument) noexcept {
        return SafeCall([&] {
            // Recorded before anything can throw, so a call that fails still appears in the list.
            appels.emplace_back(evenement, argument);
            if (seDetacheDe) OleCheck(seDetacheDe->Set_Events(nullptr));
            if (evenement != echecSur) return;
            // Not an EOleSysError, so it carries no code of its own, and SafeCall has to choose
            // one.
            if (echecHorsOle) throw std::runtime_error("panne du puits");
            throw EOleSysError("Capteur débranché", codeEchec);
        });
    }
};

// Events that carry an argument, and the one each test passes.
bool AvecArgument(int32_t e) {
    return e == EE_Termine || e == EE_NouveauPoint || e == EE_Erreur || e == EE_StopUtilisateur || e == EE_Boucle;
}

class CadreEvenements : public CadreBanc {
protected:
    void SetUp() override {
        CadreBanc::SetUp();
        essai = carte.As<ICarteEssai>();
        ASSERT_TRUE(essai);
        puits = TExceptionCOM::Create<TPuits>();
    }
    void TearDown() override {
        // Lets go of this extra interface of the card before the base class releases the card
        // itself.
        essai = nullptr;
        CadreBanc::TearDown();
    }
    ComPtr<ICarteEssai> essai;
    ComPtr<TPuits> puits;
};

TEST_F(CadreEvenements, SansPuitsChaqueEvenementReussitSansRienAppeler) {
    for (int32_t e = 0; e < EE_Nombre; ++e) EXPECT_EQ(essai->Declenche(e, 7), S_OK) << e;
    OleCheck(acquisition->Set_NombreDePoint(3));
    int32_t points = -1;
    EXPECT_EQ(acquisition->Start(&points), S_OK);
    EXPECT_EQ(points, 3);

    // Registered then removed: nothing reaches it any more, and the card let go of it.
    OleCheck(carte->Set_Events(puits.Get()));
    // One reference belongs to the test and one to the card. Falling back to 1 below proves that
    // the card released its own.
    EXPECT_EQ(puits->RefCount(), 2u);
    OleCheck(carte->Set_Events(nullptr));
    EXPECT_EQ(puits->RefCount(), 1u);
    for (int32_t e = 0; e < EE_Nombre; ++e) EXPECT_EQ(essai->Declenche(e, 7), S_OK) << e;
    EXPECT_EQ(acquisition->Start(&points), S_OK);
    EXPECT_TRUE(puits->appels.empty());
}

TEST_F(CadreEvenements, ChaqueEvenementAtteintLePuitsAvecSonArgument) {
    OleCheck(carte->Set_Events(puits.Get()));
    std::vector<std::pair<int32_t, int32_t>> attendus;
    for (int32_t e = 0; e < EE_Nombre; ++e) {
        // The sink records 0 for events without an argument, so 0 is passed to them and expected
        // back.
        const int32_t argument = AvecArgument(e) ? 100 + e : 0;
        EXPECT_EQ(essai->Declenche(e, argument), S_OK) << e;
        attendus.emplace_back(e, argument);
    }
    EXPECT_EQ(puits->appels, attendus);

    // The engine's run: start, one call per point (numbered from 0), then the end with the count.
    puits->appels.clear();
    OleCheck(acquisition->Set_NombreDePoint(2));
    int32_t points = 0;
    OleCheck(acquisition->Start(&points));
    EXPECT_EQ(points, 2);
    const std::vector<std::pair<int32_t, int32_t>> course{
        {EE_Start, 0}, {EE_NouveauPoint, 0}, {EE_NouveauPoint, 1}, {EE_Termine, 2}};
    EXPECT_EQ(puits->appels, course);
}

TEST_F(CadreEvenements, LEchecDuPuitsRevientAvecSonCodeEtSonTexte) {
    OleCheck(carte->Set_Events(puits.Get()));
    for (int32_t e = 0; e < EE_Nombre; ++e) {
        puits->echecSur = e;
        // The code alternates, CODE_ERREUR for odd events and CODE_AVERTISSEMENT for even ones, so
        // a card that answered with one fixed code would fail.
        puits->codeEchec = e % 2 ? CODE_ERREUR : CODE_AVERTISSEMENT;
        EXPECT_EQ(essai->Declenche(e, 1), puits->codeEchec) << e;
        TErrorInfo info;
        ASSERT_TRUE(PiroxGetErrorInfo(&info));
        EXPECT_EQ(info.Description, "Capteur débranché");
    }

    // Any other exception of the sink comes back as the generic failure with its text.
    puits->echecSur = EE_Marqueur;
    puits->echecHorsOle = true;
    EXPECT_EQ(essai->Declenche(EE_Marqueur, 0), E_UNEXPECTED);
    TErrorInfo info;
    ASSERT_TRUE(PiroxGetErrorInfo(&info));
    EXPECT_EQ(info.Description, "panne du puits");
}

TEST_F(CadreEvenements, UnEchecArreteLaCourseDuMoteur) {
    OleCheck(carte->Set_Events(puits.Get()));
    puits->echecSur = EE_NouveauPoint;
    puits->codeEchec = CODE_ARRET;
    OleCheck(acquisition->Set_NombreDePoint(5));
    int32_t points = -1;
    EXPECT_EQ(acquisition->Start(&points), CODE_ARRET);
    // Five points were asked for, but the failure on point 0 ends the run: no further point is
    // reported, and no EE_Termine either.
    const std::vector<std::pair<int32_t, int32_t>> course{{EE_Start, 0}, {EE_NouveauPoint, 0}};
    EXPECT_EQ(puits->appels, course);
    // Runs a second time to show that OleCheck rebuilds an exception with the sink's code and text
    // after crossing the interface.
    try {
        OleCheck(acquisition->Start(&points));
        ADD_FAILURE() << "Start should have failed";
    } catch (const EOleSysError& e) {
        EXPECT_EQ(e.ErrorCode, CODE_ARRET);
        EXPECT_STREQ(e.what(), "Capteur débranché");
    }
}

TEST_F(CadreEvenements, PuitsQuiSeDetachePendantLAppel) {
    OleCheck(carte->Set_Events(puits.Get()));
    // The sink will remove itself in the middle of the card's call, so the card drops its
    // reference while Note is still running. The test's own reference keeps the object alive.
    puits->seDetacheDe = carte.Get();
    EXPECT_EQ(essai->Declenche(EE_Boucle, 3), S_OK);
    EXPECT_EQ(puits->RefCount(), 1u);
    EXPECT_EQ(essai->Declenche(EE_Boucle, 4), S_OK);
    // Only the first event is recorded: the second found no sink and still succeeded.
    const std::vector<std::pair<int32_t, int32_t>> appels{{EE_Boucle, 3}};
    EXPECT_EQ(puits->appels, appels);
}

TEST_F(CadreEvenements, LaCarteLibereSonPuits) {
    OleCheck(carte->Set_Events(puits.Get()));
    EXPECT_EQ(puits->RefCount(), 2u);
    // The other interfaces of the card go first and carte last, so the card is destroyed here and
    // must give up the sink without a call to Set_Events(nullptr).
    acquisition = nullptr;
    essai = nullptr;
    carte = nullptr;
    EXPECT_EQ(puits->RefCount(), 1u);
}

} // namespace
