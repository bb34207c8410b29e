// Base of the processing windows: a source curve dropped from the curve list (and a second one for
// some), the name the result will take, and the "Calcul" cycle (record and create or refresh the
// result, compute through the processing library, notify the document). Settings are remembered
// per source by the window's processing memory, saved with the document under the window's tag.
#pragma once

#include "app/main/fichebaseskin.h"
#include "app/main/infodragdrop.h"
#include "app/processing/memorisationtraitement.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include <functional>
#include <memory>
#include <string>

class QMimeData;
class TGestionObjetCOM;

// Held around a calculation: a result curve that the calculation created is removed again when the
// calculation does not reach Garde (it failed), so that no empty result stays in the document.
class TResultatProvisoire {
public:
    explicit TResultatProvisoire(TMemorisationTraitement& m);
    ~TResultatProvisoire();
    TResultatProvisoire(const TResultatProvisoire&) = delete;
    TResultatProvisoire& operator=(const TResultatProvisoire&) = delete;
    void Garde() { fGarde = true; }

private:
    TMemorisationTraitement& fM;
    TGUID fAvant;
    bool fExistait;
    bool fGarde = false;
};

class TFicheTraitementBase : public TFicheBaseSkin {
    Q_OBJECT
    // Read by F1.
    Q_PROPERTY(int HelpContext MEMBER HelpContext)
public:
    using TClassMemorisation = std::function<std::unique_ptr<TMemorisationTraitement>()>;

    // aClasse: the class of the memory (TMemorisationTraitement when empty).
    explicit TFicheTraitementBase(QWidget* parent = nullptr, TClassMemorisation aClasse = {});
    ~TFicheTraitementBase() override;

    void Ecrire(const std::string& aNomfichier, const std::string& aTag, bool aRewrite) override;
    void Lire(const std::string& aTexte, const std::string& aTag) override;
    void VerifieNomCourbe() override;
    void VerifieCourbe(const std::string& aIDF) override;
    void CourbeModifier(const std::string& aString) override;

    virtual std::string GetDataFicheSpecifique() { return {}; }
    virtual void SetDataFicheSpecifique(const std::string&) {}
    virtual std::string GetDataTraitementSpecifique() { return {}; }
    virtual void SetDataTraitementSpecifique(const std::string&) {}
    virtual void InitDataTraitementSpecifique() {}
    virtual void InitDataFicheSpecifique() {}
    virtual void Calcul() = 0;
    virtual bool BoutonCalculValide();
    // Why "Calcul" cannot start now (told when the greyed button is clicked).
    virtual std::string RaisonCalculImpossible();
    virtual void MAJFiche();
    virtual void MAJTraitement();
    virtual void PreEffectuerCalcul();
    virtual void EffectuerCalcul();
    virtual void PostEffectuerCalcul();

    void InitTraitement();
    void MAJNomCaption();
    void InitFiche();

    // The drops (the handlers the real drop events reach).
    virtual void PanelSourceDragDrop(const TInfoDragDrop& aInfo);
    void PanelSource2DragDrop(const TInfoDragDrop& aInfo);
    void PanelDestinationDragDrop(const QMimeData* aSource);
    void BoutonCalculClick();

    TMemorisationTraitement& Memoire() const { return *FMemorisationTraitement; }

    QLabel* LabelSource;
    QFrame* bsSkinPanelSource;
    QLabel* PanelSource;
    QLabel* LabelDestination;
    QFrame* bsSkinPanelDestination;
    QLabel* PanelDestination;
    QLabel* LabelSource2;
    QFrame* bsSkinPanelSource2;
    QLabel* PanelSource2;
    QPushButton* BoutonCalcul;
    // Where a window puts its own controls, between the panels and "Calcul".
    QWidget* ZoneSpecifique;
    QVBoxLayout* LayoutSpecifique;

    bool FSource2Active = false;
    bool NouvelleCourbe = false;
    bool NePasCreerLaCourbe = false;
    bool CalculJusteYpossible = false;
    std::unique_ptr<TMemorisationTraitement> FMemorisationTraitement;
    int HelpContext = 0;

    // Width of the panels' names (the texts longer are cut with "...").
    static constexpr int LargeurPanneau = 260;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void Source2Visible(bool v);
    // Runs a user action: errors go to the program's reporting.
    static void ExecuteAction(const std::function<void()>& action);
    // The program's processing objects; raises when the processing library is absent.
    static TGestionObjetCOM& Objets();

private:
    void AfficheAjuste(QLabel* panneau, const std::string& texte);
};

// Shared by the windows: the ordinate (or abscissa) variable of a curve.
ComPtr<ICourbe1D> VariableTraitement(const ComPtr<ICourbe2D>& c, bool abscisse);
int32_t NbDataCourbe(const ComPtr<ICourbe2D>& c);
// A working curve of the document that is not in its list.
ComPtr<ICourbe2D> CourbeDeTravail();
// Releases a working curve (also after a failed step).
class TLiberationCourbe {
public:
    explicit TLiberationCourbe(ComPtr<ICourbe2D>& c) : FCourbe(c) {}
    ~TLiberationCourbe();
    TLiberationCourbe(const TLiberationCourbe&) = delete;
    TLiberationCourbe& operator=(const TLiberationCourbe&) = delete;

private:
    ComPtr<ICourbe2D>& FCourbe;
};
// Nearest integer, halves to the even neighbour.
int32_t ArrondiPair(double v);
// Value rounded to three decimals, halves to even.
double ArrondiMillieme(double v);
