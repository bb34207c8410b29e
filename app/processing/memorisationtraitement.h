// What a processing window works on (source, its abscissa, second source, result) and its history:
// per processed source, the result curve and the window's parameters, so that dropping a source
// again reuses its result. Names, creates and places new results; saves itself with the window.
#pragma once

#include "core/base/xml/classsauvegarde.h"
#include "shared/courbes.h"
#include "shared/guid.h"

#include <cstdint>
#include <string>
#include <vector>

class TMemorisationTraitement : public TClassSauvegarde {
    PIROX_CLASSE_PERSISTANTE
public:
    TMemorisationTraitement();
    ~TMemorisationTraitement() override = default;

    // Setters with the history's look-ups.
    const TGUID& Source() const { return FSource; }
    void SetSource(const TGUID& g);
    const TGUID& SourceX() const { return FSourceX; }
    void SetSourceX(const TGUID& g);
    const TGUID& Source2() const { return FSource2; }
    void SetSource2(const TGUID& g) { FSource2 = g; }
    const TGUID& Source2X() const { return FSource2X; }
    void SetSource2X(const TGUID& g) { FSource2X = g; }
    const TGUID& Destination() const { return FDestination; }
    void SetDestination(const TGUID& g);
    const std::string& Supplement() const { return FSupplement; }
    void SetSupplement(const std::string& s);
    const std::string& NomDefautNouveau() const { return FNomDefautNouveau; }
    void SetNomDefautNouveau(const std::string& s) { FNomDefautNouveau = s; }
    ComPtr<ICourbe2D> SourceDirect() const { return GetSourceDirect(); }
    ComPtr<ICourbe2D> Source2Direct() const { return GetSource2Direct(); }
    std::string Data() { return GetData(); }

    // Curves, reached by GUID through the document (nullptr when missing). FournirSource gives the
    // source's combined copy (NaN-free, sorted when fTrier): built anew each time, except while a
    // TSourceRetenue is held, when the first copy built serves every call on the same pair.
    ComPtr<ICourbe2D> FournirSource() const;
    // For an operation that only reads its source: the source curve itself when it already is its
    // own combined copy (its own abscissa, no NaN, and when fTrier abscissas strictly increasing), so
    // that the operation works on the document's arrays; else FournirSource().
    ComPtr<ICourbe2D> SourceEnPlace() const;
    ComPtr<ICourbe2D> FournirSource2() const;
    ComPtr<ICourbe2D> FournirSourceX() const;
    ComPtr<ICourbe2D> FournirSource2X() const;
    ComPtr<ICourbe2D> FournirDestination() const;
    ComPtr<ICourbe2D> GetSourceDirect() const;
    ComPtr<ICourbe2D> GetSource2Direct() const;
    bool DestinationValide() const { return FournirDestination() != nullptr; }
    bool PropreX() const { return FSource == FSourceX; }
    uint32_t CRC_Source() const;
    void SupprimeDestination();

    // True when the result curve must be (with AvecCourbe: was) created; records the history.
    bool ValidationDuTraitement(const std::string& aData, bool AvecCourbe);
    // Parameters of the latest entry of the current source pair, whatever its supplement.
    virtual std::string GetData();
    virtual void ClearMemorisation();
    void AfterSet() override { PadDonnees(); }
    // A curve (GUID text) was deleted.
    void VerifieCourbe(const std::string& aIDF);
    // Index of the last entry whose key begins with aIDF, -1 when none.
    int CourbeModifier(const std::string& aIDF) const;

    std::string FuturNomDestination(bool aNomComplexe) const;
    std::string SourceToXYGuid() const;
    std::string FournirNomSourceAvecAbscisse() const;
    std::string FournirNomSource2AvecAbscisse() const;

    // Graph that shows the source; aOrdonnePrincipale left as it was when none.
    TGUID FounirIDFGraphique(bool& aOrdonnePrincipale) const;
    static TGUID RechercheIDFGraphique(const TGUID& aCourbe);
    void CalibreAxe(double ForceBorneMin, double ForceBorneMax);
    void CalibreFenetre();

    // Saved elements.
    std::string ListeDataText() const;
    void SetListeDataText(std::string t);
    std::string ListeSourceYXText() const { return Joindre(FListeSourceYX); }
    void SetListeSourceYXText(std::string t);
    std::string ListeSource2YXText() const { return Joindre(FListeSource2YX); }
    void SetListeSource2YXText(std::string t);
    std::string ListeDestinationText() const { return Joindre(FListeDestination); }
    void SetListeDestinationText(std::string t);
    std::string SourceText() const { return GUIDToTexte(FSource); }
    void SetSourceText(std::string t) { FSource = TexteToGUID(t); }
    std::string SourceXText() const { return GUIDToTexte(FSourceX); }
    void SetSourceXText(std::string t) { FSourceX = TexteToGUID(t); }
    std::string Source2Text() const { return GUIDToTexte(FSource2); }
    void SetSource2Text(std::string t) { FSource2 = TexteToGUID(t); }
    std::string Source2XText() const { return GUIDToTexte(FSource2X); }
    void SetSource2XText(std::string t) { FSource2X = TexteToGUID(t); }
    std::string DestinationText() const { return GUIDToTexte(FDestination); }
    void SetDestinationText(std::string t) { FDestination = TexteToGUID(t); }

    // Data texts as the saved list writes them ("<" ">" as "[" "]", brackets escaped first) and back.
    static std::string EncodeDonnees(const std::string& t);
    static std::string DecodeDonnees(const std::string& t);

    const std::vector<std::string>& ListeSourceYX() const { return FListeSourceYX; }
    const std::vector<std::string>& ListeSource2YX() const { return FListeSource2YX; }
    const std::vector<std::string>& ListeDestination() const { return FListeDestination; }
    const std::vector<std::string>& ListeData() const { return FListeData; }

    std::vector<std::string> FListeSourceYX;
    std::vector<std::string> FListeSource2YX;
    std::vector<std::string> FListeDestination;
    TGUID FSource{}, FSource2{}, FDestination{}, FSourceX{}, FSource2X{};
    std::string FNomDefautNouveau;
    bool FNomFixe = false;
    std::string FSupplement;
    bool FSurAxeOppose = false;
    bool FNePASAfficher = false;
    bool FSurAxeDroit = false;
    bool FCourbeSurAxePrincipale = false;
    bool FXSpecifique = false;
    bool FSourceX_IsY = false;
    bool FSource_IsX = false;
    bool FSource2X_IsY = false;
    bool FSource2_IsX = false;
    bool fTrier = false;
    bool fNouvelleFenetre = false;
    std::vector<std::string> FListeData;
    bool CopierUnite = true;
    TGUID class_traitement{};
    int32_t StyleDefault = -1;

    static std::string GUIDToTexte(const TGUID& g);
    static TGUID TexteToGUID(const std::string& t);

    // Holds the source's combined copy for its lifetime (a calculation cycle, a window update).
    class TSourceRetenue {
    public:
        explicit TSourceRetenue(const TMemorisationTraitement& m) : fM(m) { ++fM.fRetenue; }
        ~TSourceRetenue() {
            if (--fM.fRetenue == 0) fM.fSourceRetenue = nullptr;
        }
        TSourceRetenue(const TSourceRetenue&) = delete;
        TSourceRetenue& operator=(const TSourceRetenue&) = delete;

    private:
        const TMemorisationTraitement& fM;
    };

protected:
    std::string CleSource() const;
    std::string CleSource2() const;
    TGUID RechercheDestination();
    void RestaureSource2();
    void MiseAJourHistorique(const TGUID& aGuid, int i, const std::string& aData);
    void MemoriseHistorique(const std::string& aData);
    void CreationDestination();
    void MiseAJourDestination();
    int IndexSourceSansSupplement();
    int IndexCle() const;
    void SupprimeEntree(size_t i);
    void PadDonnees();

    static std::string Joindre(const std::vector<std::string>& l);
    static std::vector<std::string> Couper(const std::string& t);

private:
    // The copy held while fRetenue > 0, and the request it answers (sources, sides, sorting).
    mutable int fRetenue = 0;
    mutable ComPtr<ICourbe2D> fSourceRetenue;
    mutable std::string fCleRetenue;
};
