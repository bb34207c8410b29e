/*
 * Gives out the parts of a card through its COM interface and passes the engine's events to the
 * one registered sink. A driver fills the collections; a collection that does not exist yields a
 * null pointer with success, not an error. InitG stores the editing and processing objects, from
 * which the inputs later obtain their formula evaluators, and CleanBeforeNil lets go of them all
 * before those libraries go away.
 */
#include "drivers/framework/carte.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"

// The order is explicit because the members' own destruction would free the engine before the
// inputs. FTraitement is released only after this body, so the evaluators held by the inputs go
// before it.
TCarte::~TCarte() {
    FEvents = nullptr;
    FEntrees.reset();
    FSorties.reset();
    FLogiques.reset();
    FTimers.reset();
    fAcquisition.reset();
}

void TCarte::Initialize() { FEvents = nullptr; }

HRESULT TCarte::Infos(TInfos* out) noexcept { return SafeCall([&] { *out = FInfo; }); }

// The caller gets a pointer to an input that still belongs to the card, so it must not outlive the
// card.
HRESULT TCarte::Entrees(int32_t index, IEntrees** out) noexcept {
    return SafeCall([&] { *out = FEntrees ? static_cast<IEntrees*>(FEntrees->Item(index)) : nullptr; });
}

HRESULT TCarte::Sorties(int32_t index, ISorties** out) noexcept {
    return SafeCall([&] { *out = FSorties ? static_cast<ISorties*>(FSorties->Item(index)) : nullptr; });
}

HRESULT TCarte::Logiques(int32_t index, ILogiques** out) noexcept {
    return SafeCall([&] { *out = FLogiques ? static_cast<ILogiques*>(FLogiques->Item(index)) : nullptr; });
}

HRESULT TCarte::Timers(int32_t index, ITimers** out) noexcept {
    return SafeCall([&] { *out = FTimers ? static_cast<ITimers*>(FTimers->Item(index)) : nullptr; });
}

HRESULT TCarte::Acquisition(IAcquisition** out) noexcept {
    return SafeCall([&] { *out = fAcquisition.get(); });
}

HRESULT TCarte::Get_ValeurReelHorsCapteur(WordBool* out) noexcept {
    return SafeCall([&] { *out = ToWordBool(FValeurReelHorsCapteur); });
}

HRESULT TCarte::Set_ValeurReelHorsCapteur(WordBool valeur) noexcept {
    return SafeCall([&] { FValeurReelHorsCapteur = valeur != 0; });
}

HRESULT TCarte::Set_Events(IAcquisitionEvents* events) noexcept { return SafeCall([&] { FEvents = events; }); }

// The interface is looked up before either member is assigned: when it is not supported, the
// former edition and processing objects stay in place. A null traitement is accepted and leaves
// the inputs without evaluators.
HRESULT TCarte::InitG(IEdition* edition, IUnknown* traitement, int32_t) noexcept {
    return SafeCall([&] {
        ComPtr<ITraitement> t;
        if (traitement) {
            t = ComPtr<IUnknown>(traitement).As<ITraitement>();
            if (!t) LeveErreurNiveau1(i18n::_("Interface non supportée"));
        }
        FEdition = edition;
        FTraitement = t;
    });
}

HRESULT TCarte::CleanBeforeNil() noexcept {
    return SafeCall([&] {
        // The evaluators come from the processing library: none may outlive its root here.
        if (FEntrees) {
            for (int32_t i = 0; i < TObjects::NB_EMPLACEMENTS; ++i) {
                if (TEntree* e = FEntrees->Item(i)) {
                    e->FCalculateur = nullptr;
                    e->FCalculateurInverse = nullptr;
                    // Cleared together with the pointer: left true, it would make
                    // TEntree::Calculateur return null for good instead of asking the next
                    // processing library.
                    e->FCalculateurOK = false;
                    e->FCalculateurInverseOK = false;
                }
            }
        }
        FEdition = nullptr;
        FTraitement = nullptr;
    });
}

// Like the other events, goes through Declenche, which tests the sink and holds it during the
// call, so the lambda can use e directly.
HRESULT TCarte::AcquisitionStartEvent() noexcept {
    return Declenche([](IAcquisitionEvents* e) { return e->OnAcquisitionStart(); });
}

HRESULT TCarte::AcquisitionTermineEvent(int32_t n) noexcept {
    return Declenche([n](IAcquisitionEvents* e) { return e->OnAcquisitionTermine(n); });
}

HRESULT TCarte::NouveauPointAcquisEvent(int32_t n) noexcept {
    return Declenche([n](IAcquisitionEvents* e) { return e->OnNouveauPointAcquis(n); });
}

// The code is only handed on to the sink; the result returned tells whether the sink succeeded,
// not what the acquisition error was.
HRESULT TCarte::ErreurAcquisitionEvent(int32_t code) noexcept {
    return Declenche([code](IAcquisitionEvents* e) { return e->OnErreurAcquisition(code); });
}

HRESULT TCarte::MarqueurAcquisitionEvent() noexcept {
    return Declenche([](IAcquisitionEvents* e) { return e->OnMarqueurAcquisition(); });
}

HRESULT TCarte::NouveauCapteurEvent() noexcept {
    return Declenche([](IAcquisitionEvents* e) { return e->OnNouveauCapteur(); });
}

HRESULT TCarte::BoucleAcquisitionEvent(int32_t n) noexcept {
    return Declenche([n](IAcquisitionEvents* e) { return e->OnBoucleAcquisition(n); });
}

HRESULT TCarte::StopUtilisateurEvent(int32_t n) noexcept {
    return Declenche([n](IAcquisitionEvents* e) { return e->OnStopUtilisateur(n); });
}
