// The document root: creates and holds the managers, keeps the program's callback and forwards
// notifications and questions to it.
#pragma once

#include "document/gestionnaires.h"
#include "shared/edition.h"

#include <array>
#include <atomic>

class TEdition : public TExceptionCOM, public IEdition {
public:
    PIROX_COM_OBJECT(IEdition)

    TEdition();
    ~TEdition() override;

    HRESULT Commentaires(ICommentaires** out) noexcept override;
    HRESULT ChargeLangue(int32_t langue) noexcept override;
    HRESULT Marqueurs(IMarqueurs** out) noexcept override;
    HRESULT Tableur(ITableur** out) noexcept override;
    HRESULT FeuilleCalcul(IFeuilleCalcul** out) noexcept override;
    HRESULT Fleches(IFleches** out) noexcept override;
    HRESULT Courbes(ICourbes2D** out) noexcept override;
    HRESULT Affichages(IAffichages** out) noexcept override;
    HRESULT Unites(IUnites** out) noexcept override;
    HRESULT Capteurs(ICapteurs** out) noexcept override;
    HRESULT Constantes(IConstantes** out) noexcept override;
    HRESULT TestException() noexcept override;
    HRESULT Init(IUnknown* traitement, ICallBackEdition* callBack) noexcept override;
    HRESULT CleanBeforeNil() noexcept override;
    HRESULT Avertir(int32_t parametre1, int32_t parametre2, const std::string& parametre3,
                    int32_t typeDuMessage) noexcept override;
    HRESULT QuestionReponse(int32_t genre, int32_t typeDialogue, int32_t boutons, const std::string& texte,
                            int32_t* reponse, WordBool* accepte, std::string* valeur,
                            int32_t* reserve) noexcept override;

    // The receiver of the notifications, held by the caller: a run of notifications pays for one
    // reference instead of one per message. Null when nobody listens.
    ComPtr<ICallBackEdition> Ecoute() const;
    // Whether r still receives the notifications (no reference taken).
    bool Ecoute(const ICallBackEdition* r) const { return FEcoute.load(std::memory_order_acquire) == r; }

private:
    HRESULT Donne(TGestionnaire genre, void** out) noexcept;
    // Tells each manager CleanBeforeDestroy and releases it, in the release order.
    void LibereGestionnaires();

    std::array<ComPtr<IUnknown>, NbGestionnaires> fGestionnaires;
    ComPtr<ICallBackEdition> FCallBackEdition;
    // The same pointer, read without touching its reference count.
    std::atomic<ICallBackEdition*> FEcoute{nullptr};
};
