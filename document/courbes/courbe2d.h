// A curve: an ordinate variable plotted against an abscissa variable, with what belongs to the pair
// (sensors, class of quantity, selection, fitted equation, modelling uncertainties).
#pragma once

#include "document/courbes/courbe1d.h"
#include "document/courbes/courbe3d.h"

// Owns its two variables and its optional surface, and holds references to its parent list and its
// manager until DoCleanBeforeDestroy. The HRESULT methods serve callers outside; the plain methods
// below them are for C++ code in the program, do the same work and let errors through as
// exceptions.
class TCourbe2D : public TElementBase<ICourbe2D> {
public:
    PIROX_COM_OBJECT(ICourbe2D, IElementBase, IFichierXML, IDataXML)
    PIROX_CLASSE_PERSISTANTE

    TCourbe2D(ICourbes2D* parent, IEdition* parentEdition, int32_t styleCourbe);
    ~TCourbe2D() override;

    HRESULT CreationCourbe3D(int32_t n, int32_t m) noexcept override;
    HRESULT Get_C3D(ICourbe3D** out) noexcept override;
    HRESULT Get_X(ICourbe1D** out) noexcept override;
    HRESULT Get_Y(ICourbe1D** out) noexcept override;
    HRESULT NbData(int32_t* out) noexcept override;
    HRESULT Get_TypeAbsisseCalcul(int32_t* out) noexcept override;
    HRESULT Set_TypeAbsisseCalcul(int32_t v) noexcept override;
    HRESULT Copier(int32_t debut, int32_t fin, std::string* out) noexcept override;
    HRESULT Coller(int32_t debut, int32_t fin, const std::string& texte, WordBool remplir) noexcept override;
    HRESULT Couper(int32_t debut, int32_t fin, std::string* out) noexcept override;
    HRESULT InsererPoints(int32_t index, int32_t nombre) noexcept override;
    HRESULT SupprimerPoints(int32_t index, int32_t nombre) noexcept override;
    HRESULT SupprimerPointsNan() noexcept override;
    HRESULT Get_MasquerX(WordBool* out) noexcept override;
    HRESULT Set_MasquerX(WordBool v) noexcept override;
    HRESULT Get_DebutSelection(int32_t* out) noexcept override;
    HRESULT Set_DebutSelection(int32_t v) noexcept override;
    HRESULT Get_FinSelection(int32_t* out) noexcept override;
    HRESULT Set_FinSelection(int32_t v) noexcept override;
    HRESULT Effacer(int32_t index, int32_t nombre) noexcept override;
    HRESULT Get_IDFCapteur(std::string* out) noexcept override;
    HRESULT Set_IDFCapteur(const std::string& idf) noexcept override;
    HRESULT ValeurYPourX(double x, double* out) noexcept override;
    HRESULT Get_IDFCapteurX(std::string* out) noexcept override;
    HRESULT Set_IDFCapteurX(const std::string& idf) noexcept override;
    HRESULT Trier(WordBool croissant) noexcept override;
    HRESULT Set_Point(double x, double y, int32_t index, WordBool trier) noexcept override;
    HRESULT Get_PointZeroHisto(double* out) noexcept override;
    HRESULT Set_PointZeroHisto(double v) noexcept override;
    HRESULT Get_ClassDeCourbe(TGUID* out) noexcept override;
    HRESULT Set_ClassDeCourbe(TGUID v) noexcept override;
    HRESULT IndexPourX(double x, int32_t mode, int32_t* out) noexcept override;
    HRESULT TrierEx(WordBool croissant) noexcept override;
    HRESULT Get_Acquise(WordBool* out) noexcept override;
    HRESULT Set_Acquise(WordBool v) noexcept override;
    HRESULT Set_FinSelectionReel(double v) noexcept override;
    HRESULT Set_DebutSelectionReel(double v) noexcept override;
    HRESULT Get_FinSelectionReel(double* out) noexcept override;
    HRESULT Get_DebutSelectionReel(double* out) noexcept override;
    HRESULT Set_EquationY(const std::string& v) noexcept override;
    HRESULT Get_EquationY(std::string* out) noexcept override;
    HRESULT Set_AvecX(WordBool v) noexcept override;
    HRESULT Get_AvecX(WordBool* out) noexcept override;
    HRESULT Get_Modelisation_ErreurX(double* out) noexcept override;
    HRESULT Set_Modelisation_ErreurX(double v) noexcept override;
    HRESULT Get_Modelisation_ErreurY(double* out) noexcept override;
    HRESULT Set_Modelisation_ErreurY(double v) noexcept override;

    // A borrowed pointer: the curve keeps ownership, and the variable stays the same object from
    // the constructor on. The same holds for Y.
    TCourbe1D* X() const { return FX.Get(); }
    TCourbe1D* Y() const { return FY.Get(); }
    // The variables can differ in length when one is changed alone. With 5 abscissas and 3
    // ordinates this gives 3, so an index below it is valid in both.
    int32_t NbPoints() const { return std::min(FX->NbData(), FY->NbData()); }
    // Sorts by abscissa (the ordinate values follow) or the ordinate values alone; NaN is larger than
    // every number.
    void TrierPoints(bool croissant, bool surAbscisse);
    // Also notifies the manager, if there is one.
    void SetAvecX(bool v);
    // Sets the same flag as Set_Acquise; the limits of the variables are not touched.
    void SetAcquise(bool v) { FAcquise = v; }
    bool MasquerX() const { return FMasquerX; }
    const TGUID& ClassDeCourbe() const { return FClassDeCourbe; }
    // Both bounds are inclusive, whereas SupprimerPointsCourbe takes a start and a count.
    std::string CopierTexte(int32_t debut, int32_t fin) const;
    void SupprimerPointsCourbe(int32_t index, int32_t nombre);

    // The element starts with "<" + tag + " "; the variables' texts are taken out before the engine reads
    // the rest, then each variable reads its own.
    void SetDataXML(const std::string& tag, std::string_view texte) override;
protected:
    void DoCleanBeforeDestroy() override;

private:
    void AvertirValeurs();
    // The variable is passed in because the same lookup serves FY for the ordinate sensor and FX
    // for the abscissa sensor.
    void PlageCapteur(const std::string& idf, TCourbe1D& variable);

    TGUID FClassDeCourbe;
    // Sensor of the ordinate variable; the field below is the one for the abscissa.
    std::string FIDFCapteur;
    std::string FIDFCapteurX;
    // Only stored and saved by this class, which does not act on its value.
    int32_t FTypeAbsisseCalcul = 0;
    bool FMasquerX = false;
    // Point indices, -1 until set. They are kept as given and do not follow when points are
    // inserted, removed or sorted.
    int32_t FFinSelection = -1, FDebutSelection = -1;
    // Selection bounds as real values, NaN until set. They are independent of the indices above:
    // setting one pair does not update the other.
    double FFinSelectionReel, FDebutSelectionReel;
    double FPointZeroHisto;
    // Kept as text; the curve does not evaluate it.
    std::string FEquationY;
    bool FAvecX = true;
    double FModelisation_ErreurX = 0, FModelisation_ErreurY = 0;
    // Created in the constructor and not replaced afterwards, so the code uses both without a null
    // test.
    ComPtr<TCourbe1D> FY, FX;
    // The surface, made from its saved text when first asked for; until then the text is written back
    // as it was read.
    TCourbe3D* Surface();
    std::string C3DTexte();
    void SetC3DTexte(const std::string& texte);
    // Meaningful only while fC3D is null; once the surface exists it takes precedence and this
    // text is no longer read.
    std::string fC3DTexte;
    ComPtr<TCourbe3D> fC3D;
    // When set, the sensor limits survive a lookup that finds no sensor; otherwise they are reset
    // to NaN.
    bool FAcquise = false;
    ComPtr<ICourbes2D> FParent;
    // May be null, so it is tested before each use.
    ComPtr<IEdition> FParentEdition;
};
