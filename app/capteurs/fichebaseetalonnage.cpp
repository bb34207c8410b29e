/*
 * Runs the life of a calibration window that derived windows build on. The constructor lays out
 * the controls and raises a shared count of open windows, which marks the dashboard as
 * calibrating. The first show calls FormActivate and every show starts a timer that compares the
 * sensor on the selected input with Capteur. Every close goes through done(), which runs FormClose
 * once, lowers the count, lets the sensor go and schedules deletion. Capteur has to be set before
 * the first show for the title to be filled. The remaining methods check typed reference values
 * against the sensor's scale.
 */
#include "app/capteurs/fichebaseetalonnage.h"

#include "app/acquisition/outilscarte.h"
#include "app/acquisition/tableaudebord.h"
#include "app/main/erreursapplication.h"
#include "app/main/fichemainbase.h"
#include "app/main/questionneur.h"
#include "app/main/richedit.h"
#include "app/widgets/afficheurdigital.h"
#include "core/base/fichiers/fichierentree.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/messages.h"
#include "core/base/texte/fctguid.h"
#include "core/base/texte/flottant.h"
#include "core/program/configurationfonctionreseau.h"
#include "core/program/gestionmanager.h"
#include "core/program/nomsprocessus.h"
#include "shared/runtime.h"
#include "shared/safecall.h"
#include "shared/unites.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

QString Tr(const char* t) { return QString::fromStdString(i18n::_(t)); }

// Shared by all calibration windows: raised in the constructor, lowered once per window by done()
// or, failing that, by the destructor. Each change is followed by MarqueTableauDeBord so the
// dashboard's flag agrees with it.
int gOuvertes = 0;

void MarqueTableauDeBord() {
    if (TFicheTableauDeBord* t = TFicheTableauDeBord::Instance()) t->EtalonnageEnCours = gOuvertes > 0;
}

// False without a configuration as well as without a card; the timer and FormClose do nothing in
// that case.
bool AvecCarte() {
    TConfiguration_Fonction_Reseau* r = outilscarte::Config();
    return r && r->FDEFINE_Carte;
}

} // namespace

std::string TFicheBaseEtalonnage::DossierAide() {
    if (DossierAideEtalonnage) return DossierAideEtalonnage();
    // No separator is added after RepertoireData, so it has to end with one itself.
    return Noms().RepertoireData + TI18N::GetExtLangue() + "/Etalonnage/";
}

int TFicheBaseEtalonnage::NombreOuvertes() { return gOuvertes; }

void TFicheBaseEtalonnage::FermeToutes() {
    // done() defers deletion with deleteLater, so the loop does not destroy the windows it walks
    // over. FFermee skips those already closed but not yet deleted.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* f = qobject_cast<TFicheBaseEtalonnage*>(w); f && !f->FFermee) f->done(QDialog::Rejected);
}

TFicheBaseEtalonnage::TFicheBaseEtalonnage(QWidget* aOwner, int32_t /*aNumVoie*/) : TFicheBaseSkin(aOwner) {
    SkinOutils = true;
    auto* v = new QVBoxLayout(this);
    auto* haut = new QHBoxLayout;
    bsSkinLabel1 = new QLabel(Tr("Entrée :"), this);
    bsSkinLabel1->setObjectName("bsSkinLabel1");
    bsSkinComboBoxListeEntree = new QComboBox(this);
    bsSkinComboBoxListeEntree->setObjectName("bsSkinComboBoxListeEntree");
    haut->addWidget(bsSkinLabel1);
    haut->addWidget(bsSkinComboBoxListeEntree);
    haut->addStretch();
    v->addLayout(haut);
    AfficheurDigital1 = new TAfficheurDigital(this);
    AfficheurDigital1->setObjectName("AfficheurDigital1");
    AfficheurDigital1->SetPrecision(0.1);
    AfficheurDigital1->setMinimumSize(240, 90);
    v->addWidget(AfficheurDigital1);
    bsSkinExPanel1 = new QGroupBox(Tr("Procédure d'étalonnage"), this);
    bsSkinExPanel1->setObjectName("bsSkinExPanel1");
    bsSkinExPanel1->setCheckable(true);
    bsSkinExPanel1->setChecked(true);
    auto* p = new QVBoxLayout(bsSkinExPanel1);
    Label1 = new QLabel(bsSkinExPanel1);
    Label1->setObjectName("Label1");
    Label2 = new QLabel(bsSkinExPanel1);
    Label2->setObjectName("Label2");
    // Matches fDeuxiemeVoie, which starts false: one of the two labels shows at a time, and
    // SetDeuxiemeVoie swaps them.
    Label2->hide();
    RichEditEtalonnage = new QTextEdit(bsSkinExPanel1);
    RichEditEtalonnage->setObjectName("RichEditEtalonnage");
    RichEditEtalonnage->setReadOnly(true);
    bsSkinButton2 = new QPushButton(Tr("Aide sur l'étalonnage"), bsSkinExPanel1);
    bsSkinButton2->setObjectName("bsSkinButton2");
    p->addWidget(Label1);
    p->addWidget(Label2);
    p->addWidget(RichEditEtalonnage);
    p->addWidget(bsSkinButton2);
    v->addWidget(bsSkinExPanel1);
    bsSkinButton1 = new QPushButton(Tr("Terminer"), this);
    bsSkinButton1->setObjectName("bsSkinButton1");
    v->addWidget(bsSkinButton1, 0, Qt::AlignHCenter);

    connect(bsSkinButton1, &QPushButton::clicked, this, [this] { close(); });
    connect(bsSkinButton2, &QPushButton::clicked, this, [this] { bsSkinButton2Click(); });
    connect(bsSkinExPanel1, &QGroupBox::toggled, this, [this] { bsSkinExPanel1ChangeRollState(); });
    // Only the period is set here; showEvent starts the timer. A sensor that leaves the input is
    // thus noticed about half a second later at most.
    Timer1.setInterval(500);
    connect(&Timer1, &QTimer::timeout, this, [this] { ExecuteRapporte([this] { Timer1Timer(); }); });

    // Counted from construction, not from the first show, so a window that is built but never
    // shown still holds the dashboard's flag.
    ++gOuvertes;
    MarqueTableauDeBord();
}

TFicheBaseEtalonnage::~TFicheBaseEtalonnage() {
    // Reached when the window is destroyed without done(), for instance by its owner. The count
    // still goes down, but FormClose is not run, so the acquisition is not stopped on this path.
    if (!FFermee) {
        FFermee = true;
        --gOuvertes;
        MarqueTableauDeBord();
    }
}

void TFicheBaseEtalonnage::Execute() { show(); }

void TFicheBaseEtalonnage::SetDeuxiemeVoie(bool v) {
    fDeuxiemeVoie = v;
    Label2->setVisible(v);
    Label1->setVisible(!v);
}

int32_t TFicheBaseEtalonnage::EntreeSelectionnee() const { return bsSkinComboBoxListeEntree->currentIndex(); }

void TFicheBaseEtalonnage::showEvent(QShowEvent* e) {
    TFicheBaseSkin::showEvent(e);
    if (!FActive) {
        FActive = true;
        ExecuteRapporte([this] { FormActivate(); });
    }
    // Outside the first-show test: a window hidden and shown again needs its timer too, while
    // FormActivate runs once.
    Timer1.start();
}

void TFicheBaseEtalonnage::FormActivate() {
    AfficheTitreAfficheur(0);
    AlignerAfficheur();
}

void TFicheBaseEtalonnage::AfficheTitreAfficheur(int32_t aCoeff) {
    if (!Capteur) return;
    std::string nom, unite;
    OleCheck(Capteur->Get_NomCourbe(&nom));
    OleCheck(Capteur->Get_UniteCourbe(&unite));
    setWindowTitle(QString::fromStdString(nom));
    // The bare name is put up first, so it stays when one of the returns below is taken: no unit
    // manager, an unknown unit or a null one.
    AfficheurDigital1->SetTexte(nom);
    TGestionManager* g = GetGestionManager();
    ComPtr<IUnites> unites = g ? g->FManagerUnite() : ComPtr<IUnites>();
    if (!unites) return;
    const TGUID idf = TFctGuid::StringToGuidSecurise(unite);
    ComPtr<IUnite> u;
    OleCheck(unites->RetrouveUnite(idf, u.Put()));
    if (!u) return;
    WordBool nul = WB_FALSE;
    OleCheck(u->Get_IDFNul(&nul));
    if (nul) return;
    std::string symbole;
    OleCheck(unites->TexteUnitePuissance(idf, aCoeff, &symbole));
    AfficheurDigital1->SetTexte(nom + " " + MsgEn() + " " + symbole);
}

void TFicheBaseEtalonnage::AlignerAfficheur() {
    // Centres the display on the panel. With the panel at x 10 and 300 wide and a display 240
    // wide, gauche is 10 + 150 - 120 = 40, and the selector lands at 112, leaving 72 pixels for
    // its label.
    const int gauche = bsSkinExPanel1->x() + bsSkinExPanel1->width() / 2 - AfficheurDigital1->width() / 2;
    AfficheurDigital1->move(gauche, AfficheurDigital1->y());
    bsSkinLabel1->move(gauche, bsSkinLabel1->y());
    bsSkinComboBoxListeEntree->move(gauche + 72, bsSkinComboBoxListeEntree->y());
    bsSkinButton1->move(bsSkinExPanel1->x() + bsSkinExPanel1->width() / 2 - bsSkinButton1->width() / 2,
                        bsSkinButton1->y());
}

void TFicheBaseEtalonnage::bsSkinExPanel1ChangeRollState() {
    const bool deroule = bsSkinExPanel1->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(RichEditEtalonnage), static_cast<QWidget*>(bsSkinButton2)})
        w->setVisible(deroule);
    // Unrolling brings back only the label of the current channel, so both conditions are needed.
    Label1->setVisible(deroule && !fDeuxiemeVoie);
    Label2->setVisible(deroule && fDeuxiemeVoie);
    adjustSize();
}

// With NomFichierBase "pH", index 2 and language "fr" the result is "pH - Etape 2_fr.rtf". The
// suffix is cut at 63 characters.
std::string TFicheBaseEtalonnage::NomFichierE(int32_t aIndex) const {
    char suffixe[64];
    std::snprintf(suffixe, sizeof suffixe, " - Etape %d_%s.rtf", static_cast<int>(aIndex), TI18N::GetExtLangue().c_str());
    return NomFichierBase + suffixe;
}

void TFicheBaseEtalonnage::ChargerFichierRTF(const std::string& aNomFichier) {
    // Names come from the windows themselves; a name that would leave the folder reads nothing.
    if (aNomFichier.empty() || aNomFichier.find('/') != std::string::npos || aNomFichier.find("..") != std::string::npos)
        return;
    std::string texte;
    // The text goes into a local first, so a refused read leaves the instructions on screen as
    // they were.
    if (fichierentree::LitFichier(DossierAide() + aNomFichier, texte, 4u << 20) != fichierentree::TRefus::Aucun) return;
    RichEditDepuisTexte(*RichEditEtalonnage, texte);
}

void TFicheBaseEtalonnage::bsSkinButton2Click() {
    if (TFicheMainBase* m = TFicheMainBase::Instance()) m->AfficheAide(HelpContext);
}

void TFicheBaseEtalonnage::Timer1Timer() {
    if (!AvecCarte() || !Capteur) return;
    // Stays 0 when the selector's input gives no entry. For a sensor numbered 12, an empty input
    // compares 0 with 12 and the window closes.
    int32_t id = 0;
    if (ComPtr<IEntrees> e = outilscarte::Entree(EntreeSelectionnee())) OleCheck(e->Get_idFCapteur(&id));
    int32_t idCapteur = 0;
    OleCheck(Capteur->Get_IDF(&idCapteur));
    if (id != idCapteur) close();
}

void TFicheBaseEtalonnage::done(int r) {
    // The order matters. The timer stops first so no tick meets a closing window, FFermee is set
    // before FormClose so a nested close cannot run it twice, and Capteur is dropped only
    // afterwards so that an override of FormClose can still use it. Deletion is deferred because
    // the call may come from one of the window's own buttons.
    Timer1.stop();
    if (!FFermee) {
        FFermee = true;
        ExecuteRapporte([this] { FormClose(); });
        --gOuvertes;
        MarqueTableauDeBord();
    }
    Capteur = nullptr;
    TFicheBaseSkin::done(r);
    deleteLater();
}

void TFicheBaseEtalonnage::FormClose() {
    if (!AvecCarte()) return;
    if (ComPtr<IAcquisition> a = outilscarte::Acquisition()) OleCheck(a->Stop());
}

bool TFicheBaseEtalonnage::PlageReference(double aFacteur, double& aMin, double& aMax) const {
    if (!Capteur) return false;
    // Starting from NAN makes a scale end that was not filled in fail the isfinite test below.
    double bas = NAN, haut = NAN;
    OleCheck(Capteur->Get_EchelleMin(&bas));
    OleCheck(Capteur->Get_EchelleMax(&haut));
    bas *= aFacteur;
    haut *= aFacteur;
    // A negative factor, or a scale stored upside down, reverses the ends. A scale of -10 to 10
    // with factor 1 gives 0 to 10; 0 to 20 with factor 0.001 gives 0 to 0.02; -5 to -1 has no
    // positive part and returns false, leaving aMin and aMax untouched.
    if (haut < bas) std::swap(bas, haut);
    if (!std::isfinite(bas) || !std::isfinite(haut) || haut <= 0) return false;
    aMin = std::max(bas, 0.0);
    aMax = haut;
    return true;
}

bool TFicheBaseEtalonnage::LitReference(const QString& aTexte, const std::string& aChamp, double aFacteur,
                                        const std::string& aUnite, const std::string& aIncorrect,
                                        double& aValeur) const {
    double v = NAN;
    const bool nombre = TexteVersFlottant(aTexte.trimmed().toStdString(), v) && std::isfinite(v);
    if (nombre && ReferenceDansPlage(v, aFacteur)) {
        aValeur = v;
        return true;
    }
    // A number outside the range gets the range line alone; aIncorrect comes first only for a text
    // that is no number. aValeur keeps its old value in both cases.
    TQuestionneur::Informe(TTypeDialogue::Avertissement, (nombre ? std::string() : aIncorrect + "\r\n") +
                                                             MessageReference(aChamp, aFacteur, aUnite));
    return false;
}

bool TFicheBaseEtalonnage::ReferenceDansPlage(double aValeur, double aFacteur) const {
    double mini = 0, maxi = HUGE_VAL;
    // The result is ignored on purpose of the defaults: without a usable scale the limits stay 0
    // and infinity, and any finite positive number passes. With a range of 0 to 10, the value 10
    // is accepted while 0 and 10.5 are refused.
    PlageReference(aFacteur, mini, maxi);
    return std::isfinite(aValeur) && aValeur > 0 && aValeur >= mini && aValeur <= maxi;
}

std::string TFicheBaseEtalonnage::MessageReference(const std::string& aChamp, double aFacteur,
                                                   const std::string& aUnite) const {
    double mini = 0, maxi = HUGE_VAL;
    const bool plage = PlageReference(aFacteur, mini, maxi);
    auto texte = [](double x) {
        // Six significant digits: 0.0123456789 is shown as 0.0123457, with the program's decimal
        // separator.
        return QString::number(x, 'g', 6).replace('.', QChar(PiroxSeparateurDecimal())).toStdString();
    };
    std::string ligne = plage ? i18n::_("Le champ \"%s\" doit être compris entre %s et %s%s (échelle du capteur), sans être nul.")
                              : i18n::_("Le champ \"%s\" doit être un nombre positif.");
    // Fills the "%s" marks from left to right, so a translation must keep their order: field, low
    // end, high end, unit. The unit brings its own leading space because the sentence has none
    // before it. The short sentence has one mark, and the loop stops after the field name.
    for (const std::string& m : {aChamp, texte(mini), texte(maxi), aUnite.empty() ? aUnite : " " + aUnite}) {
        const size_t p = ligne.find("%s");
        if (p == std::string::npos) break;
        ligne.replace(p, 2, m);
    }
    return ligne;
}
