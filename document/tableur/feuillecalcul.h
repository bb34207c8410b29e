// The calculation sheet: lines of formulas run through one formula engine (assignments, comments,
// repeated blocks), one result text per line, progress told to the program (notification 56), and
// the block "BLOC-FORMULE FEUILLE CALCUL".
#pragma once

#include "document/base/managerbase.h"
#include "shared/feuillecalcul.h"
#include "shared/moteurcalcul.h"

#include <string>
#include <vector>

class TEdition;

class TFeuilleCalcul : public TManagerSimple<IFeuilleCalcul> {
public:
    PIROX_COM_OBJECT(IFeuilleCalcul, IFichierXML, IDataXML)
    PIROX_CLASSE_PERSISTANTE

    // The engine comes from the processing root the document received.
    explicit TFeuilleCalcul(IEdition* parent);
    TFeuilleCalcul(IEdition* parent, ComPtr<IMoteurCalcul> moteur);

    HRESULT Vider() noexcept override;
    HRESULT Calculer() noexcept override;
    HRESULT CalculerDepuis(int32_t index) noexcept override;
    HRESULT Get_NbLigne(int32_t* out) noexcept override;
    HRESULT Get_TouteLesLignes(std::string* out) noexcept override;
    HRESULT Get_Ligne(int32_t index, std::string* out) noexcept override;
    HRESULT Set_Ligne(int32_t index, const std::string& texte) noexcept override;
    HRESULT Get_Resultat(int32_t index, std::string* out) noexcept override;
    HRESULT Get_TousLesResultat(std::string* out) noexcept override;
    HRESULT CalculerLigne(int32_t index, std::string* out) noexcept override;
    HRESULT RenommerVariable(const std::string& ancien, const std::string& nouveau) noexcept override;

    std::string TouteLesLignes() const;
    void SetTouteLesLignes(const std::string& texte);
    std::string TousLesResultat() const;
    void SetTousLesResultat(const std::string& texte);

    // The line with its letters a to z in capitals and "é", "è", "ê", "à" unaccented, trimmed.
    static std::string FormeMotCle(const std::string& ligne);
    // Name (trimmed) and formula of a line cut at its comment: split at the first assignment sign,
    // never at the "=" of "<=", ">=" or "==", nor inside parentheses.
    static void DecoupeAffectation(const std::string& texte, std::string& nom, std::string& formule);

protected:
    void DoCleanBeforeDestroy() override;

private:
    void EvalueLigne(int32_t index);
    // The line's result text (line breaks and the blank marker turned into blanks), stored and sent.
    void PublieResultat(int32_t index, std::string texte);
    void RetireLignesVidesFinales();
    void RunBloc();
    // Runs a pass over lines, then tells the program the curves changed if any line ran.
    template <class F> void Passe(F&& passe);
    // "EXECUTE" (the curves may have changed), after the notices of the constants and curves held
    // meanwhile: at most every 50 ms while the sheet runs.
    void SignaleExecute(bool maintenant);
    // The document root when it is the library's own (it holds the notices back during a pass).
    TEdition* EditionParente() const;
    static constexpr unsigned long long kIntervalleSignal = 50'000; // µs
    void Avertir(int32_t p1, const std::string& texte, int32_t type);
    void SetResultat(int32_t index, const std::string& texte);

    std::vector<std::string> fLigne;
    std::vector<std::string> fResultat;
    ComPtr<IMoteurCalcul> FMoteurCalcul;
    bool FEnPasse = false;
    bool FExecuteEnAttente = false;
    // Told once in this pass already, last at FDernierExecute (µs of the program's clock).
    bool FSignale = false;
    unsigned long long FDernierExecute = 0;
};
