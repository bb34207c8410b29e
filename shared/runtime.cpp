// libpiroxrt: the one place holding per-process state that crosses libraries (error information,
// hooks, decimal separator).
#include "shared/runtime.h"
#include "shared/colonneslues.h"
#include "shared/ecriturefichier.h"
#include "shared/safecall.h"

#include <atomic>
#include <chrono>
#include <clocale>
#include <langinfo.h>
#include <locale.h>
#include <mutex>
#include <optional>
#include <random>
#include <initializer_list>
#include <thread>
#include <unistd.h>
#include <unordered_map>

namespace {
// One slot per thread: SafeCallException fills it while turning an exception into an HRESULT, and
// RaiseOleError, which must run on the same thread, empties it to rebuild the exception.
thread_local std::optional<TErrorInfo> tErrorInfo;
std::atomic<TPiroxEscapeHook> gEscape{nullptr};
std::atomic<TPiroxPumpHook> gPump{nullptr};
std::atomic<TPiroxMarqueurHook> gMarqueur{nullptr};
std::atomic<bool> gArretDebranchement{false};
std::atomic<TPiroxAllongementHook> gAllongement{nullptr};
std::atomic<TPiroxHorlogeHook> gHorloge{nullptr};
std::atomic<TPiroxOublieTouchesHook> gOublie{nullptr};
// Zero means not chosen yet; the first read then stores the locale's separator.
std::atomic<char> gSeparateur{0};
std::atomic<TPiroxEcritureHook> gEcriture{nullptr};
thread_local int tErreurEcriture = 0;

struct TColonnesDeposees {
    std::mutex verrou;
    std::unordered_map<unsigned long long, void*> colonnes;
    std::mt19937_64 alea{std::random_device{}()};
};
// Allocated on first use and never deleted, so columns can still be deposited or taken while
// static objects are destroyed at exit.
TColonnesDeposees& Colonnes() {
    static TColonnesDeposees* c = new TColonnesDeposees;
    return *c;
}

char SeparateurDeLaLocale() {
    // Read the user's LC_NUMERIC without touching the global C locale.
    char sep = '.';
    locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (loc != static_cast<locale_t>(0)) {
        const char* r = nl_langinfo_l(RADIXCHAR, loc);
        // Any other radix character, like a locale that cannot be opened, leaves the point.
        if (r && (r[0] == ',' || r[0] == '.')) sep = r[0];
        freelocale(loc);
    }
    return sep;
}
// Serves the events while one of the keys reads down, one second at most. A steady clock of its own:
// the bound holds whatever clock the hook gives.
void AttendTouchesRelachees(std::initializer_list<TPiroxToucheHook> touches) {
    using namespace std::chrono;
    const auto fin = steady_clock::now() + seconds(1);
    auto enfoncee = [&] {
        for (TPiroxToucheHook t : touches)
            if (t()) return true;
        return false;
    };
    // The keys are tested before the time, so nothing is served and no delay is added when none is
    // down, which is also the case without hooks.
    while (enfoncee() && steady_clock::now() < fin) {
        PiroxTraiterMessages();
        std::this_thread::sleep_for(milliseconds(5));
    }
}
} // namespace

extern "C" {
void PiroxSetErrorInfo(const TErrorInfo* info) {
    if (info)
        tErrorInfo = *info;
    else
        tErrorInfo.reset();
}

bool PiroxGetErrorInfo(TErrorInfo* info) {
    if (!tErrorInfo) return false;
    // A null info discards the pending error: the slot is emptied either way, so an error is
    // delivered once.
    if (info) *info = std::move(*tErrorInfo);
    tErrorInfo.reset();
    return true;
}

void PiroxSetEscapeHook(TPiroxEscapeHook hook) { gEscape = hook; }
void PiroxSetPumpHook(TPiroxPumpHook hook) { gPump = hook; }
bool PiroxEscapeEnfonce() {
    // Read once into a local, so that the test and the call use the same hook even if another
    // thread replaces it in between.
    TPiroxEscapeHook h = gEscape;
    return h ? h() : false;
}
void PiroxSetMarqueurHook(TPiroxMarqueurHook hook) { gMarqueur = hook; }
bool PiroxMarqueurEnfonce() {
    TPiroxMarqueurHook h = gMarqueur;
    return h ? h() : false;
}
void PiroxSetAllongementHook(TPiroxAllongementHook hook) { gAllongement = hook; }
bool PiroxAllongementEnfonce() {
    TPiroxAllongementHook h = gAllongement;
    return h ? h() : false;
}
void PiroxSetHorlogeHook(TPiroxHorlogeHook hook) { gHorloge = hook; }
unsigned long long PiroxMicroSecondes() {
    if (TPiroxHorlogeHook h = gHorloge) return h();
    using namespace std::chrono;
    return static_cast<unsigned long long>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}
void PiroxSetArretDebranchement(bool debranche) { gArretDebranchement = debranche; }
bool PiroxArretDebranchement() { return gArretDebranchement; }
void PiroxTraiterMessages() {
    if (TPiroxPumpHook h = gPump) h();
}
void PiroxSetOublieTouchesHook(TPiroxOublieTouchesHook hook) { gOublie = hook; }
void PiroxOublieTouches() {
    if (TPiroxOublieTouchesHook h = gOublie) h();
}
void PiroxAttendRelachement(TPiroxToucheHook enfonce) {
    if (enfonce) AttendTouchesRelachees({enfonce});
}
void PiroxDebutTravail() {
    // One wait covers the three keys, so together they delay the start by about a second, not
    // three.
    AttendTouchesRelachees({&PiroxEscapeEnfonce, &PiroxAllongementEnfonce, &PiroxMarqueurEnfonce});
    PiroxOublieTouches();
}

char PiroxSeparateurDecimal() {
    char c = gSeparateur;
    if (c == 0) {
        c = SeparateurDeLaLocale();
        char expected = 0;
        // If another thread stored a separator since the load, the exchange fails and puts that
        // value in expected; returning it makes all callers agree, and an explicit setting is not
        // overwritten by the locale's.
        if (!gSeparateur.compare_exchange_strong(expected, c)) c = expected;
    }
    return c;
}
// Anything but a comma becomes a point, so passing zero does not bring the locale's choice back.
void PiroxSetSeparateurDecimal(char separateur) { gSeparateur = (separateur == ',') ? ',' : '.'; }

unsigned long long PiroxDeposeColonne(void* colonne) {
    TColonnesDeposees& c = Colonnes();
    std::lock_guard verrou(c.verrou);
    for (;;) {
        const unsigned long long n = c.alea();
        // Zero is never given out, and a number still in use makes the insertion fail, so another
        // is drawn.
        if (n != 0 && c.colonnes.emplace(n, colonne).second) return n;
    }
}
// A number works once: its entry is erased as the pointer is handed over, and a second call with
// it returns null.
void* PiroxPrendColonne(unsigned long long numero) {
    TColonnesDeposees& c = Colonnes();
    std::lock_guard verrou(c.verrou);
    const auto it = c.colonnes.find(numero);
    if (it == c.colonnes.end()) return nullptr;
    void* r = it->second;
    c.colonnes.erase(it);
    return r;
}
}

// To be called only inside a catch block: the bare throw rethrows the current exception to sort it
// by type, and without one it ends the program.
HRESULT SafeCallException() noexcept {
    TErrorInfo info;
    HRESULT hr = E_UNEXPECTED;
    try {
        throw;
    } catch (const EOleSysError& e) {
        info.Description = e.what();
        info.HelpContext = e.HelpContext;
        info.Source = e.Source;
        info.HelpFile = e.HelpFile;
        // A failure must not travel under a success code: an ErrorCode of 0 or 1 becomes
        // E_UNEXPECTED.
        hr = e.ErrorCode < 0 ? e.ErrorCode : E_UNEXPECTED;
    } catch (const EArretUtilisateur& e) {
        info.Description = e.what();
        hr = CODE_ARRET;
    } catch (const EAbort& e) {
        info.Description = e.what();
        hr = E_ABORT_SILENT;
    } catch (const std::exception& e) {
        info.Description = e.what();
    } catch (...) {
        // Not an exception object: travels with an empty text.
    }
    try {
        // Copying the texts can run out of memory, and an exception leaving this noexcept function
        // would end the program.
        PiroxSetErrorInfo(&info);
    } catch (...) {
        return E_UNEXPECTED;
    }
    return hr;
}

// With nothing stored on this thread, the exception still carries hr, with the default texts of
// TErrorInfo.
void RaiseOleError(HRESULT hr) {
    TErrorInfo info;
    PiroxGetErrorInfo(&info);
    EOleSysError e(info.Description, hr, info.HelpContext);
    e.Source = info.Source;
    e.HelpFile = info.HelpFile;
    throw e;
}

bool EstArretSilencieux(HRESULT code, const std::string& message) {
    // The text counts as well as the code, so a stop arriving under another HRESULT is still
    // recognised; the whole message must match.
    return code == CODE_ARRET || code == E_ABORT_SILENT || message == "Arrêt" ||
           message == "Arrêt par l'utilisateur";
}

void PiroxSetEcritureHook(TPiroxEcritureHook hook) { gEcriture.store(hook); }

long PiroxEcrit(int fd, const void* octets, unsigned long n) {
    if (TPiroxEcritureHook h = gEcriture.load()) return h(fd, octets, n);
    // As with the system call, the result can be less than n or -1, so the caller has to deal with
    // the remainder.
    return static_cast<long>(::write(fd, octets, n));
}

void PiroxNoteErreurEcriture(int code) { tErreurEcriture = code; }
int PiroxErreurEcriture() { return tErreurEcriture; }
