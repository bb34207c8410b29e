// Variables (columns of values), curves (an abscissa and an ordinate variable) and the curve manager.
#pragma once

#include "shared/elementbase.h"
#include "shared/safearray.h"

struct ICourbe1D : IElementBase {
    PIROX_IID("{237091B5-CDD3-4C52-AFBE-5C3561E46444}")
    virtual HRESULT Get_Nom(std::string* out) noexcept = 0;
    virtual HRESULT Set_Nom(const std::string& nom) noexcept = 0;
    // The array itself: the variable keeps ownership; lock it to keep the pointer valid.
    virtual HRESULT Get_Data(PSafeArray* out) noexcept = 0;
    virtual HRESULT Get_NbData(int32_t* out) noexcept = 0;
    virtual HRESULT Set_NbData(int32_t nb) noexcept = 0;
    virtual HRESULT Get_Valeur(int32_t index, double* out) noexcept = 0;
    virtual HRESULT Set_Valeur(double valeur, int32_t index) noexcept = 0;
    virtual HRESULT Get_Style(int32_t* out) noexcept = 0;
    virtual HRESULT Set_Style(int32_t style) noexcept = 0;
    virtual HRESULT Get_Couleur(TColor* out) noexcept = 0;
    virtual HRESULT Set_Couleur(TColor couleur) noexcept = 0;
    virtual HRESULT Get_Etat(uint16_t* out) noexcept = 0;
    virtual HRESULT Set_Etat(uint16_t etat) noexcept = 0;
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
    virtual HRESULT NbDataSansNan(int32_t* out) noexcept = 0;
    virtual HRESULT RemplirAvecPasDepuis(double pas, int32_t nombre, int32_t debut) noexcept = 0;
    virtual HRESULT DernierPointNonNan(int32_t* out) noexcept = 0;
    virtual HRESULT IndexPointNonNan(int32_t rang, int32_t* out) noexcept = 0;
    virtual HRESULT CopierDonnees(ICourbe1D* modele) noexcept = 0;
    virtual HRESULT Get_CourbeX(WordBool* out) noexcept = 0;
    virtual HRESULT Set_CourbeX(WordBool courbeX) noexcept = 0;
    virtual HRESULT Get_MultiplePriviligie(int32_t* out) noexcept = 0;
    virtual HRESULT Set_MultiplePriviligie(int32_t v) noexcept = 0;
    virtual HRESULT CalculCRC(uint32_t* out) noexcept = 0;
    virtual HRESULT Get_PrecisionPourTableur(int32_t* out) noexcept = 0;
    virtual HRESULT Set_PrecisionPourTableur(int32_t v) noexcept = 0;
    virtual HRESULT MAJNomComplexe() noexcept = 0;
    virtual HRESULT Get_NomComplexe(std::string* out) noexcept = 0;
    virtual HRESULT Set_NomComplexe(const std::string& nom) noexcept = 0;
    virtual HRESULT Get_NomSimpleEnrichi(std::string* out) noexcept = 0;
    virtual HRESULT Get_NomSimpleEnrichiAvecIndex(std::string* out) noexcept = 0;
};

struct ICourbe2D : IElementBase {
    PIROX_IID("{A8279024-99BA-4536-8E97-CF58E50DF03A}")
    virtual HRESULT Get_X(ICourbe1D** out) noexcept = 0;
    virtual HRESULT Get_Y(ICourbe1D** out) noexcept = 0;
    virtual HRESULT NbData(int32_t* out) noexcept = 0;
    virtual HRESULT Get_TypeAbsisseCalcul(int32_t* out) noexcept = 0;
    virtual HRESULT Set_TypeAbsisseCalcul(int32_t v) noexcept = 0;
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
    virtual HRESULT Set_FinSelectionReel(double v) noexcept = 0;
    virtual HRESULT Set_DebutSelectionReel(double v) noexcept = 0;
    virtual HRESULT Get_FinSelectionReel(double* out) noexcept = 0;
    virtual HRESULT Get_DebutSelectionReel(double* out) noexcept = 0;
    virtual HRESULT Set_EquationY(const std::string& v) noexcept = 0;
    virtual HRESULT Get_EquationY(std::string* out) noexcept = 0;
    virtual HRESULT Set_AvecX(WordBool v) noexcept = 0;
    virtual HRESULT Get_AvecX(WordBool* out) noexcept = 0;
    virtual HRESULT Get_Modelisation_ErreurX(double* out) noexcept = 0;
    virtual HRESULT Set_Modelisation_ErreurX(double v) noexcept = 0;
    virtual HRESULT Get_Modelisation_ErreurY(double* out) noexcept = 0;
    virtual HRESULT Set_Modelisation_ErreurY(double v) noexcept = 0;
};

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
    virtual HRESULT ValideNom(const std::string& nom, WordBool abscisse, WordBool* out) noexcept = 0;
    virtual HRESULT ProchainNumeroIndex(const std::string& nom, int32_t* out) noexcept = 0;
    virtual HRESULT ProchainNumeroIndexListe(const std::string& noms, int32_t* out) noexcept = 0;
    virtual HRESULT NomEnDouble(const std::string& nom, WordBool* out) noexcept = 0;
    virtual HRESULT MAJIndexNom(const std::string& nom) noexcept = 0;
    virtual HRESULT NomUnique(const std::string& nom, WordBool* out) noexcept = 0;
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
    virtual HRESULT NomComplexConversion(const std::string& nomComplexe, WordBool* valide, WordBool enrichir,
                                         const std::string& defaut, std::string* out) noexcept = 0;
    virtual HRESULT MAJNomsComplexes() noexcept = 0;
    virtual HRESULT NomComplexToNomSimple_Enrichissment(const std::string& nomComplexe, const std::string& defaut,
                                                        std::string* out) noexcept = 0;
};
