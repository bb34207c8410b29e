/*
 * Brings the program up on screen: a splash window that also serves as an about box, a profile
 * chooser, and the last step, which shows the main window and opens the requested document. The
 * splash is a single instance, made on demand and destroyed by FinDemarrage, so a pointer to it
 * must not be kept beyond that call. While it exists, an application-wide event filter keeps modal
 * windows in front of it. FinDemarrage depends on its order, since the acquisition panel must be
 * set up before a document is read.
 */
#include "app/main/demarrage.h"

#include "app/capteurs/fichechoixcptq7.h"
#include "app/main/fichebaseskin.h"
#include "app/main/scriptpanneau.h"
#include "app/main/managerplandetravail.h"
#include "app/main/premierplan.h"

#include "app/main/fichemainbase.h"
#include "app/widgets/plasmaform.h"
#include "app/processing/modelisationdonnees.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/messages.h"
#include "core/base/texte/general.h"
#include "core/program/configurations.h"
#include "core/program/lignecommande.h"
#include "core/program/nomsprocessus.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QVariant>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <xcb/xcb.h>

namespace {

// Sole owner of the splash window: resetting it destroys the window along with its labels, picture
// and event filter.
std::unique_ptr<TFicheSplachScreenPirox>& Splash() {
    static std::unique_ptr<TFicheSplachScreenPirox> s;
    return s;
}

// A modal window shown while the splash screen shows is kept in front of it, then no more once hidden.
class TDevantSplash : public QObject {
public:
    // Being a child of the splash, the filter cannot outlive the window it points to.
    explicit TDevantSplash(QWidget* splash) : QObject(splash), FSplash(splash) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if ((e->type() != QEvent::Show && e->type() != QEvent::Hide) || !o->isWidgetType() || o == FSplash)
            return QObject::eventFilter(o, e);
        auto* w = static_cast<QWidget*>(o);
        if (e->type() == QEvent::Hide) {
            // Only a window marked by this filter is lowered again; one that already had the
            // stay-on-top flag was never marked and keeps it. Setting an invalid QVariant removes
            // the mark, so the next showing starts afresh.
            if (w->property(kPropriete).toBool()) {
                w->setProperty(kPropriete, QVariant());
                PremierPlan(*w, false);
            }
        } else if (w->isWindow() && w->isModal() && FSplash->isVisible() &&
                   !(w->windowFlags() & Qt::WindowStaysOnTopHint)) {
            // Before the window is mapped: the window manager puts it in front of the splash screen.
            w->setProperty(kPropriete, true);
            PremierPlan(*w, true);
        }
        return QObject::eventFilter(o, e);
    }

private:
    static constexpr const char* kPropriete = "devantSplash";
    QWidget* FSplash;
};

// Windows colours carry red in the low byte: 0xFF8000 gives red 0, green 128, blue 255.
QColor CouleurWindows(int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Relative luminance from 0 (black) to 1 (white): each sRGB channel is made linear before the
// weighted sum, as the contrast ratio requires.
double LuminanceRelative(QRgb c) {
    auto canal = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * canal(qRed(c)) + 0.7152 * canal(qGreen(c)) + 0.0722 * canal(qBlue(c));
}

// The lowest contrast of the colour against the picture's pixels in that rectangle.
double ContrasteMinimal(const QColor& couleur, const QImage& image, const QRect& zone) {
    const double l = LuminanceRelative(couleur.rgb());
    // 21 is the highest possible ratio, white on black: (1 + 0.05) / (0 + 0.05). It is also the
    // result when the rectangle lies outside the picture, so no colour is rejected there.
    double minimum = 21;
    const QRect r = zone & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const double f = LuminanceRelative(image.pixel(x, y));
            minimum = std::min(minimum, (std::max(l, f) + 0.05) / (std::min(l, f) + 0.05));
        }
    return minimum;
}

// The colour asked for where it reads on the picture behind the label (4.5:1), else white or black,
// whichever reads better there.
void RendLisible(QLabel& etiquette, const QColor& voulue, const QImage& fond) {
    // The label's geometry serves directly as picture coordinates, so the label must be placed and
    // sized before this call.
    const QRect zone = etiquette.geometry();
    QColor c = voulue;
    if (!fond.isNull() && ContrasteMinimal(c, fond, zone) < 4.5)
        c = ContrasteMinimal(Qt::white, fond, zone) >= ContrasteMinimal(Qt::black, fond, zone) ? QColor(Qt::white)
                                                                                                  : QColor(Qt::black);
    etiquette.setStyleSheet(QString("color: %1").arg(c.name()));
}

std::string VersionQuatreParties() {
    std::string v = PIROX_VERSION_TEXTE;
    int points = 0;
    for (char c : v) points += c == '.';
    while (points++ < 3) v += ".0";
    return v;
}

} // namespace

TFicheSplachScreenPirox::TFicheSplachScreenPirox()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      FPlasma(new TPlasmaForm(this)), FVersion(new QLabel(this)), FInfo(new QLabel(this)), FCouleur(Qt::white) {
    setObjectName("FicheSplachScreen");
    resize(480, 300);
    FPlasma->setGeometry(rect());
    FPlasma->setObjectName("PlasmaSplash");
    FPlasma->Moveable = false;
    FVersion->setObjectName("LabelVersion");
    FInfo->setObjectName("LabelInfo");
    // Leaves 20 pixels on each side of the 480-pixel window when the label stands at its default x
    // of 20.
    FInfo->setMinimumWidth(440);
    ChargeImage();
    // Installed on the application because the windows to watch are not children of the splash.
    // The application object must therefore exist before this constructor runs.
    QCoreApplication::instance()->installEventFilter(new TDevantSplash(this));
}

QPixmap TFicheSplachScreenPirox::ImageParDefaut() const {
    QPixmap image(480, 300);
    QPainter p(&image);
    QLinearGradient fond(0, 0, 0, image.height());
    fond.setColorAt(0, QColor(0x1F, 0x4E, 0x9A));
    fond.setColorAt(1, QColor(0x0B, 0x1F, 0x44));
    p.fillRect(image.rect(), fond);
    QFont f = font();
    f.setPointSize(36);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    // Taking 60 pixels off the bottom centres the name at y = 120 instead of 150, away from the
    // labels placed near the lower edge.
    p.drawText(image.rect().adjusted(0, 0, 0, -60), Qt::AlignCenter, QString::fromStdString(NomApplication()));
    return image;
}

void TFicheSplachScreenPirox::ChargeImage() {
    TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau();
    std::string initiales;
    // Without a configuration, or when the read throws, the initials stay empty and loading
    // continues, so a failure here does not stop the start.
    if (r) try {
            initiales = r->GetValueString(Fct_InitialSN);
        } catch (const std::exception&) {
        }
    const QString suffixe = QString::fromStdString(initiales);
    FPlasma->LoadBitmapFromResource("SPLACH_" + suffixe);
    if (FPlasma->pixmap().isNull()) FPlasma->SetPicture(ImageParDefaut());
    try {
        FPlasma->LoadMaskFromResource("MASK_" + suffixe);
    } catch (const std::exception&) {
        // Without the program's mask: the picture with its corners cut.
        const int w = FPlasma->width(), h = FPlasma->height(), c = 8;
        // Three bands leave out an 8-pixel square at each corner. For 480 by 300, the top band
        // covers x 8 to 471 and y 0 to 7, the middle one the full width from y 8 to 291, the
        // bottom one y 292 to 299. The -1 terms are there because a QRect built from two points
        // includes both.
        TPlasmaRegion masque;
        masque.SetRegionByData(TPlasmaRegion::Description(
            {QRect(QPoint(c, 0), QPoint(w - c - 1, c - 1)), QRect(QPoint(0, c), QPoint(w - 1, h - c - 1)),
             QRect(QPoint(c, h - c), QPoint(w - c - 1, h - 1))}));
        FPlasma->SetMask(masque);
    }
    FPlasma->lower();
    // FCouleur keeps the colour asked for, even when showEvent has to draw the text in white or
    // black; each showing starts again from it.
    FCouleur = CouleurWindows(r ? CouleurVersion() : 0xFFFFFF);
    FVersion->setStyleSheet(QString("color: %1").arg(FCouleur.name()));
    FInfo->setStyleSheet(QString("color: %1").arg(FCouleur.name()));
}

void TFicheSplachScreenPirox::showEvent(QShowEvent* e) {
    // In the program's language: a right-to-left one puts its word before the number, read from the right.
    FVersion->setText(QString::fromStdString(MsgVers() + VersionQuatreParties()));
    TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau();
    if (r) {
        // A configured coordinate of zero or less counts as unset and gives way to the default: 20
        // from the left, and 40 or 70 above the bottom edge.
        FVersion->move(LeftVersion() > 0 ? LeftVersion() : 20, TopVersion() > 0 ? TopVersion() : height() - 40);
        FInfo->move(LeftInfoSplach() > 0 ? LeftInfoSplach() : 20, TopInfoSplach() > 0 ? TopInfoSplach() : height() - 70);
        // A comment already put in the label takes precedence over this default text.
        if (r->FDEFINE_MOTEUR && FInfo->text().isEmpty())
            FInfo->setText(QString::fromStdString(i18n::_("Module de commande de moteur pas à pas")));
    } else {
        FVersion->move(20, height() - 40);
        FInfo->move(20, height() - 70);
    }
    // Sizes must be final before RendLisible, which measures the contrast over each label's
    // rectangle.
    FVersion->adjustSize();
    FInfo->adjustSize();
    const QImage fond = FPlasma->pixmap().toImage();
    RendLisible(*FVersion, FCouleur, fond);
    RendLisible(*FInfo, FCouleur, fond);
    QWidget::showEvent(e);
}

void TFicheSplachScreenPirox::MAJCommentaire(const std::string& texte) {
    FInfo->setText(QString::fromStdString(texte));
    FInfo->adjustSize();
    // Draws the new text at once, without waiting for control to return to the event loop.
    FInfo->repaint();
}

void TFicheSplachScreenPirox::AjouteAuCommentaire(const std::string& texte) {
    MAJCommentaire(FInfo->text().toStdString() + texte);
}

// Shows the window as a modal about box and returns once it is hidden, by a key or a click through
// FermeSiPermis. The modality is set before show because Qt does not apply a change of it to a
// visible window.
void TFicheSplachScreenPirox::APropos() {
    FermetureOk = true;
    setWindowModality(Qt::ApplicationModal);
    PlaceFenetre(*this, true);
    show();
    // Events handled in the loop may destroy the window; the guarded pointer then ends the loop
    // and keeps the last line from touching a dead object.
    QPointer<TFicheSplachScreenPirox> moi(this);
    QEventLoop boucle;
    while (moi && moi->isVisible()) boucle.processEvents(QEventLoop::WaitForMoreEvents);
    if (moi) setWindowModality(Qt::NonModal);
}

// While FermetureOk is false, keys and clicks leave the window in place; APropos sets it to true.
void TFicheSplachScreenPirox::FermeSiPermis() {
    if (FermetureOk) hide();
}

void TFicheSplachScreenPirox::keyPressEvent(QKeyEvent* e) {
    if (e->key() != Qt::Key_Shift) FermeSiPermis();
}

void TFicheSplachScreenPirox::mousePressEvent(QMouseEvent*) { FermeSiPermis(); }

// With liberer the window is destroyed and null returned; otherwise it is created on first demand,
// so the result is not null.
TFicheSplachScreenPirox* FicheSplachScreen(bool liberer) {
    if (liberer) {
        Splash().reset();
        return nullptr;
    }
    if (!Splash()) Splash() = std::make_unique<TFicheSplachScreenPirox>();
    return Splash().get();
}

// Never creates the window: null before the first demand, after its release, or when debug mode
// skipped it.
TFicheSplachScreenPirox* FicheSplachScreenExistante() { return Splash().get(); }

void AfficheSplashScreen() {
    if (ModeDebug()) return;
    TFicheSplachScreenPirox* s = FicheSplachScreen();
    s->show();
    // Painting and event handling are forced here so that the splash appears even if the work that
    // follows keeps the event loop waiting.
    s->repaint();
    QCoreApplication::processEvents();
}

TFicheChoixProfil::TFicheChoixProfil(TFicheMainBase* principale)
    : QDialog(principale), FPrincipale(principale), FListe(new QComboBox(this)) {
    setObjectName("FicheChoixProfil");
    setWindowTitle(QString::fromStdString(i18n::_("Choix du Profil")));
    auto* boite = new QVBoxLayout(this);
    boite->addWidget(FListe);
    auto* valider = new QPushButton(QString::fromStdString(i18n::_("Valider")), this);
    boite->addWidget(valider);
    connect(valider, &QPushButton::clicked, this, [this] { Valide(); });
    if (TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau()) {
        // The position of a line in this list is the number Valide passes to SelectionneUnCompte,
        // so the entries must not be sorted.
        const QString liste = QString::fromStdString(r->ListeCompteText());
        for (const QString& l : liste.split(QRegularExpression("\r\n|\r|\n"), Qt::SkipEmptyParts)) FListe->addItem(l);
        FListe->setCurrentText(QString::fromStdString(r->CompteActu()));
        // Remembered so that Valide reloads the skin only if the chosen profile changes it.
        Ancien_CheminEtNomSkin = r->FNomSkin;
    }
}

bool TFicheChoixProfil::AProposer() const {
    TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau();
    return NombreProfils() > 1 && r && !r->ChargementOPT_Prof;
}

void TFicheChoixProfil::Valide() {
    if (TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau()) {
        // With an empty list the index is -1: nothing is selected or saved, yet the dialog still
        // closes as accepted.
        if (FListe->currentIndex() >= 0) {
            r->SelectionneUnCompte(FListe->currentIndex());
            r->SaveListeCompte();
            // The configuration is updated before the main window takes its options from it and
            // before the skin names are compared.
            r->MAJ();
            if (FPrincipale) {
                FPrincipale->RepercuteOptionSurPirox(false, false);
                // The chosen profile may wear another skin.
                if (r->FNomSkin != Ancien_CheminEtNomSkin) {
                    FPrincipale->ChargerSkin();
                    Ancien_CheminEtNomSkin = r->FNomSkin;
                }
            }
        }
    }
    accept();
}

namespace {

// A window manager runs on the display (it names its check window on the root window); true where
// the display is not X11.
bool GestionnaireFenetres() {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return true;
    const char* nom = "_NET_SUPPORTING_WM_CHECK";
    // The atom is looked up without being created. If no client has ever named it, the reply is
    // XCB_ATOM_NONE and no window manager has announced itself; a failed request is treated alike.
    xcb_intern_atom_reply_t* a =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, static_cast<uint16_t>(std::strlen(nom)), nom), nullptr);
    const xcb_atom_t atome = a ? a->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(a);
    if (atome == XCB_ATOM_NONE) return false;
    const xcb_screen_t* ecran = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!ecran) return true;
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, ecran->root, atome, XCB_ATOM_WINDOW, 0, 1), nullptr);
    // One value is enough, as only the property's presence matters. Replies belong to the caller,
    // and free accepts the null one of a failed request.
    const bool present = r && xcb_get_property_value_length(r) > 0;
    std::free(r);
    return present;
}

} // namespace

void FinDemarrage(TFicheMainBase& principale, const std::string& document) {
    // The edition's name, which message boxes take as their title.
    QApplication::setApplicationName(QString::fromStdString(NomApplication()));
    // The models that modelling offers, by the edition.
    InitModelesAutorises();
    principale.showMaximized();
    // With no window manager to maximise it, the main window takes the available area itself.
    if (!GestionnaireFenetres()) principale.setGeometry(TEnvironnementFenetres::ZoneEcran());
    // The card is loaded and the panel set up at the first show, before any document is read:
    // otherwise that set-up would replace the document's acquisition settings.
    if (TControleAcquisition* c = principale.ControleAcquisition())
        c->PremierAffichage();
    else
        QTimer::singleShot(0, &principale, [&principale] { TScriptPanneau::LanceSiDemande(principale, nullptr); });
    if (TManagerPlanDeTravail* plan = principale.ManagerPlanDeTravail()) plan->MosaiqueAuto();
    principale.repaint();
    principale.fSauvegardeOk = true;
    // The splash screen goes: the about box, from the menu, makes its own.
    FicheSplachScreen(true);
    // Once the work the show queued has run (the test script hook installs its answers there), so
    // that the warning of a missing help never interrupts the start.
    QTimer::singleShot(0, &principale, [&principale] { principale.LiaisonAide(); });
    EnregistreChoixModesCapteurs();
    principale.SetDetectionAutoriser(DetectionCapteurAutorisee());
    // Comes last, once the panel, the work plan and sensor detection are set up. The lambda refers
    // to the caller's string, which is only guaranteed to exist until this function returns.
    if (!document.empty()) principale.Execute([&] { principale.Open(document); });
}
