/*
 * Assembles the card object: engine, sensor identification, eight inputs with four ranges each,
 * four logic lines, one output and the acquisition. Initialize creates the engine first, because
 * the other parts work through it. Warnings go from the engine to Avertit, which shows them or
 * holds them until InitG provides the program's interface. In differential mode, the inputs are
 * paired and the two of a pair are kept on the same range.
 */
#include "drivers/pci/carte_pci.h"

#include "drivers/pci/acquisition_pci.h"
#include "drivers/pci/entree_pci.h"

// One table for the whole process, so all card objects see the same identifiers.
TypeTableauIDFCapteur& TableauIDFCapteurPCI() {
    static TypeTableauIDFCapteur t{};
    return t;
}

std::function<void(const std::string&)>& AvertissementPCI() {
    static std::function<void(const std::string&)> f;
    return f;
}

namespace {
// The position in these two tables is the range index that the calculators pack into the gain
// bits, so the order must not change and both tables must match.
constexpr const char* kCalibres[4] = {"-10/+10", "-5/+5", "-2.5/+2.5", "-1/+1"};
constexpr double kLimites[4] = {10.0, 5.0, 2.5, 1.0};

// Buttons of the program's message boxes (bit n: n-th of Yes, No, OK, Cancel).
constexpr int32_t kBoutonOK = 1 << 2;
constexpr int32_t kDialogueErreur = 2;
} // namespace

// Bora holds a bare pointer to the engine, so the engine is released last.
TCarte_PCI::~TCarte_PCI() {
    if (MoteurKaltoPCI) MoteurKaltoPCI->SystemePresent(true);
    Bora.reset();
    fAcquisition.reset();
    MoteurKaltoPCI.reset();
}

void TCarte_PCI::Initialize() {
    TCarte::Initialize();
    MoteurKaltoPCI = std::make_unique<TMoteurKaltoPCI>(this);
    // Connected before TBora is built, since its constructor already asks the engine for the card
    // and a warning may come from there.
    MoteurKaltoPCI->Avertissement = [this](const std::string& t) { Avertit(t); };
    Bora = std::make_unique<TBora>(MoteurKaltoPCI.get());

    FEntrees = std::make_unique<TEntrees>();
    for (int32_t i = 0; i < 8; ++i) {
        auto e = std::make_unique<TEntree_PCI>(this);
        const std::string nom = "EA" + std::to_string(i);
        e->Init(i, nom, nom, "");
        auto calibres = std::make_unique<TCalibres>(this, i);
        for (int32_t k = 0; k < 4; ++k) {
            auto c = std::make_unique<TCalibre_PCI>(this);
            // Each range spreads its span over codes 0 to 4095: "-5/+5" gives 10 / 4095, about
            // 0.00244 per code.
            c->Init(kCalibres[k], -kLimites[k], kLimites[k], 0, 4095);
            calibres->Place(k, c.release());
        }
        e->AssigneCalibres(std::move(calibres));
        auto gains = std::make_unique<TGains>();
        auto g = std::make_unique<TGain>();
        g->Init("1", 1.0);
        gains->Place(0, g.release());
        e->AssigneGains(std::move(gains));
        FEntrees->Place(i, e.release());
    }
    FLogiques = std::make_unique<TLogiques>();
    for (int32_t n = 0; n < 4; ++n) {
        auto l = std::make_unique<TLogique_PCI>(this);
        l->Init(n, "L" + std::to_string(n), 4, n < 2 ? 2 : 3);
        FLogiques->Place(n, l.release());
    }
    FTimers = std::make_unique<TTimers>();
    FSorties = std::make_unique<TSorties>();
    auto s = std::make_unique<TSortie_PCI>(this);
    s->Init(0, "SA0", -10.0, 10.0, 0, 4095);
    FSorties->Place(0, s.release());

    auto acquisition = std::make_unique<TAcquisition_PCI>(this);
    acquisition->AssigneOrdreVoie(std::make_unique<TOrdreVoie>(this));
    fAcquisition = std::move(acquisition);

    FInfo.Nom = "Kalto-PCI";
    FInfo.Constructeur = "Tavomirel";
    FInfo.NumSerie = "-";
    FInfo.DateEtalonnage = "-";
    FInfo.VersionFirmware = "-";
    FInfo.NombreEntree = 8;
    FInfo.NombreSortie = 1;
    FInfo.NombreLogique = 4;
    FInfo.NombreTimmer = 0;
    FInfo.NbPointMaxParVoie = 16000;
    FInfo.NbPointMaxTotal = 80000;
    FInfo.NombreCan = 1;
    FInfo.NombreDac = 1;
    FInfo.ModeDifferentielDispo = WB_TRUE;
    FInfo.PreTrig = WB_FALSE;
    FInfo.SynchroExterne2Front = WB_FALSE;
    FInfo.TrigPremiereVoie = WB_FALSE;
    FInfo.NombreBlocLogiqueUtilisable = 1;
}

// An installed callback takes precedence over the dialog. Without callback or interface the text
// waits, and a later one replaces it: only the last is kept.
void TCarte_PCI::Avertit(const std::string& texte) {
    if (AvertissementPCI()) {
        AvertissementPCI()(texte);
        return;
    }
    if (!FEdition) {
        fMessageEnAttente = texte;
        return;
    }
    int32_t reponse = 0;
    WordBool accepte = WB_FALSE;
    std::string valeur;
    int32_t reserve = 0;
    FEdition->QuestionReponse(0, kDialogueErreur, kBoutonOK, texte, &reponse, &accepte, &valeur, &reserve);
}

// The first flag alone decides for the whole card.
bool TCarte_PCI::ModeDifferentiel() const {
    return fAcquisition && fAcquisition->FModeDifferentiel[0];
}

// Inputs four apart form a pair: 2 goes with 6, and 6 with (6 + 4) % 8 = 2. A Value of -1 means
// the range now active on aIndex. Nothing is set when the partner already has it, and a failure to
// set it throws.
void TCarte_PCI::AssureCoheranceCalibrePourModeDiff(int32_t aIndex, int32_t Value) {
    if (!ModeDifferentiel() || !FEntrees || aIndex < 0 || aIndex > 7) return;
    TEntree* e = FEntrees->Item(aIndex);
    TEntree* partenaire = FEntrees->Item((aIndex + 4) % 8);
    if (!e || !partenaire || !e->LesCalibres() || !partenaire->LesCalibres()) return;
    if (Value == -1) Value = e->LesCalibres()->FIndexActif;
    if (partenaire->LesCalibres()->FIndexActif != Value) OleCheck(partenaire->Set_IndexCalibreActif(Value));
}

void TCarte_PCI::RelanceAccesDirect() {
    TMoteurKaltoPCI* m = MoteurKaltoPCI.get();
    if (!m || !m->AccesDirect) return;
    // The flag is cleared before the call, so CommuteAccesDirect finds direct access off and
    // switches it on again for all eight entries.
    m->AccesDirect = false;
    m->CommuteAccesDirect({true, true, true, true, true, true, true, true});
}

HRESULT TCarte_PCI::Present(WordBool* out) noexcept {
    return SafeCall([&] { *out = ToWordBool(MoteurKaltoPCI && MoteurKaltoPCI->SystemePresent(false)); });
}

HRESULT TCarte_PCI::Reset() noexcept {
    return SafeCall([&] {
        if (MoteurKaltoPCI) MoteurKaltoPCI->reset();
    });
}

HRESULT TCarte_PCI::OffsetCAN(int32_t, double* out) noexcept {
    return SafeCall([&] { *out = 0.0; });
}
HRESULT TCarte_PCI::AmpliCAN(int32_t, double* out) noexcept {
    return SafeCall([&] { *out = 0.0; });
}
HRESULT TCarte_PCI::OffsetDAC(int32_t, double* out) noexcept {
    return SafeCall([&] { *out = 0.0; });
}
HRESULT TCarte_PCI::AmpliDAC(int32_t, double* out) noexcept {
    return SafeCall([&] { *out = 0.0; });
}

HRESULT TCarte_PCI::InitG(IEdition* edition, IUnknown* traitement, int32_t reserve) noexcept {
    const HRESULT hr = TCarte::InitG(edition, traitement, reserve);
    // Shows the warning held since before the interface existed. If the base call fails, it stays
    // pending for a later attempt.
    if (Succeeded(hr) && FEdition && !fMessageEnAttente.empty()) {
        const std::string texte = std::move(fMessageEnAttente);
        // A moved-from string has no guaranteed content; clearing it ensures the warning is not
        // shown twice.
        fMessageEnAttente.clear();
        return SafeCall([&] { Avertit(texte); });
    }
    return hr;
}
