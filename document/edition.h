// The document root: creates and holds the managers, keeps the program's callback and forwards
// notifications and questions to it.
#pragma once

#include "document/gestionnaires.h"
#include "shared/edition.h"

#include <array>
#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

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

    // While held (by the calling thread, nested holds counted), the notices of changed constants
    // (39) and curves (1, 2, 4, 5, 6; not those beginning with "EXECUTE") sent on that thread wait,
    // each one once, until LacheAvis sends them in the order they first came. The last FinRetenue
    // sends what is still waiting.
    void RetientAvis();
    void FinRetenue();
    // Sends the waiting notices; the first failure is returned once all were sent.
    HRESULT LacheAvis();
    bool AvisEnAttente() const { return !FAvisRetenus.empty(); }

private:
    using TAvis = std::tuple<int32_t, int32_t, int32_t, std::string>; // code, p1, p2, p3
    HRESULT Transmet(int32_t parametre1, int32_t parametre2, const std::string& parametre3,
                     int32_t typeDuMessage) noexcept;
    bool Retenu(int32_t parametre1, int32_t parametre2, const std::string& parametre3, int32_t type);
    HRESULT Donne(TGestionnaire genre, void** out) noexcept;
    // Tells each manager CleanBeforeDestroy and releases it, in the release order.
    void LibereGestionnaires();

    std::array<ComPtr<IUnknown>, NbGestionnaires> fGestionnaires;
    ComPtr<ICallBackEdition> FCallBackEdition;
    // The same pointer, read without touching its reference count.
    std::atomic<ICallBackEdition*> FEcoute{nullptr};
    // The thread holding the notices back (none: nothing is held) and how many holds it opened.
    std::atomic<std::thread::id> FFilRetenue{};
    int FRetenues = 0;
    std::vector<TAvis> FAvisRetenus;
    std::set<TAvis> FAvisVus;
};
