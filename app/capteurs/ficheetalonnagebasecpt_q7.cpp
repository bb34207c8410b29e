/*
 * Holds what the smart-sensor calibration windows share. A derived constructor sets
 * NomFichierBase, adds its own edits, then calls Initialise, which looks for the script under that
 * name and loads it into the sensor. A click looks the sensor up again, runs the derived Etapes
 * with the buttons disabled, and goes on to Termine only when Etapes returned true. Meanwhile the
 * timer feeds the display through ValeurLue and closes the window when the sensor on the input is
 * no longer the one held. Closing stores the check box under Cle.
 */
#include "app/capteurs/ficheetalonnagebasecpt_q7.h"

#include "app/acquisition/outilscarte.h"
#include "app/capteurs/ficheetalonnagebolrin_q7.h"
#include "app/capteurs/ficheetalonnagegruma_q7.h"
#include "app/capteurs/ficheetalonnagegrumax_q7.h"
#include "app/capteurs/ficheetalonnagekivoq7.h"
#include "app/capteurs/ficheetalonnagekrz_q7.h"
#include "app/capteurs/ficheetalonnagemirvo_q7.h"
#include "app/capteurs/ficheetalonnagemolk_q7.h"
#include "app/capteurs/ficheetalonnagepavri_q7.h"
#include "app/capteurs/ficheetalonnageredox_q7.h"
#include "app/capteurs/ficheetalonnagevolz_q7.h"
#include "app/capteurs/ficheetalonnagevudex_q7.h"
#include "app/capteurs/gestionetalonnage.h"
#include "app/capteurs/utilitairesentrees.h"
#include "app/main/erreursapplication.h"
#include "app/main/fichemainbase.h"
#include "app/main/questionneur.h"
#include "app/widgets/afficheurdigital.h"
#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/marquetexte.h"
#include "core/base/texte/flottant.h"
#include "core/program/cartes.h"
#include "core/program/configurationfonctionreseau.h"
#include "core/program/configurations.h"
#include "core/program/nomsprocessus.h"
#include "shared/runtime.h"
#include "shared/safecall.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <filesystem>

namespace {

QString Tr(const char* t) { return QString::fromStdString(i18n::_(t)); }

// Keeps the keys of a number in an edit (digits, separators, sign, exponent, blank, Backspace, Enter).
class TFiltreNumerique : public QObject {
public:
    using QObject::QObject;
    // Returning true swallows the key; returning false lets the edit handle it as usual.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) return false;
        const QString t = k->text();
        // Keys without printable text (arrows, Tab, Ctrl shortcuts) pass, so moving and copying
        // keep working. Pasted text does not come through here one key at a time, so the whole
        // text still has to be checked when it is read.
        if (t.isEmpty() || !t.at(0).isPrint()) return false;
        const QChar c = t.at(0);
        if (c == ',' || c == '.') {
            // Inserts the separator at the cursor in place of the typed character; the key is then
            // swallowed, otherwise both would appear.
            if (auto* edit = qobject_cast<QLineEdit*>(o)) edit->insert(QString(QChar(PiroxSeparateurDecimal())));
            return true;
        }
        // Each character is judged alone, not the number it builds: "1-2e" can be typed and is
        // left to the reading of the text.
        return !(c.isDigit() || c == '-' || c == 'E' || c == 'e' || c == ' ');
    }
};

} // namespace

std::string TFicheEtalonnageBaseCPT_Q7::DossierEtalonnage() {
    // A folder put in the hook wins. The default is joined without a separator, so RepertoireData
    // must end with one.
    if (DossierEtalonnageCPT_Q7) return DossierEtalonnageCPT_Q7();
    return Noms().RepertoireData + "Etalonnage CPT_Q7/";
}

TFicheEtalonnageBaseCPT_Q7::TFicheEtalonnageBaseCPT_Q7(QWidget* aOwner, int32_t aNumVoie)
    : TFicheBaseEtalonnage(aOwner, aNumVoie), NumVoie(aNumVoie) {
    bsSkinButton1->setText(Tr("Etalonner"));
    // Drops whatever the base constructor connected from this click to the window, so that one
    // click runs only the handler connected below.
    disconnect(bsSkinButton1, &QPushButton::clicked, this, nullptr);
    connect(bsSkinButton1, &QPushButton::clicked, this, [this] { ExecuteRapporte([this] { bsSkinButton1Click(); }); });
    bsSkinButton3 = new QPushButton(Tr("Fermer"), this);
    bsSkinButton3->setObjectName("bsSkinButton3");
    connect(bsSkinButton3, &QPushButton::clicked, this, [this] { accept(); });
    CaseMasquerBoite = new QCheckBox(Tr("Ne plus afficher cette boîte automatiquement"), this);
    CaseMasquerBoite->setObjectName("CaseMasquerBoite");
    if (auto* v = qobject_cast<QVBoxLayout*>(layout())) {
        v->addWidget(bsSkinButton3, 0, Qt::AlignHCenter);
        v->addWidget(CaseMasquerBoite);
    }
    // This visibility matters later too: FormClose reads it to decide whether the box or the key
    // read at opening is stored.
    CaseMasquerBoite->setVisible(TIndexCarteEstQ7OuQ7B());
}

// NomFichierBase must be set before this call: with an empty name there is no script path and the
// loading is skipped without a message.
void TFicheEtalonnageBaseCPT_Q7::Initialise(TTypeFonction aCle) {
    // Called from the window's own constructor: the class is the final one ("FicheEtalonnageKRZ_Q7"...).
    setObjectName(QString(metaObject()->className()).mid(1));
    Cle = aCle;
    TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau();
    // Without a configuration the key counts as true. The box is its inverse: key true, box
    // unchecked.
    CleLue = r ? r->GetValueBoolean(Cle) : true;
    CaseMasquerBoite->setChecked(!CleLue);
    RemplirListeEntreesCarte(*bsSkinComboBoxListeEntree, NumVoie);
    if (ComPtr<IEntrees> e = outilscarte::Entree(NumVoie)) {
        std::string nom;
        OleCheck(e->Get_Nom(&nom));
        AfficheurDigital1->SetTexte(nom);
    }
    const std::string fichier = NomFichierEtalonnage();
    std::error_code ec;
    // A missing script is a normal case and ends the setup quietly; the error_code form keeps a
    // file system error from throwing.
    if (fichier.empty() || !std::filesystem::is_regular_file(fichier, ec)) return;
    ComPtr<ICapteur_Q7> c = CapteurQ7();
    if (!c) return;
    // This runs inside the derived constructor, so an exception let out here would keep the window
    // from being created at all.
    try {
        OleCheck(c->ChargeFichierEtalonnage(fichier));
    } catch (const std::exception& e) {
        // The sensor keeps the script it holds; the user is told why this one was not taken.
        TQuestionneur::Informe(TTypeDialogue::Erreur,
                               i18n::_("Le fichier d'étalonnage ") + std::filesystem::path(fichier).filename().string() +
                                   i18n::_(" n'a pas été chargé :") + "\r\n" + e.what());
    }
}

int32_t TFicheEtalonnageBaseCPT_Q7::IdentifiantSurEntree() const {
    // With nothing selected in the list, the input the window was opened for stands in.
    const int32_t e = EntreeSelectionnee() >= 0 ? EntreeSelectionnee() : NumVoie;
    return outilscarte::IDFCapteur(e);
}

// For example "KRZ-Q7" with identifier 12 gives "KRZ-Q7 (12).ec7". A base name holding a "/" is
// refused, since it would lead into another folder.
std::string TFicheEtalonnageBaseCPT_Q7::NomFichierEtalonnage() const {
    const int32_t id = IdentifiantSurEntree();
    if (id <= 0 || NomFichierBase.empty() || NomFichierBase.find('/') != std::string::npos) return {};
    namespace fs = std::filesystem;
    std::error_code ec;
    // Links are resolved on both the folder and the file path, so that the comparison of parents
    // below is between real locations. The weak form accepts a file that does not exist yet.
    const fs::path dossier = fs::weakly_canonical(fs::path(DossierEtalonnage()), ec);
    if (ec) return {};
    const fs::path chemin = fs::weakly_canonical(dossier / (NomFichierBase + " (" + std::to_string(id) + ").ec7"), ec);
    // The script must lie in the folder itself, whatever links the name would follow.
    if (ec || chemin.parent_path() != dossier) return {};
    return chemin.string();
}

// Looked up afresh at each call, so it follows the selection and the sensor plugged in now;
// callers must test for null.
ComPtr<ICapteur_Q7> TFicheEtalonnageBaseCPT_Q7::CapteurQ7() const {
    const int32_t e = EntreeSelectionnee() >= 0 ? EntreeSelectionnee() : NumVoie;
    return SourceCapteurQ7 ? SourceCapteurQ7(e) : CapteurQ7DeLEntree(e);
}

void TFicheEtalonnageBaseCPT_Q7::FormActivate() {
    TFicheBaseEtalonnage::FormActivate();
    if (!Legende.isEmpty()) setWindowTitle(Legende);
    ChargerFichierRTF(NomFichierE(1));
}

// Compares hardware identifiers, so a swap for another sensor counts as a departure. A window that
// holds no sensor never reports one.
bool TFicheEtalonnageBaseCPT_Q7::CapteurParti() const {
    if (!Capteur) return false;
    int32_t idCapteur = 0;
    OleCheck(Capteur->Get_IDF(&idCapteur));
    return IdentifiantSurEntree() != idCapteur;
}

double TFicheEtalonnageBaseCPT_Q7::ValeurLue() {
    double v = 0;
    if (ComPtr<IEntrees> e = outilscarte::Entree(EntreeSelectionnee())) OleCheck(e->Get_ValeurReel(&v));
    return v;
}

void TFicheEtalonnageBaseCPT_Q7::Timer1Timer() {
    // Tested before the reading, so that a departed sensor's input is not shown for a last tick.
    if (SuitLeCapteur() && CapteurParti()) {
        close();
        return;
    }
    AfficheurDigital1->SetValeur(ValeurLue());
}

void TFicheEtalonnageBaseCPT_Q7::FormClose() {
    Timer1.stop();
    TFicheBaseEtalonnage::FormClose();
    // A hidden box (Q7BT) leaves the key as it was.
    const bool valeur = CaseMasquerBoite->isVisibleTo(this) ? !CaseMasquerBoite->isChecked() : CleLue;
    // The key is set before SaveOPT, which then runs with the new value.
    if (TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau()) r->SetValue(Cle, TVariantConfig(valeur));
    if (TFicheMainBase* m = TFicheMainBase::Instance()) m->SaveOPT();
}

void TFicheEtalonnageBaseCPT_Q7::bsSkinButton1Click() {
    ComPtr<ICapteur_Q7> c = CapteurQ7();
    // Raised before the buttons and cursor change, so there is nothing to restore.
    if (!c) LeveErreurNiveau2(i18n::_("Aucun capteur intelligent n'est branché sur cette entrée"));
    bsSkinButton1->setEnabled(false);
    bsSkinButton3->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Lets the disabled buttons and the hourglass be painted before the sensor calls block the
    // window; user input is held back meanwhile.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    struct TRetablit {
        TFicheEtalonnageBaseCPT_Q7* f;
        // Done in a destructor so that the buttons and cursor come back even when a sensor call
        // throws.
        ~TRetablit() {
            QApplication::restoreOverrideCursor();
            f->bsSkinButton1->setEnabled(true);
            f->bsSkinButton3->setEnabled(true);
        }
    };
    bool fait = false;
    {
        // The block ends before Termine, so its message box opens with the normal cursor and
        // enabled buttons.
        TRetablit r{this};
        fait = Etapes(*c);
    }
    if (fait) Termine();
}

void TFicheEtalonnageBaseCPT_Q7::Termine() {
    MessageTermine(N_("Etalonnage terminé"));
    done(QDialog::Accepted);
}

void TFicheEtalonnageBaseCPT_Q7::EtalonnageImpossible(const std::string& aRaison) {
    TQuestionneur::Informe(TTypeDialogue::Erreur, i18n::_("Etalonnage impossible") + "\r\n" + aRaison);
}

// Expects the untranslated text, marked with N_ by the caller, and translates it here;
// EtalonnageImpossible takes a reason already translated.
void TFicheEtalonnageBaseCPT_Q7::MessageTermine(const std::string& aTexte) {
    TQuestionneur::Informe(TTypeDialogue::Information, i18n::_(aTexte.c_str()));
}

// Blanks around the number are ignored. aValeur is written only on success, so a refused text
// leaves the caller's value as it was.
bool TFicheEtalonnageBaseCPT_Q7::LitNombre(const QString& aTexte, double& aValeur) {
    double v = 0;
    if (!TexteVersFlottant(aTexte.trimmed().toStdString(), v) || !std::isfinite(v)) return false;
    aValeur = v;
    return true;
}

// The filter is a child of the edit and is destroyed with it.
void TFicheEtalonnageBaseCPT_Q7::FiltreNumerique(QLineEdit* aEdit) { aEdit->installEventFilter(new TFiltreNumerique(aEdit)); }

void EnregistreFichesEtalonnageCPT_Q7() {
    // Pairs a class name with a factory. The lambdas spell out their return type so that they all
    // give the base pointer and not their own class.
    auto classe = [](const char* nom, auto fabrique) { TGestionEtalonnage::EnregistreClasse({nom, fabrique}); };
    classe("TFicheEtalonnageMOLK_Q7", [](QWidget* o, int32_t v) -> TFicheBaseEtalonnage* { return new TFicheEtalonnageMOLK_Q7(o, v); });
    classe("TFicheEtalonnageKIVOQ7", [](QWidget* o, int32_t v) -> TFicheBaseEtalonnage* { return new TFicheEtalonnageKIVOQ7(o, v); });
    classe("TFicheEtalonnageRedox_Q7", [](QWidget* o, int32_t v) -> TFicheBaseEtalonnage* { return new TFicheEtalonnageRedox_Q7(o, v); });
    classe("TFicheEtalonnageVUDEX_Q7", [](QWidget* o, int32_t v) -> TFicheBaseEtalonnage* { return new TFicheEtalonnageVUDEX_Q7(o, v); });
    classe("TFicheEtalonnageVOLZ_Q7", [](QWidget* o, int32_t v) -> TFicheBaseEtalonnage* { return new TFicheEtalonnageVOLZ_Q7(o, v); });
    classe("TFicheEtalonnagePAVRI_Q7", [](QWidget* o, int32_t v) -> TFicheBaseEtalonnage* { return new TFicheEtalonnagePAVRI_Q7(o, v); });
    classe("TFicheEtalonnageKRZ_Q7", [](QWidget* o, int32_t v) -> TFicheBaseEtalonnage* { return new TFicheEtalonnageKRZ_Q7(o, v); });
    classe("TFicheEtalonnageGRUMA_Q7", [](QWidget* o, int32_t v) -> TFicheBaseEtalonnage* { return new TFicheEtalonnageGRUMA_Q7(o, v); });
    classe("TFicheEtalonnageBOLRIN_Q7", [](QWidget* o, int32_t v) -> TFicheBaseEtalonnage* { return new TFicheEtalonnageBOLRIN_Q7(o, v); });
    classe("TFicheEtalonnageGRUMAX_Q7", [](QWidget* o, int32_t v) -> TFicheBaseEtalonnage* { return new TFicheEtalonnageGRUMAX_Q7(o, v); });
    classe("TFicheEtalonnageMIRVO_Q7", [](QWidget* o, int32_t v) -> TFicheBaseEtalonnage* { return new TFicheEtalonnageMIRVO_Q7(o, v); });
}
