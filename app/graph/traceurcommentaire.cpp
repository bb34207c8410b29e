/*
 * Draws the comments of a graph, finds the one under the mouse and carries out its creation, move,
 * edition and deletion. The selection is held as an identity in IDFCommentaireSelectionnee and
 * looked up again at each use. It also decides the target: the selected comment goes on the
 * central canvas, the others on layer 2. Drawing a comment writes its pixel box back into it, and
 * both the hit test and the selection handles read that box, so a comment has to be drawn before
 * it can be hovered or framed. Font sizes and shaded backgrounds are remembered between drawings.
 */
#include "app/graph/traceurcommentaire.h"

#include "app/graph/fichecommentaire.h"
#include "app/graph/feuillegraphique.h"
#include "app/graph/imageflicker.h"
#include "app/graph/servicesgraphe.h"
#include "app/widgets/couleurs.h"
#include "core/program/routines/routinesvaleurs.h"
#include "shared/constantes.h"

#include <QAction>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Null when no document edition is available; the callers test it or let CommentaireA return null.
ComPtr<ICommentaires> ManagerCommentaires() {
    ComPtr<ICommentaires> m;
    if (IEdition* e = EditionGraphe()) OleCheck(e->Commentaires(m.Put()));
    return m;
}

ComPtr<ICommentaire> CommentaireA(ICommentaires* m, int32_t i) {
    ComPtr<ICommentaire> c;
    if (m) OleCheck(m->Get_Commentaire(i, c.Put()));
    return c;
}

TGUID GrapheDe(ICommentaire* c) {
    TGUID g{};
    OleCheck(c->Get_IDFGraphiqueGuid(&g));
    return g;
}

// Calls one getter of the comment and returns its value, turning a failing result into an error
// through OleCheck.
template <class T>
T Lit(HRESULT (ICommentaire::*lire)(T*) noexcept, ICommentaire* c) {
    T v{};
    OleCheck((c->*lire)(&v));
    return v;
}

// Changes ASCII letters only and keeps the byte length, so a position found in the result is valid
// in the source text. TexteAffiche depends on that.
std::string Minuscules(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// k ((1 + 1/k)^x - 1), k within [1e-6, 1e6], x within [0, 1].
double Ombre(double k, double x) {
    k = std::clamp(k, 1e-6, 1e6);
    x = std::clamp(x, 0.0, 1.0);
    return k * (std::pow(1 + 1 / k, x) - 1);
}

int Div(int a, int b) {
    return a / b;
}

// The shapes of a shaded background, from the border inwards, with their colours.
struct TFormesFond {
    std::vector<QRect> Rects;
    std::vector<QColor> Couleurs;
};

// Builds nested shapes that shrink towards a point a quarter of the box up and left of the centre,
// which gives an off-centre highlight. Their number follows the diagonal: a box of 300 by 400 has
// a diagonal of 500, hence n = 125 shapes, the first q = 31 of them for the dark rim. A diagonal
// under 4 gives none.
TFormesFond FormesFond(int aX, int aY, int W, int H, TCouleur base) {
    TFormesFond f;
    const int n = static_cast<int>(std::trunc(std::sqrt(double(W) * W + double(H) * H) / 4));
    const int q = n / 4;
    const int L = LuminositeCouleur(base);
    f.Rects.reserve(static_cast<size_t>(std::max(n, 0)));
    f.Couleurs.reserve(static_cast<size_t>(std::max(n, 0)));
    for (int i = 1; i <= n; ++i) {
        const double t = double(i) / n;
        TCouleur couleur;
        // The rim goes from 150 darker at the first shape to the plain colour at shape q. With q =
        // 1 the division by q - 1 is avoided and the single shape keeps the plain colour.
        if (i <= q) {
            const double s = q == 1 ? 0.0 : double(q - i) / (q - 1);
            couleur = CouleurPlusFoncee(base, static_cast<int>(Nint(150 * Ombre(0.1, s))));
        } else {
            // From the rim inwards u goes from 0 to 1 and the colour gets lighter, by at most 180
            // and by no more than 250 - L. A single inner shape takes u = 1, which avoids dividing
            // by zero.
            const double u = n - q == 1 ? 1.0 : 1 - double(n - i) / (n - q - 1);
            const int k = static_cast<int>(Nint(std::min(180 * Ombre(1, u), double(250 - L))));
            // A base brighter than 250 makes the limit negative; it is then left as it is.
            couleur = CouleurPlusClaire(base, std::max(0, k));
        }
        f.Couleurs.push_back(VersQColor(couleur));
        // At t = 1 the half sizes are zero and the centre has moved by W/4 and H/4. The left edge
        // advances by W*t/4 and the right one retreats by 3*W*t/4, so each shape stays inside the
        // one before, up to rounding.
        const int cx = static_cast<int>(Nint(aX - W * t / 4)), cy = static_cast<int>(Nint(aY - H * t / 4));
        const int dx = static_cast<int>(Nint(W * (1 - t) / 2)), dy = static_cast<int>(Nint(H * (1 - t) / 2));
        f.Rects.emplace_back(QPoint(cx - dx, cy - dy), QPoint(cx + dx, cy + dy));
    }
    return f;
}

// The shapes moved by `decalage`, each with a 2-pixel pen and a brush of its colour.
void TraceFormes(QPainter& p, const TFormesFond& f, int type, const QPoint& decalage) {
    // The order matters: each shape covers the middle of the previous ones and leaves only their
    // edges visible.
    for (size_t i = 0; i < f.Rects.size(); ++i) {
        p.setPen(QPen(f.Couleurs[i], 2, Qt::SolidLine));
        p.setBrush(QBrush(f.Couleurs[i], Qt::SolidPattern));
        const QRect r = f.Rects[i].translated(decalage);
        if (type == 1)
            p.drawEllipse(r);
        else
            p.drawRect(r);
    }
}

} // namespace

TTraceurCommentaire::TTraceurCommentaire(TFeuilleGraphique* f) : TOutilsElement(f) {
    FDeplacementOK = false;
}

// Splits at CR, LF or the pair CR LF, which counts as one break. Empty lines inside the text are
// kept, but a final break adds none: "a\n" gives one line, and an empty text gives no line at all.
std::vector<std::string> TTraceurCommentaire::Lignes(const std::string& t) {
    std::vector<std::string> r;
    size_t d = 0;
    while (d < t.size()) {
        size_t f = t.find_first_of("\r\n", d);
        if (f == std::string::npos) {
            r.push_back(t.substr(d));
            break;
        }
        r.push_back(t.substr(d, f - d));
        d = f + ((t[f] == '\r' && f + 1 < t.size() && t[f + 1] == '\n') ? 2 : 1);
    }
    return r;
}

// Replaces each "#name#" by the value and unit of the constant of that name, without regard to
// ASCII case. Constants are taken in document order, so a mark brought in by one value can still
// be replaced by a later constant. Without a document the text comes back unchanged.
std::string TTraceurCommentaire::TexteAffiche(const std::string& aTexte) {
    std::string texte = aTexte;
    IEdition* e = EditionGraphe();
    ComPtr<IConstantes> k;
    if (e) OleCheck(e->Constantes(k.Put()));
    if (!k) return texte;
    int32_t n = 0;
    OleCheck(k->Get_NbConstante(&n));
    for (int32_t i = 0; i < n; ++i) {
        std::string nom, unite;
        double v = 0;
        OleCheck(k->Get_Nom(i, &nom));
        if (nom.empty()) continue;
        const std::string motif = Minuscules("#" + nom + "#");
        std::string bas = Minuscules(texte);
        size_t p = bas.find(motif);
        if (p == std::string::npos) continue;
        OleCheck(k->ListeValeur(i, &v));
        OleCheck(k->Get_Unite(i, &unite));
        const std::string valeur = ValeurAvecUniteEnTexte(*e, unite, true, v);
        // Both strings receive the same replacement, which keeps their positions aligned. The
        // search goes on after the inserted value, so a value containing its own mark cannot loop.
        while (p != std::string::npos) {
            texte.replace(p, motif.size(), valeur);
            bas.replace(p, motif.size(), valeur);
            p = bas.find(motif, p + valeur.size());
        }
    }
    return texte;
}

// Makes the text size follow the pane instead of a fixed point size. The comment's size sets a
// wanted line height and a wanted width of "X", and the smaller of the two pixel sizes found is
// used. For size 10 in a pane 800 wide and 500 high, these are 10*0.005*800 = 40 and 10*0.004*500
// = 20 pixels.
QFont TTraceurCommentaire::AffecteLaFontSurLeCanvas(ICommentaire* c, const QImage& canvas) const {
    std::string nom = "Arial";
    int32_t taille = 10, style = 0;
    ComPtr<IPolice> police;
    OleCheck(c->Get_Police(police.Put()));
    if (police) {
        OleCheck(police->Get_Nom(&nom));
        OleCheck(police->Get_Taille(&taille));
        OleCheck(police->Get_Style(&style));
    }
    const QString famille = QString::fromStdString(nom);
    QFont f = PoliceGraphe(famille, 10, (style & 1) != 0);
    f.setItalic((style & 2) != 0);
    f.setUnderline((style & 4) != 0);
    f.setStrikeOut((style & 8) != 0);
    const TEnsembleAdaptation& a = *FFeuilleGraphique->FAdaptation;
    const int64_t hauteur = Nint(taille * 0.004 * a.HauteurCentre());
    const int64_t largeur = Nint(taille * 0.005 * a.LargeurCentre());
    const int dpiX = canvas.logicalDpiX(), dpiY = canvas.logicalDpiY();
    // The search below measures the font size after size, so its result is kept for each set of
    // inputs it depends on, including the resolution of the device.
    for (const TTailleTrouvee& t : FTaillesTrouvees)
        if (t.Style == style && t.Hauteur == hauteur && t.Largeur == largeur && t.DpiX == dpiX &&
            t.DpiY == dpiY && t.Nom == famille) {
            f.setPixelSize(t.Taille);
            return f;
        }
    // The smallest size whose "X" reaches the height (resp. width) wanted.
    auto Plus = [&](bool enHauteur) {
        int s = 1;
        for (; s < 2000; ++s) {
            f.setPixelSize(s);
            const QFontMetrics m(f, &canvas);
            if ((enHauteur ? m.height() : m.horizontalAdvance(QStringLiteral("X"))) >= (enHauteur ? hauteur : largeur))
                break;
        }
        return s;
    };
    const int trouvee = std::min(Plus(true), Plus(false));
    // Keeps at most 32 sizes; the oldest entry goes, whether or not it was used lately.
    if (FTaillesTrouvees.size() >= 32) FTaillesTrouvees.erase(FTaillesTrouvees.begin());
    FTaillesTrouvees.push_back({famille, style, hauteur, largeur, dpiX, dpiY, trouvee});
    f.setPixelSize(trouvee);
    return f;
}

// Places the comment with its centre on the real coordinates X and Y, the ordinate being read on
// the main axis. The order is font, measure, reduction to the pane, box written back, background,
// then text.
void TTraceurCommentaire::Dessine(QPainter& p, ICommentaire* c) {
    QPaintDevice* device = p.device();
    // The image drawn on is read in place: a copy of an image being painted on copies its pixels.
    const QImage* image = dynamic_cast<const QImage*>(device);
    QFont police = image ? AffecteLaFontSurLeCanvas(c, *image)
                         : AffecteLaFontSurLeCanvas(c, QImage(1, 1, QImage::Format_RGB32));
    const TEnsembleAdaptation& a = *FFeuilleGraphique->FAdaptation;
    const int aX = a.AbscisseReelToPixel(Lit(&ICommentaire::Get_X, c));
    const int aY = a.OrdonneeReelToPixel(Lit(&ICommentaire::Get_Y, c), true);
    std::string brut;
    OleCheck(c->Get_Texte(&brut));
    const std::vector<std::string> lignes = Lignes(TexteAffiche(brut));
    const int nl = static_cast<int>(lignes.size());
    int LM = 0, HM = 0, W = 0, H = 0;
    // Run again after each change of font, since it sets the line sizes and the box together. The
    // factor 1.41, close to the square root of 2, is the ratio at which an ellipse around the text
    // block passes near its corners.
    auto mesure = [&] {
        const QFontMetrics m(police, device);
        LM = HM = 0;
        for (const std::string& l : lignes) {
            LM = std::max(LM, static_cast<int>(m.horizontalAdvance(QString::fromStdString(l))));
            HM = std::max(HM, m.height());
        }
        W = static_cast<int>(Nint(LM * 1.41));
        H = static_cast<int>(Nint(nl * HM * 1.41));
    };
    mesure();
    // The box never larger than the pane: a long text in a tall window takes a smaller size.
    const int largeurVolet = a.LargeurCentre(), hauteurVolet = a.HauteurCentre();
    if (largeurVolet > 0 && hauteurVolet > 0 && (W > largeurVolet || H > hauteurVolet)) {
        // The ratio gives a first size, and the loop then goes down pixel by pixel because text
        // widths do not follow the size exactly. It stops at size 1 even if the box is still too
        // large. The tests with 1 avoid a division by zero.
        const double r = std::min(double(largeurVolet) / std::max(W, 1), double(hauteurVolet) / std::max(H, 1));
        int taille = std::max(1, static_cast<int>(police.pixelSize() * r));
        for (;; --taille) {
            police.setPixelSize(taille);
            mesure();
            if (taille == 1 || (W <= largeurVolet && H <= hauteurVolet)) break;
        }
    }
    p.setFont(police);
    const QFontMetrics m(police, device);
    // SurvoleCommentaire and TraceSelection read these pixels back. They hold for the current
    // scale and pane only, and each drawing renews them.
    OleCheck(c->Set_XDepart(aX - Div(W, 2)));
    OleCheck(c->Set_YDepart(aY - Div(H, 2)));
    OleCheck(c->Set_XFin(aX + Div(W, 2)));
    OleCheck(c->Set_YFin(aY + Div(H, 2)));

    const bool fond = Lit(&ICommentaire::Get_AvecFond, c) != WB_FALSE;
    const int type = Lit(&ICommentaire::Get_TypeCommentaire, c);
    p.setRenderHint(QPainter::Antialiasing, false);
    if (fond && W > 0 && H > 0)
        DessineFond(p, aX, aY, W, H, type, static_cast<TCouleur>(Lit(&ICommentaire::Get_CouleurFond, c)));
    p.setBrush(Qt::NoBrush);
    p.setPen(CouleurQt(Lit(&ICommentaire::Get_CouleurPolice, c)));
    const int alignement = Lit(&ICommentaire::Get_Alignement, c);
    // Elliptic backgrounds force centred text, since lines set against a side would leave the
    // ellipse.
    const bool centre = alignement == 0 || (fond && type == 1);
    // Lines are stacked from the top of the block, which is itself centred on aY. Side alignments
    // keep 5 pixels from the edge of the box, and drawText expects the baseline, hence the ascent.
    for (int k = 0; k < nl; ++k) {
        const QString l = QString::fromStdString(lignes[static_cast<size_t>(k)]);
        const int lw = m.horizontalAdvance(l);
        const int y = aY - Div(HM * nl, 2) + HM * k;
        int x;
        if (centre)
            x = aX - Div(lw, 2);
        else if (alignement == 1)
            x = aX - static_cast<int>(std::trunc(W / 2.0)) + 5;
        else
            x = aX + static_cast<int>(std::trunc(W / 2.0)) - 2 * Div(lw, 2) - 5;
        p.drawText(x, y + m.ascent(), l);
    }
}

// Draws the shapes one by one on any device, without using or filling the remembered pictures.
void TTraceurCommentaire::TraceFondDirect(QPainter& p, int aX, int aY, int W, int H, int type,
                                          uint32_t base) {
    TraceFormes(p, FormesFond(aX, aY, W, H, base), type, QPoint());
}

// A background can take over a hundred shapes, so it is drawn once into a picture and then copied
// pixel by pixel. Devices or painter states for which the copy could differ from the drawing get
// the shapes directly.
void TTraceurCommentaire::DessineFond(QPainter& p, int aX, int aY, int W, int H, int type, uint32_t base) {
    const TFormesFond f = FormesFond(aX, aY, W, H, base);
    // Null when the painter works on something other than an image. The copy below bypasses the
    // painter, so it also needs the same 32-bit format and no transform, clipping, other
    // composition mode or antialiasing.
    QImage* image = dynamic_cast<QImage*>(p.device());
    // Opaque shapes without antialiasing: each pixel they touch takes their colour whatever lies
    // under it, so that laying their picture's touched pixels gives what drawing them gives.
    const bool picture = image && !f.Rects.empty() &&
                         image->format() == QImage::Format_ARGB32_Premultiplied &&
                         p.transform().isIdentity() && !p.hasClipping() &&
                         p.compositionMode() == QPainter::CompositionMode_SourceOver &&
                         !p.testRenderHint(QPainter::Antialiasing);
    if (!picture) {
        TraceFormes(p, f, type, QPoint());
        return;
    }
    // The shapes' integer corners relative to the anchor: the same corners anywhere give the same
    // picture.
    const QPoint ancre(aX, aY);
    std::vector<QRect> formes;
    formes.reserve(f.Rects.size());
    for (const QRect& r : f.Rects)
        formes.push_back(r.translated(-ancre));
    // The rounded corners themselves are compared, not W and H, so a rounding that differs from
    // one anchor to another leads to a separate picture.
    auto it = std::find_if(FFondsRetenus.begin(), FFondsRetenus.end(), [&](const TFondRetenu& r) {
        return r.Type == type && r.Base == base && r.Formes == formes;
    });
    if (it == FFondsRetenus.end()) {
        QRect boite;
        for (const QRect& r : formes)
            boite |= r;
        // The 2-pixel pen reaches beyond the corners.
        boite.adjust(-4, -4, 4, 4);
        // Limits both a single picture and the sum of those kept. A larger background is drawn
        // directly and not remembered, which also ensures that the eviction below can always make
        // room for the new one.
        constexpr int64_t PixelsMax = 4000000;
        if (int64_t{boite.width()} * boite.height() > PixelsMax) {
            TraceFormes(p, f, type, QPoint());
            return;
        }
        TFondRetenu r;
        r.Type = type;
        r.Base = base;
        r.Origine = boite.topLeft();
        r.Image = QImage(boite.size(), QImage::Format_ARGB32_Premultiplied);
        // Pixels that keep this value count as untouched and are skipped by the copy.
        r.Image.fill(TImageFlicker::Transparent);
        {
            // The inner block ends the painter before the picture is moved into the list. The
            // shift brings the top left corner of the margin box to (0, 0) of the picture.
            QPainter t(&r.Image);
            t.setRenderHint(QPainter::Antialiasing, false);
            TraceFormes(t, f, type, -(ancre + boite.topLeft()));
        }
        r.Formes = std::move(formes);
        // A bounded memory: the least used pictures go first.
        int64_t total = int64_t{boite.width()} * boite.height();
        for (const TFondRetenu& e : FFondsRetenus)
            total += int64_t{e.Image.width()} * e.Image.height();
        // Usage holds the rank of the latest use, so the smallest value marks the picture left
        // unused for longest. The total already includes the new picture.
        while (!FFondsRetenus.empty() && (FFondsRetenus.size() >= 64 || total > PixelsMax)) {
            auto vieux = std::min_element(
                FFondsRetenus.begin(), FFondsRetenus.end(),
                [](const TFondRetenu& a, const TFondRetenu& b) { return a.Usage < b.Usage; });
            total -= int64_t{vieux->Image.width()} * vieux->Image.height();
            FFondsRetenus.erase(vieux);
        }
        FFondsRetenus.push_back(std::move(r));
        // Erasing and adding may invalidate iterators, so the new entry is taken from the end.
        it = std::prev(FFondsRetenus.end());
    }
    it->Usage = ++FUsageFonds;
    // The picture's touched pixels laid where the shapes fall, inside the image.
    const QImage& source = it->Image;
    const QPoint coin = ancre + it->Origine;
    // Keeps the copy inside both images: with coin.x() = -10 the first ten columns of the picture
    // are skipped, and the far side stops at the image's edge.
    const int u0 = std::max(0, -coin.x()), u1 = std::min(source.width(), image->width() - coin.x());
    const int v0 = std::max(0, -coin.y()), v1 = std::min(source.height(), image->height() - coin.y());
    for (int v = v0; v < v1; ++v) {
        const auto* s = reinterpret_cast<const uint32_t*>(source.constScanLine(v));
        auto* d = reinterpret_cast<uint32_t*>(image->scanLine(coin.y() + v));
        for (int u = u0; u < u1; ++u)
            if (s[u] != TImageFlicker::Transparent) d[coin.x() + u] = s[u];
    }
}

// The selected comment goes on the canvas, apart from the layer of the others, so it can be
// redrawn without erasing and redrawing them. Null when there is no central image or the target is
// empty.
QImage* TTraceurCommentaire::ImageDe(ICommentaire* c) {
    TImageFlicker* centre = FFeuilleGraphique->FImageFlicker.Centre;
    if (!centre) return nullptr;
    TGUID g{};
    OleCheck(c->Get_IDF(&g));
    QImage* image =
        (!IDFCommentaireSelectionnee.IsNull() && g == IDFCommentaireSelectionnee) ? &centre->Canvas() : centre->GetCalque(2);
    return image && !image->isNull() ? image : nullptr;
}

void TTraceurCommentaire::TracerUnCommentaire(ICommentaire* c) {
    if (!c) return;
    QImage* image = ImageDe(c);
    if (!image) return;
    QPainter p(image);
    Dessine(p, c);
}

// Fills a 7 by 7 pixel square on each corner of the box stored by the last drawing.
void TTraceurCommentaire::TraceSelection() {
    ComPtr<ICommentaire> c = CommentaireSelectionne();
    QImage* canvas = GetCanvasCentre();
    if (!c || !canvas || canvas->isNull()) return;
    const int x1 = Lit(&ICommentaire::Get_XDepart, c.Get()), y1 = Lit(&ICommentaire::Get_YDepart, c.Get());
    const int x2 = Lit(&ICommentaire::Get_XFin, c.Get()), y2 = Lit(&ICommentaire::Get_YFin, c.Get());
    QPainter p(canvas);
    for (const QPoint& q : {QPoint(x1, y1), QPoint(x2, y1), QPoint(x1, y2), QPoint(x2, y2)})
        p.fillRect(QRect(q - QPoint(3, 3), q + QPoint(3, 3)), Qt::black);
}

void TTraceurCommentaire::TracerLesCommentaires() {
    TImageFlicker* centre = FFeuilleGraphique->FImageFlicker.Centre;
    if (!centre) return;
    // The layer is cleared first because comments of this graph are all drawn again, including one
    // that has just lost the selection.
    centre->EffaceCalque(2);
    ComPtr<ICommentaires> m = ManagerCommentaires();
    int32_t n = 0;
    if (m) OleCheck(m->Get_NbElement(&n));
    const TGUID graphe = FFeuilleGraphique->IDF();
    // One painter on the comments' layer for all of them (each drawing sets all it uses).
    std::optional<QPainter> calque;
    for (int32_t i = 0; i < n; ++i) {
        ComPtr<ICommentaire> c = CommentaireA(m.Get(), i);
        if (!c || GrapheDe(c.Get()) != graphe) continue;
        QImage* image = ImageDe(c.Get());
        if (!image) continue;
        // The selected comment has its own target and thus its own painter, while the one on the
        // layer stays open for the next comments.
        if (image != centre->GetCalque(2)) {
            QPainter p(image);
            Dessine(p, c.Get());
            continue;
        }
        if (!calque) calque.emplace(image);
        Dessine(*calque, c.Get());
    }
    // Ends painting on the layer before the handles are drawn. They come last since they need the
    // boxes just written.
    calque.reset();
    TraceSelection();
}

// Null when nothing is selected or when the identity is no longer in the document, so callers need
// no separate check after a deletion.
ComPtr<ICommentaire> TTraceurCommentaire::CommentaireSelectionne() const {
    ComPtr<ICommentaire> c;
    ComPtr<ICommentaires> m = ManagerCommentaires();
    if (!m || IDFCommentaireSelectionnee.IsNull()) return c;
    int32_t i = -1;
    OleCheck(m->IndexIDF(IDFCommentaireSelectionnee, &i));
    return i >= 0 ? CommentaireA(m.Get(), i) : c;
}

// Selects the comment under the mouse as a side effect; when none is there, the former selection
// stays.
bool TTraceurCommentaire::SurvoleCommentaire(int aX, int aY) {
    ComPtr<ICommentaires> m = ManagerCommentaires();
    int32_t n = 0;
    if (m) OleCheck(m->Get_NbElement(&n));
    const TGUID graphe = FFeuilleGraphique->IDF();
    // Goes backwards because later comments are drawn over earlier ones: where two overlap, the
    // one on top is taken.
    for (int32_t i = n - 1; i >= 0; --i) {
        ComPtr<ICommentaire> c = CommentaireA(m.Get(), i);
        if (!c || GrapheDe(c.Get()) != graphe) continue;
        if (aX >= Lit(&ICommentaire::Get_XDepart, c.Get()) && aX <= Lit(&ICommentaire::Get_XFin, c.Get()) &&
            aY >= Lit(&ICommentaire::Get_YDepart, c.Get()) && aY <= Lit(&ICommentaire::Get_YFin, c.Get())) {
            OleCheck(c->Get_IDF(&IDFCommentaireSelectionnee));
            return true;
        }
    }
    return false;
}

// Returns false when nothing is selected.
bool TTraceurCommentaire::TracerCommentaireSelectionne(bool AvecDeselection) {
    ComPtr<ICommentaire> c = CommentaireSelectionne();
    if (!c) return false;
    // Cleared after the lookup but before drawing: ImageDe then sends the comment to layer 2,
    // where it stays with the others.
    if (AvecDeselection) IDFCommentaireSelectionnee = TGUID{};
    TracerUnCommentaire(c.Get());
    return true;
}

void TTraceurCommentaire::RafraichirCommentaireSelectionne() {
    TImageFlicker* centre = FFeuilleGraphique->FImageFlicker.Centre;
    if (!centre) return;
    TracerCommentaireSelectionne(false);
    centre->Trace(true);
}

// Called with Init at the press, then without it for each move. The press stores the distance from
// mouse to centre, so the comment does not jump: a centre at 200 grabbed at 190 gives 10, and a
// mouse at 250 puts the centre at 260. It changes the position only; redrawing is left to the
// caller.
void TTraceurCommentaire::ModificationParEdition(int aX, int aY, bool Init) {
    ComPtr<ICommentaire> c = CommentaireSelectionne();
    if (!c) return;
    TEnsembleAdaptation& a = *FFeuilleGraphique->FAdaptation;
    if (Init) {
        XDebutEdition = a.AbscisseReelToPixel(Lit(&ICommentaire::Get_X, c.Get())) - aX;
        YDebutEdition = a.OrdonneeReelToPixel(Lit(&ICommentaire::Get_Y, c.Get()), true) - aY;
        return;
    }
    OleCheck(c->Set_X(a.AbscissePixelToReel(aX + XDebutEdition)));
    OleCheck(c->Set_Y(a.OrdonneePixelToReel(aY + YDebutEdition, true)));
}

// The comment is added to the document before its dialog opens, so that it can be seen while being
// edited; a refusal has to remove it again.
void TTraceurCommentaire::CreerCommentaire() {
    ComPtr<ICommentaires> m = ManagerCommentaires();
    TImageFlicker* centre = FFeuilleGraphique->FImageFlicker.Centre;
    if (!m || !centre) return;
    int32_t i = -1;
    OleCheck(m->Ajoute(&i));
    ComPtr<ICommentaire> c = CommentaireA(m.Get(), i);
    if (!c) return;
    TEnsembleAdaptation& a = *FFeuilleGraphique->FAdaptation;
    OleCheck(c->Set_IDFGraphiqueGuid(FFeuilleGraphique->IDF()));
    OleCheck(c->Set_X(a.AbscissePixelToReel(static_cast<int32_t>(Nint(centre->width() / 2.0)))));
    OleCheck(c->Set_Y(a.OrdonneePixelToReel(static_cast<int32_t>(Nint(centre->height() / 2.0)), true)));
    // Selected before the first drawing, so it appears on the canvas and not on the shared layer.
    OleCheck(c->Get_IDF(&IDFCommentaireSelectionnee));
    TracerUnCommentaire(c.Get());
    if (TFicheCommentaire::Execute(c.Get(), this)) {
        TracerCommentaireSelectionne(true);
    } else {
        IDFCommentaireSelectionnee = TGUID{};
        int32_t k = -1;
        // The index is searched again instead of reusing i, in case the list changed while the
        // dialog was open.
        OleCheck(m->IndexElement(c.Get(), &k));
        if (k >= 0) OleCheck(m->Supprime(k));
        TracerLesCommentaires();
    }
    MontrePanneau();
}

// The dialog's answer is not used: accepted or not, the selection is dropped and the comments are
// drawn again. The first redraw brings the selected comment and its handles up to date before the
// dialog opens.
void TTraceurCommentaire::AfficherProprietesCommentaire() {
    TracerLesCommentaires();
    if (ComPtr<ICommentaire> c = CommentaireSelectionne()) TFicheCommentaire::Execute(c.Get(), this);
    IDFCommentaireSelectionnee = TGUID{};
    TracerLesCommentaires();
    MontrePanneau();
    Execute(false);
}

// With nothing selected, no comment is removed, but the selection is still cleared and the layer
// redrawn. The tool is switched off only in direct mode.
void TTraceurCommentaire::SupprimeCommentaire() {
    ComPtr<ICommentaires> m = ManagerCommentaires();
    if (ComPtr<ICommentaire> c = CommentaireSelectionne(); c && m) {
        int32_t k = -1;
        OleCheck(m->IndexElement(c.Get(), &k));
        if (k >= 0) OleCheck(m->Supprime(k));
    }
    IDFCommentaireSelectionnee = TGUID{};
    TracerLesCommentaires();
    MontrePanneau();
    if (fModeDirect) Execute(false);
}

// Properties and deletion need a comment that still exists, so the lookup decides, not the stored
// identity alone.
void TTraceurCommentaire::GestionOnPopup() {
    const bool sel = static_cast<bool>(CommentaireSelectionne());
    if (ItemProprietes) ItemProprietes->setEnabled(sel);
    if (ItemSupprimer) ItemSupprimer->setEnabled(sel);
}

// Goes on only when DebutAppui answers Touche. In modification mode the grab distance must be
// stored now, since the following moves are computed from it; otherwise only the handles are
// added.
void TTraceurCommentaire::SourisDown(Qt::MouseButton Button, int X, int Y) {
    if (DebutAppui(Button, X, Y) != TAppui::Touche) return;
    if (!FActif) Execute(true);
    if (fModeModification) {
        ModificationParEdition(X, Y, true);
        FFeuilleGraphique->TraceLesCommentaires();
    } else {
        TraceSelection();
    }
    MontrePanneau();
}

// Does nothing while another tool is active. Otherwise the selection is always cleared and the
// comments redrawn, even when the click misses them, but only a hit reports the click as consumed.
bool TTraceurCommentaire::DoubleClick(int X, int Y) {
    TFeuilleGraphique& feuille = *FFeuilleGraphique;
    if (feuille.UnOutilsActif() && !FActif) return false;
    bool consomme = false;
    if (SurvoleCommentaire(X, Y)) {
        TraceSelection();
        MontrePanneau();
        consomme = true;
        if (ComPtr<ICommentaire> c = CommentaireSelectionne()) TFicheCommentaire::Execute(c.Get(), this);
    }
    IDFCommentaireSelectionnee = TGUID{};
    TracerLesCommentaires();
    MontrePanneau();
    return consomme;
}
