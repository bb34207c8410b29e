// The graph frame's draggable points: three modelling points and ten torque-law points, placed from
// and read back into position texts (one value a line, in the system's number format).
#include "app/graph/framegraphique2d.h"

#include "app/graph/gestioncourbes.h"
#include "app/graph/imageflicker.h"
#include "app/graph/monhint.h"
#include "app/graph/servicesgraphe.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/fctguid.h"
#include "core/base/texte/flottant.h"
#include "core/base/texte/general.h"
#include "shared/affichages.h"
#include "shared/runtime.h"

#include <algorithm>
#include <sstream>

namespace {
// Torque-law state, one for every frame of the program.
struct TEtatLoiCouple {
    // Curve the points belong to, as GUID text. While it is empty no frame finds a display for
    // them, so the points stay hidden everywhere.
    std::string IDFCourbe;
    int N = 0;
    // Last position text received, Y then X for each point. It is kept even by a frame that does
    // not show the curve, so that the points can be placed again after a change of scale.
    std::string Position;
};
TEtatLoiCouple& LoiCouple() {
    static TEtatLoiCouple e;
    return e;
}

// Splits on line feeds and drops a trailing carriage return, so texts with either line ending give
// the same values. Empty lines inside the text are kept, because the callers find each value by
// its line number.
std::vector<std::string> LignesTexte(const std::string& t) {
    std::vector<std::string> l;
    std::istringstream in(t);
    for (std::string s; std::getline(in, s);) {
        if (!s.empty() && s.back() == '\r') s.pop_back();
        l.push_back(s);
    }
    return l;
}

// Reads line i as a number, a line beyond the end counting as empty text. With a comma as the
// system separator, "1,5" is accepted and "1.5" raises EConvertError with the offending text in
// the message.
double Nombre(const std::vector<std::string>& l, size_t i) {
    const std::string t = i < l.size() ? l[i] : std::string();
    double v = 0;
    // Only the system's separator is a decimal separator here.
    const char sep = PiroxSeparateurDecimal();
    const bool autre = t.find(sep == ',' ? '.' : ',') != std::string::npos;
    if (autre || !TexteVersFlottant(t, v)) {
        std::string m = i18n::_("« %s » n'est pas une valeur en virgule flottante correcte");
        const size_t k = m.find("%s");
        if (k != std::string::npos) m.replace(k, 2, t);
        throw EConvertError(m);
    }
    return v;
}

// Compares the identifiers as GUIDs, not as text. An empty or null identifier matches nothing, not
// even another null one.
bool MemeGraphe(const std::string& a, const std::string& b) {
    return !a.empty() && TFctGuid::StringToGuidSecurise(a) == TFctGuid::StringToGuidSecurise(b) &&
           !TFctGuid::StringToGuidSecurise(a).IsNull();
}
} // namespace

// The points are children of the frame, which therefore deletes them. Object names run from Etape0
// to Etape9 while the labels shown run from 1 to 10; PointDeplace recognises the torque-law points
// by the start of these names.
void TFrameGraphique2D::CreePoints() {
    auto Point = [this](const QString& nom, const QString& texte) {
        auto* h = new TMonHint(this);
        h->setObjectName(nom);
        h->SetTexte(texte);
        h->Deplacable = true;
        h->OnDeplace = [this](TMonHint* m) { PointDeplace(m); };
        h->OnRelache = [this](TMonHint* m) { PointRelache(m); };
        h->hide();
        return h;
    };
    P1Model = Point("P1Model", "1");
    P2Model = Point("P2Model", "2");
    P3Model = Point("P3Model", "3");
    for (int i = 0; i < 10; ++i) Etape[static_cast<size_t>(i)] = Point(QString("Etape%1").arg(i), QString::number(i + 1));
}

void TFrameGraphique2D::PointDeplace(TMonHint* m) {
    if (!m->FActiveMessageMove) return;
    // In the motor edition the torque-law points report at their release only.
    if (ReglagesGraphe().DefineMoteur && m->objectName().startsWith("ETA", Qt::CaseInsensitive)) return;
    // Each move sends the three modelling points together as notification 33, whichever one was
    // dragged.
    AvertirGraphe(0, 0, GetPositionModelisationVisible(), 33);
}

// At a release in the motor edition, all the torque-law positions go out as notification 44.
// Nothing is sent, and the point's mem is left as it is, when the curve is not on this graph.
void TFrameGraphique2D::PointRelache(TMonHint* m) {
    if (!ReglagesGraphe().DefineMoteur) return;
    const std::string t = GetPositionLoiCoupleVisible();
    if (t.empty()) return;
    AvertirGraphe(0, 0, t, 44);
    m->mem.clear();
}

void TFrameGraphique2D::SetPointModelisationVisible(int V, const std::string& aIDFGraphique) {
    if (!MemeGraphe(aIDFGraphique, Get_IDF())) return;
    P1Model->setVisible(V > 0);
    P2Model->setVisible(V > 1);
    P3Model->setVisible(V > 2);
}

void TFrameGraphique2D::SetPositionModelisationVisible(const std::string& aText) {
    const std::vector<std::string> l = LignesTexte(aText);
    if (l.empty() || !MemeGraphe(l[0], Get_IDF())) return;
    const bool principale = l.size() > 1 && QString::fromStdString(l[1]).compare("True", Qt::CaseInsensitive) == 0;
    TEnsembleAdaptation& a = *FeuilleGraphique->FAdaptation;
    TMonHint* points[3] = {P1Model, P2Model, P3Model};
    for (size_t i = 0; i < 3; ++i) {
        const double y = Nombre(l, 2 + 2 * i), x = Nombre(l, 3 + 2 * i);
        TMonHint* p = points[i];
        // Graph pixels start at the plotting area, so the left and top panes are added to get
        // frame coordinates. Half the point's size is taken off to put its centre on the value.
        p->move(a.AbscisseReelToPixel(x) + ImageFlickerGauche->width() - p->width() / 2,
                a.OrdonneeReelToPixel(y, principale) + ImageFlickerHaut->height() - p->height() / 2);
    }
}

std::string TFrameGraphique2D::GetPositionModelisationVisible() {
    TEnsembleAdaptation& a = *FeuilleGraphique->FAdaptation;
    // The Y values below are computed on the main ordinate, which is why the second line says
    // True.
    std::string t = Get_IDF() + "\r\nTrue";
    for (TMonHint* p : {P1Model, P2Model, P3Model}) {
        const double y = a.OrdonneePixelToReel(p->y() + p->height() / 2 - ImageFlickerHaut->height(), true);
        const double x = a.AbscissePixelToReel(p->x() + p->width() / 2 - ImageFlickerGauche->width());
        t += "\r\n" + FloatToStr(y) + "\r\n" + FloatToStr(x);
    }
    return t;
}

TMonHint* TFrameGraphique2D::QuelMonHint(int V) const {
    return V >= 0 && V < 10 ? Etape[static_cast<size_t>(V)] : nullptr;
}

// Selection sort by x on a copy, leaving Etape in its own order. Only points with a positive Tag
// can be moved forward; as SetPointLoiCoupleVisible tags the first N, the unused ones stay behind
// them.
TMonHint* TFrameGraphique2D::MonHintAGauche(int V) const {
    std::array<TMonHint*, 10> l = Etape;
    for (size_t p = 0; p < l.size(); ++p) {
        size_t choix = p;
        for (size_t q = p + 1; q < l.size(); ++q)
            if (l[q]->Tag > 0 && l[q]->x() < l[choix]->x()) choix = q;
        std::swap(l[p], l[choix]);
    }
    return V >= 0 && V < 10 ? l[static_cast<size_t>(V)] : nullptr;
}

ComPtr<IAffichage> TFrameGraphique2D::AffichageLoiCouple() const {
    const std::string& c = LoiCouple().IDFCourbe;
    if (c.empty()) return nullptr;
    return FeuilleGraphique->GestionCourbes()->AffichageDe(TFctGuid::StringToGuidSecurise(c));
}

// An empty curve identifier leaves the shared curve and count alone and only refreshes this frame
// from them. Tags follow the count even when the curve is not shown here, whereas visibility needs
// both.
void TFrameGraphique2D::SetPointLoiCoupleVisible(int V, const std::string& aIDFCourbe) {
    TEtatLoiCouple& e = LoiCouple();
    if (!aIDFCourbe.empty()) {
        e.IDFCourbe = aIDFCourbe;
        e.N = V;
    }
    const bool affichee = bool(AffichageLoiCouple());
    for (int i = 0; i < 10; ++i) {
        TMonHint* h = QuelMonHint(i);
        h->Tag = i < e.N ? 1 : 0;
        h->setVisible(i < e.N && affichee);
    }
    ReplacePointLoiCouple();
}

void TFrameGraphique2D::ReplacePointLoiCouple() {
    const std::string t = LoiCouple().Position;
    if (!t.empty()) SetPositionLoiCoupleVisible(t);
}

void TFrameGraphique2D::AxeModifier() {
    if (ReglagesGraphe().DefineMoteur) ReplacePointLoiCouple();
}

void TFrameGraphique2D::SetPositionLoiCoupleVisible(const std::string& aText) {
    // Stored before the display is looked up, so the text is remembered even if this graph does
    // not show the curve.
    LoiCouple().Position = aText;
    ComPtr<IAffichage> d = AffichageLoiCouple();
    if (!d) return;
    WordBool p = WB_TRUE;
    OleCheck(d->Get_OrdonneePrincipale(&p));
    const std::vector<std::string> l = LignesTexte(aText);
    TEnsembleAdaptation& a = *FeuilleGraphique->FAdaptation;
    for (int i = 0; i < 10; ++i) {
        TMonHint* h = QuelMonHint(i);
        if (h->Tag <= 0) continue;
        const double y = Nombre(l, static_cast<size_t>(2 * i)), x = Nombre(l, static_cast<size_t>(2 * i + 1));
        // Unlike the modelling points, the middle of the bottom edge marks the value;
        // GetPositionLoiCoupleVisible must use the same anchor.
        h->SetPosition(a.AbscisseReelToPixel(x) + ImageFlickerGauche->width() - h->width() / 2,
                       a.OrdonneeReelToPixel(y, p != WB_FALSE) + ImageFlickerHaut->height() - h->height(),
                       ImageFlickerCentre->geometry());
    }
}

std::string TFrameGraphique2D::GetPositionLoiCoupleVisible() {
    ComPtr<IAffichage> d = AffichageLoiCouple();
    if (!d) return std::string();
    WordBool p = WB_TRUE;
    OleCheck(d->Get_OrdonneePrincipale(&p));
    TEnsembleAdaptation& a = *FeuilleGraphique->FAdaptation;
    std::string t;
    for (int i = 0; i < 10; ++i) {
        // Taken from left to right, not by label: a point dragged past its neighbour changes
        // places with it in the text. All ten points are written, the unused ones last.
        TMonHint* h = MonHintAGauche(i);
        const double y = a.OrdonneePixelToReel(h->y() + h->height() - ImageFlickerHaut->height(), p != WB_FALSE);
        const double x = a.AbscissePixelToReel(h->x() + h->width() / 2 - ImageFlickerGauche->width());
        t += (i ? "\r\n" : "") + FloatToStr(y) + "\r\n" + FloatToStr(x);
    }
    return t;
}

void TFrameGraphique2D::ViderPositionLoiCouple() {
    // The curve and the count survive; with no text, ReplacePointLoiCouple leaves the points where
    // they are until new positions arrive.
    LoiCouple().Position.clear();
}
