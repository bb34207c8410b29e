// Curve files of the sibling data-logging program (".kce": INI text of up to four curves with their
// recordings, markers and lab-work template) and its GPS files (".kcegps"), read only.
#pragma once

#include "shared/elementbase.h"

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

class TLecteurIni;

// A damaged or unreadable sibling file (bad identifier, marker or value chunk, too large a count).
class EFichierCE : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* GuidNul = "{00000000-0000-0000-0000-000000000000}";
// Bounds taken before anything is allocated.
inline constexpr uint64_t TailleMaxFichierCE = 512ull << 20;
inline constexpr int32_t NbMaxEnregistrementsCE = 1000;

struct TEnregistrement_CE {
    double fMin_X = 0, fMax_X = 1, fMin_Y = 0, fMax_Y = 10;
    bool fProlonge = false;
    std::vector<double> fTabDataX, fTabDataY;
    // Some chunks of an axis are there but not all the count announced asks for (a cut file).
    bool BlocsManquants = false;
};

struct TCourbe_CE {
    bool Active = false;
    std::string Nom, Unite;
    int32_t IDFCapteur = 0;
    TColor Couleur = 0;
    double DeltaMin = 0;
    std::string Guid_Unite = GuidNul;
    // Divisor from stored values to values in the unit (never 0).
    double Ampli_Unite = 1;
    std::vector<TEnregistrement_CE> Enregistrements;
};

class TCourbes_CE {
public:
    TCourbes_CE();
    std::array<TCourbe_CE, 4> C;
    std::string Version = "0";
    // Marker times in milliseconds, one list per recording.
    std::vector<std::vector<uint32_t>> TabMarqueurAcquisition;

    // The whole file; raises EFichierCE (or the input file's refusal).
    void Lire(const std::string& nomFichier);
    // The "General" section: presence flags and markers.
    void LireGeneral(const TLecteurIni& ini);
    // Curve j's section, values decoded (nothing for a curve not present).
    void LireCourbe(const TLecteurIni& ini, int j);
    // Drops curve j's values once they have been used.
    void LibereCourbe(int j) { C[static_cast<size_t>(j)].Enregistrements.clear(); }

    static std::vector<std::vector<uint32_t>> LireMarqueurs(const std::string& texte);
    // Values of 16 hexadecimal digits (64-bit patterns) concatenated; a trailing part shorter than
    // 16 digits is ignored.
    static std::vector<double> DecodeValeurs(std::string_view hexa, const std::string& ou);
};

class TTravauxPratique {
public:
    TTravauxPratique();
    std::string Nom, Description;
    int32_t NbPoint = 100;
    double Te = 100;
    int32_t UniteTe = 0;
    int32_t SensTrig = 0, VoieTrig = 0;
    double SeuilTrig = 0;
    bool ModePASAS = false;
    std::string NomAbscisse = "X", UniteAbscisse, GuidAbscisse;
    double PlageAbscisse = 10;
    double facteurAbscisse = 1;
    std::array<int32_t, 4> fCapteurReference{};
    std::array<bool, 4> CapteurOptionnele{};
    std::array<TColor, 4> CapteurCouleur{};
    std::array<bool, 4> CapteurActif{};
    std::array<bool, 8> VoieActive{};
    std::array<std::string, 8> VoieNom;
    std::array<int32_t, 4> fFenetre{};
    std::array<int32_t, 4> fAfficheur{};

    void LireTP(const std::string& nomFichier, bool forceActif);
    void LireTP(const TLecteurIni& ini, bool forceActif);
};

// "45°30.0N" -> 45.5; a hemisphere letter other than N or E makes it negative; a text that is not
// a coordinate gives NaN.
double CoordonneeGPS(const std::string& texte);

// A text of the file as UTF-8; an invalid sequence gives an empty text.
std::string TexteUtf8CE(std::string_view octets);
// A GUID text in its canonical form; raises EFichierCE for a text that is not one.
std::string GuidCE(std::string_view texte);
// The file's bytes, checked as outside input.
std::string LitFichierCE(const std::string& nomFichier);
