// The acquisition engine of a card: the settings of the next acquisition with their defaults and the
// channel order. The operations that touch the hardware (Preparer, Start, Stop, FrequenceMax,
// AutoSet, the single reads, the shortest periods, RAZ and the fast mode) come from the driver.
#pragma once

#include "drivers/framework/interfaceobjectsanscompteur2.h"
#include "drivers/framework/ordrevoie.h"
#include "shared/carte.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

class TCarte;
class TEntrees;

class TAcquisition : public TInterface_Object_SansCompteur2, public IAcquisition {
public:
    PIROX_OBJET_SANS_COMPTEUR(IAcquisition)

    static constexpr int32_t NB_CONNECTEURS = 4;
    static constexpr int32_t NB_PAIRES_DIFFERENTIELLES = 8;

    // Holds a plain channel list until the driver gives its own.
    explicit TAcquisition(TCarte* aParent);
    // The engine owns the list given to it.
    void AssigneOrdreVoie(std::unique_ptr<TOrdreVoie> aOrdreVoie);
    TOrdreVoie& OrdreVoie() const noexcept { return *FOrdreVoie; }
    TOrdreVoie& OrdreVoie_MemPourFast() const noexcept { return *FOrdreVoie_MemPourFast; }

    HRESULT Get_NombreDePoint(int32_t* out) noexcept override;
    HRESULT Set_NombreDePoint(int32_t valeur) noexcept override;
    HRESULT Get_NombreDeMoyenne(int32_t* out) noexcept override;
    HRESULT Set_NombreDeMoyenne(int32_t valeur) noexcept override;
    HRESULT Get_DureeEchantillonnage(double* out) noexcept override;
    HRESULT Set_DureeEchantillonnage(double valeur) noexcept override;
    HRESULT Get_TemporisationMultiplexeur(int32_t* out) noexcept override;
    HRESULT Set_TemporisationMultiplexeur(int32_t valeur) noexcept override;
    HRESULT Get_ModePermanent(WordBool* out) noexcept override;
    HRESULT Set_ModePermanent(WordBool valeur) noexcept override;
    HRESULT Get_AutoSetPermanent(WordBool* out) noexcept override;
    HRESULT Set_AutoSetPermanent(WordBool valeur) noexcept override;
    HRESULT Get_AutoSetPrecision(double* out) noexcept override;
    HRESULT Set_AutoSetPrecision(double valeur) noexcept override;
    HRESULT Get_AutoSetNbPeriode(int32_t* out) noexcept override;
    HRESULT Set_AutoSetNbPeriode(int32_t valeur) noexcept override;
    HRESULT Get_ModeDifferentiel(int32_t index, WordBool* out) noexcept override;
    HRESULT Set_ModeDifferentiel(int32_t index, WordBool valeur) noexcept override;
    HRESULT Get_AcquisitionNumerique(WordBool* out) noexcept override;
    HRESULT Set_AcquisitionNumerique(WordBool valeur) noexcept override;
    HRESULT NonImplemente1() noexcept override;
    HRESULT NonImplemente2(int32_t valeur) noexcept override;
    HRESULT Get_ModeKRZ(int32_t index, WordBool* out) noexcept override;
    HRESULT Set_ModeKRZ(int32_t index, WordBool valeur) noexcept override;
    HRESULT Get_k_KRZ(int32_t index, double* out) noexcept override;
    HRESULT Set_k_KRZ(int32_t index, double valeur) noexcept override;
    HRESULT Get_ModeCO2(int32_t index, WordBool* out) noexcept override;
    HRESULT Set_ModeCO2(int32_t index, WordBool valeur) noexcept override;
    HRESULT Get_Decalage_CO2(int32_t index, double* out) noexcept override;
    HRESULT Set_Decalage_CO2(int32_t index, double valeur) noexcept override;
    HRESULT Get_Declanchement(TDeclanchement* out) noexcept override;
    HRESULT Set_Declanchement(TDeclanchement declanchement) noexcept override;
    HRESULT OrdreVoie_Vide() noexcept override;
    HRESULT Get_OrdreVoie_NombreTotal(int32_t* out) noexcept override;
    HRESULT Get_OrdreVoie_NombreEntreeAnalogique(int32_t* out) noexcept override;
    HRESULT Get_OrdreVoie_NombreSortieAnalogique(int32_t* out) noexcept override;
    HRESULT Get_OrdreVoie_Liste(int32_t index, int32_t* out) noexcept override;
    HRESULT OrdreVoie_Ajoute(int32_t voie) noexcept override;
    HRESULT TestException() noexcept override;
    HRESULT Set_ModeFrequencemetre(WordBool valeur) noexcept override;
    HRESULT Get_ModeFrequencemetre(WordBool* out) noexcept override;
    HRESULT Set_EtatEventStart(WordBool valeur) noexcept override;

    // Sensor connector of an input: input n and input n + 4 form connector n.
    static int32_t Connecteur(int32_t numeroEntree) noexcept { return numeroEntree % NB_CONNECTEURS; }

    TCarte* FParent;
    bool FAcquisitionNumerique = false;
    std::array<bool, NB_CONNECTEURS> fModeKRZ{};
    std::array<bool, NB_PAIRES_DIFFERENTIELLES> FModeDifferentiel{};
    double FAutoSetPrecision = 1.0;
    int32_t FAutoSetNbPeriode = 3;
    double FDureeEchantillion = 0.0;
    int32_t FNombreDeMoyenne = 1;
    int32_t FNombreDePoint = 0;
    int32_t FTemporisationMultiplexeur = 0;
    TDeclanchement FDeclanchement;
    bool FModePermanant = false;
    bool FAutoSetPermanant = false;
    bool fModeFrequencemetre = false;
    bool fEtatEventStart = true;
    std::array<double, NB_CONNECTEURS> fk_KRZ{1.0, 1.0, 1.0, 1.0};
    std::array<double, NB_CONNECTEURS> fDecalage_CO2{};
    std::array<bool, NB_CONNECTEURS> fModeCO2{};

protected:
    // The highest frequency (Hz) the inputs show: for each trial period (us) in turn, no shorter than
    // dureeMinimale(), two runs of 100 points through mesure(); the first period whose two runs agree on
    // every curve swinging over amplitudeMin, within that period's band, gives their mean frequency.
    // The inputs' arrays and the permanent mode come back; a user stop passes, any other failure or no
    // agreement raises "Signal hors limite ou non périodique".
    double RechercheFrequenceMax(TEntrees& entrees, const std::vector<double>& periodes,
                                 const std::function<double()>& dureeMinimale, const std::function<void()>& mesure,
                                 double amplitudeMin);
    // Held while a run, a frequency search or an automatic setting goes on: another one asked
    // meanwhile (from a window served during it) is refused with a message, the first goes on.
    class TRunEnCours {
    public:
        explicit TRunEnCours(TAcquisition& a);
        ~TRunEnCours() { fAcquisition.fRunEnCours = false; }
        TRunEnCours(const TRunEnCours&) = delete;
        TRunEnCours& operator=(const TRunEnCours&) = delete;

    private:
        TAcquisition& fAcquisition;
    };
    // A preparation asked while a run is on is refused the same way, before anything reaches the card.
    void RefuserPendantUneCourse() const;
    // Raise a clear message for a connector outside 0..3 or a pair outside 0..7.
    static size_t IndexConnecteur(int32_t index);
    static size_t IndexPaire(int32_t index);

private:
    bool fRunEnCours = false;
    std::unique_ptr<TOrdreVoie> FOrdreVoie;
    std::unique_ptr<TOrdreVoie> FOrdreVoie_MemPourFast;
};
