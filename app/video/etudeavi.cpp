/*
 * Turns positions on video frames, clicked by the user or reported by the motion detector, into
 * two curves of position in metres against time. An origin and a two-point scale of known length
 * set up the pixel-to-metre conversions, which must exist before a point is taken. The ModeSaisie
 * methods choose what the next click means, ClickSurDCAPlayer dispatches it, and Nouveaupoint
 * writes the curves together with a per-frame memory of pixel positions. The drawing methods paint
 * the markers from that memory, and AfterSet rebuilds it from the curves after a load.
 */
#include "app/graph/nomcourbe.h"
#include "app/video/etudeavi.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include "app/graph/servicesgraphe.h"
#include "app/main/questionneur.h"
#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/messages.h"
#include "core/base/texte/fctguid.h"
#include "core/base/texte/flottant.h"
#include "core/base/texte/general.h"
#include "core/program/routines/routinesvaleurs.h"
#include "shared/adaptationreeltoreel.h"
#include "shared/safecall.h"
#include "shared/traitement.h"
#include "video/playervideo.h"

namespace {

constexpr const char* kIDFMetre = "{68EA46E0-24D3-4B85-8A00-D44E1824ECB0}";
constexpr const char* kIDFTemps = "{69405710-DA29-48F9-BF51-15267642CEF1}";
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Red sits in the low byte: 0xFF0000 gives QColor(0, 0, 255), which is blue.
QColor Couleur(int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Gives the abscissa (x true) or the ordinate of a curve; a null curve gives a null variable,
// which NbData below counts as 0 points.
ComPtr<ICourbe1D> VariableDe(const ComPtr<ICourbe2D>& c, bool x) {
    ComPtr<ICourbe1D> v;
    if (c) OleCheck(x ? c->Get_X(v.Put()) : c->Get_Y(v.Put()));
    return v;
}

int32_t NbData(const ComPtr<ICourbe1D>& v) {
    int32_t n = 0;
    if (v) OleCheck(v->Get_NbData(&n));
    return n;
}

} // namespace

const TClasseInfo& TEtudeAVI::StaticClassInfo() {
    using D = TEtudeAVI;
    using P = TProp<D>;
    // Names and accessors under which the study is saved and read back. The scale length and the
    // axis directions go through setters that call CalculerConversion, possibly before the origin
    // and scale fields are read; its guards make that harmless and AfterSet computes it again. The
    // curves are kept as identifier texts, not as objects.
    static const TClasseInfo info(
        "TEtudeAVI", &TClassSauvegarde::StaticClassInfo(), FabriqueDe<D>,
        {
            P::Acces("LongeurEtalon", tkFloat, "Double", &D::LongeurEtalon, &D::SetLongeurEtalon),
            P::Booleen("CourbeOK", &D::CourbeOK),
            P::Booleen("MvtRelatif", &D::MvtRelatif),
            P::Entier("XOrigine", &D::XOrigine),
            P::Entier("YOrigine", &D::YOrigine),
            P::Entier("X1Echelle", &D::X1Echelle),
            P::Entier("X2Echelle", &D::X2Echelle),
            P::Entier("Y1Echelle", &D::Y1Echelle),
            P::Entier("Y2Echelle", &D::Y2Echelle),
            P::Entier("IndexPremierPoint", &D::IndexPremierPoint),
            P::Entier("PositionEnCours", &D::PositionEnCours),
            P::Acces("AxeVersLaDroite", tkEnumeration, "Boolean", &D::AxeVersLaDroite, &D::SetAxeVersLaDroite,
                     {"False", "True"}),
            P::Acces("AxeVersLeHaut", tkEnumeration, "Boolean", &D::AxeVersLeHaut, &D::SetAxeVersLeHaut,
                     {"False", "True"}),
            P::ChaineLarge("CourbeX", &D::CourbeX),
            P::ChaineLarge("CourbeY", &D::CourbeY),
            P::Champ("CouleurOrigine", tkInteger, "TColor", &D::CouleurOrigine),
            P::Champ("CouleurZoneDetection", tkInteger, "TColor", &D::CouleurZoneDetection),
            P::Champ("CouleurPointExt", tkInteger, "TColor", &D::CouleurPointExt),
            P::Champ("CouleurPointInt", tkInteger, "TColor", &D::CouleurPointInt),
            P::Champ("CouleurPointEnCoursExt", tkInteger, "TColor", &D::CouleurPointEnCoursExt),
            P::Champ("CouleurPointEnCoursInt", tkInteger, "TColor", &D::CouleurPointEnCoursInt),
            P::Champ("CouleurEchelle", tkInteger, "TColor", &D::CouleurEchelle),
            P::Booleen("MasqueOrigine", &D::MasqueOrigine),
            P::Booleen("MasqueEchelle", &D::MasqueEchelle),
            P::Booleen("MasqueZoneDetection", &D::MasqueZoneDetection),
            P::Booleen("MasquePoint", &D::MasquePoint),
            P::Booleen("EchellePoint1OK", &D::EchellePoint1OK),
            P::Booleen("EchellePoint2OK", &D::EchellePoint2OK),
            P::Booleen("OrigineOK", &D::OrigineOK),
            P::Reel("ValeurZoom", &D::ValeurZoom),
            P::Booleen("ModeRelatif", &D::ModeRelatif),
            P::Booleen("RecupereMvtEnX", &D::RecupereMvtEnX),
            P::Booleen("RecupereMvtEnY", &D::RecupereMvtEnY),
            P::Booleen("RecupereMvtEnXY", &D::RecupereMvtEnXY),
            P::Acces("NomDuFichier", tkWString, "WideString", &D::NomDuFichier, &D::SetNomDuFichier),
            P::Booleen("ForceEchelleDroit", &D::ForceEchelleDroit),
            P::Acces("TextDetecteurMouvement", tkWString, "WideString", &D::TextDetecteurMouvement,
                     &D::SetTextDetecteurMouvement),
            P::Booleen("AfficherTousLesPoints", &D::AfficherTousLesPoints),
        });
    return info;
}

static TEnregistreClasse enregistreEtudeAVI(TEtudeAVI::StaticClassInfo());

TEtudeAVI::TEtudeAVI() : TClassSauvegarde(CreateSpeed) {
    // Without the processing service both adapters stay null: CalculerConversion then does
    // nothing, and XReel and YReel give NaN.
    if (ITraitement* t = TraitementGraphe()) {
        t->CoAdaptationReelToReel(fAdaptationX.Put());
        t->CoAdaptationReelToReel(fAdaptationY.Put());
    }
    // Held as a replaceable function, so the length can come from something other than the
    // question box. It returns false on Cancel and otherwise leaves the answer in texte.
    DemandeLongueur = [](std::string& texte) {
        return TQuestionneur::DemandeTexte(i18n::_("Sélection de l'étalon"),
                                           i18n::_("Indiquer la longueur de l'étalon (en mètre(s))"), texte);
    };
    fDetecteurMouvement.OnMotionDetected = [this](double x, double y) {
        // Positions reported while the detector works on the background are not points of the
        // movement.
        if (!fDetecteurMouvement.ModeFond) NouveaupointSurImage(x, y);
    };
    fDetecteurMouvement.OnPompe = [this] { Pompe(); };
}

TEtudeAVI::~TEtudeAVI() = default;

void TEtudeAVI::SetLongeurEtalon(double v) {
    // Zero would turn every distance into 0 m, and NaN would spoil both conversions, so the
    // previous length stays.
    if (v == 0 || std::isnan(v)) return;
    fLongeurEtalon = v;
    CalculerConversion();
}

void TEtudeAVI::SetAxeVersLaDroite(bool b) {
    fAxeVersLaDroite = b;
    CalculerConversion();
}

void TEtudeAVI::SetAxeVersLeHaut(bool b) {
    fAxeVersLeHaut = b;
    CalculerConversion();
}

// The name is kept when no player is attached or the file does not exist, with no error raised;
// AfterSet later moves such a name to fNomFichierManquant.
void TEtudeAVI::SetNomDuFichier(const std::string& nom) {
    fNomDuFichier = nom;
    fNomFichierManquant.clear();
    if (!fPlayerVideo) return;
    // A name read from a document whose file is gone is kept aside; the player refuses anything
    // but a regular file.
    std::error_code erreur;
    // The overload with an error code reports a path that cannot be examined as not existing,
    // where the other one would throw.
    if (!nom.empty() && !std::filesystem::exists(nom, erreur)) {
        fPlayerVideo->SetFileName("");
        return;
    }
    try {
        fPlayerVideo->SetFileName(nom);
    } catch (...) {
        // A video refused (or its opening stopped) is not the study's video.
        fNomDuFichier.clear();
        throw;
    }
}

// Stricter than SetNomDuFichier: the name is stored only after the player has accepted the file,
// so an exception leaves the study without a name.
void TEtudeAVI::OuvrirFichier(const std::string& nom) {
    fNomDuFichier.clear();
    fNomFichierManquant.clear();
    if (!fPlayerVideo) return;
    // Missing, a loop of links, a folder, unreadable: the player's refusal reaches the caller and
    // nothing stays open.
    fPlayerVideo->SetFileName(nom);
    fNomDuFichier = nom;
}

std::string TEtudeAVI::TextDetecteurMouvement() const {
    return const_cast<TDetecteurMouvement&>(fDetecteurMouvement).TexteXml();
}

void TEtudeAVI::SetTextDetecteurMouvement(const std::string& texte) { fDetecteurMouvement.LitTexteXml(texte); }

// The study and its detector must share one player, because the player's current position decides
// which frame a detected point belongs to.
void TEtudeAVI::Affecte_PlayerVideo(TPlayerVideo* player) {
    fPlayerVideo = player;
    fDetecteurMouvement.Affecte_PlayerVideo(player);
}

void TEtudeAVI::ModeSaisieOrigine() {
    OrigineOK = false;
    fStatusSaisie = SS_Origine;
}

void TEtudeAVI::ModeSaisieEchelle() {
    // Only the first point is cleared. EchellePoint2OK stays as it was so that ClickEchelle can
    // still tell whether a complete scale existed before.
    EchellePoint1OK = false;
    fStatusSaisie = SS_Echelle;
}

void TEtudeAVI::ModeSaisiePoint() {
    // In relative mode the next click is then taken as the reference and not as the moving point.
    RefValide = false;
    fStatusSaisie = SS_Point;
}

void TEtudeAVI::ModeSaisieZoneDetection() {
    fDetecteurMouvement.ZoneDetectPoint1OK = false;
    fStatusSaisie = SS_ZoneDetection;
}

void TEtudeAVI::ModeSaisieObjetDetection() {
    fDetecteurMouvement.ObjetDetectionOK = false;
    fStatusSaisie = SS_ObjetDetection;
}

void TEtudeAVI::StopModeSaisie() { fStatusSaisie = SS_Idle; }

// Maps the picture's width and height to metres around the origin. With scale points (100,200) and
// (400,600), d is 500 pixels; a length of 1 m gives c = 0.002 m per pixel. It has to run again
// after a change of origin, scale, length or axis direction.
void TEtudeAVI::CalculerConversion() {
    if (!OrigineOK || !EchellePoint1OK || !EchellePoint2OK || !fAdaptationX || !fAdaptationY) return;
    const double dx = std::abs(X1Echelle - X2Echelle), dy = std::abs(Y1Echelle - Y2Echelle);
    const double d = std::sqrt(dx * dx + dy * dy);
    // Two identical scale points would divide by zero.
    if (d == 0) return;
    const double c = fLongeurEtalon / d;
    const double w = fPlayerVideo ? fPlayerVideo->WidthVideo() : 0;
    const double h = fPlayerVideo ? fPlayerVideo->HeightVideo() : 0;
    // While the video size is unknown the adapters keep their earlier ranges.
    if (w <= 0 || h <= 0) return;
    // With c = 0.002, a width of 640 and the origin at 320, pixels 0 to 640 become -0.64 to 0.64
    // m; with the axis to the left, 0.64 to -0.64 m.
    if (fAxeVersLaDroite)
        fAdaptationX->DefinirPlages(0, w, c * (0 - XOrigine), c * (w - XOrigine));
    else
        fAdaptationX->DefinirPlages(0, w, c * XOrigine, -c * (w - XOrigine));
    // Video rows count downwards, so an upward axis reverses the sign: with a height of 480 and
    // the origin on row 400, row 0 is 0.8 m and row 480 is -0.16 m.
    if (fAxeVersLeHaut)
        fAdaptationY->DefinirPlages(0, h, c * YOrigine, c * (YOrigine - h));
    else
        fAdaptationY->DefinirPlages(0, h, -c * YOrigine, c * (h - YOrigine));
}

double TEtudeAVI::XReel(double pixel) const {
    // A NaN pixel, meaning no position on the frame, stays NaN and leaves a gap in the curve.
    double r = kNaN;
    if (fAdaptationX && !std::isnan(pixel)) fAdaptationX->Adapter(pixel, &r);
    return r;
}

double TEtudeAVI::YReel(double pixel) const {
    double r = kNaN;
    if (fAdaptationY && !std::isnan(pixel)) fAdaptationY->Adapter(pixel, &r);
    return r;
}

int TEtudeAVI::XPixel(double metres) const {
    double r = kNaN;
    if (fAdaptationX) fAdaptationX->AdapterInverse(metres, &r);
    // -1 means no position, the same mark the pixel memory uses, so the result can be stored there
    // directly.
    return std::isfinite(r) ? static_cast<int>(std::nearbyint(r)) : -1;
}

int TEtudeAVI::YPixel(double metres) const {
    double r = kNaN;
    if (fAdaptationY) fAdaptationY->AdapterInverse(metres, &r);
    return std::isfinite(r) ? static_cast<int>(std::nearbyint(r)) : -1;
}

void TEtudeAVI::DefinirOrigine(int x, int y) {
    XOrigine = x;
    YOrigine = y;
    OrigineOK = true;
    CalculerConversion();
}

// No conversion is computed here, since the second point is still to come.
void TEtudeAVI::DefinirPoint1Echelle(int x, int y) {
    X1Echelle = x;
    Y1Echelle = y;
    EchellePoint1OK = true;
}

// Makes the scale horizontal or vertical, whichever is nearer. From (100,100), a point at
// (180,130) moves 30 down against 80 across and becomes (180,100); when both distances are equal
// the scale is vertical.
void TEtudeAVI::SnapEchelle(int x1, int y1, int& x, int& y) const {
    if (!ForceEchelleDroit) return;
    if (std::abs(y - y1) < std::abs(x - x1))
        y = y1;
    else
        x = x1;
}

void TEtudeAVI::DefinirPoint2Echelle(int x, int y) {
    SnapEchelle(X1Echelle, Y1Echelle, x, y);
    // Raised before anything is stored, so the former second point is untouched.
    if (x == X1Echelle && y == Y1Echelle) LeveErreurNiveau1(MsgEchelleNonValide());
    X2Echelle = x;
    Y2Echelle = y;
    EchellePoint2OK = true;
    CalculerConversion();
}

void TEtudeAVI::ClickSurDCAPlayer(int x, int y) {
    if (!fPlayerVideo) return;
    double xv = 0, yv = 0;
    fPlayerVideo->XYPlayerToXYVideo(static_cast<double>(x), static_cast<double>(y), xv, yv);
    // Origin, scale and zone are kept as whole pixels, while a measured point goes on unrounded,
    // so a click on an enlarged picture keeps its fraction of a pixel.
    const int xi = static_cast<int>(std::nearbyint(xv)), yi = static_cast<int>(std::nearbyint(yv));
    switch (fStatusSaisie) {
    case SS_Origine:
        DefinirOrigine(xi, yi);
        fStatusSaisie = SS_Idle;
        Invalide();
        break;
    case SS_Echelle:
        ClickEchelle(xi, yi);
        break;
    case SS_Point:
        ClickPoint(xv, yv);
        break;
    case SS_ZoneDetection:
        // The zone takes two clicks: the first leaves the mode active, the second ends it.
        if (!fDetecteurMouvement.ZoneDetectPoint1OK) {
            fDetecteurMouvement.DefinirPoint1ZoneDetection(xi, yi);
        } else {
            fDetecteurMouvement.DefinirPoint2ZoneDetection(xi, yi);
            fStatusSaisie = SS_Idle;
        }
        Invalide();
        break;
    case SS_ObjetDetection:
        fDetecteurMouvement.Init(fPlayerVideo->WidthVideo(), fPlayerVideo->HeightVideo());
        fDetecteurMouvement.DefinirCouleurObjet(xi, yi);
        fStatusSaisie = SS_Idle;
        break;
    case SS_Idle:
        break;
    }
}

void TEtudeAVI::ClickEchelle(int x, int y) {
    if (!EchellePoint1OK) {
        // The old scale must be saved before DefinirPoint1Echelle overwrites its first point.
        fEchellePrecedente = {EchellePoint2OK, X1Echelle, Y1Echelle, X2Echelle, Y2Echelle};
        DefinirPoint1Echelle(x, y);
        // Without this the new first point would pair with the old second point as if the scale
        // were complete.
        EchellePoint2OK = false;
        return;
    }
    // Second click: a previous complete scale comes back on Cancel.
    std::string erreur;
    try {
        DefinirPoint2Echelle(x, y);
    } catch (const std::exception& e) {
        // The message is held back until the input mode, the scale and the display are settled,
        // then raised at the end.
        erreur = e.what();
    }
    fStatusSaisie = SS_Idle;
    std::string texte = FloatToStr(fLongeurEtalon);
    bool annule = false;
    // Asks again until the text is a number or the user cancels. An answer of 0 ends the loop, but
    // SetLongeurEtalon ignores it and the previous length stays.
    for (;;) {
        if (!DemandeLongueur || !DemandeLongueur(texte)) {
            annule = true;
            break;
        }
        const double v = StrToFloatSecurise(texte);
        if (!std::isnan(v)) {
            SetLongeurEtalon(v);
            break;
        }
    }
    if (annule) {
        // Only the points need restoring, as the length changes only when an answer is accepted.
        if (fEchellePrecedente.Valide) {
            X1Echelle = fEchellePrecedente.X1;
            Y1Echelle = fEchellePrecedente.Y1;
            X2Echelle = fEchellePrecedente.X2;
            Y2Echelle = fEchellePrecedente.Y2;
            EchellePoint1OK = EchellePoint2OK = true;
            CalculerConversion();
        } else {
            EchellePoint1OK = EchellePoint2OK = false;
            X1Echelle = Y1Echelle = X2Echelle = Y2Echelle = 0;
        }
    }
    Invalide();
    if (!erreur.empty()) LeveErreurNiveau1(erreur);
}

void TEtudeAVI::ClickPoint(double x, double y) {
    if (!ConversionOK()) return;
    // The curves are made at the first point, and again if they have since gone from the document.
    if (!CourbeOK || !FournirCourbeX() || !FournirCourbeY()) CreationDesCourbes();
    // An unreadable frame takes no point: the click goes on to the next frame.
    if (fPlayerVideo->ImageIllisible()) {
        if (!NextFrame()) {
            fStatusSaisie = SS_Idle;
            Invalide();
        }
        return;
    }
    // Relative motion takes two clicks per frame: the first sets the reference and stays on the
    // frame, the second gives the point and moves on.
    if (MvtRelatif && !RefValide) {
        XRef = x;
        YRef = y;
        RefValide = true;
        return;
    }
    NouveaupointSurImage(x, y);
    // The end of the video also ends the input of points.
    if (!NextFrame()) {
        fStatusSaisie = SS_Idle;
        Invalide();
    }
    // The reference may move as well, so the next frame needs its own.
    RefValide = false;
}

void TEtudeAVI::NouveaupointSurImage(double x, double y) {
    if (!CourbeOK || !ConversionOK()) return;
    double xm = XReel(x), ym = YReel(y);
    if (MvtRelatif) {
        // Subtracting after conversion cancels the origin: at 0.002 m per pixel with the axis to
        // the right, x = 350 against a reference of 300 gives 0.1 m.
        xm -= XReel(XRef);
        ym -= YReel(YRef);
    }
    // A position that was not found is stored as -1 for the marker and NaN for the curves.
    int xv = -1, yv = -1;
    if (!std::isnan(x) && !std::isnan(y)) {
        xv = static_cast<int>(std::nearbyint(x));
        yv = static_cast<int>(std::nearbyint(y));
    }
    Nouveaupoint(xv, yv, xm, ym);
}

void TEtudeAVI::Nouveaupoint(int xVideo, int yVideo, double xm, double ym) {
    const ComPtr<ICourbe2D> cx = FournirCourbeX(), cy = FournirCourbeY();
    if (!cx || !cy || !fPlayerVideo) return;
    const ComPtr<ICourbe1D> xx = VariableDe(cx, true), xy = VariableDe(cx, false);
    const ComPtr<ICourbe1D> yx = VariableDe(cy, true), yy = VariableDe(cy, false);
    // Frames before the first detected position are skipped, and so are unreadable frames.
    if (std::isnan(xm) && NbData(xy) == 0) return;
    if (fPlayerVideo->ImageIllisible()) return;
    const int frame = static_cast<int>(fPlayerVideo->Position());
    // The first point fixes the frame from which time is counted, so it must be set before the
    // index and the time are worked out.
    if (NbData(xy) == 0) IndexPremierPoint = frame;
    const int i = IndexPoint(frame);
    if (i < 0) return;
    // The memory may not be sized yet. Setting it up resets all markers to -1; if the index is
    // still out of range, only the marker is dropped and the curves get their point all the same.
    if (static_cast<size_t>(i) >= fMemoireX.size()) InitialiserMemoire();
    if (static_cast<size_t>(i) < fMemoireX.size()) {
        fMemoireX[static_cast<size_t>(i)] = xVideo;
        fMemoireY[static_cast<size_t>(i)] = yVideo;
    }
    // The frame's own time in the media, from the first point's frame.
    const double t = fPlayerVideo->TempsImage(frame) - fPlayerVideo->TempsImage(IndexPremierPoint);
    // Each curve has its own time variable, so t is written twice, at the same index as the
    // positions.
    OleCheck(xy->Set_Valeur(xm, i));
    OleCheck(xx->Set_Valeur(t, i));
    OleCheck(yy->Set_Valeur(ym, i));
    OleCheck(yx->Set_Valeur(t, i));
}

void TEtudeAVI::InitialiserMemoire() {
    // One entry per frame. A negative count is raised to 0, because as an unsigned size it would
    // become enormous.
    const size_t n = fPlayerVideo ? static_cast<size_t>(std::max<int64_t>(0, fPlayerVideo->FrameCount())) : 0;
    fMemoireX.assign(n, -1);
    fMemoireY.assign(n, -1);
}

void TEtudeAVI::CreationDesCourbes() {
    InitialiserMemoire();
    CourbeOK = true;
    ComPtr<ICourbes2D> courbes = ManagerCourbes();
    if (!courbes) return;
    auto cree = [&](const std::string& nom, std::string& idf) {
        ComPtr<ICourbe2D> c;
        OleCheck(courbes->CreationCourbe2DEx(nom, NomCourbeTraduit("Temps"), kIDFMetre, kIDFTemps, 0, WB_FALSE, WB_TRUE, c.Put()));
        TGUID g{};
        OleCheck(c->Get_IDF(&g));
        // Keeping the identifier and not the name lets the study find its curve again whatever the
        // curve is called later.
        idf = GUIDToString(g);
        OleCheck(VariableDe(c, false)->Set_Style(4));
    };
    cree(MsgMouvementX(), CourbeX);
    cree(MsgMouvementY(), CourbeY);
}

// Null when the manager is missing, when no identifier is stored or when the document no longer
// has the curve; callers must test it.
ComPtr<ICourbe2D> TEtudeAVI::FournirCourbeX() const {
    ComPtr<ICourbe2D> c;
    ComPtr<ICourbes2D> courbes = ManagerCourbes();
    if (courbes && !CourbeX.empty() &&
        courbes->RechercherCourbeParIDF(TFctGuid::StringToGuidSecurise(CourbeX), c.Put()) != S_OK)
        return nullptr;
    return c;
}

ComPtr<ICourbe2D> TEtudeAVI::FournirCourbeY() const {
    ComPtr<ICourbe2D> c;
    ComPtr<ICourbes2D> courbes = ManagerCourbes();
    if (courbes && !CourbeY.empty() &&
        courbes->RechercherCourbeParIDF(TFctGuid::StringToGuidSecurise(CourbeY), c.Put()) != S_OK)
        return nullptr;
    return c;
}

// Empties the curves without deleting them, so their identifiers stay valid and the next point
// starts a new series. The memory keeps its size.
void TEtudeAVI::ViderLesCourbes() {
    for (const auto& c : {FournirCourbeX(), FournirCourbeY()})
        for (bool x : {true, false})
            if (const auto v = VariableDe(c, x)) OleCheck(v->Set_NbData(0));
    PositionEnCours = 0;
    std::fill(fMemoireX.begin(), fMemoireX.end(), -1);
    std::fill(fMemoireY.begin(), fMemoireY.end(), -1);
}

std::pair<int, int> TEtudeAVI::Marqueur(int frame) const {
    const int i = IndexPoint(frame);
    // Frames outside the memory look just like frames without a point, so callers can pass any
    // frame number.
    if (i < 0 || static_cast<size_t>(i) >= fMemoireX.size()) return {-1, -1};
    return {fMemoireX[static_cast<size_t>(i)], fMemoireY[static_cast<size_t>(i)]};
}

bool TEtudeAVI::PointEnCoursOk() const {
    if (fMemoireX.empty() || !fPlayerVideo) return false;
    const auto [x, y] = Marqueur(static_cast<int>(fPlayerVideo->Position()));
    return x != -1 && y != -1;
}

void TEtudeAVI::SupprimerPointEnCours() {
    if (!fPlayerVideo) return;
    const int i = IndexPoint(static_cast<int>(fPlayerVideo->Position()));
    if (i >= 0 && static_cast<size_t>(i) < fMemoireX.size()) {
        fMemoireX[static_cast<size_t>(i)] = -1;
        fMemoireY[static_cast<size_t>(i)] = -1;
    }
    Invalide();
    if (i < 0) return;
    // The point becomes NaN and is not taken out, since removing it would shift the later points
    // away from their frames.
    for (const auto& c : {FournirCourbeX(), FournirCourbeY()})
        if (c && i < NbData(VariableDe(c, false))) OleCheck(c->Set_Point(kNaN, kNaN, i, WB_FALSE));
}

void TEtudeAVI::DetectionAutomatique() {
    Pompe();
    // StopDetection is read again after each Pompe, so a stop that arrives during one stage skips
    // those that follow. The background is determined before the movement.
    if (!fDetecteurMouvement.StopDetection) fDetecteurMouvement.DetermineFond();
    Pompe();
    if (!fDetecteurMouvement.StopDetection) fDetecteurMouvement.DetermineMouvemant();
    Pompe();
    if (!fDetecteurMouvement.StopDetection && fPlayerVideo) fPlayerVideo->SetPosition(fDetecteurMouvement.PremierFrame);
    // Also done after a stop, so whatever was found becomes visible.
    MasquePoint = MasqueOrigine = MasqueEchelle = MasqueZoneDetection = false;
    Invalide();
}

void TEtudeAVI::Play() {
    if (fPlayerVideo) fPlayerVideo->Play();
}

void TEtudeAVI::Pause() {
    if (fPlayerVideo) fPlayerVideo->Pause();
}

void TEtudeAVI::Stop() {
    if (fPlayerVideo) fPlayerVideo->Stop();
}

// False also when no video is open, which ClickPoint treats like the end of the video.
bool TEtudeAVI::NextFrame() { return fPlayerVideo && fPlayerVideo->Open() && fPlayerVideo->NextFrame(); }

void TEtudeAVI::PreviousFrame() {
    if (fPlayerVideo && fPlayerVideo->Open()) fPlayerVideo->PrecFrame();
}

void TEtudeAVI::FirstFrame() {
    // Goes to the first measured point, which is not necessarily frame 0 of the video.
    if (fPlayerVideo && fPlayerVideo->Open()) fPlayerVideo->SetPosition(IndexPremierPoint);
}

void TEtudeAVI::LastFrame() {
    if (fPlayerVideo && fPlayerVideo->Open()) fPlayerVideo->LastFrame();
}

void TEtudeAVI::AugmenteZoom() {
    // Steps of 5 % up to 10 times: starting from 1, the limit is reached at the 48th step.
    ValeurZoom = std::min(10.0, ValeurZoom * 1.05);
    Invalide();
}

void TEtudeAVI::DiminueZoom() {
    ValeurZoom = std::max(1.0, ValeurZoom / 1.05);
    Invalide();
}

void TEtudeAVI::MoveSurDCAPlayer(int x, int y) {
    // A call with (-1, -1) keeps the last mouse position and only asks for the redraw below.
    if (x != -1 || y != -1) {
        fSourisX = x;
        fSourisY = y;
    }
    // Redraws only while a line or rectangle follows the mouse; other moves change nothing in the
    // picture.
    if (fStatusSaisie == SS_Origine || (fStatusSaisie == SS_Echelle && EchellePoint1OK) ||
        (fStatusSaisie == SS_ZoneDetection && fDetecteurMouvement.ZoneDetectPoint1OK))
        Invalide();
}

void TEtudeAVI::Clear() {
    OrigineOK = EchellePoint1OK = EchellePoint2OK = false;
    Invalide();
    SetNomDuFichier("");
    IndexPremierPoint = 0;
    fDetecteurMouvement.ZoneDetectPoint1OK = fDetecteurMouvement.ZoneDetectPoint2OK = false;
    // The curves stay in the document, but the next clicked point will create new ones.
    CourbeOK = false;
}

void TEtudeAVI::AfterSet() {
    std::error_code erreur;
    if (fNomDuFichier.empty() || !std::filesystem::exists(fNomDuFichier, erreur) || !fPlayerVideo ||
        !fPlayerVideo->Open()) {
        // The missing name is set aside, and an empty fNomDuFichier then means that no video is
        // open.
        if (!fNomDuFichier.empty()) fNomFichierManquant = fNomDuFichier;
        fNomDuFichier.clear();
        return;
    }
    // Must come before the loop below, which converts metres back to pixels.
    CalculerConversion();
    InitialiserMemoire();
    PositionEnCours = std::max(PositionEnCours, IndexPremierPoint);
    fPlayerVideo->SetPosition(PositionEnCours);
    const ComPtr<ICourbe2D> cx = FournirCourbeX(), cy = FournirCourbeY();
    if (!cx || !cy) return;
    const ComPtr<ICourbe1D> vx = VariableDe(cx, false), vy = VariableDe(cy, false);
    // The shortest of the three bounds the loop, as the curves may have been edited or the video
    // may have fewer frames than they have points.
    const int32_t n = std::min({NbData(vx), NbData(vy), static_cast<int32_t>(fMemoireX.size())});
    for (int32_t i = 0; i < n; ++i) {
        double x = kNaN, y = kNaN;
        OleCheck(vx->Get_Valeur(i, &x));
        OleCheck(vy->Get_Valeur(i, &y));
        // A gap in either curve leaves the marker at -1.
        if (std::isnan(x) || std::isnan(y)) continue;
        fMemoireX[static_cast<size_t>(i)] = XPixel(x);
        fMemoireY[static_cast<size_t>(i)] = YPixel(y);
    }
}

// ---- Drawing

QPointF TEtudeAVI::VersControle(double x, double y) const {
    double cx = 0, cy = 0;
    if (fPlayerVideo) fPlayerVideo->XYVideoTOXYPlayer(x, y, cx, cy);
    return {cx, cy};
}

// Four strokes forming the two heads, each stroke 7 pixels along and 7 across. From (0,0) to
// (100,0) they end at (7,7), (7,-7), (93,7) and (93,-7); for a segment of 20 pixels the first two
// end at (-7,-7) and (-7,7).
std::vector<QLineF> TEtudeAVI::FlechesEchelle(QPointF a, QPointF b) {
    const QLineF segment(a, b);
    const double longueur = segment.length();
    // A segment without length has no direction, and the division below would fail.
    if (longueur == 0) return {};
    const QPointF u = (b - a) / longueur; // from a towards b
    const QPointF n(-u.y(), u.x());
    // Above 30 pixels the strokes go into the segment (heads pointing outwards), else outside.
    const double sens = longueur > 30 ? 1.0 : -1.0;
    std::vector<QLineF> traits;
    for (const auto& [bout, direction] : {std::pair{a, u}, std::pair{b, -u}}) {
        traits.emplace_back(bout, bout + 7 * sens * (direction + n));
        traits.emplace_back(bout, bout + 7 * sens * (direction - n));
    }
    return traits;
}

void TEtudeAVI::TracerOrigine(QPainter& p) {
    if (!fPlayerVideo) return;
    const TRectImage r = fPlayerVideo->RectImage();
    const QPointF o = VersControle(XOrigine, YOrigine);
    // The pale solid lines lie under the dotted ones and fill their gaps, which keeps the axes
    // readable on a dark picture.
    p.setPen(QPen(QColor(255, 185, 185), 1));
    p.drawLine(QPointF(o.x(), r.Haut), QPointF(o.x(), r.Haut + r.Hauteur));
    p.drawLine(QPointF(r.Gauche, o.y()), QPointF(r.Gauche + r.Largeur, o.y()));
    p.setPen(QPen(Couleur(CouleurOrigine), 1, Qt::DotLine));
    p.drawLine(QPointF(o.x(), r.Haut), QPointF(o.x(), r.Haut + r.Hauteur));
    p.drawLine(QPointF(r.Gauche, o.y()), QPointF(r.Gauche + r.Largeur, o.y()));
}

void TEtudeAVI::TracerEchelle(QPainter& p) {
    const QPointF a = VersControle(X1Echelle, Y1Echelle), b = VersControle(X2Echelle, Y2Echelle);
    p.setPen(QPen(QColor(0, 0, 128), 1));
    p.drawLine(a, b);
    p.setPen(QPen(Qt::blue, 2));
    p.drawLine(a, b);
    for (const QLineF& t : FlechesEchelle(a, b)) p.drawLine(t);
    // The length is shown by a label outside the painting; TraceTotal hides it again when the
    // scale is not drawn.
    if (OnLabelEtalon) {
        std::string valeur = FloatToStr(fLongeurEtalon) + " m";
        if (IEdition* e = EditionGraphe()) {
            try {
                valeur = ValeurAvecUniteEnTexte(*e, kIDFMetre, false, fLongeurEtalon);
            } catch (const std::exception&) {
                // A document without the metre keeps the plain value.
            }
        }
        const std::string texte = i18n::_("Etalon :") + " " + valeur;
        OnLabelEtalon(true, texte);
    }
}

void TEtudeAVI::TracerZoneDetection(QPainter& p) {
    const auto& d = fDetecteurMouvement;
    const QPointF a = VersControle(d.X1Zone, d.Y1Zone), b = VersControle(d.X2Zone, d.Y2Zone);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 176, 255), 1));
    p.drawRect(QRectF(a + QPointF(1, 1), b - QPointF(1, 1)));
    p.setPen(QPen(Couleur(CouleurZoneDetection), 1));
    p.drawRect(QRectF(a, b));
}

// Walks back to the third marked frame before the current one: with markers on 5, 7 and 8 and the
// current frame 10, it gives 5. With fewer than three it gives 0, so all earlier markers are
// shown.
int TEtudeAVI::PremierIndexAffiche(int courant) const {
    int valides = 0;
    for (int f = courant - 1; f >= 0; --f) {
        const auto [x, y] = Marqueur(f);
        if (x != -1 && y != -1 && ++valides == 3) return f;
    }
    return 0;
}

void TEtudeAVI::TracerPoints(QPainter& p) {
    if (!CourbeOK || !fPlayerVideo) return;
    const int courant = static_cast<int>(fPlayerVideo->Position());
    const int dernier = AfficherTousLesPoints ? static_cast<int>(fPlayerVideo->StopFrame()) : courant;
    const int premier = AfficherTousLesPoints ? 0 : PremierIndexAffiche(courant);
    p.setPen(Qt::NoPen);
    // Drawn from the latest frame to the earliest, so where markers overlap the earlier one lies
    // on top.
    for (int f = dernier; f >= premier; --f) {
        const auto [x, y] = Marqueur(f);
        if (x == -1 || y == -1) continue;
        const QPointF c = VersControle(x, y);
        const bool enCours = f == courant;
        p.setBrush(Couleur(enCours ? CouleurPointEnCoursExt : CouleurPointExt));
        // A 5-pixel square with a 3-pixel one inside it leaves a border of one pixel in the outer
        // colour.
        p.drawRect(QRectF(c.x() - 2, c.y() - 2, 5, 5));
        p.setBrush(Couleur(enCours ? CouleurPointEnCoursInt : CouleurPointInt));
        p.drawRect(QRectF(c.x() - 1, c.y() - 1, 3, 3));
    }
    p.setBrush(Qt::NoBrush);
}

// Previews the element being placed. It uses the player without testing it, so it relies on the
// check at the start of TraceTotal.
void TEtudeAVI::TracerElastique(QPainter& p) {
    if (fSourisX == -1 && fSourisY == -1) return;
    double xv = 0, yv = 0;
    fPlayerVideo->XYPlayerToXYVideo(static_cast<double>(fSourisX), static_cast<double>(fSourisY), xv, yv);
    int xi = static_cast<int>(std::nearbyint(xv)), yi = static_cast<int>(std::nearbyint(yv));
    p.save();
    // White combined by exclusive-or inverts the pixels beneath, so the line shows on light and
    // dark pictures; restore() puts the normal mode back.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(Qt::NoBrush);
    if (fStatusSaisie == SS_Origine) {
        const TRectImage r = fPlayerVideo->RectImage();
        const QPointF o = VersControle(xi, yi);
        p.drawLine(QPointF(o.x(), r.Haut), QPointF(o.x(), r.Haut + r.Hauteur));
        p.drawLine(QPointF(r.Gauche, o.y()), QPointF(r.Gauche + r.Largeur, o.y()));
    } else if (fStatusSaisie == SS_Echelle && EchellePoint1OK) {
        // The same alignment as at the click, so the preview shows the scale that will be stored.
        SnapEchelle(X1Echelle, Y1Echelle, xi, yi);
        p.drawLine(VersControle(X1Echelle, Y1Echelle), VersControle(xi, yi));
    } else if (fStatusSaisie == SS_ZoneDetection && fDetecteurMouvement.ZoneDetectPoint1OK) {
        p.drawRect(QRectF(VersControle(fDetecteurMouvement.X1Zone, fDetecteurMouvement.Y1Zone), VersControle(xi, yi)));
    }
    p.restore();
}

// An element being placed is left out of the fixed drawing, as TracerElastique shows it at the
// mouse position. The order matters: the markers cover the axes and the scale, and the preview
// comes last because it inverts what is already painted.
void TEtudeAVI::TraceTotal(QPainter& p) {
    if (!fPlayerVideo || !fPlayerVideo->Open()) return;
    if (OrigineOK && !MasqueOrigine && fStatusSaisie != SS_Origine) TracerOrigine(p);
    if (EchelleOK() && !MasqueEchelle && fStatusSaisie != SS_Echelle && fStatusSaisie != SS_Point)
        TracerEchelle(p);
    else if (OnLabelEtalon)
        OnLabelEtalon(false, {});
    if (fDetecteurMouvement.ZoneDetectionOK() && !MasqueZoneDetection && fStatusSaisie != SS_ZoneDetection)
        TracerZoneDetection(p);
    if (!MasquePoint) TracerPoints(p);
    TracerElastique(p);
}

void TEtudeAVI::TracerZoom(const QImage& controle, QImage& zoom) const {
    if ((fSourisX == -1 && fSourisY == -1) || zoom.isNull()) return;
    // Half the size of the source area: a zoom image 200 pixels wide at a factor of 2 gives dx =
    // 50, so 100 pixels around the mouse are stretched to 200.
    const int dx = static_cast<int>(std::nearbyint(zoom.width() / ValeurZoom / 2));
    const int dy = static_cast<int>(std::nearbyint(zoom.height() / ValeurZoom / 2));
    QPainter p(&zoom);
    // Near an edge the source area runs past the control's picture, and the black stays visible
    // there.
    p.fillRect(zoom.rect(), Qt::black);
    p.drawImage(zoom.rect(), controle, QRect(fSourisX - dx, fSourisY - dy, 2 * dx, 2 * dy));
    const QPointF c(zoom.width() / 2.0, zoom.height() / 2.0);
    p.setPen(QPen(Qt::red, 1, Qt::DotLine));
    p.drawLine(QPointF(0, c.y()), QPointF(zoom.width(), c.y()));
    p.drawLine(QPointF(c.x(), 0), QPointF(c.x(), zoom.height()));
    p.setBrush(Qt::NoBrush);
    // Ten circles centred on the aimed pixel, with radii from 15 to 150 in steps of 15, odd ones
    // red and even ones blue.
    for (int i = 1; i <= 10; ++i) {
        p.setPen(QPen(i % 2 == 1 ? Qt::red : Qt::blue, 1));
        p.drawEllipse(c, 15.0 * i, 15.0 * i);
    }
}
