// Opening the sibling program's curve files into the document: curves, markers and their placement
// on the graphs.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

struct IEdition;

inline constexpr const char* GuidUniteTemps = "{69405710-DA29-48F9-BF51-15267642CEF1}";

struct TContexteImportCE {
    // Name of the time abscissa (translated "Temps_").
    std::string NomTemps = "Temps_";
    // Identifiers of the four graph windows (empty for a window that does not exist).
    std::array<std::string, 4> IDFGraphiques;
    // Number of graph windows visible now.
    std::function<int()> GraphiquesVisibles;
    // The document message; unset, the document's own Avertir.
    std::function<void(int32_t, int32_t, const std::string&, int32_t)> Avertir;
    // Automatic tiling of the windows.
    std::function<void()> Mosaique;
};

// Nothing happens when the file does not exist. A damaged file raises (EFichierCE or the input
// file's refusal) and the curves created before stay.
void LireFichierKCE(IEdition& document, const std::string& nomFichier, const TContexteImportCE& contexte);
void LireFichierKCEGPS(IEdition& document, const std::string& nomFichier);
