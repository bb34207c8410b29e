// The curve manager: the document's curves in their order of creation, their names and index numbers,
// automatic colours, searches, copies, removal, and the block "BLOC-COURBES".
#pragma once

#include "document/base/managerbase.h"
#include "document/courbes/courbe2d.h"

class TCourbes2D : public TManagerBase<ICourbes2D, TCourbe2D> {
public:
    PIROX_COM_OBJECT(ICourbes2D, IManagerBase, IFichierXML, IDataXML)
    PIROX_CLASSE_PERSISTANTE

    explicit TCourbes2D(IEdition* parent);
    ~TCourbes2D() override;

    HRESULT CreationCourbe2D(const std::string& nom, int32_t nbData, ICourbe2D** out) noexcept override;
    HRESULT CreationCourbe2DEx(const std::string& nomY, const std::string& nomX, const std::string& uniteY,
                               const std::string& uniteX, int32_t nbData, WordBool acquise, WordBool avecX,
                               ICourbe2D** out) noexcept override;
    HRESULT Get_Courbe(int32_t index, ICourbe2D** out) noexcept override;
    HRESULT SupprimerCourbe(ICourbe2D* courbe) noexcept override;
    HRESULT RechercherCourbe(const std::string& nom, ICourbe2D** out) noexcept override;
    HRESULT RechercherCourbeParIDF(TGUID idf, ICourbe2D** out) noexcept override;
    HRESULT RechercherCourbeEx(const std::string& nomAbscisse, ICourbe2D** out) noexcept override;
    HRESULT ValideNom(const std::string& nom, WordBool abscisse, WordBool* out) noexcept override;
    HRESULT ProchainNumeroIndex(const std::string& nom, int32_t* out) noexcept override;
    HRESULT ProchainNumeroIndexListe(const std::string& noms, int32_t* out) noexcept override;
    HRESULT NomEnDouble(const std::string& nom, WordBool* out) noexcept override;
    HRESULT MAJIndexNom(const std::string& nom) noexcept override;
    HRESULT NomUnique(const std::string& nom, WordBool* out) noexcept override;
    HRESULT Dupliquer(ICourbe2D* source) noexcept override;
    HRESULT ListeNoms(std::string* out) noexcept override;
    HRESULT FournirListeAbscisse(WordBool tout, std::string* out) noexcept override;
    HRESULT Importer(const std::string& nomFichier, const std::string& tag) noexcept override;
    HRESULT NouvelleCourbe2D(ICourbe2D** out) noexcept override;
    HRESULT NouvelleCourbe1D(ICourbe1D** out) noexcept override;
    HRESULT Get_StyleDefaut(int32_t* out) noexcept override;
    HRESULT Set_StyleDefaut(int32_t v) noexcept override;
    HRESULT GetCouleurAuto(TColor* out) noexcept override;
    HRESULT NomComplexToNomSimple(const std::string& nomComplexe, const std::string& defaut,
                                  std::string* out) noexcept override;
    HRESULT NomComplexValide(const std::string& nomComplexe, WordBool* out) noexcept override;
    HRESULT NomComplexConversion(const std::string& nomComplexe, WordBool* valide, WordBool enrichir,
                                 const std::string& defaut, std::string* out) noexcept override;
    HRESULT MAJNomsComplexes() noexcept override;
    HRESULT NomComplexToNomSimple_Enrichissment(const std::string& nomComplexe, const std::string& defaut,
                                                std::string* out) noexcept override;

    HRESULT CopierCourbes(const std::string& liste, int32_t debut, int32_t fin, WordBool nanVide,
                          std::string* out) noexcept override;
    HRESULT CollerCourbes(std::string* liste, int32_t debut, int32_t fin, const std::string& texte, int32_t nbCible,
                          WordBool remplir) noexcept override;
    HRESULT CouperCourbes(const std::string& liste, int32_t debut, int32_t fin, std::string* out) noexcept override;
    HRESULT InsererPointsCourbes(const std::string& liste, int32_t index, int32_t nombre) noexcept override;
    HRESULT SupprimerPointsCourbes(const std::string& liste, int32_t index, int32_t nombre) noexcept override;
    HRESULT EffacerCourbes(const std::string& liste, int32_t index, int32_t nombre) noexcept override;
    HRESULT RechercherCourbeParIDFText(const std::string& idf, ICourbe2D** out) noexcept override;
    HRESULT RechercherCourbeParIDFXY(const std::string& idfY, const std::string& idfX, WordBool yDepuisX,
                                     WordBool xDepuisY, ICourbe2D** out) noexcept override;
    HRESULT RechercherCourbeAffichage(IAffichage* affichage, ICourbe2D** out) noexcept override;
    HRESULT RechercherCourbeParIDFXYEx(const std::string& idfY, const std::string& idfX, WordBool yDepuisX,
                                       WordBool xDepuisY, WordBool trier, ICourbe2D** out) noexcept override;
    HRESULT NouvelleCourbe3D(ICourbe3D** out) noexcept override;

    // Class operations (they raise instead of returning a status).
    // The variable a reference line addresses (null when it addresses nothing).
    ComPtr<ICourbe1D> VariableReference(const std::string& ligne) const;
    // A free-standing curve of copies of a (abscissa) and b (ordinate), without incomplete points.
    ComPtr<ICourbe2D> CourbeDetachee(ICourbe2D& cy, ICourbe2D& cx, ICourbe1D* a, ICourbe1D* b);
    ComPtr<ICourbe2D> CourbeXY(const std::string& idfY, const std::string& idfX, bool yDepuisX, bool xDepuisY);
    ComPtr<TCourbe2D> CreerCourbe2D(const std::string& nom, int32_t nbData);
    ComPtr<TCourbe2D> CreerCourbe2DEx(const std::string& nomY, const std::string& nomX, const std::string& uniteY,
                                      const std::string& uniteX, int32_t nbData, bool acquise, bool avecX);
    // Trims the name (given back); fails with "Nom invalide" when empty or holding a character outside
    // the allowed set.
    void ValideNomEx(std::string& nom, bool ax);
    int32_t NBCourbeAvecUnNom(const std::string& nom) const;
    int32_t ProchainIndex(const std::string& nom) const;
    // Index of the curve found by ordinate name (with or without index) or by abscissa name; -1.
    int32_t RechercherCourbeIndex(const std::string& nom, bool nomAbscisse) const;
    void SupprimerCourbeNom(const std::string& nom);
    // Index of a curve by its identifier (-1 when the manager does not hold it).
    int32_t RechercherCourbe(ICourbe2D* courbe) const;
    // The curve when the manager holds an element with its identifier, else null.
    TCourbe2D* CourbeValide(ICourbe2D* courbe) const;
    void MAJIndex(const std::string& nom);
    void MAJComplexes();
    TColor CouleurAuto(bool reset);
    std::string Conversion(const std::string& texte, bool& valide, bool enrichir, const std::string& defaut);
    std::string ConvertirXYGuid2NomCourbe(std::string_view valeur);
    std::string ListeAbscisses(bool toutAfficher) const;

    int32_t AjouteElement() override;
    void SupprimeElement(int32_t index) override;
    void ViderListe() override;

    // The curve list is taken out of the element before the engine reads the rest (the colour position).
    void SetDataXML(const std::string& tag, std::string_view texte) override;
    // After an import that read, notification 5.
    void Lire(const std::string& nomFichier, const std::string& tag) override;
    // The values go straight into the file as they are formatted.
    void Ecrire(const std::string& nomFichier, const std::string& tag, bool ecraser) override;
    // The curve list as text, and its reading (replacing the curves, or appending them on import).
    using TManagerBase::GetData;
    // Replaces the curves, or appends them on import (a curve whose identifier is already present then
    // gets a fresh one, and the references to it in the same list follow).
    void SetData(std::string_view valeur);

protected:
    void DoCleanBeforeDestroy() override;

private:
    void Avertir(int32_t type, const std::string& parametre3);

    bool fimport = false;
    int32_t fStyleDefaut = 0;
    int32_t FIndexCouleur = -1;
};
