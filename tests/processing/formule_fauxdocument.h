// Stand-in document for the engine tests: every operation fails unless a test object overrides it.
#pragma once

#include "shared/constantes.h"
#include "shared/courbes.h"
#include "shared/edition.h"

// The file methods of every document object, failing.
template <class I> struct TFauxFichierXML : TExceptionCOM, I {
    HRESULT Get_DataXML(const std::string& /*tag*/, std::string* /*out*/) noexcept override {
        return E_UNEXPECTED;
    }
    // The objects of doc_test do not override the XML methods, so a test document can be neither
    // saved nor restored through them.
    HRESULT Set_DataXML(const std::string& /*tag*/, const std::string& /*texte*/) noexcept override {
        return E_UNEXPECTED;
    }
    HRESULT CleanBeforeDestroy() noexcept override { return E_UNEXPECTED; }
    // Fails before touching the disk, so the file named does not need to exist.
    HRESULT Read(const std::string& /*nomFichier*/, const std::string& /*tag*/) noexcept override {
        return E_UNEXPECTED;
    }
    // Creates nothing, and a file already there keeps its content whatever the overwrite flag
    // says.
    HRESULT Write(const std::string& /*nomFichier*/, const std::string& /*tag*/,
                  WordBool /*ecraser*/) noexcept override {
        return E_UNEXPECTED;
    }
};

// An element of a document: its identifier fails too.
template <class I> struct TFauxElement : TFauxFichierXML<I> {
    // TColonne and TCourbe replace this with an identifier of their own. The lists of curves and
    // constants do not inherit it, as they derive from TFauxFichierXML directly.
    HRESULT Get_IDF(TGUID* /*out*/) noexcept override { return E_UNEXPECTED; }
    // Stays failing in the test objects, so an identifier cannot be changed through the interface
    // once the object is created.
    HRESULT Set_IDF(TGUID /*idf*/) noexcept override { return E_UNEXPECTED; }
};

// Gives a body to the column's methods so that a test class overrides just what it needs. A pure
// virtual method added to ICourbe1D needs a body here too, otherwise TColonne stays abstract and
// Create<TColonne>() no longer compiles.
struct TFauxCourbe1D : TFauxElement<ICourbe1D> {
    PIROX_COM_OBJECT(ICourbe1D)
    HRESULT Get_Nom(std::string* /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Set_Nom(const std::string& /*nom*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Get_Data(PSafeArray* /*out*/) noexcept override { return E_UNEXPECTED; }
    // TColonne answers this with the length of its array, and Set_NbData resizes that same array.
    HRESULT Get_NbData(int32_t* /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Set_NbData(int32_t /*nb*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Get_Valeur(int32_t /*index*/, double* /*out*/) noexcept override { return E_UNEXPECTED; }
    // The value comes before the index, the reverse of Get_Valeur. Both are numbers and convert
    // silently, so swapped arguments still compile: Set_Valeur(3, 2) means value 3 at index 2.
    // TColonne does not override it; its values are written through the array.
    HRESULT Set_Valeur(double /*valeur*/, int32_t /*index*/) noexcept override { return E_UNEXPECTED; }
    // Style, colour and state stay failing in TColonne, so a calculation that came to depend on
    // the look of a curve would show up as an error in the tests.
    HRESULT Get_Style(int32_t* /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Set_Style(int32_t /*style*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Get_Couleur(TColor* /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Set_Couleur(TColor /*couleur*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Get_Etat(uint16_t* /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Set_Etat(uint16_t /*etat*/) noexcept override { return E_UNEXPECTED; }
    // TColonne computes the extremes, the mean and the effective value from its array at each
    // request, with nothing cached, so a changed value counts at once.
    HRESULT Get_DataMin(double* /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Get_DataMax(double* /*out*/) noexcept override { return E_UNEXPECTED; }
    // TColonne holds no formula, so a calculation must receive its text from the test rather than
    // from the column.
    HRESULT Get_Formule(std::string* /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Set_Formule(const std::string& /*formule*/) noexcept override { return E_UNEXPECTED; }
    // Fails even though TColonne has an index field; code that needs the number has to go through
    // Get_NomAvecIndex.
    HRESULT Get_NumeroIndex(int32_t* /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Set_NumeroIndex(int32_t /*numero*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Get_NomAvecIndex(std::string* /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Get_Unite(std::string* /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Set_Unite(const std::string& /*unite*/) noexcept override { return E_UNEXPECTED; }
    // A TColonne has a unit but no prefix, so reading the prefix fails while Get_Unite succeeds.
    HRESULT Get_PrefixeUnite(int32_t* /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Set_PrefixeUnite(int32_t /*prefixe*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Copier(int32_t /*debut*/, int32_t /*fin*/, WordBool /*nanVide*/,
                   std::string* /*out*/) noexcept override {
        return E_UNEXPECTED;
    }
    HRESULT Coller(int32_t /*debut*/, int32_t /*fin*/, const std::string& /*texte*/,
                   WordBool /*remplir*/) noexcept override {
        return E_UNEXPECTED;
    }
    HRESULT Couper(int32_t /*debut*/, int32_t /*fin*/, std::string* /*out*/) noexcept override {
        return E_UNEXPECTED;
    }
    // Insertion and removal fail for TColonne as well: its length changes through Set_NbData or
    // directly on its array.
    HRESULT InsererPoints(int32_t /*index*/, int32_t /*nombre*/) noexcept override { return E_UNEXPECTED; }
    HRESULT SupprimerPoints(int32_t /*index*/, int32_t /*nombre*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Get_ActiveMessage(WordBool* /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Set_ActiveMessage(WordBool /*actif*/) noexcept override { return E_UNEXPECTED; }
    // The source pointer is not looked at, so null gives the same failure as a real column.
    HRESULT Assigner(ICourbe1D* /*source*/, WordBool /*identite*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Effacer(int32_t /*index*/, int32_t /*nombre*/) noexcept override { return E_UNEXPECTED; }
    // No help for building an abscissa in the tests: TDocument::Ajoute writes 0, 1, 2 and so on
    // itself.
    HRESULT RemplirAvecPas(double /*pas*/, int32_t /*nombre*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Get_LSB(double* /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Set_LSB(double /*lsb*/) noexcept override { return E_UNEXPECTED; }
    // Takes no name, unlike the list's method of the same name. TCourbes overrides the list's
    // version, and this one stays failing.
    HRESULT NomUnique(WordBool* /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Get_MinPlageCapteur(double* /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Set_MinPlageCapteur(double /*v*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Get_MaxPlageCapteur(double* /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Set_MaxPlageCapteur(double /*v*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Get_DataMoy(double* /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Get_DataEff(double* /*out*/) noexcept override { return E_UNEXPECTED; }
    // TColonne does not provide a count without NaN; its mean and effective value divide by the
    // full length.
    HRESULT NbDataSansNan(int32_t* /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT RemplirAvecPasDepuis(double /*pas*/, int32_t /*nombre*/, int32_t /*debut*/) noexcept override {
        return E_UNEXPECTED;
    }
    HRESULT DernierPointNonNan(int32_t* /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT IndexPointNonNan(int32_t /*rang*/, int32_t* /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT CopierDonnees(ICourbe1D* /*modele*/) noexcept override { return E_UNEXPECTED; }
    // A TColonne cannot say whether it is an abscissa. That depends on whether a TCourbe holds it
    // as x or as y.
    HRESULT Get_CourbeX(WordBool* /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Set_CourbeX(WordBool /*courbeX*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Get_MultiplePriviligie(int32_t* /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Set_MultiplePriviligie(int32_t /*v*/) noexcept override { return E_UNEXPECTED; }
    HRESULT CalculCRC(uint32_t* /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Get_PrecisionPourTableur(int32_t* /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Set_PrecisionPourTableur(int32_t /*v*/) noexcept override { return E_UNEXPECTED; }
    // The complex and enriched names stay failing in TColonne, which answers for Get_Nom and
    // Get_NomAvecIndex. A calculation that needs another form of the name must have it overridden
    // first.
    HRESULT MAJNomComplexe() noexcept override { return E_UNEXPECTED; }
    HRESULT Get_NomComplexe(std::string* /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Set_NomComplexe(const std::string& /*nom*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Get_NomSimpleEnrichi(std::string* /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Get_NomSimpleEnrichiAvecIndex(std::string* /*out*/) noexcept override { return E_UNEXPECTED; }
};

struct TFauxCourbe2D : TFauxElement<ICourbe2D> {
    PIROX_COM_OBJECT(ICourbe2D)
    HRESULT Get_X(ICourbe1D** /*out*/) noexcept override { return E_UNEXPECTED; }
    // The pointer is not set to null on failure. A caller has to start from an empty one, as a
    // fresh ComPtr is, for a later null test to mean anything.
    HRESULT Get_Y(ICourbe1D** /*out*/) noexcept override { return E_UNEXPECTED; }
    // Still failing in TCourbe, so a length has to be asked of one of the columns.
    HRESULT NbData(int32_t* /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Get_TypeAbsisseCalcul(int32_t* /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Set_TypeAbsisseCalcul(int32_t /*v*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Copier(int32_t /*debut*/, int32_t /*fin*/, std::string* /*out*/) noexcept override {
        return E_UNEXPECTED;
    }
    HRESULT Coller(int32_t /*debut*/, int32_t /*fin*/, const std::string& /*texte*/,
                   WordBool /*remplir*/) noexcept override {
        return E_UNEXPECTED;
    }
    HRESULT Couper(int32_t /*debut*/, int32_t /*fin*/, std::string* /*out*/) noexcept override {
        return E_UNEXPECTED;
    }
    // Acts on the curve as a whole in the interface, but here neither column is reached, so x and
    // y keep their lengths.
    HRESULT InsererPoints(int32_t /*index*/, int32_t /*nombre*/) noexcept override { return E_UNEXPECTED; }
    HRESULT SupprimerPoints(int32_t /*index*/, int32_t /*nombre*/) noexcept override { return E_UNEXPECTED; }
    HRESULT SupprimerPointsNan() noexcept override { return E_UNEXPECTED; }
    HRESULT Get_MasquerX(WordBool* /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Set_MasquerX(WordBool /*v*/) noexcept override { return E_UNEXPECTED; }
    // The selection exists twice in the interface: whole numbers here, and doubles under the names
    // ending in Reel further down. An override of one pair leaves the other failing.
    HRESULT Get_DebutSelection(int32_t* /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Set_DebutSelection(int32_t /*v*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Get_FinSelection(int32_t* /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Set_FinSelection(int32_t /*v*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Effacer(int32_t /*index*/, int32_t /*nombre*/) noexcept override { return E_UNEXPECTED; }
    // The sensor's identifier travels as a string, whereas the curve's own identifier is a TGUID.
    HRESULT Get_IDFCapteur(std::string* /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Set_IDFCapteur(const std::string& /*idf*/) noexcept override { return E_UNEXPECTED; }
    // No interpolation or search takes place; a test that needs a value at a given x has to supply
    // its own override.
    HRESULT ValeurYPourX(double /*x*/, double* /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Get_IDFCapteurX(std::string* /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Set_IDFCapteurX(const std::string& /*idf*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Trier(WordBool /*croissant*/) noexcept override { return E_UNEXPECTED; }
    // The coordinates come first and the index third, in line with Set_Valeur of the column.
    HRESULT Set_Point(double /*x*/, double /*y*/, int32_t /*index*/, WordBool /*trier*/) noexcept override {
        return E_UNEXPECTED;
    }
    HRESULT Get_PointZeroHisto(double* /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Set_PointZeroHisto(double /*v*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Get_ClassDeCourbe(TGUID* /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Set_ClassDeCourbe(TGUID /*v*/) noexcept override { return E_UNEXPECTED; }
    HRESULT IndexPourX(double /*x*/, int32_t /*mode*/, int32_t* /*out*/) noexcept override {
        return E_UNEXPECTED;
    }
    // Same parameters as Trier, so the compiler cannot tell when an override was meant for the
    // other one.
    HRESULT TrierEx(WordBool /*croissant*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Get_Acquise(WordBool* /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Set_Acquise(WordBool /*v*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Set_FinSelectionReel(double /*v*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Set_DebutSelectionReel(double /*v*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Get_FinSelectionReel(double* /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Get_DebutSelectionReel(double* /*out*/) noexcept override { return E_UNEXPECTED; }
    // The setter comes before the getter here, which has no effect on callers: the interface fixes
    // the order of the virtual methods, not the overriding class.
    HRESULT Set_EquationY(const std::string& /*v*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Get_EquationY(std::string* /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Set_AvecX(WordBool /*v*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Get_AvecX(WordBool* /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Get_Modelisation_ErreurX(double* /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Set_Modelisation_ErreurX(double /*v*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Get_Modelisation_ErreurY(double* /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Set_Modelisation_ErreurY(double /*v*/) noexcept override { return E_UNEXPECTED; }
};

// TCourbes overrides five methods of this list: the count, access by index, the two searches and
// NomUnique. The list has no identifier of its own, hence the base without Get_IDF.
struct TFauxCourbes2D : TFauxFichierXML<ICourbes2D> {
    PIROX_COM_OBJECT(ICourbes2D)
    HRESULT Get_NbElement(int32_t* /*out*/) noexcept override { return E_UNEXPECTED; }
    // Removal by index, by pointer or of the whole list fails in TCourbes too, so a calculation
    // cannot shrink the test document through the interface.
    HRESULT Supprime(int32_t /*index*/) noexcept override { return E_UNEXPECTED; }
    HRESULT IndexElement(IElementBase* /*element*/, int32_t* /*out*/) noexcept override {
        return E_UNEXPECTED;
    }
    HRESULT Vider() noexcept override { return E_UNEXPECTED; }
    HRESULT IndexIDF(TGUID /*idf*/, int32_t* /*out*/) noexcept override { return E_UNEXPECTED; }
    // Not to be confused with TDocument::Ajoute, a test helper outside the interfaces that appends
    // a filled curve straight to the list.
    HRESULT Ajoute(int32_t* /*out*/) noexcept override { return E_UNEXPECTED; }
    // Stays failing in TCourbes, so a calculation that tries to create a curve gets an error and
    // the result curve has to be prepared by the test.
    HRESULT CreationCourbe2D(const std::string& /*nom*/, int32_t /*nbData*/,
                             ICourbe2D** /*out*/) noexcept override {
        return E_UNEXPECTED;
    }
    // Names come before units, and y before x in each pair. All four are strings, so a swapped
    // pair compiles without complaint.
    HRESULT CreationCourbe2DEx(const std::string& /*nomY*/, const std::string& /*nomX*/,
                               const std::string& /*uniteY*/, const std::string& /*uniteX*/,
                               int32_t /*nbData*/, WordBool /*acquise*/, WordBool /*avecX*/,
                               ICourbe2D** /*out*/) noexcept override {
        return E_UNEXPECTED;
    }
    HRESULT Get_Courbe(int32_t /*index*/, ICourbe2D** /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT SupprimerCourbe(ICourbe2D* /*courbe*/) noexcept override { return E_UNEXPECTED; }
    // Failure here differs from an unknown name in TCourbes, which returns S_OK with a null curve.
    HRESULT RechercherCourbe(const std::string& /*nom*/, ICourbe2D** /*out*/) noexcept override {
        return E_UNEXPECTED;
    }
    // TCourbes finds curves by name or position, not by identifier, although its curves have one.
    HRESULT RechercherCourbeParIDF(TGUID /*idf*/, ICourbe2D** /*out*/) noexcept override {
        return E_UNEXPECTED;
    }
    HRESULT RechercherCourbeEx(const std::string& /*nomAbscisse*/, ICourbe2D** /*out*/) noexcept override {
        return E_UNEXPECTED;
    }
    // The flag for an abscissa is an input placed just before the output of the same base type.
    // The method of the same name in IConstantes has no such flag.
    HRESULT ValideNom(const std::string& /*nom*/, WordBool /*abscisse*/,
                      WordBool* /*out*/) noexcept override {
        return E_UNEXPECTED;
    }
    HRESULT ProchainNumeroIndex(const std::string& /*nom*/, int32_t* /*out*/) noexcept override {
        return E_UNEXPECTED;
    }
    HRESULT ProchainNumeroIndexListe(const std::string& /*noms*/, int32_t* /*out*/) noexcept override {
        return E_UNEXPECTED;
    }
    // Asks the opposite kind of question to NomUnique, but the two are not exact opposites in
    // TCourbes terms: an absent name is neither unique nor repeated.
    HRESULT NomEnDouble(const std::string& /*nom*/, WordBool* /*out*/) noexcept override {
        return E_UNEXPECTED;
    }
    HRESULT MAJIndexNom(const std::string& /*nom*/) noexcept override { return E_UNEXPECTED; }
    HRESULT NomUnique(const std::string& /*nom*/, WordBool* /*out*/) noexcept override {
        return E_UNEXPECTED;
    }
    HRESULT Dupliquer(ICourbe2D* /*source*/) noexcept override { return E_UNEXPECTED; }
    HRESULT ListeNoms(std::string* /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT FournirListeAbscisse(WordBool /*tout*/, std::string* /*out*/) noexcept override {
        return E_UNEXPECTED;
    }
    HRESULT Importer(const std::string& /*nomFichier*/, const std::string& /*tag*/) noexcept override {
        return E_UNEXPECTED;
    }
    // The test objects are made with TExceptionCOM::Create instead of this factory, so its failure
    // does not hinder them.
    HRESULT NouvelleCourbe2D(ICourbe2D** /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT NouvelleCourbe1D(ICourbe1D** /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Get_StyleDefaut(int32_t* /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Set_StyleDefaut(int32_t /*v*/) noexcept override { return E_UNEXPECTED; }
    HRESULT GetCouleurAuto(TColor* /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT NomComplexToNomSimple(const std::string& /*nomComplexe*/, const std::string& /*defaut*/,
                                  std::string* /*out*/) noexcept override {
        return E_UNEXPECTED;
    }
    HRESULT NomComplexValide(const std::string& /*nomComplexe*/, WordBool* /*out*/) noexcept override {
        return E_UNEXPECTED;
    }
    // An output, the validity flag, sits in second place among the inputs, while the converted
    // text comes last.
    HRESULT NomComplexConversion(const std::string& /*nomComplexe*/, WordBool* /*valide*/,
                                 WordBool /*enrichir*/, const std::string& /*defaut*/,
                                 std::string* /*out*/) noexcept override {
        return E_UNEXPECTED;
    }
    HRESULT MAJNomsComplexes() noexcept override { return E_UNEXPECTED; }
    // Same parameters as NomComplexToNomSimple; the name must be overridden with this exact
    // spelling, which the override keyword checks.
    HRESULT NomComplexToNomSimple_Enrichissment(const std::string& /*nomComplexe*/,
                                                const std::string& /*defaut*/,
                                                std::string* /*out*/) noexcept override {
        return E_UNEXPECTED;
    }
};

// Constants are reached by name or index and are not objects of their own. TConstantesTest
// overrides the existence test, the index lookup and the two value getters.
struct TFauxConstantes : TFauxFichierXML<IConstantes> {
    PIROX_COM_OBJECT(IConstantes)
    HRESULT Supprime(int32_t /*index*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Vider() noexcept override { return E_UNEXPECTED; }
    HRESULT Get_NbConstante(int32_t* /*out*/) noexcept override { return E_UNEXPECTED; }
    // Fails outright, while TConstantesTest reports an unknown name as NaN with S_OK; code under
    // test must be ready for both.
    HRESULT Get_ValeurParNom(const std::string& /*nom*/, double* /*out*/) noexcept override {
        return E_UNEXPECTED;
    }
    // Stays failing in TConstantesTest: a test sets its constants with Fixe, and a calculation
    // that tries to add one gets an error.
    HRESULT AjouteConstante(const std::string& /*nom*/, double /*valeur*/) noexcept override {
        return E_UNEXPECTED;
    }
    HRESULT Get_Nom(int32_t /*index*/, std::string* /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Renommer(int32_t /*index*/, const std::string& /*nouveauNom*/) noexcept override {
        return E_UNEXPECTED;
    }
    HRESULT ListeValeur(int32_t /*index*/, double* /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Existe(const std::string& /*nom*/, WordBool* /*out*/) noexcept override { return E_UNEXPECTED; }
    // In TConstantesTest the result is a position usable with ListeValeur, or -1 for an unknown
    // name, still with S_OK.
    HRESULT IndexConstante(const std::string& /*nom*/, int32_t* /*out*/) noexcept override {
        return E_UNEXPECTED;
    }
    HRESULT IndexParIDF(const std::string& /*idf*/, int32_t* /*out*/) noexcept override {
        return E_UNEXPECTED;
    }
    // Unlike Get_IDF of an element, this one takes an index and gives the identifier as a string.
    HRESULT Get_IDF(int32_t /*index*/, std::string* /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Get_Unite(int32_t /*index*/, std::string* /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Set_Unite(int32_t /*index*/, const std::string& /*unite*/) noexcept override {
        return E_UNEXPECTED;
    }
    // The unit goes between the name and the value, so this is not AjouteConstante with a unit
    // added at the end.
    HRESULT AjouteConstanteUnite(const std::string& /*nom*/, const std::string& /*unite*/,
                                 double /*valeur*/) noexcept override {
        return E_UNEXPECTED;
    }
    HRESULT ValideNom(const std::string& /*nom*/, WordBool* /*out*/) noexcept override {
        return E_UNEXPECTED;
    }
};

// Entry point of the document. TDocument overrides Courbes and Constantes alone, so asking it for
// the sensors, the units or the spreadsheet fails. It has no file methods, hence the direct base
// TExceptionCOM.
struct TFauxEdition : TExceptionCOM, IEdition {
    PIROX_COM_OBJECT(IEdition)
    HRESULT Commentaires(ICommentaires** /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT ChargeLangue(int32_t /*langue*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Marqueurs(IMarqueurs** /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Tableur(ITableur** /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT FeuilleCalcul(IFeuilleCalcul** /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Fleches(IFleches** /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Courbes(ICourbes2D** /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Affichages(IAffichages** /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Unites(IUnites** /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Capteurs(ICapteurs** /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT Constantes(IConstantes** /*out*/) noexcept override { return E_UNEXPECTED; }
    HRESULT TestException() noexcept override { return E_UNEXPECTED; }
    // Neither pointer is looked at or kept. TDocument does not need this call: its lists exist as
    // soon as it is created.
    HRESULT Init(IUnknown* /*traitement*/, ICallBackEdition* /*callBack*/) noexcept override {
        return E_UNEXPECTED;
    }
    HRESULT CleanBeforeNil() noexcept override { return E_UNEXPECTED; }
    // A warning sent through the document comes back as an error, so a test does not pass over it
    // in silence if the caller checks the result.
    HRESULT Avertir(int32_t /*parametre1*/, int32_t /*parametre2*/, const std::string& /*parametre3*/,
                    int32_t /*typeDuMessage*/) noexcept override {
        return E_UNEXPECTED;
    }
    // No answer is written, so the caller must check the result code before it reads the reply. A
    // test that expects a question has to override this method and set the reply itself.
    HRESULT QuestionReponse(int32_t /*genre*/, int32_t /*typeDialogue*/, int32_t /*boutons*/,
                            const std::string& /*texte*/, int32_t* /*reponse*/, WordBool* /*accepte*/,
                            std::string* /*valeur*/, int32_t* /*reserve*/) noexcept override {
        return E_UNEXPECTED;
    }
};
