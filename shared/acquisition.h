// Root of the acquisition service library (libSurnevo.so, export Fct_Create): binds the acquisition
// settings to the card and to the document's curves, runs the acquisitions and turns the card's
// events into document notifications.
//
// Slots follow the interface in order.
#pragma once

#include "shared/elementbase.h"

#include <cstdint>
#include <string>

struct IEdition;
struct ICarte;
struct ICourbe2D;

// Cadencing types passed by the main window.
enum TTypeCadencement : int32_t {
    TC_SimplePeriodique = 0,
    TC_Temporel = 1,
    TC_TemporelAvance = 2,
    TC_PasAPas = 3,
    TC_XY = 4,
    TC_TemporelLent = 5,
    TC_TRMS = 6,
    TC_Autre = 7,
};

// As IFichierXML: its settings written and read with the document under "BLOC-ACQUISTION".
struct IManagerAcquisition : IFichierXML {
    PIROX_IID("{5E0A925F-2766-48D7-9CEE-7C50B1CFEA98}")
    // Description of the current card, for the status panel ("AUCUNE CENTRALE" without one).
    virtual HRESULT Get_InfoCarte(std::string* out) noexcept = 0;
    virtual HRESULT Get_CartePresente(WordBool* out) noexcept = 0;
    // Timed run of the prepared card; the number of points, 0 when a run is already going.
    virtual HRESULT Start(int32_t* out) noexcept = 0;
    virtual HRESULT Get_AjouteCourbe(WordBool* out) noexcept = 0;
    virtual HRESULT Set_AjouteCourbe(WordBool valeur) noexcept = 0;
    // Sensor search; raises notification 8 when a sensor changed.
    virtual HRESULT ChercheCapteur() noexcept = 0;
    // The card's automatic setting, then a run.
    virtual HRESULT AutoSet() noexcept = 0;
    // The curve emitted by an output, found or made, sized and handed to the card.
    virtual HRESULT PrepareSortie(int32_t index, int32_t nombreDePoint, ICourbe2D** out) noexcept = 0;
    // Step-by-step mode: keyboard ordinates, abscissa name and unit (identifier text), measured
    // abscissa input (-1: typed); then one step at a time (keyboard values one per line, abscissa
    // as text; the index of the new point, -1 when nothing was written), an earlier step rewritten
    // (offset from the end, -1 the last), and the end of the mode.
    virtual HRESULT PreparePasAPas(int32_t nbClavier, const std::string& nomAbscisse, const std::string& uniteAbscisse,
                                   int32_t indexAbscisseInstrumente) noexcept = 0;
    virtual HRESULT SuivantPasAPas(const std::string& valeursClavier, const std::string& abscisse, WordBool trieAuto,
                                   int32_t* out) noexcept = 0;
    virtual HRESULT PrecedantPasAPas(const std::string& valeursClavier, const std::string& abscisse,
                                     WordBool trieAuto, int32_t prec) noexcept = 0;
    virtual HRESULT TerminePasApas() noexcept = 0;
    // XY run paced by a reference input (ranks among the active inputs); stops on Escape.
    virtual HRESULT StartEvenementiel(int32_t abscisse, int32_t reference, double delta) noexcept = 0;
    // Texts of one line per input or keyboard ordinate, each followed by CR.
    virtual HRESULT FournirNomEntree(std::string* out) noexcept = 0;
    // Live value of every input of the list, one line each ("---" for none), each followed by CR.
    virtual HRESULT ValeurEntreePasAPas(WordBool trms, std::string* out) noexcept = 0;
    virtual HRESULT FournirNomClavier(std::string* out) noexcept = 0;
    virtual HRESULT Get_CapteurUtilisateur(int32_t entree, int32_t* out) noexcept = 0;
    virtual HRESULT Set_CapteurUtilisateur(int32_t entree, int32_t index) noexcept = 0;
    // The acquisition panel's settings: active inputs (bit n = input n), cadencing type, keyboard
    // ordinates, XY abscissa and reference ranks, add curves now, step-by-step abscissa name and unit,
    // measured abscissa input, add curves in later runs, active outputs.
    virtual HRESULT ParametreAcquisition(int32_t voieActive, int32_t typeCadencement, int32_t nbClavier,
                                         int32_t indexXYAbscisse, int32_t indexXYReference,
                                         WordBool ajouterLesCourbes, const std::string& nomAbscissePasAPas,
                                         const std::string& uniteAbscissePasAPas,
                                         int32_t indexAbscisseInstrumente, bool ajouteCourbe,
                                         int32_t sortieActive) noexcept = 0;
    // Identifier text of the curve bound to input n; empty past the list.
    virtual HRESULT IDFCourbe(int32_t index, std::string* out) noexcept = 0;
    virtual HRESULT FournirNomEntreeActive(std::string* out) noexcept = 0;
    // Clears the links between acquisition channels and document curves.
    virtual HRESULT Clear() noexcept = 0;
    // Point-by-point run (quality factor, duration in s, trigger input, level and type); the whole run
    // before it returns.
    virtual HRESULT StartMoindrePoint(double qualite, double tempsMax, int32_t voieDeclenchement,
                                      double niveauDeclenchement, int32_t typeDeclenchement) noexcept = 0;
    virtual HRESULT FournirNomClavierPreparation(std::string* out) noexcept = 0;
    virtual HRESULT Get_DetectionCapteurActive(WordBool* out) noexcept = 0;
    virtual HRESULT Set_DetectionCapteurActive(WordBool actif) noexcept = 0;
    // Sensor channels 0 to 3.
    virtual HRESULT Get_ModeKRZ(int32_t canal, WordBool* out) noexcept = 0;
    virtual HRESULT Set_ModeKRZ(int32_t canal, WordBool valeur) noexcept = 0;
    virtual HRESULT Get_k_KRZ(int32_t canal, double* out) noexcept = 0;
    virtual HRESULT Set_k_KRZ(int32_t canal, double valeur) noexcept = 0;
    virtual HRESULT Get_ModeCO2(int32_t canal, WordBool* out) noexcept = 0;
    virtual HRESULT Set_ModeCO2(int32_t canal, WordBool valeur) noexcept = 0;
    virtual HRESULT Get_Decalage_CO2(int32_t canal, double* out) noexcept = 0;
    virtual HRESULT Set_Decalage_CO2(int32_t canal, double valeur) noexcept = 0;
    virtual HRESULT FournirNomCourbeLieeEntree(std::string* out) noexcept = 0;
    virtual HRESULT FournirNomCourbeLieeEntreeActive(WordBool avecIndex, std::string* out) noexcept = 0;
    // Keyboard values (each followed by CR LF) and abscissa of an earlier step (-1: the last).
    virtual HRESULT ValeurPrecedantPasAPas(std::string* clavier, std::string* abscisse, int32_t offset) noexcept = 0;
    // Steps recorded: the fewest points among the step curves (1000000 without any).
    virtual HRESULT NbDataActuPasAPas(int32_t* out) noexcept = 0;
    // Name and unit (identifier text) given to input 0 to 15 when it serves as abscissa.
    virtual HRESULT Get_NomPourXY(int32_t entree, std::string* out) noexcept = 0;
    virtual HRESULT Set_NomPourXY(int32_t entree, const std::string& nom) noexcept = 0;
    virtual HRESULT Get_UnitePourXY(int32_t entree, std::string* out) noexcept = 0;
    virtual HRESULT Set_UnitePourXY(int32_t entree, const std::string& unite) noexcept = 0;
    virtual HRESULT FournirUniteCourbeLieeEntreeActive(std::string* out) noexcept = 0;
    virtual HRESULT FournirUniteEntreeClavier(std::string* out) noexcept = 0;
    // Stimulation curve of an output; with raz, always a new curve.
    virtual HRESULT PrepareSortieNerf(int32_t index, int32_t nombreDePoint, bool raz, ICourbe2D** out) noexcept = 0;
    // Whether changing to this cadencing type would delete curves that hold points.
    virtual HRESULT AvertissementSuppr(int32_t typeCadencement, WordBool* out) noexcept = 0;
    virtual HRESULT Get_TypeCadencementPrec(int32_t* out) noexcept = 0;
    virtual HRESULT Set_TypeCadencementPrec(int32_t valeur) noexcept = 0;
    // Runs the outputs only.
    virtual HRESULT SartOnlySA() noexcept = 0;
    virtual HRESULT FournirIDFCourbeLieeEntree(std::string* out) noexcept = 0;
    virtual HRESULT FournirIDFCourbeLieeEntreeEx(bool avecSup, std::string* out) noexcept = 0;
    // True-RMS run (trigger types 0 none, 1 rising, 2 falling on the RMS value); the whole run before
    // it returns.
    virtual HRESULT StartTRMS(double qualite, double tempsMax, int32_t voieDeclenchement, double niveauDeclenchement,
                              int32_t typeDeclenchement) noexcept = 0;
    virtual HRESULT Get_Wattmetre(WordBool* out) noexcept = 0;
    virtual HRESULT Set_Wattmetre(WordBool valeur) noexcept = 0;
    virtual HRESULT Get_Joulemetre(WordBool* out) noexcept = 0;
    virtual HRESULT Set_Joulemetre(WordBool valeur) noexcept = 0;
    virtual HRESULT Get_PasApas_TRMS(WordBool* out) noexcept = 0;
    virtual HRESULT Set_PasApas_TRMS(WordBool valeur) noexcept = 0;
    virtual HRESULT Get_PasApas_Moyenne(WordBool* out) noexcept = 0;
    virtual HRESULT Set_PasApas_Moyenne(WordBool valeur) noexcept = 0;
    // traitement: the processing root (queried as ITraitement).
    virtual HRESULT Init(IEdition* edition, IUnknown* traitement) noexcept = 0;
    virtual HRESULT ChargeLangue(int32_t codeLangue) noexcept = 0;
    // Detaches the previous card and its sink, attaches the new one (null: none).
    virtual HRESULT ChangementCarte(ICarte* carte) noexcept = 0;
    virtual HRESULT CleanBeforeNil() noexcept = 0;
    // Line of that identifier text among the inputs' curves (case-insensitive), -1 when absent.
    virtual HRESULT RechercheIDFCourbe(const std::string& idf, int32_t* out) noexcept = 0;
    // Names of all inputs; with paires, labelled as differential pairs (lines ended by CR LF).
    virtual HRESULT FournirNomCourbeLieeEntree_Ex(WordBool avecIndex, WordBool paires, std::string* out) noexcept = 0;
    virtual HRESULT Get_ModeFrequence(WordBool* out) noexcept = 0;
    virtual HRESULT Set_ModeFrequence(WordBool valeur) noexcept = 0;
    // Identifier of the curve of output n.
    virtual HRESULT IDF_CourbeSortie(int32_t index, TGUID* out) noexcept = 0;
    // Sound-level curves switched between V and dB after the step-by-step true-RMS option.
    virtual HRESULT RefreshCourbe_PAP_TRMS() noexcept = 0;
};

extern "C" {
typedef void (*TFct_CreateAcquisition)(IUnknown** out);
}
