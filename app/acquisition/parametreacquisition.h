// Every acquisition setting of the main window as one record: read from the acquisition panel and
// the output panels before a run, shown back after a document is read, saved with the document
// under "BLOC-REGLAGE ACQUISITON".
#pragma once

#include "app/acquisition/typesacquisition.h"
#include "core/base/xml/classsauvegarde.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class TFrameAcquisition;
struct IManagerAcquisition;
class TFrameEmission;

// What the record reads of the acquisition library's own block "BLOC-ACQUISTION".
class TClass_ManagerAcquisition : public TClassSauvegarde {
    PIROX_CLASSE_PERSISTANTE
public:
    TClass_ManagerAcquisition() : TClassSauvegarde(CreateSpeed) {}
    // One integer a line, up to 16; a line that is not a number gives 0.
    void SetListeIDFCapteur(std::string texte);
    std::string ListeIDFCapteurTexte() const { return fTexteListe; }
    int32_t IDFCapteur(int32_t entree) const;
    std::string NomCarte;

private:
    std::string fTexteListe;
    std::array<int32_t, 16> fListe{};
};

class TParametreAcquisition : public TClassSauvegarde {
    PIROX_CLASSE_PERSISTANTE
public:
    static constexpr const char* Tag = "BLOC-REGLAGE ACQUISITON";
    static constexpr const char* TagManager = "BLOC-ACQUISTION";

    TParametreAcquisition(TFrameAcquisition* aFrameAcquisition = nullptr, TFrameEmission* aFrameEmission = nullptr);
    ~TParametreAcquisition() override;

    void AffecteFrameEmmision(TFrameEmission* aFrameEmission) { FrameEmission = aFrameEmission; }
    void Init();
    void IHMToParametreAcquisition(bool AvecErreur, bool aForceTRMS);
    void ParametreAcquisitionToIHM();
    void BeforeGet() override;
    void AfterSet() override;
    void SetDataXML(const std::string& aTag, std::string_view Value) override;

    double TeEnMicroSeconde();
    int32_t Nbpoint() const { return NbPointsCadencementTemporelle; }
    static double QualiteAutoset();
    int32_t NombreDeVoieActive() const;
    int32_t NombreDeSortieActive() const;
    bool VoieActive(int32_t n) const { return n >= 0 && n < 8 && (VoiesActivesByte >> n) & 1; }
    void SetVoieActive(int32_t n, bool Etat);

    bool SortieActiveN(int32_t i) const { return i == 0 ? SortieActive : SortieActive2; }
    bool SortiePermanentN(int32_t i) const { return i == 0 ? SortiePermanent : SortiePermanent2; }
    int32_t SortieRapportCycliqueN(int32_t i) const { return i == 0 ? SortieRapportCyclique : SortieRapportCyclique2; }
    int32_t SortieNbPeriodesN(int32_t i) const { return i == 0 ? SortieNbPeriodes : SortieNbPeriodes2; }
    double SortieFrequenceN(int32_t i) const { return i == 0 ? SortieFrequence : SortieFrequence2; }
    TTypeSortie SortieTypeN(int32_t i) const { return i == 0 ? SortieType : SortieType2; }
    void SetSortieTypeN(int32_t i, TTypeSortie t) { (i == 0 ? SortieType : SortieType2) = t; }
    double SortieAmplitudeMaxN(int32_t i) const { return i == 0 ? SortieAmplitudeMax : SortieAmplitudeMax2; }
    void SetSortieAmplitudeMaxN(int32_t i, double v) { (i == 0 ? SortieAmplitudeMax : SortieAmplitudeMax2) = v; }
    double SortieAmplitudeMinN(int32_t i) const { return i == 0 ? SortieAmplitudeMin : SortieAmplitudeMin2; }
    void SetSortieAmplitudeMinN(int32_t i, double v) { (i == 0 ? SortieAmplitudeMin : SortieAmplitudeMin2) = v; }

    int32_t TypeCadencement() const { return FTypeCadencement; }
    void SetTypeCadencement(int32_t v) { FTypeCadencement = v == 1 ? 2 : v; }
    void AffichePreTrig(int32_t aPreTrig);
    static double ValeurOuDefaut(double defaut, double valeur);
    bool CapteurCorrespondant(int32_t entree, int32_t detecte, int32_t sauve);

    TClass_ManagerAcquisition& ClassManager() { return *fClassManager; }

    // Settings read from a document, checked like typed values against the card in use: a number out
    // of range becomes the nearest valid one (a missing one its default), an enumeration out of range
    // its default. One line "%s : %s remplacé par %s" per change; empty when all was valid.
    std::string CorrigeLecture();
    // The lines of the last read's corrections.
    std::string CorrectionsLecture;

    // Published, in the saved order.
    bool Wattmetre = false;
    bool JouleMetre = false;
    bool Titrage = false;
    bool SortieActive = false;
    bool SortiePermanent = false;
    TTypeSortie SortieType = TS_Sinus;
    int32_t SortieRapportCyclique = 50;
    double SortieAmplitudeMin = -5.0;
    double SortieAmplitudeMax = 5.0;
    int32_t SortieNbPeriodes = 2;
    double SortieFrequence = 1000.0;
    bool ModePASAPASClavier = false;
    bool SortieActive2 = false;
    bool SortiePermanent2 = false;
    int32_t SortieRapportCyclique2 = 50;
    TTypeSortie SortieType2 = TS_Sinus;
    double SortieAmplitudeMin2 = -5.0;
    double SortieAmplitudeMax2 = 5.0;
    int32_t SortieNbPeriodes2 = 2;
    double SortieFrequence2 = 1000.0;
    bool ModeFrequencemetre = false;
    uint8_t VoiesActivesByte = 0;
    int32_t FTypeCadencement = 2;
    int32_t PreTrig = 0;
    int32_t NbPeriodesCadencementPeriodiqueSimple = 3;
    double TeCadencementPeriodiqueAvancee = 1e-4;
    int32_t NbPointsCadencementTemporelle = 200;
    double TempsTotalCadencementTemporelle = 0.02;
    int32_t NbEntreeClavierCadencementPasAPas = 0;
    double VariationCadencementXY = 1.0;
    int32_t NumeroVoieAbscisse = -1;
    int32_t NumeroVoieReference = -1;
    bool AjouterLesCourbes = false;
    bool ModePermanent = false;
    uint8_t ModeDifferentiel = 0;
    TTypeDeclanchement TypeDeclanchement = TD_Aucun;
    int32_t NumeroVoieDeclanchement = 0;
    int32_t IndexAbscisseInstrumentePasas = -1;
    double SeuilDeclanchement = 0.0;
    std::string NomAbscisseCadencementPasAPas;
    std::string UniteAbscisseCadencementPasAPas;
    bool ModeEtudeNerf = false;
    std::string ParametreEtudeNerf;

    // Not published.
    TFrameAcquisition* FrameAcquisition = nullptr;
    TFrameEmission* FrameEmission = nullptr;
    int32_t FMultiplePrivilegieSynchro = 1;
    bool ChargementSA1EnCours = false;
    bool ChargementSA2EnCours = false;
    bool inhibeEntree = false;
    std::array<int32_t, 8> TableauCptUser{-1, -1, -1, -1, -1, -1, -1, -1};
    std::string NomEntreeEnAbscisseFichier;

private:
    // The panel is read for the document (its save): the settings of the pages not shown are kept.
    bool fLecturePourDocument = false;
    // After a document is read: the XY abscissa keeps the name the document's curves give it.
    void NomAbscisseXYDesCourbes(IManagerAcquisition& m);

    std::unique_ptr<TClass_ManagerAcquisition> fClassManager;
};
