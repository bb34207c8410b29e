/*
 * Runs a modal colour chooser around one value, CouleurSelectionnee, which Execute returns on
 * acceptance. Prepare seeds that value and folds the window, so it has to run before the window is
 * shown. Presses on the basic colour panels and on the hue picture arrive through eventFilter,
 * which passes them to ClicCouleurDeBase or ClicImage. Both store the colour, repaint the preview
 * and recentre the two shade bars. The track bar then picks its colour out of those bars, so its
 * result depends on the last recentring.
 */
#include "app/widgets/fichechoixcouleur.h"

#include "app/widgets/degrade.h"
#include "core/base/langue/i18n.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>

#include <cmath>

namespace {

QString Tr(const char* t) { return QString::fromStdString(i18n::_(t)); }

void Colore(QFrame* f, TCouleur c) {
    f->setStyleSheet(QString("background-color: %1;").arg(VersQColor(c).name()));
}

// Equals the width Prepare computes: the button's left edge 72 plus its width 123 plus 30 gives
// 225. Moving or resizing BoutonAvance means changing this too, or folding the panel gives another
// width than opening the window.
constexpr int LargeurReduite = 225;

} // namespace

// The order matters: entry i colours PanelNumCouleur[i] in the constructor, and ClicCouleurDeBase
// reads the same entry back when that panel is pressed. The array is built on the first call and
// lives until the program ends, so the reference stays valid.
const std::array<TCouleur, 36>& TFicheChoixCouleur::CouleursDeBase() {
    static const std::array<TCouleur, 36> c = {
        RGBCouleur(255, 128, 128), RGBCouleur(255, 255, 128), RGBCouleur(128, 255, 128), RGBCouleur(128, 255, 255),
        RGBCouleur(0, 128, 255),   RGBCouleur(255, 128, 192), RGBCouleur(255, 0, 0),     RGBCouleur(255, 255, 0),
        RGBCouleur(128, 255, 0),   RGBCouleur(0, 255, 255),   RGBCouleur(0, 128, 192),   RGBCouleur(255, 0, 255),
        RGBCouleur(128, 64, 64),   RGBCouleur(255, 128, 64),  RGBCouleur(0, 128, 0),     RGBCouleur(0, 64, 128),
        RGBCouleur(128, 128, 255), RGBCouleur(255, 0, 128),   RGBCouleur(128, 0, 0),     RGBCouleur(255, 128, 0),
        RGBCouleur(0, 128, 128),   RGBCouleur(0, 0, 255),     RGBCouleur(0, 0, 160),     RGBCouleur(128, 128, 192),
        RGBCouleur(64, 0, 0),      RGBCouleur(128, 64, 0),    RGBCouleur(0, 64, 0),      RGBCouleur(64, 0, 128),
        RGBCouleur(128, 0, 128),   RGBCouleur(128, 0, 255),   RGBCouleur(0, 0, 0),       RGBCouleur(128, 128, 0),
        RGBCouleur(128, 128, 128), RGBCouleur(192, 192, 192), RGBCouleur(128, 0, 64),    RGBCouleur(255, 255, 255)};
    return c;
}

QImage TFicheChoixCouleur::ImageTeintes() {
    QImage image(175, 169, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Dividing by the width less one lets the last column reach the highest hue, 359: x =
            // 0 gives 0, x = 87 gives 179, x = 174 gives 359. Likewise saturation runs from 255 on
            // the top row to 0 on row 168.
            const int teinte = x * 359 / (image.width() - 1);
            const int saturation = 255 - y * 255 / (image.height() - 1);
            image.setPixelColor(x, y, QColor::fromHsl(teinte, saturation, 128));
        }
    return image;
}

TFicheChoixCouleur::TFicheChoixCouleur() {
    setObjectName("FicheChoixCouleur");
    setWindowTitle(Tr("Choix Couleur"));
    SkinOutils = true;
    setFixedHeight(299);
    resize(453, 299);
    auto* base = new QLabel(Tr("Couleurs de base"), this);
    base->move(8, 16);
    for (int i = 0; i < 36; ++i) {
        auto* p = new QFrame(this);
        p->setObjectName(QString("PanelNumCouleur%1").arg(i + 1));
        // Six panels to a row: i = 7 falls in column 1 of row 1, at x = 40 and y = 64.
        p->setGeometry(8 + 32 * (i % 6), 40 + 24 * (i / 6), 25, 17);
        p->setFrameShape(QFrame::Panel);
        p->setLineWidth(2);
        Colore(p, CouleursDeBase()[static_cast<size_t>(i)]);
        // A QFrame has no clicked signal, so presses are caught by the event filter.
        p->installEventFilter(this);
        PanelNumCouleur[static_cast<size_t>(i)] = p;
    }
    PanelCouleur = new QFrame(this);
    PanelCouleur->setObjectName("PanelCouleur");
    PanelCouleur->setGeometry(8, 200, 57, 25);
    PanelCouleur->setFrameShape(QFrame::Panel);
    PanelCouleur->setFrameShadow(QFrame::Sunken);
    BoutonAvance = new QPushButton(Tr("Avancé..."), this);
    BoutonAvance->setObjectName("BoutonAvance");
    BoutonAvance->setGeometry(72, 200, 123, 25);
    BoutonOK = new QPushButton(Tr("OK"), this);
    BoutonOK->setObjectName("BoutonOK");
    BoutonOK->setGeometry(8, 240, 91, 25);
    BoutonAnnuler = new QPushButton(Tr("Annuler"), this);
    BoutonAnnuler->setObjectName("BoutonAnnuler");
    BoutonAnnuler->setGeometry(104, 240, 91, 25);
    auto* avancees = new QLabel(Tr("Couleurs avancées"), this);
    avancees->move(264, 8);
    bsSkinPanel1 = new QWidget(this);
    bsSkinPanel1->setObjectName("bsSkinPanel1");
    bsSkinPanel1->setGeometry(216, 40, 214, 171);
    // Kept as a member because ClicImage reads the chosen pixel from it, not from the label.
    FImage = ImageTeintes();
    ImageChoixCouleur = new QLabel(bsSkinPanel1);
    ImageChoixCouleur->setObjectName("ImageChoixCouleur");
    ImageChoixCouleur->setGeometry(1, 1, 175, 169);
    ImageChoixCouleur->setPixmap(QPixmap::fromImage(FImage));
    ImageChoixCouleur->installEventFilter(this);
    bsSkinTrackBar1 = new QSlider(Qt::Vertical, bsSkinPanel1);
    bsSkinTrackBar1->setObjectName("bsSkinTrackBar1");
    bsSkinTrackBar1->setGeometry(178, 2, 17, 168);
    bsSkinTrackBar1->setRange(1, 100);
    // Set before the signal is connected below, so this first value does not run TrackBarChange.
    bsSkinTrackBar1->setValue(50);
    DegradeChoixCouleur1 = new TDegrade(bsSkinPanel1);
    DegradeChoixCouleur1->setGeometry(197, 1, 17, 84);
    DegradeChoixCouleur1->SetColor1(RGBCouleur(240, 250, 255));
    DegradeChoixCouleur1->SetColor2(RGBCouleur(0, 0, 255));
    DegradeChoixCouleur2 = new TDegrade(bsSkinPanel1);
    DegradeChoixCouleur2->setGeometry(197, 85, 17, 84);
    DegradeChoixCouleur2->SetColor1(RGBCouleur(0, 0, 255));
    DegradeChoixCouleur2->SetColor2(RGBCouleur(0, 0, 128));
    bsSkinPanel1->hide();
    connect(BoutonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BoutonAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    connect(BoutonAvance, &QPushButton::clicked, this, [this] { ClicAvance(); });
    connect(bsSkinTrackBar1, &QSlider::valueChanged, this, [this](int v) { TrackBarChange(v); });
}

void TFicheChoixCouleur::Prepare(TCouleur depart) {
    CouleurSelectionnee = depart;
    RelacherPanneaux();
    setFixedWidth(BoutonAvance->x() + BoutonAvance->width() + 30);
    BoutonAvance->setText(Tr("Avancé..."));
    bsSkinPanel1->hide();
    MontreCouleur();
}

// Clicks change CouleurSelectionnee at once, so any result other than acceptance has to return
// depart rather than that field.
TCouleur TFicheChoixCouleur::Execute(TCouleur depart) {
    TFicheChoixCouleur f;
    f.Prepare(depart);
    return f.exec() == QDialog::Accepted ? f.CouleurSelectionnee : depart;
}

void TFicheChoixCouleur::RelacherPanneaux() {
    // The search also returns the labels, which are QFrames too, and the preview PanelCouleur; the
    // name prefix keeps their frames untouched.
    for (QFrame* p : findChildren<QFrame*>())
        if (p->objectName().startsWith("PanelNumCouleur")) p->setFrameShadow(QFrame::Raised);
}

void TFicheChoixCouleur::MontreCouleur() { Colore(PanelCouleur, CouleurSelectionnee); }

void TFicheChoixCouleur::CentreBarres(TCouleur c) {
    DegradeChoixCouleur1->SetColor1(CouleurPlusFoncee(c, 250));
    DegradeChoixCouleur1->SetColor2(c);
    DegradeChoixCouleur2->SetColor1(c);
    DegradeChoixCouleur2->SetColor2(CouleurPlusClaire(c, 250));
}

void TFicheChoixCouleur::ClicCouleurDeBase(int index) {
    if (index < 0 || index >= 36) return;
    RelacherPanneaux();
    PanelNumCouleur[static_cast<size_t>(index)]->setFrameShadow(QFrame::Sunken);
    CouleurSelectionnee = CouleursDeBase()[static_cast<size_t>(index)];
    MontreCouleur();
    CentreBarres(CouleurSelectionnee);
}

void TFicheChoixCouleur::ClicAvance() {
    // The caption itself holds the state: "<<" means the advanced panel is open. Prepare therefore
    // resets the caption together with hiding the panel.
    if (BoutonAvance->text() == "<<") {
        bsSkinPanel1->hide();
        setFixedWidth(LargeurReduite);
        BoutonAvance->setText(Tr("Avancé..."));
        return;
    }
    bsSkinPanel1->show();
    // The window's width is fixed, so it must be set anew to uncover the panel: 216 + 214 + 30 =
    // 460.
    setFixedWidth(bsSkinPanel1->x() + bsSkinPanel1->width() + 30);
    BoutonAvance->setText("<<");
    if (DegradeChoixCouleur1->Color1() == RGBCouleur(0, 0, 255) && DegradeChoixCouleur1->Color2() == RGBCouleur(0, 0, 255))
        CentreBarres(CouleurSelectionnee);
}

void TFicheChoixCouleur::ClicImage(const QPoint& p) {
    // The label has the picture's exact size, so a point in the label is also a pixel of FImage; a
    // point outside has no pixel to read.
    if (!FImage.rect().contains(p)) return;
    RelacherPanneaux();
    CouleurSelectionnee = DepuisQColor(QColor(FImage.pixel(p)));
    MontreCouleur();
    CentreBarres(CouleurSelectionnee);
    // Without the blocker, moving the bar back to its middle would run TrackBarChange and replace
    // the exact pixel colour with one read from a shade bar.
    const QSignalBlocker b(bsSkinTrackBar1);
    bsSkinTrackBar1->setValue(50);
}

// Turns the bar's value into a height in one of the two 84-pixel shade bars, read at x = 8, the
// middle of their 17 pixels. Above 50 the upper bar is used: 51 gives y = 83 and 100 gives y = 1.
// From 50 down it is the lower one: 50 gives y = 0 and 1 gives y = 82. The shade bars are not
// recentred here, so sliding back finds the same shades again.
void TFicheChoixCouleur::TrackBarChange(int v) {
    if (v > 50)
        CouleurSelectionnee = DegradeChoixCouleur1->CouleurEn(8, 84 - static_cast<int>(std::nearbyint(1.673 * v - 84.323)));
    else
        CouleurSelectionnee = DegradeChoixCouleur2->CouleurEn(8, static_cast<int>(std::nearbyint(84 - 1.673 * v - 0.673)));
    MontreCouleur();
}

bool TFicheChoixCouleur::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::MouseButtonPress) {
        if (o == ImageChoixCouleur) {
            ClicImage(static_cast<QMouseEvent*>(e)->position().toPoint());
            // Handled presses stop here; other events go on to the base class.
            return true;
        }
        for (int i = 0; i < 36; ++i)
            if (o == PanelNumCouleur[static_cast<size_t>(i)]) {
                ClicCouleurDeBase(i);
                return true;
            }
    }
    return TFicheBaseSkin::eventFilter(o, e);
}
