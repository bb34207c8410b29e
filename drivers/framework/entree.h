// An analog input: name, unit, ranges and gains, raw <-> volt conversion through the active range,
// and volts -> physical quantity through an optional formula evaluated by the processing library.
// A driver derives from it and supplies the hardware reads (Get_ValeurEntier, Get_ValeurReel,
// Get_idFCapteur).
#pragma once

#include "drivers/framework/calibre.h"
#include "drivers/framework/gain.h"
#include "drivers/framework/interfaceobjectsanscompteur2.h"
#include "drivers/framework/objects.h"
#include "shared/carte.h"
#include "shared/fonctioncalcul.h"

#include <memory>

class TCarte;

class TEntree : public TInterface_Object_SansCompteur2, public IEntrees {
public:
    PIROX_OBJET_SANS_COMPTEUR(IEntrees)

    explicit TEntree(TCarte* aParent);
    void Init(int32_t aNumeroEntree, const std::string& aNom, const std::string& aNomDefaut,
              const std::string& aUnite);
    // The input owns the collections given to it.
    void AssigneCalibres(std::unique_ptr<TCalibres> aCalibres);
    void AssigneGains(std::unique_ptr<TGains> aGains);
    TCalibres* LesCalibres() const noexcept { return FCalibres.get(); }
    TGains* LesGains() const noexcept { return FGains.get(); }

    // Raw <-> volts through the active range, and volts -> quantity; raise on failure.
    double VersAnalogique(int32_t n);
    int32_t VersNumerique(double x);
    double VersGrandeur(double volts);
    // This class's own conversion gives the volts back unchanged (no formula, or no evaluator for it);
    // a driver that adds to the conversion does not rely on it.
    bool GrandeurEnVolts() const noexcept { return FFormule.empty() || !FCalculateur; }

    HRESULT Get_Nom(std::string* out) noexcept override;
    HRESULT Set_Nom(const std::string& nom) noexcept override;
    HRESULT Get_DataX(PSafeArray* out) noexcept override;
    HRESULT Set_DataX(PSafeArray data) noexcept override;
    HRESULT Get_DataY(PSafeArray* out) noexcept override;
    HRESULT Set_DataY(PSafeArray data) noexcept override;
    HRESULT Get_NomDefaut(std::string* out) noexcept override;
    HRESULT Get_NombreCalibre(int32_t* out) noexcept override;
    HRESULT Get_NombreGain(int32_t* out) noexcept override;
    HRESULT Get_Formule(std::string* out) noexcept override;
    HRESULT Set_Formule(const std::string& formule) noexcept override;
    HRESULT Get_ListeCoeff(std::string* out) noexcept override;
    HRESULT Set_ListeCoeff(const std::string& liste) noexcept override;
    HRESULT PrepareCalculateur() noexcept override;
    HRESULT Convertir(double valeur, double* out) noexcept override;
    HRESULT Get_FormuleInverse(std::string* out) noexcept override;
    HRESULT Set_FormuleInverse(const std::string& formule) noexcept override;
    HRESULT Get_ListeCoeffInverse(std::string* out) noexcept override;
    HRESULT Set_ListeCoeffInverse(const std::string& liste) noexcept override;
    HRESULT PrepareCalculateurInverse() noexcept override;
    HRESULT ConvertirInverse(double valeur, double* out) noexcept override;
    HRESULT NumeriqueToAnalogique(int32_t valeur, double* out) noexcept override;
    HRESULT AnalogiqueToNumerique(double valeur, int32_t* out) noexcept override;
    HRESULT Get_Unite(std::string* out) noexcept override;
    HRESULT Set_Unite(const std::string& unite) noexcept override;
    HRESULT Gains(int32_t index, IGains** out) noexcept override;
    HRESULT Calibres(int32_t index, ICalibres** out) noexcept override;
    HRESULT Get_IndexGainActif(int32_t* out) noexcept override;
    HRESULT Set_IndexGainActif(int32_t index) noexcept override;
    HRESULT Get_IndexCalibreActif(int32_t* out) noexcept override;
    HRESULT Set_IndexCalibreActif(int32_t index) noexcept override;
    HRESULT GainActif(IGains** out) noexcept override;
    HRESULT CalibreActif(ICalibres** out) noexcept override;
    HRESULT Get_NumeroEntree(int32_t* out) noexcept override;

    TCarte* FParent;
    std::string FFormule;
    std::string FListeCoeff;
    std::string FFormuleInverse;
    std::string FListeCoeffInverse;
    ComPtr<IFonctionCalcul> FCalculateur;
    ComPtr<IFonctionCalcul> FCalculateurInverse;
    bool FCalculateurOK = false;
    bool FCalculateurInverseOK = false;
    std::string FNom;
    std::string FUnite;
    std::string FNomDefaut;
    int32_t FNumeroEntree = -1;
    PSafeArray FDataX = nullptr;
    PSafeArray FDataY = nullptr;

protected:
    // The active range; raises when the active index names no range.
    TCalibre& CalibreActifOuErreur() const;

private:
    // The evaluator of one direction, asked of the processing root once per input (none when the
    // request fails in any way).
    IFonctionCalcul* Calculateur(ComPtr<IFonctionCalcul>& calculateur, bool& demande);
    void Prepare(const std::string& formule, const std::string& liste, ComPtr<IFonctionCalcul>& calculateur,
                 bool& demande);
    double Conversion(const std::string& formule, IFonctionCalcul* calculateur, double valeur);

    std::unique_ptr<TCalibres> FCalibres;
    std::unique_ptr<TGains> FGains;
};

// The analog inputs of a card.
class TEntrees : public TObjectsDe<TEntree> {};
