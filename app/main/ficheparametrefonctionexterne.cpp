/*
 * Runs a function from an external library on a curve the user drags into a small modeless window.
 * Execute checks the requested index, replaces the window already open and has ConstruitChamps lay
 * out one text field for each parameter of the chosen definition. A drop on the source panel
 * reaches FMemorisationTraitement through the event filter, and the button joins the field texts,
 * loads the library, calls Calcul and unloads it. The index set by ConstruitChamps links the
 * fields to the definition used at calculation. Courante_ holds the current window, and
 * EnregistreFonctionsExternes plugs all this into the main menu.
 */
#include "app/main/ficheparametrefonctionexterne.h"

#include "app/graph/servicesgraphe.h"
#include "app/main/erreursapplication.h"
#include "app/main/fichebaseskin.h"
#include "app/main/framelistecourbes.h"
#include "app/main/menuprincipal.h"
#include "app/processing/memorisationtraitement.h"
#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/program/chargeinterface.h"
#include "shared/fonctionexterne.h"

#include <QCloseEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {

QString Tr(const char* t) { return QString::fromStdString(i18n::_(t)); }

constexpr int HautPremier = 50, PasLigne = 24, LargeurChamp = 257, GaucheChamp = 160, LargeurLabel = 150,
              GaucheLabel = 8;
// May take more than one byte (two in UTF-8), so code that splits on it must step by its length,
// not by one.
constexpr const char* Separateur = "¤";

// The QPointer turns null by itself when the window is destroyed, so Courante never returns a
// dangling pointer.
QPointer<TFicheParametreFonctionExterne>& Courante_() {
    static QPointer<TFicheParametreFonctionExterne> f;
    return f;
}

// Empty text gives no value at all, whereas empty pieces inside a text are kept: "5¤¤7" gives "5",
// "" and "7", so positions still match the parameters.
std::vector<std::string> Valeurs(const std::string& texte) {
    std::vector<std::string> r;
    if (texte.empty()) return r;
    const std::string s = Separateur;
    size_t d = 0;
    for (;;) {
        const size_t f = texte.find(s, d);
        r.push_back(texte.substr(d, f == std::string::npos ? std::string::npos : f - d));
        if (f == std::string::npos) break;
        d = f + s.size();
    }
    return r;
}

// Blank text returns early; past that test a non-blank character exists, so find_last_not_of
// cannot fail.
std::string Trim(const std::string& t) {
    const size_t d = t.find_first_not_of(" \t\r\n");
    if (d == std::string::npos) return {};
    return t.substr(d, t.find_last_not_of(" \t\r\n") - d + 1);
}

} // namespace

TFicheParametreFonctionExterne::TFicheParametreFonctionExterne()
    : QDialog(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      FMemorisationTraitement(std::make_unique<TMemorisationTraitement>()) {
    setObjectName("FicheParametreFonctionExterne");
    setWindowTitle(Tr("Fonctions Externes"));
    setModal(false);
    resize(440, 120);
    if (TEnvironnementFenetres::FeuilleOutils) setStyleSheet(TEnvironnementFenetres::FeuilleOutils());
    auto* source = new QGroupBox(Tr("Source"), this);
    source->setObjectName("GroupBoxSource0");
    source->setGeometry(GaucheLabel, 4, GaucheChamp + LargeurChamp - GaucheLabel, 40);
    PanelSource0 = new QLabel(Tr("Glisser la courbe source ici..."), source);
    PanelSource0->setObjectName("PanelSource0");
    PanelSource0->setToolTip(Tr("Glisser une courbe à lisser"));
    PanelSource0->setAlignment(Qt::AlignCenter);
    PanelSource0->setGeometry(4, 16, source->width() - 8, 20);
    PanelSource0->setAcceptDrops(true);
    // A plain QLabel does not handle drops itself; accepting them only makes Qt deliver the
    // events, which eventFilter then treats.
    PanelSource0->installEventFilter(this);
    BoutonValider = new QPushButton(Tr("Calcul"), this);
    BoutonValider->setObjectName("BoutonValider");
    // BoutonValiderClick can raise, so it goes through ExecuteRapporte instead of being connected
    // directly.
    connect(BoutonValider, &QPushButton::clicked, this, [this] { ExecuteRapporte([this] { BoutonValiderClick(); }); });
    FLesFctExternePirox.LitInstallation();
}

TFicheParametreFonctionExterne::~TFicheParametreFonctionExterne() = default;

TFicheParametreFonctionExterne* TFicheParametreFonctionExterne::Courante() { return Courante_().data(); }

// Returns false on every path, even after showing a window, so the result does not tell whether
// one was opened.
bool TFicheParametreFonctionExterne::Execute(int aIndex) {
    // A temporary list validates the index first, so a bad index leaves the window already open
    // untouched.
    TGestionFctExterne essai;
    if (!essai.LitInstallation()) return false;
    if (aIndex < 0 || aIndex >= essai.FListe.Count()) return false;
    if (TFicheParametreFonctionExterne* ancienne = Courante()) {
        ancienne->hide();
        // Deletion waits for the event loop, since the old window may still have events in
        // progress; hiding it makes it vanish at once.
        ancienne->deleteLater();
    }
    auto* f = new TFicheParametreFonctionExterne();
    f->setAttribute(Qt::WA_DeleteOnClose, true);
    // A tool of the main window: it never keeps the program running.
    f->setAttribute(Qt::WA_QuitOnClose, false);
    Courante_() = f;
    f->ConstruitChamps(aIndex, std::string());
    f->show();
    return false;
}

void TFicheParametreFonctionExterne::FournirListeFonctionExterne(std::string& aListe) {
    aListe = TGestionFctExterne::ListeInstallee();
}

// Only ever enlarges the window. The 40 pixels kept below the control make room for the button: a
// control at y 74, 20 high, needs 134, so a height of 120 grows to 134.
void TFicheParametreFonctionExterne::AjouteControle(QWidget* controle) {
    const int bas = controle->y() + controle->height() + 40;
    if (height() < bas) resize(width(), bas);
}

// Can be called again: the previous fields are deleted first. An invalid index leaves the window
// without fields, and BoutonValiderClick then does nothing.
void TFicheParametreFonctionExterne::ConstruitChamps(int aIndex, const std::string& aValeurs) {
    fIndex = aIndex;
    for (QLabel* l : Labels) delete l;
    for (QLineEdit* e : Champs) delete e;
    Labels.clear();
    Champs.clear();
    const TDefinition_FctExterne* d =
        aIndex >= 0 && aIndex < FLesFctExternePirox.FListe.Count() ? FLesFctExternePirox.FListe.Item(aIndex) : nullptr;
    if (!d) return;
    const int n = d->NbParametres();
    std::vector<std::string> valeurs = Valeurs(aValeurs);
    // Pads with empty strings and never shortens: with three parameters, "5¤7" gives "5", "7" and
    // "". Surplus values stay in the vector but are not read.
    valeurs.resize(static_cast<size_t>(std::max<int>(n, static_cast<int>(valeurs.size()))));
    const std::vector<std::string>& noms = d->FListeParametres.Lignes;
    const std::vector<std::string>& aides = d->FListeHintParametres.Lignes;
    for (int k = 0; k < n; ++k) {
        const size_t i = static_cast<size_t>(k);
        const int haut = HautPremier + PasLigne * k;
        auto* label = new QLabel(QString::fromStdString(Trim(noms[i])), this);
        label->setObjectName(QStringLiteral("Label_%1").arg(k));
        label->setAlignment(Qt::AlignCenter);
        label->setGeometry(GaucheLabel, haut, LargeurLabel, label->sizeHint().height());
        label->show();
        Labels.push_back(label);
        AjouteControle(label);
        auto* champ = new QLineEdit(QString::fromStdString(valeurs[i]), this);
        champ->setObjectName(QStringLiteral("Champ_%1").arg(k));
        // There may be fewer help lines than parameters; the fields beyond them get an empty
        // tooltip.
        const std::string aide = i < aides.size() ? Trim(aides[i]) : std::string();
        champ->setToolTip(QString::fromStdString(aide));
        champ->setGeometry(GaucheChamp, haut, LargeurChamp, champ->sizeHint().height());
        champ->show();
        Champs.push_back(champ);
        AjouteControle(champ);
    }
    // Placed after the loop because the height is final only then: 134 puts the button at y 100.
    BoutonValider->move(GaucheChamp + LargeurChamp - BoutonValider->width(), height() - 34);
    setWindowTitle(Tr("Fonctions Externes"));
}

bool TFicheParametreFonctionExterne::PanelSource0DragOver(const QMimeData* source) const {
    return DragCourbeAccepte(source, EnsembleOnClickSur({OCS_Courbe, OCS_Representation}));
}

// The first curve of the drag becomes the source and the second its abscissa, each with its own
// axis flag. The panel then shows the stored name, or "Aucune" when no source results.
void TFicheParametreFonctionExterne::PanelSource0DragDrop(const QMimeData* source) {
    TInfoDragDrop info;
    InfoDragDrop(source, info);
    TMemorisationTraitement& m = *FMemorisationTraitement;
    m.SetSourceX(info.IDF2);
    m.SetSource(info.IDF1);
    m.FSource_IsX = info.IDF1_IsX;
    m.FSourceX_IsY = info.IDF2_IsY;
    PanelSource0->setText(m.GetSourceDirect() ? QString::fromStdString(m.FournirNomSourceAvecAbscisse())
                                              : Tr("Aucune"));
}

bool TFicheParametreFonctionExterne::eventFilter(QObject* objet, QEvent* e) {
    if (objet != PanelSource0) return QDialog::eventFilter(objet, e);
    switch (e->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // The enter and move events derive from QDropEvent, so one cast serves both.
        auto* d = static_cast<QDropEvent*>(e);
        if (PanelSource0DragOver(d->mimeData())) d->acceptProposedAction();
        else d->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* d = static_cast<QDropEvent*>(e);
        if (!PanelSource0DragOver(d->mimeData())) {
            d->ignore();
            return true;
        }
        d->acceptProposedAction();
        const QMimeData* donnees = d->mimeData();
        // Only the pointer is captured, and the data belongs to the drag, so the work must finish
        // before this handler returns.
        ExecuteRapporte([this, donnees] { PanelSource0DragDrop(donnees); });
        return true;
    }
    default:
        return QDialog::eventFilter(objet, e);
    }
}

// Inverse of Valeurs: fields "5", "" and "7" give "5¤¤7", an empty field keeping its place.
std::string TFicheParametreFonctionExterne::TexteParametres() const {
    std::string r;
    for (size_t k = 0; k < Champs.size(); ++k) {
        if (k > 0) r += Separateur;
        r += Champs[k]->text().toStdString();
    }
    return r;
}

void TFicheParametreFonctionExterne::BoutonValiderClick() {
    const TDefinition_FctExterne* d =
        fIndex >= 0 && fIndex < FLesFctExternePirox.FListe.Count() ? FLesFctExternePirox.FListe.Item(fIndex) : nullptr;
    if (!d) return;
    const std::string parametres = TexteParametres();
    const std::string chemin = TGestionFctExterne::CheminBibliotheque(d->FNom_DLL);
    // Unloaded by its own name, whatever else the program loads meanwhile.
    struct TDecharge {
        std::string chemin;
        // Declared before the COM pointers, hence destroyed after them: even when an exception
        // leaves the method, the objects are released while the library's code is still loaded.
        ~TDecharge() { CoChargeInterface::Decharge(chemin); }
    } decharge{chemin};
    CoChargeInterface::Charge(chemin, d->NomFctDLL(), false);
    ComPtr<IUnknown> racine;
    CoChargeInterface::Create(racine.Put(), chemin, d->NomFctDLL());
    ComPtr<IFonctionExterne> fonction = racine ? racine.As<IFonctionExterne>() : ComPtr<IFonctionExterne>();
    if (!fonction)
        LeveErreurNiveau1(i18n::_("La bibliothèque ne fournit pas de fonction externe : ") + d->FNom_DLL);
    racine = nullptr;
    const ComPtr<ICourbe2D> source = FMemorisationTraitement->GetSourceDirect();
    const HRESULT r =
        fonction->Calcul(EditionGraphe(), TraitementGraphe(), source.Get(), nullptr, nullptr, nullptr, parametres, nullptr);
    // The result is kept in r so that the function object is released before OleCheck may raise.
    fonction = nullptr;
    OleCheck(r);
}

void TFicheParametreFonctionExterne::closeEvent(QCloseEvent* e) {
    QDialog::closeEvent(e);
    if (e->isAccepted()) {
        setAttribute(Qt::WA_DeleteOnClose, true);
        // Cleared right away because deletion comes later, and only if still current, so that
        // closing a replaced window does not forget its successor.
        if (Courante_() == this) Courante_() = nullptr;
    }
}

// The menu knows only these two hooks; the number it passes is used directly as a position in the
// installed list, which Execute reads again.
void EnregistreFonctionsExternes() {
    TMenuPrincipal::ListeFonctionsExternes = [] {
        std::string liste;
        TFicheParametreFonctionExterne::FournirListeFonctionExterne(liste);
        return liste;
    };
    TMenuPrincipal::OuvreFonctionExterne = [](int k) { TFicheParametreFonctionExterne::Execute(k); };
}
