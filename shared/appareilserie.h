// Serial instruments driven by the libraries of the drivers folder (oscilloscopes, chemistry devices,
// burettes, spectrophotometers). Each library exports:
//   extern "C" void Fct_Create(IUnknown** out)      its root object, offering IAppareilSerie;
//   extern "C" const char* Fct_Version()            its version, "a.b.c.d".
// The root is cast to the interface of the instrument's kind with QueryInterface. Booleans are 16-bit
// (0 false, -1 true); ports are COM numbers, turned into device paths with PiroxCheminPortCOM.
#pragma once

#include "shared/elementbase.h"

#include <cstdint>
#include <string>

struct IEdition;

extern "C" {
typedef const char* (*TFct_Version)();

// Device path of a COM number of the program's port table ("/dev/ttyUSB0"); false when the number
// is not in the table. `taille` counts the terminating zero.
bool PiroxCheminPortCOM(int32_t numero, char* chemin, int32_t taille);
// Publishes the port table: `nombre` COM numbers and their paths (replaces the previous one).
void PiroxSetPortsCOM(const int32_t* numeros, const char* const* chemins, int32_t nombre);
}

// The path of a COM number as a text; empty when unknown.
inline std::string CheminPortCOM(int32_t numero) {
    char chemin[512] = {};
    return PiroxCheminPortCOM(numero, chemin, static_cast<int32_t>(sizeof chemin)) ? std::string(chemin)
                                                                                   : std::string();
}

struct IAppareilSerie : IUnknown {
    PIROX_IID("{4B300DC2-5356-46A8-BDFA-E2B0DB3C2B6A}")
    virtual HRESULT Get_IDF(std::string* out) noexcept = 0;
    virtual HRESULT Get_NomModele(std::string* out) noexcept = 0;
    virtual HRESULT Get_NomMarque(std::string* out) noexcept = 0;
    virtual HRESULT Get_NomType(std::string* out) noexcept = 0;
    virtual HRESULT Get_Categorie(std::string* out) noexcept = 0;
    virtual HRESULT Fermer() noexcept = 0;
    // The instrument answers on the port set.
    virtual HRESULT Present(WordBool* out) noexcept = 0;
    virtual HRESULT Get_Port(int32_t* out) noexcept = 0;
    virtual HRESULT Set_Port(int32_t port) noexcept = 0;
    // The document receiving the driver's curves (null: none).
    virtual HRESULT Set_Edition(IEdition* edition) noexcept = 0;
    // No COM port needed.
    virtual HRESULT Get_USB(WordBool* out) noexcept = 0;
};

struct IOscilloscope : IAppareilSerie {
    PIROX_IID("{093D5785-1700-4C02-878F-FCCE0FA3D0E0}")
    virtual HRESULT Get_AvecMemoire(WordBool* out) noexcept = 0;
    // The scope's data turned into document curves.
    virtual HRESULT Transferer(WordBool toutLaMemoire, WordBool ajouterCourbes,
                               WordBool nouvelleFenetre) noexcept = 0;
    virtual HRESULT Get_AcquerirAvantTransfert(WordBool* out) noexcept = 0;
    virtual HRESULT Set_AcquerirAvantTransfert(WordBool valeur) noexcept = 0;
    virtual HRESULT Get_AcquisitionAvantTransfertPossible(WordBool* out) noexcept = 0;
    // The oscilloscope edition's curve manager (null: none).
    virtual HRESULT Set_ManagerCourbe(IUnknown* manager) noexcept = 0;
};

// Settings in groups from 0; a value is the chosen line's index, an on/off group uses 0 for on and
// -1 for off.
struct IAppareilChimie : IAppareilSerie {
    PIROX_IID("{E1F723C8-2990-41F1-8701-4A05273C526E}")
    virtual HRESULT Get_NbGroupe(int32_t* out) noexcept = 0;
    virtual HRESULT Get_TitreGroupe(int32_t groupe, std::string* out) noexcept = 0;
    // The choices, one a line.
    virtual HRESULT Get_ChoixGroupe(int32_t groupe, std::string* out) noexcept = 0;
    // An on/off box rather than a list.
    virtual HRESULT Get_GroupeMultiple(int32_t groupe, WordBool* out) noexcept = 0;
    virtual HRESULT Get_NbChoix(int32_t groupe, int32_t* out) noexcept = 0;
    virtual HRESULT Get_ValeurGroupe(int32_t groupe, int32_t* out) noexcept = 0;
    virtual HRESULT Set_ValeurGroupe(int32_t groupe, int32_t valeur) noexcept = 0;
};

// The burette: only the base operations are called.
struct IAppareilChimieCommande : IAppareilSerie {
    PIROX_IID("{32762A84-216C-4964-85B6-3E0C589E4BBA}")
};

// Largest number of points of a spectrum.
inline constexpr int32_t NbPointsSpectreMax = 5001;
// Values of a spectrum (ordinates, or wavelengths in metres).
using TDataRelativeIrradiance = double[NbPointsSpectreMax];

// Capabilities record of a spectrophotometer: packed little-endian bytes, read at fixed offsets.
inline constexpr int32_t TailleCapacitesSpectro = 64;
struct TCapacitesSpectro {
    uint8_t Octets[TailleCapacitesSpectro] = {};
};

struct ISpectro : IAppareilSerie {
    PIROX_IID("{B2A7F713-D747-4E5D-B47C-ABFD831D6F73}")
    virtual HRESULT LigneDeBasePrecedenteValide(int32_t debut, int32_t fin, int32_t pas, WordBool* out) noexcept = 0;
    virtual HRESULT Set_MesureAbsorbance(WordBool valeur) noexcept = 0;
    virtual HRESULT Set_MesureTransmission(WordBool valeur) noexcept = 0;
    virtual HRESULT CalibrationFacultative(int32_t longueurOnde, WordBool* out) noexcept = 0;
    virtual HRESULT Get_Capacites(TCapacitesSpectro* out) noexcept = 0;
    virtual HRESULT AllerPosition(int32_t position) noexcept = 0;
    virtual HRESULT Get_PositionReference(int32_t* out) noexcept = 0;
    virtual HRESULT Set_PositionReference(int32_t valeur) noexcept = 0;
    virtual HRESULT Get_PositionEchantillon(int32_t* out) noexcept = 0;
    virtual HRESULT Set_PositionEchantillon(int32_t valeur) noexcept = 0;
    virtual HRESULT Get_VolumeMort(int32_t* out) noexcept = 0;
    virtual HRESULT Set_VolumeMort(int32_t valeur) noexcept = 0;
    virtual HRESULT Get_VolumeAspiration(int32_t* out) noexcept = 0;
    virtual HRESULT Set_VolumeAspiration(int32_t valeur) noexcept = 0;
    virtual HRESULT Get_DelaiMesure(int32_t* out) noexcept = 0;
    virtual HRESULT Set_DelaiMesure(int32_t valeur) noexcept = 0;
    virtual HRESULT Get_VolumeRincage(int32_t* out) noexcept = 0;
    virtual HRESULT Set_VolumeRincage(int32_t valeur) noexcept = 0;
    virtual HRESULT Get_NomPosition(int32_t position, std::string* out) noexcept = 0;
    virtual HRESULT Rincer() noexcept = 0;
    // Fills up to NbPointsSpectreMax ordinates and wavelengths (metres).
    virtual HRESULT LireSpectre(double* ordonnees, double* longueursOnde, int32_t* tempsIntegration,
                                int32_t* nbPoints, WordBool gainAutomatique, WordBool* saturation,
                                WordBool* out) noexcept = 0;
    virtual HRESULT ArreterSpectre() noexcept = 0;
    virtual HRESULT ChargerCorrection(const std::string& fichier) noexcept = 0;
};
