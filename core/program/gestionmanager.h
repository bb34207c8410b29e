// The service hub: loads the document, processing and (with a card) acquisition libraries, creates
// the document callback, wires the three roots, gives short access to the document's managers,
// writes and reads the document's library-owned blocks, and dismantles everything in order.
#pragma once

#include "core/program/callbackedition.h"
#include "shared/acquisition.h"
#include "shared/edition.h"
#include "shared/traitement.h"

#include <functional>
#include <string>

struct ICourbes2D;
struct IAffichages;
struct ICapteurs;
struct IUnites;
struct IUnite;
struct IConstantes;
struct ITableur;
struct IFeuilleCalcul;
struct IMarqueurs;
struct IFleches;
struct ICommentaires;

class TGestionManager {
public:
    // Loads and wires; a failure propagates (the program cannot run without its hub).
    TGestionManager();
    ~TGestionManager();
    TGestionManager(const TGestionManager&) = delete;
    TGestionManager& operator=(const TGestionManager&) = delete;

    // Windows language identifier (1036, 1033, 1034, 1025) passed to every library.
    void ChargeLangue(int32_t CodeLangue);
    // Sensor and unit lists, number formatting.
    // RepertoireCapteurUtilisateur: where the user's sensor lists are written (empty: beside the
    // factory list).
    void Init(const std::string& RepertoireCapteur, const std::string& RepertoireUnite,
              const std::string& RepertoireCapteurUtilisateur = std::string());
    // The configuration's number format given to the processing library's rounding object.
    void AppliqueNotation();
    // Writes the blocks into a new file; stops at the first failing block and propagates it.
    void Ecrire(const std::string& aNomFichier);
    // Reads the blocks from the whole document text; the result names, one per line ended by CR,
    // the blocks that failed (empty when all read well).
    std::string Lire(const std::string& Data);
    void Clear();

    ComPtr<IUnite> IDFToUnite(const TGUID& idf);
    ComPtr<IUnite> IDFToUnite(const std::string& idf);

    // Managers, asked of the document root at every read (a failure raises).
    ComPtr<ICourbes2D> FManagerCourbe2D() const;
    ComPtr<IAffichages> FManagerAffichage() const;
    ComPtr<ICapteurs> FManagerCapteur() const;
    ComPtr<IUnites> FManagerUnite() const;
    ComPtr<IUnknown> FManagerConstante() const; // IConstantes
    ComPtr<ITableur> FManagerFormule() const;
    ComPtr<IFeuilleCalcul> FManagerFormuleFeuilleCalcul() const;
    ComPtr<IMarqueurs> FManagerMarqueurAcquisition() const;
    ComPtr<IFleches> FManagerFleche() const;
    ComPtr<ICommentaires> FManagerCommentaire() const;
    IEdition* Edition() const { return FEdition.Get(); }

    // Library paths used (after the local layer's overrides).
    const std::string& CheminEdition() const { return fCheminEdition; }
    const std::string& CheminTraitement() const { return fCheminTraitement; }
    const std::string& CheminAcquisition() const { return fCheminAcquisition; }

    TCallBackEdition* fManagerMessage = nullptr; // the document library holds the counted reference
    ComPtr<IEdition> FEdition;
    ComPtr<ITraitement> FTraitement;
    ComPtr<IManagerAcquisition> FManagerAcquisition; // only with a card in the edition

private:
    bool fDefineCarte = false;
    std::string fCheminEdition, fCheminTraitement, fCheminAcquisition;
    // Keeps the callback alive until the document library holds it.
    ComPtr<TCallBackEdition> fCallBack;
};

// The main window's hub (nullptr before its creation and after its destruction).
TGestionManager* GetGestionManager();

// Progress text of the start ("Création des managers COM" followed by dots), shown by the splash.
void SetInfoDemarrage(std::function<void(const std::string&)> afficheur);
// The callback's host given to every callback the hub creates.
void SetHoteCallBack(THoteCallBack* hote);
// The host given last (nullptr before the main window installs one).
THoteCallBack* GetHoteCallBack();
