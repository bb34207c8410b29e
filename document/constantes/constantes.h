// The document's constants: four parallel lists (names, values as text, identifiers, units), the
// block "BLOC-CONSTANTE", and notification 39 after every change.
#pragma once

#include "document/base/managerbase.h"
#include "shared/constantes.h"

#include <string>
#include <vector>

// An index means the same constant in the four lists, and methods that add or remove must touch
// all of them. The interface methods wrap the public C++ ones below, which report an unknown
// constant as -1 or NaN.
class TConstantes : public TManagerSimple<IConstantes> {
public:
    PIROX_COM_OBJECT(IConstantes, IFichierXML, IDataXML)
    PIROX_CLASSE_PERSISTANTE

    explicit TConstantes(IEdition* parent);

    HRESULT Supprime(int32_t index) noexcept override;
    HRESULT Vider() noexcept override;
    HRESULT Get_NbConstante(int32_t* out) noexcept override;
    HRESULT Get_ValeurParNom(const std::string& nom, double* out) noexcept override;
    HRESULT AjouteConstante(const std::string& nom, double valeur) noexcept override;
    HRESULT Get_Nom(int32_t index, std::string* out) noexcept override;
    HRESULT Renommer(int32_t index, const std::string& nouveauNom) noexcept override;
    HRESULT ListeValeur(int32_t index, double* out) noexcept override;
    HRESULT Existe(const std::string& nom, WordBool* out) noexcept override;
    HRESULT IndexConstante(const std::string& nom, int32_t* out) noexcept override;
    HRESULT IndexParIDF(const std::string& idf, int32_t* out) noexcept override;
    HRESULT Get_IDF(int32_t index, std::string* out) noexcept override;
    HRESULT Get_Unite(int32_t index, std::string* out) noexcept override;
    HRESULT Set_Unite(int32_t index, const std::string& unite) noexcept override;
    HRESULT AjouteConstanteUnite(const std::string& nom, const std::string& unite,
                                 double valeur) noexcept override;
    // Checks the characters of a name only; it does not look whether the name is already taken.
    HRESULT ValideNom(const std::string& nom, WordBool* out) noexcept override;

    // The names alone give the count, even when another list is longer or shorter.
    int32_t NbreDeConstante() const { return static_cast<int32_t>(fListeNomConstante.size()); }
    double ListeValeurIndex(int32_t index) const;
    int32_t Index(const std::string& nom) const;
    // Replaces the value if the name exists, otherwise appends; the name is not validated here.
    void Ajoute(const std::string& nom, double valeur);

    // Published lists, one entry per line.
    std::string ListeValeurText() const;
    void SetListeValeurText(const std::string& texte);
    std::string ListeNomText() const;
    void SetListeNomText(const std::string& texte);
    std::string ListeUniteText() const;
    void SetListeUniteText(const std::string& texte);
    std::string ListeIDFText() const;
    void SetListeIDFText(const std::string& texte);

private:
    void Avertir39();
    // Valid for the list of names only; the other lists need a test against their own length.
    bool Dedans(int32_t index) const { return index >= 0 && index < NbreDeConstante(); }

    std::vector<std::string> fListeNomConstante;
    // Text with the machine's decimal separator; "NAN" fills the place of a missing value.
    std::vector<std::string> fListeValeurConstante;
    // Identifiers as GUID text, compared without regard to case.
    std::vector<std::string> fListeIDFConstante;
    // Unit identifiers as text; the null identifier replaces an empty one.
    std::vector<std::string> fListeUniteConstante;
};
