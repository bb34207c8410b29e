// Root object of the acquisition library: the bindings between the card's channels and the
// document's curves, the runs, the sensors of the inputs and the names of the acquired curves.
#pragma once

#include "acquisition/capteurdocument.h"
#include "core/base/xml/interface_objectsauvegarde.h"
#include "shared/acquisition.h"
#include "shared/carte.h"
#include "shared/courbes.h"
#include "shared/edition.h"
#include "shared/filtres.h"

#include <array>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class TCallBackAcquisition;

class TSurnevo : public TInterface_ObjectSauvegarde, public IManagerAcquisition {
    PIROX_CLASSE_PERSISTANTE
public:
    PIROX_COM_OBJECT(IManagerAcquisition, IFichierXML, IDataXML)

    static constexpr int32_t NB_VOIES = 16;
    static constexpr int32_t NB_CANAUX_CAPTEUR = 4;
    static constexpr int32_t NB_POINTS_EVENEMENTIEL = 100000;

    TSurnevo();
    ~TSurnevo() override;

    // IDataXML, IFichierXML
    HRESULT Get_DataXML(const std::string& tag, std::string* out) noexcept override;
    HRESULT Set_DataXML(const std::string& tag, const std::string& texte) noexcept override;
    HRESULT CleanBeforeDestroy() noexcept override;
    HRESULT Read(const std::string& nomFichier, const std::string& tag) noexcept override;
    HRESULT Write(const std::string& nomFichier, const std::string& tag, WordBool ecraser) noexcept override;

    // IManagerAcquisition
    HRESULT Get_InfoCarte(std::string* out) noexcept override;
    HRESULT Get_CartePresente(WordBool* out) noexcept override;
    HRESULT Start(int32_t* out) noexcept override;
    HRESULT Get_AjouteCourbe(WordBool* out) noexcept override;
    HRESULT Set_AjouteCourbe(WordBool valeur) noexcept override;
    HRESULT ChercheCapteur() noexcept override;
    HRESULT AutoSet() noexcept override;
    HRESULT PrepareSortie(int32_t index, int32_t nombreDePoint, ICourbe2D** out) noexcept override;
    HRESULT StartEvenementiel(int32_t abscisse, int32_t reference, double delta) noexcept override;
    HRESULT FournirNomEntree(std::string* out) noexcept override;
    HRESULT FournirNomClavier(std::string* out) noexcept override;
    HRESULT Get_CapteurUtilisateur(int32_t entree, int32_t* out) noexcept override;
    HRESULT Set_CapteurUtilisateur(int32_t entree, int32_t index) noexcept override;
    HRESULT ParametreAcquisition(int32_t voieActive, int32_t typeCadencement, int32_t nbClavier,
                                 int32_t indexXYAbscisse, int32_t indexXYReference, WordBool ajouterLesCourbes,
                                 const std::string& nomAbscissePasAPas, const std::string& uniteAbscissePasAPas,
                                 int32_t indexAbscisseInstrumente, bool ajouteCourbe,
                                 int32_t sortieActive) noexcept override;
    HRESULT IDFCourbe(int32_t index, std::string* out) noexcept override;
    HRESULT FournirNomEntreeActive(std::string* out) noexcept override;
    HRESULT Clear() noexcept override;
    HRESULT PreparePasAPas(int32_t nbClavier, const std::string& nomAbscisse, const std::string& uniteAbscisse,
                           int32_t indexAbscisseInstrumente) noexcept override;
    HRESULT SuivantPasAPas(const std::string& valeursClavier, const std::string& abscisse, WordBool trieAuto,
                           int32_t* out) noexcept override;
    HRESULT PrecedantPasAPas(const std::string& valeursClavier, const std::string& abscisse, WordBool trieAuto,
                             int32_t prec) noexcept override;
    HRESULT TerminePasApas() noexcept override;
    HRESULT ValeurEntreePasAPas(WordBool trms, std::string* out) noexcept override;
    HRESULT ValeurPrecedantPasAPas(std::string* clavier, std::string* abscisse, int32_t offset) noexcept override;
    HRESULT NbDataActuPasAPas(int32_t* out) noexcept override;
    HRESULT StartMoindrePoint(double qualite, double tempsMax, int32_t voieDeclenchement, double niveauDeclenchement,
                              int32_t typeDeclenchement) noexcept override;
    HRESULT FournirNomClavierPreparation(std::string* out) noexcept override;
    HRESULT Get_DetectionCapteurActive(WordBool* out) noexcept override;
    HRESULT Set_DetectionCapteurActive(WordBool actif) noexcept override;
    HRESULT Get_ModeKRZ(int32_t canal, WordBool* out) noexcept override;
    HRESULT Set_ModeKRZ(int32_t canal, WordBool valeur) noexcept override;
    HRESULT Get_k_KRZ(int32_t canal, double* out) noexcept override;
    HRESULT Set_k_KRZ(int32_t canal, double valeur) noexcept override;
    HRESULT Get_ModeCO2(int32_t canal, WordBool* out) noexcept override;
    HRESULT Set_ModeCO2(int32_t canal, WordBool valeur) noexcept override;
    HRESULT Get_Decalage_CO2(int32_t canal, double* out) noexcept override;
    HRESULT Set_Decalage_CO2(int32_t canal, double valeur) noexcept override;
    HRESULT FournirNomCourbeLieeEntree(std::string* out) noexcept override;
    HRESULT FournirNomCourbeLieeEntreeActive(WordBool avecIndex, std::string* out) noexcept override;
    HRESULT Get_NomPourXY(int32_t entree, std::string* out) noexcept override;
    HRESULT Set_NomPourXY(int32_t entree, const std::string& nom) noexcept override;
    HRESULT Get_UnitePourXY(int32_t entree, std::string* out) noexcept override;
    HRESULT Set_UnitePourXY(int32_t entree, const std::string& unite) noexcept override;
    HRESULT FournirUniteCourbeLieeEntreeActive(std::string* out) noexcept override;
    HRESULT FournirUniteEntreeClavier(std::string* out) noexcept override;
    HRESULT PrepareSortieNerf(int32_t index, int32_t nombreDePoint, bool raz, ICourbe2D** out) noexcept override;
    HRESULT AvertissementSuppr(int32_t typeCadencement, WordBool* out) noexcept override;
    HRESULT Get_TypeCadencementPrec(int32_t* out) noexcept override;
    HRESULT Set_TypeCadencementPrec(int32_t valeur) noexcept override;
    HRESULT SartOnlySA() noexcept override;
    HRESULT FournirIDFCourbeLieeEntree(std::string* out) noexcept override;
    HRESULT FournirIDFCourbeLieeEntreeEx(bool avecSup, std::string* out) noexcept override;
    HRESULT StartTRMS(double qualite, double tempsMax, int32_t voieDeclenchement, double niveauDeclenchement,
                      int32_t typeDeclenchement) noexcept override;
    HRESULT Get_Wattmetre(WordBool* out) noexcept override;
    HRESULT Set_Wattmetre(WordBool valeur) noexcept override;
    HRESULT Get_Joulemetre(WordBool* out) noexcept override;
    HRESULT Set_Joulemetre(WordBool valeur) noexcept override;
    HRESULT Get_PasApas_TRMS(WordBool* out) noexcept override;
    HRESULT Set_PasApas_TRMS(WordBool valeur) noexcept override;
    HRESULT Get_PasApas_Moyenne(WordBool* out) noexcept override;
    HRESULT Set_PasApas_Moyenne(WordBool valeur) noexcept override;
    HRESULT Init(IEdition* edition, IUnknown* traitement) noexcept override;
    HRESULT ChargeLangue(int32_t codeLangue) noexcept override;
    HRESULT ChangementCarte(ICarte* carte) noexcept override;
    HRESULT CleanBeforeNil() noexcept override;
    HRESULT RechercheIDFCourbe(const std::string& idf, int32_t* out) noexcept override;
    HRESULT FournirNomCourbeLieeEntree_Ex(WordBool avecIndex, WordBool paires, std::string* out) noexcept override;
    HRESULT Get_ModeFrequence(WordBool* out) noexcept override;
    HRESULT Set_ModeFrequence(WordBool valeur) noexcept override;
    HRESULT IDF_CourbeSortie(int32_t index, TGUID* out) noexcept override;
    HRESULT RefreshCourbe_PAP_TRMS() noexcept override;

    // Events of the card, forwarded by the sink.
    void EvenementStart();
    void EvenementTermine(int32_t nbPoints);
    void EvenementNouveauPoint(int32_t numero);
    void EvenementErreur(int32_t code);
    void EvenementMarqueur();
    void EvenementBoucle(int32_t numeroBoucle);

    // F12 during a long run: a marker at that abscissa.
    void SMP_VerifieMarqueur(double aValeurAbscisse);

    // Saved-object hooks.
    void BeforeSet() override;

    // Published properties.
    std::string GetListeIDFEntree() const;
    void SetListeIDFEntree(const std::string& texte);
    std::string GetListeIDFSortie() const;
    void SetListeIDFSortie(const std::string& texte);
    std::string GetListeIDFClavier() const;
    void SetListeIDFClavier(const std::string& texte);
    std::string GetListeIDFSup() const;
    void SetListeIDFSup(const std::string& texte);
    std::string GetListeNomPourXY() const;
    void SetListeNomPourXY(const std::string& texte);
    std::string GetListeUnitePourXY() const;
    void SetListeUnitePourXY(const std::string& texte);
    std::string GetListeIDFCapteur() const;
    void SetListeIDFCapteur(const std::string&) {}
    std::string GetNomCarte() const;
    void SetNomCarte(const std::string&) {}
    bool GetPAP_TRMS() const { return fPasAPas_TRMS; }
    void SetPAP_TRMS(bool v) { fPasAPas_TRMS = v; }
    bool GetPAP_Moyenne() const { return fPasAPas_Moyenne; }
    void SetPAP_Moyenne(bool v) { fPasAPas_Moyenne = v; }
    std::string GetListeGUIDCapteur() const;
    void SetListeGUIDCapteur(const std::string& texte);

private:
    friend class TCourseLongue;
    friend class TAcquisitionMoindrePoint;
    friend class TAcquisitionTRMS;

    // No display of the document shows the curve.
    bool SansAffichage(ICourbe2D* c) const;
    // The document's displays, null without a document.
    ComPtr<IAffichages> Affichages() const;
    // The run curves some graph showed once the last run was prepared.
    std::set<std::string> FCourbesMontrees;
    struct TinfoPourAffichage {
        TGUID idfCourbe;
        std::string idfCourbePrec;
        std::string idfCapteur;
    };
    struct TAbscisse {
        std::string Nom, Unite;
        double Min, Max;
    };

    // Card
    ComPtr<IAcquisition> Acq() const;
    TInfos InfosCarte() const;
    int32_t NombreEntree() const;
    int32_t NombreSortie() const;
    ComPtr<IEntrees> Entree(int32_t n) const;
    bool EstQ7() const;
    bool EstRX4() const;
    int32_t IdMateriel(int32_t n) const;
    bool ModeDifferentiel(int32_t entree) const;
    std::vector<int32_t> OrdreVoie() const;
    int32_t VoiesEntreeDeLaListe() const;
    int32_t RangVersEntree(int32_t masque, int32_t rang) const;
    int32_t NumeroVoieToIndex(int32_t numeroVoie) const;
    void AppliqueModesCapteurs();
    void DetacheTableauxEntrees();
    // Start of a point-by-point or true-RMS run: refused without an active input or with a duration
    // that would never end; the curves bound, then `execute` runs with sensor searches held off.
    // The abscissas of the other inputs' curves while an XY abscissa with a name is chosen.
    void PourLesAbscissesXY(const std::function<void(ICourbe1D&)>& action);
    void LanceCourseLongue(double tempsMax, int32_t typeCadencement,
                           const std::function<void(IAcquisition&)>& execute);

    // Document
    ComPtr<ICourbes2D> Courbes() const;
    ComPtr<ICourbe2D> CourbeParTexte(const std::string& idf) const;
    void Avertir(int32_t p1, int32_t p2, const std::string& p3, int32_t type);
    void Avertir48(int32_t genre, int32_t flags, const std::string& idfNouvelle, const std::string& texte,
                   const std::string& idfPrec);

    // Sensors
    int32_t CanalCapteur(int32_t n) const;
    bool EstSecondeEntree(int32_t n) const;
    std::optional<TCapteurDocument> CapteurDeLEntree(int32_t n, bool avecVoltmetre) const;
    bool CapteurUsrSurCptVoltmetre(int32_t n) const;
    int32_t CapteurUtilisateur(int32_t n) const;
    void EtablirLiaisonEntreeCapteur();
    void RechercheCapteurs();

    // Binding
    void ParametreAcquistion_Ex(int32_t aVoieActive, int32_t aTypeCadencement, int32_t aNbClavier,
                                int32_t aIndexXYAbscisse, int32_t aIndexXYReference, bool aAjouterLesCourbes,
                                const std::string& aNomAbscissePasAPas, const std::string& aUniteAbscissePasAPas,
                                bool aVideLesCourbe, bool aPreparationDefinitive, int32_t aIndexAbscisseIntrumente,
                                bool aOnlySA);
    TAbscisse CalculeAbscisse(int32_t mode, const std::string& nomTape, const std::string& uniteTape) const;
    std::string NomNouvelleCourbe(int32_t n, const std::vector<std::string>& noms, bool co2Change) const;
    std::string UniteNouvelleCourbe(int32_t n) const;
    void ProprietesCourbe(ICourbe2D* c, int32_t n, int32_t mode, const std::optional<TCapteurDocument>& capteur,
                          const std::optional<TCapteurDocument>& capteurAbscisse);
    void CourbesSupplementaires(bool ajouter, bool definitive, bool onlySA, int32_t mode);
    void CourbesClavier(int32_t mode, int32_t nbClavier, const std::string& nomAbscisse,
                        const std::string& uniteAbscisse, bool ajouter, bool definitive);
    static bool ChangementClasse(int32_t avant, int32_t apres);

    // Names
    std::string FournirNomEntree_Ex(bool aUniquementActive, bool aAvecIndex) const;
    static std::string AjusteNomDifferentiel(const std::string& nom, bool differentiel);

    // Step by step
    // The values of one step, in list order, and the number of analog places.
    int32_t ValeursPasAPas(bool trms, TTab8Double& valeurs);
    // A step-by-step reading of place p through its smoothing filter (not in true RMS).
    double FiltrePasAPas(int32_t place, double valeur);
    int32_t AcquerirPasAPasPrec(bool trms, const std::string& valeursClavier, const std::string& abscisse,
                                bool trieAuto, int32_t prec);

    // What a run changes in the document before its first point: the curves its binding may reuse
    // (values, names, units, ranges, sensors), the curves there were and the service's lists. A run
    // that does not start (refused by the driver or the box) puts all of it back.
    struct TEtatVariable {
        std::vector<double> Valeurs;
        std::string Nom, Unite;
        double MinPlage = 0, MaxPlage = 0, LSB = 0;
        // The same, NaN values included.
        bool Egale(const TEtatVariable& autre) const;
    };
    struct TEtatCourbe {
        ComPtr<ICourbe2D> Courbe;
        TEtatVariable X, Y;
        std::string Capteur, CapteurX;
    };
    struct TEtatAvantCourse {
        std::vector<TEtatCourbe> Courbes;
        std::vector<ComPtr<ICourbe2D>> Presentes;
        std::vector<std::string> Entree, Sup, Clavier;
        int32_t TypeCadencementPrec = 0;
        // The displays of the document (their identifiers) and the run curves shown at the last run.
        std::set<std::string> Affichages;
        std::set<std::string> CourbesMontrees;
    };
    static TEtatVariable LitVariable(ICourbe1D* v);
    static void EcritVariable(ICourbe1D* v, const TEtatVariable& e);
    TEtatAvantCourse MemoriseAvantCourse() const;
    void RetablitAvantCourse(const TEtatAvantCourse& etat);
    // Runs an acquisition: when it fails (the user's stop aside) keeping fewer than two points, it
    // counts as not started: the document is put back as it was and the message says that nothing
    // was recorded.
    void GardeDocument(const std::function<void()>& course);
    // What the run under way would put back; let go once the run has stored kPointsGarde points of
    // a stream checked as it comes (its check has settled by then), so that a long run does not hold a
    // copy of the curves it rewrites. A stream of one word a point is checked at its end only.
    static constexpr int32_t kPointsGarde = 32;
    std::unique_ptr<TEtatAvantCourse> fEtatGarde;
    void NotePointsStockes(int32_t n, bool verifiesEnCours = true) {
        fPointsStockes = std::max(fPointsStockes, n);
        if (n >= kPointsGarde && verifiesEnCours) fEtatGarde.reset();
    }
    // The points a failed run keeps, as its end told (-1: not told).
    void NotePointsConserves(int32_t n) { fPointsConserves = n; }
    // The step-by-step run under way: the document as before it, the steps it recorded, and whether
    // the box failed a step's measurement. Such a run ending with fewer than two steps counts as not
    // started.
    std::unique_ptr<TEtatAvantCourse> fEtatPasAPas;
    int32_t fPasEnregistres = 0;
    bool fPasAPasEnFaute = false;
    // Runs
    int32_t Start_Ex(bool calibreAutoEnX, bool aOnlySA);
    void CalibrationAbscisse();
    std::string IDFCourbeDeLaVoie(int32_t voie) const;
    ComPtr<ICourbe2D> CourbeDeLaVoie(int32_t voie) const;
    void Verrouille();
    void Deverrouille();
    ComPtr<ICourbe2D> PrepareSortie_Ex(int32_t index, int32_t nombreDePoint, bool etudeNerf);

    std::array<ComPtr<IFiltreTempsReel>, 8> Tab_FiltrePasAPas;
    std::array<ComPtr<ICourbe2D>, 8> Tab_CourbeClavier;
    std::array<ComPtr<ICourbe2D>, 8> Tab_CourbeSup;
    std::array<ComPtr<ICourbe2D>, NB_VOIES> Tab_C;
    std::array<double*, NB_VOIES> Tab_PtrCX{};
    std::array<double*, NB_VOIES> Tab_PtrCY{};
    std::vector<PSafeArray> fTableauxVerrouilles;
    // Points stored by the run under way, as far as it told, and the points its end kept.
    int32_t fPointsStockes = 0;
    int32_t fPointsConserves = -1;
    // Channel list of the run and the curve identifier of each place, read once at its start.
    std::vector<int32_t> fVoiesRun;
    std::vector<std::string> fIDFRun;
    int32_t MemVoieActive = 0;
    bool FPremiereDtectionApresLectureFicher = false;
    std::array<int32_t, NB_VOIES> FTableauIdfCapteur{};
    std::array<int32_t, NB_VOIES> FTableauIdfCapteurUser{};
    std::array<TGUID, NB_VOIES> FTableauGuidCapteurUser{};
    std::unique_ptr<TCallBackAcquisition> FCallBackAcquisition;
    ComPtr<ICarte> FCarte;
    ComPtr<IEdition> FEdition;
    ComPtr<IUnknown> FTraitement;
    std::vector<std::string> FlisteIDFEntree, FlisteIDFSup, FlisteIDFClavier, FlisteIDFSortie;
    bool FAjouteCourbe = false;
    bool FNouveauCapteur = false;
    bool FEmpecheDetectionCapteur = false;
    bool FEnAcquisition = false;
    int32_t FNbClavier = 0;
    int32_t FIdfTimer = 0;
    int32_t FNumeroEntreeAbscisse = -1;
    int32_t FNumeroEntreeEvenementiel = -1;
    double FDeltaEvenementiel = 0;
    bool ModifCapteurUser = false;
    bool FCarteOK = false;
    uint64_t FTempsDebutAcquisition = 0;
    bool FCalibreAutoEnX = false;
    int32_t fNombreAncienCapteur = 0;
    bool FDetectionCapteurActive = false;
    std::array<bool, NB_CANAUX_CAPTEUR> FModeKRZ{};
    std::array<double, NB_CANAUX_CAPTEUR> FDecalage_CO2{};
    std::array<bool, NB_CANAUX_CAPTEUR> FModeCO2{};
    std::array<std::string, NB_VOIES> FNomPourXY;
    std::array<std::string, NB_VOIES> FUnitePourXY;
    int32_t FIndex_I = 3;
    int32_t FIndex_U = 2;
    int32_t FNumeroVoie_AbscisseInstrumente = -1;
    bool FActiveEvent = true;
    int32_t FIndexPourXY = -1;
    int32_t TypeCadencementPrec = TC_TemporelAvance;
    bool Wattmetre = false, Joulemetre = false;
    bool fPasAPas_TRMS = false, fPasAPas_Moyenne = false;
    bool fModeFrequence = false;
};
