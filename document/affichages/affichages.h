// The display manager: the document's displays, the work plan's graph windows and those shown, the
// placement of new curves, and the block "BLOC-AFFICHAGES".
#pragma once

#include "document/affichages/affichage.h"
#include "document/base/managerbase.h"
#include "shared/courbes.h"

#include <array>
#include <vector>

// Restricts a search to one ordinate side of a graph; OR_Indifferant accepts both.
enum class TOptionRecherche { OR_Indifferant, OR_Principale, OR_Secondaire };

// Owns the displays through the base's list and keeps two separate records of graphs, the plan and
// the active ones. Interface methods return an HRESULT and wrap work that can throw in SafeCall,
// since they are noexcept; the plain C++ methods below them may throw and return borrowed
// pointers.
class TAffichages : public TManagerBase<IAffichages, TAffichage> {
public:
    PIROX_COM_OBJECT(IAffichages, IManagerBase, IFichierXML, IDataXML)
    PIROX_CLASSE_PERSISTANTE

    explicit TAffichages(IEdition* parent);
    ~TAffichages() override;

    HRESULT RechercherAffichage(TGUID idfGraphique, TGUID idfCourbe, TGUID* out) noexcept override;
    HRESULT Get_Affichage(int32_t index, IAffichage** out) noexcept override;
    HRESULT Get_AffichageParIDF(TGUID idf, IAffichage** out) noexcept override;
    HRESULT Get_AffichageGraphique(TGUID idfGraphique, int32_t n, IAffichage** out) noexcept override;
    HRESULT Get_AffichageGraphiquePrincipale(TGUID idfGraphique, int32_t n, IAffichage** out) noexcept override;
    HRESULT Get_AffichageGraphiqueSecondaire(TGUID idfGraphique, int32_t n, IAffichage** out) noexcept override;
    HRESULT Get_AffichageCourbe(TGUID idfCourbe, int32_t n, IAffichage** out) noexcept override;
    HRESULT NbAffichageOrdonneePrincipale(TGUID idfGraphique, int32_t* out) noexcept override;
    HRESULT NbAffichageOrdonneeSecondaire(TGUID idfGraphique, int32_t* out) noexcept override;
    // Shares its name with the counting overload below; the HRESULT form covers both sides, and a
    // null out is accepted.
    HRESULT NbAffichage(TGUID idfGraphique, int32_t* out) noexcept override;
    HRESULT RetirerGraphique(TGUID idfGraphique) noexcept override;
    // Also removes the displays that use the curve as their abscissa.
    HRESULT RetirerCourbe(TGUID idfCourbe) noexcept override;
    HRESULT AbscisseDifferente(TGUID idfGraphique, TGUID idfAbscisse, WordBool x) noexcept override;
    HRESULT Get_ListeAffichageText(TGUID inutilise, std::string* out) noexcept override;
    // Rebuilds the graph's displays as new objects, so pointers obtained earlier no longer refer
    // to listed displays.
    HRESULT RetireAbscisseDifferente(TGUID idfGraphique) noexcept override;
    HRESULT TypeCapteurGraphique(TGUID idfGraphique, std::string* out) noexcept override;
    HRESULT DesactiveGraphique(TGUID idfGraphique) noexcept override;
    HRESULT ActiveGraphique(TGUID idfGraphique) noexcept override;
    HRESULT Set_ListeGraphiques(const std::string& texte) noexcept override;
    // ordonneeSecondairePossible only permits the secondary side when the principal does not suit,
    // while surSecondaire requires it. Modes that follow a displayed reference ignore both and
    // copy the reference's side.
    HRESULT PlaceCourbe(TGUID idfCourbe, TGUID idfAbscisse, int32_t mode, const std::string& texte,
                        WordBool ordonneeSecondairePossible, WordBool surSecondaire, WordBool courbeIsX,
                        WordBool abscisseIsY, IAffichage** out) noexcept override;

    int32_t NbAffichage(const TGUID& graphique, TOptionRecherche option) const;
    // The n-th display of the graph on the chosen side, or null.
    TAffichage* AffichageGraphique(const TGUID& graphique, int32_t n, TOptionRecherche option) const;
    // The n-th display of the curve over all graphs, counted from 0, or null.
    TAffichage* AffichageCourbe(const TGUID& courbe, int32_t n) const;
    bool GraphiqueActif(const TGUID& graphique) const;
    bool GraphiqueActif(const std::string& graphique) const;
    // Counts activations, including graphs missing from the work plan, so it can exceed the number
    // of graphs listeGraphiqueActif can return.
    int32_t nbGraphiqueActif() const { return static_cast<int32_t>(FListeGraphiqueActif.size()); }
    TGUID listeGraphiqueActif(int32_t k) const;
    // First in work plan order, which need not be the first activated; GUID_NULL when there is
    // none.
    TGUID PremierGraphiqueActif() const { return listeGraphiqueActif(0); }
    TGUID DernierGraphiqueActifAjoute() const;
    std::string UnTypeDeCapteurSurGraphique2D(const TGUID& graphique, bool aOrdonnePrincipale, bool aTravailSurClass,
                                              const std::string& aTexteVierge,
                                              const std::string& aTexteMultiple) const;
    // Runs the parent's handling synchronously, so the active list may have changed on return and
    // should be read again.
    bool ActiveUnGraphique();
    bool CaracteristiqueAbscisseSelongraphique2D(const TGUID& graphique, std::string& nom, std::string& unite,
                                                 std::string& idfAbscisse) const;

    int32_t AjouteElement() override;
    // Removal by index, with notification 1.
    void SupprimeElement(int32_t index) override;
    // Replaces the whole list, and each display removed on the way sends its own notification.
    void SetData(const std::string& valeur);
    void SetDataXML(const std::string& tag, std::string_view texte) override;

protected:
    void DoCleanBeforeDestroy() override;

private:
    void Notifie();
    ComPtr<ICourbe2D> Courbe2D(const TGUID& idf) const;
    // Every placement ends here, so a field added to the display has to be set here as well.
    TAffichage* Place(const TGUID& courbe, const TGUID& abscisse, const TGUID& graphique, bool principale,
                      int32_t prefixe, bool courbeIsX, bool abscisseIsY);
    // Gives the new displays prefix 0 rather than the reference's, and takes the two variable
    // flags from the caller.
    TAffichage* PlaceAupresDe(const TGUID& courbe, const TGUID& abscisse, const TGUID& reference, bool courbeIsX,
                              bool abscisseIsY);
    // The unit of the variable a new display would draw along the abscissa (empty when unknown).
    std::string UniteAbscisse(const TGUID& courbe, const TGUID& abscisse, bool abscisseIsY) const;
    // Whether the graph draws the curves of that side against an abscissa of that unit (true without
    // display there or when either unit is unknown): time curves never land beside a spectrum.
    bool AbscisseConvient(const TGUID& graphique, bool principale, const std::string& unite) const;

    // Identifiers as text in activation order, without duplicates; the back is the latest.
    std::vector<std::string> FListeGraphiqueActif;
    // The work plan, one slot per graph, where an empty string marks a free slot. Its size is the
    // limit Set_ListeGraphiques enforces, and the error message there quotes the 8 in words, so
    // both must change together.
    std::array<std::string, 8> FTableauIdfGraphique;
};
