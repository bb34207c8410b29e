// What the graphs need of the rest of the program: the document and processing roots, the settings
// read at each drawing, the one colour conversion and the program's fonts.
#pragma once

#include "shared/edition.h"
#include "shared/safecall.h"
#include "shared/traitement.h"

#include <QColor>
#include <QFont>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

struct IArrondie;
struct ICourbes2D;
struct IAffichages;
struct IUnites;
struct IConstantes;
struct IAdaptationReelToReel;

// Settings the graphs read (options of the configuration, edition flags, program state).
struct TReglagesGraphe {
    int32_t TypeNotation = 1; // 0 engineering, 1 hybrid
    int32_t SeuilMin = -3;
    int32_t SeuilMax = 4;
    // Digits of the time read-outs (intelligent engineering form, engineering form).
    int32_t ChiffresApresVirguleIngenieurIntelligente = 3;
    int32_t ChiffresIngenieur = 4;
    bool UnitesAutomatiques = false;
    bool MarqueurAcquisition = false;
    // Video capture available in this configuration.
    bool CaptureVideo = false;
    bool DefineSpec = false;
    bool DefineMoteur = false;
    bool DefineGkordavi = false;
    bool AcquisitionEnCours = false;
    double PlageCapteurMinDefaut = -10;
    double PlageCapteurMaxDefaut = 10;
    // Optional items of the graph menus, from the configuration's function keys.
    bool FctMarqueurAcquisition = false;
    bool FctTangente = true;
    bool FctCalculDroiteGraphique = true;
    bool FctMethodedestangentes = true;
};
TReglagesGraphe& ReglagesGraphe();
// An acquisition runs: the settings' flag (tests) or the main window's.
bool AcquisitionEnCoursGraphe();
// Time of the video captured beside the acquisition (NaN when none), one for the program; the video
// capture window sets it and the graphs draw it as the "Vidéo" marker.
double TempsVideoGraphe();
void SetTempsVideoGraphe(double t);
// Time per frame times the frame index plus the capture's offset in milliseconds; NaN for a negative
// index.
double TempsVideoDepuisImage(double tempsParImage, int64_t index, double decalageMs);
// Whether the advanced window runs the video capture now (false when not given).
std::function<bool()>& CaptureVideoActiveGraphe();
// Copies the configuration's values into the settings (nothing without a configuration).
void ChargeReglagesGraphe();
// Reads again the function keys of the optional menu items (nothing without a configuration).
void ChargeFonctionsGraphe();

// The roots the graphs use; by default those of the program's hub.
void DefinitServicesGraphe(IEdition* edition, ITraitement* traitement);
IEdition* EditionGraphe();
ITraitement* TraitementGraphe();
// The shared rounding object (not counted); nullptr without processing library.
IArrondie* ArrondieGraphe();
ComPtr<ICourbes2D> ManagerCourbes();
ComPtr<IAffichages> ManagerAffichages();
ComPtr<IUnites> ManagerUnites();
ComPtr<IAdaptationReelToReel> NouvelleAdaptation();
// Notification to the program through the document's callback.
void AvertirGraphe(int32_t p1, int32_t p2, const std::string& p3, int32_t type);

// A value with its unit (GUID text, empty for none) as the labels of the tools show it; a unit the
// document does not know gives the value alone.
std::string TexteValeurUnite(const std::string& unite, double valeur);

// A Windows colour value (0x00BBGGRR) as a Qt colour: the only place that reads that byte order.
QColor CouleurQt(TColor c);
TColor CouleurWin(const QColor& c);

// The program's fonts: "Verdana" and "Arial" of the drawings become the free fonts shipped with the
// program; no antialiasing, so that text on a layer is as opaque as lines.
QFont PoliceGraphe(const QString& famille, int points, bool gras = false);

// Nearest integer, halves to the even neighbour.
inline int64_t Nint(double v) {
    return static_cast<int64_t>(std::nearbyint(v));
}
// Nearest integer clamped to +-2147483647 (NaN gives 2147483647).
inline int32_t PixelBorne(double v) {
    constexpr double lim = 2147483647.0;
    if (!(v == v)) return 2147483647;
    if (v > lim) return 2147483647;
    if (v < -lim) return -2147483647;
    return static_cast<int32_t>(std::nearbyint(v));
}
inline double NaNGraphe() {
    return std::numeric_limits<double>::quiet_NaN();
}
