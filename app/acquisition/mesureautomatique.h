// Automatic measurements: up to four small windows, each measuring the curve dropped on it (minimum,
// maximum, peak-to-peak, mean, mean over the measuring range, period, frequency, RMS value), live
// during acquisitions and in full afterwards; and their manager, which saves them with the document.
#pragma once

#include "app/main/fichebaseskin.h"
#include "app/processing/activateurdeselection.h"
#include "core/base/xml/classsauvegarde.h"
#include "shared/unknown.h"

#include <QElapsedTimer>
#include <QTimer>

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
struct ICourbe2D;

class TParametreMesureAuto : public TClassSauvegarde {
    PIROX_CLASSE_PERSISTANTE
public:
    TParametreMesureAuto() : TClassSauvegarde(CreateSpeed) {}
    std::string IDF = "{00000000-0000-0000-0000-000000000000}";
};

class TFicheMesureAutomatique : public TFicheBaseSkin {
    Q_OBJECT
public:
    static constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    // At most one showing of live values per this many milliseconds.
    static constexpr int IntervalleAffichage = 40;

    explicit TFicheMesureAutomatique(QWidget* parent = nullptr);
    ~TFicheMesureAutomatique() override;

    void ActualiserAffichage(ICourbe2D* aCourbe2D, bool TempsReel, int32_t n, bool AfficheValeur);
    void AffichageModifie(bool TempsReel, int32_t n, bool AfficheValeur);
    // A new point n of a curve during an acquisition: taken when it is this window's curve.
    void NouveauPoint(const std::string& aIDFCourbe, int32_t n);
    void NouveauPoint(const TGUID& aIDFCourbe, int32_t n);
    void InitialiserFiche();
    // The reduced form (configuration key of the reduced automatic measures).
    void FormeReduite();
    bool Reduite() const { return FReduite; }
    void MAJ_Selection();
    void AfficheLaSelection(bool aForce);
    void VerifieCourbe(const std::string& aIDF) override;
    void VerifieCourbeEx();
    void Clear() override;
    void Ecrire(const std::string& aNomfichier, const std::string& aTag, bool aRewrite) override;
    void Lire(const std::string& aTexte, const std::string& aTag) override;
    // The window's blocks as text (tag + " FICHE" and tag + " PARAMETRES").
    std::string Blocs(const std::string& aTag);
    // Links the window to a curve as a drop does.
    void DeposeCourbe(const std::string& aIDF);
    // The curve after a document was read; false when the document does not hold it.
    bool RestaureCourbe();
    // Shows the values waiting for their turn at once.
    void AfficheMaintenant();

    const std::string& IDF() const { return ParametreMesureAuto.IDF; }
    // The curve's identifier read from IDF (read again only when that text changed).
    const TGUID& GuidCourbe() const;
    bool AUneCourbe() const;
    // FormActivate / FormDeactivate, as the window system calls them.
    void Active();
    void Desactive();

    TActivateurDeSelection FActivateurDeSelection;
    bool FSelectionAuto = true;
    int32_t FDebutSelection = -1, FFinSelection = -1;
    double FDebutSelection_Reel = NaN, FFinSelection_Reel = NaN;
    double FMin = NaN, FMax = NaN, FMoy = NaN, FAmplitude = NaN;
    double FPeriode = NaN, FFrequence = NaN, FEfficace = NaN, FMoyenne = NaN;
    TParametreMesureAuto ParametreMesureAuto;

    QFrame* PanelSource = nullptr;
    QLabel* LabelSource = nullptr;
    QLineEdit* EditMini = nullptr;
    QLineEdit* EditMaxi = nullptr;
    QLineEdit* EditAmplitude = nullptr;
    QLineEdit* EditMoyenneTotale = nullptr;
    QLineEdit* EditMoyen = nullptr;
    QLineEdit* EditOrdonnee = nullptr;
    QLineEdit* EditFrequence = nullptr;
    QLineEdit* EditEfficace = nullptr;
    QCheckBox* CaseSelectionManuelle = nullptr;
    std::array<QLabel*, 8> Labels{};
    // Live points taken since the start of the acquisition, and showings of their values.
    int32_t PointsPris() const { return FNombre; }
    int NombreAffichages() const { return FNombreAffichages; }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void CaseSelectionManuelleClick();
    void AfficheValeurs(ICourbe2D* c);
    void Notifie(int32_t type);
    ComPtr<ICourbe2D> Courbe() const;
    // The curve followed during an acquisition (looked up once).
    ComPtr<ICourbe2D> FCourbeLive;
    int32_t FDernierPoint = -1;
    int32_t FNombre = 0;
    mutable std::string FTexteGuid;
    mutable TGUID FGuid{};
    QElapsedTimer FDernierAffichage;
    QTimer FMinuterie;
    int FNombreAffichages = 0;
    bool FActive = false;
    bool FReduite = false;
};

class TManagerMesureAuto : public TClassSauvegarde {
    PIROX_CLASSE_PERSISTANTE
public:
    static constexpr const char* Tag = "BLOC-MANAGER MESURES AUTO";
    TManagerMesureAuto();
    ~TManagerMesureAuto() override;

    // Shows the first hidden window; raises ExceptionTropDeMesuresAutos when four are visible.
    TFicheMesureAutomatique* AjouterMesureAuto();
    void MAJ_selection();
    void Init();
    void AffichageModifie(bool aTempsReel, int32_t n, bool aAfficheValeur);
    void NouveauPoint(const std::string& aIDFCourbe, int32_t n);
    void VerifieCourbe();
    void AppliqueFontGrecque();
    void Ecrire(const std::string& aNomfichier, const std::string& aTag, bool aRewrite) override;
    // The reading report's line ("Les mesures automatiques") when a window could not be restored.
    std::string LireDocument(const std::string& aTexte);
    void Lire(const std::string& aTexte, const std::string& aTag) override;
    TFicheMesureAutomatique* Fiche(int i) const { return ListeMesuresAuto[static_cast<size_t>(i)].get(); }

private:
    std::array<std::unique_ptr<TFicheMesureAutomatique>, 4> ListeMesuresAuto;
};

// The main window's manager, made on first use; nullptr before, and after LibereManagerMesureAuto.
TManagerMesureAuto& ManagerMesureAuto();
TManagerMesureAuto* ManagerMesureAutoExistant();
void LibereManagerMesureAuto();
