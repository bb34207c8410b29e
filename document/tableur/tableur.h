// The spreadsheet formulas of the document: placements per column and formula as row ranges, the
// calculation order that recomputes them, the formula clipboard, and the block "BLOC-FORMULETABLEUR".
#pragma once

#include "document/base/managerbase.h"
#include "document/tableur/collectionpositionformule.h"
#include "document/tableur/proprietecopier.h"
#include "shared/tableur.h"

#include <string>

class TTableur : public TManagerSimple<ITableur>, public ITableurPlage, public ITableurLecteurs {
public:
    PIROX_COM_OBJECT(ITableur, IFichierXML, IDataXML, ITableurPlage, ITableurLecteurs)
    PIROX_CLASSE_PERSISTANTE

    explicit TTableur(IEdition* parent);
    // Engines made by the given maker instead of the processing root (tests).
    TTableur(IEdition* parent, TManagerDesMoteurDeCalCul::TFabriqueMoteur fabrique);

    HRESULT Get_FormuleCellule(const std::string& idfCourbe, int32_t index,
                               std::string* out) noexcept override;
    HRESULT Set_FormuleCellule(const std::string& idfCourbe, int32_t index,
                               const std::string& formule) noexcept override;
    HRESULT Set_FormulePlage(const std::string& idfCourbe, int32_t debut, int32_t fin, const std::string& formule,
                             WordBool annonce, int32_t* premier, int32_t* dernier) noexcept override;
    HRESULT Copier(const std::string& listeIDFCourbe, int32_t debut, int32_t fin) noexcept override;
    HRESULT Coller(const std::string& listeIDFCourbe, int32_t debut, int32_t fin,
                   WordBool forceHauteur) noexcept override;
    HRESULT CalculerPlage(const std::string& listeIDFCourbe, int32_t debut, int32_t fin) noexcept override;
    HRESULT MAJ() noexcept override;
    HRESULT Couper(const std::string& listeIDFCourbe, int32_t a, int32_t b) noexcept override;
    HRESULT InsererLignes(const std::string& listeIDFCourbe, int32_t index, int32_t nombre) noexcept override;
    HRESULT SupprimerLignes(const std::string& listeIDFCourbe, int32_t index,
                            int32_t nombre) noexcept override;
    HRESULT Extraction(std::string* out) noexcept override;
    HRESULT Effacer(const std::string& listeIDFCourbe, int32_t debut, int32_t nombre) noexcept override;
    HRESULT Vider() noexcept override;
    HRESULT Reserve(int32_t a, int32_t b, int32_t c, int32_t d) noexcept override;
    HRESULT RenommerVariable(const std::string& ancien, const std::string& nouveau,
                             WordBool constante) noexcept override;
    HRESULT ColonnesLectrices(const std::string& listeIDFCourbe, std::string* out) noexcept override;
    HRESULT Get_ErreurCellule(const std::string& idfCourbe, int32_t index, std::string* out) noexcept override;

    TCollectionPositionFormule ListePositionFormule;
    TProprieteCopier Presse;

    // The formula list, one formula per line.
    std::string ListeFormuleText() const;
    void SetListeFormuleText(const std::string& texte);

    // A load changes the placements before AfterSet registers them.
    void BeforeSet() override;
    void AfterSet() override;
    void ViderTableur();
    void CalculPlage(const std::string& listeIDFCourbe, int32_t debut, int32_t fin);

protected:
    void DoRead(const std::string& nomFichier, const std::string& tag) override;
    // The engines belong to the processing library: none outlives the document's clean-up.
    void DoCleanBeforeDestroy() override;

private:
    ComPtr<ICourbes2D> Courbes() const;
    // Set_FormuleCellule past its fast path, kept apart so that the fast path stays a leaf.
    [[gnu::noinline]] HRESULT PlaceFormuleCellule(const std::string& idfCourbe, int32_t index,
                                                  const std::string& formule) noexcept;
};
