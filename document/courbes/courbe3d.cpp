/*
 * Stores a surface as an X axis, a Y axis and a flat array of Z values with one row per X, and
 * derives sections, images and scales from it. Two independent sets of linear scales exist.
 * DefinirImage computes the image scales, which the index and Z conversions use, so it has to run
 * before them. CalculerEchelles computes the 3D scales, which the Lit methods apply only while
 * fReadMode3D is on. Changing a value updates neither set. Grids are saved as hexadecimal texts,
 * and AfterSet brings their lengths back into agreement after loading.
 */
#include "document/courbes/courbe3d.h"

#include "document/base/routinesdocument.h"
#include "document/base/proprietes.h"
#include "shared/safearray.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {
template <class T> void Sortie(T* out, T v) {
    if (out) *out = v;
}
// 1 / (haut - bas), with 1000 for an empty range.
double Inverse(double bas, double haut) { return haut == bas ? 1000.0 : 1.0 / (haut - bas); }
// Linear interpolation between (e, c) and (d, b) at a; slope 1000 when d equals e.
double Lineaire(double e, double c, double d, double b, double a) {
    const double g = d == e ? 1000.0 : (b - c) / (d - e);
    // For (2, 10) and (4, 20) the slope is 5, so a = 3 gives 15. A position outside the interval
    // is extrapolated along the same line.
    return c + (a - e) * g;
}
// Nearest integer, a half going to the even one; out of range values are limited.
int32_t Arrondi(double v) {
    // NaN would pass through the limits below, and converting it to an integer is undefined.
    if (std::isnan(v)) return 0;
    v = std::nearbyint(v);
    // Limited while still a double, because converting an out-of-range value to int32_t is
    // undefined. Before that, 2.5 has become 2 and 3.5 has become 4.
    return static_cast<int32_t>(std::clamp(v, double(std::numeric_limits<int32_t>::min()),
                                           double(std::numeric_limits<int32_t>::max())));
}
} // namespace

TCourbe3D::TCourbe3D() = default;
TCourbe3D::~TCourbe3D() { Redimensionne(0, 0); }

// Keeps the values common to the old and new sizes and fills the rest with 0. The new arrays are
// complete before the swaps, so a refused size or a failed allocation leaves the surface
// unchanged.
void TCourbe3D::Redimensionne(int32_t n, int32_t m) {
    n = std::max(n, 0);
    m = std::max(m, 0);
    // The product is taken in 64 bits so that it cannot overflow. The separate checks are needed
    // as well: with m = 0 the product is 0 however large n is.
    VerifieNombrePoints(int64_t{n} * m);
    VerifieNombrePoints(n);
    VerifieNombrePoints(m);
    std::vector<double> x(static_cast<size_t>(n), 0.0), y(static_cast<size_t>(m), 0.0);
    std::vector<double> z(static_cast<size_t>(n) * static_cast<size_t>(m), 0.0);
    const size_t ly = fY.size();
    const size_t nx = std::min<size_t>(static_cast<size_t>(n), fX.size());
    const size_t ny = std::min<size_t>(static_cast<size_t>(m), ly);
    std::copy_n(fX.begin(), nx, x.begin());
    std::copy_n(fY.begin(), ny, y.begin());
    // Rows have to be copied one by one because their length changes: going from 3 to 2 values per
    // row, element (1, 0) moves from position 3 to position 2.
    for (size_t i = 0; i < nx; ++i)
        for (size_t j = 0; j < ny; ++j) z[i * static_cast<size_t>(m) + j] = fZ[i * ly + j];
    fX.swap(x);
    fY.swap(y);
    fZ.swap(z);
}

// The axes and the Z values are loaded from separate texts whose lengths may disagree. Z is cut or
// filled with NaN to one value per grid node, which the index arithmetic elsewhere relies on.
void TCourbe3D::AfterSet() {
    fDecalageY = std::max(fDecalageY, 0);
    const size_t attendu = fX.size() * fY.size();
    if (fZ.size() != attendu) fZ.resize(attendu, NaNPirox);
}

// LitX, LitY and LitZ are the reading side of the 3D mode: they return the stored value, or its
// scaled form while fReadMode3D is on.
double TCourbe3D::LitX(int32_t i) const { return fReadMode3D ? X(i) * aX3 + bX3 : X(i); }
double TCourbe3D::LitY(int32_t j) const { return fReadMode3D ? Y(j) * aY3 + bY3 : Y(j); }
double TCourbe3D::LitZ(int32_t i, int32_t j) const { return fReadMode3D ? Z(i, j) * aZ3 + bZ3 : Z(i, j); }

// Equal neighbours are accepted, and an axis of fewer than two values counts as ascending.
bool TCourbe3D::Croissant(bool surY) const {
    const int32_t n = surY ? NbY() : NbX();
    for (int32_t k = 1; k < n; ++k) {
        const double a = surY ? Y(k - 1) : X(k - 1), b = surY ? Y(k) : X(k);
        // NaN fails the comparison: such an axis is searched value by value.
        if (!(a <= b)) return false;
    }
    return true;
}

// Without plusProche, returns the lower index of the cell for v, from 0 to n - 2, so that index +
// 1 is valid; values beyond the axis fall in the first or last cell. With plusProche, returns the
// nearer end, the lower one on a tie. Pass croissant as true only when the method Croissant
// confirms it, since halving needs an ordered axis.
int32_t TCourbe3D::Recherche(double v, bool surY, bool plusProche, bool croissant) const {
    const int32_t n = surY ? NbY() : NbX();
    if (n < 2) return 0;
    auto a = [&](int32_t k) { return surY ? Y(k) : X(k); };
    int32_t t = 1;
    if (croissant) {
        // The first of 1 .. n - 2 not below v, else n - 1: what the walk below finds, by halves.
        int32_t bas = 1, haut = n - 1;
        // On the axis 0, 10, 20, 30 with v = 14, the middle 2 lowers haut to 2, then the middle 1
        // raises bas to 2. So t = 2 and the cell is 1, between 10 and 20.
        while (bas < haut) {
            const int32_t milieu = bas + (haut - bas) / 2;
            if (v > a(milieu))
                bas = milieu + 1;
            else
                haut = milieu;
        }
        t = bas;
    } else {
        while (t < n - 1 && v > a(t)) ++t;
    }
    if (!plusProche) return t - 1;
    return std::fabs(v - a(t - 1)) > std::fabs(v - a(t)) ? t : t - 1;
}

// Ignores NaN. When no number is found it returns false and leaves mini and maxi untouched, so
// callers initialise them.
bool TCourbe3D::MinMaxZ(double& mini, double& maxi) const {
    bool trouve = false;
    for (int32_t i = 0; i < NbX(); ++i)
        for (int32_t j = 0; j < NbY(); ++j) {
            const double z = Z(i, j);
            if (std::isnan(z)) continue;
            if (!trouve) mini = maxi = z;
            mini = std::min(mini, z);
            maxi = std::max(maxi, z);
            trouve = true;
        }
    return trouve;
}

// Tests both axes on each call. Loops over many points should test once and use the other
// overload, as DefinirImage does.
double TCourbe3D::Interpole(double x, double y) const { return Interpole(x, y, Croissant(false), Croissant(true)); }

double TCourbe3D::Interpole(double x, double y, bool croissantX, bool croissantY) const {
    if (NbX() < 2 || NbY() < 2) return 0;
    const int32_t i = Recherche(x, false, false, croissantX), j = Recherche(y, true, false, croissantY);
    // Interpolates along X on the two Y lines of the cell, then along Y between the results. At
    // the centre of a cell with 0 and 10 on one line and 20 and 30 on the other, r1 = 5, r2 = 25
    // and the result is 15.
    const double r1 = Lineaire(X(i), Z(i, j), X(i + 1), Z(i + 1, j), x);
    const double r2 = Lineaire(X(i), Z(i, j + 1), X(i + 1), Z(i + 1, j + 1), x);
    return Lineaire(Y(j), r1, Y(j + 1), r2, y);
}

std::string TCourbe3D::VersHexa(const std::vector<double>& v) {
    std::string r;
    r.reserve(v.size() * 16);
    char t[17];
    for (double d : v) {
        std::snprintf(t, sizeof t, "%016llX", static_cast<unsigned long long>(std::bit_cast<uint64_t>(d)));
        r += t;
    }
    return r;
}

std::vector<double> TCourbe3D::DepuisHexa(const std::string& texte) {
    std::vector<double> r;
    r.reserve(texte.size() / 16);
    // An incomplete group at the end is ignored: 40 characters give 2 values.
    for (size_t p = 0; p + 16 <= texte.size(); p += 16) {
        uint64_t bits = 0;
        bool valide = true;
        for (size_t k = 0; k < 16; ++k) {
            const char c = texte[p + k];
            int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
            if (d < 0) valide = false;
            bits = (bits << 4) | static_cast<uint64_t>(d < 0 ? 0 : d);
        }
        // A group with a bad digit becomes NaN instead of being skipped, so the values after it
        // keep their positions in the grid.
        r.push_back(valide ? std::bit_cast<double>(bits) : NaNPirox);
    }
    return r;
}

HRESULT TCourbe3D::Get_NbX(int32_t* out) noexcept {
    return SafeCall([&] { Sortie(out, NbX()); });
}
HRESULT TCourbe3D::Get_NbY(int32_t* out) noexcept {
    return SafeCall([&] { Sortie(out, NbY()); });
}
HRESULT TCourbe3D::Set_NbData(int32_t n, int32_t m) noexcept {
    return SafeCall([&] { Redimensionne(n, m); });
}
HRESULT TCourbe3D::Get_ClassDeCourbe(TGUID* out) noexcept {
    return SafeCall([&] { Sortie(out, fClassDeCourbe); });
}
HRESULT TCourbe3D::Set_ClassDeCourbe(TGUID v) noexcept {
    return SafeCall([&] { fClassDeCourbe = v; });
}
HRESULT TCourbe3D::Set_ValeurX(int32_t i, double v) noexcept {
    return SafeCall([&] {
        // An index outside the axis is ignored without an error; the Y and Z setters do the same.
        if (i >= 0 && i < NbX()) fX[static_cast<size_t>(i)] = v;
    });
}
HRESULT TCourbe3D::Set_ValeurY(int32_t j, double v) noexcept {
    return SafeCall([&] {
        // Tested against the stored length of the axis, where the reading methods test against
        // NbY().
        if (j >= 0 && static_cast<size_t>(j) < fY.size()) fY[static_cast<size_t>(j)] = v;
    });
}
HRESULT TCourbe3D::Set_ValeurZ(int32_t i, int32_t j, double v) noexcept {
    return SafeCall([&] {
        if (i >= 0 && i < NbX() && j >= 0 && static_cast<size_t>(j) < fY.size())
            fZ[static_cast<size_t>(i) * fY.size() + static_cast<size_t>(j)] = v;
    });
}
HRESULT TCourbe3D::Get_ValeurZ(int32_t i, int32_t j, double* out) noexcept {
    return SafeCall([&] {
        // Out of range, the caller's variable is left as it was and no error is raised, so
        // initialise it before the call.
        if (i >= 0 && i < NbX() && j >= 0 && j < NbY()) Sortie(out, LitZ(i, j));
    });
}
HRESULT TCourbe3D::Get_ValeurX(int32_t i, double* out) noexcept {
    return SafeCall([&] {
        if (i >= 0 && i < NbX()) Sortie(out, LitX(i));
    });
}
HRESULT TCourbe3D::Get_ValeurY(int32_t j, double* out) noexcept {
    return SafeCall([&] {
        if (j >= 0 && j < NbY()) Sortie(out, LitY(j));
    });
}

// Cuts the surface along the grid line nearest to *valeur, at fixed Y when aY is set and at fixed
// X otherwise, and writes the position of that line back. No interpolation takes place. The result
// points to a member of the surface: the caller does not own it, and the next cut in the same
// direction overwrites it. An empty grid gives an empty section.
HRESULT TCourbe3D::Coupe(WordBool aY, double* valeur, const TMini_C2D** out) noexcept {
    return SafeCall([&] {
        const double v = valeur ? *valeur : 0;
        TMini_C2D& c = aY ? fCoupeY : fCoupeX;
        c.X.clear();
        c.Y.clear();
        if (NbX() > 0 && NbY() > 0) {
            if (aY) {
                // A single search, so the axis is walked value by value; testing first whether it
                // is ascending would cost as much.
                const int32_t j = Recherche(v, true, true, false);
                Sortie(valeur, LitY(j));
                for (int32_t i = 0; i < NbX(); ++i) {
                    c.X.push_back(LitX(i));
                    c.Y.push_back(LitZ(i, j));
                }
            } else {
                const int32_t i = Recherche(v, false, true, false);
                Sortie(valeur, LitX(i));
                for (int32_t k = 0; k < NbY(); ++k) {
                    c.X.push_back(LitY(k));
                    c.Y.push_back(LitZ(i, k));
                }
            }
        }
        Sortie(out, static_cast<const TMini_C2D*>(&c));
    });
}

// Fills fImage by column then row, with Z scaled so that its minimum becomes 0 and its maximum 1.
// Row 0 shows the last Y: for Y from 0 to 10 and 11 rows, aY = -1 and bY = 10.
HRESULT TCourbe3D::DefinirImage(int32_t hauteur, int32_t largeur) noexcept {
    return SafeCall([&] {
        const int32_t h = std::max(hauteur, 0), w = std::max(largeur, 0);
        // Checked before the allocation, so an excessive size leaves the previous image in place.
        VerifieNombrePoints(int64_t{h} * w);
        VerifieNombrePoints(std::max(h, w));
        fImage.assign(static_cast<size_t>(w), std::vector<double>(static_cast<size_t>(h), 0.0));
        if (NbX() >= 2 && fY.size() >= 2) {
            const double x0 = fX.front(), xn = fX.back(), yd = Y(0), yn = fY.back();
            // A single column or row shows the first X or the last Y: no division by zero.
            aX = w > 1 ? (xn - x0) / (w - 1) : 0;
            bX = x0;
            aY = h > 1 ? (yd - yn) / (h - 1) : 0;
            bY = yn;
            double zmin = 0, zmax = 0;
            if (MinMaxZ(zmin, zmax)) {
                // For Z from 2 to 6, aZ = 0.25 and bZ = -0.5, which sends 2 to 0 and 6 to 1. If no
                // Z is a number, the earlier Z scale stays.
                aZ = Inverse(zmin, zmax);
                bZ = -zmin * aZ;
            }
        }
        // When the image has the size of the grid, the values are taken without interpolation, and
        // h - 1 - j gives the same bottom-to-top order as the scale.
        const bool direct = h == NbY() && w == NbX();
        // Ascending axes (the usual case) are searched by halves for each pixel.
        const bool croissantX = !direct && Croissant(false), croissantY = !direct && Croissant(true);
        for (int32_t i = 0; i < w; ++i)
            for (int32_t j = 0; j < h; ++j) {
                const double v =
                    direct ? Z(i, h - 1 - j) : Interpole(bX + aX * i, bY + aY * j, croissantX, croissantY);
                fImage[static_cast<size_t>(i)][static_cast<size_t>(j)] = v * aZ + bZ;
            }
    });
}
HRESULT TCourbe3D::ViderImage() noexcept {
    // Drops the pixels only. The scales stay, so the conversions between indices and values still
    // answer for the last image.
    return SafeCall([&] { fImage.clear(); });
}
HRESULT TCourbe3D::Get_Image2D(const TImage2D** out) noexcept {
    // Points to the member itself, so its contents change with the next DefinirImage or
    // ViderImage.
    return SafeCall([&] { Sortie(out, static_cast<const TImage2D*>(&fImage)); });
}

// Maps each axis to the interval from -0.5 to 0.5. With X from 10 to 30, aX3 = 0.05 and bX3 = -1,
// so 10 gives -0.5 and 30 gives 0.5. Call it again after the data change, as the setters do not.
HRESULT TCourbe3D::CalculerEchelles() noexcept {
    return SafeCall([&] {
        if (NbX() < 2 || fY.size() < 2) return;
        const double x0 = fX.front(), xn = fX.back(), yd = Y(0), yn = fY.back();
        aX3 = Inverse(x0, xn);
        bX3 = -x0 * aX3 - 0.5;
        aY3 = Inverse(yd, yn);
        bY3 = -yd * aY3 - 0.5;
        double zmin = 0, zmax = 0;
        if (MinMaxZ(zmin, zmax)) {
            aZ3 = Inverse(zmin, zmax);
            bZ3 = -zmin * aZ3 - 0.5;
        }
    });
}
HRESULT TCourbe3D::Get_ReadMode3D(WordBool* out) noexcept {
    return SafeCall([&] { Sortie(out, ToWordBool(fReadMode3D)); });
}
HRESULT TCourbe3D::Set_ReadMode3D(WordBool v) noexcept {
    return SafeCall([&] { fReadMode3D = v != 0; });
}
// Returns scales to the caller without storing them. Y runs from 0 to b and X from 0 to d, while Z
// is reversed: the maximum goes to 0 and the minimum to a, or to c in the second Z scale. With Z
// from 2 to 6 and a = 100, the factor is -25 and the offset 150. A grid with fewer than two values
// on an axis leaves the outputs untouched.
HRESULT TCourbe3D::CalculerEchelles3D(int32_t a, int32_t b, int32_t c, int32_t d, double* aYp, double* bYp, double* aZp,
                                      double* bZp, double* aXp, double* bXp, double* aZ2, double* bZ2) noexcept {
    return SafeCall([&] {
        if (NbX() < 2 || fY.size() < 2) return;
        const double x0 = fX.front(), xn = fX.back(), yd = Y(0), yn = fY.back();
        double zmin = 0, zmax = 0;
        MinMaxZ(zmin, zmax);
        const double ay = b * Inverse(yd, yn), ax = d * Inverse(x0, xn);
        const double az = -a * Inverse(zmin, zmax), az2 = -c * Inverse(zmin, zmax);
        Sortie(aYp, ay);
        Sortie(bYp, -yd * ay);
        Sortie(aZp, az);
        Sortie(bZp, -zmax * az);
        Sortie(aXp, ax);
        Sortie(bXp, -x0 * ax);
        Sortie(aZ2, az2);
        Sortie(bZ2, -zmax * az2);
    });
}
HRESULT TCourbe3D::IndexX(double x, int32_t* out) noexcept {
    // Inverts the image scale. A zero factor, as set for an image one column wide, gives index 0
    // instead of a division by zero. The result is not limited to the image, so check it before
    // using it as an index.
    return SafeCall([&] { Sortie(out, aX == 0 ? 0 : Arrondi((x - bX) / aX)); });
}
HRESULT TCourbe3D::IndexY(double y, int32_t* out) noexcept {
    return SafeCall([&] { Sortie(out, aY == 0 ? 0 : Arrondi((y - bY) / aY)); });
}
HRESULT TCourbe3D::XPourIndex(int32_t colonne, double* out) noexcept {
    return SafeCall([&] { Sortie(out, colonne * aX + bX); });
}
HRESULT TCourbe3D::YPourIndex(int32_t ligne, double* out) noexcept {
    return SafeCall([&] { Sortie(out, ligne * aY + bY); });
}
HRESULT TCourbe3D::ZNormalise(double z, double* out) noexcept {
    return SafeCall([&] { Sortie(out, z * aZ + bZ); });
}
HRESULT TCourbe3D::ZReel(double z, double* out) noexcept {
    // Undoes ZNormalise: with aZ = 0.25 and bZ = -0.5, 1 gives back 6.
    return SafeCall([&] { Sortie(out, (z - bZ) / aZ); });
}
HRESULT TCourbe3D::Set_DecalageY(int32_t v) noexcept {
    // Negative offsets become 0, the same rule that loading and AfterSet apply.
    return SafeCall([&] { fDecalageY = std::max(v, 0); });
}

const TClasseInfo& TCourbe3D::StaticClassInfo() {
    using P = TPropDoc<TCourbe3D>;
    using C = TCourbe3D;
    // X, Y and Z are read back independently, so their sizes may disagree until AfterSet has run.
    static const TClasseInfo info(
        "TCourbe3D", &TInterface_ObjectSauvegarde::StaticClassInfo(), nullptr,
        {
            P::Texte("IDFText", [](C& c) { return c.GetIDFText(); },
                     [](C& c, const std::string& s) { c.FIDF = TFctGuid::StringToGuidSecurise(s); }),
            P::Texte("DataX", [](C& c) { return VersHexa(c.fX); }, [](C& c, const std::string& s) { c.fX = DepuisHexa(s); }),
            P::Texte("DataY", [](C& c) { return VersHexa(c.fY); }, [](C& c, const std::string& s) { c.fY = DepuisHexa(s); }),
            P::Texte("DataZ", [](C& c) { return VersHexa(c.fZ); }, [](C& c, const std::string& s) { c.fZ = DepuisHexa(s); }),
            P::Texte("ClassDeCourbeText", [](C& c) { return GUIDToString(c.fClassDeCourbe); },
                     [](C& c, const std::string& s) { c.fClassDeCourbe = TFctGuid::StringToGuidSecurise(s); }),
            // Kept with the grid, so that a saved surface shows the same rows read back.
            P::Entier("DecalageY", [](C& c) { return int64_t{c.fDecalageY}; },
                      [](C& c, int64_t v) { c.fDecalageY = static_cast<int32_t>(std::clamp<int64_t>(v, 0, INT32_MAX)); }),
        });
    return info;
}
