// IMoteurCalcul object handed out by the processing root.
#pragma once

#include "processing/formules/class_moteurcacul.h"
#include "shared/moteurcalcul.h"

#include <memory>

// Pairs one engine with the bounds of its next calculation. To compute a range, set the formula
// and both bounds, then call Calculer; the formula and bounds stay in place for further calls. The
// Execute methods need none of this preparation, as they receive everything as arguments.
class TMoteurCalcul : public TExceptionCOM, public IMoteurCalcul {
public:
    PIROX_COM_OBJECT(IMoteurCalcul)
    void Initialize() override;

    HRESULT ExecuteCourbe1D(ICourbe1D* destination, const std::string& formule) noexcept override;
    HRESULT ExecuteCourbe2D(ICourbe2D* destination, const std::string& formuleX,
                            const std::string& formuleY) noexcept override;
    HRESULT ExecuteCourbe2DSurPlage(ICourbe2D* destination, const std::string& formuleX,
                                    const std::string& formuleY, int32_t premier,
                                    int32_t dernier) noexcept override;
    HRESULT ExecuteCourbe1DSurPlage(ICourbe1D* destination, const std::string& formule, int32_t premier,
                                    int32_t dernier) noexcept override;
    HRESULT Get_Formule(std::string* out) noexcept override;
    HRESULT Set_Formule(const std::string& formule) noexcept override;
    HRESULT Get_IndexDebut(int32_t* out) noexcept override;
    HRESULT Set_IndexDebut(int32_t valeur) noexcept override;
    HRESULT Get_IndexFin(int32_t* out) noexcept override;
    HRESULT Set_IndexFin(int32_t valeur) noexcept override;
    HRESULT Calculer(ICourbe1D* destination) noexcept override;
    HRESULT CalculerUnPoint(int32_t point, ICourbe1D* destination) noexcept override;
    HRESULT CalculerUnPointXY(int32_t point, ICourbe1D* destination,
                              ICourbe1D* destinationX) noexcept override;
    HRESULT FournirVariable(std::string* out) noexcept override;
    HRESULT CalculAvecAffectation(const std::string& nom, const std::string& formule,
                                  std::string* out) noexcept override;
    HRESULT NbPointEnFonctionFormule(const std::string& formule, int32_t* out) noexcept override;
    HRESULT Get_NbPointDefaut(int32_t* out) noexcept override;
    HRESULT Set_NbPointDefaut(int32_t valeur) noexcept override;
    HRESULT Get_ModeRadian(int16_t* out) noexcept override;
    HRESULT Set_ModeRadian(int16_t valeur) noexcept override;
    HRESULT Get_ModeTableur(int16_t* out) noexcept override;
    HRESULT Set_ModeTableur(int16_t valeur) noexcept override;

    // The assignment path (name = formula), installed by the unit that builds it.
    using TAffectation = std::string (*)(TClass_MoteurCacul& moteur, const std::string& nom,
                                         const std::string& formule);
    // Static, so one installation serves every object and a later one replaces it. Until a
    // function is installed, CalculAvecAffectation raises an error inside its SafeCall.
    static void InstalleAffectation(TAffectation f);

    // Valid only after Initialize, and only as long as this object lives, since the object owns
    // the engine. Calls made through it bypass SafeCall, so exceptions reach the caller directly.
    TClass_MoteurCacul& Moteur() { return *FMoteurCalcul; }

private:
    // Null from construction until Initialize; calling Initialize again would destroy this engine
    // and its formula, and invalidate references obtained from Moteur.
    std::unique_ptr<TClass_MoteurCacul> FMoteurCalcul;
    // Read by Calculer only; the single-point methods use their own argument and leave both bounds
    // unchanged.
    int32_t FindexDebut = 0;
    int32_t FindexFin = 0;
};
