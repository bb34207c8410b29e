#include "drivers/usb/acquisition_q7.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/flottant.h"
#include "drivers/framework/recherchezoneperiodes.h"
#include "drivers/usb/carte_q7.h"
#include "drivers/usb/horlogeq7.h"
#include "drivers/usb/liaisonftdi.h"
#include "shared/runtime.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

using i18n::_;

namespace {
bool CommencePar(const std::string& s, const char* p) {
    return s.rfind(p, 0) == 0;
}
bool EstEntree(int32_t voie) {
    return voie >= 0 && voie <= 7;
}

// The box stopped sending samples during a run (or its link is gone): no user stop, a failure of the
// run, whose points already measured stay.
class EFluxInterrompu : public std::runtime_error {
public:
    EFluxInterrompu()
        : std::runtime_error(_("Le boîtier d'acquisition ne transmet plus de mesures. Les points déjà mesurés "
                               "sont conservés.")) {}
};

// The stream's framing shows a word lost, doubled or foreign: only the points read before the fault
// are kept (conserves; -1 for a single reading, whose caller knows what it kept).
class EFluxIncoherent : public std::runtime_error {
public:
    explicit EFluxIncoherent(int32_t conserves = -1)
        : std::runtime_error(Texte(conserves)), Conserves(conserves) {}
    int32_t Conserves;

private:
    static std::string Texte(int32_t conserves) {
        std::string t =
            _("Le flux de mesures du boîtier d'acquisition est incohérent : un mot a été perdu, doublé "
              "ou ajouté.");
        if (conserves >= 0) {
            std::string c = _(" Points conservés : %d.");
            c.replace(c.find("%d"), 2, std::to_string(conserves));
            t += c;
        }
        return t;
    }
};

// Highest raw word of a channel: 12-bit converters for inputs 0-3 and the output, 10-bit sensors.
// A word above it is not a sample of that channel.
uint16_t MaxBrutVoie(int32_t voie) {
    return voie >= 4 && voie <= 7 ? 1023 : 4095;
}

// The alignment check of a paced stream: a pause of the link long enough to read its count (µs); a
// link that delivers in packets may end one within a point, so a misaligned pause is a fault when the
// same remainder stays over the next pause, when another comes before forget-one aligned pauses in a
// row (a fault repeated on every point is seen at its second pause), or when it lasts past the link's
// latency; and the longest check of a timed run.
constexpr uint64_t kCalmeUs = 200;
constexpr int kObservationsDesalignees = 2;
constexpr int kAlignesPourOubli = 4;
constexpr uint64_t kCalmeDefinitifUs = 5000;
constexpr uint64_t kFenetreAlignementUs = 50000;

// Bound of the clean-up after a failure (the command steps of a run are bounded by BorneCommandes()).
constexpr uint64_t kEcheanceArretMs = 5000;

std::string Remplace(std::string texte, const char* marque, const std::string& valeur) {
    const size_t p = texte.find(marque);
    if (p != std::string::npos) texte.replace(p, std::char_traits<char>::length(marque), valeur);
    return texte;
}

// A frequency measured over the trial's few periods, to three significant digits: the period's
// rounding jumps at whole values, which a clean signal's own period often is, and the measure varies
// in its fourth digit from one call to the next.
double TroisChiffres(double f) {
    if (!(f > 0) || !std::isfinite(f)) return f;
    const int e = static_cast<int>(std::floor(std::log10(f))) - 2;
    const double p = std::pow(10.0, std::abs(e));
    return e >= 0 ? std::nearbyint(f / p) * p : std::nearbyint(f * p) / p;
}

} // namespace

TAcquisition_Q7::TAcquisition_Q7(TCarte_Q7* aParent) : TAcquisition(aParent), FCarteQ7(aParent) {}

TMoteurKaltoQ7& TAcquisition_Q7::Moteur() const {
    return FCarteQ7->Moteur();
}

TListeVoiesQ7 TAcquisition_Q7::RemplirOrdreVoie(const TOrdreVoie& ordre) const {
    TListeVoiesQ7 liste;
    liste.fill(Q7_VOIE_INUTILISEE);
    size_t k = 0;
    for (int32_t p = 0; p < TOrdreVoie::NB_PLACES && k < liste.size(); ++p) {
        const int32_t v = ordre.Voie(p);
        if (v != -1) liste[k++] = v;
    }
    return liste;
}

void TAcquisition_Q7::SynchroniserReglages() {
    TMoteurKaltoQ7& m = Moteur();
    for (size_t s = 0; s < 4; ++s) {
        m.Reglages.fModeCO2[s] = fModeCO2[s];
        m.Reglages.fDecalage_CO2[s] = fDecalage_CO2[s];
    }
}

// ---------------------------------------------------------------- waits and stop test

void TAcquisition_Q7::TestArretAcquisition(bool force, bool sansTest, bool aOK) {
    const uint64_t t = TickQ7();
    if (!force && fTestFait && t - fDernierTest < 1000) return;
    fDernierTest = t;
    fTestFait = true;
    if (force && sansTest) return;
    const uint64_t echeance = EcheanceAcquisition();
    if ((echeance != 0 && t > echeance) || PiroxEscapeEnfonce() || !aOK)
        throw EArretUtilisateur(_("Arrêt par l'utilisateur"));
}

void TAcquisition_Q7::AttendreRelachement(bool (*enfonce)()) {
    THorlogeQ7& h = HorlogeQ7();
    // A second at most: a release that never arrives does not hold the run up.
    const uint64_t limite = TickQ7() + 1000;
    while (enfonce()) {
        const uint64_t echeance = EcheanceAcquisition();
        if ((echeance != 0 && TickQ7() > echeance) || TickQ7() > limite) return;
        PiroxTraiterMessages();
        h.Ceder();
    }
}

uint64_t TAcquisition_Q7::DelaiMotsMs(double te) {
    const uint64_t regle = DelaiEchantillon();
    if (regle != 0) return regle;
    // A few periods and the link's latency, never less than a second.
    const double ms = 4 * te / 1000 + 100;
    return std::max<uint64_t>(1000, static_cast<uint64_t>(std::ceil(std::min(ms, 1e12))));
}

void TAcquisition_Q7::LireFinDeFlux() {
    TQ7_Ex& q7 = *Moteur().fQ7;
    THorlogeQ7& h = HorlogeQ7();
    const uint64_t debut = TickQ7();
    for (char attendu : std::string("@\n\r")) {
        std::string v;
        while (!q7.LireUneString(v, 1)) {
            if (!EtatLiaisonQ7().LiaisonOuverte || FileReceptionFTDI() != FT_OK) throw EFluxInterrompu();
            if (fDelaiMots != 0 && TickQ7() - debut > fDelaiMots) throw EFluxInterrompu();
            h.Ceder();
        }
        // The words do not end where the points do: only the points up to the last check that held
        // can be vouched for.
        if (v[0] != attendu) throw EFluxIncoherent(fPointsSurs);
    }
}

void TAcquisition_Q7::DebutControleFlux(int32_t pointsSurs) {
    fDesalignes = 0;
    fAlignesDepuis = 0;
    fDernierReste = 0;
    fPointsSurs = pointsSurs;
    fDesaligneVu = false;
    fOctetsLus = 0;
    fTotalPause = 0;
    fPauseTenue = true;
}

bool TAcquisition_Q7::ObserverPause(uint64_t reste, uint64_t total, uint64_t point, int32_t surs) {
    // Half a word: where the link's packet ended or where the reader looked between two bytes. No word
    // lost, doubled or foreign leaves one, so it neither vouches nor counts against the stream.
    if (reste % 2 != 0) return false;
    // Nothing came since the last pause: the same pause, already judged (points read from what was
    // waiting).
    if (total == fTotalPause && reste == 0) {
        if (fPauseTenue && surs >= 0 && !fDesaligneVu) fPointsSurs = std::max(fPointsSurs, surs);
        return fPauseTenue;
    }
    // Several points between two pauses may hold faults that add up to whole points (a word doubled
    // on every point, two points at a time): only one point since the last pause vouches for them.
    const bool unPoint = total >= fTotalPause && total - fTotalPause == point;
    fTotalPause = total;
    if (reste == 0) {
        fDernierReste = 0;
        if (fDesalignes > 0 && ++fAlignesDepuis >= kAlignesPourOubli) fDesalignes = 0;
        fPauseTenue = fDesalignes == 0 && unPoint;
        if (fPauseTenue && surs >= 0 && !fDesaligneVu) fPointsSurs = surs;
        return fPauseTenue;
    }
    // A packet ends anywhere, the next one elsewhere: the same remainder twice is words lost or added.
    const bool meme = reste == fDernierReste;
    fDernierReste = reste;
    // Once a pause was misaligned, what follows it can no longer be vouched for: a fault keeps the
    // points before it.
    fDesaligneVu = true;
    fPauseTenue = false;
    fAlignesDepuis = 0;
    if (meme || ++fDesalignes >= kObservationsDesalignees) throw EFluxIncoherent(fPointsSurs);
    return false;
}

bool TAcquisition_Q7::VerifierAlignement(size_t mots, int32_t points, int64_t restants, bool jusquAuVerdict) {
    // One word a point: no pause can show a word lost or added, only the stream's end does; a fault
    // keeps no point then.
    if (mots < 2) return true;
    TQ7_Ex& q7 = *Moteur().fQ7;
    THorlogeQ7& h = HorlogeQ7();
    const uint64_t point = 2 * mots;
    // Bytes past whole points (0: whole points, or a timed run read late with every point still due
    // and the end of the stream).
    auto reste = [&](uint64_t n) -> uint64_t {
        if (restants < 0) return n % point;
        const uint64_t fin = static_cast<uint64_t>(restants) * point;
        if ((n % point == 0 && n <= fin) || n == fin + 3) return 0;
        return n % point != 0 ? n % point : point;
    };
    // A single reading waits for its verdict as long as a few of the stream's pauses take.
    const uint64_t fenetre =
        jusquAuVerdict ? std::max<uint64_t>(kFenetreAlignementUs, fDelaiMots * 1000 * (kAlignesPourOubli + 2))
                       : kFenetreAlignementUs;
    const uint64_t debut = h.MicroSecondes();
    uint64_t n = q7.OctetsRecus();
    // Nothing left after the reading: the pause began with the status call.
    uint64_t depuis = n == 0 ? debut : h.MicroSecondes();
    bool observe = false;
    for (;;) {
        if (!EtatLiaisonQ7().LiaisonOuverte) return false;
        // The count holds what arrived until the status call returned (it may wait for a byte).
        const uint64_t m = q7.OctetsRecus();
        const uint64_t t = h.MicroSecondes();
        if (m != n) {
            n = m;
            depuis = t;
            observe = false;
        } else {
            const uint64_t calme = t > depuis ? t - depuis : 0;
            const uint64_t r = reste(n);
            if (calme >= kCalmeUs && !observe) {
                observe = true;
                // The whole points waiting to be read are vouched for as well.
                const int32_t surs =
                    points < 0 ? -1 : points + static_cast<int32_t>(std::min<uint64_t>(n / point, 1u << 30));
                if (ObserverPause(r, fOctetsLus + n, point, surs)) return true;
                if (r == 0 && !jusquAuVerdict) return false;
            }
            if (r != 0 && calme >= kCalmeDefinitifUs) throw EFluxIncoherent(fPointsSurs);
            // Whole points wait, but the stream has stopped since: no later pause can vouch for them.
            if (jusquAuVerdict && observe && fDelaiMots != 0 && calme > fDelaiMots * 1000) throw EFluxInterrompu();
        }
        if (t - debut > fenetre) {
            // A reading whose misaligned pause was never settled cannot be vouched for.
            if (jusquAuVerdict && fDesalignes > 0) throw EFluxIncoherent(fPointsSurs);
            return false;
        }
        h.Ceder();
    }
}

void TAcquisition_Q7::ArreterApresEchec() {
    TEcheanceCommandes borne(kEcheanceArretMs);
    Stop();
    try {
        if (TSortie* s = FCarteQ7->FSorties->Item(0)) s->Set_ValeurReel(0);
    } catch (...) {
    }
}

uint16_t TAcquisition_Q7::LireEchantillon(bool aOK, size_t motsLus, size_t motsPoint, bool pauses) {
    TQ7_Ex& q7 = *Moteur().fQ7;
    THorlogeQ7& h = HorlogeQ7();
    const uint64_t debut = TickQ7();
    const uint64_t point = 2 * motsPoint;
    uint64_t n = pauses ? q7.OctetsRecus() : 0;
    uint64_t depuis = h.MicroSecondes();
    bool observe = false;
    for (;;) {
        TestArretAcquisition(false, true, aOK);
        if (FDureeEchantillion >= 1000) PiroxTraiterMessages();
        if (FDureeEchantillion >= 10000 && PiroxMarqueurEnfonce()) {
            OleCheck(FParent->MarqueurAcquisitionEvent());
            AttendreRelachement(PiroxMarqueurEnfonce);
        }
        uint16_t w = 0;
        // A link whose status call waits for the next byte spans a pause inside the call: the bytes
        // there before it stood still that long.
        const uint64_t avant = h.MicroSecondes();
        auto pauseDansLAppel = [&] {
            const uint64_t r = point != 0 ? (2 * motsLus + n) % point : 0;
            // Only a call that had no byte of its word yet can have waited for the stream: with bytes
            // there, a long call is the reader held up, not a pause.
            if (!pauses || n != 0 || r == 0 || observe || h.MicroSecondes() - avant < kCalmeUs) return;
            observe = true;
            ObserverPause(r, fOctetsLus + n, point, -1);
        };
        if (q7.LireUnWord(w)) {
            pauseDansLAppel();
            fPremierMotRecu = true;
            fOctetsLus += 2;
            return w;
        }
        if (!EtatLiaisonQ7().LiaisonOuverte || FileReceptionFTDI() != FT_OK) throw EFluxInterrompu();
        const uint64_t m = q7.OctetsRecus();
        const uint64_t t = h.MicroSecondes();
        if (m != n) pauseDansLAppel();
        // Bytes past the point's start: a stream that stops or pauses there left part of a point.
        const uint64_t reste = point != 0 ? (2 * motsLus + m) % point : 0;
        const uint64_t limite = fPremierMotRecu ? fDelaiMots : fDelaiPremierMot;
        if (limite != 0 && TickQ7() - debut > limite) {
            if (reste != 0) throw EFluxIncoherent(fPointsSurs);
            throw EFluxInterrompu();
        }
        if (pauses && point != 0) {
            if (m != n) {
                n = m;
                depuis = t;
                observe = false;
            } else if (reste != 0 && t > depuis) {
                if (t - depuis >= kCalmeUs && !observe) {
                    observe = true;
                    ObserverPause(reste, fOctetsLus + m, point, -1);
                }
                if (t - depuis >= kCalmeDefinitifUs) throw EFluxIncoherent(fPointsSurs);
            }
        }
        h.Ceder();
    }
}

int32_t TAcquisition_Q7::ConservesEtranger(size_t place, int32_t point) const {
    return place == 0 && !fDesaligneVu ? point : fPointsSurs;
}

// ---------------------------------------------------------------- preparation

void TAcquisition_Q7::PreparerInterne(int32_t n, const TOrdreVoie& ordre, bool permanent,
                                      const TDeclanchement& d, double te) {
    TMoteurKaltoQ7& m = Moteur();
    const TListeVoiesQ7 liste = RemplirOrdreVoie(ordre);
    // An impossible request is refused before anything reaches the box.
    m.VerifierDemande(liste, permanent, n, te, false);
    // A point-by-point run sends "N" without using it: its field is kept in range.
    if (permanent) n = std::clamp(n, 0, 0xFFFF);
    // A new run tries the box again.
    DefinirBoitierMuet(false);
    TEcheanceCommandes borne(BorneCommandes());
    SynchroniserReglages();
    m.CPT_RunEnumeration();
    indexsortie = -1;
    for (int32_t p = 0; p < TOrdreVoie::NB_PLACES; ++p) {
        const int32_t v = ordre.Voie(p);
        if (v == VOIE_SORTIE_0) {
            if (indexsortie < 0) indexsortie = p;
        } else if (EstEntree(v)) {
            if (TEntree* e = FCarteQ7->FEntrees->Item(v)) {
                OleCheck(e->PrepareCalculateur());
                OleCheck(e->PrepareCalculateurInverse());
            }
        }
    }
    int32_t sens = d.Sens;
    const bool frontIndifferent = std::abs(sens) == 3;
    if (frontIndifferent) sens = 1;
    const int32_t genre = std::abs(sens);
    const int32_t voieTrig = d.Entree >= 0 && d.Entree <= 8 ? d.Entree : -1;
    TTypeTrig typeTrig = genre == 1 ? TT_Seuil : genre == 2 ? TT_Externe : TT_Aucun;
    double seuil = 0;
    TEntree* entreeTrig = EstEntree(voieTrig) ? FCarteQ7->FEntrees->Item(voieTrig) : nullptr;
    if (entreeTrig) OleCheck(entreeTrig->ConvertirInverse(d.Niveau, &seuil));
    // A threshold needs an input to watch.
    if (typeTrig == TT_Seuil && !entreeTrig) typeTrig = TT_Aucun;
    fDeclenchement = typeTrig != TT_Aucun;
    // Nothing to run (the step-by-step mode reads its inputs one by one): no run order goes to the
    // box, and a start of it is refused.
    if (!permanent && n == 0) return;
    if (!m.PreparerAcquisition(liste, typeTrig, frontIndifferent, permanent, n, d.PreTrigger, seuil,
                               sens >= 0, voieTrig, te))
        LeveErreurNiveau3(_("Le boîtier Kalto-Q7 ne répond pas"));
}

HRESULT TAcquisition_Q7::Preparer() noexcept {
    return SafeCall([&] {
        RefuserPendantUneCourse();
        PiroxDebutTravail();
        PreparerInterne(FNombreDePoint, OrdreVoie(), false, FDeclanchement, FDureeEchantillion);
    });
}

HRESULT TAcquisition_Q7::PreparerModeFast() noexcept {
    return SafeCall([&] {
        RefuserPendantUneCourse();
        PiroxDebutTravail();
        TOrdreVoie& fast = OrdreVoie_MemPourFast();
        fast.Vide();
        for (int32_t p = 0; p < TOrdreVoie::NB_PLACES; ++p)
            if (OrdreVoie().Voie(p) != -1) fast.Ajoute(OrdreVoie().Voie(p));
        PreparerInterne(FNombreDePoint, fast, true, FDeclanchement,
                        FDureeEchantillion > 1000 ? FDureeEchantillion : 1000);
    });
}

// ---------------------------------------------------------------- timed runs

std::array<double, 10> TAcquisition_Q7::DecalagesTemps(const TOrdreVoie& ordre, TTypeAcquisition genre,
                                                       const std::string& typeCarte) {
    std::array<double, 10> d{};
    const bool plus = CommencePar(typeCarte, "Q7+");
    bool entree[10] = {};
    for (int32_t p = 0; p < 10; ++p) {
        const int32_t c = ordre.Voie(p);
        if (!EstEntree(c)) continue;
        entree[p] = true;
        double& o = d[static_cast<size_t>(p)];
        switch (genre) {
        case TA_HightFast:
            o = 0;
            break;
        case TA_Fast:
            o = p * (plus ? 3.5e-7 : 1e-5);
            break;
        case TA_Medium:
            if (plus)
                o = p == 0 ? 0 : (c < 4 ? c * 3.5e-7 : 0);
            else
                o = c >= 4 ? 0 : c * 2e-5 + 8.2e-5;
            break;
        case TA_Slow:
            o = plus || c >= 4 ? 0 : c * 2e-5 + 8.2e-5;
            break;
        case TA_Continue:
            o = 0;
            break;
        }
    }
    if (genre == TA_HightFast && entree[3]) {
        d[2] = entree[2] ? 3.5e-7 : 0;
        d[3] = 3.5e-7;
    }
    double mini = 0;
    bool premier = true;
    for (size_t p = 0; p < 10; ++p)
        if (entree[p] && (premier || d[p] < mini)) {
            mini = d[p];
            premier = false;
        }
    for (size_t p = 0; p < 10; ++p)
        if (entree[p]) d[p] -= mini;
    return d;
}

void TAcquisition_Q7::VerifierTableaux() const {
    const TOrdreVoie& ordre = OrdreVoie();
    const int32_t n = FNombreDePoint;
    for (int32_t p = 0; p < TOrdreVoie::NB_PLACES; ++p) {
        const int32_t c = ordre.Voie(p);
        if (EstEntree(c)) {
            TEntree* e = FCarteQ7->FEntrees->Item(c);
            if (!e || !e->FDataX || !e->FDataY || e->FDataX->Length() < n || e->FDataY->Length() < n)
                LeveErreurNiveau1(
                    Remplace(Remplace(_("Les tableaux de l'entrée %s ne peuvent pas recevoir %d points"),
                                      "%s", e ? e->FNom : std::to_string(c)),
                             "%d", std::to_string(n)));
        } else if (c == VOIE_SORTIE_0) {
            TSortie* s = FCarteQ7->FSorties->Item(0);
            if (!s || !s->FDataY || s->FDataY->Length() < n)
                LeveErreurNiveau1(
                    Remplace(Remplace(_("La courbe de la sortie %s n'a pas les %d points à émettre"), "%s",
                                      s ? s->FNom : "SA1"),
                             "%d", std::to_string(n)));
        }
    }
}

bool TAcquisition_Q7::AcquerirBloc(int32_t& count, int32_t n, bool events) {
    TMoteurKaltoQ7& m = Moteur();
    TQ7_Ex& q7 = *m.fQ7;
    const TOrdreVoie& ordre = OrdreVoie();
    const int32_t nbPoints = FNombreDePoint;
    const TTypeAcquisition genre = m.fTypeAcquisition;
    const bool rapide = genre == TA_HightFast || genre == TA_Fast || genre == TA_Medium;
    const std::array<double, 10> decalage = DecalagesTemps(ordre, genre, EtatLiaisonQ7().TypeCarteQ7);

    struct TPlace {
        int32_t voie;
        TEntree* entree;
        double* x;
        double* y;
    };
    std::vector<TPlace> places;
    for (int32_t p = 0; p < TOrdreVoie::NB_PLACES && static_cast<int32_t>(places.size()) < 9; ++p) {
        const int32_t c = ordre.Voie(p);
        if (c != -1)
            places.push_back({c, EstEntree(c) ? FCarteQ7->FEntrees->Item(c) : nullptr, nullptr, nullptr});
    }
    TSortie* sortie = FCarteQ7->FSorties->Item(0);
    const bool sortieEchantillonnee = indexsortie >= 0 && sortie;

    // The arrays stay locked while samples are written into them (ListePointeurDataX/Y).
    std::vector<std::unique_ptr<TSafeArrayLock>> verrous;
    auto verrouiller = [&] {
        VerifierTableaux();
        for (TPlace& pl : places) {
            PSafeArray x = nullptr, y = nullptr;
            if (pl.entree) {
                x = pl.entree->FDataX;
                y = pl.entree->FDataY;
            } else if (pl.voie == VOIE_SORTIE_0 && sortie) {
                x = sortie->FDataX;
                y = sortie->FDataY;
            }
            verrous.push_back(std::make_unique<TSafeArrayLock>(x));
            verrous.push_back(std::make_unique<TSafeArrayLock>(y));
            pl.x = x ? x->Data() : nullptr;
            pl.y = y ? y->Data() : nullptr;
        }
    };
    auto liberer = [&] { verrous.clear(); };
    auto sortieAZero = [&] {
        if (sortieEchantillonnee) OleCheck(sortie->Set_ValeurReel(0));
    };

    verrouiller();
    std::optional<TEcheanceCommandes> borne(std::in_place, BorneCommandes());
    if (sortieEchantillonnee && !m.ChargeDac(sortie->FDataY->Data(), nbPoints))
        LeveErreurNiveau1(_("Le boîtier n'a pas accepté la courbe de la sortie"));

    // The wait for the trigger is not cut; once samples flow, each comes within the delay. A run held
    // in the box's memory sends its first sample once all its points are taken.
    fPremierMotRecu = false;
    fDelaiMots = DelaiMotsMs(FDureeEchantillion);
    const bool enMemoire = rapide && !FModePermanant;
    const double dureeMemoire = enMemoire ? nbPoints * FDureeEchantillion / 1000 : 0;
    fDelaiPremierMot =
        fDeclenchement ? 0 : fDelaiMots + static_cast<uint64_t>(std::ceil(std::min(dureeMemoire, 1e12)));

    int32_t i = 0;
    // Points whose every place was written.
    int32_t ecrits = 0;
    bool complete = false;
    // A paced stream is checked at its pauses; a run held in the box's memory comes in one burst and
    // is checked at its end.
    const bool rythme = genre == TA_Slow || genre == TA_Continue;
    DebutControleFlux(0);
    std::exception_ptr erreur;
    enum class TGenreErreur { Arret, Ole, Flux, Autre } genreErreur = TGenreErreur::Autre;
    try {
        for (auto& c : FCarteQ7->fCapteurQ7)
            OleCheck(c->EnvoieModeAcq());
        HorlogeQ7().AttendreMs(1);
        bool ok = false;
        std::string reponse;
        q7.SynchoAvecReponse(ok, "L000000000", reponse, Q7_ATTENTE, -1);
        q7.Vider();
        const bool aOK = m.Start();
        OleCheck(FParent->AcquisitionStartEvent());
        if (n > 1) {
            // The caller may hand new arrays for the new block.
            liberer();
            OleCheck(FParent->BoucleAcquisitionEvent(n));
            verrouiller();
        }
        if (genre == TA_HightFast)
            q7.EcritureAvecSynchronisation("C", Q7_ATTENTE);
        else if (genre == TA_Fast || genre == TA_Medium)
            q7.EcritureAvecSynchronisation("D", Q7_ATTENTE);
        q7.Synchronisation(":", Q7_ATTENTE);
        borne.reset();
        TestArretAcquisition(true, true, true);
        const double avance =
            static_cast<double>(static_cast<int64_t>(FDeclanchement.PreTrigger) * nbPoints) / 100.0;
        // A fast run's stream is read in blocks of what comes within the link's latency, never past
        // the run's last word.
        const uint64_t octetsPoint = 2 * places.size();
        const uint64_t bloc =
            enMemoire ? std::min<uint64_t>(TAILLE_BUFFER_FTDI / 2,
                                           octetsPoint * static_cast<uint64_t>(std::ceil(
                                                             std::min(Q7_LATENCE_MS * 1000.0 /
                                                                          std::max(FDureeEchantillion, 1e-3),
                                                                      1e6))))
                      : 0;
        struct TFinBloc {
            TQ7_Ex& q7;
            ~TFinBloc() { q7.AttendreEnBloc(0); }
        } finBloc{q7};
        // The whole points already taken from the chip are converted together when every place
        // converts as a line (raw words, or the inputs' calibration without formula): the same values
        // as word by word. Sensors, formulas and slow periods go word by word.
        std::vector<TConversionPlaceQ7> conversions;
        bool enBloc = bloc != 0 && FDureeEchantillion < 1000 && !places.empty();
        for (const TPlace& pl : places) {
            TConversionPlaceQ7 c;
            if (!pl.entree)
                c.Ignorer = true;
            else if (FAcquisitionNumerique)
                c.MaxBrut = -1;
            else if (pl.voie >= 0 && pl.voie < 4 && pl.entree->GrandeurEnVolts())
                c = m.ConversionPlace(pl.voie);
            else
                enBloc = false;
            conversions.push_back(c);
        }
        for (i = 0; i < nbPoints;) {
            if (enBloc) {
                uint32_t mots = 0;
                const uint8_t* octets = q7.MotsEnAvance(mots);
                int32_t k = static_cast<int32_t>(
                    std::min<uint64_t>(mots / places.size(), static_cast<uint64_t>(nbPoints - i)));
                // A word out of its channel's range ends the run at its point.
                bool etranger = false;
                size_t placeEtranger = 0;
                for (int32_t j = 0; j < k && !etranger; ++j)
                    for (size_t p = 0; p < places.size(); ++p) {
                        const uint8_t* mot = octets + 2 * (static_cast<size_t>(j) * places.size() + p);
                        if (static_cast<unsigned>(mot[0] | (mot[1] << 8)) > MaxBrutVoie(places[p].voie)) {
                            k = j;
                            etranger = true;
                            placeEtranger = p;
                            break;
                        }
                    }
                if (etranger && k == 0) throw EFluxIncoherent(ConservesEtranger(placeEtranger, i));
                if (k > 0) {
                    TestArretAcquisition(false, true, aOK);
                    for (size_t p = 0; p < places.size(); ++p) {
                        const TConversionPlaceQ7& c = conversions[p];
                        if (c.Ignorer) continue;
                        const TPlace& pl = places[p];
                        const uint8_t* mot = octets + 2 * p;
                        for (int32_t j = 0; j < k; ++j, mot += octetsPoint) {
                            const unsigned brut = static_cast<unsigned>(mot[0] | (mot[1] << 8));
                            pl.x[i + j] = (i + j - avance) * FDureeEchantillion * 1e-6 + decalage[p];
                            pl.y[i + j] = c.MaxBrut < 0 ? brut
                                                        : std::clamp(std::min(brut, static_cast<unsigned>(c.MaxBrut)) * c.Gain + c.Offset,
                                                                     c.Min, c.Max);
                        }
                    }
                    q7.PrendreMots(static_cast<uint32_t>(k) * static_cast<uint32_t>(places.size()));
                    fOctetsLus += static_cast<uint64_t>(k) * octetsPoint;
                    fPremierMotRecu = true;
                    i += k;
                    ecrits = i;
                    if (etranger) throw EFluxIncoherent(ConservesEtranger(placeEtranger, i));
                    continue;
                }
            }
            const double t = (i - avance) * FDureeEchantillion * 1e-6;
            const uint64_t restants = static_cast<uint64_t>(nbPoints - i) * octetsPoint;
            for (size_t p = 0; p < places.size(); ++p) {
                TPlace& pl = places[p];
                if (bloc) q7.AttendreEnBloc(static_cast<uint32_t>(std::min(bloc, restants - 2 * p)));
                const uint16_t brut = LireEchantillon(aOK, p, places.size(), rythme);
                if (brut > MaxBrutVoie(pl.voie)) throw EFluxIncoherent(ConservesEtranger(p, i));
                if (!pl.entree) continue;
                const double y = FAcquisitionNumerique
                                     ? brut
                                     : pl.entree->VersGrandeur(m.CAN_NumeriqueToAnalogique(brut, pl.voie));
                pl.x[i] = t + decalage[p];
                pl.y[i] = y;
            }
            ecrits = i + 1;
            // A paced stream comes point by point: a point that leaves part of one behind was not
            // what the box measured. The last one is checked by the end of the stream.
            if (rythme && i + 1 < nbPoints)
                VerifierAlignement(places.size(), i + 1, FModePermanant ? -1 : nbPoints - i - 1, false);
            if ((genre == TA_Slow || genre == TA_Continue) && events)
                OleCheck(FParent->NouveauPointAcquisEvent(i));
            ++i;
        }
        TestArretAcquisition(true, false, true);
        complete = true;
        // The end of the stream comes right after the last point's words, or the stream was wrong.
        LireFinDeFlux();
        sortieAZero();
        liberer();
        if (events) OleCheck(FParent->AcquisitionTermineEvent(i));
    } catch (const EArretUtilisateur&) {
        erreur = std::current_exception();
        genreErreur = TGenreErreur::Arret;
    } catch (const EFluxInterrompu&) {
        erreur = std::current_exception();
        genreErreur = TGenreErreur::Flux;
    } catch (const EFluxIncoherent& e) {
        erreur = std::current_exception();
        genreErreur = TGenreErreur::Flux;
        // Only the points up to the last check that held stay.
        i = std::clamp(e.Conserves, 0, ecrits);
    } catch (const EOleSysError& e) {
        erreur = std::current_exception();
        genreErreur = e.ErrorCode == CODE_ARRET ? TGenreErreur::Arret : TGenreErreur::Ole;
    } catch (...) {
        erreur = std::current_exception();
    }
    liberer();
    borne.reset();
    if (erreur) {
        complete = false;
        if (genreErreur == TGenreErreur::Flux) {
            // The run ends as a failure: the box stopped, the output at 0 V, the points measured handed
            // to the caller with the end event, then the error.
            ArreterApresEchec();
            arretuser = false;
            if (events) FParent->AcquisitionTermineEvent(i);
            count = i;
            std::rethrow_exception(erreur);
        }
        if (genreErreur == TGenreErreur::Arret) {
            if (rapide && i > 0) --i;
            const int32_t fin = n >= 2 && i == 0 ? nbPoints : i;
            // The box is stopped first: a failing sink must not leave it running.
            const HRESULT hr = Stop();
            arretuser = true;
            try {
                sortieAZero();
            } catch (...) {
            }
            if (events) OleCheck(FParent->AcquisitionTermineEvent(fin));
            OleCheck(hr);
        } else {
            // Any other error ends the run: the box is stopped and the caller hears of it.
            if (events && genreErreur == TGenreErreur::Autre) FParent->ErreurAcquisitionEvent(i);
            Stop();
            try {
                sortieAZero();
            } catch (...) {
            }
            std::rethrow_exception(erreur);
        }
    }
    count = n >= 2 && i == 0 ? nbPoints : i;
    return complete;
}

int32_t TAcquisition_Q7::StartInterne() {
    TMoteurKaltoQ7& m = Moteur();
    int32_t count = 0;
    m.VerifierDemande(RemplirOrdreVoie(OrdreVoie()), false, FNombreDePoint, FDureeEchantillion);
    VerifierTableaux();
    m.fQ7->Vider();
    PiroxDebutTravail();
    try {
        {
            TEcheanceCommandes borne(BorneCommandes());
            for (int k = 4; k < 8; ++k) {
                const size_t s = static_cast<size_t>(k - 4);
                Cpt_GLAv[s] = -1;
                HorlogeQ7().AttendreMs(1);
                EtatPrec_GLAv[s] = m.ValeurVoie(k) / 600 == 0 ? 1 : 0;
            }
        }
        int32_t n = 0;
        bool complet = false;
        do {
            ++n;
            complet = AcquerirBloc(count, n, true);
        } while (complet && FModePermanant);
    } catch (...) {
        Stop();
        throw;
    }
    OleCheck(Stop());
    return count;
}

HRESULT TAcquisition_Q7::Start(int32_t* out) noexcept {
    return SafeCall([&] {
        *out = 0;
        TRunEnCours garde(*this);
        *out = StartInterne();
    });
}

HRESULT TAcquisition_Q7::Stop() noexcept {
    return SafeCall([&] {
        // A box that no longer answers cannot hold the stop.
        TEcheanceCommandes borne(kEcheanceArretMs);
        Moteur().StopperAcquisition();
    });
}

// ---------------------------------------------------------------- single readings

double TAcquisition_Q7::ValeurPlaceBrute(int32_t entree, int32_t brut, bool& conductimetre) {
    TMoteurKaltoQ7& m = Moteur();
    conductimetre = false;
    if (entree >= 4 && entree <= 7 && m.IDFCapteur(entree) == 806) {
        // Drop counter: one count per change of level.
        const size_t s = static_cast<size_t>(entree - 4);
        const int32_t niveau = brut / 600;
        if (niveau != EtatPrec_GLAv[s]) {
            ++Cpt_GLAv[s];
            EtatPrec_GLAv[s] = niveau;
        }
        return Cpt_GLAv[s];
    }
    if (m.fIndexKRZ > 0 && entree == m.fIndexKRZ) {
        conductimetre = true;
        const auto& segment = m.fSegmentC_Capteur[static_cast<size_t>(m.fIndexKRZ - 4)];
        if (NBpoint_Fast % 2 != 0)
            II = brut * static_cast<double>(SingleSegment(segment, 16)) + SingleSegment(segment, 33);
        else
            UU = brut * static_cast<double>(SingleSegment(segment, 12)) + SingleSegment(segment, 29);
        if (UU == 0) return 1e30;
        double v = II / UU;
        if (m.ModeKRZConductance == 1) v *= fk_KRZ[0];
        return std::isfinite(v) ? v : 1e30;
    }
    return brut;
}

HRESULT TAcquisition_Q7::Acquerir1PointFast(TTab8Double* valeurs, int32_t* nbEntrees) noexcept {
    return SafeCall([&] {
        const uint64_t t = TickQ7();
        if (t - fDernierePompe >= 200) {
            PiroxTraiterMessages();
            fDernierePompe = t;
        }
        TMoteurKaltoQ7& m = Moteur();
        const TOrdreVoie& ordre = OrdreVoie_MemPourFast();
        *nbEntrees = ordre.NombreEntreeAnalogique();
        *valeurs = TTab8Double{};
        size_t q = 0;
        const std::vector<uint16_t> mots = LirePointUnique(ordre);
        size_t k = 0;
        for (int32_t p = 0; p < TOrdreVoie::NB_PLACES; ++p) {
            const int32_t c = ordre.Voie(p);
            if (c == -1) continue;
            const uint16_t brut = mots[k++];
            // The output's word is in the stream too.
            if (!EstEntree(c)) continue;
            bool conductimetre = false;
            double v = ValeurPlaceBrute(c, brut, conductimetre);
            if (!conductimetre) v = m.CAN_NumeriqueToAnalogique(static_cast<int>(v), c);
            if (TEntree* e = FCarteQ7->FEntrees->Item(c)) v = e->VersGrandeur(v);
            if (q < 8) valeurs->Valeurs[q++] = v;
        }
        ++NBpoint_Fast;
    });
}

int32_t TAcquisition_Q7::Acquerir1PointEntierBis(std::vector<double>& valeurs, std::vector<int32_t>& entrees,
                                                 std::vector<bool>& conductimetres) {
    const TOrdreVoie& ordre = OrdreVoie();
    const std::vector<uint16_t> mots = LirePointUnique(ordre);
    size_t k = 0;
    for (int32_t p = 0; p < TOrdreVoie::NB_PLACES; ++p) {
        const int32_t c = ordre.Voie(p);
        if (c == -1) continue;
        const uint16_t brut = mots[k++];
        if (!EstEntree(c)) continue;
        bool conductimetre = false;
        valeurs.push_back(ValeurPlaceBrute(c, brut, conductimetre));
        entrees.push_back(c);
        conductimetres.push_back(conductimetre);
    }
    ++NBpoint_Fast;
    return static_cast<int32_t>(valeurs.size());
}

HRESULT TAcquisition_Q7::Acquerir1PointEntier(std::string* out) noexcept {
    return SafeCall([&] {
        std::vector<double> v;
        std::vector<int32_t> e;
        std::vector<bool> k;
        Acquerir1PointEntierBis(v, e, k);
        std::string r;
        for (size_t i = 0; i < v.size(); ++i) {
            if (i > 0) r += '\r';
            // A failed conductimeter reading (1e30) stays a number the text can hold.
            const double arrondi = std::clamp(std::nearbyint(v[i]), -9.0e18, 9.0e18);
            r += std::to_string(static_cast<long long>(arrondi));
        }
        *out = r;
    });
}

HRESULT TAcquisition_Q7::Acquerir1PointReel(std::string* out) noexcept {
    return SafeCall([&] {
        std::vector<double> v;
        std::vector<int32_t> e;
        std::vector<bool> k;
        Acquerir1PointEntierBis(v, e, k);
        std::string r;
        for (size_t i = 0; i < v.size(); ++i) {
            TEntree* entree = FCarteQ7->FEntrees->Item(e[i]);
            double x = v[i];
            if (entree) {
                if (!k[i]) x = entree->VersAnalogique(static_cast<int32_t>(std::nearbyint(x)));
                x = entree->VersGrandeur(x);
            }
            if (i > 0) r += '\r';
            r += FloatToStr(x, PiroxSeparateurDecimal());
        }
        *out = r;
    });
}

std::vector<uint16_t> TAcquisition_Q7::LirePointUnique(const TOrdreVoie& ordre) {
    std::vector<uint16_t> mots;
    int32_t nombre = 0;
    for (int32_t p = 0; p < TOrdreVoie::NB_PLACES; ++p)
        if (ordre.Voie(p) != -1) ++nombre;
    try {
        for (int32_t p = 0; p < TOrdreVoie::NB_PLACES; ++p) {
            const int32_t c = ordre.Voie(p);
            if (c == -1) continue;
            const uint16_t w = LireEchantillon(true, mots.size(), static_cast<size_t>(nombre), true);
            if (w > MaxBrutVoie(c)) throw EFluxIncoherent();
            mots.push_back(w);
        }
        VerifierAlignement(mots.size(), -1, -1, true);
    } catch (const EFluxInterrompu&) {
        ArreterApresEchec();
        throw;
    } catch (const EFluxIncoherent&) {
        ArreterApresEchec();
        throw;
    }
    return mots;
}

HRESULT TAcquisition_Q7::StartPointAPoint() noexcept {
    return SafeCall([&] {
        TRunEnCours garde(*this);
        TMoteurKaltoQ7& m = Moteur();
        DefinirBoitierMuet(false);
        TEcheanceCommandes borne(BorneCommandes());
        // Readings come on the box's continuous stream, one period apart at least, once its trigger came.
        fPremierMotRecu = !fDeclenchement;
        fDelaiMots = DelaiMotsMs(std::max(FDureeEchantillion, 1000.0));
        fDelaiPremierMot = fDeclenchement ? 0 : fDelaiMots;
        NBpoint_Fast = 0;
        DebutControleFlux(-1);
        for (int k = 4; k < 8; ++k) {
            const size_t s = static_cast<size_t>(k - 4);
            Cpt_GLAv[s] = -1;
            EtatPrec_GLAv[s] = m.ValeurVoie(k) / 600 == 0 ? 1 : 0;
        }
        HorlogeQ7().AttendreMs(1);
        bool ok = false;
        std::string r;
        if (m.fIndexKRZ > 0) {
            II = 1.0;
            UU = 1.0;
            m.fQ7->SynchoAvecReponse(ok, "L1" + m.ADR_Cpt(m.fIndexKRZ - 4), r, Q7_ATTENTE, -1);
        } else {
            m.fQ7->SynchoAvecReponse(ok, "L000000000", r, Q7_ATTENTE, -1);
        }
        m.StartPointApoint();
        TTab8Double poubelle;
        int32_t nb = 0;
        for (int k = 0; k < 2; ++k)
            OleCheck(Acquerir1PointFast(&poubelle, &nb));
    });
}

HRESULT TAcquisition_Q7::StartModeFast() noexcept {
    return StartPointAPoint();
}

HRESULT TAcquisition_Q7::Get_DureeEchantillonnageMin(double* out) noexcept {
    return SafeCall([&] { *out = Moteur().LireDureeMinimale(RemplirOrdreVoie(OrdreVoie())); });
}

HRESULT TAcquisition_Q7::DureeTeMin(int32_t nbVoies, int32_t nbSorties, double* out) noexcept {
    return SafeCall([&] { *out = Moteur().DureeTeMin(nbVoies, nbSorties); });
}

HRESULT TAcquisition_Q7::RAZ() noexcept {
    return SafeCall([&] { Moteur().RAZ(); });
}

HRESULT TAcquisition_Q7::Set_k_KRZ(int32_t index, double valeur) noexcept {
    return SafeCall([&] {
        OleCheck(TAcquisition::Set_k_KRZ(index, valeur));
        TMoteurKaltoQ7& m = Moteur();
        // Without a conductimeter the value is only kept.
        if (m.fIndexKRZ < 4 || m.fIndexKRZ > 7) return;
        const int slot = m.fIndexKRZ - 4;
        DefinirSingleSegment(m.fSegmentC_Capteur[static_cast<size_t>(slot)], 24, static_cast<float>(valeur));
        m.WriteSegmentC(slot);
    });
}

// ---------------------------------------------------------------- period and ranging

double TAcquisition_Q7::ArrondirTe(double x) {
    TMoteurKaltoQ7& m = Moteur();
    const double minimal = m.LireDureeMinimale(RemplirOrdreVoie(OrdreVoie()));
    if (!(x >= minimal)) return minimal;
    const int32_t nb = std::max(OrdreVoie().NombreEntreeAnalogique(), 1);
    const bool plus = CommencePar(EtatLiaisonQ7().TypeCarteQ7, "Q7+");
    double q = plus ? x : x / nb;
    const bool fraction = q != std::floor(q);
    if (q >= 10)
        q = std::nearbyint(q / 10) * 10 + (fraction ? 10 : 0);
    else
        q = std::nearbyint(q / 2) * 2 + (fraction ? 2 : 0);
    return plus ? std::max(q, minimal) : std::max(nb * q, minimal);
}

double TAcquisition_Q7::FrequenceMaxInterne() {
    const std::string type = EtatLiaisonQ7().TypeCarteQ7;
    std::vector<double> essais;
    if (type == "Q7+500kHz")
        essais = {2, 10, 40, 100, 400, 1000};
    else if (type == "Q7+2MHz")
        essais = {0.5, 1, 2, 10, 40, 100, 400, 1000};
    else if (type == "Q7+6MHz")
        essais = {0.1, 0.5, 1, 2, 10, 40, 100, 400, 1000};
    else
        essais = {10, 40, 100, 400, 1000};
    arretuser = false;
    return RechercheFrequenceMax(
        *FCarteQ7->FEntrees, essais, [&] { return Moteur().LireDureeMinimale(RemplirOrdreVoie(OrdreVoie())); },
        [&] {
            PiroxDebutTravail();
            PreparerInterne(FNombreDePoint, OrdreVoie(), false, FDeclanchement, FDureeEchantillion);
            StartInterne();
            if (arretuser) throw EArretUtilisateur(_("Arrêt par l'utilisateur"));
        },
        0.05);
}

HRESULT TAcquisition_Q7::FrequenceMax(double* out) noexcept {
    return SafeCall([&] {
        TRunEnCours garde(*this);
        *out = FrequenceMaxInterne();
    });
}

void TAcquisition_Q7::AutoSetInterne() {
    const int32_t pointsAvant = FNombreDePoint;
    const double teAvant = FDureeEchantillion;
    try {
        const double f = TroisChiffres(FrequenceMaxInterne());
        double te = ArrondirTe(1e6 / (f * FAutoSetPrecision * 50));
        const double parPeriode = 1e6 / (te * f);
        const int32_t maximum = 16000 / std::max(OrdreVoie().NombreEntreeAnalogique(), 1);
        const double voulu = std::nearbyint(FAutoSetNbPeriode * parPeriode);
        int32_t n = voulu > maximum ? maximum + 1 : static_cast<int32_t>(std::max(voulu, 1.0));
        if (n > maximum) {
            const int32_t parBloc = std::max(maximum / std::max(FAutoSetNbPeriode, 1), 1);
            te = ArrondirTe(1e6 / (parBloc * f));
            n = maximum;
        }
        FNombreDePoint = n;
        FDureeEchantillion = te;
    } catch (...) {
        FNombreDePoint = pointsAvant;
        FDureeEchantillion = teAvant;
        throw;
    }
}

HRESULT TAcquisition_Q7::AutoSet() noexcept {
    return SafeCall([&] {
        TRunEnCours garde(*this);
        AutoSetInterne();
    });
}
