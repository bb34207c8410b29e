// The two bases of the program's windows: tool windows (stay on top, centred, position saved in the
// document, told when curves change) and work-plan windows (children of the main window's area,
// hidden by moving them out of sight, reporting maximise and restore to the document).
#pragma once

#include "core/program/parametrefenetre.h"

#include <QDeadlineTimer>
#include <QDialog>
#include <QMdiSubWindow>
#include <QRect>
#include <QSize>
#include <QTimer>

#include <functional>
#include <string>

// What the window bases need of the main window; set once by it (tests set their own).
struct TEnvironnementFenetres {
    // Marks the document as modified.
    static inline std::function<void()> DocumentModifie;
    // The current skin's style sheet for dialogs and for tool windows.
    static inline std::function<QString()> FeuilleDialogue;
    static inline std::function<QString()> FeuilleOutils;
    // A document notification (code, text).
    static inline std::function<void(int32_t code, const std::string& texte)> Notifie;
    // The work plan: this window's tab selected, removed; "Nouvelle fenêtre" enabled as windows are free.
    static inline std::function<void(QWidget*)> SelectionneOnglet;
    static inline std::function<void(QWidget*)> RetireOnglet;
    static inline std::function<void()> MAJFenetreDispo;
    // Screen size (the primary screen's available area when not set).
    static inline std::function<QSize()> TailleEcran;

    static QSize Ecran();
    // The screen's available area where the windows are placed (from (0, 0) when TailleEcran is set).
    static QRect ZoneEcran();
};

// Places a top-level window whose controls are laid out: centred on the program's main window (on
// the screen without one) when centrer is set, then moved and, where needed, shrunk so that its
// whole frame lies inside the screen's available area. A window whose content cannot shrink enough
// gets a scroll area (see TFicheBaseSkin); others keep their minimum size.
void PlaceFenetre(QWidget& fenetre, bool centrer);

// A window's position and visibility saved under aTag + " FICHE" and restored within the screen;
// with garderTaille the window keeps its own size.
void EcrirePositionFiche(const QWidget& fiche, TParametreFenetre& p, const std::string& aNomfichier,
                         const std::string& aTag, bool aRewrite);
void LirePositionFiche(QWidget& fiche, TParametreFenetre& p, const std::string& aTexte,
                       const std::string& aTag, bool garderTaille);

class TFicheBaseSkin : public QDialog {
    Q_OBJECT
public:
    explicit TFicheBaseSkin(QWidget* parent = nullptr);
    ~TFicheBaseSkin() override;

    // Centres the window on the screen.
    virtual void Clear();
    // Saves the position block under aTag + " FICHE".
    virtual void Ecrire(const std::string& aNomfichier, const std::string& aTag, bool aRewrite);
    // Restores the position block from the document text.
    virtual void Lire(const std::string& aTexte, const std::string& aTag);
    virtual void VerifieNomCourbe() {}
    virtual void VerifieCourbe(const std::string& /*aIDF*/) {}
    virtual void CourbeModifier(const std::string& /*aString*/) {}
    virtual void MettreAJourNotation() {}

    bool RedimensionnementAuto = false;
    // The window wears the tool skin: its own size is kept when a position is restored.
    bool SkinOutils = false;
    // Closing hides the window instead of freeing it (windows kept by the registry).
    bool CacherALaFermeture = false;
    TParametreFenetre ParametreFenetre;

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    // Skin and translation, done once the descendants' constructors have run.
    void Prepare();
    // Sized, placed on the screen (centred the first time), with a scroll area when too tall.
    void Place(bool centrer);
    // Placed again once the window manager has framed it.
    void Encadree();
    // Follows the frame after the window shows until it has settled (Encadree), then stops.
    void SuitCadre();
    void FinSuivi();
    // Still where it was centred.
    bool ResteCentree();
    bool FPrete = false;
    bool FPlacee = false;
    bool FDefilement = false;
    // Its frame from the window manager is known and settled where it belongs.
    bool FEncadree = false;
    QTimer FSuivi;
    QDeadlineTimer FFinSuivi;
    QRect FDernierCadre, FDerniereFenetre;
    int FStable = 0;
    int FReprises = 0;
    // Centred as it showed, before its frame was known.
    bool FCentree = false;
    // Centred when it showed and still where it was put: the sizes its own code gives it later keep
    // it centred. Moved by anyone else, it stays where it is.
    bool FResteCentree = false;
    QPoint FCoinCentre;
    bool FRecentrage = false;
};

class TFicheBaseSkinPlanDeTravail : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit TFicheBaseSkinPlanDeTravail(QWidget* parent = nullptr);

    virtual void Clear() = 0;
    virtual void Ecrire(const std::string& aNomfichier, const std::string& aTag, bool aRewrite) = 0;
    virtual void Lire(const std::string& aTexte, const std::string& aTag) = 0;
    virtual void SetVisible(bool aValeur);
    bool GetVisible() const { return FVisible; }
    // The window's own part of the work plan's block (the spreadsheet's curves, the displays' XML...).
    virtual std::string DonneesPlan() { return {}; }
    virtual void SetDonneesPlan(const std::string& /*aData*/) {}

    int FInitWidth = 0, FInitHeight = 0, FInitTop = 0, FInitLeft = 0;
    bool StopEventSize = false;

protected:
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;

private:
    bool FVisible = true;
    bool FMaximiseSignale = false;
};
