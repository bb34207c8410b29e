// A surface: a grid of Z values over an X axis and a Y axis, its profiles, bilinear interpolation,
// scale factors and a normalised image for colour maps.
#pragma once

#include "document/base/elementbase.h"
#include "shared/courbes.h"

#include <vector>

class TCourbe3D : public TElementBase<ICourbe3D> {
public:
    PIROX_COM_OBJECT(ICourbe3D, IElementBase, IFichierXML, IDataXML)
    PIROX_CLASSE_PERSISTANTE

    TCourbe3D();
    ~TCourbe3D() override;

    HRESULT Get_NbX(int32_t* out) noexcept override;
    HRESULT Get_NbY(int32_t* out) noexcept override;
    HRESULT Set_NbData(int32_t n, int32_t m) noexcept override;
    HRESULT Get_ClassDeCourbe(TGUID* out) noexcept override;
    HRESULT Set_ClassDeCourbe(TGUID v) noexcept override;
    HRESULT Set_ValeurX(int32_t i, double v) noexcept override;
    HRESULT Set_ValeurY(int32_t j, double v) noexcept override;
    HRESULT Set_ValeurZ(int32_t i, int32_t j, double v) noexcept override;
    HRESULT Get_ValeurZ(int32_t i, int32_t j, double* out) noexcept override;
    HRESULT Coupe(WordBool aY, double* valeur, const TMini_C2D** out) noexcept override;
    HRESULT DefinirImage(int32_t hauteur, int32_t largeur) noexcept override;
    HRESULT ViderImage() noexcept override;
    HRESULT Get_Image2D(const TImage2D** out) noexcept override;
    HRESULT Get_ValeurX(int32_t i, double* out) noexcept override;
    HRESULT Get_ValeurY(int32_t j, double* out) noexcept override;
    HRESULT CalculerEchelles() noexcept override;
    HRESULT Get_ReadMode3D(WordBool* out) noexcept override;
    HRESULT Set_ReadMode3D(WordBool v) noexcept override;
    HRESULT CalculerEchelles3D(int32_t a, int32_t b, int32_t c, int32_t d, double* aY, double* bY, double* aZ, double* bZ,
                               double* aX, double* bX, double* aZ2, double* bZ2) noexcept override;
    HRESULT IndexX(double x, int32_t* out) noexcept override;
    HRESULT IndexY(double y, int32_t* out) noexcept override;
    HRESULT XPourIndex(int32_t colonne, double* out) noexcept override;
    HRESULT YPourIndex(int32_t ligne, double* out) noexcept override;
    HRESULT ZNormalise(double z, double* out) noexcept override;
    HRESULT ZReel(double z, double* out) noexcept override;
    HRESULT Set_DecalageY(int32_t v) noexcept override;

    int32_t NbX() const { return static_cast<int32_t>(fX.size()); }
    int32_t NbY() const { return std::max<int32_t>(0, static_cast<int32_t>(fY.size()) - fDecalageY); }
    void Redimensionne(int32_t n, int32_t m);
    // Bilinear interpolation (0 with fewer than two values on an axis).
    double Interpole(double x, double y) const;

    // Arrays as text: 16 capital hexadecimal digits of each value's bit pattern, no separator.
    static std::string VersHexa(const std::vector<double>& v);
    static std::vector<double> DepuisHexa(const std::string& texte);

    // Read arrays of inconsistent lengths are brought back to a whole grid.
    void AfterSet() override;

private:
    // Raw accessors (offset applied, 3-D mode not).
    double X(int32_t i) const { return fX[static_cast<size_t>(i)]; }
    double Y(int32_t j) const { return fY[static_cast<size_t>(j + fDecalageY)]; }
    double Z(int32_t i, int32_t j) const { return fZ[static_cast<size_t>(i) * fY.size() + static_cast<size_t>(j + fDecalageY)]; }
    // Lower bracket and nearest index of a value on X (surY false) or Y (after the offset); an axis
    // known to be ascending (croissant) is bisected, any other walked from its start.
    int32_t Recherche(double v, bool surY, bool plusProche, bool croissant) const;
    // Every value of the axis at most the next one (no NaN).
    bool Croissant(bool surY) const;
    double Interpole(double x, double y, bool croissantX, bool croissantY) const;
    bool MinMaxZ(double& mini, double& maxi) const;
    double LitX(int32_t i) const;
    double LitY(int32_t j) const;
    double LitZ(int32_t i, int32_t j) const;

    std::vector<double> fX, fY, fZ;
    int32_t fDecalageY = 0;
    TGUID fClassDeCourbe{};
    bool fReadMode3D = false;
    TImage2D fImage;
    double aX = 1, bX = 0, aY = 1, bY = 0, aZ = 1, bZ = 0;
    double aX3 = 1, bX3 = 0, aY3 = 1, bY3 = 0, aZ3 = 1, bZ3 = 0;
    TMini_C2D fCoupeX, fCoupeY;
};
