/*
 * Exchanges orders and answers with the box over the FTDI link, and reads its sample stream as
 * 16-bit words. Methods share the buffers, byte counts and open flag of EtatLiaisonQ7(), so a
 * count is good only just after FileReceptionFTDI has refreshed it. The waiting loops poll through
 * LireUneString, ask ArretDemande whether to give up, and leave their outcome in fDerniereAttente.
 * Deadlines and the mute flag are globals of the program, not of one TQ7. An exchange dropped at
 * its bound raises a flag that makes the next order drain late bytes before it is sent.
 */
#include "drivers/usb/q7.h"

#include "drivers/usb/horlogeq7.h"
#include "drivers/usb/liaisonftdi.h"
#include "shared/runtime.h"

#include <algorithm>
#include <cstring>

namespace {
uint64_t gEcheance = 0;
// An absolute tick, not a duration; 0 means that no bound is in force.
uint64_t gEcheanceCommandes = 0;
uint64_t gDelaiEchantillon = 0;
constexpr uint64_t kBorneCommandesDefautMs = 120000;
uint64_t gBorneCommandes = kBorneCommandesDefautMs;
bool gBoitierMuet = false;
// An exchange was given up at its bound: what the box sent late for it must not be read as the answer
// of the next order.
bool gEchangeAbandonne = false;
uint64_t gDernierPoll = 0;
// Tells "not polled yet" from a poll made at tick 0, so that the first unforced call looks at the
// key even when the tick count is below 2000.
bool gPollFait = false;

bool Ouverte() { return EtatLiaisonQ7().LiaisonOuverte; }

// Status of the reception queue at the last read of a string.
FT_STATUS gStatutFile = FT_OK;

// Whether the box has left the link: a reception queue that answers with an I/O error or a dead
// handle is worth one reopen, as a write is; the link closed means the box is gone.
bool LiaisonPerdue(FT_STATUS statut) {
    if (!Ouverte()) return true;
    if (statut != FT_IO_ERROR && statut != FT_INVALID_HANDLE) return false;
    // A reopen that succeeds gives false, so the caller's loop goes on waiting on the new link.
    OuvrirLiaisonQ7();
    return !Ouverte();
}

int ValeurHex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
} // namespace

uint64_t TickQ7() { return HorlogeQ7().Millisecondes(); }
void DefinirEcheanceAcquisition(uint64_t tickMs) { gEcheance = tickMs; }
uint64_t EcheanceAcquisition() { return gEcheance; }
void DefinirDelaiEchantillon(uint64_t ms) { gDelaiEchantillon = ms; }
void DefinirBoitierMuet(bool muet) { gBoitierMuet = muet; }
bool BoitierMuet() { return gBoitierMuet; }
uint64_t DelaiEchantillon() { return gDelaiEchantillon; }
void DefinirBorneCommandes(uint64_t ms) { gBorneCommandes = ms == 0 ? kBorneCommandesDefautMs : ms; }
uint64_t BorneCommandes() { return gBorneCommandes; }

// Only the outermost object sets the deadline. With 120000 ms at tick 1000 it becomes 121000; an
// object nested in it at tick 50000 saves 121000, changes nothing, and its destructor puts the
// same value back. The outermost one saved 0, so its end lifts the bound.
TEcheanceCommandes::TEcheanceCommandes(uint64_t ms) : fPrecedente(gEcheanceCommandes) {
    if (gEcheanceCommandes == 0) gEcheanceCommandes = TickQ7() + ms;
}
TEcheanceCommandes::~TEcheanceCommandes() { gEcheanceCommandes = fPrecedente; }
bool TEcheanceCommandes::Depassee() { return gEcheanceCommandes != 0 && TickQ7() > gEcheanceCommandes; }

// The tests run from the deadlines to the key, and force skips only the 2000 ms spacing of the key
// polls. Passing the command bound has lasting effects: the mute flag makes later calls return
// true until DefinirBoitierMuet(false), and the abandon flag asks for a drain before the next
// order.
bool ArretDemande(bool force) {
    uint64_t t = TickQ7();
    if (gEcheance != 0 && t > gEcheance) return true;
    if (gBoitierMuet) return true;
    if (gEcheanceCommandes != 0 && t > gEcheanceCommandes) {
        gBoitierMuet = true;
        gEchangeAbandonne = true;
        return true;
    }
    // After a poll at tick 5000, an unforced call at 6999 returns false without looking at the
    // key, and one at 7000 polls again.
    if (gPollFait && t - gDernierPoll < 2000 && !force) return false;
    gDernierPoll = t;
    gPollFait = true;
    return PiroxEscapeEnfonce();
}

std::string HexQ7(int64_t valeur, int chiffres) {
    static const char* const kChiffres = "0123456789ABCDEF";
    // A negative value is narrowed to 32 bits before it is widened, so -1 gives "FFFFFFFF" and not
    // sixteen digits. Values from 0 up keep their 64 bits.
    uint64_t v = valeur < 0 ? static_cast<uint32_t>(static_cast<int32_t>(valeur))
                            : static_cast<uint64_t>(valeur);
    std::string s;
    // The body runs once even for 0, which gives "0" before the padding.
    do {
        s.insert(s.begin(), kChiffres[v & 0xF]);
        v >>= 4;
    } while (v != 0);
    // The test also protects the unsigned subtraction, which would wrap for a string longer than
    // chiffres. HexQ7(10, 4) gives "000A".
    if (static_cast<int>(s.size()) < chiffres) s.insert(0, chiffres - s.size(), '0');
    return s;
}

// Writes nOctets bytes whatever the text holds, so sortie must have room for them all. A bad or
// missing digit counts as 0 and decoding goes on: "4G" gives 0x40 and "A" gives 0xA0, both with a
// false result.
bool DecoderHexQ7(const std::string& texte, size_t debut, size_t nOctets, uint8_t* sortie) {
    bool ok = true;
    for (size_t i = 0; i < nOctets; ++i) {
        size_t p = debut + 2 * i;
        int h = p < texte.size() ? ValeurHex(texte[p]) : -1;
        int l = p + 1 < texte.size() ? ValeurHex(texte[p + 1]) : -1;
        if (h < 0 || l < 0) ok = false;
        sortie[i] = static_cast<uint8_t>(((h < 0 ? 0 : h) << 4) | (l < 0 ? 0 : l));
    }
    return ok;
}

TQ7::TQ7() { OuvrirLiaisonQ7(); }

// The "!" order needs the link still open, so it goes before the closing; its result is ignored
// because the link is closed either way. LibererFTDI runs even when the link was not open.
TQ7::~TQ7() {
    if (Ouverte()) {
        bool ok = false;
        std::string r;
        SynchoAvecReponse(ok, "!", r, Q7_ATTENTE, -1);
        FermerFTDI();
    }
    LibererFTDI();
}

// Sends a byte, waits for the same byte to come back, then goes on to the next. The outcome starts
// as Recu and changes only on a stop or a closed link, so an echo time-out shows up as a repeated
// byte and not as DelaiEcoule.
void TQ7::EcritureAvecSynchronisation(const std::string& Text, int aTimeOut) {
    if (!Ouverte()) {
        fDerniereAttente = TFinAttente::LiaisonFermee;
        return;
    }
    TEtatLiaisonQ7& e = EtatLiaisonQ7();
    THorlogeQ7& h = HorlogeQ7();
    fDerniereAttente = TFinAttente::Recu;
    // A byte is sent again after each echo time-out: only a bound ends the exchange with a deaf box.
    TEcheanceCommandes borne(BorneCommandes());
    // Must come before the first byte goes out, or a late byte of the abandoned exchange could
    // pass for its echo.
    ReprendreApresAbandon();
    for (char c : Text) {
        bool echo = false, stop = false;
        do {
            // Send the byte until the device takes it.
            for (;;) {
                e.BufferSortie[0] = static_cast<uint8_t>(c);
                if (EcrireFTDI(1) == 1 || ArretDemande(false)) break;
                // A box gone for good (its reopen failed) never echoes: give up instead of hanging.
                if (!Ouverte()) break;
                h.Ceder();
            }
            if (!Ouverte()) {
                fDerniereAttente = TFinAttente::LiaisonFermee;
                return;
            }
            uint64_t debut = TickQ7();
            ArretDemande(true);
            bool expire = false;
            do {
                stop = ArretDemande(false);
                const FT_STATUS file = FileReceptionFTDI();
                if (file == FT_OK && e.NbOctetsRecus >= 1 && LireFTDI(1) == 1) {
                    // A byte that differs is consumed and the wait goes on, so stray bytes ahead
                    // of the echo do not make it fail.
                    echo = e.BufferEntree[0] == static_cast<uint8_t>(c);
                } else if (file == FT_IO_ERROR || file == FT_INVALID_HANDLE) {
                    // The box gone after it took the byte never echoes it; a reopened link sends it again.
                    if (LiaisonPerdue(file)) {
                        fDerniereAttente = TFinAttente::LiaisonFermee;
                        return;
                    }
                    break;
                }
                // Here the time-out is in ms, and 0 means none. With 100000 and a byte sent at
                // tick 5000, the echo expires at 105000, which leaves room for a second try inside
                // the default bound of 120000 ms.
                expire = aTimeOut != 0 && TickQ7() >= debut + static_cast<uint64_t>(aTimeOut);
                if (!echo && !expire && !stop) h.Ceder();
            } while (!echo && !expire && !stop);
            // A time-out without echo sends the same byte again; a stop gives up this byte only.
        } while (!echo && !stop);
        if (stop) fDerniereAttente = TFinAttente::Arret;
    }
}

// Takes n bytes or none: when fewer are waiting they stay queued, Value is filled with n spaces
// and the result is false. It does not wait for them; callers loop on it and hand gStatutFile,
// refreshed here, to LiaisonPerdue.
bool TQ7::LireUneString(std::string& Value, int n) {
    if (!Ouverte()) return false;
    TEtatLiaisonQ7& e = EtatLiaisonQ7();
    gStatutFile = FileReceptionFTDI();
    if (gStatutFile == FT_OK && e.NbOctetsRecus >= static_cast<uint32_t>(n)) {
        int lus = LireFTDI(n);
        Value.assign(reinterpret_cast<const char*>(e.BufferEntree.data()), std::max(lus, 0));
        return lus == n;
    }
    Value.assign(static_cast<size_t>(std::max(n, 0)), ' ');
    return false;
}

// Words come low byte first: 0x34 then 0x12 gives 0x1234. A false result loses nothing, since a
// low byte that came alone is kept in fOctetEnAttente and opens the next word.
bool TQ7::LireUnWord(uint16_t& w) {
    TEtatLiaisonQ7& e = EtatLiaisonQ7();
    if (!e.LiaisonOuverte) return false;
    // A whole word among the bytes taken ahead: taken straight from there.
    if (fOctetEnAttente < 0 && e.FinAvance - e.DebutAvance >= 2) {
        w = static_cast<uint16_t>(e.Avance[e.DebutAvance] | (e.Avance[e.DebutAvance + 1] << 8));
        e.DebutAvance += 2;
        if (e.DebutAvance == e.FinAvance) e.DebutAvance = e.FinAvance = 0;
        e.StatutES = FT_OK;
        return true;
    }
    // The stream is read in blocks: the chip is asked only once the bytes taken ahead are used up.
    if (OctetsEnAvanceFTDI() < (fOctetEnAttente >= 0 ? 1u : 2u)) {
        if (FileReceptionFTDI() != FT_OK || e.NbOctetsRecus < 1) return false;
        RemplirAvanceFTDI(fOctetsAttendus);
    }
    if (fOctetEnAttente >= 0) {
        // On failure the kept byte stays in place for the next call.
        if (LireFTDI(1) != 1) return false;
        w = static_cast<uint16_t>(fOctetEnAttente | (e.BufferEntree[0] << 8));
        fOctetEnAttente = -1;
        return true;
    }
    int lus = LireFTDI(2);
    if (lus == 2) {
        w = static_cast<uint16_t>(e.BufferEntree[0] | (e.BufferEntree[1] << 8));
        return true;
    }
    // Only the low byte came within the read time-out: keep it for the next call.
    if (lus == 1) fOctetEnAttente = e.BufferEntree[0];
    return false;
}

const uint8_t* TQ7::MotsEnAvance(uint32_t& mots) const {
    const TEtatLiaisonQ7& e = EtatLiaisonQ7();
    // The division drops an odd byte from the count: 7 bytes ahead give 3 words, and the last byte
    // stays for LireUnWord. The pointer starts at the current DebutAvance, so ask for it again
    // after PrendreMots or another read.
    mots = e.LiaisonOuverte && fOctetEnAttente < 0 ? (e.FinAvance - e.DebutAvance) / 2 : 0;
    return e.Avance.data() + e.DebutAvance;
}

void TQ7::PrendreMots(uint32_t mots) {
    TEtatLiaisonQ7& e = EtatLiaisonQ7();
    // Clamped to what is there: with 10 bytes ahead, 3 words drop 6 bytes and 8 words drop 10, so
    // DebutAvance cannot pass FinAvance.
    e.DebutAvance += std::min(2 * mots, e.FinAvance - e.DebutAvance);
    if (e.DebutAvance == e.FinAvance) e.DebutAvance = e.FinAvance = 0;
    e.StatutES = FT_OK;
}

uint32_t TQ7::OctetsRecus() {
    const TEtatLiaisonQ7& e = EtatLiaisonQ7();
    if (!e.LiaisonOuverte) return 0;
    const uint32_t garde = fOctetEnAttente >= 0 ? 1 : 0;
    // When the chip's queue cannot be asked, the bytes already in memory still count.
    if (FileReceptionFTDI() != FT_OK) return garde + OctetsEnAvanceFTDI();
    return garde + e.NbOctetsRecus;
}

// Gathers the bytes in the order they came: the refused block, the half word, then up to 256
// queued bytes. Reading consumes them, so a second call does not give the same text again.
std::string TQ7::TexteRecuNonLu() {
    std::string brut = std::move(fBlocRefuse);
    fBlocRefuse.clear();
    if (fOctetEnAttente >= 0) brut += static_cast<char>(fOctetEnAttente);
    fOctetEnAttente = -1;
    const TEtatLiaisonQ7& e = EtatLiaisonQ7();
    std::string v;
    if (e.LiaisonOuverte && FileReceptionFTDI() == FT_OK && e.NbOctetsRecus > 0 &&
        LireUneString(v, static_cast<int>(std::min<uint32_t>(e.NbOctetsRecus, 256))))
        brut += v;
    std::string r;
    static const char hex[] = "0123456789ABCDEF";
    for (unsigned char c : brut) {
        // Printable ASCII is copied and the rest escaped: "@" followed by LF becomes "@\x0A".
        if (c >= 0x20 && c < 0x7F) {
            r += static_cast<char>(c);
        } else {
            r += "\\x";
            r += hex[c >> 4];
            r += hex[c & 0xF];
        }
    }
    return r;
}

// Waits for the characters of Texte in order and discards what lies between them: for ":", the
// input "x:" drops the "x" and succeeds.
bool TQ7::Synchronisation(const std::string& Texte, int aTimeOut) {
    if (!Ouverte()) {
        fDerniereAttente = TFinAttente::LiaisonFermee;
        return false;
    }
    if (Texte.empty()) {
        fDerniereAttente = TFinAttente::Recu;
        return true;
    }
    THorlogeQ7& h = HorlogeQ7();
    TEcheanceCommandes borne(BorneCommandes());
    size_t pos = 0;
    bool stop = false;
    std::string Value;
    do {
        // The time-out counts polls, not ms, and starts afresh for each byte read, dropped ones
        // included. With 2, essais goes to 1 then 2 and the wait ends after two polls; with 0 it
        // stays at -1, which is never >= 0, so only a stop or a lost link ends the wait.
        int essais = aTimeOut == 0 ? -1 : 0;
        ArretDemande(true);
        bool recu = false;
        for (;;) {
            stop = ArretDemande(false);
            if (aTimeOut != 0) ++essais;
            recu = LireUneString(Value, 1);
            if (recu || essais >= aTimeOut || stop) break;
            if (LiaisonPerdue(gStatutFile)) {
                fDerniereAttente = TFinAttente::LiaisonFermee;
                return false;
            }
            h.Ceder();
        }
        if (!recu && !stop) {
            // The expected byte never came: a time-out, not a byte that "counts as passed".
            fDerniereAttente = TFinAttente::DelaiEcoule;
            return false;
        }
        ++pos;
        // A byte that differs is dropped and the same character awaited again.
        if (recu && Value[0] != Texte[pos - 1]) --pos;
    } while (pos < Texte.size() && !stop);
    fDerniereAttente = stop ? TFinAttente::Arret : TFinAttente::Recu;
    return !stop;
}

// Reports only through fDerniereAttente, and leaves Value untouched unless the whole block came.
// The read precedes the stop test, so a block already queued is delivered even after a deadline.
// aTimeOut counts polls; 0 sets no limit on them.
void TQ7::LireBloc(int n, int aTimeOut, std::string& Value) {
    TEcheanceCommandes borne(BorneCommandes());
    THorlogeQ7& h = HorlogeQ7();
    int essais = 0;
    std::string v;
    for (;;) {
        if (LireUneString(v, n)) {
            Value = v;
            fDerniereAttente = TFinAttente::Recu;
            return;
        }
        if (ArretDemande(false)) {
            fDerniereAttente = TFinAttente::Arret;
            return;
        }
        if (LiaisonPerdue(gStatutFile)) {
            fDerniereAttente = TFinAttente::LiaisonFermee;
            return;
        }
        if (aTimeOut != 0 && ++essais >= aTimeOut) {
            fDerniereAttente = Ouverte() ? TFinAttente::DelaiEcoule : TFinAttente::LiaisonFermee;
            return;
        }
        h.Ceder();
    }
}

// Drops as many bytes as Texte has, without comparing them; use Synchronisation where the content
// matters.
void TQ7::SynchronisationString(const std::string& Texte, int aTimeOut) {
    std::string ignore;
    LireBloc(static_cast<int>(Texte.size()), aTimeOut, ignore);
}

// Skips to ":" and collects up to "@", keeping neither: ":12AB@" gives "12AB". The LF CR behind it
// stays queued for the caller. On failure Reponse may hold the part that had come, so test aOK
// first.
void TQ7::LireReponse(bool& aOK, int aTimeOut, std::string& Reponse) {
    TEcheanceCommandes borne(BorneCommandes());
    Reponse.clear();
    if (!Synchronisation(":", aTimeOut)) {
        aOK = false;
        return;
    }
    THorlogeQ7& h = HorlogeQ7();
    bool stop = false;
    std::string Value;
    for (;;) {
        int essais = aTimeOut == 0 ? -1 : 0;
        ArretDemande(true);
        bool recu = false;
        for (;;) {
            stop = stop || ArretDemande(false);
            if (aTimeOut != 0) ++essais;
            // Once a stop is seen nothing more is read, so the byte stays in the queue.
            if (!stop) recu = LireUneString(Value, 1);
            if (recu || essais >= aTimeOut || stop) break;
            if (LiaisonPerdue(gStatutFile)) {
                fDerniereAttente = TFinAttente::LiaisonFermee;
                aOK = false;
                return;
            }
            h.Ceder();
        }
        if (stop) {
            fDerniereAttente = TFinAttente::Arret;
            aOK = false;
            return;
        }
        if (!recu) {
            fDerniereAttente = TFinAttente::DelaiEcoule;
            aOK = false;
            return;
        }
        if (Value == "@") break;
        Reponse += Value;
    }
    fDerniereAttente = TFinAttente::Recu;
    aOK = true;
}

void TQ7::SynchoAvecReponse(bool& aOK, const std::string& Text, std::string& Reponse, int aTimeOut,
                            int TailleReponse, bool Cadree) {
    // One bound for the order and its answer.
    TEcheanceCommandes borne(BorneCommandes());
    EcritureAvecSynchronisation(Text, aTimeOut);
    // A negative size means an answer of unknown length, read up to its "@". The outcome of the
    // write is not tested: the wait for the answer decides.
    if (TailleReponse < 0) {
        LireReponse(aOK, aTimeOut, Reponse);
        if (aOK) {
            SynchronisationString("\n\r", Q7_ATTENTE);
            // The answer is whole; a missing line end does not undo it.
            fDerniereAttente = TFinAttente::Recu;
        }
        return;
    }
    std::string v;
    // The 4 extra bytes are ":", "@", LF and CR. For a size of 8, 12 bytes are awaited, with "@"
    // at index 9.
    LireBloc(TailleReponse + 4, aTimeOut, v);
    if (fDerniereAttente != TFinAttente::Recu) {
        aOK = false;
        Reponse.clear();
        return;
    }
    // A block that is not one answer (a word lost, doubled or foreign in it) is refused; what follows
    // it belongs to no order.
    const size_t taille = static_cast<size_t>(TailleReponse);
    if (Cadree && (v.size() != taille + 4 || v[0] != ':' || v.compare(taille + 1, 3, "@\n\r") != 0)) {
        // fDerniereAttente stays Recu here, so a false aOK together with Recu tells a refused
        // block from a wait that failed.
        aOK = false;
        Reponse.clear();
        fBlocRefuse = v;
        gEchangeAbandonne = true;
        return;
    }
    // Without the ":" in front and "@", LF, CR behind.
    Reponse = v.substr(1, static_cast<size_t>(TailleReponse));
    aOK = true;
}

void TQ7::SynchoAvecReponseST(const std::string& Text, bool& aOK, std::string& Reponse) {
    TEcheanceCommandes borne(BorneCommandes());
    EcritureAvecSynchronisation(Text, Q7_ATTENTE);
    // The 0 removes the limit on polls: a slow answer is awaited until the command bound, a stop
    // or the loss of the link.
    LireReponse(aOK, 0, Reponse);
    // Unlike in SynchoAvecReponse, a missing line end makes the exchange fail.
    aOK = aOK ? Synchronisation("\n\r", Q7_ATTENTE) : false;
}

// Sends the text and the decoded data in a single write instead of byte by byte, then drops as
// many bytes as Text has before it looks for the answer.
bool TQ7::Capteur(const std::string& Text, const std::string& Donnees, std::string& Reponse) {
    TEcheanceCommandes borne(BorneCommandes());
    // Needed here because this write does not go through EcritureAvecSynchronisation, which does
    // the same for other orders.
    ReprendreApresAbandon();
    TEtatLiaisonQ7& e = EtatLiaisonQ7();
    size_t n = std::min(Text.size(), TAILLE_BUFFER_FTDI);
    std::memcpy(e.BufferSortie.data(), Text.data(), n);
    // Two hex digits make one byte, so "0A1F" adds 2 bytes; the count is cut to the room left
    // behind the text.
    size_t nDonnees = std::min(Donnees.size() / 2, TAILLE_BUFFER_FTDI - n);
    DecoderHexQ7(Donnees, 0, nDonnees, e.BufferSortie.data() + n);
    EcrireFTDI(static_cast<int>(n + nDonnees));
    SynchronisationString(Text, Q7_ATTENTE);
    bool ok = false;
    LireReponse(ok, Q7_ATTENTE, Reponse);
    if (!ok) return false;
    Synchronisation("\n\r", Q7_ATTENTE);
    fDerniereAttente = TFinAttente::Recu;
    return true;
}

void TQ7::EcrireUneString(const std::string& Value) {
    TEtatLiaisonQ7& e = EtatLiaisonQ7();
    size_t n = std::min(Value.size(), TAILLE_BUFFER_FTDI);
    std::memcpy(e.BufferSortie.data(), Value.data(), n);
    EcrireFTDI(static_cast<int>(n));
}

// Sends blocks of at most 512 bytes and resumes after what was really taken. With Taille 1200, if
// 100 bytes of the first block are taken, reste is 1100 and the next block is decoded from
// character 200 of Text.
bool TQ7::EcrireDac(const std::string& Text, int Taille) {
    TEtatLiaisonQ7& e = EtatLiaisonQ7();
    THorlogeQ7& h = HorlogeQ7();
    int reste = Taille;
    uint64_t dernierProgres = TickQ7();
    while (reste > 0) {
        int k = std::min(reste, 512);
        DecoderHexQ7(Text, 2 * static_cast<size_t>(Taille - reste), static_cast<size_t>(k),
                     e.BufferSortie.data());
        int ecrits = EcrireFTDI(k);
        if (ecrits > 0) {
            reste -= ecrits;
            dernierProgres = TickQ7();
            continue;
        }
        // A device that takes nothing any more: stop on the user's request or after ten write
        // time-outs without progress.
        if (ArretDemande(false) || TickQ7() - dernierProgres > 10 * Q7_DELAI_ECRITURE_MS) {
            fDerniereAttente = TFinAttente::DelaiEcoule;
            return false;
        }
        h.Ceder();
    }
    return true;
}

// Makes a single read and pads the rest with zeros, so bloc must hold 128 bytes whatever comes.
// Compare the result with 128 to know whether the block is whole.
int TQ7::ReadFlash128(uint8_t* bloc) {
    TEtatLiaisonQ7& e = EtatLiaisonQ7();
    int lus = LireFTDI(128);
    std::memset(bloc, 0, 128);
    std::memcpy(bloc, e.BufferEntree.data(), static_cast<size_t>(std::clamp(lus, 0, 128)));
    return lus;
}

int TQ7::ReadFlash256(uint8_t* bloc) { return ReadFlash128(bloc); }

// The record is zeroed first and filled only after the closing "@" LF CR has been found, so a
// failure leaves no partial data in it.
bool TQ7::ReadCalibration(TCalibrageQ7& calibrage) {
    TEcheanceCommandes borne(BorneCommandes());
    std::memset(&calibrage, 0, sizeof calibrage);
    EcritureAvecSynchronisation("0", Q7_ATTENTE);
    HorlogeQ7().AttendrePreparation(10'000);
    if (!Synchronisation(":", Q7_ATTENTE)) return false;
    uint8_t bloc[128];
    if (ReadFlash128(bloc) != 128) {
        fDerniereAttente = TFinAttente::DelaiEcoule;
        return false;
    }
    if (!Synchronisation("@\n\r", Q7_ATTENTE)) return false;
    // Sound only while TCalibrageQ7 is no larger than the 128 bytes of bloc.
    std::memcpy(&calibrage, bloc, sizeof calibrage);
    return true;
}

void TQ7::ReprendreApresAbandon() {
    // The flag is left raised while the box is mute or the link closed, so the drain is put off to
    // a later order and not lost.
    if (!gEchangeAbandonne || gBoitierMuet || !Ouverte()) return;
    gEchangeAbandonne = false;
    // Late bytes are dropped until the line has been quiet for a while (within a short bound).
    constexpr uint64_t kSilenceMs = 20, kVidangeMaxMs = 500;
    THorlogeQ7& h = HorlogeQ7();
    const uint64_t debut = TickQ7();
    uint64_t dernier = debut;
    std::string v;
    // A received byte restarts the 20 ms of silence. Bytes coming every 15 ms would keep the loop
    // going, and the 500 ms limit then ends it.
    while (TickQ7() - dernier < kSilenceMs && TickQ7() - debut < kVidangeMaxMs) {
        if (LireUneString(v, 1))
            dernier = TickQ7();
        else
            h.Ceder();
    }
    fOctetEnAttente = -1;
}

// ViderIn purges the emission side and ViderOut the reception side, the reverse of what the caller
// might expect from the names.
void TQ7::ViderIn() {
    if (Ouverte()) PurgerEmissionFTDI();
}

void TQ7::ViderOut() {
    if (!Ouverte()) return;
    PurgerReceptionFTDI();
    // The kept low byte belongs to the purged stream; joined to the next byte received, it would
    // put the words out of step.
    fOctetEnAttente = -1;
}

void TQ7::Vider() {
    ViderOut();
    ViderIn();
}

// The result of Present is dropped; read DerniereAttente or call Present again to learn whether
// the box answered.
void TQ7::Reset() {
    OuvrirLiaisonQ7();
    fOctetEnAttente = -1;
    Present();
}

// Opens the link if needed, then compares the 8-character answer to "I". It does not clear the
// mute flag: while that is set the waits give up at once, so the caller must clear it before
// testing the box again.
bool TQ7::Present() {
    if (!Ouverte() && !OuvrirLiaisonQ7()) return false;
    bool ok = false;
    std::string r;
    // The one time-out serves as ms for the echo and as a number of polls for the answer.
    SynchoAvecReponse(ok, "I", r, Q7_ATTENTE_PRESENCE, 8);
    return ok && r == "Kalto-Q7";
}

// Looks only at the recorded state and exchanges nothing with the box; Present does that.
bool TQ7::DriverOK() {
    const TEtatLiaisonQ7& e = EtatLiaisonQ7();
    return e.BibliothequeFTDIChargee && e.LiaisonOuverte;
}
