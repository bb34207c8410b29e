// Variables (columns of values), curves (an abscissa and an ordinate variable) and the curve manager.
#pragma once

#include "shared/elementbase.h"
#include "shared/safearray.h"

#include <vector>

// Declares the abstract interfaces through which columns of numbers, curves, surfaces and the
// curve manager are reached. The manager creates or finds an ICourbe2D; the curve gives access to
// its two ICourbe1D columns through Get_X and Get_Y, and to its ICourbe3D surface, when it has
// one, through Get_C3D. Results come back through out pointers, beside an HRESULT that tells
// whether the call worked. A built caller reaches a virtual method by its position, so inserting,
// removing or reordering methods breaks callers that are not rebuilt. The display type is used
// here only as a pointer, so its forward declaration is enough.
struct IAffichage;

struct ICourbe1D : IElementBase {
    // The identifier stands for the exact method table below. A caller that obtains the interface
    // by this value trusts the table's order and signatures, so an incompatible change calls for a
    // new identifier.
    PIROX_IID("{237091B5-CDD3-4C52-AFBE-5C3561E46444}")
    virtual HRESULT Get_Nom(std::string* out) noexcept = 0;
    // Texts cross this interface as std::string objects, not as character pointers. Caller and
    // implementation must therefore be built with the same standard library and the same string
    // layout.
    virtual HRESULT Set_Nom(const std::string& nom) noexcept = 0;
    // The array itself: the variable keeps ownership; lock it to keep the pointer valid.
    virtual HRESULT Get_Data(PSafeArray* out) noexcept = 0;
    virtual HRESULT Get_NbData(int32_t* out) noexcept = 0;
    virtual HRESULT Set_NbData(int32_t nb) noexcept = 0;
    virtual HRESULT Get_Valeur(int32_t index, double* out) noexcept = 0;
    // The value comes first and the index second, the reverse of Get_Valeur and of the Set_Valeur
    // methods of ICourbe3D. Swapped arguments can still compile through implicit conversions:
    // Set_Valeur(3, 2.5) means value 3.0 at index 2, with the fraction lost.
    virtual HRESULT Set_Valeur(double valeur, int32_t index) noexcept = 0;
    virtual HRESULT Get_Style(int32_t* out) noexcept = 0;
    virtual HRESULT Set_Style(int32_t style) noexcept = 0;
    virtual HRESULT Get_Couleur(TColor* out) noexcept = 0;
    virtual HRESULT Set_Couleur(TColor couleur) noexcept = 0;
    virtual HRESULT Get_Etat(uint16_t* out) noexcept = 0;
    // The state has 16 bits. A wider integer loses its high bits in the conversion: 70000 arrives
    // as 70000 - 65536 = 4464.
    virtual HRESULT Set_Etat(uint16_t etat) noexcept = 0;
    // The minimum and maximum, like the mean and effective values further down, have a getter and
    // no setter: to change them, a caller has to change the column's values.
    virtual HRESULT Get_DataMin(double* out) noexcept = 0;
    virtual HRESULT Get_DataMax(double* out) noexcept = 0;
    virtual HRESULT Get_Formule(std::string* out) noexcept = 0;
    virtual HRESULT Set_Formule(const std::string& formule) noexcept = 0;
    virtual HRESULT Get_NumeroIndex(int32_t* out) noexcept = 0;
    virtual HRESULT Set_NumeroIndex(int32_t numero) noexcept = 0;
    virtual HRESULT Get_NomAvecIndex(std::string* out) noexcept = 0;
    virtual HRESULT Get_Unite(std::string* out) noexcept = 0;
    virtual HRESULT Set_Unite(const std::string& unite) noexcept = 0;
    virtual HRESULT Get_PrefixeUnite(int32_t* out) noexcept = 0;
    virtual HRESULT Set_PrefixeUnite(int32_t prefixe) noexcept = 0;
    virtual HRESULT Copier(int32_t debut, int32_t fin, WordBool nanVide, std::string* out) noexcept = 0;
    virtual HRESULT Coller(int32_t debut, int32_t fin, const std::string& texte, WordBool remplir) noexcept = 0;
    virtual HRESULT Couper(int32_t debut, int32_t fin, std::string* out) noexcept = 0;
    virtual HRESULT InsererPoints(int32_t index, int32_t nombre) noexcept = 0;
    virtual HRESULT SupprimerPoints(int32_t index, int32_t nombre) noexcept = 0;
    virtual HRESULT Get_ActiveMessage(WordBool* out) noexcept = 0;
    virtual HRESULT Set_ActiveMessage(WordBool actif) noexcept = 0;
    virtual HRESULT Assigner(ICourbe1D* source, WordBool identite) noexcept = 0;
    virtual HRESULT Effacer(int32_t index, int32_t nombre) noexcept = 0;
    virtual HRESULT RemplirAvecPas(double pas, int32_t nombre) noexcept = 0;
    virtual HRESULT Get_LSB(double* out) noexcept = 0;
    virtual HRESULT Set_LSB(double lsb) noexcept = 0;
    virtual HRESULT NomUnique(WordBool* out) noexcept = 0;
    virtual HRESULT Get_MinPlageCapteur(double* out) noexcept = 0;
    virtual HRESULT Set_MinPlageCapteur(double v) noexcept = 0;
    virtual HRESULT Get_MaxPlageCapteur(double* out) noexcept = 0;
    virtual HRESULT Set_MaxPlageCapteur(double v) noexcept = 0;
    virtual HRESULT Get_DataMoy(double* out) noexcept = 0;
    virtual HRESULT Get_DataEff(double* out) noexcept = 0;
    // NaN differs from everything, itself included. Code that walks the column to find the same
    // points must test with std::isnan, since a comparison with == finds none.
    virtual HRESULT NbDataSansNan(int32_t* out) noexcept = 0;
    // The start comes after the count, whereas Copier, Coller and Couper take it first. Both are
    // int32_t, so the compiler accepts them swapped: (0.5, 10, 3) asks for 10 points from index 3,
    // and (0.5, 3, 10) for 3 points from index 10.
    virtual HRESULT RemplirAvecPasDepuis(double pas, int32_t nombre, int32_t debut) noexcept = 0;
    virtual HRESULT DernierPointNonNan(int32_t* out) noexcept = 0;
    virtual HRESULT IndexPointNonNan(int32_t rang, int32_t* out) noexcept = 0;
    virtual HRESULT CopierDonnees(ICourbe1D* modele) noexcept = 0;
    virtual HRESULT Get_CourbeX(WordBool* out) noexcept = 0;
    virtual HRESULT Set_CourbeX(WordBool courbeX) noexcept = 0;
    virtual HRESULT Get_MultiplePriviligie(int32_t* out) noexcept = 0;
    virtual HRESULT Set_MultiplePriviligie(int32_t v) noexcept = 0;
    // A 32-bit result cannot distinguish all columns, since a single double already has 64 bits.
    // Different results for the same calculation show a change, but equal results do not prove
    // equal contents.
    virtual HRESULT CalculCRC(uint32_t* out) noexcept = 0;
    virtual HRESULT Get_PrecisionPourTableur(int32_t* out) noexcept = 0;
    virtual HRESULT Set_PrecisionPourTableur(int32_t v) noexcept = 0;
    virtual HRESULT MAJNomComplexe() noexcept = 0;
    virtual HRESULT Get_NomComplexe(std::string* out) noexcept = 0;
    virtual HRESULT Set_NomComplexe(const std::string& nom) noexcept = 0;
    virtual HRESULT Get_NomSimpleEnrichi(std::string* out) noexcept = 0;
    virtual HRESULT Get_NomSimpleEnrichiAvecIndex(std::string* out) noexcept = 0;
};

// A profile of a surface: abscissas and ordinates.
struct TMini_C2D {
    // Two independent vectors: nothing in the type keeps their lengths equal, so code that fills a
    // profile must add to both, and a loop over one must not assume the size of the other.
    std::vector<double> X, Y;
};
// An image of a surface: one array per column, values 0..1.
using TImage2D = std::vector<std::vector<double>>;

// A surface: Z values over an X axis and a Y axis (the first DecalageY values of Y are skipped by every
// accessor by index). Indexes outside the arrays leave out values unchanged and set nothing.
struct ICourbe3D : IElementBase {
    PIROX_IID("{A9CFBEB7-BD83-4C82-AF81-E99F5CE434A8}")
    virtual HRESULT Get_NbX(int32_t* out) noexcept = 0;
    virtual HRESULT Get_NbY(int32_t* out) noexcept = 0;
    // Size the surface before filling it. Since an index outside the arrays sets nothing, values
    // written too early are simply lost.
    virtual HRESULT Set_NbData(int32_t n, int32_t m) noexcept = 0;
    virtual HRESULT Get_ClassDeCourbe(TGUID* out) noexcept = 0;
    virtual HRESULT Set_ClassDeCourbe(TGUID v) noexcept = 0;
    virtual HRESULT Set_ValeurX(int32_t i, double v) noexcept = 0;
    virtual HRESULT Set_ValeurY(int32_t j, double v) noexcept = 0;
    virtual HRESULT Set_ValeurZ(int32_t i, int32_t j, double v) noexcept = 0;
    // Initialise the variable passed as out, for example to NaN: an index outside the arrays
    // leaves it as it was, so a loop that reuses one variable would take the previous cell's value
    // for this one.
    virtual HRESULT Get_ValeurZ(int32_t i, int32_t j, double* out) noexcept = 0;
    // Cut at a fixed Y (true) or X: the value snaps to the nearest axis value; the profile stays valid
    // until the next cut of the same kind.
    virtual HRESULT Coupe(WordBool aY, double* valeur, const TMini_C2D** out) noexcept = 0;
    virtual HRESULT DefinirImage(int32_t hauteur, int32_t largeur) noexcept = 0;
    virtual HRESULT ViderImage() noexcept = 0;
    // Gives a pointer to the surface's own image, not a copy, so the caller must not delete it.
    // The outer vector is indexed by column: the cell in column 4, row 2 is (*image)[4][2],
    // although DefinirImage takes the height before the width.
    virtual HRESULT Get_Image2D(const TImage2D** out) noexcept = 0;
    virtual HRESULT Get_ValeurX(int32_t i, double* out) noexcept = 0;
    virtual HRESULT Get_ValeurY(int32_t j, double* out) noexcept = 0;
    virtual HRESULT CalculerEchelles() noexcept = 0;
    virtual HRESULT Get_ReadMode3D(WordBool* out) noexcept = 0;
    virtual HRESULT Set_ReadMode3D(WordBool v) noexcept = 0;
    // The results come in pairs in the order Y, Z, X, then a second Z. As the eight pointers have
    // the same type, a caller that lists X first compiles and receives the coefficients in the
    // wrong variables.
    virtual HRESULT CalculerEchelles3D(int32_t a, int32_t b, int32_t c, int32_t d, double* aY, double* bY, double* aZ,
                                       double* bZ, double* aX, double* bX, double* aZ2, double* bZ2) noexcept = 0;
    virtual HRESULT IndexX(double x, int32_t* out) noexcept = 0;
    virtual HRESULT IndexY(double y, int32_t* out) noexcept = 0;
    // Goes from an index to an axis value, the opposite way to IndexX. A double passed here by
    // mistake is truncated: 2.9 becomes column 2.
    virtual HRESULT XPourIndex(int32_t colonne, double* out) noexcept = 0;
    virtual HRESULT YPourIndex(int32_t ligne, double* out) noexcept = 0;
    virtual HRESULT ZNormalise(double z, double* out) noexcept = 0;
    virtual HRESULT ZReel(double z, double* out) noexcept = 0;
    // Shifts the meaning of j in the accessors by index: with an offset of 2, j = 0 designates the
    // third stored Y value and j = 3 the sixth. An index computed before the offset changes no
    // longer designates the same row.
    virtual HRESULT Set_DecalageY(int32_t v) noexcept = 0;
};

struct ICourbe2D : IElementBase {
    PIROX_IID("{A8279024-99BA-4536-8E97-CF58E50DF03A}")
    virtual HRESULT Get_X(ICourbe1D** out) noexcept = 0;
    virtual HRESULT Get_Y(ICourbe1D** out) noexcept = 0;
    virtual HRESULT NbData(int32_t* out) noexcept = 0;
    virtual HRESULT Get_TypeAbsisseCalcul(int32_t* out) noexcept = 0;
    virtual HRESULT Set_TypeAbsisseCalcul(int32_t v) noexcept = 0;
    // Unlike ICourbe1D.Copier, this form has no nanVide flag, so the caller cannot choose here how
    // missing values are written.
    virtual HRESULT Copier(int32_t debut, int32_t fin, std::string* out) noexcept = 0;
    virtual HRESULT Coller(int32_t debut, int32_t fin, const std::string& texte, WordBool remplir) noexcept = 0;
    virtual HRESULT Couper(int32_t debut, int32_t fin, std::string* out) noexcept = 0;
    virtual HRESULT InsererPoints(int32_t index, int32_t nombre) noexcept = 0;
    virtual HRESULT SupprimerPoints(int32_t index, int32_t nombre) noexcept = 0;
    virtual HRESULT SupprimerPointsNan() noexcept = 0;
    virtual HRESULT Get_MasquerX(WordBool* out) noexcept = 0;
    virtual HRESULT Set_MasquerX(WordBool v) noexcept = 0;
    virtual HRESULT Get_DebutSelection(int32_t* out) noexcept = 0;
    virtual HRESULT Set_DebutSelection(int32_t v) noexcept = 0;
    virtual HRESULT Get_FinSelection(int32_t* out) noexcept = 0;
    virtual HRESULT Set_FinSelection(int32_t v) noexcept = 0;
    virtual HRESULT Effacer(int32_t index, int32_t nombre) noexcept = 0;
    virtual HRESULT Get_IDFCapteur(std::string* out) noexcept = 0;
    virtual HRESULT Set_IDFCapteur(const std::string& idf) noexcept = 0;
    virtual HRESULT ValeurYPourX(double x, double* out) noexcept = 0;
    virtual HRESULT Get_IDFCapteurX(std::string* out) noexcept = 0;
    virtual HRESULT Set_IDFCapteurX(const std::string& idf) noexcept = 0;
    virtual HRESULT Trier(WordBool croissant) noexcept = 0;
    // Sort flag last (not "notify").
    virtual HRESULT Set_Point(double x, double y, int32_t index, WordBool trier) noexcept = 0;
    virtual HRESULT Get_PointZeroHisto(double* out) noexcept = 0;
    virtual HRESULT Set_PointZeroHisto(double v) noexcept = 0;
    virtual HRESULT Get_ClassDeCourbe(TGUID* out) noexcept = 0;
    virtual HRESULT Set_ClassDeCourbe(TGUID v) noexcept = 0;
    virtual HRESULT IndexPourX(double x, int32_t mode, int32_t* out) noexcept = 0;
    virtual HRESULT TrierEx(WordBool croissant) noexcept = 0;
    virtual HRESULT Get_Acquise(WordBool* out) noexcept = 0;
    virtual HRESULT Set_Acquise(WordBool v) noexcept = 0;
    // The Reel forms carry doubles, whereas Set_FinSelection and Set_DebutSelection take indexes:
    // 2.7 given to those is cut to 2, while here the fraction reaches the implementation.
    virtual HRESULT Set_FinSelectionReel(double v) noexcept = 0;
    virtual HRESULT Set_DebutSelectionReel(double v) noexcept = 0;
    virtual HRESULT Get_FinSelectionReel(double* out) noexcept = 0;
    virtual HRESULT Get_DebutSelectionReel(double* out) noexcept = 0;
    // The setter stands before the getter here, as for AvecX. Tidying the order would exchange
    // their table positions and send an already built caller's reads to the setter.
    virtual HRESULT Set_EquationY(const std::string& v) noexcept = 0;
    virtual HRESULT Get_EquationY(std::string* out) noexcept = 0;
    virtual HRESULT Set_AvecX(WordBool v) noexcept = 0;
    virtual HRESULT Get_AvecX(WordBool* out) noexcept = 0;
    virtual HRESULT Get_Modelisation_ErreurX(double* out) noexcept = 0;
    virtual HRESULT Set_Modelisation_ErreurX(double v) noexcept = 0;
    virtual HRESULT Get_Modelisation_ErreurY(double* out) noexcept = 0;
    virtual HRESULT Set_Modelisation_ErreurY(double v) noexcept = 0;
    // The curve's surface: made by the manager when there is none, then sized n x m; none without one.
    // (Objects that carry no surface keep these answers.)
    virtual HRESULT CreationCourbe3D(int32_t, int32_t) noexcept { return E_UNEXPECTED; }
    virtual HRESULT Get_C3D(ICourbe3D** out) noexcept {
        // The pointer is cleared so that the caller does not keep an old value; a null out is
        // accepted and still answers S_OK.
        if (out) *out = nullptr;
        // Having no surface is a normal answer, not a failure. Callers must test the pointer as
        // well as the HRESULT before using the surface.
        return S_OK;
    }
};

// CreationCourbe2DEx takes the ordinate before the abscissa, for the names and then for the units.
// These are four texts of the same type, so an exchange of X and Y goes unnoticed by the compiler.
struct ICourbes2D : IManagerBase {
    PIROX_IID("{9DEC77E3-5FEB-47F0-9AA4-2744026DA32B}")
    virtual HRESULT CreationCourbe2D(const std::string& nom, int32_t nbData, ICourbe2D** out) noexcept = 0;
    // Fifth argument: number of points; then the acquired flag and the own-abscissa flag.
    virtual HRESULT CreationCourbe2DEx(const std::string& nomY, const std::string& nomX, const std::string& uniteY,
                                       const std::string& uniteX, int32_t nbData, WordBool acquise,
                                       WordBool avecX, ICourbe2D** out) noexcept = 0;
    virtual HRESULT Get_Courbe(int32_t index, ICourbe2D** out) noexcept = 0;
    virtual HRESULT SupprimerCourbe(ICourbe2D* courbe) noexcept = 0;
    virtual HRESULT RechercherCourbe(const std::string& nom, ICourbe2D** out) noexcept = 0;
    virtual HRESULT RechercherCourbeParIDF(TGUID idf, ICourbe2D** out) noexcept = 0;
    virtual HRESULT RechercherCourbeEx(const std::string& nomAbscisse, ICourbe2D** out) noexcept = 0;
    // Two answers come back: the HRESULT tells whether the check ran, and out whether the name is
    // accepted. The abscisse flag is an input.
    virtual HRESULT ValideNom(const std::string& nom, WordBool abscisse, WordBool* out) noexcept = 0;
    virtual HRESULT ProchainNumeroIndex(const std::string& nom, int32_t* out) noexcept = 0;
    virtual HRESULT ProchainNumeroIndexListe(const std::string& noms, int32_t* out) noexcept = 0;
    virtual HRESULT NomEnDouble(const std::string& nom, WordBool* out) noexcept = 0;
    virtual HRESULT MAJIndexNom(const std::string& nom) noexcept = 0;
    virtual HRESULT NomUnique(const std::string& nom, WordBool* out) noexcept = 0;
    // The new curve is not handed back: a caller that needs it has to find it through the manager
    // afterwards.
    virtual HRESULT Dupliquer(ICourbe2D* source) noexcept = 0;
    virtual HRESULT ListeNoms(std::string* out) noexcept = 0;
    virtual HRESULT FournirListeAbscisse(WordBool tout, std::string* out) noexcept = 0;
    virtual HRESULT Importer(const std::string& nomFichier, const std::string& tag) noexcept = 0;
    // Work objects bound to the document but outside its list.
    virtual HRESULT NouvelleCourbe2D(ICourbe2D** out) noexcept = 0;
    virtual HRESULT NouvelleCourbe1D(ICourbe1D** out) noexcept = 0;
    virtual HRESULT Get_StyleDefaut(int32_t* out) noexcept = 0;
    virtual HRESULT Set_StyleDefaut(int32_t v) noexcept = 0;
    virtual HRESULT GetCouleurAuto(TColor* out) noexcept = 0;
    virtual HRESULT NomComplexToNomSimple(const std::string& nomComplexe, const std::string& defaut,
                                          std::string* out) noexcept = 0;
    virtual HRESULT NomComplexValide(const std::string& nomComplexe, WordBool* out) noexcept = 0;
    // The valide argument is written by the call although it stands among the inputs; enrichir and
    // defaut, after it, are read. The converted name comes back in the last argument.
    virtual HRESULT NomComplexConversion(const std::string& nomComplexe, WordBool* valide, WordBool enrichir,
                                         const std::string& defaut, std::string* out) noexcept = 0;
    virtual HRESULT MAJNomsComplexes() noexcept = 0;
    virtual HRESULT NomComplexToNomSimple_Enrichissment(const std::string& nomComplexe, const std::string& defaut,
                                                        std::string* out) noexcept = 0;
    // Operations on variables named by reference lines: "X" or "Y" followed by a curve's braced
    // identifier (its abscissa or ordinate); a line naming nothing is skipped. Detached curves are copies
    // outside the document, without incomplete points. (Managers without them answer E_UNEXPECTED.)
    virtual HRESULT CopierCourbes(const std::string&, int32_t, int32_t, WordBool, std::string*) noexcept {
        // The out text is left untouched, so a string filled by an earlier call still holds its
        // old content; test the HRESULT before using it.
        return E_UNEXPECTED;
    }
    // The first text is passed by pointer and not as a constant, so an implementation may rewrite
    // it: pass a copy when the original must be kept. The fourth is read only.
    virtual HRESULT CollerCourbes(std::string*, int32_t, int32_t, const std::string&, int32_t, WordBool) noexcept {
        return E_UNEXPECTED;
    }
    virtual HRESULT CouperCourbes(const std::string&, int32_t, int32_t, std::string*) noexcept { return E_UNEXPECTED; }
    // Since these methods have a body, a manager that lacks them still compiles. An implementation
    // whose signature differs slightly would be a new method, leaving this answer in place;
    // marking it override makes the compiler report that.
    virtual HRESULT InsererPointsCourbes(const std::string&, int32_t, int32_t) noexcept { return E_UNEXPECTED; }
    virtual HRESULT SupprimerPointsCourbes(const std::string&, int32_t, int32_t) noexcept { return E_UNEXPECTED; }
    virtual HRESULT EffacerCourbes(const std::string&, int32_t, int32_t) noexcept { return E_UNEXPECTED; }
    // On this default the curve pointer is not set to null, unlike ICourbe2D.Get_C3D. Start from a
    // null pointer and check the HRESULT.
    virtual HRESULT RechercherCourbeParIDFText(const std::string&, ICourbe2D**) noexcept { return E_UNEXPECTED; }
    virtual HRESULT RechercherCourbeParIDFXY(const std::string&, const std::string&, WordBool, WordBool,
                                             ICourbe2D**) noexcept {
        return E_UNEXPECTED;
    }
    virtual HRESULT RechercherCourbeAffichage(IAffichage*, ICourbe2D**) noexcept { return E_UNEXPECTED; }
    // Takes one flag more than RechercherCourbeParIDFXY, under a name of its own, so callers of
    // the shorter form keep their signature and table position.
    virtual HRESULT RechercherCourbeParIDFXYEx(const std::string&, const std::string&, WordBool, WordBool, WordBool,
                                               ICourbe2D**) noexcept {
        return E_UNEXPECTED;
    }
    virtual HRESULT NouvelleCourbe3D(ICourbe3D**) noexcept { return E_UNEXPECTED; }
};
