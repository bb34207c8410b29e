// The displays window of the work plan: four display frames of which one to four are shown in one of
// twelve layouts, and the settings object that saves them with the document under the tag "Digit".
#pragma once

#include "app/acquisition/framedigit.h"
#include "app/main/fichebaseskin.h"
#include "core/base/xml/classsauvegarde.h"
#include "core/base/xml/collection.h"
#include "core/program/dispatch/fenetresnotifiees.h"

#include <QElapsedTimer>
#include <QRect>
#include <QSize>
#include <QTimer>

#include <array>
#include <map>
#include <string>
#include <vector>

class QFrame;
class QToolButton;

// Stored in documents.
enum TTypeDeMosaique : int32_t { TM_Horizontal, TM_Vertical, TM_SemiHorizontal, TM_SemiVertical, TM_Carre };

class TParametreItem : public TCollectionItem {
    PIROX_CLASSE_PERSISTANTE
public:
    TParametreItem();
    int32_t Couleur1, Couleur2, Couleur3;
    int32_t Step1 = 60, Step2 = 25;
    double MinValue, MaxValue;
    bool PlageManuelle = false;
    std::string IDF;
    TTypeAfficheur TypeAfficheur = TA_Digital;
    TTypeData TypeData = TD_CourbeY;
    int32_t UnNumeroMarqueur = -1;
};

class TCollectionParametreItem : public TCollection {
    PIROX_CLASSE_PERSISTANTE
public:
    TCollectionParametreItem();
    TParametreItem* Item(int index) const { return TCollection::Item<TParametreItem>(index); }
    TParametreItem* Ajoute() { return static_cast<TParametreItem*>(Add()); }
};

class TGestionAfficheur : public TClassSauvegarde {
    PIROX_CLASSE_PERSISTANTE
public:
    TGestionAfficheur() = default;
    int32_t NbreAfficheur = 1;
    TTypeDeMosaique TypeDeMosaique = TM_Horizontal;
    TCollectionParametreItem ListeParametre;
    bool MosaiqueOuverte = false;
    // The four frames in order (owned by the window).
    std::vector<TFrameDigit*> ListeAfficheur;

    void ActualiserValeurs(const std::string& aIDFCourbe, bool aAfficheValeur, int32_t aPoint);
    void VerifierCourbeValide();
    void RecupererParametre();
    void AffecterParametre();
    void SetNbreAfficheur(int32_t n) { NbreAfficheur = n; }
    void SetTypeDeMosaique(TTypeDeMosaique t) { TypeDeMosaique = t; }
    void SetMosaiqueOuverte(bool v) { MosaiqueOuverte = v; }
    void BeforeGet() override { RecupererParametre(); }
    void AfterSet() override { AffecterParametre(); }
};

// The program's settings object, made on the first request; released by the displays window.
TGestionAfficheur& GetGestionAfficheur();
void LibereGestionAfficheur();

class TFicheAfficheur : public TFicheBaseSkinPlanDeTravail, public IAfficheurNotifie {
    Q_OBJECT
public:
    static constexpr const char* Tag = "Digit";
    // At most one refresh of the frames per this many milliseconds; later requests wait for it.
    static constexpr int IntervalleRafraichissement = 40;

    explicit TFicheAfficheur(QWidget* parent = nullptr);
    ~TFicheAfficheur() override;

    // IAfficheurNotifie
    void RafraichirNomCouleurUnite() override;
    void ActualiserValeurs(int32_t point, bool afficher, const std::string& courbe) override;
    void VerifierCourbeValide() override;

    void Affectation(int n, TTypeDeMosaique v);
    // The panels' places for n displays in layout v on a background of that size (panels not shown
    // keep their present places).
    static std::vector<QRect> Rectangles(int n, TTypeDeMosaique v, QSize fond,
                                         const std::vector<QRect>& actuels);
    TGestionAfficheur& FournirGestionAfficheur() { return GetGestionAfficheur(); }
    std::string GetDataXML();
    void SetDataXML(const std::string& xml);
    // Runs the refreshes waiting for their turn at once.
    void Vidange();
    int NombreRafraichissements() const { return FNombreRafraichissements; }

    void Clear() override;
    void Ecrire(const std::string&, const std::string&, bool) override {}
    void Lire(const std::string&, const std::string&) override {}
    std::string DonneesPlan() override { return GetDataXML(); }
    void SetDonneesPlan(const std::string& d) override { SetDataXML(d); }

    QWidget* bsSkinPanelFond = nullptr;
    std::array<QFrame*, 4> Panels{};
    std::array<TFrameDigit*, 4> FrameDigit{};
    QWidget* bsSkinExPanelDisposition = nullptr;
    QToolButton* BoutonDisposition = nullptr;
    std::array<QToolButton*, 12> Boutons{};
    void EnrouleDisposition(bool enroule);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    std::map<std::string, int32_t> FEnAttente;
    QElapsedTimer FDerniere;
    QTimer FMinuterie;
    int FNombreRafraichissements = 0;
};

// Registers the displays window with the work plan and the menu items of the automatic measures
// and the dashboard (called where the program starts).
void EnregistreAfficheurs();
