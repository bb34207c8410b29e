// A variable: one named column of doubles with its unit, colour, style, formula and sensor range.
#pragma once

#include "document/base/elementbase.h"
#include "shared/courbes.h"
#include "shared/edition.h"

#include <memory>

// Stores a series of doubles in one array that the object alone owns, together with the attributes
// that describe it. The same state is reached in two ways: interface methods that return an
// HRESULT and never throw, and plain C++ methods for use inside the library. Reads through the C++
// side tolerate a missing array or a bad index, giving a count of 0, a null pointer or NaN.
// Loading from XML keeps extra state, because the number of values held by the text has to be
// known before the other elements are read.
class TCourbe1D : public TElementBase<ICourbe1D> {
public:
    PIROX_COM_OBJECT(ICourbe1D, IElementBase, IFichierXML, IDataXML)
    PIROX_CLASSE_PERSISTANTE

    TCourbe1D(ICourbes2D* parentCourbes2D, IEdition* parentEdition, int32_t styleCourbe);
    ~TCourbe1D() override;

    // ICourbe1D
    HRESULT Get_Nom(std::string* out) noexcept override;
    // An exception leaving a noexcept method ends the process through std::terminate. Failures
    // raised by class operations such as SetNom must therefore be caught and turned into an
    // HRESULT before they leave an interface method.
    HRESULT Set_Nom(const std::string& nom) noexcept override;
    HRESULT Get_Data(PSafeArray* out) noexcept override;
    HRESULT Get_NbData(int32_t* out) noexcept override;
    HRESULT Set_NbData(int32_t nb) noexcept override;
    HRESULT Get_Valeur(int32_t index, double* out) noexcept override;
    // The value comes first and the index second, the reverse of Get_Valeur. Since int and double
    // convert silently, swapped arguments still compile.
    HRESULT Set_Valeur(double valeur, int32_t index) noexcept override;
    HRESULT Get_Style(int32_t* out) noexcept override;
    HRESULT Set_Style(int32_t style) noexcept override;
    HRESULT Get_Couleur(TColor* out) noexcept override;
    HRESULT Set_Couleur(TColor couleur) noexcept override;
    HRESULT Get_Etat(uint16_t* out) noexcept override;
    HRESULT Set_Etat(uint16_t etat) noexcept override;
    HRESULT Get_DataMin(double* out) noexcept override;
    HRESULT Get_DataMax(double* out) noexcept override;
    HRESULT Get_Formule(std::string* out) noexcept override;
    HRESULT Set_Formule(const std::string& formule) noexcept override;
    HRESULT Get_NumeroIndex(int32_t* out) noexcept override;
    HRESULT Set_NumeroIndex(int32_t numero) noexcept override;
    HRESULT Get_NomAvecIndex(std::string* out) noexcept override;
    HRESULT Get_Unite(std::string* out) noexcept override;
    HRESULT Set_Unite(const std::string& unite) noexcept override;
    HRESULT Get_PrefixeUnite(int32_t* out) noexcept override;
    HRESULT Set_PrefixeUnite(int32_t prefixe) noexcept override;
    HRESULT Copier(int32_t debut, int32_t fin, WordBool nanVide, std::string* out) noexcept override;
    HRESULT Coller(int32_t debut, int32_t fin, const std::string& texte, WordBool remplir) noexcept override;
    HRESULT Couper(int32_t debut, int32_t fin, std::string* out) noexcept override;
    // Takes a start and a count, not the two bounds used by Copier, Coller and Couper: (10, 3)
    // means three points from index 10.
    HRESULT InsererPoints(int32_t index, int32_t nombre) noexcept override;
    HRESULT SupprimerPoints(int32_t index, int32_t nombre) noexcept override;
    HRESULT Get_ActiveMessage(WordBool* out) noexcept override;
    HRESULT Set_ActiveMessage(WordBool actif) noexcept override;
    HRESULT Assigner(ICourbe1D* source, WordBool identite) noexcept override;
    HRESULT Effacer(int32_t index, int32_t nombre) noexcept override;
    HRESULT RemplirAvecPas(double pas, int32_t nombre) noexcept override;
    HRESULT Get_LSB(double* out) noexcept override;
    HRESULT Set_LSB(double lsb) noexcept override;
    HRESULT NomUnique(WordBool* out) noexcept override;
    HRESULT Get_MinPlageCapteur(double* out) noexcept override;
    HRESULT Set_MinPlageCapteur(double v) noexcept override;
    HRESULT Get_MaxPlageCapteur(double* out) noexcept override;
    HRESULT Set_MaxPlageCapteur(double v) noexcept override;
    HRESULT Get_DataMoy(double* out) noexcept override;
    HRESULT Get_DataEff(double* out) noexcept override;
    HRESULT NbDataSansNan(int32_t* out) noexcept override;
    // The count comes before the start index. Both are int32_t, so the compiler can't catch a
    // swap.
    HRESULT RemplirAvecPasDepuis(double pas, int32_t nombre, int32_t debut) noexcept override;
    HRESULT DernierPointNonNan(int32_t* out) noexcept override;
    HRESULT IndexPointNonNan(int32_t rang, int32_t* out) noexcept override;
    HRESULT CopierDonnees(ICourbe1D* modele) noexcept override;
    HRESULT Get_CourbeX(WordBool* out) noexcept override;
    HRESULT Set_CourbeX(WordBool courbeX) noexcept override;
    HRESULT Get_MultiplePriviligie(int32_t* out) noexcept override;
    HRESULT Set_MultiplePriviligie(int32_t v) noexcept override;
    HRESULT CalculCRC(uint32_t* out) noexcept override;
    HRESULT Get_PrecisionPourTableur(int32_t* out) noexcept override;
    HRESULT Set_PrecisionPourTableur(int32_t v) noexcept override;
    HRESULT MAJNomComplexe() noexcept override;
    HRESULT Get_NomComplexe(std::string* out) noexcept override;
    HRESULT Set_NomComplexe(const std::string& nom) noexcept override;
    HRESULT Get_NomSimpleEnrichi(std::string* out) noexcept override;
    HRESULT Get_NomSimpleEnrichiAvecIndex(std::string* out) noexcept override;

    // Class operations used inside the library (they raise instead of returning a status).
    const std::string& Nom() const { return FNom; }
    // Returned by reference, like the other text accessors here: the caller sees later changes and
    // must copy the text to keep it beyond the object's life.
    const std::string& NomComplexe() const { return FNomComplexe; }
    const std::string& Unite() const { return FUnite; }
    // FData may be null, which counts as an empty column.
    int32_t NbData() const { return FData ? FData->Length() : 0; }
    // An index outside the column gives NaN instead of an error: with 3 values, -1 and 3 both
    // return NaNPirox. The caller can't tell this from a stored NaN, and must test with isnan
    // because NaN never equals itself.
    double Valeur(int32_t i) const { return (i >= 0 && i < NbData()) ? (*FData)[static_cast<size_t>(i)] : NaNPirox; }
    // Gives direct access without bounds checks or a call to SetValeur, and null when there is no
    // array. Fetch the pointer again after any change of size, since the storage may move.
    double* Valeurs() { return FData ? FData->Data() : nullptr; }
    int32_t NumeroIndex() const { return FNumeroIndex; }
    void SetNumeroIndex(int32_t n) { FNumeroIndex = n; }
    bool ActiveMessage() const { return FActiveMessage; }
    void SetActiveMessage(bool b) { FActiveMessage = b; }
    bool CourbeX() const { return FCourbeX; }
    void SetCourbeX(bool b) { FCourbeX = b; }
    TColor Couleur() const { return FCouleur; }
    int32_t Style() const { return FStyle; }
    const std::string& Formule() const { return FFormule; }
    uint16_t Etat() const { return FEtat; }
    // Checks the range again on reading, so a field filled by another route than SetPrefixeUnite
    // still gives a value from 0 to 20.
    int32_t PrefixeUnite() const { return (FPrefixeUnite >= 0 && FPrefixeUnite <= 20) ? FPrefixeUnite : 10; }
    // A stored 0 means that no step is defined and reads as NaN, so it spreads through a
    // calculation instead of causing a division by zero.
    double LSB() const { return FLSB == 0 ? NaNPirox : FLSB; }
    double MinPlageCapteur() const { return FMinPlageCapteur; }
    double MaxPlageCapteur() const { return FMaxPlageCapteur; }
    // Stored as given, without comparison with the maximum, so the two bounds can be set in either
    // order.
    void SetMinPlageCapteur(double v) { FMinPlageCapteur = v; }
    void SetMaxPlageCapteur(double v) { FMaxPlageCapteur = v; }
    const TGUID& IDFClasse() const { return FIDFClasse; }

    void SetNom(const std::string& nom);
    void SetNomComplexe(const std::string& nom);
    std::string NomAvecIndex() const;
    void SetNbData(int64_t n);
    // Room for n values: appending up to n values moves nothing.
    void Reserve(int64_t n);
    // Keeps the argument order of Set_Valeur: value, then index.
    void SetValeur(double v, int32_t index);
    void SetCouleur(TColor c);
    void SetStyle(int32_t s);
    void SetUnite(const std::string& u);
    // A value out of range falls back to 10 and is not clamped to the nearest bound: 21 gives 10,
    // not 20.
    void SetPrefixeUnite(int32_t p) { FPrefixeUnite = (p >= 0 && p <= 20) ? p : 10; }
    std::string CopierTexte(int32_t debut, int32_t fin, bool nanVide) const;
    void CollerTexte(int32_t debut, int32_t fin, const std::string& texte, bool remplir);
    void Inserer(int32_t index, int32_t nombre);
    void Supprimer(int32_t index, int32_t nombre);
    void EffacerPoints(int32_t index, int32_t nombre);
    void RemplirDepuis(double pas, int32_t nombre, int32_t debut);
    int32_t DernierNonNan() const;
    int32_t CompteNonNan() const;
    // Hexadecimal text of the values (16 upper-case digits per value) and its reading.
    std::string DonneesEnTexte() const;
    // A double has 64 bits and a hexadecimal digit covers 4, hence 16 digits per value: 48 digits
    // give 3 values.
    void DonneesDepuisTexte(std::string_view texte);
    uint32_t CRC() const;

    // Takes the hexadecimal values out of the element before the engine reads the rest, so that the
    // number of values is known first; a count beyond what the text holds is cut to it, and fails.
    void SetDataXML(const std::string& tag, std::string_view texte) override;
protected:
    void DoCleanBeforeDestroy() override;

private:
    void Avertir(int32_t type);
    void SetNbDataLu(int64_t n);
    void CalculeStatistiques();

    std::string FNom;
    std::string FNomComplexe;
    std::string FUnite;
    // Held apart from FData, so writing through Valeurs() leaves these figures unchanged.
    double FDataMin = 0, FDataMax = 0, FDataMoy = 0, FDataEff = 0;
    std::unique_ptr<TSafeArrayDouble> FData;
    int32_t FStyle = 0;
    TColor FCouleur = 0;
    uint16_t FEtat = 0;
    std::string FFormule;
    int32_t FNumeroIndex = 1;
    // Starts at the same 10 that replaces an out-of-range prefix.
    int32_t FPrefixeUnite = 10;
    bool FActiveMessage = true;
    // This field and the two sensor bounds have no initial value here, so the constructor must set
    // them before anything reads them.
    double FLSB;
    double FMinPlageCapteur;
    double FMaxPlageCapteur;
    bool FCourbeX = false;
    int32_t FMultiplePriviligie = 0;
    TGUID FIDFClasse;
    // The text of FIDFClasse sent with each notification, formatted again only when it changed.
    mutable TGUID fIDFClasseFormate{};
    // Belongs to the identifier in fIDFClasseFormate, so the two must be updated together. Both
    // are mutable so that a const method can refresh them.
    mutable std::string fIDFClasseTexte;
    int32_t fPrecisionTableur = -1;
    // A counted reference, which keeps the parent alive for as long as it is held here.
    ComPtr<ICourbes2D> FParentCourbes2D;
    ComPtr<IEdition> FParentEdition;
    // While an element is read: the number of values its text holds (-1 otherwise).
    int64_t fNbDataMaxLu = -1;
    // Goes with the limit above: a text of 32 digits holds 2 values, so a declared count of 5 is
    // cut to 2 and the reading fails.
    bool fNbDataTronque = false;
    // While an element is read: the column its values were decoded into by the document reader.
    std::unique_ptr<TSafeArrayDouble> fColonneLue;
};
