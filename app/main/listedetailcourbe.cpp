/*
 * Draws a paged list of curves, representations and constants on an image surface and turns mouse
 * and keyboard events into highlighting, hints, page changes, drags and deletions. Init must run
 * before Resize: it measures the fonts, from which Resize lays out the three areas before calling
 * Rafraichir. Drawing refreshes the element counts, page numbers, abscissa widths and
 * representation identifiers that hit testing reads later, so a click is judged against the last
 * picture drawn. Mouse handlers go through TrouveElement or TrouveFlechePage, which turn a
 * position into a kind and an index. CalculFocus remembers the curve or constant under the mouse,
 * and the Delete key acts on that one or on the block extended with Shift.
 */
#include "app/main/listedetailcourbe.h"

#include "app/graph/imageflicker.h"
#include "app/graph/monhint.h"
#include "app/graph/servicesgraphe.h"
#include "app/widgets/couleurs.h"
#include "app/main/questionneur.h"
#include "app/main/routinesdessin.h"
#include "app/widgets/texteqt.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/messages.h"
#include "core/base/texte/fctguid.h"
#include "core/base/texte/flottant.h"
#include "core/program/routines/routinesvaleurs.h"
#include "shared/affichages.h"
#include "shared/constantes.h"
#include "shared/courbes.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Pixel heights shared by all the lists. They stay at zero until MesureHauteursTexte runs from
// Init, and Resize derives the row heights from them.
int TListeDetailCourbe::HauteurTexteTitre = 0;
int TListeDetailCourbe::HauteurTexteNom = 0;
int TListeDetailCourbe::HauteurTextePetit = 0;

namespace {

const QColor FondListe(243, 243, 243);

// Format with one "%s" or two "%d" of a translated text.
std::string Remplace(std::string modele, const std::string& a) {
    // Only the first "%s" is replaced; a text without one comes back unchanged.
    const size_t k = modele.find("%s");
    if (k != std::string::npos) modele.replace(k, 2, a);
    return modele;
}

// The pointer is empty when there is no edition, so callers test it before use.
ComPtr<IConstantes> Constantes() {
    ComPtr<IConstantes> c;
    if (IEdition* e = EditionGraphe()) OleCheck(e->Constantes(c.Put()));
    return c;
}

ComPtr<ICourbe2D> CourbeIndex(int i) {
    ComPtr<ICourbe2D> c;
    if (ComPtr<ICourbes2D> m = ManagerCourbes()) OleCheck(m->Get_Courbe(i, c.Put()));
    return c;
}

// Finds a curve from its identifier in text form; the pointer is empty without a curve manager.
ComPtr<ICourbe2D> CourbeIDF(const std::string& texte) {
    ComPtr<ICourbe2D> c;
    if (ComPtr<ICourbes2D> m = ManagerCourbes())
        OleCheck(m->RechercherCourbeParIDF(TFctGuid::StringToGuidSecurise(texte), c.Put()));
    return c;
}

// Returns the X or the Y variable of a curve. A null curve gives an empty pointer, which Texte
// accepts in turn, so calls can be chained without a test at each stage.
ComPtr<ICourbe1D> Var(ICourbe2D* c, bool x) {
    ComPtr<ICourbe1D> v;
    if (c) OleCheck(x ? c->Get_X(v.Put()) : c->Get_Y(v.Put()));
    return v;
}

// The getter to call is passed as a member pointer, so one function serves the plain name, the
// indexed name and the enriched one. A null variable gives an empty text.
std::string Texte(ICourbe1D* v, HRESULT (ICourbe1D::*lire)(std::string*)) {
    std::string s;
    if (v) OleCheck((v->*lire)(&s));
    return s;
}

bool AvecX(ICourbe2D* c) {
    WordBool b = WB_FALSE;
    if (c) OleCheck(c->Get_AvecX(&b));
    return b != WB_FALSE;
}

// Splits on the separator and keeps empty fields, so that positions stay meaningful: "a¤¤b" gives
// "a", "" and "b". A line without a separator gives one field.
std::vector<std::string> Champs(const std::string& ligne) {
    std::vector<std::string> r;
    size_t d = 0;
    for (;;) {
        const size_t f = ligne.find("¤", d);
        r.push_back(ligne.substr(d, f == std::string::npos ? std::string::npos : f - d));
        if (f == std::string::npos) break;
        // The separator can take several bytes in the source encoding (two in UTF-8), so its
        // length is asked for rather than taken as 1.
        d = f + std::string("¤").size();
    }
    return r;
}

// Fields are numbered from 1; a number outside the line gives an empty text instead of an error.
std::string Champ(const std::vector<std::string>& c, size_t n) { return n >= 1 && n <= c.size() ? c[n - 1] : std::string(); }

} // namespace

// The three fonts are built here for both measuring and drawing. Changing one changes the heights
// of MesureHauteursTexte, hence the layout.
QFont TListeDetailCourbe::PoliceTitre() {
    QFont f = PoliceGraphe("Verdana", 10, true);
    f.setUnderline(true);
    return f;
}
QFont TListeDetailCourbe::PoliceNom() { return PoliceGraphe("Verdana", 8, true); }
QFont TListeDetailCourbe::PolicePetite() { return PoliceGraphe("Verdana", 7, false); }

TListeDetailCourbe::TListeDetailCourbe() : HintNomCourbe(new TMonHint(nullptr)) {}

// The hint is created by the constructor and belongs to the list, which deletes it here.
TListeDetailCourbe::~TListeDetailCourbe() { delete HintNomCourbe; }

int TListeDetailCourbe::Largeur() const { return FFlicker ? FFlicker->width() : 0; }

// Both widgets are watched through eventFilter: the surface for the mouse, the edit for the
// keyboard.
void TListeDetailCourbe::Init() {
    if (FEditFocus) FEditFocus->installEventFilter(this);
    if (FFlicker) {
        FFlicker->installEventFilter(this);
        // Without tracking, Qt sends moves only while a button is held, and hovering would
        // highlight nothing.
        FFlicker->setMouseTracking(true);
        FFlicker->OnMouseEnter = [this] { Flicker_MouseEnter(); };
        FFlicker->OnMouseLeave = [this] { Flicker_MouseLeave(); };
        // Hidden, the list waited for its show to get images of its size: drawn then.
        FFlicker->OnAllocationDifferee = [this] { Resize(); };
        // Layer 0 carries the list and is displayed. Layer 1 holds the tinted copy and stays
        // hidden: Flicker_MouseMove takes from it the rectangle under the mouse.
        FFlicker->SetNombreCalque(2);
        FFlicker->SetCalqueAffiche(0, true);
        FFlicker->SetCalqueAffiche(1, false);
    }
    CalculFond();
    MesureHauteursTexte();
}

void TListeDetailCourbe::CalculFond() {
    if (FFlicker) FFlicker->BitmapFond().fill(FondListe);
}

// The height is that of the box around a capital X, not the font's full line height, so the rows
// are tight and the added margins of 5 or 6 pixels separate them. Row heights are not updated
// here: Resize has to follow.
void TListeDetailCourbe::MesureHauteursTexte() {
    HauteurTexteTitre = QFontMetrics(PoliceTitre()).boundingRect(QStringLiteral("X")).height();
    HauteurTexteNom = QFontMetrics(PoliceNom()).boundingRect(QStringLiteral("X")).height();
    HauteurTextePetit = QFontMetrics(PolicePetite()).boundingRect(QStringLiteral("X")).height();
    for (TInfoGestion& g : FTabInfoGestion) g.HauteurTitre = HauteurTexteTitre + 5;
}

void TListeDetailCourbe::Resize() {
    if (!FFlicker) return;
    FFlicker->Dimensionne();
    CalculFond();
    const int H = FFlicker->height(), W = FFlicker->width();
    // The two lower areas each take a fifth of the height, kept between 50 and 150 pixels. For H =
    // 600, z = 120: constants start at 480, representations at 360, and curves get the remaining
    // 360. For H = 200, a fifth would be 40 and z becomes 50.
    const int z = std::clamp(static_cast<int>(Nint(0.2 * H)), 50, 150);
    TInfoGestion& c = FTabInfoGestion[TG_Constante];
    c.PositionY = H - z;
    c.Hauteur = z;
    c.HauteurLigne = HauteurTextePetit + 5;
    TInfoGestion& r = FTabInfoGestion[TG_Representation];
    r.PositionY = H - 2 * z;
    r.Hauteur = z;
    r.HauteurLigne = HauteurTextePetit + 5;
    TInfoGestion& k = FTabInfoGestion[TG_Courbe];
    k.PositionY = 3;
    k.Hauteur = H - 2 * z;
    // A curve takes two lines of text, its name and below it its abscissa; the other two areas
    // have one line per row.
    k.HauteurLigne = HauteurTexteNom + HauteurTextePetit + 6;
    // Half the width of the page text with two-digit numbers. The arrows are placed from this
    // fixed width, so they do not move when the page number changes.
    const int w = QFontMetrics(PolicePetite()).horizontalAdvance(Q(i18n::_("Pages %d sur %d"))
                                                                        .replace("%d", "99")) / 2;
    fPositionXCentrePagePage = W - w - 50;
    for (TInfoGestion& g : FTabInfoGestion) {
        fDeltaYCentrePagePage = g.HauteurTitre / 2 + 1;
        // Whole rows that fit under the title: a height of 120, a title of 16 and rows of 13 give
        // 104 / 13 = 8. The floor of 1 on the next line also covers an area too small for its
        // title, and keeps later divisions and modulos away from zero.
        g.NbLigneParPage = g.HauteurLigne > 0 ? (g.Hauteur - g.HauteurTitre) / g.HauteurLigne : 1;
        if (g.NbLigneParPage < 2) g.NbLigneParPage = 1;
        const int P = fPositionXCentrePagePage, yc = g.PositionY + fDeltaYCentrePagePage;
        // QRect built from two points includes both, hence the -1: each arrow box is 12 by 12
        // pixels. Both boxes take their x from P and w alone, so they are in the same columns in
        // the three areas, which TrouveFlechePage relies on.
        g.RectSuivant = QRect(QPoint(P + w + 4, yc - 6), QPoint(P + w + 16 - 1, yc + 6 - 1));
        g.RectPrecedent = QRect(QPoint(P - w - 16, yc - 6), QPoint(P - w - 4 - 1, yc + 6 - 1));
    }
    Rafraichir();
}

// Computes the page count, brings the current page back into range and gives the first and last
// index to draw. NbElement must be up to date before the call.
void TListeDetailCourbe::CalculPage(TInfoGestion& g, int& premier, int& dernier) {
    const int parPage = std::max(1, g.NbLigneParPage);
    const int n = std::max(0, g.NbElement);
    // Division rounded up: 17 elements at 8 per page give 24 / 8 = 3 pages, the last one showing
    // only index 16.
    g.NbPage = (n + parPage - 1) / parPage;
    // After deletions the current page may no longer exist; the clamp falls back to the last one
    // left.
    g.PageCourante = g.NbPage == 0 ? 0 : std::clamp(g.PageCourante, 0, g.NbPage - 1);
    if (n == 0) {
        premier = 0;
        // With first 0 and last -1, the drawing loops of the callers do not run at all.
        dernier = -1;
        return;
    }
    premier = std::clamp(g.PageCourante * parPage, 0, n - 1);
    dernier = std::clamp(premier + parPage - 1, 0, n - 1);
}

// Expects the page numbers computed by CalculPage. A single page shows neither text nor arrows.
void TListeDetailCourbe::TracePages(QPainter& p, TInfoGestion& g) {
    if (g.NbPage <= 1) return;
    QString t = Q(i18n::_("Pages %d sur %d"));
    // The pages are counted from 0 and shown from 1. Once this first "%d" is gone, the same search
    // on the next line finds the second one.
    t.replace(t.indexOf("%d"), 2, QString::number(g.PageCourante + 1));
    t.replace(t.indexOf("%d"), 2, QString::number(g.NbPage));
    const QFontMetrics m(p.font());
    const int x = fPositionXCentrePagePage - m.horizontalAdvance(t) / 2;
    const int y = g.PositionY + fDeltaYCentrePagePage - m.height() / 2;
    p.drawText(QRect(x, y, m.horizontalAdvance(t) + 2, m.height()), Qt::AlignLeft | Qt::AlignTop, t);
    // An arrow is drawn only when there is a page on its side; TrouveFlechePage applies the same
    // conditions to clicks.
    if (g.PageCourante < g.NbPage - 1) DessineFlechePage(p, g.RectSuivant, false);
    if (g.PageCourante > 0) DessineFlechePage(p, g.RectPrecedent, true);
    // DessineFlechePage leaves its grey brush on the painter; it is removed so that later shapes
    // are not filled with it.
    p.setBrush(Qt::NoBrush);
}

void TListeDetailCourbe::DessineFlechePage(QPainter& p, const QRect& r, bool precedent) {
    // right() and bottom() of a QRect are the last pixels inside it, hence the +1 to get the outer
    // edges.
    const int L = r.left(), T = r.top(), R = r.right() + 1, B = r.bottom() + 1;
    const int pointe = precedent ? L : R, queue = precedent ? R : L;
    // The head takes 0.4 of the width and the shaft is inset by 0.3 of the height at top and
    // bottom. For a 12 by 12 box at the origin pointing right: a = 5, base = 7, d = 4, so the tip
    // is at (12, 6) and the shaft runs from y = 4 to y = 8.
    const int a = static_cast<int>(Nint(0.4 * std::abs(R - L)));
    const int base = precedent ? pointe + a : pointe - a;
    const int d = static_cast<int>(Nint(0.3 * std::abs(B - T)));
    const int m = (T + B) / 2;
    const QPolygon contour({{base, T}, {pointe, m}, {base, B}, {base, B - d}, {queue, B - d}, {queue, T + d},
                            {base, T + d}, {base, T}});
    p.setPen(QPen(QColor(0, 0, 128), 1));
    p.setBrush(QColor(192, 192, 192));
    p.drawPolygon(contour);
}

// One text line per representation, empty lines skipped. The position in this vector is the index
// used for drawing, hit testing and hints.
std::vector<std::string> TListeDetailCourbe::LignesRepresentations() {
    std::vector<std::string> lignes;
    ComPtr<IAffichages> a = ManagerAffichages();
    if (!a) return lignes;
    std::string t;
    OleCheck(a->Get_ListeAffichageText(TGUID{}, &t));
    size_t d = 0;
    while (d < t.size()) {
        size_t f = t.find("\r\n", d);
        if (f == std::string::npos) f = t.size();
        if (f > d) lignes.push_back(t.substr(d, f - d));
        // After a last line without a line break, f is the text size, so d passes the end and the
        // loop stops.
        d = f + 2;
    }
    return lignes;
}

std::string TListeDetailCourbe::TexteRepresentation(int i) {
    // The list is read again at each call, so i refers to its present state; an index that no
    // longer exists gives an empty text.
    const std::vector<std::string> lignes = LignesRepresentations();
    if (i < 0 || i >= static_cast<int>(lignes.size())) return {};
    const std::vector<std::string> c = Champs(lignes[static_cast<size_t>(i)]);
    const ComPtr<ICourbe2D> cY = CourbeIDF(Champ(c, 2)), cX = CourbeIDF(Champ(c, 3));
    // Field 4 at "1" puts the X variable of the first curve on the left instead of its Y; field 5
    // at "1" puts the Y of the second curve in the brackets instead of its X. With both at "0", a
    // first curve whose Y is U and a second whose X is t give "U = fct(t)".
    const bool f4 = Champ(c, 4) == "1", f5 = Champ(c, 5) == "1";
    const ComPtr<ICourbe1D> yY = Var(cY.Get(), false), xY = Var(cY.Get(), true);
    std::string o;
    WordBool double_ = WB_FALSE;
    if (f4 && f5) {
        if (ComPtr<ICourbes2D> m = ManagerCourbes()) OleCheck(m->NomEnDouble(Texte(yY.Get(), &ICourbe1D::Get_Nom), &double_));
    }
    // When the name of Y is held by several curves, the X name alone would not tell which one is
    // meant, so the index of Y is added in braces: "t{2}" for index 2.
    if (f4 && f5 && double_) {
        int32_t index = 0;
        if (yY) OleCheck(yY->Get_NumeroIndex(&index));
        o = Texte(xY.Get(), &ICourbe1D::Get_Nom) + "{" + std::to_string(index) + "}";
    } else if (f4) {
        o = Texte(xY.Get(), &ICourbe1D::Get_Nom);
    } else {
        o = Texte(yY.Get(), &ICourbe1D::Get_NomAvecIndex);
    }
    const std::string a = f5 ? Texte(Var(cX.Get(), false).Get(), &ICourbe1D::Get_NomAvecIndex)
                             : Texte(Var(cX.Get(), true).Get(), &ICourbe1D::Get_Nom);
    return o + " = " + Remplace(i18n::_("fct(%s)"), a);
}

std::string TListeDetailCourbe::TexteConstante(int i) {
    const ComPtr<IConstantes> c = Constantes();
    if (!c) return {};
    std::string nom, unite;
    double valeur = 0;
    OleCheck(c->Get_Nom(i, &nom));
    OleCheck(c->ListeValeur(i, &valeur));
    OleCheck(c->Get_Unite(i, &unite));
    std::string v;
    // Only the formatting with the unit is covered by this block; an error from the three reads
    // above still goes up to the caller.
    try {
        if (IEdition* e = EditionGraphe()) v = ValeurAvecUniteEnTexte(*e, unite, ReglagesGraphe().TypeNotation == 1, valeur);
    } catch (const std::exception&) {
        // A unit missing from the catalogue: the value alone, rather than no list at all.
        v = FloatToStr(valeur);
    }
    return nom + " = " + v;
}

bool TListeDetailCourbe::TexteTropLarge(const std::string& texte) {
    // Measured with the default font of the surface, which the list never sets.
    const QFontMetrics m(FFlicker ? FFlicker->font() : QFont());
    // The margin is five "w" plus 50 pixels, so a text is called too wide before it really reaches
    // the edge. With no surface the width is 0 and any text is too wide.
    return m.horizontalAdvance(Q(texte + "wwwww")) + 50 > Largeur();
}

// Removes one character at a time from the end until the text with its dots fits. If nothing fits,
// only the dots remain.
std::string TListeDetailCourbe::TronqueTexte(const std::string& texte) {
    if (!TexteTropLarge(texte)) return texte;
    QString t = Q(texte);
    while (!t.isEmpty() && TexteTropLarge((t + "...").toStdString())) t.chop(1);
    return (t + "...").toStdString();
}

namespace {
// A curve carrying a spectrum or a spectral kinetics.
bool EstSpectre(ICourbe2D* c) {
    if (!c) return false;
    ComPtr<ICourbe3D> c3d;
    OleCheck(c->Get_C3D(c3d.Put()));
    // A curve without a 3D part cannot be a spectrum.
    if (!c3d) return false;
    TGUID classe{};
    OleCheck(c3d->Get_ClassDeCourbe(&classe));
    // The comparison is on exact text: the constants must keep the braces and capitals that
    // GUIDToString produces.
    const std::string t = GUIDToString(classe);
    return t == "{721C7D97-7A54-4D7D-A7C6-760507D25BA5}" || t == "{66AB1DAC-F7D2-4453-84D9-86C7DB397170}";
}
} // namespace

// The left of what is drawn at x (from the left edge, w wide): from the right edge in a language
// written from right to left, so that the list reads from its right.
int TListeDetailCourbe::XLecture(int x, int w) const {
    // In a list 300 wide, a text of width 100 meant for x = 14 is drawn at 300 - 14 - 100 = 186
    // when reading from the right.
    return QGuiApplication::layoutDirection() == Qt::RightToLeft ? Largeur() - x - w : x;
}

void TListeDetailCourbe::TraceCourbes(QPainter& p) {
    TInfoGestion& g = FTabInfoGestion[TG_Courbe];
    int32_t n = 0;
    if (ComPtr<ICourbes2D> m = ManagerCourbes()) OleCheck(m->Get_NbElement(&n));
    // One width per curve of the whole list, reset to 0 at each drawing. Only the curves of the
    // page shown get a real width, which TrouveElement and CalculFocus then use.
    fWithTextAbscisse.assign(static_cast<size_t>(std::max(0, n)), 0);
    g.NbElement = n;
    p.setFont(PoliceTitre());
    p.setPen(Qt::black);
    const QFontMetrics mt(p.font());
    const QString titre = Q(i18n::_("Courbes"));
    // drawText with a point places the baseline, so the ascent is added to get the top of the text
    // where it is wanted.
    p.drawText(XLecture(2, mt.horizontalAdvance(titre)), 3 + mt.ascent(), titre);
    int premier = 0, dernier = -1;
    DebutPage(p, g, premier, dernier);
    for (int i = premier; i <= dernier; ++i) {
        // The row position uses the same title and row heights as TrouveLigne; changing one
        // without the other would shift the clicks from the picture.
        const int y = g.PositionY + g.HauteurTitre + (i - premier) * g.HauteurLigne;
        const ComPtr<ICourbe2D> c = CourbeIndex(i);
        const ComPtr<ICourbe1D> vy = Var(c.Get(), false), vx = Var(c.Get(), true);
        p.setFont(PoliceNom());
        p.setPen(QColor(68, 68, 68));
        const QString nom = Q(TronqueTexte(Texte(vy.Get(), &ICourbe1D::Get_NomSimpleEnrichiAvecIndex)));
        // The '#' marks are left out of the measured width, on a copy because remove() changes the
        // string it is called on.
        DessineTexteBalise(p, XLecture(14, QFontMetrics(p.font()).horizontalAdvance(QString(nom).remove('#'))), y, nom, true);
        const int yc = y + HauteurTextePetit / 2 + 1;
        TColor couleur = 0;
        if (vy) OleCheck(vy->Get_Couleur(&couleur));
        p.setPen(QPen(QColor(128, 128, 128), 1));
        p.setBrush(CouleurQt(couleur));
        p.drawRect(QRect(QPoint(XLecture(3, 8), yc - 4), QSize(8, 8)));
        p.setBrush(Qt::NoBrush);
        if (ReglagesGraphe().DefineSpec && EstSpectre(c.Get())) {
            // Spectral band under the name: 380 to 780 nm, one wavelength every 2 nm.
            for (int j = 0; j <= 200; ++j) {
                // j = 85 gives 550 nm, passed in metres as 550e-9 and drawn at x = 100 when
                // reading from the left. Each wavelength is one pixel wide and two high.
                p.setPen(QPen(VersQColor(LongueurOndeVersCouleur((380 + 2 * j) * 1e-9)), 1));
                p.drawLine(XLecture(15 + j, 1), y + HauteurTexteNom - 1, XLecture(15 + j, 1), y + HauteurTexteNom);
            }
        }
        p.setFont(PolicePetite());
        p.setPen(QColor(111, 111, 111));
        const QString a = Q(Remplace(i18n::_("fct(%s)"), Texte(vx.Get(), &ICourbe1D::Get_Nom)));
        const QFontMetrics mp(p.font());
        // The width is stored even when the abscissa is not drawn; this is why TrouveElement asks
        // AvecX again before reporting a hit on it.
        fWithTextAbscisse[static_cast<size_t>(i)] = mp.horizontalAdvance(a);
        if (AvecX(c.Get())) p.drawText(XLecture(15, mp.horizontalAdvance(a)), y + HauteurTexteNom + 1 + mp.ascent(), a);
    }
}

void TListeDetailCourbe::TraceRepresentations(QPainter& p) {
    TInfoGestion& g = FTabInfoGestion[TG_Representation];
    const std::vector<std::string> lignes = LignesRepresentations();
    g.NbElement = static_cast<int>(lignes.size());
    // Filled below for the rows of the page shown and left empty for the others. DetermineIDFDrag
    // reads it to find which representation is dragged.
    fIDFRepresentation.assign(lignes.size(), std::string());
    if (lignes.empty()) return;
    p.setPen(QPen(QColor(176, 176, 176), 1));
    p.drawLine(2, g.PositionY, Largeur() - 2, g.PositionY);
    int premier = 0, dernier = -1;
    DebutPage(p, g, premier, dernier);
    int y = g.PositionY + g.HauteurTitre;
    for (int i = premier; i <= dernier; ++i) {
        fIDFRepresentation[static_cast<size_t>(i)] = Champ(Champs(lignes[static_cast<size_t>(i)]), 1);
        const QFontMetrics m(p.font());
        const QString t = Q(TronqueTexte(TexteRepresentation(i)));
        p.drawText(XLecture(14, m.horizontalAdvance(t)), y + m.ascent(), t);
        // This step equals the row height Resize gives to the area. TrouveLigne divides by that
        // height, so the two must change together.
        y += HauteurTextePetit + 5;
    }
}

void TListeDetailCourbe::TraceConstantes(QPainter& p) {
    TInfoGestion& g = FTabInfoGestion[TG_Constante];
    int32_t n = 0;
    const ComPtr<IConstantes> c = Constantes();
    if (c) OleCheck(c->Get_NbConstante(&n));
    g.NbElement = n;
    // Without constants the area stays blank, title included.
    if (n == 0) return;
    p.setFont(PoliceTitre());
    p.setPen(Qt::black);
    const QString titre = Q(i18n::_("Scalaires"));
    p.drawText(XLecture(2, QFontMetrics(p.font()).horizontalAdvance(titre)), g.PositionY + QFontMetrics(p.font()).ascent(),
               titre);
    int premier = 0, dernier = -1;
    DebutPage(p, g, premier, dernier);
    int y = g.PositionY + g.HauteurTitre;
    for (int i = premier; i <= dernier; ++i) {
        const QString t = Q(TronqueTexte(TexteConstante(i)));
        p.drawText(XLecture(14, QFontMetrics(p.font()).horizontalAdvance(t)), y + QFontMetrics(p.font()).ascent(), t);
        y += g.HauteurLigne;
    }
}

// The common start of a page: the caller sets NbElement first, then gets the index range, with the
// page text and arrows already drawn. The font left on the painter is the one used for the rows of
// representations and constants.
void TListeDetailCourbe::DebutPage(QPainter& p, TInfoGestion& g, int& premier, int& dernier) {
    p.setFont(PoliceNom());
    p.setPen(QColor(68, 68, 68));
    CalculPage(g, premier, dernier);
    TracePages(p, g);
    p.setFont(PoliceNom());
}

void TListeDetailCourbe::Rafraichir() {
    // Nothing to draw before the first layout.
    if (!FFlicker || FTabInfoGestion[TG_Courbe].HauteurLigne <= 0) return;
    FFlicker->EffaceCalque(0);
    {
        // The painter lives in its own block so that it has finished with the layer before Trace
        // uses it.
        QPainter p(FFlicker->GetCalque(0));
        TraceCourbes(p);
        TraceRepresentations(p);
        TraceConstantes(p);
    }
    FFlicker->Trace(true);
    // The hover layer: the merged picture with its red and green lowered by 20.
    QImage& teinte = *FFlicker->GetCalque(1);
    const QImage& memoire = FFlicker->BitmapMemoire();
    // The two images may differ in size; the copy stops at the smaller one to stay inside both.
    const int w = std::min(teinte.width(), memoire.width()), h = std::min(teinte.height(), memoire.height());
    for (int y = 0; y < h; ++y) {
        // Pixels are read as 32-bit values with red in bits 16 to 23, green in 8 to 15 and blue in
        // 0 to 7, so both images must have a 32-bit format with that order.
        const auto* s = reinterpret_cast<const uint32_t*>(memoire.constScanLine(y));
        auto* d = reinterpret_cast<uint32_t*>(teinte.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const uint32_t v = s[x];
            const uint32_t r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF;
            // The list background (243, 243, 243) becomes (223, 223, 243), a light blue. The
            // subtraction is done on signed values so that a red of 10 stops at 0 instead of
            // wrapping round. Alpha is forced to opaque.
            d[x] = (0xFFu << 24) | (static_cast<uint32_t>(std::max<int>(0, static_cast<int>(r) - 20)) << 16) |
                   (static_cast<uint32_t>(std::max<int>(0, static_cast<int>(g) - 20)) << 8) | (v & 0xFF);
        }
    }
}

bool TListeDetailCourbe::TrouveFlechePage(int x, int y, TOnClickSur& kind) {
    // The columns of the arrows are the same in the three areas, so those of the curves serve for
    // all; y then tells which area is meant.
    const TInfoGestion& c = FTabInfoGestion[TG_Courbe];
    const bool suivant = x >= c.RectSuivant.left() && x <= c.RectSuivant.right() + 1;
    const bool precedent = x >= c.RectPrecedent.left() && x <= c.RectPrecedent.right() + 1;
    if (!suivant && !precedent) return false;
    for (int t = TG_Courbe; t <= TG_Constante; ++t) {
        const TInfoGestion& g = FTabInfoGestion[static_cast<size_t>(t)];
        if (g.NbPage <= 1 || y < g.RectSuivant.top() || y > g.RectSuivant.bottom() + 1) continue;
        if (suivant && g.PageCourante < g.NbPage - 1) {
            // The kind is the first one of its group plus the area number. This needs the page
            // kinds to be declared in the same order as the areas; CalculFocus and Flicker_Click
            // subtract to get the area back.
            kind = static_cast<TOnClickSur>(OCS_PageNextCourbe + t);
            return true;
        }
        if (precedent && g.PageCourante > 0) {
            kind = static_cast<TOnClickSur>(OCS_PagePrevCourbe + t);
            return true;
        }
    }
    return false;
}

int TListeDetailCourbe::TrouveLigne(const TInfoGestion& g, int y) const {
    // Positions above the first row are rejected before the division: it rounds towards zero, and
    // a y just above would otherwise give row 0.
    if (y < g.PositionY + g.HauteurTitre || y > g.PositionY + g.Hauteur || g.HauteurLigne <= 0) return -1;
    // With an area at 360, a title of 16 and rows of 13, y = 402 gives (402 - 376) / 13 = row 2.
    // On the second page of 8 rows, that is index 2 + 8 = 10, valid if there are at least 11
    // elements.
    const int ligne = (y - g.PositionY - g.HauteurTitre) / g.HauteurLigne;
    // The strip left under the last whole row belongs to no element.
    if (ligne >= g.NbLigneParPage) return -1;
    const int index = ligne + g.PageCourante * g.NbLigneParPage;
    return index < g.NbElement ? index : -1;
}

void TListeDetailCourbe::TrouveElement(int x, int y, int& index, TOnClickSur& kind) {
    if (TrouveFlechePage(x, y, kind)) {
        // The index has no meaning for an arrow, but must differ from -1, which CalculFocus takes
        // as nothing found.
        index = 0;
        return;
    }
    const TInfoGestion& c = FTabInfoGestion[TG_Courbe];
    index = TrouveLigne(c, y);
    if (index != -1) {
        kind = OCS_Courbe;
        // Height inside the row: the abscissa counts as hit when the point is on the second line
        // and within the width stored at drawing. AvecX comes last as it has to query the curve;
        // anywhere else in the row means the curve itself.
        const int e = (y - c.PositionY - c.HauteurTitre) % c.HauteurLigne;
        if (e >= HauteurTexteNom + 1 && e <= HauteurTexteNom + HauteurTextePetit + 1 && x > 14 &&
            index < static_cast<int>(fWithTextAbscisse.size()) &&
            x <= fWithTextAbscisse[static_cast<size_t>(index)] + 15 && AvecX(CourbeIndex(index).Get()))
            kind = OCS_Abscisse;
        return;
    }
    index = TrouveLigne(FTabInfoGestion[TG_Representation], y);
    if (index != -1) {
        kind = OCS_Representation;
        return;
    }
    index = TrouveLigne(FTabInfoGestion[TG_Constante], y);
    if (index != -1) {
        kind = OCS_Constante;
        return;
    }
    index = -1;
    kind = OCS_Rien;
}

// Gives the first highlighted row on the page (s) and the number of rows (c), from the element
// under the mouse and the Shift anchor. An anchor of -1 means a single row.
void TListeDetailCourbe::CalculBlocSelection(int index, int nbLigneParPage, int& s, int& c) {
    const int m = MemDebutMultiSelection;
    const int parPage = std::max(1, nbLigneParPage);
    if (m == -1) {
        s = index % parPage;
        c = 1;
    } else {
        s = std::min(m, index) % parPage;
        c = std::abs(index - m) + 1;
    }
    // The sign tells on which side of the mouse the block extends: positive when the anchor is
    // below, negative otherwise. Anchor 5 and mouse on 2 give 4, anchor 2 and mouse on 5 give -4,
    // a single row gives -1. SupprimerCourbeFocused reads it back.
    FNbFocused = index < m ? c : -c;
}

// Shows the full text beside the mouse when TexteTropLarge finds it too wide, the same test that
// makes TronqueTexte shorten it. Otherwise nothing happens: hiding is left to the callers.
void TListeDetailCourbe::HintTest(TOnClickSur kind, int index) {
    std::string texte;
    if (kind == OCS_Courbe) texte = Texte(Var(CourbeIndex(index).Get(), false).Get(), &ICourbe1D::Get_NomAvecIndex);
    if (kind == OCS_Representation) texte = TexteRepresentation(index);
    if (kind == OCS_Constante) texte = TexteConstante(index);
    if (TexteTropLarge(texte)) {
        HintNomCourbe->SetTexte(Q(texte));
        HintNomCourbe->adjustSize();
        HintNomCourbe->move(QCursor::pos() + QPoint(12, 12));
        HintNomCourbe->show();
        IndexHintDemande = index;
        CibleHintDemande = kind;
    }
}

// Finds what is under the mouse, updates the focused element and the Shift anchor, shows a hint if
// needed and returns the rectangle to highlight.
QRect TListeDetailCourbe::CalculFocus(int x, int y, Qt::KeyboardModifiers Shift) {
    // The negative left edge is the signal for nothing to highlight, tested by Flicker_MouseMove.
    // Real rectangles start at 1 or more after the final enlargement.
    const QRect rien(QPoint(-1, -1), QPoint(-2, -2));
    // Set again below only for a curve or a constant, so Delete has no effect over a
    // representation, an abscissa or an arrow.
    FIndexFocused = -1;
    int index = -1;
    TOnClickSur kind = OCS_Rien;
    TrouveElement(x, y, index, kind);
    if (index == -1 || kind == OCS_Rien) {
        HintNomCourbe->hide();
        return rien;
    }
    // The first element met with Shift held becomes the anchor and stays so while Shift is held; a
    // move over an element without Shift drops it.
    if (!(Shift & Qt::ShiftModifier))
        MemDebutMultiSelection = -1;
    else if (MemDebutMultiSelection == -1)
        MemDebutMultiSelection = index;
    const int W = Largeur();
    QRect r;
    switch (kind) {
    case OCS_Courbe:
    case OCS_Constante: {
        const TTypeGestion t = kind == OCS_Courbe ? TG_Courbe : TG_Constante;
        const TInfoGestion& g = FTabInfoGestion[t];
        int s = 0, c = 1;
        CalculBlocSelection(index, g.NbLigneParPage, s, c);
        const int top = g.PositionY + g.HauteurTitre + s * g.HauteurLigne - 2;
        r = QRect(QPoint(2, top), QPoint(W - 2 - 1, top + c * g.HauteurLigne - 1));
        FIndexFocusedMod = index % std::max(1, g.NbLigneParPage);
        FIndexFocused = index;
        FTypeFocused = t;
        HintTest(kind, index);
        break;
    }
    case OCS_Abscisse: {
        const TInfoGestion& g = FTabInfoGestion[TG_Courbe];
        const int ligne = index % std::max(1, g.NbLigneParPage);
        const int top = g.PositionY + g.HauteurTitre + ligne * g.HauteurLigne + HauteurTexteNom + 1;
        // No bounds test is needed: TrouveElement reports an abscissa only after checking the
        // index against this vector.
        r = QRect(QPoint(15, top), QPoint(15 + fWithTextAbscisse[static_cast<size_t>(index)] - 1, top + HauteurTextePetit - 1));
        break;
    }
    case OCS_Representation: {
        const TInfoGestion& g = FTabInfoGestion[TG_Representation];
        const int ligne = index % std::max(1, g.NbLigneParPage);
        const int top = g.PositionY + g.HauteurTitre + ligne * g.HauteurLigne - 2;
        r = QRect(QPoint(2, top), QPoint(W - 2 - 1, top + g.HauteurLigne - 1));
        HintTest(kind, index);
        break;
    }
    default: {
        // Nothing found has already returned, so the kinds left here are the page arrows.
        const bool suivant = kind >= OCS_PageNextCourbe && kind <= OCS_PageNextConstante;
        const int t = suivant ? kind - OCS_PageNextCourbe : kind - OCS_PagePrevCourbe;
        const TInfoGestion& g = FTabInfoGestion[static_cast<size_t>(t)];
        r = (suivant ? g.RectSuivant : g.RectPrecedent).adjusted(-1, -1, 1, 1);
        break;
    }
    }
    return r.adjusted(-1, -1, 1, 1);
}

void TListeDetailCourbe::Flicker_MouseMove(int X, int Y, Qt::KeyboardModifiers Shift) {
    if (!FFlicker) return;
    // Hidden before CalculFocus, which shows it again if the element now under the mouse needs it.
    // An event at the same position leaves it in place.
    if (X != AncienPosX || Y != AncienPosY) HintNomCourbe->hide();
    AncienPosX = X;
    AncienPosY = Y;
    const QRect R = CalculFocus(X, Y, Shift);
    if (R.left() >= 0) {
        QImage& defaut = FFlicker->Canvas();
        QPainter p(&defaut);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        // The same rectangle is copied from the tinted layer over the canvas; Source mode replaces
        // the pixels instead of blending them.
        p.drawImage(R.topLeft(), *FFlicker->GetCalque(1), R);
        p.setPen(QPen(Qt::blue, 1));
        p.setBrush(Qt::NoBrush);
        // A one-pixel outline is drawn one pixel beyond the rectangle's size, hence the -1 to keep
        // the frame inside the tinted part.
        p.drawRect(R.adjusted(0, 0, -1, -1));
    }
    if (X == -1 || Y == -1) HintNomCourbe->hide();
    FFlicker->Trace(true);
}

void TListeDetailCourbe::Flicker_MouseEnter() {
    // The surface relies on this edit for the keyboard: eventFilter receives Delete through it, so
    // it takes the focus as soon as the mouse enters.
    if (FEditFocus) FEditFocus->setFocus();
}

void TListeDetailCourbe::Flicker_MouseLeave() {
    // The position (-1, -1) matches no element and so clears the focus and the hint. During a drag
    // this is put off until Flicker_EndDrag.
    if (!FDragEnCours) Flicker_MouseMove(-1, -1, Qt::NoModifier);
}

void TListeDetailCourbe::Flicker_EndDrag() {
    FDragEnCours = false;
    Flicker_MouseMove(-1, -1, Qt::NoModifier);
}

void TListeDetailCourbe::Flicker_Click(int X, int Y) {
    TOnClickSur kind = OCS_Rien;
    // A click acts only on page arrows; clicks elsewhere in the list change nothing here.
    if (!TrouveFlechePage(X, Y, kind)) return;
    const bool suivant = kind >= OCS_PageNextCourbe && kind <= OCS_PageNextConstante;
    const int t = suivant ? kind - OCS_PageNextCourbe : kind - OCS_PagePrevCourbe;
    TInfoGestion& g = FTabInfoGestion[static_cast<size_t>(t)];
    g.PageCourante = std::clamp(g.PageCourante + (suivant ? 1 : -1), 0, std::max(0, g.NbPage - 1));
    Rafraichir();
}

void TListeDetailCourbe::Flicker_DblClick(int X, int Y) {
    PrecClickDouble = true;
    // A double click on the abscissa counts for its curve too. TrouveElement gives one kind per
    // position, so a curve and a constant are not both found.
    if (const ComPtr<ICourbe2D> c = CourbeEnY(X, Y)) {
        TGUID g{};
        OleCheck(c->Get_IDF(&g));
        if (OnProprieteCourbe) OnProprieteCourbe(GUIDToString(g));
    }
    const int k = ConstanteEnY(X, Y);
    std::string idf;
    if (k >= 0)
        if (const ComPtr<IConstantes> c = Constantes()) OleCheck(c->Get_IDF(k, &idf));
    // An empty identifier shows nothing.
    if (OnProprieteConstante && !idf.empty()) OnProprieteConstante(idf);
}

void TListeDetailCourbe::Flicker_MouseDown(QPoint position) {
    FPressionEnCours = !PrecClickDouble;
    FPositionPression = position;
    PrecClickDouble = false;
}

void TListeDetailCourbe::Flicker_StartDrag(QPoint positionEcran) {
    // Cleared first, so that releasing the button is not taken for a click and further moves do
    // not start a second drag.
    FPressionEnCours = false;
    // True while OnDebutDrag runs, so that the mouse leaving the list meanwhile does not clear the
    // highlighted element.
    FDragEnCours = true;
    if (OnDebutDrag) OnDebutDrag(positionEcran);
    FDragEnCours = false;
}

// Returns the curve whether its name or its abscissa is hit, and null for anything else.
ComPtr<ICourbe2D> TListeDetailCourbe::CourbeEnY(int aX, int aY) {
    int index = -1;
    TOnClickSur kind = OCS_Rien;
    TrouveElement(aX, aY, index, kind);
    if (index < 0 || (kind != OCS_Courbe && kind != OCS_Abscisse)) return nullptr;
    return CourbeIndex(index);
}

int TListeDetailCourbe::ConstanteEnY(int aX, int aY) {
    int index = -1;
    TOnClickSur kind = OCS_Rien;
    TrouveElement(aX, aY, index, kind);
    return kind == OCS_Constante ? index : -1;
}

// Describes what is dragged from the given point: its kind, one or two identifiers, and which
// variable of each curve is meant.
void TListeDetailCourbe::DetermineIDFDrag(int aX, int aY, TInfoDragDrop& info) {
    int index = -1;
    TrouveElement(aX, aY, index, info.OnClickSur);
    switch (info.OnClickSur) {
    case OCS_Courbe:
    case OCS_Abscisse: {
        TGUID g{};
        if (const ComPtr<ICourbe2D> c = CourbeIndex(index)) OleCheck(c->Get_IDF(&g));
        info.IDF1 = info.IDF2 = g;
        // Name and abscissa both give the same curve twice; the two flags tell them apart, true
        // when the abscissa was taken.
        info.IDF1_IsX = info.IDF2_IsY = info.OnClickSur == OCS_Abscisse;
        break;
    }
    case OCS_Representation: {
        ComPtr<IAffichage> d;
        ComPtr<IAffichages> a = ManagerAffichages();
        // The identifier comes from the last drawing. The size is checked because the vector is
        // rebuilt at each one.
        if (a && index >= 0 && index < static_cast<int>(fIDFRepresentation.size()))
            OleCheck(a->Get_AffichageParIDF(TFctGuid::StringToGuidSecurise(fIDFRepresentation[static_cast<size_t>(index)]),
                                            d.Put()));
        if (d) {
            WordBool x = WB_FALSE, y = WB_FALSE;
            OleCheck(d->Get_IDFCourbe2D(&info.IDF1));
            OleCheck(d->Get_IDFAbscisee(&info.IDF2));
            OleCheck(d->Get_IDFCourbe2D_IsX(&x));
            OleCheck(d->Get_IDFAbscisee_IsY(&y));
            info.IDF1_IsX = x != WB_FALSE;
            info.IDF2_IsY = y != WB_FALSE;
        } else {
            info.IDF1 = info.IDF2 = TGUID{};
        }
        break;
    }
    case OCS_Constante: {
        std::string idf;
        if (const ComPtr<IConstantes> c = Constantes()) OleCheck(c->Get_IDF(index, &idf));
        // A constant has one identifier, placed first; the second stays null.
        info.IDF1 = TFctGuid::StringToGuidSecurise(idf);
        info.IDF2 = TGUID{};
        info.IDF1_IsX = info.IDF2_IsY = false;
        break;
    }
    default: info.IDF1 = info.IDF2 = TGUID{}; break;
    }
}

void TListeDetailCourbe::Flicker_KeyDown(int key) {
    if (key == Qt::Key_Delete) SupprimerCourbeFocused();
}

void TListeDetailCourbe::SupprimeCourbeIndex(int j) {
    const ComPtr<ICourbe2D> c = CourbeIndex(j);
    if (!c) return;
    // The identifier is read and announced before the deletion, while the curve still exists and j
    // still refers to it.
    TGUID g{};
    OleCheck(c->Get_IDF(&g));
    if (OnAvantSuppressionCourbe) OnAvantSuppressionCourbe(GUIDToString(g));
    if (ComPtr<ICourbes2D> m = ManagerCourbes()) OleCheck(m->Supprime(j));
}

void TListeDetailCourbe::SupprimerCourbeFocused() {
    if (FIndexFocused < 0) return;
    const int i = FIndexFocused, k = FNbFocused;
    // Turns the signed count back into a range. Index 2 with 4 gives premier 2 and dernier 5;
    // index 5 with -4 gives the same range; a single row, count -1, gives the index itself twice.
    const int dernier = std::max(i + k - 1, i), premier = std::min(i, i + k + 1);
    const bool plusieurs = std::abs(k) >= 2;
    auto confirme = [](const std::string& q) {
        return TQuestionneur::Demande(TTypeDialogue::Confirmation, q, boutons::Oui | boutons::Non) == reponse::Oui;
    };
    if (FTypeFocused == TG_Courbe) {
        std::string q = plusieurs ? MsgVoulezVousSupprimerCourbes()
                                  : MsgVoulezVousSupprimerCourbe() + " " +
                                        Texte(Var(CourbeIndex(i).Get(), false).Get(), &ICourbe1D::Get_NomAvecIndex);
        // The text returned for the curves about to be deleted is added to the question, so the
        // user sees it before answering.
        if (OnLecteursCourbes) {
            std::vector<std::string> idfs;
            for (int j = plusieurs ? premier : i; j <= (plusieurs ? dernier : i); ++j)
                if (const ComPtr<ICourbe2D> c = CourbeIndex(j)) {
                    TGUID g{};
                    OleCheck(c->Get_IDF(&g));
                    idfs.push_back(GUIDToString(g));
                }
            if (const std::string lecteurs = OnLecteursCourbes(idfs); !lecteurs.empty()) q += "\r\n" + lecteurs;
        }
        if (!confirme(q)) return;
        // From last to first: deleting an element shifts the ones after it, so going upwards would
        // hit the wrong curves. The callback after deletion runs once, for the whole block.
        for (int j = plusieurs ? dernier : i; j >= (plusieurs ? premier : i); --j) SupprimeCourbeIndex(j);
        if (OnApresSuppressionCourbes) OnApresSuppressionCourbes();
    } else if (FTypeFocused == TG_Constante) {
        const ComPtr<IConstantes> c = Constantes();
        if (!c) return;
        std::string nom;
        if (!plusieurs) OleCheck(c->Get_Nom(i, &nom));
        const std::string q = plusieurs ? MsgVoulezVousSupprimerScalaires() : MsgVoulezVousSupprimerScalaire() + " " + nom;
        if (!confirme(q)) return;
        // Same descending order as for the curves, for the same reason.
        for (int j = plusieurs ? dernier : i; j >= (plusieurs ? premier : i); --j) OleCheck(c->Supprime(j));
        // The formulas reading a deleted constant are computed again, as for a deleted curve.
        if (OnApresSuppressionCourbes) OnApresSuppressionCourbes();
    } else {
        return;
    }
    // The old index now refers to another element or to none; without this a second Delete would
    // aim at it before the mouse moves.
    FIndexFocused = -1;
    Rafraichir();
}

bool TListeDetailCourbe::eventFilter(QObject* o, QEvent* e) {
    if (o == FEditFocus && e->type() == QEvent::KeyPress) {
        Flicker_KeyDown(static_cast<QKeyEvent*>(e)->key());
        // Returning false lets the edit receive the key as well.
        return false;
    }
    if (o != FFlicker) return QObject::eventFilter(o, e);
    switch (e->type()) {
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(e);
        const QPoint p = m->position().toPoint();
        // A drag starts only once the mouse has moved by the system's drag distance with the left
        // button held, so a slightly shaky click remains a click.
        if (FPressionEnCours && (m->buttons() & Qt::LeftButton) &&
            (p - FPositionPression).manhattanLength() >= QApplication::startDragDistance()) {
            // The point given is where the button went down, not where the mouse is now, so the
            // element dragged is the one that was pressed.
            Flicker_StartDrag(FFlicker->mapToGlobal(FPositionPression));
            return true;
        }
        Flicker_MouseMove(p.x(), p.y(), m->modifiers());
        return false;
    }
    case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() == Qt::LeftButton) Flicker_MouseDown(m->position().toPoint());
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto* m = static_cast<QMouseEvent*>(e);
        // Kept before being cleared: it is still true only if the press did not turn into a drag,
        // which is what makes the release a click.
        const bool clic = FPressionEnCours;
        FPressionEnCours = false;
        if (clic && m->button() == Qt::LeftButton) Flicker_Click(m->position().toPoint().x(), m->position().toPoint().y());
        return false;
    }
    case QEvent::MouseButtonDblClick: {
        auto* m = static_cast<QMouseEvent*>(e);
        Flicker_DblClick(m->position().toPoint().x(), m->position().toPoint().y());
        return true;
    }
    default: break;
    }
    return QObject::eventFilter(o, e);
}
