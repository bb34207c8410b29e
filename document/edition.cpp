/*
 * Builds the document's managers from a table of registered factories and serves them through one
 * typed accessor each. Factories must be registered before Init, which creates the managers in
 * table order; until then the accessors return null with a success status. Notifications go
 * through Avertir, which either queues them during a hold or passes them to the callback through
 * Transmet. CleanBeforeNil cuts the callback and releases the managers. The factory table and the
 * processing service are shared by all the documents of the process, while managers, callback and
 * waiting notices belong to each document.
 */
#include "document/edition.h"

#include "core/base/langue/i18n.h"
#include "shared/affichages.h"
#include "shared/capteurs.h"
#include "shared/commentaires.h"
#include "shared/courbes.h"
#include "shared/feuillecalcul.h"
#include "shared/marqueurs.h"
#include "shared/tableur.h"
#include "shared/unites.h"

#include <stdexcept>

namespace {
// avecTraitement marks a manager that Init creates only when the processing service is present.
struct TInscription {
    TGUID iid;
    TFabriqueGestionnaire fabrique = nullptr;
    bool avecTraitement = false;
};

// A static inside the function is built on first use, so a registration made during static
// initialisation finds the table ready whatever the order of the source files.
std::array<TInscription, NbGestionnaires>& Inscriptions() {
    static std::array<TInscription, NbGestionnaires> inscriptions;
    return inscriptions;
}

ComPtr<IUnknown>& Traitement() {
    static ComPtr<IUnknown> traitement;
    return traitement;
}

// The enum value is the slot in both arrays, so it must stay below NbGestionnaires.
constexpr size_t Rang(TGestionnaire g) { return static_cast<size_t>(g); }
} // namespace

// Registering the same kind again replaces its entry; managers already created are not affected.
void EnregistreGestionnaire(TGestionnaire genre, const TGUID& iid, TFabriqueGestionnaire fabrique,
                            bool avecTraitement) {
    Inscriptions()[Rang(genre)] = {iid, fabrique, avecTraitement};
}

// Lends the pointer without adding a reference. It is null until an Init supplies a service, and
// again after CleanBeforeNil.
IUnknown* TraitementGlobal() { return Traitement().Get(); }

TEdition::TEdition() = default;
TEdition::~TEdition() = default;

// A manager that was not created, or that lacks the registered interface, gives S_OK and a null
// pointer: callers must test the pointer, not only the status. On success QueryInterface has added
// a reference that the caller releases.
HRESULT TEdition::Donne(TGestionnaire genre, void** out) noexcept {
    if (!out) return E_POINTER;
    *out = nullptr;
    const ComPtr<IUnknown>& g = fGestionnaires[Rang(genre)];
    if (!g) return S_OK;
    HRESULT hr = g->QueryInterface(Inscriptions()[Rang(genre)].iid, out);
    return hr == E_NOINTERFACE ? S_OK : hr;
}

// The cast relies on the iid registered for this kind being that of the accessor's interface; the
// same goes for the accessors below.
HRESULT TEdition::Commentaires(ICommentaires** out) noexcept {
    return Donne(TGestionnaire::Commentaires, reinterpret_cast<void**>(out));
}
HRESULT TEdition::Marqueurs(IMarqueurs** out) noexcept {
    return Donne(TGestionnaire::Marqueurs, reinterpret_cast<void**>(out));
}
HRESULT TEdition::Tableur(ITableur** out) noexcept {
    return Donne(TGestionnaire::Tableur, reinterpret_cast<void**>(out));
}
HRESULT TEdition::FeuilleCalcul(IFeuilleCalcul** out) noexcept {
    return Donne(TGestionnaire::FeuilleCalcul, reinterpret_cast<void**>(out));
}
HRESULT TEdition::Fleches(IFleches** out) noexcept {
    return Donne(TGestionnaire::Fleches, reinterpret_cast<void**>(out));
}
HRESULT TEdition::Courbes(ICourbes2D** out) noexcept {
    return Donne(TGestionnaire::Courbes2D, reinterpret_cast<void**>(out));
}
HRESULT TEdition::Affichages(IAffichages** out) noexcept {
    return Donne(TGestionnaire::Affichages, reinterpret_cast<void**>(out));
}
HRESULT TEdition::Unites(IUnites** out) noexcept {
    return Donne(TGestionnaire::Unites, reinterpret_cast<void**>(out));
}
HRESULT TEdition::Capteurs(ICapteurs** out) noexcept {
    return Donne(TGestionnaire::Capteurs, reinterpret_cast<void**>(out));
}
HRESULT TEdition::Constantes(IConstantes** out) noexcept {
    return Donne(TGestionnaire::Constantes, reinterpret_cast<void**>(out));
}

// 0 keeps the current language, and a code not listed here falls back to French.
HRESULT TEdition::ChargeLangue(int32_t langue) noexcept {
    return SafeCall([&] {
        if (langue == 0) return;
        const char* code = "fr";
        if (langue == 1025)
            code = "ar";
        else if (langue == 1033)
            code = "en";
        else if (langue == 1034)
            code = "es";
        i18n::UtiliseLangue(code);
    });
}

HRESULT TEdition::TestException() noexcept {
    return SafeCall([] { throw std::runtime_error("Test"); });
}

// The order matters: the old managers are cleaned while the former callback is still in place, and
// the service is stored before the factories that depend on it run.
HRESULT TEdition::Init(IUnknown* traitement, ICallBackEdition* callBack) noexcept {
    return SafeCall([&] {
        // A second Init replaces the managers; the first ones are cleaned, not leaked.
        LibereGestionnaires();
        FEcoute.store(callBack, std::memory_order_release);
        FCallBackEdition = callBack;
        // With no service given, or an object that does not offer ITraitement, the service stored
        // earlier remains. Attach takes over the reference that QueryInterface added.
        if (traitement) {
            void* t = nullptr;
            if (traitement->QueryInterface(IID_ITraitement, &t) == S_OK)
                Traitement() = ComPtr<IUnknown>::Attach(static_cast<IUnknown*>(t));
        }
        // A factory that asks the document for a manager of a higher slot gets null, since that
        // one does not exist yet. A skipped kind leaves its slot empty.
        for (int32_t i = 0; i < NbGestionnaires; ++i) {
            const TInscription& ins = Inscriptions()[static_cast<size_t>(i)];
            if (!ins.fabrique || (ins.avecTraitement && !Traitement())) continue;
            fGestionnaires[static_cast<size_t>(i)] = ComPtr<IUnknown>::Attach(ins.fabrique(this));
        }
    });
}

void TEdition::LibereGestionnaires() {
    static constexpr TGestionnaire ordre[] = {
        TGestionnaire::Courbes2D, TGestionnaire::Fleches,    TGestionnaire::Marqueurs, TGestionnaire::Unites,
        TGestionnaire::Commentaires, TGestionnaire::Affichages, TGestionnaire::Capteurs, TGestionnaire::Constantes,
        TGestionnaire::Tableur,   TGestionnaire::FeuilleCalcul};
    for (TGestionnaire g : ordre) {
        // The slot is emptied before the cleaning, so a manager that asks for this one meanwhile
        // gets null. The local pointer drops the reference at the end of each turn.
        ComPtr<IUnknown> m = std::move(fGestionnaires[Rang(g)]);
        if (!m) continue;
        // One cleaning call at most: IUnites and ICapteurs are tried only for managers without
        // IDataXML.
        if (auto x = m.As<IDataXML>())
            x->CleanBeforeDestroy();
        else if (auto u = m.As<IUnites>())
            u->CleanBeforeDestroy();
        else if (auto c = m.As<ICapteurs>())
            c->CleanBeforeDestroy();
    }
}

// The managers are told CleanBeforeDestroy here too: their elements hold the root and the managers,
// and without it the whole document would outlive the library.
HRESULT TEdition::CleanBeforeNil() noexcept {
    // Unlike in Init, the callback is cut first, so the cleaning of the managers sends nothing to
    // the program.
    return SafeCall([&] {
        FEcoute.store(nullptr, std::memory_order_release);
        FCallBackEdition = nullptr;
        Traitement() = nullptr;
        LibereGestionnaires();
    });
}

ComPtr<ICallBackEdition> TEdition::Ecoute() const {
    if (!FEcoute.load(std::memory_order_acquire)) return nullptr;
    return FCallBackEdition;
}

bool TEdition::Retenu(int32_t parametre1, int32_t parametre2, const std::string& parametre3, int32_t type) {
    // A default thread id equals that of no running thread, so this test fails whenever no hold is
    // open.
    if (FFilRetenue.load(std::memory_order_relaxed) != std::this_thread::get_id()) return false;
    const bool constantes = type == 39;
    // Type 3 is sent at once, as are curve notices beginning with "EXECUTE"; type 39 waits
    // whatever its text. A text shorter than seven characters cannot match and waits too.
    const bool courbes = (type >= 1 && type <= 6 && type != 3) && parametre3.compare(0, 7, "EXECUTE") != 0;
    if (!constantes && !courbes) return false;
    TAvis avis{type, parametre1, parametre2, parametre3};
    // The set recognises repeats while the vector keeps the order of first arrival: A, B, A leaves
    // A, B.
    if (FAvisVus.insert(avis).second) FAvisRetenus.push_back(std::move(avis));
    return true;
}

void TEdition::RetientAvis() {
    // Only the outermost hold records the thread; nested ones just raise the count.
    if (FRetenues++ == 0) FFilRetenue.store(std::this_thread::get_id(), std::memory_order_relaxed);
}

void TEdition::FinRetenue() {
    // A call without an open hold does nothing. With two holds, the first call goes from 2 to 1
    // and returns, the second reaches 0 and sends.
    if (FRetenues == 0 || --FRetenues > 0) return;
    // Cleared before sending, so that what a receiver sends in reply goes out directly instead of
    // being queued with no hold left to release it.
    FFilRetenue.store(std::thread::id(), std::memory_order_relaxed);
    LacheAvis();
}

HRESULT TEdition::LacheAvis() {
    // Taken out first: a receiver may send more while these go.
    std::vector<TAvis> avis;
    avis.swap(FAvisRetenus);
    // Forgotten together with the queue, so the same notice can be held again later.
    FAvisVus.clear();
    HRESULT premier = S_OK;
    for (const auto& [type, p1, p2, p3] : avis) {
        // Transmet, not Avertir: during an open hold Avertir would put the notice back in the
        // queue. A failure does not stop the ones that follow.
        const HRESULT r = Transmet(p1, p2, p3, type);
        if (Failed(r) && !Failed(premier)) premier = r;
    }
    return premier;
}

HRESULT TEdition::Avertir(int32_t parametre1, int32_t parametre2, const std::string& parametre3,
                          int32_t typeDuMessage) noexcept {
    // Nobody listening: no reference counted.
    if (!FEcoute.load(std::memory_order_acquire)) return S_OK;
    try {
        // S_OK here means queued, not received; a failure of the receiver then shows only in the
        // result of LacheAvis.
        if (Retenu(parametre1, parametre2, parametre3, typeDuMessage)) return S_OK;
    } catch (const std::bad_alloc&) {
        // Not held: told at once.
    }
    return Transmet(parametre1, parametre2, parametre3, typeDuMessage);
}

HRESULT TEdition::Transmet(int32_t parametre1, int32_t parametre2, const std::string& parametre3,
                           int32_t typeDuMessage) noexcept {
    if (!FEcoute.load(std::memory_order_acquire)) return S_OK;
    // The local reference keeps the receiver alive for the whole call, even if it makes the
    // document drop its callback meanwhile.
    ComPtr<ICallBackEdition> cb = FCallBackEdition;
    if (!cb) return S_OK;
    return cb->Avertir(parametre1, parametre2, parametre3, typeDuMessage);
}

// Without a callback the answer variables are left untouched under S_OK, so the caller must give
// them their default values beforehand.
HRESULT TEdition::QuestionReponse(int32_t genre, int32_t typeDialogue, int32_t boutons, const std::string& texte,
                                  int32_t* reponse, WordBool* accepte, std::string* valeur,
                                  int32_t* reserve) noexcept {
    ComPtr<ICallBackEdition> cb = FCallBackEdition;
    if (!cb) return S_OK;
    return cb->OnQuestionReponse(genre, typeDialogue, boutons, texte, reponse, accepte, valeur, reserve);
}

// No exception may leave this C entry point: a failed creation shows as a null pointer. The
// document returned has no managers until Init is called.
extern "C" __attribute__((visibility("default"))) void Fct_Create(IUnknown** out) {
    if (!out) return;
    *out = nullptr;
    try {
        ComPtr<TEdition> e = TExceptionCOM::Create<TEdition>();
        // i takes a reference of its own and Detach hands it to the caller; e then drops its own,
        // leaving exactly that one.
        ComPtr<IEdition> i(e.Get());
        *out = i.Detach();
    } catch (...) {
        *out = nullptr;
    }
}
