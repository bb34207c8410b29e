// The card of a driver library: its information record, its collections of inputs, outputs, logic
// ports and timers, its acquisition engine and the one sink of its acquisition events. A driver
// derives from it, fills the model in its Initialize (after calling TCarte::Initialize) and supplies
// Present, Reset and the four converter operations.
#pragma once

#include "drivers/framework/acquisition.h"
#include "drivers/framework/entree.h"
#include "drivers/framework/logique.h"
#include "drivers/framework/sortie.h"
#include "drivers/framework/timer.h"
#include "shared/carte.h"
#include "shared/edition.h"
#include "shared/traitement.h"

#include <memory>

class TCarte : public TExceptionCOM, public ICarte {
public:
    PIROX_COM_OBJECT(ICarte)

    // Builds a card, runs its Initialize, then sets the two capabilities every card reports the same:
    // FrontIndifferent false, SynchroDispo true.
    template <class T, class... Args> static ComPtr<T> Creer(Args&&... args) {
        ComPtr<T> carte = TExceptionCOM::Create<T>(std::forward<Args>(args)...);
        carte->FInfo.FrontIndifferent = WB_FALSE;
        carte->FInfo.SynchroDispo = WB_TRUE;
        return carte;
    }

    TCarte() = default;
    // Releases the sink, then frees the inputs, outputs, logic ports, timers and the engine.
    ~TCarte() override;
    // Clears the sink.
    void Initialize() override;

    HRESULT Infos(TInfos* out) noexcept override;
    HRESULT Entrees(int32_t index, IEntrees** out) noexcept override;
    HRESULT Sorties(int32_t index, ISorties** out) noexcept override;
    HRESULT Logiques(int32_t index, ILogiques** out) noexcept override;
    HRESULT Timers(int32_t index, ITimers** out) noexcept override;
    HRESULT Acquisition(IAcquisition** out) noexcept override;
    HRESULT Get_ValeurReelHorsCapteur(WordBool* out) noexcept override;
    HRESULT Set_ValeurReelHorsCapteur(WordBool valeur) noexcept override;
    HRESULT Set_Events(IAcquisitionEvents* events) noexcept override;
    HRESULT InitG(IEdition* edition, IUnknown* traitement, int32_t reserve) noexcept override;
    HRESULT CleanBeforeNil() noexcept override;

    // Firing of the acquisition events, called by the driver's engine. Without a sink each succeeds
    // at once; a sink's failure comes back as the method's own failure (code and text).
    HRESULT AcquisitionStartEvent() noexcept;
    HRESULT AcquisitionTermineEvent(int32_t n) noexcept;
    HRESULT NouveauPointAcquisEvent(int32_t n) noexcept;
    HRESULT ErreurAcquisitionEvent(int32_t code) noexcept;
    HRESULT MarqueurAcquisitionEvent() noexcept;
    HRESULT NouveauCapteurEvent() noexcept;
    HRESULT BoucleAcquisitionEvent(int32_t n) noexcept;
    HRESULT StopUtilisateurEvent(int32_t n) noexcept;

    bool FValeurReelHorsCapteur = false;
    TInfos FInfo;
    std::unique_ptr<TEntrees> FEntrees;
    std::unique_ptr<TSorties> FSorties;
    std::unique_ptr<TLogiques> FLogiques;
    std::unique_ptr<TTimers> FTimers;
    ComPtr<IEdition> FEdition;
    ComPtr<ITraitement> FTraitement;
    std::unique_ptr<TAcquisition> fAcquisition;
    ComPtr<IAcquisitionEvents> FEvents;

private:
    template <class F> HRESULT Declenche(F&& appel) noexcept {
        return SafeCall([&] {
            // Held for the call: the sink may detach itself from within it.
            ComPtr<IAcquisitionEvents> puits = FEvents;
            if (puits) OleCheck(appel(puits.Get()));
        });
    }
};
