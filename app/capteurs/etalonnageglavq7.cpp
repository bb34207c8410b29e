/*
 * Measures or accepts the volume of one drop in µL, then hands it to the options and to the sensor
 * when the user presses "Fermer". VolumeGoute is the value everything meets on: typing, the end of
 * a count and the stored option set it, and closing by the button writes it. During a count a 2 ms
 * timer polls the raw input and adds a drop when the reading, divided by 600, has changed. The
 * same button starts and ends the count, and ending it divides the total volume by the drops.
 * FormActivate loads the calibration script into a Q7 sensor before BoutonFermerClick passes it
 * the volume.
 */
#include "app/capteurs/etalonnageglavq7.h"

#include "app/acquisition/outilscarte.h"
#include "app/main/erreursapplication.h"
#include "app/capteurs/gestionetalonnage.h"
#include "app/capteurs/utilitairesentrees.h"
#include "app/main/fichemainbase.h"
#include "core/program/gestionmanager.h"
#include "app/main/questionneur.h"
#include "app/widgets/afficheurdigital.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/flottant.h"
#include "core/base/texte/general.h"
#include "core/program/cartes.h"
#include "core/program/configurationfonctionreseau.h"
#include "core/program/configurations.h"
#include "core/program/nomsprocessus.h"
#include "shared/safecall.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <filesystem>

namespace {

QString Tr(const char* t) { return QString::fromStdString(i18n::_(t)); }

// The translation is looked up with its "%d" still in place, because the number would otherwise
// become part of the lookup text.
QString TexteNombreGouttes(int32_t n) {
    return QString::fromStdString(i18n::_("Nombre de gouttes comptées : %d")).replace("%d", QString::number(n));
}

// NaN already fails v > 0; isfinite is there to refuse infinity.
bool VolumeValide(double v) { return std::isfinite(v) && v > 0; }

// The total volume of a count, mL: from less than a drop to a litre.
constexpr double kVolumeTotalMin = 0.01, kVolumeTotalMax = 1000;

} // namespace

// Identifier 12 gives "Etalonnage CPT_Q7/GLAV-Q7 (12).ec7" under RepertoireData. The folder is
// joined as it stands, so it must already end with a separator.
std::string TFicheEtalonnageGLAV_Q7::FichierEtalonnage(int32_t aIdCapteur) {
    return Noms().RepertoireData + "Etalonnage CPT_Q7/GLAV-Q7 (" + std::to_string(aIdCapteur) + ").ec7";
}

TFicheEtalonnageGLAV_Q7::TFicheEtalonnageGLAV_Q7(QWidget* aOwner, int32_t aNumVoie)
    : TFicheBaseEtalonnage(aOwner, aNumVoie) {
    NomFichierBase = "GLAV-Q7";
    HelpContext = 9700;
    // The window has its own controls; the base's display and steps are not part of it.
    for (QWidget* w : {static_cast<QWidget*>(bsSkinLabel1), static_cast<QWidget*>(bsSkinComboBoxListeEntree),
                       static_cast<QWidget*>(AfficheurDigital1), static_cast<QWidget*>(bsSkinExPanel1),
                       static_cast<QWidget*>(bsSkinButton1)})
        w->hide();
    // The cast is unchecked: the base constructor must have installed a QVBoxLayout, to which the
    // rows below are appended.
    auto* v = static_cast<QVBoxLayout*>(layout());

    auto* ligneVolume = new QHBoxLayout;
    ligneVolume->addWidget(new QLabel(Tr("Volume d'une goutte :"), this));
    NumEditVolumeGoutte = new QLineEdit(this);
    NumEditVolumeGoutte->setObjectName("NumEditVolumeGoutte");
    ligneVolume->addWidget(NumEditVolumeGoutte);
    ligneVolume->addWidget(new QLabel(QStringLiteral("µL"), this));
    v->addLayout(ligneVolume);

    bsSkinPanelEtalonnage = new QFrame(this);
    bsSkinPanelEtalonnage->setObjectName("bsSkinPanelEtalonnage");
    bsSkinPanelEtalonnage->setFrameShape(QFrame::StyledPanel);
    auto* p = new QVBoxLayout(bsSkinPanelEtalonnage);
    p->addWidget(new QLabel(Tr("Acquisition pour déterminer le volume d'une goutte"), bsSkinPanelEtalonnage));
    auto* ligneTotal = new QHBoxLayout;
    ligneTotal->addWidget(new QLabel(Tr("  Volume :"), bsSkinPanelEtalonnage));
    NumEditVolumeTotal = new QLineEdit(QString::fromStdString(FloatToStrFixed(5.0, 15, 2)), bsSkinPanelEtalonnage);
    NumEditVolumeTotal->setObjectName("NumEditVolumeTotal");
    ligneTotal->addWidget(NumEditVolumeTotal);
    ligneTotal->addWidget(new QLabel(QStringLiteral("mL"), bsSkinPanelEtalonnage));
    p->addLayout(ligneTotal);
    LabelNbGoutte = new QLabel(TexteNombreGouttes(0), bsSkinPanelEtalonnage);
    LabelNbGoutte->setObjectName("LabelNbGoutte");
    p->addWidget(LabelNbGoutte);
    // The text is looked up with "\r\n" and converted afterwards, so changing the literal would
    // also change the translation key. bsSkinBoutonAcquisitionClick uses the same form.
    bsSkinBoutonAcquisition = new QPushButton(Tr("Démarrer\r\nl'acquisition").replace("\r\n", "\n"), bsSkinPanelEtalonnage);
    bsSkinBoutonAcquisition->setObjectName("bsSkinBoutonAcquisition");
    p->addWidget(bsSkinBoutonAcquisition);
    v->addWidget(bsSkinPanelEtalonnage);

    auto* boutons = new QHBoxLayout;
    BoutonEtalonner = new QPushButton(Tr("Etalonner >>"), this);
    BoutonEtalonner->setObjectName("BoutonEtalonner");
    BoutonAide = new QPushButton(Tr("Aide"), this);
    BoutonAide->setObjectName("BoutonAide");
    BoutonFermer = new QPushButton(Tr("Fermer"), this);
    BoutonFermer->setObjectName("BoutonFermer");
    boutons->addWidget(BoutonEtalonner);
    boutons->addWidget(BoutonAide);
    boutons->addWidget(BoutonFermer);
    v->addLayout(boutons);

    auto* ligneCase = new QHBoxLayout;
    CaseMasquerBoite = new QCheckBox(this);
    CaseMasquerBoite->setObjectName("CaseMasquerBoite");
    LabelCaseAffichageAuto = new QLabel(Tr("Ne plus afficher cette boîte automatiquement"), this);
    LabelCaseAffichageAuto->setObjectName("LabelCaseAffichageAuto");
    ligneCase->addWidget(CaseMasquerBoite);
    ligneCase->addWidget(LabelCaseAffichageAuto);
    ligneCase->addStretch();
    v->addLayout(ligneCase);

    const bool q7 = TIndexCarteEstQ7OuQ7B();
    CaseMasquerBoite->setVisible(q7);
    LabelCaseAffichageAuto->setVisible(q7);
    TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau();
    // The box says "do not show" while the option says "show", hence the negation here and again
    // in FormClose. Without a configuration the box stays unticked and the volume starts at 0.
    CaseMasquerBoite->setChecked(r && !r->GetValueBoolean(Fct_Afficher_Etalonnage_GLAVQ7));
    VolumeGoute = r ? r->GetValueDouble(Fct_VolumeGoute) : 0;
    NumEditVolumeGoutte->setText(QString::fromStdString(FloatToStrGeneral(VolumeGoute, 6)));

    // textEdited fires for the user's typing but not for setText, so FinComptage can display a
    // rounded volume without it being read back over the exact one.
    connect(NumEditVolumeGoutte, &QLineEdit::textEdited, this, [this] { NumEditVolumeGoutteChange(); });
    // Handlers that call the card or the sensor can throw through OleCheck; they run inside
    // ExecuteRapporte because an exception must not travel through Qt's event loop.
    connect(BoutonEtalonner, &QPushButton::clicked, this, [this] { ExecuteRapporte([this] { BoutonEtalonnerClick(); }); });
    connect(bsSkinBoutonAcquisition, &QPushButton::clicked, this,
            [this] { ExecuteRapporte([this] { bsSkinBoutonAcquisitionClick(); }); });
    connect(BoutonFermer, &QPushButton::clicked, this, [this] { ExecuteRapporte([this] { BoutonFermerClick(); }); });
    connect(BoutonAide, &QPushButton::clicked, this, [this] { bsSkinButton2Click(); });
    TimerGouttes.setInterval(2);
    connect(&TimerGouttes, &QTimer::timeout, this, [this] {
        ExecuteRapporte([this] {
            try {
                LectureGoutte();
            } catch (...) {
                // A failed reading ends the count as the second click would.
                bsSkinBoutonAcquisitionClick();
                // Rethrown once the count has ended, so ExecuteRapporte still receives the error
                // while the stopped timer cannot raise it again 2 ms later.
                throw;
            }
        });
    });
    // The panel starts folded, in step with the "Etalonner >>" caption that BoutonEtalonnerClick
    // reads as its state.
    AfficherPanneau(false);
}

// Fits the window to its contents first, then enforces a floor of 290 wide and 235 (panel shown)
// or 142 (folded) high. A larger minimum size hint wins over the height, so long translations are
// not cut.
void TFicheEtalonnageGLAV_Q7::AfficherPanneau(bool aVisible) {
    bsSkinPanelEtalonnage->setVisible(aVisible);
    adjustSize();
    resize(std::max(width(), 290), std::max(minimumSizeHint().height(), aVisible ? 235 : 142));
}

void TFicheEtalonnageGLAV_Q7::FormActivate() {
    TFicheBaseEtalonnage::FormActivate();
    setWindowTitle(Tr("Compte gouttes"));
    const int32_t entree = EntreeSelectionnee();
    // The script concerns Q7 boxes alone, and a negative input means that nothing is selected.
    if (!TIndexCarteEstQ7OuQ7B() || entree < 0) return;
    const std::string fichier = FichierEtalonnage(outilscarte::IDFCapteur(entree));
    // With an error code, an unreadable path counts as no file instead of throwing; the sensor
    // then keeps what it has.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(fichier, ec)) return;
    if (ComPtr<ICapteur_Q7> c = CapteurQ7 ? CapteurQ7(entree) : CapteurQ7DeLEntree(entree))
        OleCheck(c->ChargeFichierEtalonnage(fichier));
}

// Clears the number from the label but leaves fNombre alone, so NombreGouttes still returns the
// last count.
void TFicheEtalonnageGLAV_Q7::hideEvent(QHideEvent* e) {
    TFicheBaseEtalonnage::hideEvent(e);
    LabelNbGoutte->setText(QString::fromStdString(i18n::_("Nombre de gouttes comptées : ")));
}

void TFicheEtalonnageGLAV_Q7::NumEditVolumeGoutteChange() {
    // Runs at each edit, so VolumeGoute follows half-typed text too; BoutonFermerClick is where
    // the value gets checked.
    VolumeGoute = StrToFloatSecurise(NumEditVolumeGoutte->text().toStdString());
}

void TFicheEtalonnageGLAV_Q7::BoutonEtalonnerClick() {
    // The caption itself is the state: both sides must go through the same translation, or the
    // panel would stop toggling.
    const bool montrer = BoutonEtalonner->text() == Tr("Etalonner >>");
    BoutonEtalonner->setText(montrer ? Tr("Etalonner <<") : Tr("Etalonner >>"));
    AfficherPanneau(montrer);
}

// Returns 0 when the card has no such input; a failed read throws, which ends a running count.
int32_t TFicheEtalonnageGLAV_Q7::Lecture() {
    const int32_t entree = EntreeSelectionnee();
    if (LectureBrute) return LectureBrute(entree);
    int32_t v = 0;
    if (ComPtr<IEntrees> e = outilscarte::Entree(entree)) OleCheck(e->Get_ValeurEntier(&v));
    return v;
}

// One handler for both clicks: the flag is flipped first and the rest follows from its new value.
// The three other buttons are disabled while counting, so "Fermer" cannot write a volume before
// FinComptage has computed it.
void TFicheEtalonnageGLAV_Q7::bsSkinBoutonAcquisitionClick() {
    AcquisitionStart = !AcquisitionStart;
    bsSkinBoutonAcquisition->setText(
        (AcquisitionStart ? Tr("Terminer\r\nl'acquisition") : Tr("Démarrer\r\nl'acquisition")).replace("\r\n", "\n"));
    BoutonEtalonner->setEnabled(!AcquisitionStart);
    BoutonAide->setEnabled(!AcquisitionStart);
    BoutonFermer->setEnabled(!AcquisitionStart);
    if (!AcquisitionStart) {
        FinComptage();
        return;
    }
    fNombre = 0;
    LabelNbGoutte->setText(TexteNombreGouttes(0));
    // Integer division cuts the raw reading into steps of 600: 1250 and 1799 both give 2, while
    // 1800 gives 3. The starting step must be stored before the timer starts, or the first tick
    // would compare with an older count and could add a drop that did not fall.
    fQuotient = Lecture() / 600;
    TimerGouttes.start();
}

// Movement inside a step is ignored; a change of step in either direction adds one drop. From 1790
// to 1810 the quotient goes from 2 to 3 and the count rises by one.
void TFicheEtalonnageGLAV_Q7::LectureGoutte() {
    if (!AcquisitionStart) return;
    if (Lecture() / 600 == fQuotient) return;
    fQuotient = Lecture() / 600;
    ++fNombre;
    LabelNbGoutte->setText(TexteNombreGouttes(fNombre));
}

// Turns the count into µL per drop: 5 mL over 100 drops gives 5 / 100 * 1000 = 50. With no drop
// counted the volume becomes 0 without a message, and BoutonFermerClick then writes nothing.
void TFicheEtalonnageGLAV_Q7::FinComptage() {
    TimerGouttes.stop();
    const double total = StrToFloatSecurise(NumEditVolumeTotal->text().toStdString());
    // Written as a negated range so that NaN, which fails both comparisons, is refused as well.
    if (fNombre > 0 && !(total >= kVolumeTotalMin && total <= kVolumeTotalMax)) {
        VolumeGoute = 0;
        std::string m = i18n::_("Le champ \"%s\" doit être compris entre %s et %s.");
        for (const std::string& v :
             {i18n::_("Volume"), FloatToStrGeneral(kVolumeTotalMin, 6), FloatToStrGeneral(kVolumeTotalMax, 6) + " mL"})
            m.replace(m.find("%s"), 2, v);
        TQuestionneur::Informe(TTypeDialogue::Avertissement,
                               (VolumeValide(total) ? std::string() : i18n::_("Le volume total doit être un nombre positif.") + "\r\n") + m);
    } else {
        VolumeGoute = fNombre > 0 ? total / fNombre * 1000 : 0;
    }
    NumEditVolumeGoutte->setText(QString::fromStdString(FloatToStrGeneral(VolumeGoute, 6)));
}

void TFicheEtalonnageGLAV_Q7::BoutonFermerClick() {
    const double volume = VolumeGoute;
    // A volume that is not positive (no drop counted, a bad text) is never written.
    if (VolumeValide(volume)) {
        if (TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau()) {
            // The option is saved before the sensor is touched: if a sensor call then fails, the
            // volume is already kept and the window stays open, since close() is not reached.
            r->SetValue(Fct_VolumeGoute, TVariantConfig(volume));
            r->SaveOption();
        }
        const int32_t entree = EntreeSelectionnee();
        if (TIndexCarteEstQ7OuQ7B()) {
            if (ComPtr<ICapteur_Q7> c = CapteurQ7 ? CapteurQ7(entree) : CapteurQ7DeLEntree(entree)) {
                // The factor 0.000001 turns µL into litres: 50 µL is passed as 0.00005. The value
                // has to be given before step 0 is validated, and the calibration comes last.
                OleCheck(c->PasseValeur(0, volume * 0.000001));
                OleCheck(c->ValideEtape(0));
                OleCheck(c->Etalonne());
            }
        } else if (TIndexCarteEstRX4() || TIndexCarteEstPCI()) {
            TGestionManager* g = GetGestionManager();
            ComPtr<ICapteurs> capteurs = g ? g->FManagerCapteur() : ComPtr<ICapteurs>();
            ComPtr<ICapteur> c;
            // Looks the sensor up by its hardware identifier; when none is found, the volume stays
            // in the options alone.
            if (capteurs) OleCheck(capteurs->RetrouveCapteurMateriel(outilscarte::IDFCapteur(entree), WB_FALSE, c.Put()));
            if (c) {
                // The sensor is made linear before its coefficients are written: the litres per
                // drop, with 0 as the other one.
                OleCheck(c->Set_Lineaire(WB_TRUE));
                EcrireEtalonnageLineaire(*c, volume * 0.000001, 0);
            }
        }
    }
    close();
}

void TFicheEtalonnageGLAV_Q7::Timer1Timer() { TFicheBaseEtalonnage::Timer1Timer(); }

// Drops a running count without calling FinComptage, so VolumeGoute is not recomputed. Clearing
// the flag also makes a late tick of LectureGoutte return at once.
void TFicheEtalonnageGLAV_Q7::FormClose() {
    AcquisitionStart = false;
    TimerGouttes.stop();
    TFicheBaseEtalonnage::FormClose();
    if (TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau())
        r->SetValue(Fct_Afficher_Etalonnage_GLAVQ7, TVariantConfig(!CaseMasquerBoite->isChecked()));
    // The display choice was only set in memory above; it is this call that comes after it to save
    // the options, so the order matters.
    if (TFicheMainBase* m = TFicheMainBase::Instance()) m->SaveOPT();
}

// Supplies a factory under the class name, so the window can be created without its caller knowing
// this type.
void EnregistreFicheEtalonnageGLAV_Q7() {
    TGestionEtalonnage::EnregistreClasse(
        {TFicheEtalonnageGLAV_Q7::NomClasse,
         [](QWidget* o, int32_t n) -> TFicheBaseEtalonnage* { return new TFicheEtalonnageGLAV_Q7(o, n); }});
}
