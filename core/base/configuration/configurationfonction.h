// Configuration store: a signed function file declares every key (name, category, default, whether
// the user may change it); an option file holds the user's values, one set per profile in profile
// mode. A key reads the user's value when it is an option and the user set one, else its default.
#pragma once

#include "core/base/configuration/configurationlistecompte.h"
#include "core/base/configuration/configurationoption.h"
#include "core/base/configuration/fonctionsoft.h"
#include "core/base/xml/classsauvegarde.h"

#include <string>

class TConfiguration_Fonction : public TClassSauvegarde {
    PIROX_CLASSE_PERSISTANTE
public:
    // Separator written before each profile block copied into a profile-mode option file.
    static std::string SeparateurBlocs();

    // Reads the function file (a failure empties the declarations and propagates).
    TConfiguration_Fonction(const std::string& aNomLogiciel, bool aOption_fct_user,
                            const std::string& aNomFichier_Option, const std::string& aNomFichier_Fonction);
    ~TConfiguration_Fonction() override;

    std::string NomSoft;
    TCollection Fonctions{TFonction_Soft::StaticClassInfo()};

    void Lecture();
    void Ecriture();
    void AfterSet() override;

    void ReadOption();
    void SaveListeCompte();
    // aNomIgnoreConfiguration: the profile whose block is left out (empty: the current one).
    void SaveOption(const std::string& aNomIgnoreConfiguration = std::string());

    virtual TVariantConfig GetValueVar(int32_t aTypeFonction);
    virtual double GetValueDouble(int32_t aTypeFonction);
    virtual int32_t GetValueInteger(int32_t aTypeFonction);
    virtual bool GetValueBoolean(int32_t aTypeFonction);
    virtual std::string GetValueString(int32_t aTypeFonction);
    virtual void SetValue(int32_t aTypeFonction, const TVariantConfig& aValue);
    virtual void SetValueDefaut(int32_t aTypeFonction, const TVariantConfig& aValue);
    virtual void Ajoute(int32_t aTypeFonction, const std::string& aNom, const std::string& aSousCategorie,
                        const TVariantConfig& aValeurDefaut, TEtatsFonction aEtat,
                        const std::string& aDescriptif, const std::string& aCategorie);

    // Declaration of a key, nullptr when undeclared.
    TFonction_Soft* Declaration(int32_t aTypeFonction) const;

    std::string ExtraireCategorie() const;
    std::string ExtraireElement(const std::string& aCategorie) const;
    std::string ExtraireSousElement(const std::string& aSousCategorie) const;

    // Profiles (profile mode).
    void AjouteUnCompte(const std::string& aNom) { FConfiguration_ListeCompte.AjouteUnCompte(aNom); }
    void RenomeUnCompte(int aIndex, const std::string& aNom) {
        FConfiguration_ListeCompte.RenomeUnCompte(aIndex, aNom);
    }
    void SupprimeUnCompte(int aIndex) { FConfiguration_ListeCompte.SupprimeUnCompte(aIndex); }
    // Selecting a profile reads its options.
    void SelectionneUnCompte(int aIndex);
    void SelectionneUnCompte(const std::string& aNom);
    std::string CompteActu() { return FConfiguration_ListeCompte.CompteActu(); }
    std::string ListeCompteText() { return FConfiguration_ListeCompte.ListeCompteText(); }
    std::string GetCompteActu_fic() { return FConfiguration_ListeCompte.GetCompteActu_fic(); }
    void ValideIndex(int aIndex, bool aSelection) {
        FConfiguration_ListeCompte.ValideIndex(aIndex, aSelection);
    }
    std::string ValideNomCompte(const std::string& aNom) const {
        return FConfiguration_ListeCompte.ValideNomCompte(aNom);
    }

    const std::string& NomLogiciel() const { return fNomLogiciel; }
    const std::string& NomFichier_Option() const { return FNomFichier_Option; }
    const std::string& NomFichier_Fonction() const { return FNomFichier_Fonction; }
    bool Option_fct_user() const { return fOption_fct_user; }
    TConfiguration_Option& Configuration_Option() { return FConfiguration_Option; }
    TConfiguration_ListeCompte& Configuration_ListeCompte() { return FConfiguration_ListeCompte; }

    bool FSaveOnDestroy = true;

protected:
    TConfiguration_Option FConfiguration_Option;
    TConfiguration_ListeCompte FConfiguration_ListeCompte;
    std::string FNomFichier_Option;
    std::string FNomFichier_Fonction;
    std::string fNomLogiciel;
    bool fOption_fct_user = false;

private:
    // Blocks of the listed profiles found in the option file, each after a separator.
    std::string BlocsDesAutresComptes(const std::string& aNomIgnore, bool sansCompteActu);
    // The current profile's option list, without reading the profile list again.
    void LitOptionsCompteActu();
    std::string TagOption();
};
