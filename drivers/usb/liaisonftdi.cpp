/*
 * Keeps one process-wide link to the FTDI chip and forwards each operation to the loaded access
 * object, answering FT_INVALID_HANDLE when there is none. Data pass through the shared state:
 * writes leave from BufferSortie, reads land in BufferEntree, and Avance holds bytes fetched
 * early. For a read-ahead the order is FileReceptionFTDI, which sets NbOctetsRecus, then
 * RemplirAvanceFTDI, then LireFTDI. Closing, releasing, cycling the port or purging reception
 * empties the read-ahead, so old bytes are not taken for a new answer.
 */
#include "drivers/usb/liaisonftdi.h"

#include "drivers/usb/peripheriquelibftdi.h"
#include "shared/identifiants_materiel.h"

#include <algorithm>
#include <cstring>

namespace {
TFabriqueFTDI gFabrique;

std::shared_ptr<IPeripheriqueFTDI> Fabriquer() {
    if (gFabrique) return gFabrique();
    return std::shared_ptr<IPeripheriqueFTDI>(TPeripheriqueLibFTDI::Charger());
}

// A call on a library that is not loaded behaves as D2XX on a bad handle.
IPeripheriqueFTDI* Lib() { return EtatLiaisonQ7().Bibliotheque.get(); }
} // namespace

TEtatLiaisonQ7& EtatLiaisonQ7() {
    static TEtatLiaisonQ7 etat;
    return etat;
}

namespace {
// What was read ahead belongs to the link as opened: dropped with its reception queue.
void VideAvance() {
    TEtatLiaisonQ7& e = EtatLiaisonQ7();
    e.DebutAvance = e.FinAvance = 0;
}
} // namespace

void DefinirFabriqueFTDI(TFabriqueFTDI fabrique) { gFabrique = std::move(fabrique); }
bool FabriqueFTDIDefinie() { return static_cast<bool>(gFabrique); }
std::shared_ptr<IPeripheriqueFTDI> NouvelAccesFTDI() { return Fabriquer(); }

// True means that this call did its work: asking to load when an access is already held answers
// false. OuvrirLiaisonQ7 therefore keeps BibliothequeFTDIChargee and calls this only while that
// flag is down.
bool ChargerFTDI(bool decharger) {
    TEtatLiaisonQ7& e = EtatLiaisonQ7();
    if (decharger) {
        e.Bibliotheque.reset();
        return true;
    }
    if (e.Bibliotheque) return false;
    e.Bibliotheque = Fabriquer();
    return e.Bibliotheque != nullptr;
}

namespace {
uint8_t gLatence = Q7_LATENCE_MS;
}

void DefinirLatenceQ7(uint8_t ms) { gLatence = ms; }

bool OuvrirLiaisonQ7() {
    TEtatLiaisonQ7& e = EtatLiaisonQ7();
    if (!e.BibliothequeFTDIChargee) e.BibliothequeFTDIChargee = ChargerFTDI(false);
    if (!e.BibliothequeFTDIChargee) return false;
    // An open link is closed first, so a second call reopens it; the retry in EcrireFTDI relies on
    // this.
    if (e.LiaisonOuverte) FermerFTDI();
    e.LiaisonOuverte =
        OuvrirFTDIParDescription(e.ModeQ7B ? materiel::Q7B_DESCRIPTION : materiel::Q7_DESCRIPTION) ==
        FT_OK;
    if (e.LiaisonOuverte) {
        // Lib() cannot be null here, since the opening answers FT_OK only through a loaded access.
        IPeripheriqueFTDI* f = Lib();
        // The statuses of the set-up are not looked at.
        f->SetBaudRate(Q7_BAUD);
        f->SetDataCharacteristics(FT_BITS_8, FT_STOP_BITS_1, FT_PARITY_NONE);
        f->SetFlowControl(FT_FLOW_RTS_CTS, 0x11, 0x13);
        f->SetChars(0, 0, 0, 0);
        f->SetTimeouts(Q7_DELAI_LECTURE_MS, Q7_DELAI_ECRITURE_MS);
        f->SetLatencyTimer(gLatence);
        f->SetRts();
        // The purges come last, so the link starts with both queues emptied after the port
        // settings are made.
        PurgerReceptionFTDI();
        PurgerEmissionFTDI();
    }
    return e.LiaisonOuverte;
}

// Lowers both flags along with the pointer, so that the next OuvrirLiaisonQ7 loads the access
// again instead of relying on one that is gone.
void LibererFTDI() {
    TEtatLiaisonQ7& e = EtatLiaisonQ7();
    e.DebutAvance = e.FinAvance = 0;
    ChargerFTDI(true);
    e.BibliothequeFTDIChargee = false;
    e.LiaisonOuverte = false;
}

FT_STATUS OuvrirPremierFTDI() {
    IPeripheriqueFTDI* f = Lib();
    return f ? f->Open(0) : FT_INVALID_HANDLE;
}

FT_STATUS OuvrirFTDIParDescription(const std::string& description) {
    IPeripheriqueFTDI* f = Lib();
    // Without a zero in the text, find gives npos and 49 wins: 60 characters are cut to 49, while
    // a zero at index 12 leaves 12.
    if (!f) return FT_INVALID_HANDLE;
    // The ANSI description buffer holds 49 characters and a terminating zero.
    std::string d = description.substr(0, std::min<size_t>(49, description.find('\0')));
    return f->OpenEx(d.c_str(), FT_OPEN_BY_DESCRIPTION);
}

FT_STATUS FermerFTDI() {
    VideAvance();
    IPeripheriqueFTDI* f = Lib();
    return f ? f->Close() : FT_INVALID_HANDLE;
}

int LireFTDI(int n) {
    TEtatLiaisonQ7& e = EtatLiaisonQ7();
    IPeripheriqueFTDI* f = Lib();
    n = std::clamp(n, 0, static_cast<int>(TAILLE_BUFFER_FTDI));
    // With n = 10 and 4 bytes ahead, 4 are copied and the chip is asked for the other 6, placed
    // behind them. A negative n has become 0.
    const uint32_t avance = std::min(static_cast<uint32_t>(n), e.FinAvance - e.DebutAvance);
    if (avance > 0) {
        std::memcpy(e.BufferEntree.data(), e.Avance.data() + e.DebutAvance, avance);
        e.DebutAvance += avance;
        if (e.DebutAvance == e.FinAvance) e.DebutAvance = e.FinAvance = 0;
        e.StatutES = FT_OK;
        if (avance == static_cast<uint32_t>(n)) return n;
    }
    uint32_t lus = 0;
    e.StatutES = f ? f->Read(e.BufferEntree.data() + avance, static_cast<uint32_t>(n) - avance, &lus)
                   : FT_INVALID_HANDLE;
    // A short chip read gives fewer than n bytes, so callers must use this count and not n.
    return static_cast<int>(avance + lus);
}

uint32_t OctetsEnAvanceFTDI() {
    const TEtatLiaisonQ7& e = EtatLiaisonQ7();
    return e.FinAvance - e.DebutAvance;
}

void RemplirAvanceFTDI(uint32_t attendus) {
    TEtatLiaisonQ7& e = EtatLiaisonQ7();
    IPeripheriqueFTDI* f = Lib();
    if (!f) return;
    // Moves the unread bytes to the front, so that the free room is one block at the end.
    if (e.DebutAvance > 0) {
        std::memmove(e.Avance.data(), e.Avance.data() + e.DebutAvance, e.FinAvance - e.DebutAvance);
        e.FinAvance -= e.DebutAvance;
        e.DebutAvance = 0;
    }
    // NbOctetsRecus includes the bytes already ahead. With 100 received, 30 ahead and 120
    // expected, chip is 70 and manque 90, so 90 are read. The inner min keeps the unsigned
    // subtractions from wrapping below zero.
    const uint32_t chip = e.NbOctetsRecus - std::min(e.NbOctetsRecus, e.FinAvance);
    const uint32_t manque = attendus - std::min(attendus, e.FinAvance);
    const uint32_t n = std::min(std::max(chip, manque), static_cast<uint32_t>(TAILLE_BUFFER_FTDI) - e.FinAvance);
    if (n == 0) return;
    uint32_t lus = 0;
    e.StatutES = f->Read(e.Avance.data() + e.FinAvance, n, &lus);
    e.FinAvance += std::min(lus, n);
}


int EcrireFTDI(int n) {
    TEtatLiaisonQ7& e = EtatLiaisonQ7();
    n = std::clamp(n, 0, static_cast<int>(TAILLE_BUFFER_FTDI));
    auto ecrire = [&]() {
        // Lib() is asked again at each attempt, because the reopen in between may have loaded the
        // access.
        IPeripheriqueFTDI* f = Lib();
        uint32_t ecrits = 0;
        e.StatutES =
            f ? f->Write(e.BufferSortie.data(), static_cast<uint32_t>(n), &ecrits) : FT_INVALID_HANDLE;
        return static_cast<int>(ecrits);
    };
    int ecrits = ecrire();
    // Only an invalid handle or an I/O error is worth one reopen; never a third attempt.
    if (e.StatutES == FT_INVALID_HANDLE || e.StatutES == FT_IO_ERROR) {
        // The reopen's result is not tested: the second attempt sets StatutES itself and its count
        // replaces the first. Reopening also drops received bytes not yet read.
        OuvrirLiaisonQ7();
        ecrits = ecrire();
    }
    return ecrits;
}

FT_STATUS FileReceptionFTDI() {
    TEtatLiaisonQ7& e = EtatLiaisonQ7();
    IPeripheriqueFTDI* f = Lib();
    uint32_t n = 0;
    FT_STATUS s = f ? f->GetQueueStatus(&n) : FT_INVALID_HANDLE;
    // The bytes taken ahead are received bytes too.
    e.NbOctetsRecus = s == FT_OK ? n + OctetsEnAvanceFTDI() : 0;
    return s;
}

FT_STATUS PurgerReceptionFTDI() {
    VideAvance();
    IPeripheriqueFTDI* f = Lib();
    return f ? f->Purge(FT_PURGE_RX) : FT_INVALID_HANDLE;
}

FT_STATUS PurgerEmissionFTDI() {
    IPeripheriqueFTDI* f = Lib();
    return f ? f->Purge(FT_PURGE_TX) : FT_INVALID_HANDLE;
}

FT_STATUS CyclerPortFTDI() {
    VideAvance();
    IPeripheriqueFTDI* f = Lib();
    return f ? f->CyclePort() : FT_INVALID_HANDLE;
}

FT_STATUS ProgrammerEEPROMFTDI() {
    IPeripheriqueFTDI* f = Lib();
    return f ? f->EE_Program(EtatLiaisonQ7().ProgrammeEEPROM) : FT_INVALID_HANDLE;
}
