/*
 * Runs the card from opening to release and turns the words it writes by DMA into readings.
 * SystemePresent has to open the card and its buffers first; PreparerAcquisition then computes and
 * loads the registers, LancerAcquisition starts sampling and LireUnPoint takes the words in order.
 * The buffer itself is the handshake: words are marked as not received, and one counts as arrived
 * once it exceeds kMarqueRecu. Direct access and the point-by-point mode use the same prepare and
 * start steps. Stopping cancels both modes, so they set their flags after the start.
 */
#include "drivers/pci/moteurkaltopci.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/flottant.h"
#include "drivers/framework/carte.h"
#include "drivers/framework/ordrevoie.h"
#include "shared/identifiants_materiel.h"
#include "shared/runtime.h"
#include "shared/safecall.h"

#include <algorithm>
#include <cmath>

using i18n::_;

namespace {
// Presence answer of the library.
bool gPresenceEvaluee = false;
bool gPresence = false;
uint64_t gEcheanceDeclenchement = 0;

// Has to stay at or below kMarqueRecu, or a marked word would pass for a received one.
constexpr uint32_t kNonRecu = 2048;
// Serves both as threshold and as mask: a received word has a bit set above the low 20, and those
// 20 bits are its value. 0x100800 has arrived and holds 2048, while a plain 2048 is still awaited.
constexpr uint32_t kMarqueRecu = 0xFFFFF;
// Passes of the wait loop before the Escape key is looked at, so short waits never poll the
// keyboard.
constexpr int32_t kPassagesAvantEchap = 100000;

bool EstEntree(int32_t c) {
    return c >= 0 && c < 8;
}

// Replaces the first occurrence only; a text without the mark comes back unchanged.
std::string Remplace(std::string texte, const char* marque, const std::string& valeur) {
    const size_t p = texte.find(marque);
    if (p != std::string::npos) texte.replace(p, std::char_traits<char>::length(marque), valeur);
    return texte;
}
} // namespace

EFluxInterrompuPCI::EFluxInterrompuPCI()
    : std::runtime_error(
          _("La carte d'acquisition ne transmet plus de mesures. Les points déjà mesurés sont conservés.")) {}

void DefinirEcheanceDeclenchementPCI(uint64_t microSecondes) {
    gEcheanceDeclenchement = microSecondes;
}

TMoteurKaltoPCI::TMoteurKaltoPCI(TCarte* aParent)
    : FPArent(aParent), CalculateurRegisteConfig(aParent), CalculateurParametreAcquisition(aParent) {}

// The card is stopped before its buffers go, since it writes into them by DMA. The port object and
// the channels were built on the card and the driver handle, so they are released before these are
// closed. Exceptions are swallowed because a destructor must not let them out.
TMoteurKaltoPCI::~TMoteurKaltoPCI() {
    try {
        if (Carte) StopperAcquisition();
    } catch (...) {
    }
    PortLogique.reset();
    DMACan.reset();
    DMADac.reset();
    FermerCarte(Carte);
    FermerPilote(HandleWindriver);
}

uint64_t TMoteurKaltoPCI::Maintenant() const {
    return Carte && Carte->Acces ? Carte->Acces->MicroSecondes() : 0;
}

// Remembers a failure as well as a success: the answer is marked as evaluated before anything is
// tried, so after a refusal later calls return false at once until a call with aInit true.
bool TMoteurKaltoPCI::SystemePresent(bool aInit) {
    if (aInit) {
        gPresenceEvaluee = false;
        gPresence = false;
        return false;
    }
    if (gPresenceEvaluee) return gPresence;
    gPresenceEvaluee = true;
    if (Carte) return gPresence = true;
    if (HandleWindriver == -1 && !VerifierPilote(HandleWindriver)) return false;
    if (CompterCartes(materiel::PCI_ID_VENDEUR, materiel::PCI_ID_PERIPHERIQUE) >= 1)
        OuvrirCarte(Carte, materiel::PCI_ID_VENDEUR, materiel::PCI_ID_PERIPHERIQUE, false, 0);
    if (!Carte) return false;
    if (!DMACan) {
        DMACan = std::make_unique<TCannalDMA>(HandleWindriver);
        DMADac = std::make_unique<TCannalDMA>(HandleWindriver);
        // Both buffers or neither: if one allocation fails, the two are dropped and the card is
        // released, so a later attempt starts again from the opening.
        if (!DMACan->Allocation(PCI_TAILLE_DMA_CAN) || !DMADac->Allocation(PCI_TAILLE_DMA_DAC)) {
            DMACan.reset();
            DMADac.reset();
            FermerCarte(Carte);
            if (Avertissement) Avertissement(_("Erreur d'allocation : Pas assez de mémoire RAM"));
            return false;
        }
        PtrTabCan = DMACan->FUserAddr;
        PtrTabDac = DMADac->FUserAddr;
    }
    // Replaces bits 8 to 15 by 0xFC and keeps the others: 0x00001008 becomes 0x0000FC08.
    Ecrire(REG_PCI_LATENCE, (LireRegistre(Carte, REG_PCI_LATENCE) & ~0xFF00u) | 0xFC00u);
    Ecrire(REG_PCI_COMMANDE, LireRegistre(Carte, REG_PCI_COMMANDE) | 4u);
    PortLogique = std::make_unique<TPortMax7032>(Carte);
    return gPresence = true;
}

void TMoteurKaltoPCI::reset() {
    if (!PortLogique) return;
    PortLogique->SetPortB_Output(false);
    PortLogique->SetPortB(0);
}

uint32_t TMoteurKaltoPCI::Mot(int32_t n) const {
    if (!PtrTabCan || n < 0 || n >= static_cast<int32_t>(PCI_TAILLE_DMA_CAN)) return 0;
    return PtrTabCan[n];
}

void TMoteurKaltoPCI::MarquerNonRecu(int32_t n) {
    if (PtrTabCan && n >= 0 && n < static_cast<int32_t>(PCI_TAILLE_DMA_CAN)) PtrTabCan[n] = kNonRecu;
}

void TMoteurKaltoPCI::EcrireMotDac(int32_t n, uint32_t valeur) {
    if (PtrTabDac && n >= 0 && n < static_cast<int32_t>(PCI_TAILLE_DMA_DAC)) PtrTabDac[n] = valeur;
}

void TMoteurKaltoPCI::RemplirDac(uint32_t valeur) {
    if (PtrTabDac) std::fill(PtrTabDac, PtrTabDac + PCI_TAILLE_DMA_DAC, valeur);
}

void TMoteurKaltoPCI::EcrireRegistresDMA() {
    const TCalculateurRegisteConfig& r = CalculateurRegisteConfig;
    Ecrire(REG_PCI_TAR_DAC, r.FRegistreTARDac);
    Ecrire(REG_PCI_DCR_DAC, r.FRegistreDCRDac);
    Ecrire(REG_PCI_TAR_CAN, r.FRegistreTARCan);
    Ecrire(REG_PCI_DCR_CAN, r.FRegistreDCRCan);
}

// Checks the trigger, stops the card, computes all register values, checks the size and the
// period, and only then loads the registers. A refusal on size or period therefore comes after the
// previous run was stopped and the buffers were cleared. The start itself is left to
// LancerAcquisition.
void TMoteurKaltoPCI::PreparerAcquisition(int32_t aPoints, int32_t aMoy, double aDuree, bool aModeDiff,
                                          const TOrdreVoie& aOrdreVoie, TDeclanchement aDeclanchement,
                                          bool aModePermanent, bool aForceModePermanent, bool xy) {
    // The card watches the first input of the order (the second place when the output is first).
    int32_t premiere = -1;
    {
        // With the order output, EA2, the input watched is 2; with the output alone it stays -1
        // and the trigger check below is skipped.
        const int32_t p0 = aOrdreVoie.Voie(0);
        if (p0 == PCI_VOIE_SORTIE && aOrdreVoie.NombreTotal() > 1)
            premiere = aOrdreVoie.Voie(1);
        else if (p0 != PCI_VOIE_SORTIE || aOrdreVoie.NombreTotal() > 1)
            premiere = p0;
    }
    // A direction of -1 counts as a threshold only with a valid input, whereas 1 counts by itself.
    const bool seuil =
        aDeclanchement.Sens == 1 || (aDeclanchement.Sens == -1 && EstEntree(aDeclanchement.Entree));
    if (seuil && EstEntree(aDeclanchement.Entree) && EstEntree(premiere) &&
        aDeclanchement.Entree != premiere) {
        // Fallback name, replaced by the input's own name when the card has its inputs.
        std::string nom = "EA" + std::to_string(premiere);
        if (FPArent && FPArent->FEntrees)
            if (TEntree* e = FPArent->FEntrees->Item(premiere)) e->Get_Nom(&nom);
        LeveErreurNiveau3(
            Remplace(_("Cette carte se déclenche sur la première entrée acquise : choisir %s comme "
                       "source du déclenchement."),
                     "%s", nom));
    }

    ModeDifferentiel = aModeDiff;
    SecondeAcquisition = false;
    FProcessMessages = aDuree >= 1000;
    // Without a card the trigger check and the mode flags above still apply, but nothing is
    // computed.
    if (!Carte) return;

    AnnuleAccesDirect();
    StopperAcquisition();
    // Cleared after the stop; a card still running could write into words just marked.
    if (PtrTabCan) std::fill(PtrTabCan, PtrTabCan + PCI_TAILLE_DMA_CAN, kNonRecu);
    RemplirDac(kNonRecu);

    const bool sortieSeule = aOrdreVoie.NombreTotal() == 1 && aOrdreVoie.Voie(0) == PCI_VOIE_SORTIE;
    TCalculateurParametreAcquisition& c = CalculateurParametreAcquisition;
    c.Calcul(aPoints, aMoy, aDuree, sortieSeule, 0, aOrdreVoie, aDeclanchement, aModeDiff, aModePermanent,
             aForceModePermanent, xy);
    // The buffer holds every word of the run.
    if (static_cast<int64_t>(c.FNbVoie) * c.FNbPointTransfert >= static_cast<int64_t>(PCI_TAILLE_DMA_CAN) ||
        aPoints < 0)
        LeveErreurNiveau3(_("Trop de points demandés pour la mémoire de la carte"));
    TCalculateurRegisteConfig& r = CalculateurRegisteConfig;
    r.CalculValeurRegistreDMA(static_cast<uint32_t>(c.FTailleFifoCan),
                              static_cast<uint32_t>(c.FTailleFifoDac), DMACan ? DMACan->FPhysicalAddr : 0,
                              DMADac ? DMADac->FPhysicalAddr : 0, c.FModeContinu);
    r.CalculValeurRegistreAcquis(c.FBaseTemps, c.FGain, static_cast<uint32_t>(c.FNbPointTransfert), c.FNbVoie,
                                 static_cast<uint32_t>(c.FNbCycleEntreDeuxVoie), c.FIndexSortie,
                                 c.FModePermanentParCarte, static_cast<uint32_t>(c.FTailleFifoCan),
                                 c.FNMoyenne, c.FSynchroExt, c.FSynchroSeuil, aModeDiff, aOrdreVoie);

    // Points the trigger at the input the card watches. The parameter is a copy, so the caller's
    // trigger does not change; with the output alone it is kept as given.
    if (aOrdreVoie.Voie(0) == PCI_VOIE_SORTIE) {
        if (aOrdreVoie.NombreTotal() > 1) aDeclanchement.Entree = aOrdreVoie.Voie(1);
    } else {
        aDeclanchement.Entree = aOrdreVoie.Voie(0);
    }
    for (int32_t p = 0; p < TOrdreVoie::NB_PLACES; ++p) {
        const int32_t v = aOrdreVoie.Voie(p);
        if (!EstEntree(v) || !FPArent || !FPArent->FEntrees) continue;
        if (TEntree* e = FPArent->FEntrees->Item(v)) {
            // A failing calculator leaves through OleCheck before the timing registers are
            // written.
            OleCheck(e->PrepareCalculateur());
            OleCheck(e->PrepareCalculateurInverse());
        }
    }
    r.CalculValeurRegistreSynchro(c.FSynchroExt, c.FSynchroSeuil, aDeclanchement);

    // Uses the values Calcul has just set, so it cannot move above that call.
    const double minimum = LireDureeMinimale(c.FNbVoie, aOrdreVoie.NombreSortieAnalogique(), c.FNMoyenne);
    if (aDuree < minimum)
        LeveErreurNiveau3(_("Acquisition trop rapide. Te minimum de ") +
                          FloatToStr(minimum, PiroxSeparateurDecimal()) + " µs ");

    Ecrire(REG_PCI_BASE_TEMPS, r.FRegistreBaseTemps);
    Ecrire(REG_PCI_POINT_GAIN, r.FRegistrePointGain);
    Ecrire(REG_PCI_FIFO, r.FRegistreFifo);
    Ecrire(REG_PCI_ORDRE_VOIES, r.FRegistreOrdreVoies);
    // In the card's own permanent mode the DMA registers are loaded for the first acquisition
    // only; LancerAcquisition applies the same condition.
    if (!(c.FModePermanentParCarte && !c.FPremiereAcquisition)) EcrireRegistresDMA();

    // Bounded: a key held for good does not keep the card from starting.
    PiroxDebutTravail();
}

void TMoteurKaltoPCI::LancerAcquisition() {
    if (!Carte) return;
    TCalculateurParametreAcquisition& c = CalculateurParametreAcquisition;
    const TCalculateurRegisteConfig& r = CalculateurRegisteConfig;
    // In permanent mode a card already started goes on by itself, so further starts are ignored
    // until PreparerAcquisition clears SecondeAcquisition.
    if (c.FModePermanentParCarte && SecondeAcquisition) return;
    Stop = false;
    AnnuleAccesDirect();
    StopperAcquisition();
    if (!(c.FModePermanentParCarte && !c.FPremiereAcquisition)) EcrireRegistresDMA();
    // Without this, words of the previous run would be taken for new ones. It has to come after
    // the stop and before the control register starts the card.
    if (PtrTabCan) std::fill(PtrTabCan, PtrTabCan + PCI_TAILLE_DMA_CAN, kNonRecu);
    SecondeAcquisition = true;
    InitLectureDesPoints();

    Ecrire(REG_PCI_SYNCHRO, 0);
    // Each write to the control register carries the port bits from MotPort, so starting or
    // stopping does not drop the state of the digital ports.
    Ecrire(REG_PCI_CONTROLE, MotPort() | 1u << 31);
    if (ModeDifferentiel) Ecrire(REG_PCI_CONTROLE, r.FRegistreAcquis + MotPort());
    // The order of the two writes depends on the trigger. With a threshold the control word goes
    // first, without the added 1, and the synchro register comes last; otherwise the synchro
    // register is in place before the control word with the added 1.
    if (c.FSynchroSeuil) {
        Ecrire(REG_PCI_CONTROLE, r.FRegistreAcquis + MotPort());
        Ecrire(REG_PCI_SYNCHRO, r.FRegistreSynchro);
    } else {
        Ecrire(REG_PCI_SYNCHRO, r.FRegistreSynchro);
        Ecrire(REG_PCI_CONTROLE, r.FRegistreAcquis + MotPort() + 1);
    }
    AcquisitionEnCours = true;
    // While a trigger is awaited, silence from the card is normal, so the deadline between words
    // is held back until the first word arrives.
    fAttenteDeclenchement = c.FSynchroSeuil || c.FSynchroExt;
    fDernierMotUs = Maintenant();
}

// Also ends direct access and clears both mode flags, so a caller that wants them has to set them
// again afterwards. Does nothing without a card.
void TMoteurKaltoPCI::StopperAcquisition() {
    if (!Carte) return;
    AnnuleAccesDirect();
    Ecrire(REG_PCI_CONTROLE, MotPort());
    Ecrire(REG_PCI_CONTROLE, MotPort() | 1u << 31);
    AcquisitionEnCours = false;
}

// Changes the software state only; no card register is written here.
void TMoteurKaltoPCI::AnnuleAccesDirect() {
    AccesDirect = false;
    AccesDirectXY = false;
    if (PortLogique) PortLogique->RegistreAcquis = 0;
}

void TMoteurKaltoPCI::InitLectureDesPoints() {
    IndexCan = CalculateurParametreAcquisition.PremierIndexCan();
    // Last word of the first FIFO block: starting at word 0 with a FIFO of 8, the first wait is
    // for word 7.
    ITest = IndexCan + CalculateurParametreAcquisition.FTailleFifoCan - 1;
}

// Four times the duration of one FIFO block plus one second: for an FDureeEchantillion of 20000
// and a FIFO of 8, 4 × 20 × 8 + 1000000 = 1000640 µs. The cap at 1e15 keeps the conversion to an
// integer in range.
uint64_t TMoteurKaltoPCI::DelaiMotsUs() const {
    const TCalculateurParametreAcquisition& c = CalculateurParametreAcquisition;
    const double periode = static_cast<double>(c.FDureeEchantillion) / 1000.0;
    const double us = 4.0 * periode * std::max(c.FTailleFifoCan, 1) + 1'000'000.0;
    return static_cast<uint64_t>(std::min(us, 1e15));
}

bool TMoteurKaltoPCI::AttenteReceptionDesPointsBis(int32_t Index) {
    if (!Carte || !PtrTabCan) return false;
    if (Index < 0 || Index >= static_cast<int32_t>(PCI_TAILLE_DMA_CAN)) throw EFluxInterrompuPCI();
    IAccesPCI& acces = *Carte->Acces;
    int32_t passages = 0;
    const uint64_t debut = Maintenant();
    // Stop stays set until the next LancerAcquisition, so once the user has interrupted, later
    // waits return false at once, even for a word that has arrived.
    while (PtrTabCan[Index] <= kMarqueRecu && !Stop) {
        acces.Interroger();
        if (FProcessMessages) PiroxTraiterMessages();
        if (passages < kPassagesAvantEchap)
            ++passages;
        else if (PiroxEscapeEnfonce())
            Stop = true;
        const uint64_t t = Maintenant();
        if (fAttenteDeclenchement) {
            // Counted from the start of this wait, whereas the deadline below runs from the last
            // word received.
            if (gEcheanceDeclenchement != 0 && t - debut > gEcheanceDeclenchement)
                LeveErreurNiveau3(_("Le déclenchement n'est pas venu"));
        } else if (t - fDernierMotUs > DelaiMotsUs()) {
            // This loop may itself have been held up (events, a busy machine): the card is looked at
            // once more before its flow is taken as stopped.
            acces.Interroger();
            if (PtrTabCan[Index] <= kMarqueRecu) throw EFluxInterrompuPCI();
        }
    }
    if (!Stop) {
        // The first word shows that the trigger came; from here on the deadline between words
        // applies.
        fAttenteDeclenchement = false;
        fDernierMotUs = Maintenant();
    }
    return !Stop;
}

// A call with RAZ true starts a series and reads nothing. After that the wait is done once per
// FIFO block: with a FIFO of 4 starting at word 0, the first call waits for word 3 and the next
// three take words 1 to 3 without that wait. OK is false when the wait was interrupted, and the
// value returned then is no reading.
int32_t TMoteurKaltoPCI::LireUnPoint(bool& OK, bool RAZ, bool MessageStart) {
    if (RAZ) {
        fCompteurPoint = 0;
        fMessageStart = MessageStart;
        OK = true;
        return 0;
    }
    if (!Carte || !PtrTabCan) {
        OK = false;
        return 0;
    }
    const TCalculateurParametreAcquisition& c = CalculateurParametreAcquisition;
    const int32_t fifo = std::max(c.FTailleFifoCan, 1);
    if (fCompteurPoint == 0) {
        OK = AttenteReceptionDesPointsBis(ITest);
        ITest += fifo;
        // In permanent mode the buffer is used as a ring, so the word to wait for wraps with the
        // read position.
        if (c.FModePermanentParCarte && ITest >= c.BorneAnneau())
            ITest = c.FFuturIndexCan + fifo - c.FFuturDecalageAcquisition - 1;
    } else {
        OK = true;
    }
    fCompteurPoint = (fCompteurPoint + 1) % fifo;
    if (IndexCan < 0 || IndexCan >= static_cast<int32_t>(PCI_TAILLE_DMA_CAN)) throw EFluxInterrompuPCI();
    // A word not yet written is never handed out as a reading.
    if (OK && PtrTabCan[IndexCan] <= kMarqueRecu) OK = AttenteReceptionDesPointsBis(IndexCan);
    // Copied before the marking below overwrites it.
    const uint32_t mot = PtrTabCan[IndexCan];
    // The word before the current one; at index 0 it is the last word of the ring.
    const int32_t precedent =
        IndexCan == 0 ? c.FNbPointTotal - c.FIndexFauxEnPermanentFin - c.FFuturDecalageAcquisition - 1
                      : IndexCan - 1;
    MarquerNonRecu(precedent);
    MarquerNonRecu(IndexCan);
    ++IndexCan;
    if (c.FModePermanentParCarte && IndexCan >= c.BorneAnneau()) IndexCan = c.RetourAnneau();
    // Brings the word back to a single reading by the averaging count, dropping the remainder:
    // 8190 over 4 gives 2047. FNMoyenne must not be 0.
    const int32_t resultat = static_cast<int32_t>((mot & kMarqueRecu) / static_cast<uint32_t>(c.FNMoyenne));
    if (fMessageStart) {
        // Cleared first, so the document is notified once per series, at its first word.
        fMessageStart = false;
        if (FPArent && FPArent->FEdition) FPArent->FEdition->Avertir(0, 0, std::string(), 53);
    }
    return resultat;
}

int32_t TMoteurKaltoPCI::ValeurVoie(int32_t i) {
    if (!Carte || i < 0 || i > 7) return 0;
    if (!AccesDirect) CommuteAccesDirect({true, true, true, true, true, true, true, true});
    // Marking the word first forces a wait for a fresh conversion instead of returning an old one.
    // Input i is read at word i + 1, so input 7 uses word 8.
    MarquerNonRecu(i + 1);
    if (!AttenteReceptionDesPointsBis(i + 1)) throw EArretUtilisateur(_("Arrêt par l'utilisateur"));
    return static_cast<int32_t>(Mot(i + 1) & kMarqueRecu);
}

// Does nothing when direct access already runs, so a new choice of inputs takes effect only after
// AnnuleAccesDirect or a stop.
void TMoteurKaltoPCI::CommuteAccesDirect(const std::array<bool, 8>& entrees) {
    if (AccesDirect || !Carte) return;
    StopperAcquisition();
    TOrdreVoie ordre(FPArent);
    for (int32_t i = 0; i < 8; ++i)
        if (entrees[static_cast<size_t>(i)]) ordre.Ajoute(i);
    TDeclanchement aucun;
    aucun.Entree = -1;
    aucun.Sens = 0;
    // Two points without averaging, a period of 20, no trigger, and the permanent mode forced so
    // that the words keep being refreshed.
    PreparerAcquisition(2, 1, 20, false, ordre, aucun, true, true, false);
    LancerAcquisition();
    // Set after the start, because LancerAcquisition clears both this register copy and the flag.
    if (PortLogique) PortLogique->RegistreAcquis = CalculateurRegisteConfig.FRegistreAcquis + 1;
    AccesDirect = true;
}

void TMoteurKaltoPCI::CommuteAcquisitionXY(double Te, bool AvecSynchroExt, const TOrdreVoie& aOrdreVoie) {
    if (!Carte) return;
    AccesDirectXY = true;
    StopperAcquisition();
    TDeclanchement d;
    d.Entree = -1;
    // 2 asks for the external trigger; it is not a threshold, so PreparerAcquisition checks no
    // input against it.
    d.Sens = AvecSynchroExt ? 2 : 0;
    PreparerAcquisition(4, 1, Te, ModeDifferentiel, aOrdreVoie, d, true, true, true);
    AccesDirectXY = true;
    LancerAcquisition();
    // The start above cleared the flag with direct access.
    AccesDirectXY = true;
    if (PortLogique) PortLogique->RegistreAcquis = CalculateurRegisteConfig.FRegistreAcquis + 1;
}

int64_t TMoteurKaltoPCI::LireTempo() const {
    return TemporisationMultiplexeurPCI();
}

void TMoteurKaltoPCI::EcrireTempo(int64_t Tempo_ns) {
    // Stored outside the engine, through a function that takes no card; LireDureeMinimale reads it
    // back, so a change also moves the shortest period the next PreparerAcquisition accepts.
    TemporisationMultiplexeurPCI() = Tempo_ns;
}

double TMoteurKaltoPCI::LireDureeMinimale(int32_t NbVoies, int32_t NbSorties, int32_t NMoy) const {
    return LireDureeMinimalePCI(NbVoies, NbSorties, NMoy, TemporisationMultiplexeurPCI());
}

// The port object exists once SystemePresent has opened the card; until then the reads here and
// below give 0 and the writes are dropped.
int32_t TMoteurKaltoPCI::LirePort(int32_t n) {
    return PortLogique ? PortLogique->LirePort(n) : 0;
}
void TMoteurKaltoPCI::EcrirePort(int32_t n, int32_t valeur) {
    if (PortLogique) PortLogique->EcrirePort(n, valeur);
}
int32_t TMoteurKaltoPCI::LireBit(int32_t n, int32_t bit) {
    return PortLogique ? PortLogique->LireBit(n, bit) : 0;
}
void TMoteurKaltoPCI::EcrireBit(int32_t n, int32_t bit, int32_t etat) {
    if (PortLogique) PortLogique->EcrireBit(n, bit, etat);
}
int32_t TMoteurKaltoPCI::LireSensPort(int32_t n) {
    return PortLogique ? PortLogique->LireSensPort(n) : 0;
}
void TMoteurKaltoPCI::ProgrammerSensPort(int32_t n, int32_t sens) {
    if (PortLogique) PortLogique->ProgrammerSensPort(n, sens);
}
