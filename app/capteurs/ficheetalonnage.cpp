/*
 * Computes the gain and offset of an input from two points, each pairing a reading of the card
 * with a value typed by the user. A timer shows the live reading until a button freezes it as an
 * acquired point, and the second point opens only after a first acquisition. The validity test and
 * the two coefficient methods work on those stored points and the edit fields, and validation
 * checks them again before accepting. The input's active range is saved when the window is first
 * shown and put back when it closes.
 */
#include "app/capteurs/ficheetalonnage.h"

#include "app/acquisition/outilscarte.h"
#include "app/capteurs/utilitairesentrees.h"
#include "app/main/erreursapplication.h"
#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/marquetexte.h"
#include "core/base/langue/messages.h"
#include "core/base/texte/general.h"
#include "core/program/cartes.h"
#include "core/program/configurationfonctionreseau.h"
#include "core/program/gestionmanager.h"
#include "shared/arrondie.h"
#include "shared/safecall.h"
#include "shared/traitement.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

QString Tr(const char* t) { return QString::fromStdString(i18n::_(t)); }

// Uses the program's own number formatting when it is available and succeeds, otherwise six
// significant digits.
std::string Notation(double v) {
    TGestionManager* g = GetGestionManager();
    if (g && g->FTraitement) {
        IArrondie* a = nullptr;
        OleCheck(g->FTraitement->CoArrondie(&a));
        std::string t;
        if (a && !Failed(a->Notation(v, &t))) return t;
    }
    return QString::number(v, 'g', 6).toStdString();
}

double LectureCarte(int32_t entree) {
    // When the static Lecture function is set it replaces the card, which lets the window show
    // readings with no card present.
    if (TFicheEtalonnage::Lecture) return TFicheEtalonnage::Lecture(entree);
    double v = 0;
    if (ComPtr<IEntrees> e = outilscarte::Entree(entree)) OleCheck(e->Get_ValeurReel(&v));
    return v;
}

} // namespace

QStringList TFicheEtalonnage::ItemsCalibre(bool pci, bool rx4) {
    // Only the RX4 list differs: its last two ranges are narrower. The pci argument does not
    // change the result.
    if (rx4) return {"-10/+10", "-5/+5", "-1/+1", "-0.2/+0.2"};
    (void)pci;
    return {"-10/+10", "-5/+5", "-2.5/+2.5", "-1/+1"};
}

// Rounds to three decimals, then keeps two significant digits: 0.12345 becomes 0.123 and shows
// "0.12", 0.0004 shows "0", and 123.4 shows "1.2e+02". DeuxValeursValides compares these texts, so
// the format also decides which readings count as different.
std::string TFicheEtalonnage::TexteLecture(double valeur) {
    const double arrondi = std::round(valeur * 1000.0) / 1000.0;
    return QString::number(arrondi, 'g', 2).toStdString();
}

TFicheEtalonnage::TFicheEtalonnage(QWidget* parent) : TFicheBaseSkin(parent) {
    setObjectName("FicheEtalonnage");
    setWindowTitle(Tr("Etalonnage"));
    CacherALaFermeture = true;
    auto* grille = new QGridLayout(this);
    grille->addWidget(new QLabel(Tr("Entrée"), this), 0, 0);
    ListeEntree = new QComboBox(this);
    ListeEntree->setObjectName("ListeEntree");
    grille->addWidget(ListeEntree, 0, 1, 1, 2);
    LabelCalibre = new QLabel(Tr("Calibre"), this);
    LabelCalibre->setObjectName("LabelCalibre");
    ListeCalibre = new QComboBox(this);
    ListeCalibre->setObjectName("ListeCalibre");
    // A first content only; FormShow fills the list again for the card in use.
    ListeCalibre->addItems(ItemsCalibre(false, false));
    LabelCalibre->hide();
    ListeCalibre->hide();
    grille->addWidget(LabelCalibre, 1, 0);
    grille->addWidget(ListeCalibre, 1, 1, 1, 2);
    // Builds one point's row. The widget pointers are passed by reference so that the members
    // themselves are set, and n ends the object names.
    auto ligne = [&](int r, const char* titre, QLabel*& lecture, QLineEdit*& edit, QPushButton*& bouton, const char* n) {
        grille->addWidget(new QLabel(Tr(titre), this), r, 0);
        lecture = new QLabel("---", this);
        lecture->setObjectName(QString("LabelValeur") + n);
        // Room for the longest reading (two digits, sign and exponent), not only for "---".
        lecture->setMinimumWidth(lecture->fontMetrics().horizontalAdvance("-8.8e+888") + 4);
        grille->addWidget(lecture, r, 1);
        edit = new QLineEdit("0.000", this);
        edit->setObjectName(QString("SpinEditVal") + n);
        grille->addWidget(edit, r, 2);
        bouton = new QPushButton(Tr("Acquérir"), this);
        bouton->setObjectName(QString("BoutonAcquerir") + n);
        grille->addWidget(bouton, r, 3);
    };
    // N_ only marks the text for translation; Tr translates it inside the lambda.
    ligne(2, N_("Valeur 1"), LabelValeur1, SpinEditVal1, BoutonAcquerir1, "1");
    ligne(3, N_("Valeur 2"), LabelValeur2, SpinEditVal2, BoutonAcquerir2, "2");
    // The second point stays closed until a first value has been acquired.
    SpinEditVal2->setEnabled(false);
    BoutonAcquerir2->setEnabled(false);
    LabelAmpli = new QLabel(Tr("Ampli :"), this);
    LabelAmpli->setObjectName("LabelAmpli");
    LabelDecalage = new QLabel(Tr("Décalage : "), this);
    LabelDecalage->setObjectName("LabelDecalage");
    LabelAmpli->hide();
    LabelDecalage->hide();
    grille->addWidget(LabelAmpli, 4, 0, 1, 2);
    grille->addWidget(LabelDecalage, 4, 2, 1, 2);
    auto* boutons = new QHBoxLayout;
    BoutonValider = new QPushButton(Tr("OK"), this);
    BoutonValider->setObjectName("BoutonValider");
    BoutonAnnuler = new QPushButton(Tr("Annuler"), this);
    BoutonAnnuler->setObjectName("BoutonAnnuler");
    boutons->addStretch();
    boutons->addWidget(BoutonValider);
    boutons->addWidget(BoutonAnnuler);
    grille->addLayout(boutons, 5, 0, 1, 4);

    // The activated signal comes only from the user's choice, not from setCurrentIndex, so code
    // that sets the index must call ListeCalibreChange itself.
    connect(ListeCalibre, &QComboBox::activated, this, [this] { ListeCalibreChange(); });
    connect(BoutonAcquerir1, &QPushButton::clicked, this, [this] { BoutonAcquerir1Click(BoutonAcquerir1); });
    connect(BoutonAcquerir2, &QPushButton::clicked, this, [this] { BoutonAcquerir1Click(BoutonAcquerir2); });
    connect(BoutonValider, &QPushButton::clicked, this, [this] { ExecuteRapporte([this] { BoutonValiderClick(); }); });
    connect(BoutonAnnuler, &QPushButton::clicked, this, [this] { reject(); });
    // The live reading is refreshed twice a second.
    Timer1.setInterval(500);
    connect(&Timer1, &QTimer::timeout, this, [this] { ExecuteRapporte([this] { Timer1Timer(); }); });
}

TFicheEtalonnage::~TFicheEtalonnage() = default;

int32_t TFicheEtalonnage::EntreeChoisie() const { return ListeEntree->currentIndex(); }

void TFicheEtalonnage::RemplirListeEntrees() {
    RemplirListeEntreesCarte(*ListeEntree, -1);
}

void TFicheEtalonnage::showEvent(QShowEvent* e) {
    TFicheBaseSkin::showEvent(e);
    // FormShow runs on the first showing only, since a second run would overwrite the saved range
    // with the one chosen here; the timer restarts at each showing.
    if (!FMontree) {
        FMontree = true;
        ExecuteRapporte([this] { FormShow(); });
    }
    Timer1.start();
}

void TFicheEtalonnage::FormShow() {
    if (!outilscarte::Carte()) return;
    // An input already selected is kept; otherwise the list is filled and its first input chosen.
    if (ListeEntree->currentIndex() < 0) {
        RemplirListeEntrees();
        if (ListeEntree->count() > 0) ListeEntree->setCurrentIndex(0);
    }
    // The range to restore in FormClose, read before ListeCalibreChange modifies it below.
    if (ComPtr<IEntrees> e = outilscarte::Entree(EntreeChoisie())) OleCheck(e->Get_IndexCalibreActif(&CalibreMemorise));
    int32_t nombre = 0;
    if (ComPtr<IEntrees> e0 = outilscarte::Entree(0)) OleCheck(e0->Get_NombreCalibre(&nombre));
    // With a single range there is nothing to choose, so the list stays hidden.
    const bool visible = nombre > 1;
    ListeCalibre->clear();
    ListeCalibre->addItems(ItemsCalibre(TIndexCarteEstPCI(), TIndexCarteEstRX4()));
    // The card's own names of its ranges, where it gives them.
    if (ComPtr<IEntrees> e0 = outilscarte::Entree(0))
        for (int32_t k = 0; k < nombre && k < ListeCalibre->count(); ++k) {
            ComPtr<ICalibres> c;
            OleCheck(e0->Calibres(k, c.Put()));
            std::string nom;
            if (c) OleCheck(c->Get_Nom(&nom));
            if (!nom.empty()) ListeCalibre->setItemText(k, QString::fromStdString(nom));
        }
    LabelCalibre->setVisible(visible);
    ListeCalibre->setVisible(visible);
    ListeCalibre->setCurrentIndex(0);
    // Selecting index 0 does not emit activated, so the range is sent to the card explicitly.
    ListeCalibreChange();
}

void TFicheEtalonnage::ListeCalibreChange() {
    // An empty selection is -1 and is sent as range 0.
    if (ComPtr<IEntrees> e = outilscarte::Entree(EntreeChoisie()))
        OleCheck(e->Set_IndexCalibreActif(std::max(0, ListeCalibre->currentIndex())));
}

void TFicheEtalonnage::Timer1Timer() {
    // Stopped during the reading so that ticks do not pile up if it is slow or runs events.
    Timer1.stop();
    struct TRelance {
        TFicheEtalonnage& f;
        // The destructor restarts the timer on any way out, an exception included, but not once
        // the window is hidden.
        ~TRelance() {
            if (f.isVisible()) f.Timer1.start();
        }
    } relance{*this};
    AfficherValeur(BoutonAcquerir1, false);
    // The second reading is live only after the first acquisition has enabled its field.
    if (SpinEditVal2->isEnabled()) AfficherValeur(BoutonAcquerir2, false);
}

// Called with memorise false by the timer and true by the buttons; only the latter stores a point.
void TFicheEtalonnage::AfficherValeur(QPushButton* bouton, bool memorise) {
    if (!outilscarte::Carte() && !Lecture) return;
    const int32_t entree = EntreeChoisie();
    if (entree < 0) return;
    if (TIndexCarteEstRX4())
        if (ComPtr<IAcquisition> a = outilscarte::Acquisition()) OleCheck(a->NonImplemente2(1 << entree));
    const double v = LectureCarte(entree);
    const QString texte = QString::fromStdString(TexteLecture(v));
    const bool premier = bouton == BoutonAcquerir1;
    QLabel* label = premier ? LabelValeur1 : LabelValeur2;
    bool& acquis = premier ? ValeurAcquise1OK : ValeurAcquise2OK;
    // Once acquired, the label stays on the stored reading and the timer no longer changes it;
    // pressing the button again replaces both.
    if (!acquis || memorise) label->setText(texte);
    if (memorise) {
        acquis = true;
        (premier ? ValeurAcquise1 : ValeurAcquise2) = v;
    }
}

void TFicheEtalonnage::BoutonAcquerir1Click(QPushButton* bouton) {
    ExecuteRapporte([&] {
        TConfiguration_Fonction_Reseau* r = outilscarte::Config();
        if (!r || !r->FDEFINE_Carte) return;
        AfficherValeur(bouton, true);
        // Either button opens the second point, and it then stays open.
        BoutonAcquerir2->setEnabled(true);
        SpinEditVal2->setEnabled(true);
        // The coefficients are worked out only for two usable points; otherwise their labels are
        // hidden, so an older result does not stay on screen.
        const bool valides = DeuxValeursValides();
        if (valides) {
            LabelAmpli->setText(QString::fromStdString(MsgAmplification() + " : " + Notation(CoefAmpli())));
            LabelDecalage->setText(QString::fromStdString(MsgDecalage() + " : " + Notation(CoefDecalage())));
        }
        LabelAmpli->setVisible(valides);
        LabelDecalage->setVisible(valides);
    });
}

bool TFicheEtalonnage::DeuxValeursValides() const {
    if (!ValeurAcquise1OK || !ValeurAcquise2OK) return false;
    // Compares the displayed texts: readings of 1.21 and 1.24 both show "1.2" and are refused as
    // too close.
    if (LabelValeur1->text() == LabelValeur2->text()) return false;
    const double v1 = StrToFloatSecurise(SpinEditVal1->text().toStdString());
    const double v2 = StrToFloatSecurise(SpinEditVal2->text().toStdString());
    if (std::isnan(v1) || std::isnan(v2)) return false;
    // Equal typed values would give a gain of 0, which has no inverse.
    return v1 != v2;
}

double TFicheEtalonnage::CoefAmpli() const {
    const double v1 = StrToFloatSecurise(SpinEditVal1->text().toStdString());
    const double v2 = StrToFloatSecurise(SpinEditVal2->text().toStdString());
    // Slope through the two points: readings 1 and 3 with typed values 10 and 20 give (20 - 10) /
    // (3 - 1) = 5. Equal readings divide by zero, and the non-finite result is replaced by 1.
    const double a = (v2 - v1) / (ValeurAcquise2 - ValeurAcquise1);
    return std::isfinite(a) ? a : 1;
}

double TFicheEtalonnage::CoefDecalage() const {
    const double v1 = StrToFloatSecurise(SpinEditVal1->text().toStdString());
    // Makes the line pass through the first point: with a gain of 5, reading 1 and typed value 10,
    // the offset is 10 - 5 * 1 = 5.
    const double d = v1 - CoefAmpli() * ValeurAcquise1;
    return std::isfinite(d) ? d : 0;
}

void ControleAmplification(double aAmpli, double aDecalage) {
    // Beyond these an input's values or the inverse formula's leave what a number or an axis holds.
    constexpr double kMin = 1e-100, kMax = 1e100;
    // A NaN gain fails both comparisons and is refused along with 0 and infinity. The sign is
    // free, so a falling line is accepted.
    if (std::fabs(aAmpli) >= kMin && std::fabs(aAmpli) <= kMax && std::isfinite(aDecalage)) return;
    std::string m = i18n::_("Le champ \"%s\" doit être compris entre %s et %s en valeur absolue.");
    // Each turn fills the first "%s" left, so the texts must be given in the order of the message.
    for (const std::string& v : {MsgAmplification(), Notation(kMin), Notation(kMax)}) m.replace(m.find("%s"), 2, v);
    LeverAvertissement(m);
}

void TFicheEtalonnage::BoutonValiderClick() {
    // The steps below rely on LeverAvertissement not returning: accept() is the last line and
    // nothing else stands in its way.
    if (!DeuxValeursValides()) LeverAvertissement(MsgConditionsEtalonnage());
    const double v1 = StrToFloatSecurise(SpinEditVal1->text().toStdString());
    const double v2 = StrToFloatSecurise(SpinEditVal2->text().toStdString());
    // Each value within the sensor's scale, when it is known.
    if (std::isfinite(EchelleMin) && std::isfinite(EchelleMax)) {
        // The scale may be given in descending order, so its bounds are sorted first.
        const double bas = std::min(EchelleMin, EchelleMax), haut = std::max(EchelleMin, EchelleMax);
        for (const auto& [v, nom] : {std::pair{v1, "Valeur 1"}, std::pair{v2, "Valeur 2"}}) {
            if (v >= bas && v <= haut) continue;
            std::string m = i18n::_("Le champ \"%s\" doit être compris entre %s et %s.");
            for (const std::string& t : {i18n::_(nom), Notation(bas), Notation(haut)}) m.replace(m.find("%s"), 2, t);
            LeverAvertissement(m);
        }
    }
    // Worked out again without CoefAmpli, whose fallback of 1 would hide a non-finite gain from
    // the check that follows.
    const double a = (v2 - v1) / (ValeurAcquise2 - ValeurAcquise1);
    ControleAmplification(a, v1 - a * ValeurAcquise1);
    accept();
}

void TFicheEtalonnage::done(int r) {
    Timer1.stop();
    // Restores the range once, even if done is called again; the timer is stopped first so that no
    // reading takes place during the restoring.
    if (!FFermee) {
        FFermee = true;
        ExecuteRapporte([this] { FormClose(); });
    }
    TFicheBaseSkin::done(r);
}

void TFicheEtalonnage::FormClose() {
    // Puts back the range saved by FormShow on the selected input, whether the window was
    // validated or cancelled.
    if (ComPtr<IEntrees> e = outilscarte::Entree(EntreeChoisie())) OleCheck(e->Set_IndexCalibreActif(CalibreMemorise));
}
