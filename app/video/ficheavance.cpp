/*
 * Runs the advanced processing window, which hosts the video capture panel and shows or hides it
 * according to the current processing type. A companion persistent object holds no data of its
 * own: its properties read from and write to the live window, so saving and loading the document
 * go through it. An acquisition drives the camera in two steps, a preparation that records whether
 * the camera is connected, then a start that depends on that result. A registration function
 * connects the window to the work plan, the menu and the graphs.
 */
#include "app/video/ficheavance.h"

#include "app/graph/servicesgraphe.h"
#include "app/main/fichemainbase.h"
#include "app/main/menuprincipal.h"
#include "core/base/langue/i18n.h"

#include <QVBoxLayout>

#include <limits>

const TClasseInfo& TDataFicheAvance::StaticClassInfo() {
    using P = TProp<TDataFicheAvance>;
    // Built on the first call, so the registration below can use it during static initialisation,
    // whatever the order of the other source files.
    static const TClasseInfo info(
        "TDataFicheAvance", &TClassSauvegarde::StaticClassInfo(), FabriqueDe<TDataFicheAvance>,
        {P::Acces("Data_CaptureVideo", tkWString, "WideString", &TDataFicheAvance::GetData_CaptureVideo,
                  &TDataFicheAvance::SetData_CaptureVideo),
         P::Acces("Data_TypeTraitement", tkEnumeration, "TTypeTraitement",
                  &TDataFicheAvance::GetData_TypeTraitement, &TDataFicheAvance::SetData_TypeTraitement,
                  {"TT_Aucun", "TT_CaptureVideo", "TT_FFT3D", "TT_CinetiqueSpectrale"})});
    return info;
}

static TEnregistreClasse enregistreDataFicheAvance(TDataFicheAvance::StaticClassInfo());

// Without a window or a capture panel the property reads as an empty string, and the setter
// ignores the text it is given.
std::string TDataFicheAvance::GetData_CaptureVideo() const {
    return fFiche && fFiche->FicheCaptureVideo() ? fFiche->FicheCaptureVideo()->GetDataXML() : std::string();
}

void TDataFicheAvance::SetData_CaptureVideo(const std::string& aTexte) {
    if (fFiche && fFiche->FicheCaptureVideo()) fFiche->FicheCaptureVideo()->SetDataXML(aTexte);
}

int32_t TDataFicheAvance::GetData_TypeTraitement() const {
    return fFiche ? static_cast<int32_t>(fFiche->TypeTraitement()) : 0;
}

// A type outside the enumeration's range is ignored and the current processing stays. The local
// guard raises the reading flag just for the switch and lowers it on every exit, exceptions
// included, so a video type restored here opens in MT_Lecture while a later choice from the menu
// opens in MT_Capture.
void TDataFicheAvance::SetData_TypeTraitement(int32_t aType) {
    if (!fFiche || aType < TT_Aucun || aType > TT_CinetiqueSpectrale) return;
    struct Lecture {
        TFicheAvance& f;
        explicit Lecture(TFicheAvance& fiche) : f(fiche) { f.OuvertureVideoModeLecture = true; }
        ~Lecture() { f.OuvertureVideoModeLecture = false; }
    } lecture(*fFiche);
    fFiche->Chg_Traitement(static_cast<TTypeTraitement>(aType));
}

TFicheAvance::TFicheAvance(QWidget* parent)
    : TFicheBaseSkinPlanDeTravail(parent), fDataFicheAvance(std::make_unique<TDataFicheAvance>(this)) {
    setObjectName("FicheAvance");
    setWindowTitle(QString::fromStdString(i18n::_("Traitement avancé")));
    auto* contenu = new QWidget;
    auto* colonne = new QVBoxLayout(contenu);
    colonne->setContentsMargins(0, 0, 0, 0);
    // Created hidden, since no processing is chosen yet; Chg_Traitement shows it.
    fFiche_CaptureVideo = new TFicheCaptureVideo(contenu);
    fFiche_CaptureVideo->hide();
    colonne->addWidget(fFiche_CaptureVideo);
    setWidget(contenu);
    resize(480, 420);
    FInitWidth = 480;
    FInitHeight = 420;
}

TFicheAvance::~TFicheAvance() = default;

// The current type stays TT_Aucun until the panel has finished switching, so code that asks during
// the change does not see the new type too early.
void TFicheAvance::Chg_Traitement(TTypeTraitement aType) {
    fTypeTraitementActu = TT_Aucun;
    if (aType == TT_CaptureVideo) {
        fFiche_CaptureVideo->show();
        fFiche_CaptureVideo->SetMode(OuvertureVideoModeLecture ? MT_Lecture : MT_Capture);
    } else {
        fFiche_CaptureVideo->LibereCamera();
        fFiche_CaptureVideo->PlaceMarqueur(-1);
        fFiche_CaptureVideo->hide();
    }
    fTypeTraitementActu = aType;
}

void TFicheAvance::SetVisible(bool aValeur) {
    if (!aValeur && fFiche_CaptureVideo) {
        // Closed: the camera released and the marker gone.
        fCapturePreparee = false;
        fFiche_CaptureVideo->LibereCamera();
        fFiche_CaptureVideo->PlaceMarqueur(-1);
    }
    // The base class shows the window first; a panel in reading mode then has its mode set again,
    // because hiding released the camera and removed the marker. A panel in capture mode is left
    // as it is.
    TFicheBaseSkinPlanDeTravail::SetVisible(aValeur);
    if (aValeur && fTypeTraitementActu == TT_CaptureVideo && fFiche_CaptureVideo->Mode() == MT_Lecture)
        fFiche_CaptureVideo->SetMode(MT_Lecture);
}

std::string TFicheAvance::GetDataXML() {
    return fDataFicheAvance->GetDataXML(TDataFicheAvance::Tag);
}

void TFicheAvance::SetDataXML(const std::string& aTexte) {
    fDataFicheAvance->SetDataXML(TDataFicheAvance::Tag, aTexte);
}

void TFicheAvance::Clear() {
    fCapturePreparee = false;
    fFiche_CaptureVideo->Clear();
}

// Any earlier preparation is dropped first, so an acquisition that is not temporal, or made while
// video capture is inactive, cannot start a recording. The frame limit is set from the total
// duration before the preparation action is sent.
void TFicheAvance::PrepareCaptureVideo(bool aTemporelle, double aDureeTotale) {
    fCapturePreparee = false;
    if (!aTemporelle || !CaptureVideoActive()) return;
    fFiche_CaptureVideo->SetMode(MT_Capture);
    fFiche_CaptureVideo->Set_NBFrameMax(aDureeTotale);
    fFiche_CaptureVideo->Action(TA_PrepareCapture);
    fCapturePreparee = fFiche_CaptureVideo->Capture().Connecte();
}

// A preparation serves for one start: a second start without a new PrepareCaptureVideo does
// nothing. The stop action is sent whether or not a capture was prepared.
void TFicheAvance::ActionCaptureVideo(bool aDemarrer) {
    if (aDemarrer) {
        if (fCapturePreparee) fFiche_CaptureVideo->Action(TA_StartCapture);
        fCapturePreparee = false;
    } else {
        fCapturePreparee = false;
        fFiche_CaptureVideo->Action(TA_StopCapture);
    }
}

bool TFicheAvance::CameraConnectee() {
    return fFiche_CaptureVideo->Capture().Connecte();
}

void TFicheAvance::DeconnecteCamera() {
    fFiche_CaptureVideo->Action(TA_Close);
}

bool TFicheAvance::EnregistrementFichier(const std::string& aNomDocument) {
    return fFiche_CaptureVideo->EnregistrementFichier(aNomDocument);
}

void TFicheAvance::LireFichier(const std::string& aNomDocument) {
    fFiche_CaptureVideo->LireFichier(aNomDocument);
}

// Further calls return at once, so the factory and the menu action are registered a single time.
void EnregistreFicheAvance() {
    static bool fait = false;
    if (fait) return;
    fait = true;
    TManagerPlanDeTravail::EnregistreFabrique(TF_Avance, [] { return new TFicheAvance; });
    TMenuPrincipal::EnregistreAction("CaptureVideo1", [] {
        // The main window and its plan are looked up at each click, not at registration, when they
        // may not exist yet.
        TFicheMainBase* m = TFicheMainBase::Instance();
        TManagerPlanDeTravail* plan = m ? m->ManagerPlanDeTravail() : nullptr;
        auto* f = plan ? dynamic_cast<TFicheAvance*>(plan->FournirFicheAvance()) : nullptr;
        if (!f) return;
        plan->AjouterFenetre(TF_Avance, true);
        f->Chg_Traitement(TT_CaptureVideo);
    });
    // The graphs draw the video marker while the advanced window shows the capture.
    CaptureVideoActiveGraphe() = [] {
        TFicheMainBase* m = TFicheMainBase::Instance();
        TManagerPlanDeTravail* plan = m ? m->ManagerPlanDeTravail() : nullptr;
        IFicheAvancePlan* f = plan ? plan->FicheAvancePlan() : nullptr;
        return f && f->CaptureVideoActive();
    };
}
